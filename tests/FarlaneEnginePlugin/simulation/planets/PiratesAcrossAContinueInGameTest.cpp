// Pirates and traders across a Continue in flight, in a running campaign game at speed-up: a game
// saved while a pirate chases the ship, or while the ship chases a trader, and continued meets whom
// the game played on meets, on the same day, and its pirates stand where the game played on has them.
#include "support/RunningGame.h"
#include "support/SignalRecorder.h"

#include "orvanta.pb.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/Trader.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

constexpr int ContinuedFlightSlot = 4;
// Days the flight is followed after the save at most.
constexpr double FollowedDays = 12.0;

class PiratesAcrossAContinue : public OrvantaTest::RunningGame {
protected:
  // Exact, so that a game that only drifts apart shows too.
  static std::string day(double time) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9f", time);
    return text;
  }
  static std::string pirates(Base::GameWorld& world) {
    std::ostringstream out;
    for (std::size_t i = 0; i < Base::PirateManager::PirateCount; ++i) {
      const Base::Pirate& pirate = world.mPirates.pirate(i);
      if (pirate.state() == Base::Pirate::State::Free) continue;
      Base::SpaceShip& ship = pirate.traveller()->ship();
      const Base::Trajectory& course = ship.getTrajectory();
      out << "pirate " << i << " (" << pirate.seed() << ") state " << pirate.state() << " next "
          << (pirate.nextPlanet() ? pirate.nextPlanet()->getIndex() : -1) << ", ship " << ship.getMovementState()
          << " on a course from day " << day(course.mStartTime) << " of " << course.mTotalDuration << " days\n";
    }
    return out.str();
  }
  // The flight from now until a pirate or traveller is met, a fight, the docking or the day limit:
  // the player's course changes and the meetings, each with its day, and the pirates then; their
  // saved records in `record`.
  std::string flight(Base::GameWorld& world, double untilDay, std::string& record) {
    std::ostringstream out;
    auto meeting = [&](const char* what) {
      return [&world, &out, what](auto* contact) {
        out << what << " " << contact->getName() << " (" << contact->getRandomSeed() << ") on day "
            << day(world.getGameTime()) << "\n";
      };
    };
    OrvantaTest::SignalRecorder<Base::SolarTraveller*> engaged(world.mPirates.mPirateEngagedSignal, meeting("met"));
    OrvantaTest::SignalRecorder<Base::SolarTraveller*> reached(world.mPlayer.mTravellerReachedSignal,
                                                               meeting("reached"));
    OrvantaTest::SignalRecorder<const Base::Trajectory*> turned(
        world.mPlayer.mTrajectoryChangedSignal, [&](const Base::Trajectory* course) {
          out << "course of " << course->mTotalDuration << " days on day " << day(world.getGameTime()) << "\n";
        });
    Base::SpaceShip& ship = world.mPlayerShip;
    framesUntil([&] {
      return engaged.count() + reached.count() > 0 || world.mSpacefightArena.hasFight() ||
             ship.getMovementState() == Base::SpaceShip::MovementState::Orbit || world.getGameTime() > untilDay;
    }, 20000);
    if (const Base::PlanetaryObject* docked = ship.getOrbitedPlanet())
      out << "docked at " << docked->getIndex() << " on day " << day(world.getGameTime()) << "\n";
    out << pirates(world);
    OrvantaPB::Game game;
    world.writeSave(game);
    record = game.pirate_manager().SerializeAsString();
    return out.str();
  }
  // The first pirate chasing the ship, if any.
  static const Base::Pirate* chasing(Base::GameWorld& world) {
    for (std::size_t i = 0; i < Base::PirateManager::PirateCount; ++i)
      if (world.mPirates.pirate(i).state() == Base::Pirate::State::Intercepting) return &world.mPirates.pirate(i);
    return nullptr;
  }
  // Saved now, played on from here, then continued from the save at the same speed: the two flights
  // must be one.
  void expectTheContinuedFlightAsPlayedOn() {
    Base::GameWorld& played = world();
    GameManager::TryToSaveContinueFile();
    const std::string save = OrvantaTest::readFile(slotFile(ContinuedFlightSlot));
    const double savedDay = played.getGameTime();
    const std::string atTheQuit = pirates(played);
    std::string playedOnRecord;
    const std::string playedOn = flight(played, savedDay + FollowedDays, playedOnRecord);
    EXPECT_TRUE(playedOn.find("met ") != std::string::npos || playedOn.find("reached ") != std::string::npos)
        << playedOn;

    GameManager::DestroyGameManager();
    OrvantaTest::writeFile(slotFile(ContinuedFlightSlot), save);
    GameManager& again = running(GameMode::LoadGame, ContinuedFlightSlot);
    Base::GameWorld& continued = world();
    ASSERT_EQ(day(continued.getGameTime()), day(savedDay)) << "the continued clock starts at the quit";
    EXPECT_EQ(pirates(continued), atTheQuit);
    again.setTimeSpeed(1, true);
    std::string continuedRecord;
    EXPECT_EQ(flight(continued, savedDay + FollowedDays, continuedRecord), playedOn);
    EXPECT_TRUE(continuedRecord == playedOnRecord) << "the pirates' saved records";
  }
};

// Under way to the outermost planet, unarmed, the ship is chased; the game is saved then.
TEST_F(PiratesAcrossAContinue, AGameSavedDuringAPiratesChaseMeetsThePiratesItMetPlayedOn) {
  GameManager& manager = running(GameMode::NewCampaignGame, ContinuedFlightSlot);
  Base::GameWorld& played = world();
  ASSERT_EQ(played.mPlayerShip.getWeaponRoomsValue(), 0.0f) << "the start ship is unarmed";
  const std::size_t planets = played.mActiveSolarSystem.getPlanetCount();
  Base::PlanetaryObject* outermost = played.mActiveSolarSystem.getPlanet(planets - 1);
  played.mPlayer.startFlight(false, played.mPlayerShip.calculateTrajectoryToPlanet(outermost, 1.0f, 0.0f));
  manager.setTimeSpeed(1, true);
  framesUntil([&] {
    return chasing(played) || played.mSpacefightArena.hasFight() ||
           played.mPlayerShip.getMovementState() == Base::SpaceShip::MovementState::Orbit;
  }, 20000);
  ASSERT_TRUE(chasing(played)) << "a pirate chases the ship before any reaches it";
  expectTheContinuedFlightAsPlayedOn();
}

// The ship sets out after a trader under way; some hours on, the game is saved.
TEST_F(PiratesAcrossAContinue, AGameSavedChasingATraderFollowsAndReachesItAsPlayedOn) {
  GameManager& manager = running(GameMode::NewCampaignGame, ContinuedFlightSlot);
  Base::GameWorld& played = world();
  Base::SolarTraveller* trader = nullptr;
  for (std::size_t i = 0; i < Base::EconomySimulation::TraderCount && !trader; ++i)
    if (played.mEconomy.trader(i).state() == Base::Trader::State::Flying) trader = played.mEconomy.trader(i).traveller();
  ASSERT_NE(trader, nullptr);
  const Base::Trajectory course = played.mPlayerShip.calculateTrajectoryToPlanet(trader, 1.0f, 0.0f);
  ASSERT_TRUE(course.mConverged);
  played.mPlayer.startFlight(false, course);
  manager.setTimeSpeed(1, true);
  const double departure = played.getGameTime();
  framesUntil([&] { return played.getGameTime() > departure + 0.4 || played.mSpacefightArena.hasFight(); }, 2000);
  ASSERT_FALSE(played.mSpacefightArena.hasFight());
  ASSERT_EQ(played.mPlayerShip.getTrajectory().mTarget, trader) << "the ship follows the trader";
  expectTheContinuedFlightAsPlayedOn();
}

}  // namespace
