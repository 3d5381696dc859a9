#pragma once
// Positions in a solar system. Orbits are defined and flights planned in the polar form (distance
// from the centre, angle); distances, maps and the scene use the Cartesian form.

#include "Platform/engine/Math.h"

#include <cmath>

namespace Quill::FarlaneBase {

// {radius, angle in radians counter-clockwise from +x}. The same pair carries polar velocities
// (per day, radians per day) and accelerations; each member says which it holds. Angles are not
// wrapped: consumers use them through sine and cosine or differences only.
struct PolarCoordinate {
  float radius = 1.0f;
  float angle = 0.0f;

  constexpr PolarCoordinate() = default;
  constexpr PolarCoordinate(float r, float a) : radius(r), angle(a) {}

  hkvVec2 toCartesian(float centreX = 0.0f, float centreY = 0.0f) const {
    return {radius * std::cos(angle) + centreX, radius * std::sin(angle) + centreY};
  }
  // Component-wise, as polar motion is integrated per axis.
  PolarCoordinate operator+(const PolarCoordinate& o) const {
    return {radius + o.radius, angle + o.angle};
  }
  PolarCoordinate operator*(float f) const { return {radius * f, angle * f}; }
  bool operator==(const PolarCoordinate& o) const {
    return radius == o.radius && angle == o.angle;
  }
};

struct PolarMotion {
  PolarCoordinate position;
  PolarCoordinate velocity;
};

// The direction a moving body points: the chord from its position towards where its current polar
// velocity would carry it in one day. Not normalised.
inline hkvVec2 chordDirection(const PolarMotion& motion) {
  return (motion.position + motion.velocity).toCartesian() - motion.position.toCartesian();
}

}  // namespace Quill::FarlaneBase
