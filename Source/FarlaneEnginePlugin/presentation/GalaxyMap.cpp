/*
 * Draws the galaxy map from the game world's galaxy cache. generate fills a colour palette from a
 * bitmap and the game seed, seeds two noise fields, and then calls build. Each build adds what is
 * missing for every sector. An available sector gets a grid entity, and a researched sector gets
 * two sprite mesh objects: a star cloud and its systems. Repeated builds therefore only add
 * sectors whose state has advanced. fillView writes those sprites from the sector's own seed.
 * onClick projects the stored system positions to the screen and emits the nearest one, but only
 * while the state value set through onStateChanged is 0.
 */
#include "presentation/GalaxyMap.h"

#include "host/InputManager.h"
#include "presentation/StarBackground.h"

#include "framework/QuillRandom.h"
#include "simulation/world/GalaxyCache.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/ResearchProject.h"

#include <algorithm>
#include <cmath>

namespace Quill::Farlane {

namespace {

using Bits = QuillBase::GameStateBits;
// Texture width of one star cell: three cells of 1/24 span 0.875 to 1.0 in both u and v.
constexpr float Cell9 = 1.0f / 24.0f;
// The square root of 3 over 2, the row spacing of the hexagon grid.
constexpr float HalfRoot3 = 0.8660254f;

float nextF(QuillBase::QuillRandom& random) { return static_cast<float>(random.nextFloat()); }

}  // namespace

// Writes two triangles, corners (0,1,2) and (0,2,3). Corner 0 is top left, 1 bottom left, 2 bottom
// right and 3 top right; u runs ua to ub left to right and v runs va at the top to vb at the
// bottom. Callers advance out by six per sprite.
void writeFlatSprite(VisMBSimpleVertex_t* out, float x, float y, float z, float size, std::uint32_t colour, float ua,
                     float va, float ub, float vb) {
  const float cx[4] = {-size, -size, size, size};
  const float cy[4] = {size, -size, -size, size};
  const float u[4] = {ua, ua, ub, ub};
  const float v[4] = {va, vb, vb, va};
  static constexpr int Order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) {
    const int c = Order[i];
    out[i].pos[0] = x + cx[c];
    out[i].pos[1] = y + cy[c];
    out[i].pos[2] = z;
    out[i].color = colour;
    out[i].texcoord0[0] = u[c];
    out[i].texcoord0[1] = v[c];
  }
}

// Columns are 0.75 apart, and each column is shifted half a row: (1,0) gives (0.75, 0.433, 0) and
// (0,1) gives (0, 0.866, 0).
hkvVec3 GalaxyMap::hexagonCentre(std::int32_t x, std::int32_t y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  return {0.75f * fx, (0.5f * fx + fy) * HalfRoot3, 0.0f};
}

GalaxyMap::GalaxyMap(const SpaceScene& scene) : QuillBase::GameStateHolder(scene.states), mScene(scene) {
  mUniverseTexture = Vision::TextureManager.Load2DTexture(UniverseTexture);
  mStarsTexture = Vision::TextureManager.Load2DTexture(StarsTexture);
  mTechnique = loadStarTechnique(
      "Shader lib file for galaxy map could not be loaded (file \"Shader\\quill_basic.ShaderLib\")",
      "Shader effect for galaxy map could not be created");
  // Clicks are connected only when the scene provides a click signal; the research callback is
  // bound but left unconnected here.
  mClickCallback.bind<&GalaxyMap::onClick>(this);
  if (mScene.clicks) mClickCallback.connect(*mScene.clicks);
  mResearchCallback.bind<&GalaxyMap::onResearchFinished>(this);
  // The single rule maps the galaxy travel view to 0, and the fallback gives 1 in every other
  // state; onClick acts only on 0.
  addRule(Bits::Of({QuillBase::GameState::GalaxyTravelViewe}), 0, false);
  fallback = 1;
}

GalaxyMap::~GalaxyMap() {
  mClickCallback.disconnectAll();
  mResearchCallback.disconnectAll();
  // The views' objects leave the scene with their last reference.
  for (GalaxySectorView& view : mViews) {
    if (view.cloudObject) view.cloudObject->RemoveAllMeshBuffers();
    if (view.systemsObject) view.systemsObject->RemoveAllMeshBuffers();
  }
}

// Stores the rule's value: 0 in the galaxy travel view, 1 otherwise (and 1 before the first call).
int GalaxyMap::onStateChanged(int value) {
  mStateValue = value;
  return value;
}

void GalaxyMap::generate() {
  FarlaneBase::GameWorld* world = mScene.world;
  if (!world) return;
  VSmartPtr<VisBitmap_cl> bitmap(VisBitmap_cl::LoadBitmapFromFile(PaletteBitmap));
  // The sides pass through int16_t, so a side of 32768 or more wraps and can count as missing.
  const int width = bitmap ? static_cast<std::int16_t>(bitmap->GetWidth()) : 0;
  const int height = bitmap ? static_cast<std::int16_t>(bitmap->GetHeight()) : 0;
  if (width <= 0 || height <= 0) hkvLog::Warning("Galaxy map palette %s is missing or empty; white is used", PaletteBitmap);
  // Seeded from the game seed, so the palette is the same each time this game is generated.
  QuillBase::QuillRandom random(world->mGameSeed);
  for (int i = 0; i < PaletteSize; ++i) {
    // Both values are drawn even without a bitmap, so the sequence stays fixed. ub picks the row
    // and u2 the column; for example, width 64 and u2 = 130 gives column 2.
    const std::uint32_t ub = random.nextUInt();
    const std::uint32_t u2 = random.nextUInt();
    mPalette[static_cast<std::size_t>(i)] =
        width > 0 && height > 0
            ? *bitmap->GetDataPtr(static_cast<int>(u2 % static_cast<std::uint32_t>(width)),
                                  static_cast<int>(ub % static_cast<std::uint32_t>(height)))
            : 0xFFFFFFFFu;
  }
  // Different seeds keep the two noise fields apart.
  mFirstNoise.initialise(world->mGameSeed);
  mSecondNoise.initialise(world->mGameSeed + 1u);
  // Runs after the palette and noise are ready, since fillView reads both.
  build();
}

void GalaxyMap::build() {
  FarlaneBase::GameWorld* world = mScene.world;
  if (!world) return;
  for (const FarlaneBase::GalaxySector& sector : world->mGalaxyCache) {
    const hkvVec3 centre = hexagonCentre(sector.x, sector.y);
    const auto sameSector = [&](const auto& item) { return item.sectorX == sector.x && item.sectorY == sector.y; };
    // A view is made only once per sector, and only after the sector is researched.
    if (sector.state == FarlaneBase::ResearchState::Researched && std::none_of(mViews.begin(), mViews.end(), sameSector)) {
      GalaxySectorView& view = mViews.emplace_back();
      view.sectorX = sector.x;
      view.sectorY = sector.y;
      fillView(view, sector);
      // A missing texture leaves an empty filename.
      view.cloudBuffer->SetBaseTexture(mUniverseTexture ? mUniverseTexture->GetFilename().c_str() : "");
      view.systemsBuffer->SetBaseTexture(mStarsTexture ? mStarsTexture->GetFilename().c_str() : "");
      view.cloudObject = VisMeshBufferObject_cl::Create(view.cloudBuffer.get());
      view.systemsObject = VisMeshBufferObject_cl::Create(view.systemsBuffer.get());
      view.cloudObject->SetObjectKey("galaxy_cloud");
      view.systemsObject->SetObjectKey("galaxy_systems");
      // Both objects are placed at the hexagon centre, so the sprite coordinates written by
      // fillView are local to it.
      for (VisMeshBufferObject_cl* object : {view.cloudObject.get(), view.systemsObject.get()}) {
        object->SetTechnique(mTechnique.get());
        object->SetPosition(centre);
        object->SetVisibleBitmask(GalaxyViewMask);
      }
    }
    // Every sector except NotAvailable gets one grid cell, including ones not yet researched.
    if (sector.state != FarlaneBase::ResearchState::NotAvailable &&
        std::none_of(mCells.begin(), mCells.end(), sameSector)) {
      VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", centre, GridModel);
      mCells.push_back({sector.x, sector.y, entity});
    }
  }
}

// The second noise field, sampled at the world position, is turned into a palette position v. i is
// its integer part, clamped to 0..PaletteSize-2 so i+1 stays in range, and w is the fraction. For
// example, v = 3.25 gives i = 3, w = 0.25, and channel bytes 200 and 100 mix to 175.
std::uint32_t GalaxyMap::glowColour(float x, float y) const {
  const float v = (mSecondNoise.noise3(x * 0.5555556f, y * 0.5555556f, 0.0f) + 1.0f) * 0.5f * 14.0f;
  const int i = std::clamp(static_cast<int>(v), 0, PaletteSize - 2);
  const float w = std::clamp(v - static_cast<float>(i), 0.0f, 1.0f);
  const std::uint32_t a = mPalette[static_cast<std::size_t>(i)];
  const std::uint32_t b = mPalette[static_cast<std::size_t>(i) + 1];
  std::uint32_t colour = 0;
  // All four bytes, alpha included, are blended the same way and truncated.
  for (int shift = 0; shift < 32; shift += 8) {
    const float mixed = static_cast<float>((a >> shift) & 0xFFu) * (1.0f - w) + static_cast<float>((b >> shift) & 0xFFu) * w;
    colour |= (static_cast<std::uint32_t>(mixed) & 0xFFu) << shift;
  }
  return colour;
}

// One stream from the sector seed gives three sub-seeds. The star, glow and system loops then each
// restart from their own seed and do not depend on how many draws the earlier loops took.
void GalaxyMap::fillView(GalaxySectorView& view, const FarlaneBase::GalaxySector& sector) {
  const hkvVec3 centre = hexagonCentre(sector.x, sector.y);
  QuillBase::QuillRandom random(sector.seed);
  const std::uint32_t starSeed = random.nextUInt();
  const std::uint32_t glowSeed = random.nextUInt();
  const std::uint32_t systemSeed = random.nextUInt();
  // 1000 to 1500 stars and 10 to 15 glows per sector.
  const int stars = static_cast<int>(random.nextUInt() % 501u) + 1000;
  const int glows = static_cast<int>(random.nextUInt() % 6u) + 10;
  // Clamped to 0..MaxSystems so the systemPositions array and the sector's systems are not
  // overrun.
  const int systems = std::clamp(sector.count, 0, GalaxySectorView::MaxSystems);
  // One cloud buffer holds the stars followed by the glows; out carries on from the star loop into
  // the glow loop.
  view.cloudBuffer = makeSpriteBuffer(stars + glows);
  view.systemsBuffer = makeSpriteBuffer(systems);
  // Two triangles per sprite.
  view.cloudPrimitives = 2 * (stars + glows);
  view.systemPrimitives = 2 * systems;
  view.systemCount = systems;

  VisMBSimpleVertex_t* out = view.cloudBuffer->LockVertices();
  random.seed(starSeed);
  for (int n = 0; n < stars; ++n, out += 6) {
    const QuillBase::RandomPoint2 p = random.nextPointInCircle(0.5f);
    const float z = nextF(random) * 1.8f;
    const float size = nextF(random) * 0.0010000002f + 0.0025f;
    // Sampling at the world position (centre plus offset) lets neighbouring sectors share one
    // continuous brightness field.
    const float brightness =
        mFirstNoise.noise3((centre.x + p.x) * 8.0f, (centre.y + p.y) * 8.0f, z * 8.0f) * 0.75f + 0.25f;
    const std::uint32_t grey = static_cast<std::uint32_t>(static_cast<int>(brightness * 255.0f)) & 0xFFu;
    // Cell 0..8 picks a square in the 3x3 block; for example, cell 5 is column 2, row 1, giving ua
    // ≈ 0.958 and va ≈ 0.917.
    const std::uint32_t cell = random.nextUInt() % 9u;
    const float ua = static_cast<float>(cell % 3u) / 24.0f + 0.875f;
    const float va = static_cast<float>(cell / 3u) / 24.0f + 0.875f;
    // Opaque grey: alpha 0xFF and the same byte in the three colour channels.
    writeFlatSprite(out, p.x, p.y, z, size, 0xFF000000u | (grey << 16) | (grey << 8) | grey, ua, va, ua + Cell9,
                    va + Cell9);
  }
  random.seed(glowSeed);
  for (int n = 0; n < glows; ++n, out += 6) {
    const QuillBase::RandomPoint2 p = random.nextPointInCircle(0.4f);
    const float z = nextF(random) * 1.8f;
    const float size = nextF(random) * 0.24999999f + 0.2f;
    // Glow colour comes from the world position, like the star brightness.
    const std::uint32_t colour = glowColour(p.x + centre.x, p.y + centre.y);
    // Cell 0..6 in a four-wide grid starting at row 2; for example, cell 5 gives ua = 0.25, va =
    // 0.75.
    const std::uint32_t cell = random.nextUInt() % 7u;
    const float ua = static_cast<float>(cell % 4u) * 0.25f;
    const float va = static_cast<float>(cell / 4u + 2u) * 0.25f;
    writeFlatSprite(out, p.x, p.y, z, size, colour, ua, va, ua + 0.25f, va + 0.25f);
  }
  view.cloudBuffer->UnLockVertices();

  out = view.systemsBuffer->LockVertices();
  random.seed(systemSeed);
  for (int n = 0; n < systems; ++n, out += 6) {
    // The sector must hold at least `systems` records.
    const FarlaneBase::SolarSystemRecord& system = sector.systems[static_cast<std::size_t>(n)];
    // Polar placement at half the record's radius; height comes from the system size.
    const float x = system.radius * std::cos(system.angle) * 0.5f;
    const float y = system.radius * std::sin(system.angle) * 0.5f;
    const float z = system.size * 1.8f;
    // Stored in world coordinates for click projection, while the vertex itself stays local to the
    // centre.
    view.systemPositions[static_cast<std::size_t>(n)] = hkvVec3(centre.x + x, centre.y + y, z);
    // Cell 0..15 can be any square of the 4x4 grid.
    const std::uint32_t cell = random.nextUInt() % 16u;
    const float size = (nextF(random) + 1.0f) * 0.05f;
    const float ua = static_cast<float>(cell % 4u) * 0.25f;
    const float va = static_cast<float>(cell / 4u) * 0.25f;
    writeFlatSprite(out, x, y, z, size, 0xFFFFFFFFu, ua, va, ua + 0.25f, va + 0.25f);
  }
  view.systemsBuffer->UnLockVertices();
}

void GalaxyMap::onResearchFinished(const FarlaneBase::ResearchProject* project) {
  // Only projects of type 1 rebuild; build then adds views for sectors researched since.
  if (project && project->type == 1) build();
}

void GalaxyMap::onClick(InputEvent* event) {
  if (mStateValue != 0 || !event) return;
  // Starting at ClickRadiusSquared, a system wins only if its projected point is closer than its
  // square root (50 for 2500). Because the test is strict, the first of equal distances keeps the
  // win.
  float best = ClickRadiusSquared;
  const GalaxySectorView* bestView = nullptr;
  int bestSystem = -1;
  for (const GalaxySectorView& view : mViews) {
    for (int i = 0; i < view.systemCount; ++i) {
      float x = 0.0f, y = 0.0f;
      // Points behind the camera are projected (mirrored) and count like any other.
      if (!Vision::Project2D(view.systemPositions[static_cast<std::size_t>(i)], x, y)) continue;
      const float dx = x - event->x, dy = y - event->y;
      const float distance = dx * dx + dy * dy;
      if (distance < best) {
        best = distance;
        bestView = &view;
        bestSystem = i;
      }
    }
  }
  if (!bestView || !mScene.world) return;
  // The sector is looked up again so the emitted record points into the cache itself.
  const FarlaneBase::GalaxySector* sector = mScene.world->mGalaxyCache.find(bestView->sectorX, bestView->sectorY);
  if (!sector) return;
  mSystemSelectedSignal.emit(bestView->sectorX, bestView->sectorY, bestSystem,
                             &sector->systems[static_cast<std::size_t>(bestSystem)]);
}

}  // namespace Quill::Farlane
