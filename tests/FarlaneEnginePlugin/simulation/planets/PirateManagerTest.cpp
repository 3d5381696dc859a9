// The pirates and the traders of a generated system on the real world: spawning, the hunt for
// the player, the fight's end, and leaving the system.

#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/planets/TravellerTypes.h"
#include "simulation/ships/PolarCoordinate.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "simulation/world/TimeKeeper.h"

#include "support/FullFleetWorld.h"
#include "support/SignalRecorder.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <memory>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;

SolarTraveller& TravellerOf(const Pirate& pirate) { return *pirate.traveller(); }

// How far into its course the player is when the pirate waits for it.
constexpr double FlownShare = 0.2;

// Builds a full-fleet world with the player flying from planet 1 to planet 19 and pirate 0 placed
// just ahead of the player on its course, with every other pirate freed. It serves as the base of
// the PirateHunt fixture and is also made as a fresh local in the case loops, so each case starts
// from the same layout.
struct Hunt {
  // The player first enters orbit at the start planet so the course is planned from it, and the
  // flight is started before the clock moves so the advance puts the ship partway along that
  // course.
  Hunt() : world(FullFleetWorld()) {
    // The player half-way between two far planets, nowhere near either.
    PlanetaryObject* from = world->mActiveSolarSystem.getPlanet(1);
    // Both planets are looked up by index, so the generated system needs at least 20 planets.
    PlanetaryObject* to = world->mActiveSolarSystem.getPlanet(19);
    SpaceShip& ship = world->mPlayerShip;
    ship.enterOrbit(from);
    world->mPlayer.startFlight(false, ship.calculateTrajectoryToPlanet(to, 1.0f, 0.0f));
    // This is a fifth of the course, not half: a course of 100 days moves the clock 20 days.
    const double half = ship.getTrajectory().mTotalDuration * FlownShare;
    world->mClock.advance(half);
    // The update with zero frame time brings the world to the advanced time before lieInWait reads
    // where the player's ship is.
    world->mClock.update(0.0f);
    // Every pirate but the first far away on its way; the first beside the player.
    for (std::size_t i = 1; i < PirateManager::PirateCount; ++i) {
      Pirate& other = world->mPirates.pirate(i);
      other.setState(Pirate::State::Free);
    }
    // The hunter has the player's destination as its next planet, so when it breaks off a chase it
    // has somewhere to go.
    hunter().setNextPlanet(to);
    hunter().setState(Pirate::State::Travelling);
    lieInWait(hunter());
  }
  // Where the player's ship will pass a little later, moving along with it.
  void lieInWait(Pirate& pirate) {
    // This reads the player's polar place and velocity 0.05 ahead of its ship time. Giving the
    // pirate a linear movement from there at the same velocity keeps it alongside the player's
    // course.
    const PolarMotion ahead = world->mPlayerShip.getPolarPositionAndVelocity(0.05f);
    TravellerOf(pirate).ship().setLinearMovement(ahead.position, ahead.velocity);
  }
  Pirate& hunter() { return world->mPirates.pirate(0); }
  // Runs one pirate-manager update at the world's current game time, and stands for the hourly
  // update the game would make.
  void hour() { world->mPirates.update(world->getGameTime()); }

  // Each Hunt owns its own world, so a fresh Hunt in a case loop shares nothing with the fixture
  // or with earlier cases.
  std::unique_ptr<GameWorld> world;
};

struct PirateHunt : ::testing::Test, Hunt {};

TEST_F(PirateHunt, AnUnarmedPlayerInOpenSpaceIsChasedOnItsCourse) {
  ASSERT_GT(TravellerOf(hunter()).ship().getWeaponRoomsValue(), 0.0f);
  ASSERT_EQ(world->mPlayerShip.getWeaponRoomsValue(), 0.0f);
  ASSERT_EQ(world->mPlayerShip.getMovementState(), SpaceShip::MovementState::OnTrajectory);
  // Checks that an interception is reachable before the update is asked to decide. If the probe
  // did not converge within 10, the later expectations would say nothing about the chase decision.
  const Trajectory probe = TravellerOf(hunter()).planInterception(world->mPlayerShip, 0.3f);
  ASSERT_TRUE(probe.mConverged) << probe.mTotalDuration;
  ASSERT_LT(probe.mTotalDuration, 10.0f);
  hour();
  EXPECT_EQ(hunter().state(), Pirate::State::Intercepting);
  EXPECT_TRUE(TravellerOf(hunter()).isIntercepting());
  EXPECT_EQ(TravellerOf(hunter()).getTrajectory().mTarget, static_cast<MovingSolarObject*>(&world->mPlayerShip));
  // The start recorded for the chase is the total duration of the player's course, which
  // identifies the course the interception was planned against.
  EXPECT_EQ(hunter().interceptionStart(), world->mPlayerShip.getTrajectory().mTotalDuration)
      << "the reference is the player's course";

  // The player docks: the chase is given up for a planet of the outer rings.
  world->mPlayerShip.enterOrbit(world->mActiveSolarSystem.getPlanet(19));
  hour();
  EXPECT_EQ(hunter().state(), Pirate::State::Travelling);
  EXPECT_FALSE(TravellerOf(hunter()).isIntercepting());
  const PlanetaryObject* bound = TravellerOf(hunter()).ship().getTargetPlanet();
  ASSERT_NE(bound, nullptr);
  // Indices at or past the inner ring's count are off the inner ring, and pirates give those
  // planets no weight.
  EXPECT_GE(bound->getIndex(), world->mActiveSolarSystem.mRingPlanetCounts[0]);
}

TEST_F(PirateHunt, NoChaseWhileThePlayerIsDockedOrAnotherPirateIsEngaged) {
  struct Case {
    const char* name;
    void (*arrange)(GameWorld&);
  };
  // The lambdas capture nothing, so they convert to the plain function pointers that Case holds.
  const Case cases[] = {
      {"docked", [](GameWorld& w) { w.mPlayerShip.enterOrbit(w.mActiveSolarSystem.getPlanet(3)); }},
      {"another pirate engaged",
       [](GameWorld& w) {
         w.mPirates.pirate(5).setState(Pirate::State::Travelling);
         // An encounter with pirate 5 counts as another pirate being engaged.
         w.mPirates.onEncounter(&TravellerOf(w.mPirates.pirate(5)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh Hunt so the first case's docking cannot carry over into the second.
    // The fixture's own world is not used in this test.
    Hunt fresh;
    c.arrange(*fresh.world);
    fresh.hour();
    EXPECT_NE(fresh.hunter().state(), Pirate::State::Intercepting);
  }
}

TEST_F(PirateHunt, ThePirateThatReachesThePlayerIsEngagedAndTheOthersBreakOff) {
  Pirate& second = world->mPirates.pirate(1);
  second.setState(Pirate::State::Travelling);
  second.setNextPlanet(world->mActiveSolarSystem.getPlanet(18));
  lieInWait(second);
  hour();
  ASSERT_EQ(hunter().state(), Pirate::State::Intercepting);
  ASSERT_EQ(second.state(), Pirate::State::Intercepting);
  // The recorder is made after the first hour, so it counts only the engagement caused by the emit
  // below.
  SignalRecorder<SolarTraveller*> engaged(world->mPirates.mPirateEngagedSignal);

  // Emitting the hunter's interception signal directly stands for its interception course reaching
  // the player.
  hunter().mInterceptionSignal.emit(&hunter());
  EXPECT_EQ(world->mPirates.selectedPirate(), 0);
  EXPECT_EQ(hunter().state(), Pirate::State::Engaged);
  EXPECT_EQ(second.state(), Pirate::State::Travelling);
  ASSERT_EQ(engaged.count(), 1u);
  EXPECT_EQ(std::get<0>(engaged.seen[0]), &TravellerOf(hunter()));
  // The engagement is the fight: the pirate's ship stops its chase and is the arena's enemy,
  // flying behind the player in the fight's linear motion.
  SpaceShip& ship = TravellerOf(hunter()).ship();
  ASSERT_TRUE(world->mSpacefightArena.isRunning());
  EXPECT_EQ(world->mSpacefightArena.mEnemyFightShip, static_cast<FightShip*>(&ship));
  EXPECT_EQ(world->mSpaceFightOpponent.mContact, static_cast<ContactInfo*>(&TravellerOf(hunter())));
  EXPECT_EQ(ship.getMovementState(), SpaceShip::MovementState::SavedDrift);
  EXPECT_EQ(world->mPlayerShip.getMovementState(), SpaceShip::MovementState::SavedDrift);
  // The player's course to planet 19 is kept so the flight can resume after the fight.
  EXPECT_EQ(world->mFlightBeforeFight.mTarget, static_cast<MovingSolarObject*>(world->mActiveSolarSystem.getPlanet(19)))
      << "the flight to resume after the fight";

  // Nobody else starts a chase while the fight is on.
  hour();
  EXPECT_NE(second.state(), Pirate::State::Intercepting);
}

TEST_F(PirateHunt, AfterTheFightThePirateIsMendedRenamedAndSentOff) {
  struct Case {
    std::int32_t result;
    bool defeated;
  };
  // Fleeing does not defeat the pirate. Destroying its ship or winning by diplomacy does.
  for (const Case c : {Case{SpaceFightResult::PlayerFled, false}, Case{SpaceFightResult::EnemyShipDestroyed, true},
                       Case{SpaceFightResult::PlayerWonByDiplomacy, true}}) {
    SCOPED_TRACE(c.result);
    Hunt fresh;
    Pirate& pirate = fresh.hunter();
    fresh.world->mPirates.onEncounter(&TravellerOf(pirate));
    SpaceShip& ship = TravellerOf(pirate).ship();
    // This halves the hull: a hull of 200 becomes 100, so matching the maximum afterwards shows
    // the pirate was mended.
    ship.changeHull(-ship.getHull() * 0.5f);
    // The seed is kept from before the fight so the new captain can be shown by a changed seed.
    const std::uint32_t seed = pirate.seed();
    SignalRecorder<Pirate*> defeated(fresh.world->mPirates.mPirateDefeatedSignal);

    fresh.world->mPirates.onSpaceFightFinished(c.result, &TravellerOf(pirate));
    EXPECT_EQ(fresh.world->mPirates.selectedPirate(), PirateManager::NoneSelected);
    EXPECT_NE(pirate.seed(), seed) << "a new captain";
    EXPECT_EQ(ship.getHull(), ship.getMaxHull());
    EXPECT_EQ(pirate.state(), Pirate::State::Travelling) << "off from the orbit it was put in";
    EXPECT_EQ(defeated.count(), c.defeated ? 1u : 0u);
  }
}

TEST(PirateSpawn, SameSystemSameFleetOffTheInnerRingAndArmed) {
  auto first = FullFleetWorld();
  auto second = FullFleetWorld();
  // Planets below this index form the inner ring.
  const std::int32_t inner = first->mActiveSolarSystem.mRingPlanetCounts[0];
  for (std::size_t i = 0; i < PirateManager::PirateCount; ++i) {
    const Pirate& a = first->mPirates.pirate(i);
    const Pirate& b = second->mPirates.pirate(i);
    EXPECT_EQ(a.state(), Pirate::State::Travelling);
    // Two worlds built the same way must give each pirate the same seed and destination, so pirate
    // generation depends only on the system.
    EXPECT_EQ(a.seed(), b.seed());
    EXPECT_TRUE(TravellerOf(a).isActive());
    EXPECT_EQ(TravellerOf(a).contactKind(), ContactKind::Pirate);
    const PlanetaryObject* bound = TravellerOf(a).ship().getTargetPlanet();
    ASSERT_NE(bound, nullptr);
    EXPECT_GE(bound->getIndex(), inner);
    EXPECT_EQ(bound->getIndex(), TravellerOf(b).ship().getTargetPlanet()->getIndex());
    EXPECT_GT(TravellerOf(a).ship().getWeaponRoomsValue(), 0.0f);
  }
}

TEST(EconomyFleet, SameSystemSameTradersAndLeavingSendsThemAway) {
  auto first = FullFleetWorld();
  auto second = FullFleetWorld();
  int flying = 0;
  for (std::size_t i = 0; i < EconomySimulation::TraderCount; ++i) {
    const Trader& a = first->mEconomy.trader(i);
    const Trader& b = second->mEconomy.trader(i);
    EXPECT_EQ(a.seed(), b.seed());
    // A missing route target maps to -1, so two routes without targets compare equal and neither
    // null pointer is read.
    EXPECT_EQ(a.currentRoute().target ? a.currentRoute().target->getIndex() : -1,
              b.currentRoute().target ? b.currentRoute().target->getIndex() : -1);
    flying += a.state() == Trader::State::Flying ? 1 : 0;
  }
  EXPECT_EQ(flying, 32);

  first->leaveSolarSystem();
  EXPECT_EQ(first->mEconomy.stationCount(), 0u);
  for (std::size_t i = 0; i < EconomySimulation::TraderCount; ++i) {
    EXPECT_EQ(first->mEconomy.trader(i).state(), Trader::State::Inactive);
    // Traveller i of the pool is taken to be trader i's traveller, as trader 3 and pool entry 3
    // are checked to be in the next test.
    EXPECT_FALSE(first->mTravellerPool.at(i).isActive());
  }
  for (std::size_t i = 0; i < PirateManager::PirateCount; ++i)
    EXPECT_EQ(first->mPirates.pirate(i).state(), Pirate::State::Free);
  // Leaving deactivates the travellers but does not return them to the pool, so the taken count
  // stays at 48.
  EXPECT_EQ(first->mTravellerPool.takenCount(), 48u) << "traders and pirates keep their travellers";
}

TEST(EconomyFleet, TheTraderThePlayerMeetsLosesItsCargoOnlyWhenBeaten) {
  struct Case {
    std::int32_t result;
    bool beaten;
  };
  for (const Case c : {Case{SpaceFightResult::PlayerFled, false}, Case{SpaceFightResult::PlayerWonByDiplomacy, true},
                       Case{SpaceFightResult::EnemyShipDestroyed, true}}) {
    SCOPED_TRACE(c.result);
    auto world = FullFleetWorld();
    Trader& trader = world->mEconomy.trader(3);
    auto& traveller = world->mTravellerPool.at(3);
    ASSERT_EQ(trader.traveller(), &traveller);
    SignalRecorder<SolarTraveller*> selected(world->mEconomy.mTraderSelectedSignal);
    SignalRecorder<Trader*> defeated(world->mEconomy.mTraderDefeatedSignal);
    // Emitting the player's traveller-reached signal stands for the player meeting this trader.
    world->mPlayer.mTravellerReachedSignal.emit(&traveller);
    ASSERT_EQ(selected.count(), 1u);
    EXPECT_EQ(world->mEconomy.selectedTrader(), 3);
    ASSERT_TRUE(trader.cargo()[0].used());
    const std::int32_t good = trader.cargo()[0].good;
    PlanetaryObject* target = trader.currentRoute().target;
    // The stock of the first hold's good at the trader's destination, read before the fight ends,
    // is the baseline for what a delivery adds.
    const float before = target->tradingStation()->getStock(good);

    // Put at a planet, it arrives there (and leaves at once when its next route is known).
    SignalRecorder<PlanetaryObject*> arrived(traveller.orbitEnteredSignal());
    world->mEconomy.onSpaceFightFinished(c.result, &traveller);
    EXPECT_EQ(world->mEconomy.selectedTrader(), -1);
    EXPECT_EQ(defeated.count(), c.beaten ? 1u : 0u);
    ASSERT_EQ(arrived.count(), 1u);
    if (c.beaten) {
      // Its hold was emptied: all it carries is what it bought for its next route where it was put.
      for (const TraderCargoSlot& hold : trader.cargo()) {
        if (hold.used()) {
          // A beaten trader's old load is gone, so any used hold carries only the good of the
          // route it picked after arriving.
          EXPECT_EQ(hold.good, trader.currentRoute().good);
        }
      }
      EXPECT_FLOAT_EQ(target->tradingStation()->getStock(good), before) << "a beaten trader delivers nothing";
    } else {
      EXPECT_EQ(std::get<0>(arrived.seen[0]), target);
      EXPECT_GT(target->tradingStation()->getStock(good), before) << "it sold its load where it was going";
    }
  }
}

TEST(EconomyFleet, AnOldSaveWithoutPiratesGetsSixteenNewOnes) {
  auto world = FullFleetWorld();
  OrvantaPB::Game game;
  world->writeSave(game);
  game.set_save_version(1);
  // Version 1 with no pirate-manager section stands for a save from before pirates were saved.
  game.clear_pirate_manager();
  auto loaded = FullFleetWorld();
  // The loading world leaves its system and generates it again, so the save is applied to a
  // freshly generated system rather than the one FullFleetWorld built.
  loaded->leaveSolarSystem();
  ASSERT_TRUE(loaded->generateCurrentSolarSystem());
  std::string error;
  ASSERT_TRUE(loaded->applySave(game, &error)) << error;
  for (std::size_t i = 0; i < PirateManager::PirateCount; ++i) {
    EXPECT_EQ(loaded->mPirates.pirate(i).state(), Pirate::State::Travelling);
    // The missing pirates are regenerated from the system, so their seeds match the world that
    // wrote the save.
    EXPECT_EQ(loaded->mPirates.pirate(i).seed(), world->mPirates.pirate(i).seed());
  }
  // LoadedSaveVersion is a static of GameWorld. It is set back here so later tests in the process
  // do not run with whatever version this load left in it.
  GameWorld::LoadedSaveVersion = static_cast<std::int32_t>(GameWorld::CurrentSaveVersion);
}

}  // namespace
}  // namespace OrvantaTest
