#pragma once
// One trade assignment: buy a good at the start planet, sell it at the target planet.

#include "framework/NoneValue.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class PlanetaryObject;

struct TradeRoute {
  PlanetaryObject* start = nullptr;
  PlanetaryObject* target = nullptr;
  std::int32_t good = QuillBase::None;  // TempTradingGood
  // The amount to buy; in flight to the target, what was bought x 1.3 (half the assigned amount
  // after a start mid-flight).
  float amount = 0.0f;

  bool hasGood() const { return good != QuillBase::None; }
  bool hasPlanets() const { return start && target; }
  void clear() { *this = TradeRoute{}; }
};

}  // namespace Quill::FarlaneBase
