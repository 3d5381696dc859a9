#pragma once
// The sky of a solar system: a few thousand small stars, a few dozen coloured clusters and a
// handful of nebulae as sprites on a unit sphere in one vertex buffer, generated from the system's
// seed. Drawn from the engine's sky render hook, centred on the camera, half way between the clip
// planes and at the far end of the depth range, so it never hides the scene. Not drawn in the
// galaxy travel view.

#include "framework/GameState.h"

#include "Platform/engine/MeshDrawing.h"
#include "Platform/engine/Sky.h"
#include "Platform/engine/Vision.h"

#include <cstdint>

namespace Quill::Farlane {

class StarBackground : public QuillBase::GameStateHolder, public IVisCallbackHandler_cl {
public:
  static constexpr const char* TexturePath = "textures/starfields/universe.tga";
  static constexpr const char* ShaderLibrary = "\\Shaders\\quill_basic.ShaderLib";
  static constexpr const char* EffectName = "StarBackground";
  static constexpr const char* Marker = "StarBackground rendering (StarBackground::render)";
  static constexpr int Rows = 6;
  static constexpr int Columns = 32;
  // Nebulae keep to one per cell of six rows and 32 columns.
  static constexpr int NebulaCells = Rows * Columns;
  static constexpr float DepthRangeNear = 0.9999999f;

  explicit StarBackground(QuillBase::GameStateMachine* machine);
  ~StarBackground() override;
  StarBackground(const StarBackground&) = delete;
  StarBackground& operator=(const StarBackground&) = delete;

  // Replaces the sprite buffer. Nebulae beyond the free cells are left out.
  void generate(std::uint32_t seed, int starCount, int clusterCount, int nebulaCount, std::uint32_t colourA,
                std::uint32_t colourB);
  void render();

  int onStateChanged(int value) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VisMeshBuffer_cl* meshBuffer() const { return mMeshBuffer.get(); }
  int primitiveCount() const { return mPrimitiveCount; }
  int stateValue() const { return mStateValue; }

private:
  VSmartPtr<VCompiledTechnique> mTechnique;
  VisMeshBufferPtr mMeshBuffer;
  VTextureObjectPtr mTexture;
  int mPrimitiveCount = 0;
  int mStateValue = 0;
};

// The two triangles of a square sprite of half side `size` at distance 1 along y, turned by the
// rotation; texture cell (ua, va)-(ub, vb). Writes six vertices.
void writeSphereSprite(VisMBSimpleVertex_t* out, const hkvMat3& rotation, float size, std::uint32_t colour, float ua,
                       float va, float ub, float vb);
// Each colour byte times t (truncated), alpha unchanged.
std::uint32_t scaleColour(std::uint32_t colour, float t);
// A double-buffered triangle list of six simple vertices per sprite, drawn additively without fog.
VisMeshBuffer_cl* makeSpriteBuffer(int sprites);
// The default technique of the "StarBackground" effect; null (after the warning of the step that
// failed) when the shader library or the effect is missing.
VSmartPtr<VCompiledTechnique> loadStarTechnique(const char* libraryWarning, const char* effectWarning);

}  // namespace Quill::Farlane
