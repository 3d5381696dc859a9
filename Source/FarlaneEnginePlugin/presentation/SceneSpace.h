#pragma once
// Scene points in an object's own space, for the figures, bubbles and camera that follow objects.

#include "framework/MathHelpers.h"

#include "Platform/engine/Vision.h"

namespace Quill::Farlane {

// The point relative to the object's world position, in the object's axes (no scaling).
inline hkvVec3 worldToLocal(const hkvVec3& point, const VisObject3D_cl& object) {
  ObjectPlacement placement;
  const hkvVec3 at = object.GetPosition();
  placement.position = {at.x, at.y, at.z};
  const hkvMat3 rotation = object.GetRotationMatrix();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) placement.rotation[r][c] = rotation.m[r][c];
  const Vector3f local = worldToLocal(Vector3f{point.x, point.y, point.z}, placement);
  return {local.x, local.y, local.z};
}

}  // namespace Quill::Farlane
