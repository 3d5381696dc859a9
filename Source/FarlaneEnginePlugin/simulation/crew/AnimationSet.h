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

  // The first entry of positive weight whose running sum exceeds draw x total (draw in [0, 1)).
  // A draw that rounds up to the total takes the last weighted entry; -1 when nothing has weight.
  int pick(float draw) {
    if (mEntryCount <= 0) return -1;
    if (mEntryCount == 1) return 0;
    const float x = draw * weightTotal();
    int lastWeighted = -1;
    for (int i = 0; i < mEntryCount && i < MaxEntries; ++i) {
      if (mWeights[i].weight <= 0.0f) continue;
      if (mWeights[i].cumulative > x) return i;
      lastWeighted = i;
    }
    return lastWeighted;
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
