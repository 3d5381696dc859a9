#pragma once
// What activities, Specials, crew states and needs add to a character's need system, and one
// effect on a crew member's morale.

#include "framework/NoneValue.h"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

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

// Changes a character's morale by value x factor per game day. Once a crew member lists it, every
// change of either number moves one game-wide count, so a crew member may keep its sum of many
// modifiers for as long as the count stands (passengers add theirs afresh and change them each
// tick, uncounted). A list only points to modifiers, so one must stay where it is while listed.
struct MoodModifier {
private:
  // The two numbers first: the sum reads nothing else.
  float mValue = 0.0f;
  float mFactor = 1.0f;
  bool mCounted = false;
  static inline std::uint64_t sChanges = 0;

public:
  MoodModifier() = default;
  MoodModifier(float value, float factor, std::string description)
      : mValue(value), mFactor(factor), mDescription(std::move(description)) {}
  // A copy is a modifier of its own, listed nowhere yet.
  MoodModifier(const MoodModifier& other)
      : mValue(other.mValue), mFactor(other.mFactor), mDescription(other.mDescription) {}
  MoodModifier& operator=(const MoodModifier& other) {
    setValue(other.mValue);
    setFactor(other.mFactor);
    mDescription = other.mDescription;
    return *this;
  }

  float value() const { return mValue; }
  float factor() const { return mFactor; }
  // Counted only when the stored bits change: a writer that states the same value each tick
  // leaves the kept sums alone.
  void setValue(float value) { store(mValue, value); }
  void setFactor(float factor) { store(mFactor, factor); }
  // From now on for good; a crew member's list calls it as it takes the modifier in.
  void countChanges() { mCounted = true; }
  static std::uint64_t changes() { return sChanges; }

  std::string mDescription;

private:
  void store(float& field, float value) {
    if (std::bit_cast<std::uint32_t>(field) == std::bit_cast<std::uint32_t>(value)) return;
    field = value;
    if (mCounted) ++sChanges;
  }
};

}  // namespace Quill::FarlaneBase
