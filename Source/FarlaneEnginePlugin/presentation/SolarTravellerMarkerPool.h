#pragma once
// The other ships of the solar system on the map: an icon per active traveller that moves with its
// ship, and its planned flight as a line while the player highlights it or it is a pirate coming
// for the player. A fixed pool of records: one is taken when a traveller becomes active and given
// back when it leaves.

#include "presentation/LineStripMesh.h"
#include "presentation/SpaceScene.h"

#include "framework/Signal.h"

#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>
#include <list>

namespace Quill::FarlaneBase {
class SolarTraveller;
}

namespace Quill::Farlane {

class SolarTravellerMarker {
public:
  static constexpr float IconScale = 2000.0f;
  static constexpr float FadeStep = 1.0f / 60.0f;

  SolarTravellerMarker() = default;
  ~SolarTravellerMarker() { removeIcon(); }
  SolarTravellerMarker(const SolarTravellerMarker&) = delete;
  SolarTravellerMarker& operator=(const SolarTravellerMarker&) = delete;

  void attach(FarlaneBase::SolarTraveller* traveller);
  void update();
  void show();
  void updateTrajectoryAlpha();
  // Back to a free record: no icon, no traveller, the flags and the last duration 0. The line
  // keeps its points.
  void release();
  void removeIcon();
  VisBaseEntity_cl* iconEntity() const;

  SolarTravellerMarker* next = nullptr;
  VisBaseEntity_cl* icon = nullptr;
  double lastDuration = 0.0;
  TrajectoryLineMesh line;
  FarlaneBase::SolarTraveller* traveller = nullptr;
  std::uint8_t shown = 0;
  std::uint8_t hovered = 0;
  std::uint8_t intercepting = 0;

private:
  // At the traveller's position, pointing where it flies.
  void placeIcon(VisBaseEntity_cl& entity) const;

  // The icon last found in the scene and the scene's removal count then: asked every frame, the
  // scene is searched again only after something was deleted.
  mutable const VisBaseEntity_cl* mIconFound = nullptr;
  mutable unsigned long mIconFoundAt = 0;
};

class SolarTravellerMarkerPool {
public:
  static constexpr int RecordCount = 100;
  static constexpr std::int32_t SolarViewPreset = 1;

  explicit SolarTravellerMarkerPool(const SpaceScene& scene);
  ~SolarTravellerMarkerPool();
  SolarTravellerMarkerPool(const SolarTravellerMarkerPool&) = delete;
  SolarTravellerMarkerPool& operator=(const SolarTravellerMarkerPool&) = delete;

  // When a system has been entered, after the solar map was filled.
  void connectSignals();
  // When the player has left a system: every record goes back to the free list.
  void clear();
  void onTravellerActivated(FarlaneBase::SolarTraveller* traveller);
  void onTravellerDeactivated(FarlaneBase::SolarTraveller* traveller);
  void updateAll(double gameTime);
  void onCameraTransition(std::int32_t from, std::int32_t to, float progress);
  // The active record whose traveller is nearest to (x, y), strictly within the radius; the
  // earlier on a tie.
  SolarTravellerMarker* findNearestMarker(float radius, float x, float y) const;

  const std::list<SolarTravellerMarker*>& active() const { return mActive; }
  SolarTravellerMarker* freeHead() const { return mFreeHead; }
  int freeCount() const;

private:
  SpaceScene mScene;
  SolarTravellerMarker* mFreeHead = nullptr;
  std::array<SolarTravellerMarker, RecordCount> mRecords;
  std::list<SolarTravellerMarker*> mActive;
  QuillBase::Callback<void (*)(double)> mClockCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, float)> mCameraCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::SolarTraveller*)> mActivatedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::SolarTraveller*)> mDeactivatedCallback{0};
};

}  // namespace Quill::Farlane
