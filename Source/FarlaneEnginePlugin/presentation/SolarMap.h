#pragma once
// The 3-D picture of the current solar system: the sun, one entity per planetary object (planets,
// moons and the cataport) with its orbit ring, translucent bands over the rings not yet
// researched, ten faint spokes, the star background and the sky cube. Filled when the player
// arrives in a system and emptied when the player leaves; fades with the camera's transitions to
// and from the solar view.

#include "host/GamePresentation.h"
#include "presentation/LineStripMesh.h"
#include "presentation/SpaceScene.h"
#include "presentation/StarBackground.h"

#include "framework/GameState.h"

#include "Platform/engine/Sky.h"
#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {
class PlanetaryObject;
struct ResearchProject;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class Planet;

class SolarMap : public QuillBase::GameStateHolder, public SolarMapPresenter {
public:
  static constexpr const char* SunPrefab = "prefabs/planets/sun.vprefab";
  static constexpr const char* CataportIconPrefab = "prefabs/cataport/cataport_icon.vprefab";
  static constexpr const char* PlanetPrefab = "prefabs/planets/planet%i.vprefab";
  static constexpr const char* SkyPalette = "textures/starfields/skypalette.tga";
  static constexpr int PlanetPrefabCount = 26;
  static constexpr int PaletteCount = 6;
  static constexpr int SunUserValue = -10;
  static constexpr int RingCount = 3;
  static constexpr unsigned int ShownMask = 0xFFE88FFFu;
  static constexpr std::uint32_t OrbitStartColour = 0xC8449369u;
  static constexpr std::uint32_t OrbitEndColour = 0x19449369u;
  static constexpr std::uint32_t BandColour = 0x5096324Bu;
  static constexpr std::int32_t SolarViewPreset = 1;
  // Used where a palette bitmap is missing or empty.
  static constexpr std::uint32_t White = 0xFFFFFFFFu;

  explicit SolarMap(const SpaceScene& scene);
  ~SolarMap() override;
  SolarMap(const SolarMap&) = delete;
  SolarMap& operator=(const SolarMap&) = delete;

  void init();
  // SolarMapPresenter
  void createPlanets() override;
  void createBackground(std::uint32_t systemSeed) override;
  void clear() override;

  // The planet whose body is nearest to (x, y), strictly within the radius; the earlier on a tie.
  Planet* findNearestPlanet(float radius, float x, float y) const;
  Planet* findPlanet(const FarlaneBase::PlanetaryObject* object) const;
  void removeResearchedRingBands();

  int onStateChanged(int value) override;
  void onPrefabLoaded(VisObject3D_cl* object, const char* path, int userValue);
  void onResearchFinished(const FarlaneBase::ResearchProject* project);
  void onCameraTransition(std::int32_t from, std::int32_t to, float progress);

  // ---- read by the tests and the navigation screen ----
  // The planets in the order of the world's planetary objects.
  std::vector<Planet*> planets() const;
  VSky* sky() const { return mSky.get(); }
  StarBackground& starBackground() { return mStarBackground; }
  LineStripMesh& spokes() { return mSpokes; }
  LineStripMesh& ringBand(int ring) { return mRingBands[static_cast<std::size_t>(ring)]; }
  VisBaseEntity_cl* sunEntity() const;
  float sunFade() const { return mSunFade; }
  int stateValue() const { return mStateValue; }
  // What the last createBackground chose.
  char skyLetter() const { return mSkyLetter; }

private:
  // A planet with the entity that owns it (null while its prefab has not come).
  struct PlanetEntry {
    Planet* planet = nullptr;
    VisBaseEntity_cl* entity = nullptr;
  };
  // The planet requests are made in its name, so that clear can withdraw them alone.
  struct PlanetRequests {
    SolarMap* map = nullptr;
    void onPrefabLoaded(VisObject3D_cl* object, const char* path, int userValue) {
      map->onPrefabLoaded(object, path, userValue);
    }
  };

  void createSky();
  void buildSpokes();
  void setSkyTextures(char letter);
  bool alive(const PlanetEntry& entry) const;
  // The pixel (x, y) of a palette; white (with a warning) for a missing or empty one.
  static std::uint32_t pixelOf(VisBitmap_cl* bitmap, std::uint32_t u1, std::uint32_t u2);

  SpaceScene mScene;
  VSkyPtr mSky;
  StarBackground mStarBackground;
  std::array<VSmartPtr<VisBitmap_cl>, PaletteCount> mStarPalettes;
  VSmartPtr<VisBitmap_cl> mSkyPalette;
  bool mInitialised = false;
  int mStateValue = 2;
  LineStripMesh mSpokes;
  std::array<LineStripMesh, RingCount> mRingBands;
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, float)> mCameraCallback{0};
  std::vector<PlanetEntry> mPlanets;
  VisBaseEntity_cl* mSunEntity = nullptr;
  float mSunScale = 1.0f;
  float mSunFade = 1.0f;
  QuillBase::Callback<void (*)(const FarlaneBase::ResearchProject*)> mResearchCallback{0};
  PlanetRequests mPlanetRequests;
  char mSkyLetter = 0;
};

}  // namespace Quill::Farlane
