/*
 * Tests a pirate on a pool traveller of a generated test world, and the free roaming functions it
 * relies on. The fixture attaches one pirate to a taken traveller, and spawn puts it on a course
 * from planet 1 to planet 3 on the world's clock. The tests cover what a seed decides (captain,
 * boldness, loot), spawning with a head start, arrival and onward travel, when the interception
 * signal is raised, and saving and loading. The table-driven tests cover planet weights by ring,
 * destination draws, whether the player is in reach, and how attractive an attack is.
 */
#include "TravellerTestSystem.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/PirateRoaming.h"
#include "simulation/planets/QuoteSources.h"
#include "simulation/ships/ShipCatalogueTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "orvanta.pb.h"

namespace OrvantaTest {
namespace {

// A pirate on a pool traveller of the generated world, flown by the world's clock.
struct PirateTest : ::testing::Test {
  // The pirate is attached to its traveller before any test runs, so every generate, spawn and
  // signal goes through that ship.
  PirateTest() { pirate.setTraveller(&ship); }

  void spawn(std::uint32_t seed = 5) { pirate.spawnPirate({}, model, planet(1), planet(3), world.clock(), seed); }
  // A pirate of its own on another traveller of the pool.
  Pirate& another() {
    // The extra pirates are held by unique_ptr, so the reference returned stays valid when the
    // vector grows.
    auto& made = others.emplace_back(std::make_unique<Pirate>());
    made->setTraveller(&world.take());
    return *made;
  }
  PlanetaryObject* planet(std::size_t i) { return world.planet(i); }

  // Declared first because the members below it take from the world, and members initialise in
  // declaration order.
  TravellerWorld world;
  SolarTraveller& ship = world.take();
  const ShipModel& model = world.model(TempShips::PirateShipSmall);
  Pirate pirate;
  std::vector<std::unique_ptr<Pirate>> others;
};

TEST_F(PirateTest, SeedDecidesCaptainBoldnessAndLoot) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // The same pirate is regenerated for each seed on one ship, while the twin is a new pirate on
    // a newly taken traveller every time.
    pirate.generatePirate(seed);
    Pirate& twin = another();
    twin.generatePirate(seed);
    const SolarTraveller& twinShip = *twin.traveller();
    EXPECT_EQ(twinShip.getName(), ship.getName());
    EXPECT_EQ(twinShip.getGender(), ship.getGender());
    EXPECT_EQ(twinShip.getEnemyAIType(), ship.getEnemyAIType());
    EXPECT_EQ(twin.boldness(), pirate.boldness());
    EXPECT_GE(pirate.boldness(), 0.5f);
    EXPECT_LT(pirate.boldness(), 1.5f);
    EXPECT_EQ(ship.contactKind(), ContactKind::Pirate);
    EXPECT_EQ(ship.getRandomSeed(), seed);
    // The test recomputes the race from the first draw of a generator seeded the same way: an odd
    // draw means alien.
    const bool alien = Quill::QuillBase::QuillRandom(seed).nextUInt() % 2u != 0u;
    EXPECT_EQ(ship.getRace(), alien ? TempRace::AlienRace : TempRace::HumanRace);
    if (alien) { EXPECT_EQ(ship.getGender(), TempGender::Hybrid); }

    const auto count = static_cast<std::size_t>(ship.lootCount());
    ASSERT_EQ(count, pirate.lootCount());
    EXPECT_GE(count, 2u);
    EXPECT_LE(count, 5u);
    std::set<std::int32_t> goods;
    for (std::size_t i = 0; i < count; ++i) {
      const LootEntry& entry = ship.loot()[i];
      EXPECT_EQ(entry.good, twinShip.loot()[i].good);
      EXPECT_EQ(entry.amount, twinShip.loot()[i].amount);
      EXPECT_GE(entry.amount, 1);
      EXPECT_LE(entry.amount, 5);
      // Every looted good must come from the pirate loot table.
      EXPECT_NE(std::find(Pirate::LootTable.begin(), Pirate::LootTable.end(), entry.good), Pirate::LootTable.end());
      goods.insert(entry.good);
    }
    EXPECT_EQ(goods.size(), count) << "no good twice";
  }
}

TEST_F(PirateTest, PirateCaptainsUsePirateQuotes) {
  // Each answer is written into one static string so the returned pointer outlives the lambda.
  // Every call overwrites the previous text.
  setQuoteTextLookup(TextLookup([](void*, std::int32_t id) -> const char* {
    static std::string text;
    text = "q" + std::to_string(id);
    return text.c_str();
  }, nullptr));
  pirate.generatePirateContact(3);
  // Seed 3 + index 25 is line 28, which wraps to line 1 of the 27.
  EXPECT_EQ(ship.getQuote(25), "q3035");
  // An empty lookup is restored so later tests do not see this stub.
  setQuoteTextLookup({});
}

TEST_F(PirateTest, SpawnStartsUpToTenDaysIntoTheFirstTrip) {
  const double now = world.world->getGameTime();
  spawn(5);
  EXPECT_EQ(pirate.state(), Pirate::State::Travelling);
  EXPECT_EQ(pirate.seed(), 5u);
  EXPECT_TRUE(ship.isActive());
  EXPECT_EQ(&ship.ship().getShipModel(), &model);
  EXPECT_EQ(ship.getTrajectory().mTarget, planet(3));
  // This recomputes the first float drawn from seed 5, scaled to a head start of up to ten days. A
  // draw of 0.3 would put the course's start 3 days before now.
  const double offset = Quill::QuillBase::QuillRandom(5).nextFloat() * -10.0;
  EXPECT_NEAR(ship.getTrajectory().mStartTime, now + offset, 1e-5);
  EXPECT_EQ(pirate.nextPlanet(), nullptr);
  EXPECT_EQ(pirate.interceptionStart(), Pirate::NoInterception);
}

TEST_F(PirateTest, ArrivalGoesOnToTheNextPlanetOrWaitsInOrbit) {
  spawn();
  ASSERT_EQ(world.arrive(ship), planet(3));
  EXPECT_EQ(pirate.state(), Pirate::State::InOrbit);

  pirate.setNextPlanet(planet(2));
  // Set beforehand so the test can show that travelling on clears the intercepting flag.
  ship.setIntercepting(true);
  pirate.travelToNextPlanet();
  EXPECT_EQ(pirate.state(), Pirate::State::Travelling);
  EXPECT_FALSE(ship.isIntercepting());
  EXPECT_EQ(ship.getTrajectory().mTarget, planet(2));
  EXPECT_EQ(pirate.nextPlanet(), nullptr);

  // The next planet is chosen while the pirate is still flying, so arriving at planet 2 sends it
  // straight on instead of waiting in orbit.
  pirate.setNextPlanet(planet(0));
  ASSERT_EQ(world.arrive(ship), planet(2));
  EXPECT_EQ(pirate.state(), Pirate::State::Travelling) << "a chosen destination is flown to at once";
  EXPECT_EQ(ship.getTrajectory().mTarget, planet(0));
  EXPECT_EQ(world.arrive(ship), planet(0));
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
  // In each of these states the end of a course raises nothing. Only the Intercepting state turns
  // a course's end into the pirate's signal.
  for (std::int32_t state : {Pirate::State::Travelling, Pirate::State::InOrbit, Pirate::State::Engaged}) {
    pirate.setState(state);
    ship.trajectoryEndSignal().emit(nullptr);
  }
  EXPECT_EQ(raised, 0);
  pirate.setState(Pirate::State::Intercepting);
  ship.trajectoryEndSignal().emit(nullptr);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(raisedBy, &pirate);
}

TEST_F(PirateTest, SaveAndLoadRestoreSeedStateAndNextPlanet) {
  spawn(9);
  pirate.setNextPlanet(planet(2));
  pirate.setState(Pirate::State::Intercepting);
  pirate.setInterceptionStart(2.5);
  OrvantaPB::Pirate message;
  pirate.save(message);
  // The next planet is saved as its index in the system.
  EXPECT_EQ(message.target_planet(), 2u);

  Pirate& loaded = another();
  SolarTraveller& loadedShip = *loaded.traveller();
  // This loads onto a pirate with a different traveller, so everything it checks afterwards comes
  // from the message, not from shared state.
  loaded.load(message, world.world->mActiveSolarSystem);
  EXPECT_EQ(&loadedShip.ship().getShipModel(), &model);
  EXPECT_EQ(loadedShip.getTrajectory().mTarget, planet(3)) << "the course flies on";
  EXPECT_EQ(loaded.seed(), 9u);
  EXPECT_EQ(loaded.state(), Pirate::State::Intercepting);
  EXPECT_TRUE(loadedShip.isIntercepting());
  EXPECT_EQ(loaded.nextPlanet(), planet(2));
  EXPECT_EQ(loadedShip.getName(), ship.getName());
  EXPECT_EQ(loaded.boldness(), pirate.boldness());
  EXPECT_EQ(loadedShip.lootCount(), ship.lootCount());
  EXPECT_EQ(loaded.interceptionStart(), 2.5) << "the chase goes on against the course it was planned for";

  // An index past the system's planets loads as no next planet.
  message.set_target_planet(4000);
  message.set_state(Pirate::State::Travelling);
  message.clear_interception_reference();
  loaded.load(message, world.world->mActiveSolarSystem);
  EXPECT_EQ(loaded.nextPlanet(), nullptr);
  EXPECT_EQ(loaded.interceptionStart(), Pirate::NoInterception) << "an older save holds no reference";
  EXPECT_FALSE(loadedShip.isIntercepting());
  // Entering orbit on the loaded ship must move the pirate to InOrbit, so loading connects the
  // pirate to its ship's signals.
  loadedShip.ship().enterOrbit(planet(0));
  EXPECT_EQ(loaded.state(), Pirate::State::InOrbit) << "the loaded pirate hears its ship";

  pirate.setNextPlanet(nullptr);
  OrvantaPB::Pirate withoutTarget;
  pirate.save(withoutTarget);
  // With no next planet, the target field is left unset rather than written.
  EXPECT_FALSE(withoutTarget.has_target_planet());
}

TEST(PirateRoaming, PlanetWeightsRiseOutward) {
  struct Case {
    std::int32_t index, inner, middle, outer;
    float weight;
  };
  // The last case has its outer ring starting at index 5: (2 - (6 - 5) / 1)^2 = 1. For index 8 in
  // the 3-4-2 system: (2 - (9 - 8) / 2)^2 = 1.5^2 = 2.25.
  const Case cases[] = {
      {0, 3, 4, 2, 0.0f},       {2, 3, 4, 2, 0.0f},        // inner ring: no pirates
      {3, 3, 4, 2, 0.0f},       {4, 3, 4, 2, 0.0625f},     // middle: (1 - (7 - i) / 4)^2
      {6, 3, 4, 2, 0.5625f},    {7, 3, 4, 2, 1.0f},        // outer: (2 - (9 - i) / 2)^2
      {8, 3, 4, 2, 2.25f},      {3, 3, 1, 2, 0.5f},        // a single middle planet weighs 0.5
      {5, 3, 2, 1, 1.0f},
  };
  for (const Case& c : cases) {
    // Packs the four numbers into one trace value, for example 6342 for index 6. It stays readable
    // only while each number is below 10.
    SCOPED_TRACE(c.index * 1000 + c.inner * 100 + c.middle * 10 + c.outer);
    EXPECT_FLOAT_EQ(piratePlanetWeight(c.index, c.inner, c.middle, c.outer), c.weight);
  }
}

TEST(PirateRoaming, DestinationsAvoidTheInnerRingAndTheCurrentPlanet) {
  PirateDestinations destinations;
  // Nine planets with rings 3, 4 and 2. Index 3 is the first middle planet and weighs 0, so
  // indices 0 to 3 are never drawn.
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
  // The weights are 2.25 for index 8, 0.5625 for index 6 and 0.0625 for index 4, so over 3000
  // draws the hit counts should follow that order.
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
  // NoPlanet passed as the current planet means the pirate is at no planet. The single middle
  // planet weighs 0.5, so it can be drawn whenever the pirate is not already there.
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
  // The cases place the pirate limit between 14000 and 15000, with 15000 itself out of reach. A
  // planet 5000 away leaves the player in open space, while one 3500 away does not. A planet that
  // is not known does not count.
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
  // With the formula at the end, the first case gives 0.5 × 1 - 0 = 0.5, which is above 0, and the
  // second gives 1.5 × 0 - 0 = 0, which is not. The better-armed case gives 1.0 × 900 - 900 = 0
  // exactly, so it does not attack, because only a positive value attacks.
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
