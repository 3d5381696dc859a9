#include "GenerationFixture.h"
#include "simulation/planets/ConstraintSolver.h"
#include "simulation/planets/PlanetDescriptionTable.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/ShipCatalogueTypes.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using OrvantaTest::GeneratedSystem;

// A record as the galaxy would hand it over.
SolarSystemRecord recordOf(std::uint32_t seed, std::int32_t type, std::array<std::int32_t, 3> counts,
                           TraitPresets presets = {}) {
  SolarSystemRecord record;
  record.seed = seed;
  record.type = type;
  record.planetCounts = counts;
  record.traitPresets = std::move(presets);
  return record;
}

// The system found at a place of the galaxy with seed 12345.
SolarSystemRecord galaxySystem(std::int32_t x, std::int32_t y, std::int32_t index) {
  GalaxyGeneration galaxy;
  galaxy.seed = 12345;
  GalaxySector sector;
  SolarSystemGenerator::createGalaxySector(galaxy, OrvantaTest::filledEconomyTables(), sector, x, y);
  return sector.systems[static_cast<std::size_t>(index)];
}

// What a trait slot of the ring takes when the search fails.
std::int32_t lowestTraitOfRing(std::int32_t ring) {
  return Quill::QuillBase::ValueSet<36>::lowest(OrvantaTest::filledEconomyTables().ringMask(ring).to_ullong());
}

// Everything generation decides about the bodies, as one comparable text.
std::string describe(GeneratedSystem& s, bool withPeriods = true) {
  std::ostringstream out;
  out.precision(9);
  for (std::size_t n = 0; n < s.planetCount(); ++n) {
    PlanetaryObject& p = s.planet(n);
    out << p.getName() << " seed " << p.getSeed() << " ring " << p.mRingIndex << " r " << p.getOrbitRadius();
    if (withPeriods) out << " T " << p.getOrbitalPeriod();
    out << " angle " << p.getStartAngle() << " size " << p.getDisplaySize() << " value " << p.mEconomyValue
        << " explored " << p.mExplored << "\n  " << p.getDescription() << "\n  traits";
    for (std::int32_t t : s.traits(n)) out << ' ' << t;
    if (const TradingStation* station = p.tradingStation()) {
      out << "\n  keeper " << station->name() << " prices";
      for (std::int32_t g = 0; g < station->entryCount(); ++g)
        out << ' ' << station->entry(g).stockType << '/' << station->entry(g).price;
    }
    if (const Shipyard* yard = p.getShipyard()) {
      out << "\n  yard";
      for (const auto& offer : yard->roomOffers()) out << " r" << offer.roomType->mKind;
      for (const auto& offer : yard->shipOffers()) out << " s" << offer.shipModel->mId;
    }
    const EmploymentOffice& board = p.getJobBoard();
    out << "\n  board";
    for (std::int32_t a = 0; a < board.applicantCount(); ++a)
      out << ' ' << board.applicant(a).mIdentity.mRequest.mSeed << ':' << board.applicant(a).mLevel;
    out << '\n';
  }
  return out.str();
}

TEST(SolarSystemGeneration, SameRecordRebuildsTheSameSystem) {
  for (const SolarSystemRecord& record :
       {recordOf(7, SolarSystemTraits::UniversalSystem, {4, 5, 3}), galaxySystem(-20, -5, 1), galaxySystem(-20, 2, 2)}) {
    SCOPED_TRACE(record.seed);
    GeneratedSystem first, second;
    first.generate(record);
    second.generate(record);
    EXPECT_EQ(describe(first), describe(second));
  }
  GeneratedSystem a, b;
  a.generate(recordOf(7, SolarSystemTraits::UniversalSystem, {4, 5, 3}));
  b.generate(recordOf(8, SolarSystemTraits::UniversalSystem, {4, 5, 3}));
  EXPECT_NE(describe(a), describe(b));
}

TEST(SolarSystemGeneration, LaysOutCataportAndRingsOutward) {
  for (const SolarSystemRecord& record : {recordOf(7, SolarSystemTraits::UniversalSystem, {4, 5, 3}),
                                          recordOf(99, SolarSystemTraits::MiningSystem, {0, 2, 6}), galaxySystem(-20, -5, 1)}) {
    SCOPED_TRACE(record.seed);
    GeneratedSystem s;
    s.generate(record);
    const auto& counts = record.planetCounts;
    ASSERT_EQ(s.planetCount(), static_cast<std::size_t>(counts[0] + counts[1] + counts[2] + 1));
    EXPECT_EQ(s.bodies.size(), s.planetCount());

    PlanetaryObject& cataport = s.planet(0);
    EXPECT_EQ(cataport.getName(), "Cataport");
    EXPECT_GT(cataport.getOrbitRadius(), 5000.0f);
    EXPECT_LE(cataport.getOrbitRadius(), 7000.0f);
    EXPECT_EQ(cataport.tradingStation(), nullptr);
    EXPECT_EQ(cataport.getTraitCount(), 0u);
    EXPECT_FALSE(cataport.getJobBoard().isInitialized());
    EXPECT_NE(cataport.getDescription().find("Cataport is the system's gateway"), std::string::npos);

    static constexpr float StepMinimum[] = {1000.0f, 3000.0f, 7000.0f};
    static constexpr float StepMaximum[] = {3000.0f, 7000.0f, 14000.0f};
    std::set<std::string> names;
    float previous = 4000.0f;
    for (std::size_t n = 0; n < s.planetCount(); ++n) {
      PlanetaryObject& p = s.planet(n);
      const std::int32_t ring = n <= static_cast<std::size_t>(counts[0]) ? 0
                                : n <= static_cast<std::size_t>(counts[0] + counts[1]) ? 1 : 2;
      EXPECT_EQ(p.mRingIndex, ring) << n;
      EXPECT_EQ(p.mExplored, ring == 0) << n;
      EXPECT_GE(p.getOrbitRadius() - previous, StepMinimum[ring] * 0.999f) << n;
      EXPECT_LE(p.getOrbitRadius() - previous, StepMaximum[ring] * 1.001f) << n;
      previous = p.getOrbitRadius();
      EXPECT_TRUE(names.insert(p.getName()).second) << "name used twice: " << p.getName();
      EXPECT_EQ(p.mEconomyValue, 0.2f * std::clamp((p.getOrbitRadius() - 30000.0f) / 50000.0f, 0.0f, 1.0f));
      EXPECT_NE(p.getDescription().find(p.getName()), std::string::npos) << n;
      EXPECT_EQ(p.getDescription().find("%P%"), std::string::npos) << n;
      if (n == 0) continue;
      ASSERT_NE(p.tradingStation(), nullptr) << n;
      EXPECT_GE(p.getTraitCount(), 1u) << n;
      const EmploymentOffice& board = p.getJobBoard();
      EXPECT_TRUE(board.isInitialized());
      EXPECT_EQ(board.boardSeed(), p.getSeed() + 5u);
      EXPECT_EQ(board.applicantCount(), 7);  // six at start and the pilot
    }
    EXPECT_EQ(s.economy.stationCount(), s.planetCount() - 1);
    EXPECT_EQ(s.host.calls, (std::vector<std::string>{"system", "bulletin boards", "station activities"}));
    EXPECT_EQ(s.host.seed, record.seed);
    EXPECT_EQ(s.host.ringCounts, (std::array<std::int32_t, 3>{counts[0] + 1, counts[1], counts[2]}));
  }
}

TEST(SolarSystemGeneration, JobBoardsFollowTheClocksHour) {
  GeneratedSystem s;
  s.generate(recordOf(7, SolarSystemTraits::UniversalSystem, {2, 0, 0}));
  EmploymentOffice& board = s.planet(1).getJobBoard();
  ASSERT_EQ(board.applicantCount(), 7);
  s.hourSignal.emit(40.0);
  EXPECT_EQ(board.lastUpdateTime(), 40.0);
  EXPECT_LT(board.applicantCount(), 7) << "applicants of the start have left by day 40";
}

TEST(SolarSystemGeneration, OlderWorldsDifferOnlyInOrbitalPeriods) {
  const SolarSystemRecord record = galaxySystem(-20, -5, 1);
  GeneratedSystem older(15), newer(16);
  older.generate(record);
  newer.generate(record);
  EXPECT_EQ(describe(older, false), describe(newer, false));
  for (std::size_t n = 0; n < newer.planetCount(); ++n) {
    const float r = newer.planet(n).getOrbitRadius();
    EXPECT_EQ(older.planet(n).getOrbitalPeriod(), r * r * 0.25f * 5e-7f) << n;
    EXPECT_EQ(newer.planet(n).getOrbitalPeriod(), r * r * 0.5f * 5e-7f) << n;
  }
}

// The texts of failing constraints, each run of one text kept once: a long search repeats them.
struct FailureLog {
  static void record(void* context, const char* text) {
    auto& texts = static_cast<FailureLog*>(context)->texts;
    if (texts.empty() || texts.back() != text) texts.emplace_back(text);
  }
  SolarSystemGenerator::DebugCallback callback() { return SolarSystemGenerator::DebugCallback(&FailureLog::record, this); }
  std::vector<std::string> texts;
};

TEST(SolarSystemGeneration, EmptyRingsLeaveOnlyTheCataport) {
  GeneratedSystem s;
  FailureLog log;
  s.generate(recordOf(5, SolarSystemTraits::UniversalSystem, {0, 0, 0}), log.callback());
  ASSERT_EQ(s.planetCount(), 1u);
  EXPECT_EQ(s.planet(0).getName(), "Cataport");
  EXPECT_TRUE(s.planet(0).mExplored);
  EXPECT_EQ(s.economy.stationCount(), 0u);
  EXPECT_EQ(s.traits(0), std::vector<std::int32_t>{});
  EXPECT_TRUE(log.texts.empty()) << "no variables: nothing to fail";
  EXPECT_EQ(s.host.ringCounts, (std::array<std::int32_t, 3>{1, 0, 0}));
}

TEST(SolarSystemGeneration, RefusesASystemThatStillHasPlanets) {
  GeneratedSystem s;
  s.generate(recordOf(5, SolarSystemTraits::UniversalSystem, {2, 0, 0}));
  const std::string before = describe(s);
  s.generate(recordOf(6, SolarSystemTraits::UniversalSystem, {3, 1, 0}));
  EXPECT_EQ(describe(s), before);
  EXPECT_EQ(s.economy.stationCount(), 2u);
}

TEST(SolarSystemGeneration, PresetsAreHonouredWhereTheyFit) {
  using T = PlanetTraits;
  const TraitPresets presets = {
      {1, {T::ShipyardTrait, -1, T::TravelAgencyTrait, -1, -1}},
      // Outside the inner ring's traits: the ring's restriction is refused and the preset stays.
      {2, {T::BlackMarketTrait, -1, -1, -1, -1}},
      // Not a trait: left free.
      {3, {40, -1, -1, -1, -1}},
      // No such planet.
      {9, {T::ShipyardTrait, T::ShipyardTrait, -1, -1, -1}},
  };
  GeneratedSystem s;
  s.generate(recordOf(11, SolarSystemTraits::UniversalSystem, {3, 0, 0}, presets));
  ASSERT_EQ(s.planetCount(), 4u);
  const auto first = s.traits(1);
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0], T::ShipyardTrait);
  EXPECT_EQ(first[2], T::TravelAgencyTrait);
  EXPECT_EQ(s.traits(2).at(0), T::BlackMarketTrait);
  const auto& inner = OrvantaTest::filledEconomyTables().ringMask(0);
  for (std::size_t k = 1; k < s.traits(2).size(); ++k) EXPECT_TRUE(inner.test(static_cast<std::size_t>(s.traits(2)[k])));
  for (std::int32_t t : s.traits(3)) EXPECT_TRUE(inner.test(static_cast<std::size_t>(t))) << t;
}

TEST(SolarSystemGeneration, ShipyardsOfferRoomsAndShipsByType) {
  using T = PlanetTraits;
  struct Case {
    std::int32_t type;
    bool pirateShip;
  };
  for (const Case c : {Case{SolarSystemTraits::UniversalSystem, false}, Case{SolarSystemTraits::OutlawSystem, true},
                       Case{SolarSystemTraits::RebelSystem, true}}) {
    SCOPED_TRACE(c.type);
    GeneratedSystem s;
    s.generate(recordOf(21, c.type, {2, 0, 0}, {{1, {T::ShipyardTrait, -1, -1, -1, -1}}}));
    const Shipyard* yard = s.planet(1).getShipyard();
    ASSERT_NE(yard, nullptr);
    std::vector<std::int32_t> rooms, ships;
    for (const auto& offer : yard->roomOffers()) {
      rooms.push_back(offer.roomType->mKind);
      EXPECT_EQ(offer.stock, 10);
      EXPECT_EQ(offer.roomType, OrvantaTest::filledShipCatalogue().getCurrentRoomType(offer.roomType->mKind));
    }
    for (const auto& offer : yard->shipOffers()) ships.push_back(offer.shipModel->mId);
    using R = TempRooms;
    EXPECT_EQ(rooms, (std::vector<std::int32_t>{R::Cabin, R::CabinForFour, R::ToiletRoom, R::Bathroom, R::Canteen,
                                                R::Kitchen, R::Cargo, R::ScienceLab, R::PassengerBay, R::PassengerCabin,
                                                R::FirstAid, R::Medic, R::HackingRoom, R::RobobayClean, R::RobobayRepair,
                                                R::Fitness, R::Arcade, R::TV, R::Party, R::AmmunitionSmall, R::Turret,
                                                R::TorpedoBay, R::Cannon, R::ShieldRoom}));
    using S = TempShips;
    std::vector<std::int32_t> expected = {S::EntryShip,   S::CargoFreighterLvl1, S::RaiderLvl1, S::CruiserLvl1,
                                          S::CargoFreighterLvl2, S::RaiderLvl2, S::CruiserLvl2, S::CargoFreighterLvl3,
                                          S::RaiderLvl3,  S::CruiserLvl3};
    if (c.pirateShip) expected.push_back(S::PirateLv1);
    EXPECT_EQ(ships, expected);
  }
}

TEST(SolarSystemGeneration, MarketChangesOfTheTypeReachEveryStation) {
  const SolarSystemType& type = OrvantaTest::filledEconomyTables().solarSystemType(SolarSystemTraits::OutlawSystem);
  ASSERT_FALSE(type.marketModifications.empty());
  GeneratedSystem s;
  s.generate(recordOf(3, SolarSystemTraits::OutlawSystem, {2, 1, 0}));
  EconomySimulation plain;
  plain.addGoods(OrvantaTest::filledEconomyTables());
  for (std::size_t n = 1; n < s.planetCount(); ++n) {
    const TradingStation& station = *s.planet(n).tradingStation();
    for (const MarketModification& change : type.marketModifications) {
      const float base = plain.goods()[static_cast<std::size_t>(change.good)].basePrice;
      EXPECT_FLOAT_EQ(station.entry(change.good).basePrice, base * change.priceMultiplier) << n;
    }
  }
}

// Trait presets that break the system's counts: the search fails at once, and every slot takes
// the lowest trait it still allows.
TEST(SolarSystemGeneration, UnsolvableTraitsStillGiveEveryPlanetTraitsAndADescription) {
  using T = PlanetTraits;
  // A mining system allows at most two gem mines; three planets insist on one.
  const TraitPresets presets = {{1, {T::GemMiningTrait, -1, -1, -1, -1}},
                                {2, {T::GemMiningTrait, -1, -1, -1, -1}},
                                {3, {T::GemMiningTrait, -1, -1, -1, -1}}};
  ASSERT_EQ(OrvantaTest::filledEconomyTables().solarSystemType(SolarSystemTraits::MiningSystem)
                .traitRanges[T::GemMiningTrait].maximum, 2);
  GeneratedSystem s;
  FailureLog log;
  s.generate(recordOf(17, SolarSystemTraits::MiningSystem, {0, 0, 4}, presets), log.callback());
  ASSERT_FALSE(log.texts.empty());
  EXPECT_EQ(log.texts.back(), "!!NOT SOLVABLE!!");
  EXPECT_NE(std::find(log.texts.begin(), log.texts.end(), "TotalNumberOfTrait 10 max"), log.texts.end());
  // Trait rules count rings as generation always has: with an empty inner ring the first outer
  // planet takes the inner ring's traits, and with the middle ring empty the others take the
  // middle ring's.
  for (std::size_t n = 1; n < s.planetCount(); ++n) {
    const auto traits = s.traits(n);
    ASSERT_FALSE(traits.empty()) << n;
    if (n <= 3) { EXPECT_EQ(traits[0], T::GemMiningTrait) << n; }
    for (std::size_t k = n <= 3 ? 1 : 0; k < traits.size(); ++k) EXPECT_EQ(traits[k], lowestTraitOfRing(n == 1 ? 0 : 1)) << n;
    EXPECT_FALSE(s.planet(n).getDescription().empty()) << n;
  }
}

// A system of the galaxy whose traits cannot be assigned within the solver's budget: generation
// gives up in bounded time and still completes the system.
TEST(SolarSystemGeneration, OverConstrainedSystemEndsWithinTheSearchBudget) {
  const SolarSystemRecord record = galaxySystem(19, -2, 2);
  ASSERT_EQ(record.seed, 3149516010u);
  GeneratedSystem s;
  // Without a debug callback, as in the game: constraint texts would be reported millions of times.
  s.generate(record);
  EXPECT_EQ(s.traits(1).at(0), lowestTraitOfRing(0)) << "the search gave up: slots keep their lowest trait";
  for (std::size_t n = 1; n < s.planetCount(); ++n) {
    EXPECT_FALSE(s.traits(n).empty()) << n;
    EXPECT_FALSE(s.planet(n).getDescription().empty()) << n;
  }
  EXPECT_EQ(s.host.calls.size(), 3u);
}

// Traits of systems of the galaxy, as the search found them before its counts were kept
// incrementally and its steps bounded; the two last ones need a long search.
TEST(SolarSystemGeneration, TraitsOfKnownSystemsStayAsTheyWere) {
  struct Case {
    std::int32_t x, y, index;
    const char* traits;  // per planet after the Cataport, slots separated by commas
  };
  const Case cases[] = {
      {-20, -5, 2, "29,11, 7,16, 7,29, 22,2, 13,12, 15,22, 31,9, 26,3, 20,33,"},
      {-20, 2, 2, "26,29, 29,6, 29,13, 31, 26,20,"},
      {-20, -4, 2, "13,8, 2,29, 9,30, 9,5, 23,13, 28,29, 27,25, 24,25, 32,8, 14, 19,"},
      {-20, -3, 0,
       "30,13,28,18,2, 5,6,32,9,8, 9,11,23,13,30, 22,23,7,34,13, 6,23,34,1,29, 8,5,2,34,26, 28,2,5,6,30, "
       "23,13,9,1,6, 8,18,13,1,2, 16,35,34,9,6, 4,31,17,23, 22,15,8,29, 24,8,23,25,0, 19,27,35,31,13, "
       "12,24,23,33,22, 8,35,19,9,26, 15,29,0,8,23, 23,27,12,15,0, 31,3,29, 25,24,12, 14,33,25, 21,31,29, "
       "27,12,24, 26,10,22,"},
      {10, -3, 1, "26,11,34, 23,22,13, 9,30,23, 22,6,5, 29,5,11, 29,17,9, 17,19,26, 31,0, 9,17,"},
      {19, 2, 1, "11,13,22, 22,6,26,32, 1,28,6, 13,29,28,6, 31,13, 21,29, 26,22, 29,4, 20,21,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "/" << c.y << "/" << c.index);
    GeneratedSystem s;
    s.generate(galaxySystem(c.x, c.y, c.index));
    std::string traits;
    for (std::size_t n = 1; n < s.planetCount(); ++n) {
      if (n > 1) traits += ' ';
      for (std::int32_t t : s.traits(n)) traits += std::to_string(t) + ',';
    }
    EXPECT_EQ(traits, c.traits);
  }
}

// A hash (FNV-1a) of everything generated for the systems of the galaxy with seed 12345 in the
// sectors x = xFrom .. xTo - 1, y = -3 .. 2, as text.
std::string hashOfGalaxy(std::int32_t xFrom, std::int32_t xTo) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::int32_t x = xFrom; x < xTo; ++x) {
    for (std::int32_t y = -3; y <= 2; ++y) {
      GalaxyGeneration galaxy;
      galaxy.seed = 12345;
      GalaxySector sector;
      SolarSystemGenerator::createGalaxySector(galaxy, OrvantaTest::filledEconomyTables(), sector, x, y);
      for (std::int32_t k = 0; k < sector.count; ++k) {
        GeneratedSystem s;
        s.generate(sector.systems[static_cast<std::size_t>(k)]);
        for (unsigned char c : describe(s)) hash = (hash ^ c) * 1099511628211ull;
      }
    }
  }
  std::ostringstream text;
  text << std::hex << hash;
  return text.str();
}

// Everything generated for the 353 systems of a stretch of the galaxy (one of them beyond the trait
// search's budget), as recorded before the search's restrictions skipped the constraints they do
// not concern: one hash per column of sectors (x), over the column's sectors y = -3 .. 2.
TEST(SolarSystemGeneration, SystemsOfTheGalaxyStayAsTheyWere) {
  const char* const expected[] = {
      "e7a20996366c3e9b",
      "85f59675c39169b6",
      "9c6183e7226a475e",
      "1acabc3052c6c994",
      "8ad25519bb1554ba",
      "586926650d6e2485",
      "3d3add8cf76900bf",
      "a562a22b3ff36e1d",
      "4282725c687d9345",
      "48802dd757162be7",
      "73c9b56813a103d",
      "215457331ef03ea7",
      "3304727d33a55c43",
      "b473cb55b3c80ccb",
      "dfb145e0e87c6391",
      "6f2361cd20cf2364",
      "4b2df282e30111e7",
      "bb87da2c8454715d",
      "f866f1864116bfd1",
      "7a1951692ef5981",
  };
  std::vector<std::string> hashes;
  for (std::int32_t x = -10; x < 10; ++x) hashes.push_back(hashOfGalaxy(x, x + 1));
  std::string all;
  for (const std::string& h : hashes) all += "      \"" + h + "\",\n";
  ASSERT_EQ(hashes.size(), std::size(expected)) << all;
  for (std::size_t i = 0; i < hashes.size(); ++i) EXPECT_EQ(hashes[i], expected[i]) << "x = " << static_cast<int>(i) - 10;
}

// The same for 5,264 systems (x = -150 .. 149), among them the ten that exhaust the trait search's
// budget and the ones that need most of it: a sweep for changes to the search, several seconds, so
// not among the tests ctest runs (--gtest_also_run_disabled_tests). One hash per 50 columns,
// recorded before the search's counts were kept by the slots.
TEST(SolarSystemGeneration, DISABLED_SweepOfTheGalaxyStaysAsItWas) {
  const char* const expected[] = {"4f2c29d3af7cbed4", "d9413f64f0c07676", "eb9faa5470c43877",
                                  "ce6520fcb0fc1254", "4219c3b203260b10", "4cdb817b356891f4"};
  std::string all;
  for (std::int32_t block = 0; block < 6; ++block) {
    const std::string hash = hashOfGalaxy(-150 + 50 * block, -100 + 50 * block);
    all += "\"" + hash + "\", ";
    EXPECT_EQ(hash, expected[block]) << "x = " << -150 + 50 * block << " .. " << -101 + 50 * block;
  }
  if (HasFailure()) std::cout << "now: " << all << std::endl;
}

// Over the planets of a stretch of the galaxy: a description never comes from a rule whose weight
// for the planet's ring is 0, nor from one with a factor 0 for a trait the planet carries.
TEST(SolarSystemGeneration, DescriptionsComeOnlyFromRulesThatFitThePlanet) {
  const PlanetDescriptionRules rules = buildPlanetDescriptionRules();
  int checked = 0;
  for (std::int32_t x = 0; x < 12; ++x) {
    GalaxySector sector;
    GalaxyGeneration galaxy;
    galaxy.seed = 777;
    SolarSystemGenerator::createGalaxySector(galaxy, OrvantaTest::filledEconomyTables(), sector, x, 1);
    for (std::int32_t k = 0; k < sector.count; ++k) {
      const SolarSystemRecord& record = sector.systems[static_cast<std::size_t>(k)];
      GeneratedSystem s;
      s.generate(record);
      // The first planets of the middle and outer rings take their traits' rules from the ring
      // before; the others' rings are their own.
      const std::set<std::size_t> ringStarts = {static_cast<std::size_t>(record.planetCounts[0] + 1),
                                                static_cast<std::size_t>(record.planetCounts[0] + record.planetCounts[1] + 1)};
      for (std::size_t n = 1; n < s.planetCount(); ++n) {
        PlanetaryObject& p = s.planet(n);
        std::size_t rule = rules.size();
        for (std::size_t r = 0; r < rules.size() && rule == rules.size(); ++r) {
          const char* text = OrvantaTest::englishLocaText(nullptr, rules[r].textId);
          if (SolarSystemGenerator::InsertPlanetName(text, p.getName()) == p.getDescription()) rule = r;
        }
        ASSERT_LT(rule, rules.size()) << p.getDescription();
        for (std::int32_t t : s.traits(n))
          EXPECT_NE(rules[rule].traitFactors[static_cast<std::size_t>(t)], 0.0f) << "rule " << rule << " trait " << t;
        if (!ringStarts.count(n)) { EXPECT_GT(rules[rule].weight(p.mRingIndex, s.traits(n)), 0.0f) << "rule " << rule; }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100);
}

TEST(PlanetDescriptionRules, RingWeightsAndTraitFactorsMultiply) {
  const PlanetDescriptionRules rules = buildPlanetDescriptionRules();
  using T = PlanetTraits;
  struct Case {
    std::size_t rule;
    std::int32_t ring;
    std::vector<std::int32_t> traits;
    float weight;
  };
  const Case cases[] = {
      {0, 0, {}, 1.5f},
      {0, 2, {}, 0.0f},
      {0, 0, {T::WaterSpringTrait, T::WellnessCenterTrait}, 1.5f * 3.0f * 2.0f},
      {0, 1, {T::WaterSpringTrait, T::IronMiningTrait}, 0.0f},
      {9, 0, {}, 0.0f},
      {9, 2, {T::ShipyardTrait}, 1.0f},
      {89, 1, {T::AlienEngineeringTrait, T::SecretSocietyTrait}, 1.5f * 2.0f * 2.0f},
      {96, 0, {T::LoveParksTrait, 40}, 4.0f},  // 40 is no trait
      {8, 3, {}, 0.0f},                        // no such ring
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(rules[c.rule].weight(c.ring, c.traits), c.weight) << "rule " << c.rule << " ring " << c.ring;
  }
  std::vector<int> ids = {SolarSystemGenerator::CataportDescriptionTextId};
  for (const auto& rule : rules) ids.push_back(rule.textId);
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
  EXPECT_EQ(rules.front().textId, 268);
  EXPECT_EQ(rules.back().textId, 364);
}

}  // namespace
