/*
 * Implements headless mesh drawing: the render-loop helper's calls keep their state in the one
 * global Vision::MeshDrawing, and each RenderMeshes between BeginMeshRendering and
 * EndMeshRendering appends a snapshot of that state to the frame's draws. Also builds the Euler
 * rotation matrix and projects world points through the main render context.
 */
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
  // Worked case: pitch = π/2 with yaw = roll = 0 gives m[0][0] = 0, m[0][2] = 1 and m[2][0] = -1.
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
  // Until SetViewport is called, the video resolution is read again on every call.
  viewport = VisViewport{0, 0, Vision::Video.GetXRes(), Vision::Video.GetYRes()};
}

void VisRenderLoopHelper_cl::BeginMeshRendering() {
  VisMeshDrawing& d = Vision::MeshDrawing;
  d.mInMesh = true;
  // Each mesh pass starts from the identity matrix, no stream and no texture; the marker and hook
  // pass carry over.
  d.mMatrix = hkvMat4();
  d.mStream = nullptr;
  d.mTexture.clear();
}

void VisRenderLoopHelper_cl::ResetMeshStreams() { Vision::MeshDrawing.mStream = nullptr; }

void VisRenderLoopHelper_cl::AddMeshStreams(const VisMeshBuffer_cl* buffer, unsigned int /*streamMask*/) {
  // Only the first buffer added since the last reset is recorded; the stream mask is not used.
  if (!Vision::MeshDrawing.mStream) Vision::MeshDrawing.mStream = buffer;
}

void VisRenderLoopHelper_cl::SetMeshTransformationMatrix(const hkvMat4& matrix) { Vision::MeshDrawing.mMatrix = matrix; }

void VisRenderLoopHelper_cl::BindMeshTexture(VTextureObject* texture, int stage) {
  // Only stage 0 is recorded; a null texture clears it.
  if (stage == 0) Vision::MeshDrawing.mTexture = texture ? texture->GetFilename() : std::string();
}

void VisRenderLoopHelper_cl::RenderMeshes(const VCompiledShaderPass* pass, VisMBPrimitiveType_e type, int firstPrimitive,
                                          int primitiveCount, int vertexCount) {
  VisMeshDrawing& d = Vision::MeshDrawing;
  // A draw outside a Begin/End pair is dropped without a record.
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
  return context && context->Project2D(world, x, y, true);
}
