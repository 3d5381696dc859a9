#pragma once
// A small finite-domain constraint solver over up to 64 values per variable: depth-first search
// with propagation, random variable and value orders and an undo trail. World generation uses it
// with 36 values to give every trait slot of a system's planets a trait. The search has a step
// budget: an over-constrained system gives up in bounded time instead of stalling its caller.
//
// The order of every random draw and of every propagation is part of the result: the same seed,
// variables and constraints must give the same assignment on every machine.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quill::QuillBase {

template <int N> class Constraint;
template <int N> class ConstraintVariable;

// Bits 0..N-1 of one word; the rest stay 0.
template <int N> struct ValueSet {
  static_assert(N > 0 && N <= 64, "a value set is one 64-bit word");
  static constexpr std::uint64_t All = N == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << N) - 1u;

  static constexpr std::uint64_t bit(int value) {
    return value >= 0 && value < N ? std::uint64_t{1} << value : 0u;
  }
  static int count(std::uint64_t set) {
    // Nibble table rather than a builtin: the count must not depend on the compiler's target.
    static constexpr int Nibble[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    int n = 0;
    for (; set != 0u; set >>= 4) n += Nibble[set & 0xfu];
    return n;
  }
  // Exactly one value: count(set) == 1 without counting.
  static constexpr bool single(std::uint64_t set) { return set != 0u && (set & (set - 1u)) == 0u; }
  static int lowest(std::uint64_t set) {
    for (int v = 0; v < N; ++v)
      if (set & bit(v)) return v;
    return -1;
  }
};

// What a constraint counting one value keeps of its variables: how many still allow the value and
// how many are fixed to it, with the bounds it holds them to. The variables keep it up to date as
// their domains change, without a call into the constraint: the trait search changes domains
// millions of times.
struct ValueCount {
  std::uint64_t value = 0u;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t possible = 0;
  std::int32_t assigned = 0;

  void follow(std::uint64_t before, std::uint64_t after) {
    possible += static_cast<std::int32_t>((after & value) != 0u) - static_cast<std::int32_t>((before & value) != 0u);
    assigned += static_cast<std::int32_t>(after == value) - static_cast<std::int32_t>(before == value);
  }
  // The counting constraint's propagation would narrow no domain and not fail (see
  // CardinalityConstraint::propagate), so its variables need not call it.
  bool atRest() const {
    return (possible > minimum && assigned < maximum) ||
           (assigned == possible && possible >= minimum && assigned <= maximum);
  }
};

// The solver's half of the undo trail, as a variable sees it.
template <int N> class SaveVariableInterface {
public:
  virtual ~SaveVariableInterface() = default;
  // Records the variable's domain unless it was recorded in the current step; returns the step
  // to store in the variable.
  virtual std::int32_t saveVariable(std::int32_t savedLevel, ConstraintVariable<N>& variable) = 0;

  // Set by the search where a restriction may skip the constraints that watch none of the values
  // it touches (see ConstraintSolver::search).
  bool skipUnwatched = false;
};

template <int N> class ConstraintVariable {
public:
  using Set = ValueSet<N>;

  std::uint64_t domain() const { return mDomain; }
  bool isFixed() const { return Set::single(mDomain); }
  // The lowest value still allowed, -1 for an empty domain.
  int lowestValue() const { return Set::lowest(mDomain); }
  const std::vector<Constraint<N>*>& constraints() const { return mConstraints; }
  // Room for the constraints a caller is about to attach, so attaching does not grow the list.
  void reserveConstraints(std::size_t count) { mConstraints.reserve(count); }

  // The only way a domain changes. Refused (false, domain kept) when it would empty the domain;
  // false as well when a constraint fails during propagation, which leaves its changes for the
  // solver's undo.
  bool restrict(std::uint64_t mask) {
    const std::uint64_t narrowed = mDomain & mask;
    if (narrowed == 0u) return false;
    if (narrowed == mDomain) return true;
    if (mSolver) mSavedLevel = mSolver->saveVariable(mSavedLevel, *this);
    // The values that went, and the value left alone.
    const std::uint64_t touched = (mDomain & ~narrowed) | (Set::single(narrowed) ? narrowed : 0u);
    setDomain(narrowed);
    return propagateChange(touched);
  }

private:
  template <int> friend class ConstraintSolver;
  template <int> friend class Constraint;

  // From one value alone to another, ending as a restriction from `domain` to `value` would: the
  // search tries the values of a variable in turn without undoing and redoing its whole change.
  bool reassign(std::uint64_t value, std::uint64_t domain) {
    setDomain(value);
    return propagateChange(domain);
  }

  // A constraint that watches none of the touched values sees what it saw before, and once the
  // search has propagated it, it is at its fixpoint before a restriction: it would find nothing to
  // do, so the search lets it be. A counting constraint at rest would return true untouched, so no
  // one calls it. The propagators only narrow domains, so the outcome and the final domains do not
  // depend on the order in which they run.
  bool propagateChange(std::uint64_t touched) {
    if (mSolver && mSolver->skipUnwatched) return propagateWatching(touched);
    for (Constraint<N>* constraint : mConstraints) {
      if (!atRest(*constraint) && !constraint->propagate(*this)) return false;
    }
    return true;
  }

  static bool atRest(const Constraint<N>& c) { return c.mCount && c.mCount->atRest(); }

  // The counts of the values that came or went, and of a value the domain became or stopped being
  // alone, follow the change before any constraint propagates, so they always match the domains of
  // the moment. By value: a change of one slot touches a dozen values in the trait search.
  void setDomain(std::uint64_t domain) {
    const std::uint64_t before = mDomain;
    mDomain = domain;
    for (std::uint64_t rest = before & ~domain & mSingleCounted; rest != 0u; rest &= rest - 1u) --countOf(rest).possible;
    for (std::uint64_t rest = domain & ~before & mSingleCounted; rest != 0u; rest &= rest - 1u) ++countOf(rest).possible;
    if (Set::single(before) && (before & mSingleCounted)) --countOf(before).assigned;
    if (Set::single(domain) && (domain & mSingleCounted)) ++countOf(domain).assigned;
    for (ValueCount* count : mCountsMore) count->follow(before, domain);
  }
  // The count of the lowest value of `values`, which the variable counts by value.
  ValueCount& countOf(std::uint64_t values) { return *mCountOnly[static_cast<std::size_t>(__builtin_ctzll(values))]; }

  // Propagates each constraint that watches a touched value and is not at rest, the first one
  // watching each single value by value, then the others; false at the first failure.
  bool propagateWatching(std::uint64_t touched) {
    for (std::uint64_t rest = touched & mSingleWatched; rest != 0u; rest &= rest - 1u) {
      const auto value = static_cast<std::size_t>(__builtin_ctzll(rest));
      if (const ValueCount* count = mCountOnly[value]; count && count->atRest()) continue;
      if (!mWatchingOnly[value]->propagate(*this)) return false;
    }
    for (Constraint<N>* c : mWatchingMore) {
      if ((c->watched() & touched) && !atRest(*c) && !c->propagate(*this)) return false;
    }
    return true;
  }

  void addConstraint(Constraint<N>* constraint) {
    mConstraints.push_back(constraint);
    const std::uint64_t watched = constraint->watched();
    if (Set::single(watched) && !(mSingleWatched & watched)) {
      mWatchingOnly[static_cast<std::size_t>(Set::lowest(watched))] = constraint;
      mSingleWatched |= watched;
      if (constraint->mCount) {
        mCountOnly[static_cast<std::size_t>(Set::lowest(watched))] = constraint->mCount;
        mSingleCounted |= watched;
      }
    } else {
      mWatchingMore.push_back(constraint);
      if (constraint->mCount) mCountsMore.push_back(constraint->mCount);
    }
  }

  // The fields every restriction reads come first.
  std::uint64_t mDomain = Set::All;
  SaveVariableInterface<N>* mSolver = nullptr;
  std::int32_t mSavedLevel = -1;
  std::uint64_t mSingleWatched = 0u;
  std::uint64_t mSingleCounted = 0u;
  std::vector<Constraint<N>*> mConstraints;
  // The constraints again, by what they watch: the first one watching each single value (by that
  // value), and the others.
  std::array<Constraint<N>*, N> mWatchingOnly{};
  std::vector<Constraint<N>*> mWatchingMore;
  // The counts of those constraints that count a value: by value, of the first one watching it
  // alone, and the others'.
  std::array<ValueCount*, N> mCountOnly{};
  std::vector<ValueCount*> mCountsMore;
};

template <int N> class Constraint {
public:
  using Set = ValueSet<N>;
  // Called with the failing constraint's text.
  using DebugCallback = Delegate<void (*)(const char*)>;

  // A constraint whose view of a variable is only some values' presence (and whether the domain
  // is one of them alone) watches those values; others watch all.
  explicit Constraint(std::uint64_t watched = Set::All) : mWatched(watched) {}
  virtual ~Constraint() = default;
  // Variables hold it by address, a counting one its count as well.
  Constraint(const Constraint&) = delete;
  Constraint& operator=(const Constraint&) = delete;
  // false on failure.
  virtual bool propagate(ConstraintVariable<N>& changed) = 0;

  // Both lists keep attachment order: propagation visits them in it.
  void attach(ConstraintVariable<N>& variable) {
    mVariables.push_back(&variable);
    variable.addConstraint(this);
    if (mCount) mCount->follow(0u, variable.domain());
  }
  const std::vector<ConstraintVariable<N>*>& variables() const { return mVariables; }
  void reserveVariables(std::size_t count) { mVariables.reserve(count); }
  std::uint64_t watched() const { return mWatched; }
  void setDebugCallback(DebugCallback callback) { mDebugCallback = callback; }

protected:
  void report(const std::string& text) const {
    if (mDebugCallback) mDebugCallback(text.c_str());
  }

  std::vector<ConstraintVariable<N>*> mVariables;
  DebugCallback mDebugCallback;
  std::uint64_t mWatched;
  // Set by a constraint that counts one value over its variables (which keep it).
  ValueCount* mCount = nullptr;

private:
  template <int> friend class ConstraintVariable;
};

// Bounds how many of its variables end up fixed to one value.
template <int N> class CardinalityConstraint : public Constraint<N> {
public:
  using Set = ValueSet<N>;

  CardinalityConstraint(int value, std::int32_t minimum, std::int32_t maximum)
      : Constraint<N>(Set::bit(value) ? Set::bit(value) : Set::All), mKept{Set::bit(value), minimum, maximum, 0, 0} {
    this->mCount = &mKept;
  }

  void setName(const std::string& name) {
    mMaxText = name + " max";
    mMinText = name + " min";
  }
  const std::string& maxText() const { return mMaxText; }
  const std::string& minText() const { return mMinText; }
  std::uint64_t value() const { return mKept.value; }

  // How many of its variables still allow the value, and how many are fixed to it.
  std::int32_t possibleCount() const { return mKept.possible; }
  std::int32_t assignedCount() const { return mKept.assigned; }

  bool propagate(ConstraintVariable<N>&) override {
    const std::uint64_t value = mKept.value;
    const std::int32_t possible = mKept.possible;
    const std::int32_t assigned = mKept.assigned;
    // Both loops end once every variable that allows the value is fixed to it (the counts are
    // those of the moment): the rest of the variables would be left as they are.
    if (possible == mKept.minimum) {
      // Every slot that can still take the value must; nothing to do when all of them have it.
      for (auto v = this->mVariables.begin(); mKept.assigned != mKept.possible; ++v) {
        if (((*v)->domain() & value) && !(*v)->restrict(value)) {
          this->report(mMinText);
          return false;
        }
      }
      return true;
    }
    if (assigned == mKept.maximum) {
      for (auto v = this->mVariables.begin(); mKept.assigned != mKept.possible; ++v) {
        if (((*v)->domain() & value) && (*v)->domain() != value && !(*v)->restrict(Set::All & ~value)) {
          this->report(mMaxText);
          return false;
        }
      }
      return true;
    }
    if (assigned > mKept.maximum) {
      this->report(mMaxText);
      return false;
    }
    if (possible < mKept.minimum) {
      this->report(mMinText);
      return false;
    }
    return true;
  }

private:
  // Kept up to date by the variables: propagation runs on every restriction of every variable,
  // and counting by a scan there was most of the search's time.
  ValueCount mKept;
  std::string mMaxText;
  std::string mMinText;
};

// Keeps the domains of its variables within what the others' domains allow.
template <int N> class FunctionalConstraint : public Constraint<N> {
public:
  using Set = ValueSet<N>;
  // Maps a domain to the set of values compatible with it.
  using Compatible = std::function<std::uint64_t(std::uint64_t)>;

  explicit FunctionalConstraint(Compatible compatible) : mCompatible(std::move(compatible)) {}

  void setName(const std::string& name) { mName = name; }
  const std::string& name() const { return mName; }

  bool propagate(ConstraintVariable<N>& changed) override {
    const std::uint64_t allowed = mCompatible(changed.domain()) & Set::All;
    if (allowed == Set::All) return true;
    for (ConstraintVariable<N>* other : this->mVariables) {
      if (other == &changed) continue;
      if (!other->restrict(allowed)) {
        this->report(mName);
        return false;
      }
    }
    return true;
  }

private:
  Compatible mCompatible;
  std::string mName;
};

template <int N> class ConstraintSolver : public SaveVariableInterface<N> {
public:
  using Set = ValueSet<N>;
  using Variable = ConstraintVariable<N>;

  // Value choices one search may try before it gives up (about a second of search). Nearly every
  // trait system of the game solves in a few thousand; the rare over-constrained one could
  // otherwise search for minutes.
  static constexpr std::int64_t DefaultStepLimit = 1000000;

  ConstraintSolver() : mRandom(42) {
    for (int v = 0; v < N; ++v) mValueOrder[static_cast<std::size_t>(v)] = v;
  }
  ConstraintSolver(const ConstraintSolver&) = delete;
  ConstraintSolver& operator=(const ConstraintSolver&) = delete;

  // A new variable with every value allowed, owned by the solver.
  Variable& addVariable() {
    mVariables.push_back(std::make_unique<Variable>());
    mVariables.back()->mSolver = this;
    return *mVariables.back();
  }
  std::size_t variableCount() const { return mVariables.size(); }
  Variable& variable(std::size_t index) { return *mVariables[index]; }
  QuillRandom& random() { return mRandom; }
  std::int32_t level() const { return mLevel; }
  std::size_t trailSize() const { return mTrail.size(); }

  // The search order of the variables.
  void shuffleVariables() { Shuffle(mVariables, mRandom); }

  // Restricts as one undoable step: when propagation fails, every domain is back as before and
  // false is returned. For setting up presets outside the search.
  bool restrictOrUndo(Variable& v, std::uint64_t mask) {
    const std::size_t mark = mTrail.size();
    mLevel = static_cast<std::int32_t>(mark);
    if (v.restrict(mask)) return true;
    undoTo(mark);
    return false;
  }

  // true when every variable is fixed; after false every domain is as it was before the call.
  // false as well when the step budget runs out (see budgetExhausted).
  bool solve() {
    mSteps = 0;
    mExhausted = false;
    // Skipping is exact only when the first level's restriction reaches every constraint that
    // watches some values, that is when each of them takes part in every variable (as the trait
    // counts do); otherwise every restriction propagates everything.
    mMaySkip = true;
    for (const auto& v : mVariables) {
      for (const Constraint<N>* c : v->mConstraints) {
        if (c->watched() != Set::All && c->variables().size() != mVariables.size()) mMaySkip = false;
      }
    }
    const bool solved = search(true);
    this->skipUnwatched = false;
    return solved;
  }
  // Value choices tried by the last solve.
  std::int64_t steps() const { return mSteps; }
  // The last solve gave up for want of steps, not because no assignment exists.
  bool budgetExhausted() const { return mExhausted; }
  void setStepLimit(std::int64_t limit) { mStepLimit = limit; }
  std::int64_t stepLimit() const { return mStepLimit; }

  std::int32_t saveVariable(std::int32_t savedLevel, Variable& variable) override {
    if (savedLevel != mLevel) mTrail.push_back({&variable, variable.mDomain});
    return mLevel;
  }

  // The solver's shuffle: for i = 1 .. n-1, swap i with a draw in 0..i.
  template <class Items> static void Shuffle(Items& items, QuillRandom& random) {
    for (std::size_t i = 1; i < items.size(); ++i) {
      std::swap(items[i], items[Remainder(random.nextUInt(), static_cast<std::uint32_t>(i + 1))]);
    }
  }

  // draw % divisor, by a multiplication for the divisors of a value order: every level of the
  // search shuffles one, and the divisions were a tenth of its time. Exact for every 32-bit draw
  // (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019).
  static std::uint32_t Remainder(std::uint32_t draw, std::uint32_t divisor) {
    if (divisor > 64u) return draw % divisor;
    static constexpr auto Inverses = [] {
      std::array<std::uint64_t, 65> inverses{};
      for (std::uint64_t d = 1; d <= 64; ++d) inverses[d] = ~std::uint64_t{0} / d + 1u;
      return inverses;
    }();
    const std::uint64_t fraction = Inverses[divisor] * draw;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * divisor) >> 64);
  }

private:
  struct TrailEntry {
    Variable* variable;
    std::uint64_t domain;
  };

  // The first variable in search order that is not fixed (an empty domain counts), or null.
  Variable* firstOpen() const {
    for (const auto& v : mVariables) {
      if (!Set::single(v->mDomain)) return v.get();
    }
    return nullptr;
  }

  // The first level's choices propagate every constraint, as before them none has propagated;
  // the levels below may skip what a restriction does not touch.
  bool search(bool first = false) {
    Variable* chosen = firstOpen();
    if (!chosen) return true;

    const std::size_t level0 = mTrail.size();
    mLevel = static_cast<std::int32_t>(level0);
    std::array<int, N> order = mValueOrder;
    Shuffle(order, mRandom);
    const std::uint64_t domain = chosen->mDomain;
    bool placed = false;
    for (int value : order) {
      if (!(domain & Set::bit(value))) continue;
      // Once out of steps every level unwinds at its next choice.
      if (mExhausted || ++mSteps > mStepLimit) {
        mExhausted = true;
        undoTo(level0);
        return false;
      }
      if (first) this->skipUnwatched = false;
      // After the first value the chosen variable keeps its change (the first entry of this step)
      // and moves to the next value: the same domains, counts and trail as an undo and a fresh
      // restriction would leave.
      const bool narrowed = placed ? chosen->reassign(Set::bit(value), domain) : chosen->restrict(Set::bit(value));
      placed = true;
      if (first) this->skipUnwatched = mMaySkip;
      if (narrowed && search()) return true;
      undoTo(level0 + 1u);
      mLevel = static_cast<std::int32_t>(level0);
    }
    undoTo(level0);
    return false;
  }

  void undoTo(std::size_t mark) {
    while (mTrail.size() > mark) {
      TrailEntry& entry = mTrail.back();
      entry.variable->setDomain(entry.domain);
      entry.variable->mSavedLevel = -1;
      mTrail.pop_back();
    }
    mLevel = static_cast<std::int32_t>(mark);
  }

  std::vector<std::unique_ptr<Variable>> mVariables;
  std::int32_t mLevel = 0;
  // A stack: a vector keeps it in one block, which the undo of every choice walks.
  std::vector<TrailEntry> mTrail;
  QuillRandom mRandom;
  std::array<int, N> mValueOrder;
  std::int64_t mStepLimit = DefaultStepLimit;
  std::int64_t mSteps = 0;
  bool mExhausted = false;
  bool mMaySkip = false;
};

}  // namespace Quill::QuillBase
