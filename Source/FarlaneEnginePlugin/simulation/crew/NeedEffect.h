#pragma once
// What activities, Specials, crew states and needs add to a character's need system, and one
// effect on a crew member's morale.

#include "framework/NoneValue.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

// Changes its need by rate change x multiplier per game day; negative values lower the need.
// The need system only points to effects, so an effect must stay where it is while it acts.
struct NeedEffect {
  std::uint32_t mNeedId = QuillBase::None;
  float mRateChange = 0.0f;
  float mMultiplier = 1.0f;

  float ratePerDay() const { return mRateChange * mMultiplier; }
  // The change of the need over the given game days.
  float change(float days) const { return ratePerDay() * days; }
};

struct MoodModifier {
  float mValue = 0.0f;
  float mFactor = 1.0f;
  std::string mDescription;
};

}  // namespace Quill::FarlaneBase
