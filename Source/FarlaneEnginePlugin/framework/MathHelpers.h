#pragma once
// Small numeric helpers shared by simulation and presentation.

namespace Quill::QuillBase {

inline bool isFloatEqual(float a, float b, float epsilon) {
  const float d = a - b;
  return (d < 0.0f ? -d : d) < epsilon;
}

// 0 below `lower`, 1 above `upper`, a straight ramp between.
inline float linearStep(float x, float upper, float lower) {
  if (x < lower) return 0.0f;
  if (x > upper) return 1.0f;
  return (x - lower) / (upper - lower);
}

}  // namespace Quill::QuillBase

namespace Quill::Farlane {

struct Vector3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Where an object sits in the world: its position and its rotation matrix (row-major; the columns
// are the object's axes in world space).
struct ObjectPlacement {
  Vector3f position;
  float rotation[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

// The world point expressed in the object's axes, relative to its position.
inline Vector3f worldToLocal(const Vector3f& point, const ObjectPlacement& object) {
  const float d[3] = {point.x - object.position.x, point.y - object.position.y, point.z - object.position.z};
  float out[3];
  for (int i = 0; i < 3; ++i)
    out[i] = object.rotation[0][i] * d[0] + object.rotation[1][i] * d[1] + object.rotation[2][i] * d[2];
  return {out[0], out[1], out[2]};
}

// Any scene object offering getPosition() and getRotationMatrix() in that form.
template <class SceneObject>
auto worldToLocal(const Vector3f& point, const SceneObject& object)
    -> decltype(object.getPosition(), object.getRotationMatrix(), Vector3f{}) {
  ObjectPlacement placement;
  placement.position = object.getPosition();
  const auto& m = object.getRotationMatrix();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) placement.rotation[r][c] = m[r][c];
  return worldToLocal(point, placement);
}

}  // namespace Quill::Farlane
