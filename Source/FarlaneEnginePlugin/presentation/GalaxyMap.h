#pragma once
// The explored galaxy for the galaxy travel view: a hexagon per known sector (a grid model) and,
// for each researched sector, a star cloud with coloured glows and one bright sprite per solar
// system. Everything comes from the game seed and the sectors' own seeds, so the same galaxy
// always looks the same. A click near a system's sprite announces that system.

#include "host/GamePresentation.h"
#include "presentation/Noise.h"
#include "presentation/SpaceScene.h"

#include "framework/GameState.h"
#include "framework/Signal.h"

#include "Platform/engine/MeshBuffer.h"
#include "Platform/engine/MeshDrawing.h"
#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>
#include <list>

namespace Quill::FarlaneBase {
struct GalaxySector;
struct ResearchProject;
struct SolarSystemRecord;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

struct InputEvent;

struct GalaxySectorView {
  static constexpr int MaxSystems = 5;
  VisMeshBufferObjectPtr cloudObject, systemsObject;
  VisMeshBufferPtr cloudBuffer, systemsBuffer;
  std::int32_t sectorX = 0, sectorY = 0;
  std::int32_t cloudPrimitives = 0, systemPrimitives = 0;
  std::int32_t systemCount = 0;
  std::array<hkvVec3, MaxSystems> systemPositions{};
};

struct GalaxyGridCell {
  std::int32_t sectorX = 0, sectorY = 0;
  VisBaseEntity_cl* entity = nullptr;
};

class GalaxyMap : public QuillBase::GameStateHolder, public GalaxyMapPresenter {
public:
  static constexpr const char* UniverseTexture = "textures/starfields/universe.tga";
  static constexpr const char* StarsTexture = "textures/starfields/galaxy_stars.tga";
  static constexpr const char* PaletteBitmap = "textures/starfields/galaxyMapPalette.tga";
  static constexpr const char* GridModel = "models/galaxy/galaxy_grid.model";
  static constexpr unsigned int GalaxyViewMask = 0x00040000u;
  static constexpr float ClickRadiusSquared = 2500.0f;
  static constexpr int PaletteSize = 16;

  // (sector x, sector y, system index, the system's record in the galaxy cache)
  using SystemSelectedSignal =
      QuillBase::Signal<void (*)(std::int32_t, std::int32_t, std::int32_t, const FarlaneBase::SolarSystemRecord*)>;

  explicit GalaxyMap(const SpaceScene& scene);
  ~GalaxyMap() override;
  GalaxyMap(const GalaxyMap&) = delete;
  GalaxyMap& operator=(const GalaxyMap&) = delete;

  // GalaxyMapPresenter: palette, noise and the first build, once the world is generated.
  void generate() override;
  // Views and cells for the sectors that have none yet.
  void build();
  void onResearchFinished(const FarlaneBase::ResearchProject* project);
  int onStateChanged(int value) override;
  void onClick(InputEvent* event);

  // The scene position of a sector's hexagon centre.
  static hkvVec3 hexagonCentre(std::int32_t x, std::int32_t y);

  const std::array<std::uint32_t, PaletteSize>& palette() const { return mPalette; }
  const GradientNoise& firstNoise() const { return mFirstNoise; }
  const std::list<GalaxySectorView>& views() const { return mViews; }
  const std::list<GalaxyGridCell>& cells() const { return mCells; }
  int stateValue() const { return mStateValue; }

  SystemSelectedSignal mSystemSelectedSignal;
  QuillBase::Callback<void (*)(const FarlaneBase::ResearchProject*)> mResearchCallback{0};

private:
  void fillView(GalaxySectorView& view, const FarlaneBase::GalaxySector& sector);
  std::uint32_t glowColour(float x, float y) const;

  SpaceScene mScene;
  GradientNoise mFirstNoise;
  GradientNoise mSecondNoise;
  std::list<GalaxySectorView> mViews;
  VTextureObjectPtr mUniverseTexture;
  VTextureObjectPtr mStarsTexture;
  VSmartPtr<VCompiledTechnique> mTechnique;
  std::list<GalaxyGridCell> mCells;
  std::array<std::uint32_t, PaletteSize> mPalette{};
  int mStateValue = 1;
  QuillBase::Callback<void (*)(InputEvent*)> mClickCallback{0};
};

// Six vertices of a square sprite of half side `size` in the x-y plane around (x, y, z).
void writeFlatSprite(VisMBSimpleVertex_t* out, float x, float y, float z, float size, std::uint32_t colour, float ua,
                     float va, float ub, float vb);

}  // namespace Quill::Farlane
