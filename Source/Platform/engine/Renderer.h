#pragma once
// Renderer stand-in: the default texture filtering and the main render context with its
// post-processing components (found by engine type name, switched on and off) and its camera.

#include "Platform/engine/Render.h"
#include "Platform/engine/RenderContexts.h"

#include <memory>
#include <string>
#include <vector>

class VPostProcessingBaseComponent {
public:
  explicit VPostProcessingBaseComponent(std::string typeName) : mTypeName(std::move(typeName)) {}
  const std::string& GetTypeName() const { return mTypeName; }
  bool IsActive() const { return mActive; }
  void SetActive(bool active) { mActive = active; }

private:
  std::string mTypeName;
  bool mActive = true;
};

class VisRenderContext_cl {
public:
  // The components in order; the main context has "VPostProcessFXAA" and "VPostProcessGlow".
  const std::vector<std::unique_ptr<VPostProcessingBaseComponent>>& Components() const { return mComponents; }
  // First component of that engine type, or null.
  VPostProcessingBaseComponent* GetComponentOfType(const char* typeName) const;
  void AddComponent(const char* typeName);
  void RemoveComponentsOfType(const char* typeName);
  VisContextCamera_cl* GetCamera() { return &mCamera; }

  // ---- what the context draws and where ----
  // Target 0 is the texture the render loop draws into; a context without one draws to the screen.
  void SetRenderTarget(int index, VisRenderableTexture_cl* texture);
  VisRenderableTexture_cl* GetRenderTarget(int index = 0) const { return index == 0 ? mTarget.get() : nullptr; }
  // A loop or target replaced while its context renders stays alive until the context's turn ends.
  void SetRenderLoop(IVisRenderLoop_cl* loop);
  IVisRenderLoop_cl* GetRenderLoop() const { return mLoop.get(); }
  // Set when a frame rendered the context; the caller clears it to learn of the next one.
  void SetRecentlyRendered(bool rendered) { mRecentlyRendered = rendered; }
  bool WasRecentlyRendered() const { return mRecentlyRendered; }
  void SetUserData(void* data) { mUserData = data; }
  void* GetUserData() const { return mUserData; }

  // ---- its view ----
  // Near below 0 or far not beyond near is refused.
  void SetClipPlanes(float nearPlane, float farPlane);
  void GetClipPlanes(float& nearPlane, float& farPlane) const {
    nearPlane = mNear;
    farPlane = mFar;
  }
  // Horizontal and vertical field of view in degrees; a vertical 0 follows the aspect ratio. The
  // camera holds it, so that its traces through the screen meet what the context draws.
  void SetFOV(float fovX, float fovY) { mCamera.SetFOV(fovX, fovY); }
  void GetFOV(float& fovX, float& fovY) const { mCamera.GetFOV(fovX, fovY); }
  // Objects whose visible bitmask shares no bit with the filter are not drawn by this context.
  void SetRenderFilterMask(unsigned int mask) { mFilterMask = mask; }
  unsigned int GetRenderFilterMask() const { return mFilterMask; }
  bool IsDrawn(const VisBaseEntity_cl& entity) const { return (entity.GetVisibleBitmask() & mFilterMask) != 0; }
  // The screen point of a world point through this context's camera (the video size, or the
  // target's size off screen); false behind the camera or without a size. With behindToo a point
  // behind the camera comes out mirrored; only one in the camera's plane is refused.
  bool Project2D(const hkvVec3& world, float& x, float& y, bool behindToo = false) const;

private:
  // What the off-screen pass reads of a context each frame, first.
  VisRenderableTexturePtr mTarget;
  IVisRenderLoopPtr mLoop;
  void* mUserData = nullptr;
  bool mRecentlyRendered = false;
  std::vector<std::unique_ptr<VPostProcessingBaseComponent>> mComponents;
  VisContextCamera_cl mCamera;
  float mNear = 5.0f;
  float mFar = 30000.0f;
  unsigned int mFilterMask = 0xFFFFFFFFu;
};

class VisRenderer_cl {
public:
  static VisRenderContext_cl* GetMainRenderContext();
  // Filter mode as the engine numbers it (7 plain, 8 anisotropic) and the texture level-of-detail bias.
  static void SetDefaultTextureFilterMode(int mode, float lodBias);
  static int GetDefaultTextureFilterMode();
  static float GetDefaultTextureLODBias();

  // Off-screen contexts rendered every frame, in order of adding (model previews add theirs).
  static void AddRenderContext(VisRenderContext_cl* context);
  static void RemoveRenderContext(VisRenderContext_cl* context);
  static const std::vector<VisRenderContext_cl*>& GetRenderContexts();
  // The frame's off-screen pass: each context with a loop and a target runs its loop once and
  // is marked recently rendered.
  static void RenderContexts();
};

// The engine's camera access: the main render context's camera.
class VisCamera_cl {
public:
  VisContextCamera_cl* GetMainCamera() const { return VisRenderer_cl::GetMainRenderContext()->GetCamera(); }
};

namespace Vision {
extern VisCamera_cl Camera;
}
