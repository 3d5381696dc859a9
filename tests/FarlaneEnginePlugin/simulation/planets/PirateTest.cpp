#include "TravellerTestSystem.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/PirateRoaming.h"
#include "simulation/planets/QuoteSources.h"
#include "simulation/ships/ShipCatalogueTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace OrvantaTest {
namespace {

struct PirateTest : ::testing::Test {
  PirateTest() { pirate.setTraveller(&ship); }

  void spawn(std::uint32_t seed = 5) { pirate.spawnPirate({}, model, world.planet(1), world.planet(3), clock, seed); }

  StationSystem world{4};
  RecordingTraveller ship;
  Pirate pirate;
  ShipModel model;
  NpcTraveller::TimeSignal clock;
};

TEST_F(PirateTest, SeedDecidesCaptainBoldnessAndLoot) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    pirate.generatePirate(seed);
    Pirate twin;
    RecordingTraveller twinShip;
    twin.setTraveller(&twinShip);
    twin.generatePirate(seed);
    EXPECT_EQ(twinShip.captain.name, ship.captain.name);
    EXPECT_EQ(twinShip.captain.gender, ship.captain.gender);
    EXPECT_EQ(twinShip.captain.aiType, ship.captain.aiType);
    EXPECT_EQ(twin.boldness(), pirate.boldness());
    EXPECT_GE(pirate.boldness(), 0.5f);
    EXPECT_LT(pirate.boldness(), 1.5f);
    EXPECT_EQ(ship.captain.contactKind, ContactKind::Pirate);
    EXPECT_EQ(ship.captain.seed, seed);
    const bool alien = Quill::QuillBase::QuillRandom(seed).nextUInt() % 2u != 0u;
    EXPECT_EQ(ship.captain.race, alien ? TempRace::AlienRace : TempRace::HumanRace);
    if (alien) EXPECT_EQ(ship.captain.gender, TempGender::Hybrid);

    ASSERT_EQ(ship.loot.size(), pirate.lootCount());
    EXPECT_GE(ship.loot.size(), 2u);
    EXPECT_LE(ship.loot.size(), 5u);
    std::set<std::int32_t> goods;
    for (std::size_t i = 0; i < ship.loot.size(); ++i) {
      EXPECT_EQ(ship.loot[i].good, twinShip.loot[i].good);
      EXPECT_EQ(ship.loot[i].amount, twinShip.loot[i].amount);
      EXPECT_GE(ship.loot[i].amount, 1);
      EXPECT_LE(ship.loot[i].amount, 5);
      EXPECT_NE(std::find(Pirate::LootTable.begin(), Pirate::LootTable.end(), ship.loot[i].good), Pirate::LootTable.end());
      goods.insert(ship.loot[i].good);
    }
    EXPECT_EQ(goods.size(), ship.loot.size()) << "no good twice";
  }
}

TEST_F(PirateTest, PirateCaptainsUsePirateQuotes) {
  setQuoteTextLookup(TextLookup([](void*, std::int32_t id) -> const char* {
    static std::string text;
    text = "q" + std::to_string(id);
    return text.c_str();
  }, nullptr));
  pirate.generatePirateContact(3);
  EXPECT_EQ(ship.captain.quotes(28), "q3035");
  setQuoteTextLookup({});
}

TEST_F(PirateTest, SpawnStartsUpToTenDaysIntoTheFirstTrip) {
  spawn(5);
  EXPECT_EQ(pirate.state(), Pirate::State::Travelling);
  EXPECT_EQ(pirate.seed(), 5u);
  EXPECT_TRUE(ship.active);
  EXPECT_EQ(ship.shipInits, 1);
  ASSERT_EQ(ship.flights.size(), 1u);
  EXPECT_EQ(ship.flights[0].from, world.planet(1));
  EXPECT_EQ(ship.flights[0].to, world.planet(3));
  EXPECT_FLOAT_EQ(ship.flights[0].speedFactor, 0.3f);
  EXPECT_DOUBLE_EQ(ship.flights[0].offset, Quill::QuillBase::QuillRandom(5).nextFloat() * -10.0);
  EXPECT_EQ(pirate.nextPlanet(), nullptr);
  EXPECT_EQ(pirate.interceptionStart(), Pirate::NoInterception);
}

TEST_F(PirateTest, ArrivalGoesOnToTheNextPlanetOrWaitsInOrbit) {
  spawn();
  ship.arrive();
  EXPECT_EQ(pirate.state(), Pirate::State::InOrbit);

  pirate.setNextPlanet(world.planet(2));
  ship.intercepting = true;
  pirate.travelToNextPlanet();
  EXPECT_EQ(pirate.state(), Pirate::State::Travelling);
  EXPECT_FALSE(ship.intercepting);
  EXPECT_EQ(ship.destination, world.planet(2));
  EXPECT_EQ(pirate.nextPlanet(), nullptr);

  pirate.setNextPlanet(world.planet(0));
  ship.arrive();
  EXPECT_EQ(pirate.state(), Pirate::State::Travelling) << "a chosen destination is flown to at once";
  EXPECT_EQ(ship.destination, world.planet(0));
  EXPECT_FLOAT_EQ(ship.flights.back().speedFactor, 0.3f);
}

TEST_F(PirateTest, OnlyAnInterceptionCourseEndingRaisesTheSignal) {
  spawn();
  int raised = 0;
  Pirate* raisedBy = nullptr;
  struct Listener {
    int* count;
    Pirate** who;
    void on(Pirate* p) {
      ++*count;
      *who = p;
    }
  } listener{&raised, &raisedBy};
  Quill::QuillBase::Callback<void (*)(Pirate*)> callback;
  callback.bind<&Listener::on>(&listener);
  callback.connect(pirate.mInterceptionSignal);
  for (std::int32_t state : {Pirate::State::Travelling, Pirate::State::InOrbit, Pirate::State::Engaged}) {
    pirate.setState(state);
    ship.trajectoryEnd.emit(nullptr);
  }
  EXPECT_EQ(raised, 0);
  pirate.setState(Pirate::State::Intercepting);
  ship.trajectoryEnd.emit(nullptr);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(raisedBy, &pirate);
}

TEST_F(PirateTest, SaveAndLoadRestoreSeedStateAndNextPlanet) {
  spawn(9);
  pirate.setNextPlanet(world.planet(2));
  pirate.setState(Pirate::State::Intercepting);
  OrvantaPB::Pirate message;
  pirate.save(message);
  EXPECT_EQ(message.target_planet(), 2u);

  Pirate loaded;
  RecordingTraveller loadedShip;
  loaded.setTraveller(&loadedShip);
  loaded.load(message, world.system);
  EXPECT_EQ(loadedShip.loadedModelId, 3);
  EXPECT_EQ(loaded.seed(), 9u);
  EXPECT_EQ(loaded.state(), Pirate::State::Intercepting);
  EXPECT_TRUE(loadedShip.intercepting);
  EXPECT_EQ(loaded.nextPlanet(), world.planet(2));
  EXPECT_EQ(loadedShip.captain.name, ship.captain.name);
  EXPECT_EQ(loaded.boldness(), pirate.boldness());
  EXPECT_EQ(loadedShip.loot.size(), ship.loot.size());
  EXPECT_EQ(loaded.interceptionStart(), Pirate::NoInterception) << "the interception reference is not saved";

  message.set_target_planet(17);
  message.set_state(Pirate::State::Travelling);
  loaded.load(message, world.system);
  EXPECT_EQ(loaded.nextPlanet(), nullptr);
  EXPECT_FALSE(loadedShip.intercepting);
  loadedShip.enterOrbit(world.planet(0));
  EXPECT_EQ(loaded.state(), Pirate::State::InOrbit) << "the loaded pirate hears its ship";

  pirate.setNextPlanet(nullptr);
  OrvantaPB::Pirate withoutTarget;
  pirate.save(withoutTarget);
  EXPECT_FALSE(withoutTarget.has_target_planet());
}

TEST(PirateRoaming, PlanetWeightsRiseOutward) {
  struct Case {
    std::int32_t index, inner, middle, outer;
    float weight;
  };
  const Case cases[] = {
      {0, 3, 4, 2, 0.0f},       {2, 3, 4, 2, 0.0f},        // inner ring: no pirates
      {3, 3, 4, 2, 0.0f},       {4, 3, 4, 2, 0.0625f},     // middle: (1 - (7 - i) / 4)^2
      {6, 3, 4, 2, 0.5625f},    {7, 3, 4, 2, 1.0f},        // outer: (2 - (9 - i) / 2)^2
      {8, 3, 4, 2, 2.25f},      {3, 3, 1, 2, 0.5f},        // a single middle planet weighs 0.5
      {5, 3, 2, 1, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index * 1000 + c.inner * 100 + c.middle * 10 + c.outer);
    EXPECT_FLOAT_EQ(piratePlanetWeight(c.index, c.inner, c.middle, c.outer), c.weight);
  }
}

TEST(PirateRoaming, DestinationsAvoidTheInnerRingAndTheCurrentPlanet) {
  PirateDestinations destinations;
  destinations.rebuild(9, 3, 4, 2);
  Quill::QuillBase::QuillRandom random(42);
  std::array<int, 9> hits{};
  for (int i = 0; i < 3000; ++i) {
    const int d = destinations.drawDestination(random, 7);
    ASSERT_GE(d, 0);
    ++hits[static_cast<std::size_t>(d)];
  }
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(hits[static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(hits[7], 0) << "never the planet it is at";
  EXPECT_GT(hits[8], hits[6]);
  EXPECT_GT(hits[6], hits[4]);
}

TEST(PirateRoaming, DrawsEndWhenNoOtherPlanetWeighs) {
  struct Case {
    const char* name;
    std::size_t planets;
    std::int32_t inner, middle, outer;
    int current;
    int expected;
  };
  const Case cases[] = {
      {"inner ring only", 4, 4, 0, 0, 3, PirateDestinations::NoPlanet},
      {"inner ring only, from nowhere", 4, 4, 0, 0, PirateDestinations::NoPlanet, PirateDestinations::NoPlanet},
      {"one middle planet, at it", 4, 3, 1, 0, 3, PirateDestinations::NoPlanet},
      {"one middle planet, elsewhere", 4, 3, 1, 0, 1, 3},
      {"no planets", 0, 0, 0, 0, PirateDestinations::NoPlanet, PirateDestinations::NoPlanet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PirateDestinations destinations;
    destinations.rebuild(c.planets, c.inner, c.middle, c.outer);
    Quill::QuillBase::QuillRandom random(42);
    EXPECT_EQ(destinations.drawDestination(random, c.current), c.expected);
  }
}

}  // namespace
}  // namespace OrvantaTest

namespace OrvantaTest {
namespace {

TEST(PirateRoaming, ReachNeedsOpenSpaceAroundThePlayer) {
  const hkvVec2 player{0.0f, 0.0f};
  const hkvVec2 far{5000.0f, 0.0f};
  const hkvVec2 near{0.0f, 3500.0f};
  struct Case {
    const char* name;
    std::optional<hkvVec2> target, last;
    hkvVec2 pirate;
    bool inReach;
  };
  const Case cases[] = {
      {"open space, pirate near", far, far, {14000.0f, 0.0f}, true},
      {"pirate beyond 15000", far, far, {15000.0f, 0.0f}, false},
      {"just left a planet", far, near, {100.0f, 0.0f}, false},
      {"about to arrive", near, far, {100.0f, 0.0f}, false},
      {"no target planet: only the last one counts", std::nullopt, far, {100.0f, 0.0f}, true},
      {"no last planet: only the target counts", far, std::nullopt, {100.0f, 0.0f}, true},
      {"neither planet known", std::nullopt, std::nullopt, {100.0f, 0.0f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isPlayerInPirateReach(player, c.target, c.last, c.pirate), c.inReach);
  }
}

TEST(PirateRoaming, AttractivenessWeighsTheBootyAgainstThePlayersGuns) {
  struct Case {
    const char* name;
    float greed, pirateGuns;
    std::int32_t passengers;
    float cargoPaid, playerGuns;
    bool attacks;
  };
  const Case cases[] = {
      {"unarmed, empty player against any gun", 0.5f, 1.0f, 0, 0.0f, 0.0f, true},
      {"unarmed pirate, empty player", 1.5f, 0.0f, 0, 0.0f, 0.0f, false},
      {"better-armed player", 1.0f, 500.0f, 1, 100.0f, 900.0f, false},
      {"a greedy pirate dares more", 1.5f, 500.0f, 1, 100.0f, 900.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pirateAttractiveness(c.greed, c.pirateGuns, c.passengers, c.cargoPaid, c.playerGuns) > 0.0f, c.attacks);
  }
  EXPECT_FLOAT_EQ(pirateAttractiveness(1.5f, 500.0f, 1, 100.0f, 900.0f), 450.0f) << "1.5 x (500 + 300 + 100) - 900";
}

}  // namespace
}  // namespace OrvantaTest
