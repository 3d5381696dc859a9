/*
 * Keeps the default texture filter mode and level-of-detail bias in file-scope values (8 and 0
 * until set). It builds the main render context on its first request, with FXAA and glow
 * post-processing components added in that order. A context's components are found and removed by
 * comparing their type names with the name given.
 */
#include "Platform/engine/Renderer.h"

#include <algorithm>

namespace {
int gFilterMode = 8;
float gLodBias = 0.0f;
}  // namespace

// Returns the first match in the order components were added; a null name matches nothing and
// yields null.
VPostProcessingBaseComponent* VisRenderContext_cl::GetComponentOfType(const char* typeName) const {
  for (const auto& c : mComponents)
    if (typeName && c->GetTypeName() == typeName) return c.get();
  return nullptr;
}

void VisRenderContext_cl::AddComponent(const char* typeName) {
  mComponents.push_back(std::make_unique<VPostProcessingBaseComponent>(typeName));
}

void VisRenderContext_cl::RemoveComponentsOfType(const char* typeName) {
  mComponents.erase(std::remove_if(mComponents.begin(), mComponents.end(),
                                   [&](const auto& c) { return c->GetTypeName() == typeName; }),
                    mComponents.end());
}

VisRenderContext_cl* VisRenderer_cl::GetMainRenderContext() {
  // The lambda runs only on the first call, so every later call returns the same context with the
  // same two components.
  static VisRenderContext_cl* context = [] {
    auto* c = new VisRenderContext_cl;
    c->AddComponent("VPostProcessFXAA");
    c->AddComponent("VPostProcessGlow");
    return c;
  }();
  return context;
}

void VisRenderer_cl::SetDefaultTextureFilterMode(int mode, float lodBias) {
  gFilterMode = mode;
  gLodBias = lodBias;
}
int VisRenderer_cl::GetDefaultTextureFilterMode() { return gFilterMode; }
float VisRenderer_cl::GetDefaultTextureLODBias() { return gLodBias; }
