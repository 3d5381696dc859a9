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
    // Ships in orbit take their place from their planet in the same frame.
    for (std::size_t i = 0; i < SolarTravellerPool::Size; ++i) {
      SolarTraveller& traveller = game.mTravellerPool.at(i);
      if (!traveller.isActive()) continue;
      SpaceShip& ship = traveller.ship();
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

}  // namespace
