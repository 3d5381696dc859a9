// Pirates across a Continue in flight, in a running campaign game at speed-up: a game saved while a
// pirate chases the ship, continued, meets the pirates the game played on meets, on the same day,
// and its pirates stand where the game played on has them.
#include "support/RunningGame.h"
#include "support/SignalRecorder.h"

#include "orvanta.pb.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/SolarTraveller.h"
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

constexpr int PirateChaseSlot = 4;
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
  // The flight from now: every pirate met until the first fight, the docking or the day limit, and
  // the pirates then; their saved records in `record`.
  std::string flight(Base::GameWorld& world, double untilDay, std::string& record) {
    std::ostringstream out;
    OrvantaTest::SignalRecorder<Base::SolarTraveller*> met(world.mPirates.mPirateEngagedSignal,
                                                          [&](Base::SolarTraveller* pirate) {
                                                            out << "met " << pirate->getName() << " ("
                                                                << pirate->getRandomSeed() << ") on day "
                                                                << day(world.getGameTime()) << "\n";
                                                          });
    Base::SpaceShip& ship = world.mPlayerShip;
    framesUntil([&] {
      return world.mSpacefightArena.hasFight() || ship.getMovementState() == Base::SpaceShip::MovementState::Orbit ||
             world.getGameTime() > untilDay;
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
};

// Under way to the outermost planet, unarmed, the ship is chased; the game is saved then. Played on,
// and continued from that save at the same speed, the flight meets the same pirates on the same days.
TEST_F(PiratesAcrossAContinue, AGameSavedDuringAChaseMeetsThePiratesItMetPlayedOn) {
  GameManager& manager = running(GameMode::NewCampaignGame, PirateChaseSlot);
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

  GameManager::TryToSaveContinueFile();
  const std::string save = OrvantaTest::readFile(slotFile(PirateChaseSlot));
  const double savedDay = played.getGameTime();
  const std::string chased = pirates(played);
  std::string playedOnRecord;
  const std::string playedOn = flight(played, savedDay + FollowedDays, playedOnRecord);
  EXPECT_NE(playedOn.find("met "), std::string::npos) << playedOn;

  GameManager::DestroyGameManager();
  OrvantaTest::writeFile(slotFile(PirateChaseSlot), save);
  GameManager& again = running(GameMode::LoadGame, PirateChaseSlot);
  Base::GameWorld& continued = world();
  ASSERT_EQ(day(continued.getGameTime()), day(savedDay)) << "the continued clock starts at the quit";
  EXPECT_EQ(pirates(continued), chased);
  again.setTimeSpeed(1, true);
  std::string continuedRecord;
  EXPECT_EQ(flight(continued, savedDay + FollowedDays, continuedRecord), playedOn);
  EXPECT_TRUE(continuedRecord == playedOnRecord) << "the pirates' saved records";
}

}  // namespace
