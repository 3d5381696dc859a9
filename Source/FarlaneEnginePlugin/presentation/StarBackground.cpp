/*
 * Builds and draws a seeded sky of stars, clusters and nebulae as one sprite mesh. generate draws
 * three sub-seeds and two noise offsets from one generator, then fills the vertex buffer with
 * stars, clusters and nebulae in that order. Each kind restarts from its own sub-seed, so its
 * sprites don't depend on how many of the other kinds came before. Each sprite is a quad at
 * distance 1 rotated by Euler angles; render scales that sphere around the camera and draws it
 * from the sky render hook. Drawing happens only while the state value is 0.
 */
#include "presentation/StarBackground.h"

#include "presentation/Noise.h"

#include "framework/QuillRandom.h"
#include "framework/WeightedRandomPicker.h"

#include "Platform/engine/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Quill::Farlane {

namespace {

constexpr float DegToRad = 0.017453292f;
// Width of one star cell: a 3×3 block of these starts at 0.875 and ends at the texture's edge
// (0.875 + 3/24 = 1).
constexpr float Cell9 = 1.0f / 24.0f;

using Bits = QuillBase::GameStateBits;

float nextF(QuillBase::QuillRandom& random) { return static_cast<float>(random.nextFloat()); }

// Rows are picked by weight and columns by noise weight. The place inside the cell is jittered by
// (2r−1)·11.25° in azimuth; for example, r = 0.75 in column 4 gives 45 + 5.625 = 50.625°.
struct SkyGrid {
  QuillBase::WeightedRandomPicker<StarBackground::Rows> rows{0};
  std::array<QuillBase::WeightedRandomPicker<StarBackground::Columns>, StarBackground::Rows> columns;

  // A row by weight, then a column of that row by its noise weight, then a place within the cell
  // (degrees).
  void place(QuillBase::QuillRandom& random, float& azimuth, float& elevation) {
    const int row = rows.pick(nextF(random));
    const int column = columns[static_cast<std::size_t>(row)].pick(nextF(random));
    azimuth = static_cast<float>(column) * 11.25f + (2.0f * nextF(random) - 1.0f) * 11.25f;
    elevation = (2.0f * nextF(random) - 1.0f) * 17.5f + static_cast<float>(row) * 17.5f - 75.0f;
  }
};

}  // namespace

// Scales R, G and B by t and keeps alpha, truncating each channel and masking it to 8 bits. For
// example, 0xFF804020 at t = 0.5 becomes 0xFF402010.
std::uint32_t scaleColour(std::uint32_t colour, float t) {
  const auto channel = [&](int shift) {
    return static_cast<std::uint32_t>(static_cast<float>((colour >> shift) & 0xFFu) * t) & 0xFFu;
  };
  return (colour & 0xFF000000u) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Writes six vertices: one quad at distance 1 along local y with half-size size, split into
// triangles 0,1,2 and 0,2,3. Corners 0 and 1 take ua, corners 2 and 3 take ub; corners 0 and 3
// take va, corners 1 and 2 take vb.
void writeSphereSprite(VisMBSimpleVertex_t* out, const hkvMat3& rotation, float size, std::uint32_t colour, float ua,
                       float va, float ub, float vb) {
  const hkvVec3 corners[4] = {{-size, 1.0f, size}, {-size, 1.0f, -size}, {size, 1.0f, -size}, {size, 1.0f, size}};
  const float u[4] = {ua, ua, ub, ub};
  const float v[4] = {va, vb, vb, va};
  static constexpr int Order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) {
    const int c = Order[i];
    const hkvVec3 p = rotation * corners[c];
    out[i].pos[0] = p.x;
    out[i].pos[1] = p.y;
    out[i].pos[2] = p.z;
    out[i].color = colour;
    out[i].texcoord0[0] = u[c];
    out[i].texcoord0[1] = v[c];
  }
}

// Six unindexed vertices and two triangles per sprite. Fog is switched off for the sky.
VisMeshBuffer_cl* makeSpriteBuffer(int sprites) {
  auto* buffer = new VisMeshBuffer_cl(sprites * 6, MB_PRIMTYPE_TRILIST, 0, sprites * 2, 2, true);
  buffer->GetDefaultRenderState().transparency = 3;
  buffer->GetDefaultRenderState().flags &= ~RENDERSTATEFLAG_USEFOG;
  return buffer;
}

// A missing library or effect is only logged, and render then draws with a null shader pass.
VSmartPtr<VCompiledTechnique> loadStarTechnique(const char* libraryWarning, const char* effectWarning) {
  VShaderEffectLib* library = Vision::Shaders.LoadShaderLibrary(StarBackground::ShaderLibrary);
  if (!library) hkvLog::Warning("%s", libraryWarning);
  VSmartPtr<VCompiledEffect> effect(library ? Vision::Shaders.CreateEffect(StarBackground::EffectName, library) : nullptr);
  VSmartPtr<VCompiledTechnique> technique(effect ? effect->GetDefaultTechnique() : nullptr);
  if (!technique) hkvLog::Warning("%s", effectWarning);
  return technique;
}

// The texture and technique are loaded here, but there is no mesh to draw until generate runs.
StarBackground::StarBackground(QuillBase::GameStateMachine* machine) : QuillBase::GameStateHolder(machine) {
  mTexture = Vision::TextureManager.Load2DTexture(TexturePath);
  mTechnique = loadStarTechnique(
      "Shader lib file for star background could not be loaded (file \"Shader\\quill_basic.ShaderLib\")",
      "Shader effect for star background could not be created");
  Vision::Callbacks.OnRenderHook.RegisterCallback(this);
  // Galaxy travel gives 1 and any other state falls back to 0; only 0 draws.
  addRule(Bits::Of({QuillBase::GameState::GalaxyTravelViewe}), 1, false);
  fallback = 0;
}

StarBackground::~StarBackground() { Vision::Callbacks.OnRenderHook.DeregisterCallback(this); }

int StarBackground::onStateChanged(int value) {
  mStateValue = value;
  return value;
}

void StarBackground::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vision::Callbacks.OnRenderHook) return;
  // Draws only at the sky entry of the render hook.
  if (mStateValue != 0 || static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntryConst != VRH_SKY) return;
  render();
}

void StarBackground::generate(std::uint32_t seed, int starCount, int clusterCount, int nebulaCount,
                              std::uint32_t colourA, std::uint32_t colourB) {
  starCount = std::max(starCount, 0);
  clusterCount = std::max(clusterCount, 0);
  // Every nebula takes a cell of its own; more than there are cells would never find a free one.
  nebulaCount = std::clamp(nebulaCount, 0, NebulaCells);
  QuillBase::QuillRandom random(seed);
  // The three sub-seeds come first, then the noise offsets, all from the same generator.
  const std::uint32_t starSeed = random.nextUInt();
  const std::uint32_t clusterSeed = random.nextUInt();
  const std::uint32_t nebulaSeed = random.nextUInt();

  SkyGrid grid;
  // All rows weigh 3.0, so each row is equally likely. Columns are weighted by simplex noise plus
  // 1.
  for (int i = 0; i < Rows; ++i) grid.rows.addWeight(3.0f);
  // The offsets pick a different patch of the noise field per seed. Neighbouring cells sample 0.1
  // apart, so column weights change smoothly across the sky.
  const float offA = nextF(random) * 9999.0f;
  const float offB = nextF(random) * 9999.0f;
  for (int i = 0; i < Rows; ++i) {
    auto& row = grid.columns[static_cast<std::size_t>(i)];
    row = QuillBase::WeightedRandomPicker<Columns>(0);
    for (int j = 0; j < Columns; ++j)
      row.addWeight(SimplexNoise::noise2(static_cast<float>(j) * 0.1f + offA, static_cast<float>(i) * 0.1f + offB) + 1.0f);
  }

  // One buffer holds every sprite, and out advances six vertices per sprite.
  const int sprites = starCount + clusterCount + nebulaCount;
  mMeshBuffer = makeSpriteBuffer(sprites);
  mPrimitiveCount = sprites * 2;
  VisMBSimpleVertex_t* out = mMeshBuffer->LockVertices();
  hkvMat3 rotation;

  random.seed(starSeed);
  for (int n = 0; n < starCount; ++n, out += 6) {
    float azimuth = 0.0f, elevation = 0.0f;
    grid.place(random, azimuth, elevation);
    const float size = nextF(random) * 0.0009999999f + 0.0005f;
    const std::uint32_t cell = random.nextUInt() % 9u;
    const std::uint32_t grey = 200u + random.nextUInt() % 56u;
    // The cell index 0–8 picks a 1/24 cell in the 3×3 block at 0.875. For example, cell 5 gives u
    // = 2/24 + 0.875 and v = 1/24 + 0.875.
    const float ua = static_cast<float>(cell % 3u) / 24.0f + 0.875f;
    const float va = static_cast<float>(cell / 3u) / 24.0f + 0.875f;
    hkvEulerUtil::ConvertEulerToMat3_Rad(elevation * DegToRad, 0.0f, azimuth * DegToRad, 0, rotation);
    writeSphereSprite(out, rotation, size, 0xFF000000u | (grey << 16) | (grey << 8) | grey, ua, va, ua + Cell9,
                      va + Cell9);
  }

  random.seed(clusterSeed);
  for (int n = 0; n < clusterCount; ++n, out += 6) {
    float azimuth = 0.0f, elevation = 0.0f;
    grid.place(random, azimuth, elevation);
    const float size = nextF(random) * 0.19999999f + 0.25f;
    const float spin = nextF(random) * 360.0f;
    const std::uint32_t cell = random.nextUInt() % 7u;
    const float brightness = (nextF(random) + 1.0f) * 0.5f;
    // The draw picks colourA when above 0.2 and colourB otherwise, then dims it by the brightness
    // draw to between 0.5 and 1.
    const std::uint32_t colour = scaleColour(nextF(random) > 0.2f ? colourA : colourB, brightness);
    // Cells 0–6 lie in rows 2 and 3 of a 4×4 quarter grid. For example, cell 5 gives u = 0.25 and
    // v = 0.75.
    const float ua = static_cast<float>(cell % 4u) * 0.25f;
    const float va = static_cast<float>(cell / 4u + 2u) * 0.25f;
    hkvEulerUtil::ConvertEulerToMat3_Rad(elevation * DegToRad, spin * DegToRad, azimuth * DegToRad, 0, rotation);
    writeSphereSprite(out, rotation, size, colour, ua, va, ua + 0.25f, va + 0.25f);
  }

  random.seed(nebulaSeed);
  // Each row has one 32-bit mask of cells already holding a nebula. The loop below redraws row and
  // column until it finds a free cell.
  std::uint32_t occupied[Rows] = {};
  for (int n = 0; n < nebulaCount; ++n, out += 6) {
    std::uint32_t row = 0, column = 0;
    do {
      row = random.nextUInt() % 6u;
      column = random.nextUInt() & 31u;
    } while (occupied[row] & (1u << column));
    // Nebula cells step 5.625° across and 8.75° up, half the star grid's step, with the same
    // ±11.25° and ±17.5° jitter.
    const float azimuth = (2.0f * nextF(random) - 1.0f) * 11.25f + static_cast<float>(column) * 5.625f;
    const float elevation = (2.0f * nextF(random) - 1.0f) * 17.5f + static_cast<float>(row) * 8.75f - 75.0f;
    const float size = nextF(random) * 0.11500001f + 0.035f;
    const float spin = nextF(random) * 360.0f;
    const std::uint32_t sprite = random.nextUInt() % 8u;
    nextF(random);  // drawn and not used: later draws keep their place in the sequence
    // Channels are drawn blue, green, then red, each in 200–255, and packed with red in the high
    // byte.
    const std::uint32_t blue = 200u + random.nextUInt() % 56u;
    const std::uint32_t green = 200u + random.nextUInt() % 56u;
    const std::uint32_t red = 200u + random.nextUInt() % 56u;
    const float ua = static_cast<float>(sprite % 4u) * 0.25f;
    const float va = static_cast<float>(sprite / 4u) * 0.25f;
    hkvEulerUtil::ConvertEulerToMat3_Rad(elevation * DegToRad, spin * DegToRad, azimuth * DegToRad, 0, rotation);
    writeSphereSprite(out, rotation, size, 0xFF000000u | (red << 16) | (green << 8) | blue, ua, va, ua + 0.25f,
                      va + 0.25f);
    occupied[row] |= 1u << column;
  }
  mMeshBuffer->UnLockVertices();
}

void StarBackground::render() {
  if (!mMeshBuffer) return;
  Vision::MeshDrawing.StartPerfMarkerBracket(Marker);
  VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  float nearPlane = 0.0f, farPlane = 0.0f;
  context->GetClipPlanes(nearPlane, farPlane);
  // The unit sphere is scaled to the midpoint of the near and far planes and centred on the
  // camera, so the sky stays inside the clip range and moves with the view.
  const float scale = (nearPlane + farPlane) * 0.5f;
  const hkvMat4 world = hkvMat4::ScaleTranslation(scale, context->GetCamera()->GetPosition());

  VisViewport viewport;
  float depthNear = 0.0f, depthFar = 1.0f;
  Vision::MeshDrawing.GetViewport(viewport);
  Vision::MeshDrawing.GetDepthRange(depthNear, depthFar);
  Vision::MeshDrawing.SetViewport(viewport);
  // The depth range is narrowed to start at DepthRangeNear for the sky draw; the saved viewport
  // and depth range are restored afterwards.
  Vision::MeshDrawing.SetDepthRange(DepthRangeNear, 1.0f);

  VisRenderLoopHelper_cl& helper = Vision::RenderLoopHelper;
  helper.BeginMeshRendering();
  helper.SetMeshTransformationMatrix(world);
  helper.ResetMeshStreams();
  helper.AddMeshStreams(mMeshBuffer.get(), 0xFFFFFFFFu);
  helper.BindMeshTexture(mTexture.get(), 0);
  const VCompiledShaderPass* pass = mTechnique && mTechnique->GetShaderCount() > 0 ? mTechnique->GetShader(0) : nullptr;
  helper.RenderMeshes(pass, mMeshBuffer->GetPrimitiveType(), 0, mPrimitiveCount, mMeshBuffer->GetVertexCount());
  helper.EndMeshRendering();

  Vision::MeshDrawing.SetViewport(viewport);
  Vision::MeshDrawing.SetDepthRange(depthNear, depthFar);
  Vision::MeshDrawing.EndPerfMarkerBracket();
}

}  // namespace Quill::Farlane
