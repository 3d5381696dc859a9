// NPC travellers and the world's pool of them, on the real world: contacts, quotes, flights,
// leaving the system, and the free list.

#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include "support/LogCapture.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <set>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;

// The fixture creates a new world with seed 7, generates its current solar system so that planets
// exist, and borrows one traveller from the world's pool.
struct SolarTravellerTest : ::testing::Test {
  SolarTravellerTest() {
    GalaxySettings settings;
    settings.mSeed = 7;
    world = GameWorld::CreateNew(settings);
    EXPECT_TRUE(world->generateCurrentSolarSystem());
    // acquire can return nullptr once the pool is used up; the first test asserts that it did not.
    traveller = world->mTravellerPool.acquire();
  }
  PlanetaryObject* planet(std::size_t i) { return world->mActiveSolarSystem.getPlanet(i); }

  std::unique_ptr<GameWorld> world;
  SolarTraveller* traveller = nullptr;
};

// A freshly acquired traveller has an invalid gender and race, an empty name and no loot, and
// defaults to the quest traveller contact kind.
TEST_F(SolarTravellerTest, FreshContactIsUnknownWithoutLootAndOpenToDiplomacy) {
  ASSERT_NE(traveller, nullptr);
  EXPECT_EQ(traveller->getGender(), TempGender::InvalidGender);
  EXPECT_EQ(traveller->getRace(), TempRace::InvalidRace);
  EXPECT_EQ(traveller->getName(), "");
  EXPECT_EQ(traveller->getTotalLootAmount(), 0);
  EXPECT_TRUE(traveller->isDiplomacyPossible());
  EXPECT_FALSE(traveller->isFleeBlocked());
  EXPECT_EQ(traveller->contactKind(), ContactKind::QuestTraveller);
  EXPECT_EQ(traveller->getQuote(3), "") << "no source, no override";
}

// The quote source receives the captain's seed plus the index, as "100" and "105" show; once an
// override is set, it answers every index, however large.
TEST_F(SolarTravellerTest, QuotesFollowTheSeedUntilAnOverrideAnswersEveryIndex) {
  TravellerCaptain captain;
  captain.seed = 100;
  captain.quotes = QuoteSource([](void*, std::uint32_t index) { return std::to_string(index); }, nullptr);
  traveller->setCaptain(captain);
  EXPECT_EQ(traveller->getQuote(0), "100");
  EXPECT_EQ(traveller->getQuote(5), "105");
  traveller->setQuoteOverride("Stand and deliver");
  for (std::uint32_t index : {0u, 7u, 4000000000u}) EXPECT_EQ(traveller->getQuote(index), "Stand and deliver");
}

// Twelve entries are given and ten are kept; amounts 1 to 10 sum to 55, so the first ten are the
// ones kept.
TEST_F(SolarTravellerTest, LootKeepsTenEntriesAndSumsTheirAmounts) {
  std::vector<LootEntry> loot;
  for (int i = 0; i < 12; ++i) loot.push_back({i, i + 1});
  traveller->setLoot(loot);
  EXPECT_EQ(traveller->lootCount(), 10);
  EXPECT_EQ(traveller->getTotalLootAmount(), 55);
  traveller->clearLoot();
  EXPECT_EQ(traveller->getTotalLootAmount(), 0);
  // Clearing also resets the entries to good None, not only the total.
  EXPECT_EQ(traveller->loot()[0].good, Quill::QuillBase::None);
}

// Activation fires TravellerAddedSignal once and connects the traveller to the game time signal,
// which then moves it.
TEST_F(SolarTravellerTest, FliesWithTheClockAndIsNeverAnOrbitItself) {
  const ShipModel& model = *world->mShipCatalogue.getShipModel(TempShips::CargoFreighterLvl1);
  traveller->initShip(model, {});
  SignalRecorder<SolarTraveller*> added(SolarTraveller::TravellerAddedSignal);
  traveller->activate(world->mClock.mGameTimeSignal);
  EXPECT_EQ(added.count(), 1u);
  EXPECT_TRUE(traveller->isActive());

  // The start offset of -1.0 places the flight's start one game day in the past.
  traveller->placeOnCourse(planet(1), planet(2), 0.6f, -1.0);
  EXPECT_TRUE(traveller->isTravelling());
  EXPECT_EQ(traveller->getTrajectory().mTarget, planet(2));
  const double firstLeft = traveller->remainingFlightTime();
  EXPECT_GT(firstLeft, 0.0);
  EXPECT_NEAR(traveller->getTrajectory().mStartTime, world->getGameTime() - 1.0, 1e-6) << "one day into the flight";

  // The clock moves the ship until it enters the target's orbit.
  for (int hour = 0; hour < 24 * 200 && !traveller->ship().isInOrbit(); ++hour) world->mClock.advance(1.0 / 24.0),
                                                                                world->mClock.update(0.0f);
  ASSERT_TRUE(traveller->ship().isInOrbit());
  EXPECT_EQ(traveller->orbitedPlanet(), planet(2));
  // The ship orbits the planet, while the traveller's own isInOrbit stays false.
  EXPECT_FALSE(traveller->isInOrbit()) << "a traveller is not a planet's orbit";
  EXPECT_EQ(traveller->remainingFlightTime(), 0.0);
}

// A linear movement set after entering orbit leaves the orbit and switches to Drift; the position
// at time t is start plus velocity times t, so at t = 1 the angle is 1.0 + 0.01.
TEST_F(SolarTravellerTest, APlacedShipDriftsFromItsPlaceUntilGivenACourse) {
  SpaceShip& ship = traveller->ship();
  ship.enterOrbit(planet(1));
  const PolarCoordinate at{5000.0f, 1.0f};
  const PolarCoordinate moving{0.0f, 0.01f};
  ship.setLinearMovement(at, moving);
  EXPECT_EQ(ship.getMovementState(), SpaceShip::MovementState::Drift);
  EXPECT_EQ(ship.getOrbitedPlanet(), nullptr);
  EXPECT_EQ(ship.getPolarPosition(0.0f).radius, at.radius);
  // The cartesian reference is the start position converted around the origin (0, 0).
  const hkvVec2 cartesian = at.toCartesian(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(ship.getPosition(0.0f).x, cartesian.x);
  EXPECT_FLOAT_EQ(ship.getPosition(0.0f).y, cartesian.y);
  EXPECT_NEAR(ship.getPolarPosition(1.0f).angle, 1.01f, 1e-6f) << "it drifts by the velocity it was given";
}

// Outfits a pirate with start rooms, turns diplomacy off, sets interception and loot, then checks
// that deactivate undoes each of these and disconnects the orbit and clock signals.
TEST_F(SolarTravellerTest, DeactivatingLeavesOnlyTheHullsRoomsAndNoListeners) {
  const ShipModel& model = *world->mShipCatalogue.getShipModel(TempShips::PirateShipSmall);
  traveller->initShip(model, {});
  traveller->installStartRooms(world->mShipCatalogue, TempShips::PirateShipSmall, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  traveller->activate(world->mClock.mGameTimeSignal);
  traveller->setNoDiplomacy(true);
  traveller->setIntercepting(true);
  traveller->setLoot(std::vector<LootEntry>{{1, 2}});
  std::size_t fixed = 0;
  // Counts the fixed hull rooms, which must be all that remain after deactivation.
  for (const auto& room : traveller->ship().interior().rooms()) fixed += room->mFixed ? 1u : 0u;
  ASSERT_GT(traveller->ship().interior().rooms().size(), fixed) << "the outfit added combat rooms";
  SignalRecorder<PlanetaryObject*> orbit(traveller->orbitEnteredSignal());
  SignalRecorder<SolarTraveller*> removed(SolarTraveller::TravellerRemovedSignal);

  traveller->deactivate();
  EXPECT_EQ(removed.count(), 1u);
  EXPECT_FALSE(traveller->isActive());
  EXPECT_FALSE(traveller->isIntercepting());
  EXPECT_TRUE(traveller->isDiplomacyPossible());
  EXPECT_EQ(traveller->lootCount(), 0);
  EXPECT_EQ(traveller->ship().getMovementState(), SpaceShip::MovementState::Drift);
  EXPECT_EQ(traveller->ship().interior().rooms().size(), fixed);
  traveller->ship().enterOrbit(planet(0));
  EXPECT_EQ(orbit.count(), 0u) << "nobody listens to the orbit any more";
  const double before = traveller->ship().getShipTime();
  // Unchanged ship time after a clock update shows that the time signal no longer reaches the
  // ship.
  world->mClock.update(1.0f);
  EXPECT_EQ(traveller->ship().getShipTime(), before) << "the clock no longer moves it";
}

// The pool holds 100 travellers, so after the 49 already taken 51 more are lent, each of them
// distinct; one more acquire returns nullptr and logs the refusal.
TEST_F(SolarTravellerTest, PoolLendsEveryFreeTravellerOnceThenRefusesWithALogLine) {
  SolarTravellerPool& pool = world->mTravellerPool;
  // 32 traders and 16 pirates hold theirs for the game; this fixture borrowed one.
  EXPECT_EQ(pool.takenCount(), 49u);
  std::set<SolarTraveller*> lent{traveller};
  while (SolarTraveller* next = pool.acquire()) EXPECT_TRUE(lent.insert(next).second);
  EXPECT_EQ(lent.size(), 52u);
  EXPECT_EQ(pool.freeCount(), 0u);
  LogCapture log;
  EXPECT_EQ(pool.acquire(), nullptr);
  EXPECT_TRUE(log.contains("All 100 solar travellers are in use: none can be activated"));

  // Handed back first on the list; the same one twice is refused.
  pool.release(traveller);
  EXPECT_EQ(pool.freeCount(), 1u);
  // The second release is logged and the free count stays at 1.
  pool.release(traveller);
  EXPECT_EQ(pool.freeCount(), 1u);
  EXPECT_TRUE(log.contains("A solar traveller that is not taken from the pool was handed back"));
  EXPECT_EQ(pool.acquire(), traveller);

  // Leaving the system returns what was borrowed for it, never the traders' and pirates' ships.
  pool.clearSystemTravellers();
  // The count falls from 49 to 48, while pool slot 0 stays with trader 0 and slot 47 stays taken.
  EXPECT_EQ(pool.takenCount(), 48u);
  EXPECT_EQ(world->mEconomy.trader(0).traveller(), &pool.at(0));
  EXPECT_FALSE(pool.isFree(&pool.at(47)));
}

// Travellers are found by their captain's seed; a neighbouring seed finds nothing.
TEST_F(SolarTravellerTest, WorldFindsATravellerByItsContactSeed) {
  TravellerCaptain captain;
  captain.seed = 4242;
  traveller->setCaptain(captain);
  EXPECT_EQ(world->findSolarTraveller(4242), traveller);
  EXPECT_EQ(world->findSolarTraveller(4243), nullptr);
}

}  // namespace
}  // namespace OrvantaTest
