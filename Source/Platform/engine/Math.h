#pragma once

struct hkvVec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  constexpr hkvVec3() = default;
  constexpr hkvVec3(float x, float y, float z) : x(x), y(y), z(z) {}
};
