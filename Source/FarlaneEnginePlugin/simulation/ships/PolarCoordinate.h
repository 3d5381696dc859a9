#pragma once
// Positions in a solar system. Orbits are defined and flights planned in the polar form (distance
// from the centre, angle); distances, maps and the scene use the Cartesian form.

#include <cmath>

// The engine's 2-D float vector; an unset vector is (0, 0).
struct hkvVec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr hkvVec2() = default;
  constexpr hkvVec2(float xIn, float yIn) : x(xIn), y(yIn) {}

  hkvVec2 operator+(const hkvVec2& o) const { return {x + o.x, y + o.y}; }
  hkvVec2 operator-(const hkvVec2& o) const { return {x - o.x, y - o.y}; }
  hkvVec2 operator-() const { return {-x, -y}; }
  hkvVec2 operator*(float f) const { return {x * f, y * f}; }
  hkvVec2& operator+=(const hkvVec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  hkvVec2& operator-=(const hkvVec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  float dot(const hkvVec2& o) const { return x * o.x + y * o.y; }
  float getLength() const { return std::sqrt(x * x + y * y); }
  bool operator==(const hkvVec2& o) const { return x == o.x && y == o.y; }
};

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
