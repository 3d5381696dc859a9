/*
 * Plain float 2-D and 3-D vectors with component-wise arithmetic; every member defaults to zero.
 */
#pragma once
// The engine's float vectors.

#include <cmath>

// 2-D vector; an unset vector is (0, 0).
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
  // Scalar product: (1, 2) with (3, 4) gives 11.
  float dot(const hkvVec2& o) const { return x * o.x + y * o.y; }
  // Euclidean length: (3, 4) gives 5.
  float getLength() const { return std::sqrt(x * x + y * y); }
  // Exact comparison with no tolerance: NaN never compares equal, and 0 equals -0.
  bool operator==(const hkvVec2& o) const { return x == o.x && y == o.y; }
};

// 3-D vector: positions and Euler angles in the scene.
struct hkvVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  constexpr hkvVec3() = default;
  // The parameters share the members' names; the initialiser list still sets each member from its
  // parameter.
  constexpr hkvVec3(float x, float y, float z) : x(x), y(y), z(z) {}
};
