// Orbits in a running game at speed-up: the bodies' updates, the ships in orbit and the presentation
// all ask for the same game time in a frame and share one answer. Each shared answer must be what
// the body computes when nothing was asked before (asked again after another time was asked).
#include "support/RunningGame.h"

#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

class Orbits : public OrvantaTest::RunningGame {};

bool identical(const hkvVec2& a, const hkvVec2& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What the body answers for `time` after it was asked for another time (its kept answers, and its
// parents', are then for that other time).
hkvVec2 freshPosition(const PlanetaryObject& body, double time) {
  body.calculatePosition(time + 1.0);
  return body.calculatePosition(time);
}

TEST_F(Orbits, SharedAnswersAreTheFreshOnes) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& game = world();
  manager.setTimeSpeed(1, false);

  int bodies = 0, offsets = 0, ships = 0, wrong = 0;
  for (int frame = 0; frame < 200; ++frame) {
    frames(1);
    const double now = game.getGameTime();
    for (PlanetaryObject* body : game.mPlanetaryObjects) {
      ++bodies;
      // The presentation asked for this frame's time already.
      const hkvVec2 shared = body->calculatePosition(now);
      wrong += !identical(shared, freshPosition(*body, now));
      // The body's own update (on the hour) computed the place of its time.
      const double updated = body->getCurrentTime();
      wrong += !identical(body->getPosition(), freshPosition(*body, updated));
      // A look ahead, as a ship's course asks it.
      const hkvVec2 ahead = body->getPosition(0.125f);
      body->getPosition(0.5f);
      wrong += !identical(ahead, body->getPosition(0.125f));
      ++offsets;
    }
    // Ships in orbit take their place from their planet in the same frame: the player's, docked
    // where the campaign starts, and the travellers waiting at a planet.
    std::vector<SpaceShip*> fleet{&game.mPlayerShip};
    for (std::size_t i = 0; i < SolarTravellerPool::Size; ++i)
      if (game.mTravellerPool.at(i).isActive()) fleet.push_back(&game.mTravellerPool.at(i).ship());
    for (SpaceShip* each : fleet) {
      SpaceShip& ship = *each;
      PlanetaryObject* planet = ship.getOrbitedPlanet();
      if (ship.getMovementState() != SpaceShip::MovementState::Orbit || !planet || ship.getShipTime() != now) continue;
      ++ships;
      wrong += !identical(ship.getPosition(0.0f), freshPosition(*planet, now));
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(bodies, 1000);
  EXPECT_GT(offsets, 1000);
  EXPECT_GT(ships, 50) << "too few ships in orbit to show anything";
}

// Ships on a course take their place now and their heading a quarter day ahead from one walk
// over the course's phases: both must be what evaluating the course at each time gives.
TEST_F(Orbits, ShipsOnACourseStandAndHeadWhereTheirCourseSays) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& game = world();
  manager.setTimeSpeed(1, false);

  std::vector<SpaceShip*> ships{&game.mPlayerShip};
  for (std::size_t i = 0; i < SolarTravellerPool::Size; ++i) ships.push_back(&game.mTravellerPool.at(i).ship());
  // The player's ship flies too, on a course of its own.
  game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));

  int checked = 0, wrong = 0;
  for (int frame = 0; frame < 200; ++frame) {
    frames(1);
    for (SpaceShip* ship : ships) {
      const std::int32_t state = ship->getMovementState();
      if (state != SpaceShip::MovementState::OnTrajectory && state != SpaceShip::MovementState::FlaggedTrajectory)
        continue;
      const Trajectory& course = ship->getTrajectory();
      const double time = ship->getShipTime();
      const PolarMotion now = course.getPositionAndVelocity(static_cast<float>(time - course.mStartTime));
      const hkvVec2 at = now.position.toCartesian(0.0f, 0.0f);
      const hkvVec2 ahead = course.getCartesianPositionAt(static_cast<float>(time + 0.25 - course.mStartTime));
      hkvVec2 heading = ahead - at;
      if (const float length = heading.getLength(); length > 0.0f) heading = heading * (1.0f / length);
      ++checked;
      wrong += !identical(ship->getPosition(0.0f), at) || !identical(ship->getHeading(), heading);
      const PolarMotion stored = ship->getPolarPositionAndVelocity(0.0f);
      wrong += std::memcmp(&stored, &now, sizeof now) != 0;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(checked, 1000);
}

}  // namespace
