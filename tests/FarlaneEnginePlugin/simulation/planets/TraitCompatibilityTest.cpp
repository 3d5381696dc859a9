/*
 * Checks how planet traits are kept apart: the rule deciding when two goods entries clash, the
 * per-trait bitmask table built from that rule over the filled economy tables, and the union
 * lookup compatibleTraits. solveAndCheck builds a constraint problem the way world generation does
 * and verifies the solved assignment against each rule. The last two tests feed it a hand-made
 * system and one drawn from each system type's ring rules.
 */
#include "simulation/planets/TraitCompatibility.h"

#include "EconomyTestPlanet.h"
#include "simulation/planets/ConstraintSolver.h"
#include "framework/QuillRandom.h"
#include "simulation/planets/EconomyTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using OrvantaTest::filledEconomyTables;
using Entry = TraitGoodsEntry;
using Kind = TraitGoodsEntry::Kind;

TEST(TraitCompatibility, GoodsEntriesConflictByKindTargetAndStockType) {
  struct Case {
    const char* name;
    Entry a, b;
    bool conflict;
  };
  // Equal non-neutral stock types never clash, but Neutral clashes even with Neutral, and a
  // different target or kind never clashes. A target of -1 matches any target only as b, so the
  // last two cases show that the argument order matters.
  const Case cases[] = {
      {"both produce the good", {4, Kind::MarketGood, StockType::Producer}, {4, Kind::MarketGood, StockType::Producer}, false},
      {"both consume the good", {4, Kind::MarketGood, StockType::Consumer}, {4, Kind::MarketGood, StockType::Consumer}, false},
      {"both ban the good", {4, Kind::MarketGood, StockType::Illegal}, {4, Kind::MarketGood, StockType::Illegal}, false},
      {"one produces, one consumes", {4, Kind::MarketGood, StockType::Producer}, {4, Kind::MarketGood, StockType::Consumer}, true},
      {"one produces, one bans", {4, Kind::MarketGood, StockType::Producer}, {4, Kind::MarketGood, StockType::Illegal}, true},
      {"neutral against the same", {4, Kind::MarketGood, StockType::Neutral}, {4, Kind::MarketGood, StockType::Neutral}, true},
      {"neutral against a producer", {4, Kind::Shipyard, StockType::Neutral}, {4, Kind::Shipyard, StockType::Producer}, true},
      {"other good", {4, Kind::MarketGood, StockType::Producer}, {5, Kind::MarketGood, StockType::Consumer}, false},
      {"other kind", {4, Kind::MarketGood, StockType::Producer}, {4, Kind::SkillWeight, StockType::Consumer}, false},
      {"b targets any", {4, Kind::Shipyard, StockType::Neutral}, {-1, Kind::Shipyard, StockType::Neutral}, true},
      {"a targets any, b one", {-1, Kind::Shipyard, StockType::Neutral}, {4, Kind::Shipyard, StockType::Neutral}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(goodsEntriesConflict(c.a, c.b), c.conflict);
  }
}

TEST(TraitCompatibility, MasksFromTheTraitTable) {
  const TraitCompatibilityMasks masks = buildTraitCompatibilityMasks(filledEconomyTables());
  const auto& tables = filledEconomyTables();
  for (std::int32_t a = 0; a < kPlanetTraitCount; ++a) {
    const std::uint64_t mask = masks[static_cast<std::size_t>(a)];
    EXPECT_FALSE(mask & (std::uint64_t{1} << a)) << "trait " << a << " may not share a planet with itself";
    EXPECT_EQ(mask >> kPlanetTraitCount, 0u);
    for (std::int32_t b = 0; b < kPlanetTraitCount; ++b) {
      if (a == b) continue;
      bool clash = false;
      // Bit b of masks[a] must be set exactly when no entry of a clashes with any entry of b,
      // always tested with a's entry first, so the one-sided -1 rule carries into the masks.
      for (const Entry& ea : *tables.traitDefinition(a).goodsList())
        for (const Entry& eb : *tables.traitDefinition(b).goodsList()) clash = clash || goodsEntriesConflict(ea, eb);
      EXPECT_EQ((mask >> b) & 1u, clash ? 0u : 1u) << a << " with " << b;
    }
  }
  // Two traits that produce nothing alike stay compatible; the table is not all clashes.
  int compatiblePairs = 0;
  // Summing the set bits over all masks counts ordered compatible pairs; with every self bit
  // clear, the most possible among 36 traits is 36 * 35 = 1260.
  for (std::uint64_t mask : masks) compatiblePairs += Quill::QuillBase::ValueSet<36>::count(mask);
  EXPECT_GT(compatiblePairs, 0);
  EXPECT_LT(compatiblePairs, 36 * 35);
}

// compatibleTraits ORs the masks of every trait in the domain: 0b11 gives 0b0110 | 0b1001 =
// 0b1111, bit 35 reaches the last entry, and an empty domain yields no traits.
TEST(TraitCompatibility, CompatibleSetIsTheUnionOfTheDomainsMasks) {
  TraitCompatibilityMasks masks{};
  masks[0] = 0b0110;
  masks[1] = 0b1001;
  masks[35] = std::uint64_t{1} << 20;
  EXPECT_EQ(compatibleTraits(masks, 0b01), 0b0110u);
  EXPECT_EQ(compatibleTraits(masks, 0b11), 0b1111u);
  EXPECT_EQ(compatibleTraits(masks, std::uint64_t{1} << 35), std::uint64_t{1} << 20);
  EXPECT_EQ(compatibleTraits(masks, 0), 0u);
}

// A system's planets: ring and number of trait slots of each.
struct PlanetShape {
  int ring;
  int slots;
};

// Solves as world generation does (slots restricted to their ring, the limits over all slots, the
// compatibility masks within each planet) and checks the assignment against every rule.
void solveAndCheck(const std::vector<TraitRange>& ranges, const std::vector<PlanetShape>& shape, std::uint32_t seed) {
  using namespace Quill::QuillBase;
  const EconomyTables& tables = filledEconomyTables();
  const TraitCompatibilityMasks masks = buildTraitCompatibilityMasks(tables);
  ConstraintSolver<36> solver;
  // One limit per trait is attached to every slot of the system, so minimum and maximum bound the
  // trait's count over all planets rather than per planet.
  std::vector<std::unique_ptr<CardinalityConstraint<36>>> limits;
  for (std::int32_t t = 0; t < kPlanetTraitCount; ++t) {
    const TraitRange& range = ranges[static_cast<std::size_t>(t)];
    limits.push_back(std::make_unique<CardinalityConstraint<36>>(t, range.minimum, range.maximum));
  }
  // One constraint per planet, whose function maps a set of traits to the union of their masks,
  // links only that planet's slots.
  std::vector<std::unique_ptr<FunctionalConstraint<36>>> planets;
  for (const PlanetShape& planet : shape) {
    planets.push_back(std::make_unique<FunctionalConstraint<36>>(
        [&masks](std::uint64_t domain) { return compatibleTraits(masks, domain); }));
    for (int s = 0; s < planet.slots; ++s) {
      auto& v = solver.addVariable();
      // The ring's bitset becomes the slot's starting domain, so only traits allowed on that ring
      // can be chosen.
      v.restrict(tables.ringMask(planet.ring).to_ullong());
      for (auto& limit : limits) limit->attach(v);
      planets.back()->attach(v);
    }
  }
  solver.random().seed(seed);
  solver.shuffleVariables();
  ASSERT_TRUE(solver.solve());
  std::vector<int> counts(kPlanetTraitCount, 0);
  // planets was filled in shape order, so index p also finds the planet's ring in shape.
  for (std::size_t p = 0; p < planets.size(); ++p) {
    const auto& slots = planets[p]->variables();
    for (std::size_t i = 0; i < slots.size(); ++i) {
      ASSERT_TRUE(slots[i]->isFixed());
      const int t = slots[i]->lowestValue();
      ++counts[static_cast<std::size_t>(t)];
      EXPECT_TRUE(tables.ringMask(shape[p].ring).test(static_cast<std::size_t>(t)));
      // Each pair of slots on a planet is checked once, against the mask of the earlier slot's
      // trait.
      for (std::size_t j = i + 1; j < slots.size(); ++j) {
        EXPECT_TRUE(masks[static_cast<std::size_t>(t)] >> slots[j]->lowestValue() & 1u)
            << "planet " << p << " carries " << t << " and " << slots[j]->lowestValue();
      }
    }
  }
  for (std::size_t t = 0; t < kPlanetTraitCount; ++t) {
    EXPECT_LE(counts[t], ranges[t].maximum) << t;
    EXPECT_GE(counts[t], ranges[t].minimum) << t;
  }
}

TEST(TraitCompatibility, SolvedSystemKeepsLimitsRingsAndCompatibility) {
  // Seven planets of three slots; every trait at most twice, the first one each ring allows at least once.
  const EconomyTables& tables = filledEconomyTables();
  // Every trait starts at 0 to 2; then each ring's lowest-numbered allowed trait must appear at
  // least once, and a trait that comes first on two rings is still only raised to 1.
  std::vector<TraitRange> ranges(kPlanetTraitCount, TraitRange{0, 2});
  for (int ring = 0; ring < 3; ++ring) {
    for (std::size_t t = 0; t < kPlanetTraitCount; ++t) {
      if (tables.ringMask(ring).test(t)) {
        ranges[t].minimum = 1;
        break;
      }
    }
  }
  // That gives 21 slot variables, split two, three and two over rings 0, 1 and 2.
  const std::vector<PlanetShape> shape = {{0, 3}, {0, 3}, {1, 3}, {1, 3}, {1, 3}, {2, 3}, {2, 3}};
  for (std::uint32_t seed : {3u, 1234u}) {
    SCOPED_TRACE(seed);
    solveAndCheck(ranges, shape, seed);
  }
}

// Every system type's limits can be met by a system drawn from its own ring rules.
TEST(TraitCompatibility, EverySystemTypeIsSolvable) {
  const EconomyTables& tables = filledEconomyTables();
  for (std::int32_t typeIndex = 0; typeIndex < kSolarSystemTypeCount; ++typeIndex) {
    SCOPED_TRACE(typeIndex);
    const SolarSystemType& type = tables.solarSystemType(typeIndex);
    // A fixed seed per type, typeIndex * 7 + 1 (type 2 gives 15), keeps each drawn system the same
    // on every run.
    Quill::QuillBase::QuillRandom random(static_cast<std::uint32_t>(typeIndex) * 7u + 1u);
    std::vector<PlanetShape> shape;
    for (int ring = 0; ring < 3; ++ring) {
      const RingRule& rule = type.ringRules[static_cast<std::size_t>(ring)];
      // A ring with planetMaximum 0 stays empty; otherwise the count is spread over the inclusive
      // range, e.g. minimum 1 and maximum 3 take nextUInt() % 3 in 0..2 and give 1 to 3 planets.
      const int planets = rule.planetMaximum > 0
                              ? rule.planetMinimum + static_cast<int>(random.nextUInt() % static_cast<std::uint32_t>(
                                                                          rule.planetMaximum - rule.planetMinimum + 1))
                              : 0;
      for (int p = 0; p < planets; ++p) {
        // Slots per planet are drawn the same way over traitsMinimum..traitsMaximum.
        const auto span = static_cast<std::uint32_t>(rule.traitsMaximum - rule.traitsMinimum + 1);
        shape.push_back({ring, rule.traitsMinimum + static_cast<int>(random.nextUInt() % span)});
      }
    }
    // The solver's seed is the generator's next draw, so it too follows from the type index.
    solveAndCheck(std::vector<TraitRange>(type.traitRanges.begin(), type.traitRanges.end()), shape, random.nextUInt());
  }
}

}  // namespace
