#pragma once
// What every body moving in the active solar system answers: planets and moons, ships and NPC
// travellers. Every query takes an offset in days from the body's own current time, so planning
// and presentation can look ahead without advancing the simulation.

#include "simulation/ships/PolarCoordinate.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class Trajectory;

class MovingSolarObject {
public:
  struct BodyKind {
    enum Enum : std::int32_t { PlanetaryObject = 0, SpaceShip = 1, SolarTraveller = 2 };
  };

  virtual PolarCoordinate getPolarPosition(float t) = 0;
  virtual PolarCoordinate getPolarVelocity(float t) = 0;
  virtual PolarMotion getPolarPositionAndVelocity(float t) = 0;
  virtual hkvVec2 getPosition(float t) = 0;
  virtual hkvVec2 getOrientation(float t) = 0;  // not normalised
  virtual bool isInOrbit() = 0;
  virtual bool isTravelling() = 0;
  virtual Trajectory& getTrajectory() = 0;
  // A BodyKind value; callers test for non-zero to tell ships from planets.
  virtual std::int32_t isSpaceShip() = 0;
  // The id a traveller is found by again (a plan's target, a save); 0 for bodies that are not travellers.
  virtual std::uint32_t getContactId() { return 0; }
  // What owns the traveller (a ContactKind value): travellers of different owners may share an id.
  virtual std::int32_t getContactKind() { return -1; }

protected:
  // Bodies are owned and destroyed as what they are, never through this interface.
  ~MovingSolarObject() = default;
};

}  // namespace Quill::FarlaneBase
