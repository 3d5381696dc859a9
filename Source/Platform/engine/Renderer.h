#pragma once
// Renderer stand-in: the default texture filtering and the main render context with its
// post-processing components (found by engine type name, switched on and off) and its camera.

#include "Platform/engine/Render.h"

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

private:
  std::vector<std::unique_ptr<VPostProcessingBaseComponent>> mComponents;
  VisContextCamera_cl mCamera;
};

class VisRenderer_cl {
public:
  static VisRenderContext_cl* GetMainRenderContext();
  // Filter mode as the engine numbers it (7 plain, 8 anisotropic) and the texture level-of-detail bias.
  static void SetDefaultTextureFilterMode(int mode, float lodBias);
  static int GetDefaultTextureFilterMode();
  static float GetDefaultTextureLODBias();
};
