#pragma once

#include "simulation/crew/CrewTypes.h"

#include <cstdint>

namespace Quill::FarlaneBase {

struct SkillDefinition {
  std::int32_t mSkillId = NoId;
  std::int32_t mNameTextId = 0;
  std::int32_t mStanding = 0;  // -1, 0 or +1: which way the skill leans a character
  std::int32_t mDescriptionTextId = 0;
  std::int32_t mTooltipKey = NoId;
  float mWeight = 0.0f;
  std::int32_t mIconNumber = 0;
};

}  // namespace Quill::FarlaneBase
