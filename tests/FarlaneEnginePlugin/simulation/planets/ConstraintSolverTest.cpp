/*
 * Exercises a constraint solver over 36 values, where each variable's domain is a bitmask that
 * restrict only narrows. Every narrowing is recorded on a trail at most once per step, and it
 * wakes the attached constraints. Cardinality constraints bound how many variables take a given
 * value, and functional constraints narrow the other variables from one variable's domain. solve
 * searches in a seeded variable order and must restore every domain, the trail and the kept counts
 * when it fails or runs out of steps. The seeded shuffle and its remainder helper are pinned
 * against plain swaps and modulo.
 */
#include "simulation/planets/ConstraintSolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Quill::QuillBase;
using Solver = ConstraintSolver<36>;
using Variable = ConstraintVariable<36>;
using Set = ValueSet<36>;
using Cardinality = CardinalityConstraint<36>;
using Functional = FunctionalConstraint<36>;

// Sets bit v for each listed value; for example bits({3, 4}) is 8 + 16 = 0x18.
constexpr std::uint64_t bits(std::initializer_list<int> values) {
  std::uint64_t set = 0;
  for (int v : values) set |= std::uint64_t{1} << v;
  return set;
}

// Collects the texts of failing constraints.
struct ConstraintFailureLog {
  // Plain function-pointer trampoline: the context is the log itself, so the log has to outlive
  // any constraint that holds its callback.
  static void record(void* context, const char* text) { static_cast<ConstraintFailureLog*>(context)->texts.emplace_back(text); }
  Constraint<36>::DebugCallback callback() { return Constraint<36>::DebugCallback(&ConstraintFailureLog::record, this); }
  std::vector<std::string> texts;
};

// No value may appear twice among the constraint's variables.
Functional::Compatible allDifferent() {
  // Takes one variable's domain and returns the mask the other variables may keep. A single
  // remaining value is removed from everyone else, while two or more values leave everything
  // allowed.
  return [](std::uint64_t domain) { return Set::count(domain) == 1 ? Set::All & ~domain : Set::All; };
}

// A new variable of the solver, attached to the constraint.
Variable& attached(Solver& solver, Constraint<36>& constraint) {
  Variable& v = solver.addVariable();
  constraint.attach(v);
  return v;
}

// Snapshot of all domains in creation order, used to check that failed searches leave no trace.
std::vector<std::uint64_t> domains(Solver& solver) {
  std::vector<std::uint64_t> result;
  for (std::size_t i = 0; i < solver.variableCount(); ++i) result.push_back(solver.variable(i).domain());
  return result;
}

TEST(ConstraintSolver, WithoutVariablesSolvesAtOnce) {
  Solver solver;
  EXPECT_TRUE(solver.solve());
  EXPECT_EQ(solver.trailSize(), 0u);
}

TEST(ConstraintSolver, NewVariableAllowsAllValuesAndCountsByWholeWord) {
  Solver solver;
  Variable& v = solver.addVariable();
  // A fresh domain is the low 36 bits, 0xFFFFFFFFF.
  EXPECT_EQ(v.domain(), (std::uint64_t{1} << 36) - 1);
  EXPECT_EQ(Set::count(v.domain()), 36);
  EXPECT_FALSE(v.isFixed());
  EXPECT_EQ(Set::bit(36), 0u);  // outside the set: addresses no value
  EXPECT_EQ(Set::bit(-1), 0u);
}

TEST(ConstraintSolver, RestrictRefusesAnEmptyDomainAndRecordsOncePerStep) {
  Solver solver;
  Variable& v = solver.addVariable();
  // The first narrowing pushes one trail entry, and later narrowings within the same step add
  // none.
  ASSERT_TRUE(v.restrict(bits({3, 4, 5})));
  EXPECT_EQ(solver.trailSize(), 1u);
  EXPECT_TRUE(v.restrict(bits({3, 4})));
  EXPECT_EQ(solver.trailSize(), 1u) << "second change in the same step is not recorded again";
  EXPECT_TRUE(v.restrict(bits({3, 4, 7})));  // nothing to narrow
  // A mask sharing no value with {3, 4} would empty the domain, so it is refused and the domain
  // stays {3, 4}.
  EXPECT_FALSE(v.restrict(bits({9})));
  EXPECT_EQ(v.domain(), bits({3, 4}));
  EXPECT_EQ(v.lowestValue(), 3);
}

TEST(CardinalityConstraint, MaximumZeroRemovesTheValueEverywhere) {
  Solver solver;
  // Arguments are value, minimum and maximum; value 7 is allowed zero times, so propagation strips
  // 7 from b as well, though b was never restricted.
  Cardinality never(7, 0, 0);
  never.setName("TotalNumberOfTrait 7");
  Variable& a = solver.addVariable();
  Variable& b = solver.addVariable();
  never.attach(a);
  never.attach(b);
  ASSERT_TRUE(a.restrict(bits({1, 7, 9})));
  EXPECT_EQ(a.domain(), bits({1, 9}));
  EXPECT_EQ(b.domain(), Set::All & ~bits({7}));
}

TEST(CardinalityConstraint, FailsWithItsTexts) {
  struct Case {
    const char* name;
    int minimum, maximum;
    std::uint64_t first, second;  // restrictions of two slots, in order
    const char* expected;
  };
  // Case 1 breaks the maximum of 0 by fixing a to 7. Case 2 drops 7 from a, so with minimum 2 only
  // one slot is left for it. Case 3 asks for 3 of value 7 over only two slots.
  const Case cases[] = {
      {"slot fixed to a forbidden value", 0, 0, bits({7}), Set::All, "TotalNumberOfTrait 7 max"},
      {"required on both slots, lost on one", 2, 2, bits({1, 2}), Set::All, "TotalNumberOfTrait 7 min"},
      {"more required than slots", 3, 3, bits({1, 7}), Set::All, "TotalNumberOfTrait 7 min"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solver solver;
    ConstraintFailureLog log;
    Cardinality limit(7, c.minimum, c.maximum);
    limit.setName("TotalNumberOfTrait 7");
    limit.setDebugCallback(log.callback());
    Variable& a = attached(solver, limit);
    Variable& b = attached(solver, limit);
    // && stops at the first refusal, so b is restricted only when a's restriction succeeds.
    const bool ok = a.restrict(c.first) && b.restrict(c.second);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(log.texts.empty());
    EXPECT_EQ(log.texts.back(), c.expected);
  }
}

TEST(CardinalityConstraint, ValueIsForcedWhenPossibleFallsToTheMinimum) {
  Solver solver;
  // Value 4 must appear 2..3 times over three slots. While all three can take it nothing is
  // forced. Once c loses 4, the two slots still able to take it equal the minimum, so a and b are
  // fixed to 4.
  Cardinality needed(4, 2, 3);
  Variable& a = solver.addVariable();
  Variable& b = solver.addVariable();
  Variable& c = solver.addVariable();
  for (Variable* v : {&a, &b, &c}) needed.attach(*v);
  ASSERT_TRUE(a.restrict(bits({1, 4})));
  EXPECT_EQ(b.domain(), Set::All) << "three slots may still take it";
  ASSERT_TRUE(c.restrict(bits({1, 2})));
  EXPECT_EQ(a.domain(), bits({4}));
  EXPECT_EQ(b.domain(), bits({4}));
  EXPECT_EQ(c.domain(), bits({1, 2}));
}

TEST(FunctionalConstraint, FixedSlotNarrowsTheOthersAndReportsItsName) {
  Solver solver;
  ConstraintFailureLog log;
  Functional planet(allDifferent());
  planet.setName("PlanetTraitCompatibilityConstraint 3");
  planet.setDebugCallback(log.callback());
  Variable& a = attached(solver, planet);
  Variable& b = attached(solver, planet);
  ASSERT_TRUE(b.restrict(bits({2, 5})));
  // Fixing a to 2 removes 2 from b, leaving {5}; no failure is logged because nothing emptied.
  ASSERT_TRUE(a.restrict(bits({2})));
  EXPECT_EQ(b.domain(), bits({5}));
  EXPECT_TRUE(log.texts.empty());

  Variable& c = attached(solver, planet);
  ASSERT_TRUE(c.restrict(bits({2, 5})));  // two values left: compatible with everything
  // Fixing c to 2 collides with a, which is already fixed to 2, so the constraint fails and
  // reports its name once.
  EXPECT_FALSE(c.restrict(bits({2})));
  EXPECT_EQ(log.texts, std::vector<std::string>{"PlanetTraitCompatibilityConstraint 3"});
}

// Three slots of one planet, each allowing two values, must all differ: no assignment exists.
TEST(ConstraintSolverSearch, UnsatisfiableLeavesEveryDomainAsBefore) {
  Solver solver;
  Functional planet(allDifferent());
  Cardinality oneOfValue9(9, 0, 1);
  for (int i = 0; i < 3; ++i) {
    Variable& v = solver.addVariable();
    planet.attach(v);
    oneOfValue9.attach(v);
    ASSERT_TRUE(v.restrict(bits({1, 9})));
  }
  const auto before = domains(solver);
  const std::size_t trail = solver.trailSize();
  // The failed search must hand back the exact domains and trail length it started from.
  EXPECT_FALSE(solver.solve());
  EXPECT_EQ(domains(solver), before);
  EXPECT_EQ(solver.trailSize(), trail);
}

TEST(ConstraintSolverSearch, CountsOutsideTheBoundsAreUnsatisfiable) {
  // Four slots, values 0..2, value 0 at least 3 times and value 1 at least twice.
  Solver solver;
  // The bounds need at least 3 + 2 = 5 slots, but only 4 exist.
  Cardinality zero(0, 3, 4), one(1, 2, 4);
  for (int i = 0; i < 4; ++i) {
    Variable& v = solver.addVariable();
    ASSERT_TRUE(v.restrict(bits({0, 1, 2})));  // before attaching, as generation does
    zero.attach(v);
    one.attach(v);
  }
  const auto before = domains(solver);
  EXPECT_FALSE(solver.solve());
  EXPECT_EQ(domains(solver), before);
}

struct Assignment {
  std::vector<int> values;
  bool solved = false;
};

// Three planets of three slots over ten values: each value on at most two slots, value 0 on at
// least two, values of a planet pairwise different.
Assignment solvePlanets(std::uint32_t seed) {
  Solver solver;
  std::vector<std::unique_ptr<Cardinality>> limits;
  // Value 0 needs at least two slots, other values none, and every value is capped at two.
  for (int t = 0; t < 10; ++t) limits.push_back(std::make_unique<Cardinality>(t, t == 0 ? 2 : 0, 2));
  std::vector<std::unique_ptr<Functional>> planets;
  for (int p = 0; p < 3; ++p) {
    planets.push_back(std::make_unique<Functional>(allDifferent()));
    for (int s = 0; s < 3; ++s) {
      Variable& v = solver.addVariable();
      EXPECT_TRUE(v.restrict(bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})));
      for (auto& limit : limits) limit->attach(v);
      planets.back()->attach(v);
    }
  }
  // Seeding right before the shuffle makes the variable order, and so the solution found, depend
  // only on the seed.
  solver.random().seed(seed);
  solver.shuffleVariables();
  Assignment result;
  result.solved = solver.solve();
  // Slot order of creation, not of search.
  for (int p = 0; p < 3; ++p) {
    for (int s = 0; s < 3; ++s) {
      const auto& vars = planets[static_cast<std::size_t>(p)]->variables();
      // An unfixed slot is stored as -1, which the caller's ASSERT_GE rejects.
      result.values.push_back(vars[static_cast<std::size_t>(s)]->isFixed() ? vars[static_cast<std::size_t>(s)]->lowestValue() : -1);
    }
  }
  return result;
}

TEST(ConstraintSolverSearch, SolutionKeepsEveryConstraintAndFollowsTheSeed) {
  std::set<std::vector<int>> distinct;
  for (std::uint32_t seed : {1u, 2u, 77u, 4000000000u}) {
    SCOPED_TRACE(seed);
    const Assignment a = solvePlanets(seed);
    ASSERT_TRUE(a.solved);
    int counts[10] = {};
    for (int p = 0; p < 3; ++p) {
      std::set<int> onPlanet;
      for (int s = 0; s < 3; ++s) {
        const int v = a.values[static_cast<std::size_t>(p * 3 + s)];
        ASSERT_GE(v, 0);
        EXPECT_TRUE(onPlanet.insert(v).second) << "planet " << p << " carries " << v << " twice";
        ++counts[v];
      }
    }
    EXPECT_EQ(counts[0], 2);
    for (int t = 1; t < 10; ++t) EXPECT_LE(counts[t], 2);
    // Solving again from the same seed must repeat the assignment exactly.
    EXPECT_EQ(solvePlanets(seed).values, a.values);
    distinct.insert(a.values);
  }
  EXPECT_GT(distinct.size(), 1u) << "the seed chooses among the solutions";
}

TEST(ConstraintSolverSearch, RestrictOrUndoRefusesPresetsInConflict) {
  Solver solver;
  Functional planet(allDifferent());
  Variable& a = solver.addVariable();
  Variable& b = solver.addVariable();
  planet.attach(a);
  planet.attach(b);
  // restrictOrUndo narrows and propagates, and on failure it rolls back everything that call
  // changed.
  ASSERT_TRUE(solver.restrictOrUndo(a, bits({3})));
  ASSERT_TRUE(b.restrict(bits({3, 4})));
  EXPECT_EQ(b.domain(), bits({4}));
  Variable& c = solver.addVariable();
  planet.attach(c);
  // Fixing c to 4 would take b's last value: refused, and c keeps its domain.
  EXPECT_FALSE(solver.restrictOrUndo(c, bits({4})));
  EXPECT_EQ(c.domain(), Set::All);
  EXPECT_EQ(b.domain(), bits({4}));
  // The refused preset leaves the solver able to find an assignment, since c is free again.
  EXPECT_TRUE(solver.solve());
}

TEST(ConstraintSolverShuffle, SwapsEachPlaceWithAnEarlierDraw) {
  std::vector<int> items = {0, 1, 2, 3, 4};
  QuillRandom random(5);
  QuillRandom replay(5);
  std::vector<int> expected = items;
  // Expected result of a front-to-back pass: each place i from 1 on swaps with a draw in 0..i, one
  // draw per place.
  for (std::size_t i = 1; i < expected.size(); ++i) std::swap(expected[i], expected[replay.nextUInt() % (i + 1)]);
  Solver::Shuffle(items, random);
  EXPECT_EQ(items, expected);
  std::vector<int> one = {7};
  Solver::Shuffle(one, random);
  EXPECT_EQ(random.nextUInt(), replay.nextUInt()) << "a single element takes no draw";
}

// The shuffle's remainder by multiplication is the remainder, for the divisors it covers and past them.
TEST(ConstraintSolverShuffle, RemainderMatchesTheDivision) {
  QuillRandom random(11);
  for (std::uint32_t divisor = 1; divisor <= 70; ++divisor) {
    // Edge draws around the divisor and the top of the 32-bit range, followed by 2000 random
    // draws.
    for (std::uint32_t draw : {0u, 1u, divisor - 1u, divisor, 0x7fffffffu, 0xfffffffeu, 0xffffffffu}) {
      ASSERT_EQ(Solver::Remainder(draw, divisor), draw % divisor) << draw << " % " << divisor;
    }
    for (int i = 0; i < 2000; ++i) {
      const std::uint32_t draw = random.nextUInt();
      ASSERT_EQ(Solver::Remainder(draw, divisor), draw % divisor) << draw << " % " << divisor;
    }
  }
}

}  // namespace

namespace {

// Seven slots that must all differ over six values: no assignment, and a search that tries many
// orders before it knows.
struct Pigeonholes {
  // Seven slots over values 0..5 cannot all differ; the zero limit only adds propagation work.
  Pigeonholes() {
    for (int i = 0; i < 7; ++i) {
      Variable& v = solver.addVariable();
      EXPECT_TRUE(v.restrict(bits({0, 1, 2, 3, 4, 5})));
      different.attach(v);
      atMostTwoZeros.attach(v);
    }
  }
  Solver solver;
  Functional different{allDifferent()};
  Cardinality atMostTwoZeros{0, 0, 2};
};

TEST(ConstraintSolverBudget, GivesUpCleanlyWhenTheStepsRunOut) {
  Pigeonholes exhaustive;
  EXPECT_FALSE(exhaustive.solver.solve());
  EXPECT_FALSE(exhaustive.solver.budgetExhausted()) << "a full search proves there is no assignment";
  const std::int64_t needed = exhaustive.solver.steps();
  ASSERT_GT(needed, 100);

  Pigeonholes bounded;
  // The solve is expected to stop at step 101, the first step past the limit of 100.
  bounded.solver.setStepLimit(100);
  const auto before = domains(bounded.solver);
  const std::size_t trail = bounded.solver.trailSize();
  EXPECT_FALSE(bounded.solver.solve());
  EXPECT_TRUE(bounded.solver.budgetExhausted());
  EXPECT_EQ(bounded.solver.steps(), 101);
  // Giving up must undo every propagation, so domains, the trail and the zero counts (7 possible,
  // 0 assigned) are back to their start.
  EXPECT_EQ(domains(bounded.solver), before);
  EXPECT_EQ(bounded.solver.trailSize(), trail);
  EXPECT_EQ(bounded.atMostTwoZeros.possibleCount(), 7);
  EXPECT_EQ(bounded.atMostTwoZeros.assignedCount(), 0);

  // A second solve starts with the full budget again.
  bounded.solver.setStepLimit(needed);
  // With the exhaustive run's step count, the search finishes and proves there is no assignment,
  // so the budget is not reported exhausted.
  EXPECT_FALSE(bounded.solver.solve());
  EXPECT_FALSE(bounded.solver.budgetExhausted());
}

// The counts a cardinality constraint keeps match a scan of its variables after restrictions,
// failed propagations and undos.
TEST(CardinalityConstraint, KeptCountsFollowEveryDomainChange) {
  Solver solver;
  Cardinality twos(2, 1, 2);
  Functional planet(allDifferent());
  for (int i = 0; i < 5; ++i) {
    Variable& v = solver.addVariable();
    // Fixed to {2} before attach, slot 4 must count as assigned from the moment it is attached.
    if (i == 4) { ASSERT_TRUE(v.restrict(bits({2}))); }  // fixed before it is attached
    twos.attach(v);
    planet.attach(v);
  }
  // Recounts from the domains: a slot is possible if 2 is still in its domain and assigned if its
  // domain is exactly {2}.
  auto expectScan = [&](const char* when) {
    int possible = 0, assigned = 0;
    for (const Variable* v : twos.variables()) {
      possible += (v->domain() & bits({2})) != 0u;
      assigned += v->domain() == bits({2});
    }
    EXPECT_EQ(twos.possibleCount(), possible) << when;
    EXPECT_EQ(twos.assignedCount(), assigned) << when;
  };
  expectScan("attached");
  ASSERT_TRUE(solver.restrictOrUndo(solver.variable(0), bits({1, 2, 3})));
  expectScan("narrowed");
  EXPECT_FALSE(solver.restrictOrUndo(solver.variable(1), bits({2})));  // 2 is on slot 4 already
  expectScan("refused and undone");
  solver.random().seed(9);
  ASSERT_TRUE(solver.solve());
  expectScan("solved");
}

}  // namespace
