#pragma once
// A course evaluated phase by phase, as Trajectory::getPositionAndVelocity takes it. Two walks of
// one course that both take a phase whole do the very same arithmetic from the same state, so a
// walk may take over that step from another and still end on the same bits.

#include "simulation/ships/Trajectory.h"

#include <algorithm>
#include <cstddef>

namespace Quill::FarlaneBase {

class TrajectoryWalk {
public:
  TrajectoryWalk(const Trajectory& course, float t)
      : mPhases(course.mPhases), mMotion{course.mStartPosition, course.mStartVelocity}, mRest(t) {}

  // Ends at a time not after the start, or once the phases are used.
  bool goesOn() const { return mNext < mPhases.size() && !(mRest <= 0.0f); }
  bool takesWholeNext() const { return goesOn() && !(mRest < mPhases[mNext].duration); }

  void step() {
    const ManouverPhase& phase = mPhases[mNext++];
    const float dt = std::min(phase.duration, mRest);
    const hkvVec2& a = phase.acceleration;
    PolarCoordinate& p = mMotion.position;
    PolarCoordinate& v = mMotion.velocity;
    p.radius += v.radius * dt + 0.5f * a.x * dt * dt;
    p.angle += v.angle * dt + 0.5f * a.y * dt * dt;
    v.radius += a.x * dt;
    v.angle += a.y * dt;
    mRest -= dt;
  }
  // The next phase taken whole, as `leader` (a walk of the same course at the same phase) just did.
  void followWhole(const TrajectoryWalk& leader) {
    mMotion = leader.mMotion;
    mRest -= mPhases[mNext++].duration;
  }
  // Past the last phase the body keeps its last velocity.
  PolarMotion end() {
    while (goesOn()) step();
    if (mRest > 0.0f) {
      mMotion.position.radius += mMotion.velocity.radius * mRest;
      mMotion.position.angle += mMotion.velocity.angle * mRest;
    }
    return mMotion;
  }

private:
  const std::vector<ManouverPhase>& mPhases;
  PolarMotion mMotion;
  float mRest;
  std::size_t mNext = 0;
};

}  // namespace Quill::FarlaneBase
