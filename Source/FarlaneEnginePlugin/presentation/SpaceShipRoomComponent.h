#pragma once
// The component on every room object and every empty socket of the player's 3-D ship. It shows
// its room's state on the room's model: light tints through two shader constants (flicker while
// damaged, dark when destroyed, alarm in a fight, the configurator's highlights), damage and dirt
// parts, supply props, the props and sounds of running activities, the room robot, and ambient
// sounds that fade with the camera's distance. A socket has no room and uses the highlights only.

#include "presentation/AnimatedValue.h"
#include "presentation/Noise.h"
#include "presentation/ShipScene.h"

#include "host/FadingSoundEvent.h"

#include "framework/Signal.h"

#include "Platform/engine/Vision.h"
#include "Platform/sound/SoundObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {
class MovementPath;
class Room;
struct ActivityDefinition;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class RobotAnimationComponent;

class SpaceShipRoomComponent : public IVObjectComponent, public IVisCallbackHandler_cl {
public:
  struct LightMode {
    enum Enum : std::int32_t {
      Normal = 0,
      Flicker = 1,
      StrongFlicker = 2,
      Dark = 3,
      Burning = 4,
      Alarm = 5,
      NotPlaceable = 6,
      Placeable = 7,
      Selected = 8
    };
  };
  struct Highlight {
    enum Enum : std::int32_t { None = 0, Selected = 1, NotPlaceable = 2, Placeable = 3 };
  };
  struct ColourPair {
    std::uint32_t diffuse;
    std::uint32_t lightmap;
  };
  static constexpr ColourPair NormalColours{0xFFFFFFFFu, 0x00FFFFFFu};
  static constexpr ColourPair DarkColours{0xC8000000u, 0x00464646u};
  static constexpr ColourPair DirtyColours{0xDC326432u, 0x00C8FFC8u};
  static constexpr ColourPair BurningColours{0xC8E1784Bu, 0x64FFC8AFu};
  static constexpr ColourPair AlarmColours{0xC8FF9696u, 0x32B45050u};
  static constexpr ColourPair NotPlaceableColours{0x64FF6464u, 0x32FFFFFFu};
  static constexpr ColourPair PlaceableColours{0x6464FF64u, 0x32FFFFFFu};
  static constexpr ColourPair SelectedColours{0x646464FFu, 0x32FFFFFFu};
  static constexpr unsigned int ShownMask = 0xFFE88FFFu;
  static constexpr int ActivitySoundFlags = 16;

  static VType sType;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }
  static IVObjectComponent* CreateDefault() { return new SpaceShipRoomComponent(); }

  SpaceShipRoomComponent();
  ~SpaceShipRoomComponent() override;
  SpaceShipRoomComponent(const SpaceShipRoomComponent&) = delete;
  SpaceShipRoomComponent& operator=(const SpaceShipRoomComponent&) = delete;

  void MessageFunction(int, void*, void*) override {}
  bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The game the component lives in; set by the ship before setRoom.
  void setScene(const ShipScene* scene) { mScene = scene; }
  // Binds the component to its room (null for a socket); once.
  void setRoom(FarlaneBase::Room* room);
  void refreshLightMode();

  void onRoomChanged(FarlaneBase::Room* room);
  void onUpdate(float dt);
  void onCameraPresetChanged(std::int32_t previous, std::int32_t current, float progress);
  void onTaskEnvironmentChanged(std::int32_t environment);
  void onSuppliesChanged(float value, float maximum);
  void onActivityStarted(const FarlaneBase::ActivityDefinition* activity);
  void onActivityEnded(const FarlaneBase::ActivityDefinition* activity);
  void onRobotStateChanged(std::int32_t state);
  void showRoom();

  // Read by the light grids and the checks.
  FarlaneBase::Room* room() const { return mRoom; }
  std::uint32_t appliedDiffuse() const { return mAppliedDiffuse; }
  std::uint32_t appliedLightmap() const { return mAppliedLightmap; }
  std::int32_t lightMode() const { return mLightMode; }
  std::int32_t damageClass() const { return mDamageClass; }
  std::int32_t dirtClass() const { return mDirtClass; }
  std::int32_t shownSupplyProps() const { return mSupplyCount; }
  bool isShown() const { return mShown != 0; }
  VisBaseEntity_cl* robotFigure() const { return mRobotObject; }
  // The room slot removes the robot figure (it hangs outside the room object) and forgets it here.
  void forgetRobotFigure();
  VCompiledShaderPass* roomPass() const { return mRoomPass.get(); }
  VCompiledShaderPass* junkPass() const { return mJunkPass.get(); }
  struct ActivitySound {
    std::unique_ptr<FadingSoundEvent> sound;
    std::string path;
    std::int32_t count = 0;
  };
  const std::vector<ActivitySound>& activitySounds() const { return mActivitySounds; }
  const std::vector<VFmodEventObject*>& ambientSounds() const { return mAmbientSounds; }

  // Configurator highlight (Highlight::Enum); call refreshLightMode after changing it.
  std::int32_t mHighlight = Highlight::None;
  AnimatedValue mPulse;

private:
  void scanParts(VisObject3D_cl* object);
  void takeRobotFigure(VisBaseEntity_cl* figure);
  void copyRoomShaderPasses(VisBaseEntity_cl* entity);
  void applyColours(std::uint32_t diffuse, std::uint32_t lightmap);
  void startMode(std::int32_t mode);
  unsigned int partMask(bool on) const;
  void applyDamageParts();
  void applyDirtParts();
  void applySupplyProps();
  void showKitchenIdle();
  void updateAmbientVolume();
  const FarlaneBase::ActivityDefinition* definitionOf(int slot) const;

  QuillBase::Callback<void (*)(float)> mClockCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mEnvironmentCallback{0};
  QuillBase::Callback<void (*)()> mFightEndedCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::ActivityDefinition*)> mActivityStartedCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::ActivityDefinition*)> mActivityEndedCallback{0};
  std::vector<ActivitySound> mActivitySounds;
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, float)> mCameraCallback{0};
  std::uint32_t mBaseLightmap = NormalColours.lightmap;
  std::uint32_t mBaseDiffuse = NormalColours.diffuse;
  std::uint32_t mAppliedLightmap = NormalColours.lightmap;
  std::uint32_t mAppliedDiffuse = NormalColours.diffuse;
  FarlaneBase::Room* mRoom = nullptr;
  std::vector<VFmodEventObject*> mAmbientSounds;
  VisBaseEntity_cl* mRobotObject = nullptr;
  VisBaseEntity_cl* mRoomObject = nullptr;
  std::uint8_t mShown = 1;
  std::int32_t mRoomDiffuseRegister = -1;
  std::int32_t mRoomLightmapRegister = -1;
  std::int32_t mJunkDiffuseRegister = -1;
  std::int32_t mJunkLightmapRegister = -1;
  VCompiledShaderPassPtr mRoomPass;
  VCompiledShaderPassPtr mJunkPass;
  std::int32_t mLightMode = LightMode::Normal;
  std::int32_t mDirtClass = 0;
  std::int32_t mDamageClass = 0;
  std::int32_t mSupplyCount = 0;
  VisBaseEntity_cl* mDirtParts[2] = {nullptr, nullptr};    // "l1", "l2"
  VisBaseEntity_cl* mDamageParts[2] = {nullptr, nullptr};  // "d1", "d2"
  VisBaseEntity_cl* mDestroyedPart = nullptr;              // "ba"
  std::vector<VisObject3D_cl*> mHiddenCandidates;
  std::vector<VisObject3D_cl*> mShownCandidates;
  std::vector<VisObject3D_cl*> mShownProps;
  std::vector<VisObject3D_cl*> mHiddenObjects;
  VisObject3D_cl* mKitchenParts[5] = {};                          // "m1", "m2", "sm", "kl", "kk"
  VisParticleEffect_cl* mKitchenEffects[2] = {nullptr, nullptr};  // "p1", "p2"
  std::vector<VisObject3D_cl*> mSupplyProps;
  VisObject3D_cl* mLoadObject = nullptr;
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomChangedCallback{0};
  QuillBase::Callback<void (*)(float, float)> mSuppliesCallback{0};
  std::uint8_t mAlarm = 0;
  FractalNoise1D mNoise;
  QuillBase::Callback<void (*)(std::uint32_t)> mRobotStateCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, float)> mRobotMotionCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::MovementPath&)> mRobotStepCallback{0};
  RobotAnimationComponent* mRobotAnimation = nullptr;
  const ShipScene* mScene = nullptr;
  bool mRegistered = false;
};

}  // namespace Quill::Farlane
