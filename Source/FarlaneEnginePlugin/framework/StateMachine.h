#pragma once
// Named game-state bits with exclusive groups, committed once per frame to the state holders.
//
// Writers change `current` at any time during a frame; holders only ever see `committed`, all
// changes of a frame at once, so intermediate writes within a frame never reach them.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Signal.h"

namespace Quill::QuillBase {

// A fixed set of N bits kept in 32-bit words; bits above N in the last word are always clear.
template <int N> struct StateBits {
  static constexpr int WordCount = (N + 31) / 32;
  static constexpr std::uint32_t LastWordMask = (N % 32) == 0 ? 0xffffffffu : ((1u << (N % 32)) - 1u);

  std::array<std::uint32_t, WordCount> words{};

  static constexpr StateBits FromWords(std::uint32_t low, std::uint32_t high = 0) {
    StateBits b;
    b.words[0] = low;
    if constexpr (WordCount > 1) b.words[1] = high;
    b.words[WordCount - 1] &= LastWordMask;
    return b;
  }
  static constexpr StateBits Of(std::initializer_list<int> states) {
    StateBits b;
    for (int s : states) b.set(s);
    return b;
  }

  // A position outside 0..N-1 is not part of the set: set/clear ignore it and test reports false.
  constexpr bool set(int i) {
    if (i < 0 || i >= N) return false;
    words[i / 32] |= 1u << (i % 32);
    return true;
  }
  constexpr bool clear(int i) {
    if (i < 0 || i >= N) return false;
    words[i / 32] &= ~(1u << (i % 32));
    return true;
  }
  constexpr bool test(int i) const { return i >= 0 && i < N && (words[i / 32] >> (i % 32)) & 1u; }
  constexpr void clearMask(const StateBits& mask) {
    for (int w = 0; w < WordCount; ++w) words[w] &= ~mask.words[w];
    words[WordCount - 1] &= LastWordMask;
  }
  constexpr bool containsAll(const StateBits& mask) const {
    for (int w = 0; w < WordCount; ++w)
      if ((words[w] & mask.words[w]) != mask.words[w]) return false;
    return true;
  }
  constexpr bool empty() const {
    return std::all_of(words.begin(), words.end(), [](std::uint32_t w) { return w == 0; });
  }
  constexpr int count() const {
    int c = 0;
    for (std::uint32_t w : words) c += std::popcount(w);
    return c;
  }
  friend constexpr bool operator==(const StateBits&, const StateBits&) = default;
};

template <int N> class StateMachine;

template <int N> class StateHolderInterface {
public:
  virtual int evaluateStates(const StateBits<N>& bits) = 0;
  virtual void detach() = 0;
  virtual ~StateHolderInterface() = default;
};

template <int N> class StateMachine {
public:
  using Bits = StateBits<N>;

  StateMachine() {
    names.reserve(N);
    for (int i = 0; i < N; ++i) names.push_back(std::to_string(i));
  }
  virtual ~StateMachine() {
    // Holders outliving the machine must not reach back into it from their destructors.
    std::vector<StateHolderInterface<N>*> list;
    list.swap(holders);
    for (auto* h : list) h->detach();
  }
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  // Inserts `count` empty group masks at the front; the owner fills them in afterwards.
  void addExclusiveGroups(int count) { groups.insert(groups.begin(), static_cast<std::size_t>(count), Bits{}); }

  bool setState(int state) { return current.set(state); }
  bool clearState(int state) { return current.clear(state); }
  bool isSet(int state) const { return current.test(state); }
  bool isCommitted(int state) const { return committed.test(state); }

  // Clears the group's bits, then sets `state`; false (with the group cleared) when `state` is no
  // position of the set.
  bool setExclusiveState(int state, int group) {
    clearGroup(group);
    return current.set(state);
  }
  void clearGroup(int group) {
    if (group >= 0 && group < static_cast<int>(groups.size())) current.clearMask(groups[group]);
  }

  void commit() {
    changed = false;
    if (current == committed) return;
    committed = current;
    notifying = true;
    // Index loop: a holder may unregister another holder while it is being told.
    for (std::size_t i = 0; i < holders.size(); ++i) holders[i]->evaluateStates(committed);
    notifying = false;
    changed = true;
  }

  void addHolder(StateHolderInterface<N>* holder) {
    if (std::find(holders.begin(), holders.end(), holder) == holders.end()) holders.push_back(holder);
  }
  void removeHolder(StateHolderInterface<N>* holder) {
    auto it = std::find(holders.begin(), holders.end(), holder);
    if (it != holders.end()) holders.erase(it);
  }

  Bits current;
  Bits committed;
  bool notifying = false;
  bool changed = false;
  std::vector<Bits> groups;
  std::vector<StateHolderInterface<N>*> holders;
  std::vector<std::string> names;
};

// Maps bit patterns to handler values: the matching rule with most bits wins, the earlier on ties.
template <int N> class QuillStateHolder : public StateHolderInterface<N> {
public:
  using Bits = StateBits<N>;
  struct Rule {
    Bits mask;
    std::int32_t value = 0;
  };

  explicit QuillStateHolder(StateMachine<N>* stateMachine) : machine(stateMachine) {
    if (machine) machine->addHolder(this);
  }
  ~QuillStateHolder() override {
    if (machine) machine->removeHolder(this);
  }
  QuillStateHolder(const QuillStateHolder&) = delete;
  QuillStateHolder& operator=(const QuillStateHolder&) = delete;

  int evaluateStates(const Bits& bits) override {
    if (rules.empty() && fallback == -1) return -1;
    int best = -1;
    int bestCount = 0;
    for (const Rule& r : rules) {
      if (r.mask.empty() || !bits.containsAll(r.mask)) continue;
      const int count = r.mask.count();
      if (count > bestCount) {
        best = r.value;
        bestCount = count;
      }
    }
    return onStateChanged(best == -1 ? fallback : best);
  }

  void detach() override { machine = nullptr; }

  // The fallback is the default flag, not the rule's value: 1 once a rule is marked default,
  // otherwise 0 as soon as any rule exists.
  void addRule(const Bits& mask, std::int32_t value, bool isDefault) {
    rules.push_back({mask, value});
    if (isDefault || fallback == -1) fallback = isDefault ? 1 : 0;
  }

  virtual int onStateChanged(int value) = 0;

  std::vector<Rule> rules;
  int fallback = -1;
  StateMachine<N>* machine = nullptr;
};

// A holder that calls one bound function per handler value, only when the value changes.
template <int N> class QuillStateCallbackHelper : public QuillStateHolder<N> {
public:
  using Bits = StateBits<N>;
  using Function = Delegate<void (*)()>;
  struct Entry {
    int id = 0;
    Function callback;
  };

  using QuillStateHolder<N>::QuillStateHolder;

  int addCallback(const Bits& mask, Function callback) {
    const int id = nextId++;
    entries.push_back({id, callback});
    this->addRule(mask, id, false);
    return id;
  }
  // Called whenever no rule matches.
  int setDefaultCallback(Function callback) {
    const int id = nextId++;
    entries.push_back({id, callback});
    this->fallback = id;
    return id;
  }

  int onStateChanged(int value) override {
    if (value == lastValue) return value;
    lastValue = value;
    for (const Entry& e : entries) {
      if (e.id == value) {
        e.callback();
        break;
      }
    }
    return value;
  }

  std::vector<Entry> entries;
  int nextId = 0;
  int lastValue = -1;
};

}  // namespace Quill::QuillBase
