/*
 * Builds the solar-system map. It draws a sky cube and a star background chosen from the system
 * seed, ten radial spokes, one orbit circle per planetary object and a shaded band over each ring
 * that is not yet researched. Planet components are created at once. Their prefab entities arrive
 * later through the async loader and are matched by list index. Camera preset transitions fade the
 * spokes and bands, and shrink or hide the sun. Finished ring research clears that ring's band.
 */
#include "presentation/SolarMap.h"

#include "presentation/AsyncPrefabLoader.h"
#include "presentation/Planet.h"
#include "host/SceneTree.h"

#include "framework/QuillRandom.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/ResearchProject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quill::Farlane {

namespace {

using Bits = QuillBase::GameStateBits;
using QuillBase::GameState;

constexpr const char* StarPaletteFiles[SolarMap::PaletteCount] = {
    "textures/starfields/paletteA.tga", "textures/starfields/paletteB.tga", "textures/starfields/paletteC.tga",
    "textures/starfields/paletteD.tga", "textures/starfields/paletteE.tga", "textures/starfields/paletteF.tga"};

// Camera presets where the sun would stand in a station room's or the tunnel's picture.
bool hidesSun(std::int32_t preset) {
  switch (preset) {
    case 3: case 4: case 5: case 6: case 7: case 10: case 12: case 13: return true;
    default: return false;
  }
}

std::uint32_t withAlpha(std::uint32_t colour, std::uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace

SolarMap::SolarMap(const SpaceScene& scene)
    : QuillBase::GameStateHolder(scene.states), mScene(scene), mStarBackground(scene.states) {
  // clang-format off
  addRule(Bits::Of({GameState::PlayerShipDocked}), 1, false);
  // Each rule pairs a combination of game states with a value. That value, or the fallback,
  // reaches onStateChanged.
  addRule(Bits::Of({GameState::PlayerShipDocked, GameState::SolarView}), 0, false);
  addRule(Bits::Of({GameState::PlayerShipFlying, GameState::SolarView}), 0, false);
  addRule(Bits::Of({GameState::PlayerShipFlying, GameState::SolarView, GameState::SpaceFight}), 1, false);
  addRule(Bits::Of({GameState::SolarView, GameState::PlayerShipDockedAtCataport}), 0, false);
  // clang-format on
  fallback = 1;
  buildSpokes();
  // Planet prefabs are requested with mPlanetRequests as context and the sun with this. clear can
  // then cancel only planet answers, and the destructor cancels both.
  mPlanetRequests.map = this;
  mCameraCallback.bind<&SolarMap::onCameraTransition>(this);
  mResearchCallback.bind<&SolarMap::onResearchFinished>(this);
  if (mScene.camera) mCameraCallback.connect(mScene.camera->presetTransitionSignal());
  if (mScene.world) mResearchCallback.connect(mScene.world->mResearchFinishedSignal);
  init();
}

SolarMap::~SolarMap() {
  if (mScene.loader) {
    mScene.loader->cancelRequests(this);
    mScene.loader->cancelRequests(&mPlanetRequests);
  }
  mResearchCallback.disconnectAll();
  mCameraCallback.disconnectAll();
  // The planets read the map's scene on every tick: they go with the map.
  clear();
}

void SolarMap::init() {
  // Guarded so that a second call neither creates another sky nor requests a second sun.
  if (mInitialised) return;
  createSky();
  for (int i = 0; i < PaletteCount; ++i)
    mStarPalettes[static_cast<std::size_t>(i)] = VisBitmap_cl::LoadBitmapFromFile(StarPaletteFiles[i]);
  mSkyPalette = VisBitmap_cl::LoadBitmapFromFile(SkyPalette);
  mInitialised = true;
  if (mScene.loader) {
    using Loaded = AsyncPrefabLoader::PrefabReady;
    const Loaded callback = Loaded::bind<&SolarMap::onPrefabLoaded>(this);
    // The sun is told apart from planet answers by SunUserValue. Planets use their index, which is
    // 0 or above.
    mScene.loader->requestPrefab(SunPrefab, hkvVec3(), hkvVec3(), callback.function, callback.context, SunUserValue);
  }
}

void SolarMap::createSky() {
  mSky = new VSky(1);
  mSky->SetSetting(VIS_SKY_NO_DEPTH_WRITE, true);
}

void SolarMap::buildSpokes() {
  for (int i = 0; i < 10; ++i) {
    // Ten steps of 0.6283185 radians (36 degrees each) go once round the circle.
    const float angle = static_cast<float>(i) * 0.6283185f;
    mSpokes.moveTo(100.0f, 0xDC646464u, 0.0f, 0.0f);
    // The start and end colours differ only in the top byte, which withAlpha treats as alpha. The
    // spoke therefore fades out along its length.
    mSpokes.lineTo(100.0f, 0x00646464u, std::cos(angle) * 100000.0f, std::sin(angle) * 100000.0f);
  }
  mSpokes.rebuild();
}

bool SolarMap::alive(const PlanetEntry& entry) const {
  // An entity that left the scene took its component with it.
  return !entry.entity || Vision::Game.Contains(entry.entity);
}

std::vector<Planet*> SolarMap::planets() const {
  std::vector<Planet*> result;
  for (const PlanetEntry& entry : mPlanets)
    if (alive(entry)) result.push_back(entry.planet);
  return result;
}

VisBaseEntity_cl* SolarMap::sunEntity() const {
  return mSunEntity && Vision::Game.Contains(mSunEntity) ? mSunEntity : nullptr;
}

void SolarMap::createPlanets() {
  FarlaneBase::GameWorld* world = mScene.world;
  if (!world) return;
  const std::vector<FarlaneBase::PlanetaryObject*> objects = world->getPlanetaryObjects();
  const FarlaneBase::ActiveSolarSystem& system = world->mActiveSolarSystem;
  // remaining counts down the planets of the current ring. When it reaches 0, the ring is complete
  // and its band is drawn.
  std::int32_t remaining = system.mRingPlanetCounts[0];
  int ring = 0;
  float previousRadius = 0.0f;
  float previousBoundary = 0.0f;
  std::uint32_t bandAlpha = 60;
  using Loaded = AsyncPrefabLoader::PrefabReady;
  const Loaded callback = Loaded::bind<&PlanetRequests::onPrefabLoaded>(&mPlanetRequests);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    FarlaneBase::PlanetaryObject* object = objects[i];
    const bool cataport = object->isCataport();
    char path[64];
    if (cataport) {
      std::snprintf(path, sizeof path, "%s", CataportIconPrefab);
    } else {
      QuillBase::QuillRandom random(object->getSeed());
      // Seeding with the object's seed picks the same prefab number, from 1 to PlanetPrefabCount,
      // for an object every time.
      std::snprintf(path, sizeof path, PlanetPrefab, static_cast<int>(random.nextUInt() % PlanetPrefabCount) + 1);
    }
    if (mScene.loader)
      mScene.loader->requestPrefab(path, hkvVec3(), hkvVec3(), callback.function, callback.context, static_cast<int>(i));

    auto* planet = new Planet(&mScene);
    planet->setPlanetaryObject(object);
    planet->orbitRing().addCircle(object->getOrbitRadius(), OrbitStartColour, OrbitEndColour, 150.0f, 80.0f, 64,
                                  QuillBase::None, 0.0f, 0.0f);
    planet->orbitRing().rebuild();
    if (!cataport) planet->setStationRecord(object->tradingStation());
    // The isLinked check keeps the planet from being connected to the camera signal twice.
    if (mScene.camera && !planet->mCameraCallback.isLinked(mScene.camera->presetTransitionSignal()))
      planet->mCameraCallback.connect(mScene.camera->presetTransitionSignal());
    mPlanets.push_back({planet, nullptr});

    if (--remaining == 0) {
      LineStripMesh& band = mRingBands[static_cast<std::size_t>(ring)];
      band.clear();
      band.rebuild();
      const float radius = object->getOrbitRadius();
      // The boundary lies halfway to the next planet's orbit. For the last planet it lies half the
      // previous gap further out. With radii 100, 200 and 300 and two planets in ring 0, the
      // boundary is 250, and the band is centred at 125 with width 250, covering 0 to 250.
      const float boundary = i + 1 < objects.size() ? radius + (objects[i + 1]->getOrbitRadius() - radius) * 0.5f
                                                     : radius + (radius - previousRadius) * 0.5f;
      if (!system.mRingResearched[static_cast<std::size_t>(ring)]) {
        const std::uint32_t colour = withAlpha(BandColour, bandAlpha);
        const float width = boundary - previousBoundary;
        band.addCircle((previousBoundary + boundary) * 0.5f, colour, colour, width, width, 96, QuillBase::None, 0.0f,
                       0.0f);
        band.mClosed = 1;
        band.rebuild();
      }
      previousBoundary = boundary;
      if (++ring < RingCount) remaining = system.mRingPlanetCounts[static_cast<std::size_t>(ring)];
      // Outer rings get stronger bands: 60 for ring 0, 90 for ring 1, 120 for ring 2.
      bandAlpha += 30;
    }
    previousRadius = object->getOrbitRadius();
  }
}

std::uint32_t SolarMap::pixelOf(VisBitmap_cl* bitmap, std::uint32_t u1, std::uint32_t u2) {
  const int width = bitmap ? static_cast<std::int16_t>(bitmap->GetWidth()) : 0;
  const int height = bitmap ? static_cast<std::int16_t>(bitmap->GetHeight()) : 0;
  if (width <= 0 || height <= 0) {
    hkvLog::Warning("Solar map palette %s is missing or empty; white is used",
                    bitmap ? bitmap->GetFilename().c_str() : "(not loaded)");
    return White;
  }
  // Coordinates wrap, so any random number is a valid pixel. With width 256, u1 = 1000 gives x =
  // 1000 % 256 = 232.
  const int x = static_cast<int>(u1 % static_cast<std::uint32_t>(width));
  const int y = static_cast<int>(u2 % static_cast<std::uint32_t>(height));
  return *bitmap->GetDataPtr(x, y);
}

void SolarMap::createBackground(std::uint32_t systemSeed) {
  // The order of draws from this generator fixes the look of every system. Adding or reordering a
  // draw changes every seed's background.
  QuillBase::QuillRandom random(systemSeed);
  const char letter = "ABC"[random.nextUInt() % 3u];
  setSkyTextures(letter);
  const std::uint32_t skyX = random.nextUInt();
  const std::uint32_t skyY = random.nextUInt();
  const std::uint32_t sky = pixelOf(mSkyPalette.get(), skyX, skyY);
  if (VSkyLayer* layer = mSky ? mSky->GetLayer(0) : nullptr)
    layer->SetColor(hkvVec4(static_cast<float>((sky >> 16) & 0xFFu) / 255.0f,
                            static_cast<float>((sky >> 8) & 0xFFu) / 255.0f, static_cast<float>(sky & 0xFFu) / 255.0f,
                            static_cast<float>(sky >> 24) / 255.0f));
  VisBitmap_cl* palette = mStarPalettes[random.nextUInt() % PaletteCount].get();
  const std::uint32_t x1 = random.nextUInt(), y1 = random.nextUInt();
  const std::uint32_t x2 = random.nextUInt(), y2 = random.nextUInt();
  // 3000 to 6000 stars, then 20 to 40 clusters and 3 to 7 nebulae below.
  const int stars = static_cast<int>(random.nextUInt() % 3001u) + 3000;
  const int clusters = static_cast<int>(random.nextUInt() % 21u) + 20;
  const int nebulae = static_cast<int>(random.nextUInt() % 5u) + 3;
  mStarBackground.generate(systemSeed, stars, clusters, nebulae, pixelOf(palette, x1, y1), pixelOf(palette, x2, y2));
}

void SolarMap::setSkyTextures(char letter) {
  mSkyLetter = letter;
  VSkyLayer* layer = mSky ? mSky->GetLayer(0) : nullptr;
  if (!layer) return;
  layer->SetMapping(VIS_SKYMAPPING_CUBEMAP);
  static constexpr const char* Faces[6] = {"right", "left", "front", "back", "top", "bottom"};
  char files[6][64];
  for (int i = 0; i < 6; ++i)
    std::snprintf(files[i], sizeof files[i], "textures/starfields/background%c_%s.tga", letter, Faces[i]);
  layer->SetCubeMapTextureFiles(files[0], files[1], files[2], files[3], files[4], files[5]);
}

void SolarMap::clear() {
  for (LineStripMesh& band : mRingBands) {
    band.clear();
    band.rebuild();
  }
  // Planet prefabs still on their way would otherwise land in the next system.
  if (mScene.loader) mScene.loader->cancelRequests(&mPlanetRequests);
  for (PlanetEntry& entry : mPlanets) {
    // A planet with no entity is owned by nothing else and is deleted here. One with an entity
    // goes when that entity is removed. One whose entity already left the scene went with it.
    if (!entry.entity)
      delete entry.planet;
    else if (Vision::Game.Contains(entry.entity))
      entry.entity->Remove();
  }
  mPlanets.clear();
}

Planet* SolarMap::findNearestPlanet(float radius, float x, float y) const {
  Planet* best = nullptr;
  // Squared distances are compared, so radius is the search limit. A planet exactly at radius, or
  // any planet when radius is 0, yields null.
  float bestDistance = radius * radius;
  for (const PlanetEntry& entry : mPlanets) {
    if (!alive(entry) || !entry.planet->planetaryObject()) continue;
    const hkvVec2& p = entry.planet->planetaryObject()->getPosition();
    const float dx = p.x - x, dy = p.y - y;
    const float distance = dx * dx + dy * dy;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = entry.planet;
    }
  }
  return best;
}

Planet* SolarMap::findPlanet(const FarlaneBase::PlanetaryObject* object) const {
  for (const PlanetEntry& entry : mPlanets)
    if (alive(entry) && entry.planet->planetaryObject() == object) return entry.planet;
  return nullptr;
}

void SolarMap::removeResearchedRingBands() {
  if (!mScene.world) return;
  for (int ring = 0; ring < RingCount; ++ring) {
    if (!mScene.world->mActiveSolarSystem.mRingResearched[static_cast<std::size_t>(ring)]) continue;
    mRingBands[static_cast<std::size_t>(ring)].clear();
    mRingBands[static_cast<std::size_t>(ring)].rebuild();
  }
}

int SolarMap::onStateChanged(int value) {
  // The sky is made active only when the state value changes.
  if (value != mStateValue) Vision::World.SetActiveSky(mSky.get());
  mStateValue = value;
  return value;
}

void SolarMap::onPrefabLoaded(VisObject3D_cl* object, const char* /*path*/, int userValue) {
  auto* entity = object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(object)
                                                                                  : nullptr;
  if (userValue >= 0) {
    // A non-entity object, a stale index or a second answer for the same planet is ignored.
    if (!entity || static_cast<std::size_t>(userValue) >= mPlanets.size()) return;
    PlanetEntry& entry = mPlanets[static_cast<std::size_t>(userValue)];
    if (entry.entity) return;
    // If AddComponent fails, entity stays null, and clear later deletes the planet itself.
    if (entity->AddComponent(entry.planet)) entry.entity = entity;
  } else if (userValue == SunUserValue) {
    mSunEntity = entity;
    if (!entity) return;
    // The sun's loaded scale is kept as the base that camera fades multiply.
    mSunScale = entity->GetScaling().x;
    setVisibleBitmaskRecursive(entity, ShownMask);
  }
}

void SolarMap::onResearchFinished(const FarlaneBase::ResearchProject* project) {
  if (!project || !mScene.world || project->type != 0) return;
  if (!(project->coordinate == mScene.world->mCurrentSolarSystem)) return;
  // Only type-0 projects of the current system whose key is a valid ring index clear a band.
  if (project->key < 0 || project->key >= RingCount) return;
  mRingBands[static_cast<std::size_t>(project->key)].clear();
  mRingBands[static_cast<std::size_t>(project->key)].rebuild();
}

void SolarMap::onCameraTransition(std::int32_t /*from*/, std::int32_t to, float progress) {
  // b stays 0 for the first half of the blend and rises to 1 over the second half. Progress 0.75
  // gives b = 0.5.
  const float b = std::max(progress - 0.5f, 0.0f) * 2.0f;
  float alpha = 0.0f;
  float fade = 0.0f;
  // Towards the solar view, alpha and sun size only grow, with fade going from 0.1 to 1. Away from
  // it they only shrink, with fade going from 1 down to 0.1.
  if (to == SolarViewPreset) {
    alpha = std::max(mSpokes.alpha(), b);
    fade = std::max(mSunFade, 0.9f * progress + 0.1f);
  } else {
    alpha = std::min(mSpokes.alpha(), 1.0f - b);
    fade = std::min(mSunFade, 1.0f - 0.9f * progress);
  }
  mSpokes.setAlpha(alpha);
  for (LineStripMesh& band : mRingBands) band.setAlpha(alpha);
  VisBaseEntity_cl* sun = sunEntity();
  if (!sun) return;
  // mSunFade only advances while the sun entity exists, so a blend without a sun leaves it
  // unchanged.
  mSunFade = fade;
  setScalingRecursive(sun, mSunScale * fade);
  setVisibleBitmaskRecursive(sun, to == SolarViewPreset || !hidesSun(to) ? ShownMask : 0u);
}

}  // namespace Quill::Farlane
