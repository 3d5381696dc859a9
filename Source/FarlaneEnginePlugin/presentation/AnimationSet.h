#pragma once
// The animations a character plays at one activity: an optional start animation played once,
// then up to nine weighted entries picked at random. A plain copyable value; the names point
// to static texts.

#include <cstdint>

namespace Quill::FarlaneBase {

class AnimationSet {
public:
  static constexpr int MaxEntries = 9;

  struct Entry {
    const char* name = "";
    std::int32_t repetitions = 1;
  };
  struct StartAnimation {
    const char* name = "";
    std::int32_t repetitions = 1;
    const char* soundEvent = nullptr;
  };
  struct Weight {
    float weight = 0.0f;
    float cumulative = 0.0f;
  };

  AnimationSet() = default;

  // Fills the first unused entry; a tenth animation is dropped.
  void addAnimation(const char* name, float weight, std::int32_t repetitions = 1, const char* soundEvent = nullptr) {
    for (int i = 0; i < MaxEntries; ++i) {
      if (mEntries[i].name != nullptr && mEntries[i].name[0] != '\0') continue;
      mEntries[i].name = name;
      mEntries[i].repetitions = repetitions;
      mSoundEvents[i] = soundEvent;
      mWeights[i].weight = weight;
      mDirty = true;
      return;
    }
  }

  int usedEntries() const {
    int n = 0;
    for (const Entry& e : mEntries)
      if (e.name != nullptr && e.name[0] != '\0') ++n;
    return n;
  }
  bool empty() const { return usedEntries() == 0 && !hasStartAnimation(); }
  bool hasStartAnimation() const { return mStart.name != nullptr && mStart.name[0] != '\0'; }

  // Running sums of the weights, recomputed only after a change.
  float weightTotal() {
    if (mDirty) {
      float sum = 0.0f;
      for (Weight& w : mWeights) {
        sum += w.weight;
        w.cumulative = sum;
      }
      mWeightTotal = sum;
      mDirty = false;
    }
    return mWeightTotal;
  }

  Entry mEntries[MaxEntries];
  const char* mSoundEvents[MaxEntries] = {};
  StartAnimation mStart;
  Weight mWeights[MaxEntries];
  std::int32_t mEntryCount = MaxEntries;
  bool mDirty = false;
  float mWeightTotal = 0.0f;
};

}  // namespace Quill::FarlaneBase
