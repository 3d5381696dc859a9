#include "simulation/ships/Trajectory.h"

#include <algorithm>

namespace Quill::FarlaneBase {

PolarMotion Trajectory::getPositionAndVelocity(float t) const {
  PolarCoordinate p = mStartPosition;
  PolarCoordinate v = mStartVelocity;
  float rest = t;
  for (const ManouverPhase& phase : mPhases) {
    if (rest <= 0.0f) return {p, v};
    const float dt = std::min(phase.duration, rest);
    const hkvVec2& a = phase.acceleration;
    p.radius += v.radius * dt + 0.5f * a.x * dt * dt;
    p.angle += v.angle * dt + 0.5f * a.y * dt * dt;
    v.radius += a.x * dt;
    v.angle += a.y * dt;
    rest -= dt;
  }
  if (rest > 0.0f) {
    p.radius += v.radius * rest;
    p.angle += v.angle * rest;
  }
  return {p, v};
}

hkvVec2 Trajectory::getCartesianPositionAt(float t) const {
  return getPositionAndVelocity(t).position.toCartesian(0.0f, 0.0f);
}

float Trajectory::sumOfDurations() const {
  float sum = 0.0f;
  for (const ManouverPhase& phase : mPhases) sum += phase.duration;
  return sum;
}

}  // namespace Quill::FarlaneBase
