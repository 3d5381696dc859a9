#pragma once
// One change of a need while its source lasts: activities, Specials, crew states and the sleep
// and food needs hand these to a need system, which only refers to them.

#include "simulation/crew/CrewTypes.h"

#include <cstdint>

namespace Quill::FarlaneBase {

struct NeedEffect {
  std::int32_t needId = NoId;  // TempNeeds::Enum
  float rate = 0.0f;           // per game day; negative lowers the need
  float multiplier = 1.0f;

  // The change of the need over the given game days.
  float change(float days) const { return rate * multiplier * days; }
};

}  // namespace Quill::FarlaneBase
