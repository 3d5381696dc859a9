#pragma once
// Drawing mesh buffers from a render hook, headless: the viewport and depth range of the main
// view, the mesh calls a hook handler makes through the render-loop helper, and a per-frame record
// of every draw (matrix, viewport, depth range, primitives, technique, texture) so the picture can
// be checked by what was drawn. Also the Euler conversion sprite generators use.

#include "Platform/engine/Math.h"
#include "Platform/engine/MeshBuffer.h"
#include "Platform/engine/SceneObjects.h"

#include <string>
#include <vector>

class VCompiledShaderPass;
class VTextureObject;

// 4x4 matrix, rows first; the translation is the last column.
struct hkvMat4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static hkvMat4 ScaleTranslation(float scale, const hkvVec3& translation) {
    hkvMat4 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = scale;
    r.m[0][3] = translation.x;
    r.m[1][3] = translation.y;
    r.m[2][3] = translation.z;
    return r;
  }
};

struct hkvEulerUtil {
  // Radians: roll turns about x, pitch about y, yaw about z; the rotation is yaw * pitch * roll
  // (mode 0, the only one). Any other mode leaves the matrix the identity.
  static void ConvertEulerToMat3_Rad(float roll, float pitch, float yaw, int mode, hkvMat3& out);
};

struct VisViewport {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const VisViewport&, const VisViewport&) = default;
};

// One RenderMeshes call.
struct VisMeshDraw {
  hkvMat4 matrix;
  VisViewport viewport;
  float depthNear = 0.0f, depthFar = 1.0f;
  VisMBPrimitiveType_e primitiveType = MB_PRIMTYPE_TRILIST;
  int firstPrimitive = 0;
  int primitiveCount = 0;
  int vertexCount = 0;
  const VisMeshBuffer_cl* buffer = nullptr;  // the first stream's buffer
  const VCompiledShaderPass* pass = nullptr;  // null: drawn without a technique
  std::string texture;                         // stage 0, empty without one
  std::string marker;                          // the performance marker open around the draw
  unsigned int hookPass = 0;                   // the render hook it was drawn in
};

class VisMeshDrawing {
public:
  // The main view's viewport (the video size at the first ask) and depth range 0..1.
  void GetViewport(VisViewport& viewport) const;
  void SetViewport(const VisViewport& viewport) { mViewport = viewport, mViewportSet = true; }
  void GetDepthRange(float& nearValue, float& farValue) const {
    nearValue = mDepthNear;
    farValue = mDepthFar;
  }
  void SetDepthRange(float nearValue, float farValue) {
    mDepthNear = nearValue;
    mDepthFar = farValue;
  }
  void StartPerfMarkerBracket(const char* name) { mMarker = name ? name : ""; }
  void EndPerfMarkerBracket() { mMarker.clear(); }

  // The draws of the last finished frame, and of the frame being rendered.
  const std::vector<VisMeshDraw>& GetLastFrameDraws() const { return mLastFrame; }
  const std::vector<VisMeshDraw>& GetCurrentDraws() const { return mCurrent; }

private:
  friend class VisRenderLoopHelper_cl;
  friend class VisRenderer2D_cl;
  void beginFrame() { mCurrent.clear(); }
  void endFrame() { mLastFrame.swap(mCurrent); }

  VisViewport mViewport;
  bool mViewportSet = false;
  float mDepthNear = 0.0f, mDepthFar = 1.0f;
  std::string mMarker;
  std::vector<VisMeshDraw> mCurrent;
  std::vector<VisMeshDraw> mLastFrame;

public:
  // The state the helper's mesh calls collect (between begin and end).
  bool mInMesh = false;
  hkvMat4 mMatrix;
  const VisMeshBuffer_cl* mStream = nullptr;
  std::string mTexture;
  unsigned int mHookPass = 0;
};

namespace Vision {
extern VisMeshDrawing MeshDrawing;
// The game's projection of a world point through the main render context's camera: the
// context's own, except that points behind the camera come out mirrored instead of refused; false
// without a main context or video size, or for a point in the camera's plane.
bool Project2D(const hkvVec3& world, float& x, float& y);
}
