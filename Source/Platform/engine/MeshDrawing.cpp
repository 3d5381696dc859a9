#include "Platform/engine/MeshDrawing.h"

#include "Platform/engine/RenderContexts.h"
#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"

#include <cmath>

namespace Vision {
VisMeshDrawing MeshDrawing;
}

void hkvEulerUtil::ConvertEulerToMat3_Rad(float roll, float pitch, float yaw, int mode, hkvMat3& out) {
  out = hkvMat3::Identity();
  if (mode != 0) return;
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  out.m[0][0] = cy * cp;
  out.m[0][1] = cy * sp * sr - sy * cr;
  out.m[0][2] = cy * sp * cr + sy * sr;
  out.m[1][0] = sy * cp;
  out.m[1][1] = sy * sp * sr + cy * cr;
  out.m[1][2] = sy * sp * cr - cy * sr;
  out.m[2][0] = -sp;
  out.m[2][1] = cp * sr;
  out.m[2][2] = cp * cr;
}

void VisMeshDrawing::GetViewport(VisViewport& viewport) const {
  if (mViewportSet) {
    viewport = mViewport;
    return;
  }
  viewport = VisViewport{0, 0, Vision::Video.GetXRes(), Vision::Video.GetYRes()};
}

void VisRenderLoopHelper_cl::BeginMeshRendering() {
  VisMeshDrawing& d = Vision::MeshDrawing;
  d.mInMesh = true;
  d.mMatrix = hkvMat4();
  d.mStream = nullptr;
  d.mTexture.clear();
}

void VisRenderLoopHelper_cl::ResetMeshStreams() { Vision::MeshDrawing.mStream = nullptr; }

void VisRenderLoopHelper_cl::AddMeshStreams(const VisMeshBuffer_cl* buffer, unsigned int /*streamMask*/) {
  if (!Vision::MeshDrawing.mStream) Vision::MeshDrawing.mStream = buffer;
}

void VisRenderLoopHelper_cl::SetMeshTransformationMatrix(const hkvMat4& matrix) { Vision::MeshDrawing.mMatrix = matrix; }

void VisRenderLoopHelper_cl::BindMeshTexture(VTextureObject* texture, int stage) {
  if (stage == 0) Vision::MeshDrawing.mTexture = texture ? texture->GetFilename() : std::string();
}

void VisRenderLoopHelper_cl::RenderMeshes(const VCompiledShaderPass* pass, VisMBPrimitiveType_e type, int firstPrimitive,
                                          int primitiveCount, int vertexCount) {
  VisMeshDrawing& d = Vision::MeshDrawing;
  if (!d.mInMesh) return;
  VisMeshDraw draw;
  draw.matrix = d.mMatrix;
  d.GetViewport(draw.viewport);
  d.GetDepthRange(draw.depthNear, draw.depthFar);
  draw.primitiveType = type;
  draw.firstPrimitive = firstPrimitive;
  draw.primitiveCount = primitiveCount;
  draw.vertexCount = vertexCount;
  draw.buffer = d.mStream;
  draw.pass = pass;
  draw.texture = d.mTexture;
  draw.marker = d.mMarker;
  draw.hookPass = d.mHookPass;
  d.mCurrent.push_back(std::move(draw));
}

void VisRenderLoopHelper_cl::EndMeshRendering() { Vision::MeshDrawing.mInMesh = false; }

bool Vision::Project2D(const hkvVec3& world, float& x, float& y) {
  VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  const float width = static_cast<float>(Vision::Video.GetXRes());
  const float height = static_cast<float>(Vision::Video.GetYRes());
  if (!context || width <= 0.0f || height <= 0.0f) return false;
  const VisContextCamera_cl& camera = *context->GetCamera();
  const hkvVec3 eye = camera.GetPosition();
  const hkvVec3 forward = camera.GetDirection();
  const hkvVec3 up = camera.GetUp();
  const hkvVec3 d{world.x - eye.x, world.y - eye.y, world.z - eye.z};
  const float depth = d.x * forward.x + d.y * forward.y + d.z * forward.z;
  if (depth == 0.0f) return false;
  const hkvVec3 right{forward.y * up.z - forward.z * up.y, forward.z * up.x - forward.x * up.z,
                      forward.x * up.y - forward.y * up.x};
  float fovX = 0.0f, fovY = 0.0f;
  context->GetFOV(fovX, fovY);
  constexpr float HalfDegree = 0.5f * 3.14159265f / 180.0f;
  float halfWidth = std::tan(fovX * HalfDegree);
  float halfHeight = halfWidth * height / width;
  if (fovY > 0.0f) {
    halfHeight = std::tan(fovY * HalfDegree);
    if (fovX <= 0.0f) halfWidth = halfHeight * width / height;
  }
  const float sx = (d.x * right.x + d.y * right.y + d.z * right.z) / depth / halfWidth;
  const float sy = (d.x * up.x + d.y * up.y + d.z * up.z) / depth / halfHeight;
  x = (sx + 1.0f) * 0.5f * width;
  y = (1.0f - sy) * 0.5f * height;
  return true;
}
