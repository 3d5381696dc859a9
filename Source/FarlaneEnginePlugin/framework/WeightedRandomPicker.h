#pragma once
// Weighted choice over N fixed slots: cumulative sums and a binary search on one draw in [0, 1].

#include <cassert>
#include <cstdint>

namespace Quill::QuillBase {

template <int N> class WeightedRandomPicker {
public:
  struct Slot {
    float weight = 1.0f;
    float cumulative = 1.0f;
  };

  // Every slot in use with weight 1.
  WeightedRandomPicker() : count(N) { updateSums(); }

  // The first `activeCount` slots in use with weight 1, the rest weight 0 (none when <= 0).
  explicit WeightedRandomPicker(int activeCount) : count(activeCount) {
    for (int i = 0; i < N; ++i) {
      if (i >= activeCount) slots[i].weight = 0.0f;
      total += slots[i].weight;
      slots[i].cumulative = total;
    }
  }

  // Callers add at most N - count weights.
  int addWeight(float weight) {
    assert(count >= 0 && count < N && "WeightedRandomPicker is full");
    Slot& s = slots[count];
    s.weight = weight;
    total += weight;
    s.cumulative = total;
    return count++;
  }

  void setWeight(int index, float weight) {
    assert(index >= 0 && index < N);
    slots[index].weight = weight;
    dirty = true;
  }

  void updateSums() {
    total = 0.0f;
    for (Slot& s : slots) {
      total += s.weight;
      s.cumulative = total;
    }
    dirty = false;
  }

  // `draw` in [0, 1]; -1 when the picker is empty.
  int pick(float draw) {
    if (count <= 0) return -1;
    if (count == 1) return 0;
    if (dirty) updateSums();
    const float x = total * draw;
    // Lower bound over slots 0 .. count-2; the last slot in use takes everything above.
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (slots[mid].cumulative < x) lo = mid + 1;
      else hi = mid;
    }
    int chosen = lo;
    while (slots[chosen].weight == 0.0f && chosen != count - 1) ++chosen;
    return chosen;
  }

  Slot slots[N];
  std::int32_t count = 0;
  bool dirty = true;
  float total = 0.0f;
};

}  // namespace Quill::QuillBase
