#pragma once
// A planned flight: a polar start state followed by phases of constant polar acceleration.

#include "simulation/ships/MovingSolarObject.h"
#include "simulation/ships/PolarCoordinate.h"

#include <cstdint>
#include <vector>

namespace OrvantaPB {
class Trajectory;
}

namespace Quill::FarlaneBase {

class PlanetaryObject;

struct ManouverPhase {
  float duration = 0.0f;  // days
  hkvVec2 acceleration;   // radial per day², angular in radians per day²
};

class Trajectory {
public:
  static constexpr float NotPlanned = -1.0f;
  static constexpr float PlanFailed = 99999.0f;

  // Polar position and velocity t days after the start. Past the last phase the body keeps its
  // last velocity; before the start (t <= 0) it is at the start state.
  PolarMotion getPositionAndVelocity(float t) const;
  hkvVec2 getCartesianPositionAt(float t) const;

  bool isPlanned() const { return mTotalDuration >= 0.0f && mTotalDuration < PlanFailed; }
  // A course a ship can fly has phases that take some time in all: it ends after it begins.
  // Empty when flyable, else why not. (A save's values out of range are refused before.)
  const char* whyNotFlyable() const;
  float sumOfDurations() const;
  // Bound for nothing: neither a body nor a traveller to find again by its id.
  void clearTarget() {
    mTarget = nullptr;
    mTargetTravellerId = 0;
    mTargetTravellerKind = -1;
  }
  // The target's index among the system centre's bodies; -1 without a target or for a ship.
  std::int32_t getTargetPlanetIndex() const;

  void save(OrvantaPB::Trajectory& out) const;
  // Rebuilds the phases (also from the older two-stages-per-axis record) and re-links a planet
  // target among the children of the system centre. A ship or traveller target is re-linked by
  // the ship's reader from the stored traveller id.
  void load(const OrvantaPB::Trajectory& in, const PlanetaryObject* centre);

  std::vector<ManouverPhase> mPhases;
  float mTotalDuration = NotPlanned;
  bool mConverged = false;
  bool mTargetEndsFirst = false;
  double mStartTime = -1.0;
  MovingSolarObject* mTarget = nullptr;  // not owned
  std::uint32_t mTargetTravellerId = 0;
  std::int32_t mTargetTravellerKind = -1;  // with the id: a pirate may carry a trader's id
  PolarCoordinate mStartPosition;
  PolarCoordinate mStartVelocity;
  hkvVec2 mEndPosition;
};

}  // namespace Quill::FarlaneBase
