#pragma once
// The engine component (type "Planet") that makes a planet, moon or cataport-icon entity of the
// solar map follow its simulated body: its place on the orbit, its spin, its orbit ring turned so
// that the bright end sits at the body, its size as the camera leaves or enters the solar view,
// and hiding where the body would be in the way. Runs on the world clock once an entity owns it.

#include "host/SceneTree.h"
#include "presentation/LineStripMesh.h"
#include "presentation/SpaceScene.h"

#include "framework/Signal.h"

#include "Platform/engine/Vision.h"

#include <cstdint>

namespace Quill::FarlaneBase {
class PlanetaryObject;
class TradingStation;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class Planet : public IVObjectComponent {
public:
  static constexpr unsigned int ShownMask = 0xFFE88FFFu;
  static constexpr float RadToDeg = 57.29578f;
  // A planet this close to the flying ship (squared scene units, 200 units) hides in the ship view.
  static constexpr float ShipClearanceSquared = 40000.0f;
  static constexpr std::int8_t ClockPriority = 10;
  static constexpr std::int32_t SolarViewPreset = 1;

  static VType sType;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }

  // Without a scene (as the engine makes it by type name) it never runs.
  explicit Planet(const SpaceScene* scene = nullptr);
  ~Planet() override;
  Planet(const Planet&) = delete;
  Planet& operator=(const Planet&) = delete;

  void SetOwner(VisTypedEngineObject_cl* owner) override;
  bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  void update(double gameTime);
  void updateVisibility();
  void onCameraTransition(std::int32_t from, std::int32_t to, float progress);

  void setPlanetaryObject(FarlaneBase::PlanetaryObject* object) { mPlanetaryObject = object; }
  FarlaneBase::PlanetaryObject* planetaryObject() const { return mPlanetaryObject; }
  void setStationRecord(FarlaneBase::TradingStation* station) { mStationRecord = station; }
  FarlaneBase::TradingStation* stationRecord() const { return mStationRecord; }
  // Null until an entity owns the component; an entity that leaves the scene takes its components
  // with it.
  VisBaseEntity_cl* ownerEntity() const { return mOwnerEntity; }
  LineStripMesh& orbitRing() { return mOrbitRing; }
  float baseScale() const { return mBaseScale; }
  float fade() const { return mFade; }

  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, float)> mCameraCallback{0};

private:
  const SpaceScene* mScene = nullptr;
  LineStripMesh mOrbitRing;
  float mBaseScale = 1.0f;
  float mFade = 1.0f;
  FarlaneBase::PlanetaryObject* mPlanetaryObject = nullptr;
  FarlaneBase::TradingStation* mStationRecord = nullptr;
  QuillBase::Callback<void (*)(double)> mClockCallback{ClockPriority};
  VisBaseEntity_cl* mOwnerEntity = nullptr;
  VisibleBitmaskTree mShownTree;
};

}  // namespace Quill::Farlane
