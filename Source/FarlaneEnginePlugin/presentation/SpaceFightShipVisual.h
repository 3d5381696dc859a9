#pragma once
// The enemy ship's model during a fight: loaded from the ship model's prefab in the background,
// placed and turned after the ship every frame, its "shield" child shown while the shield is up.

#include "framework/NoneValue.h"
#include "framework/Signal.h"

#include <cstdint>

class VisObject3D_cl;

namespace Quill::FarlaneBase {
class SpaceShip;
}

namespace Quill::Farlane {

class AsyncPrefabLoader;

class SpaceFightShipVisual {
public:
  static constexpr const char* ShieldKey = "shield";
  static constexpr unsigned int ShieldShown = 0xFFFFFFFFu;

  explicit SpaceFightShipVisual(AsyncPrefabLoader& loader);
  ~SpaceFightShipVisual();
  SpaceFightShipVisual(const SpaceFightShipVisual&) = delete;
  SpaceFightShipVisual& operator=(const SpaceFightShipVisual&) = delete;

  // A ship: its model is requested (it arrives with mModelReadySignal). Null: the model goes.
  void setArenaShip(FarlaneBase::SpaceShip* ship);
  void onModelLoaded(VisObject3D_cl* entity, const char* path, int userValue);
  void updatePosition(float dt);
  void onShieldStatus(std::int32_t status);

  // Runs after the frame's other listeners of the same signal.
  QuillBase::Callback<void (*)(float)> mUpdatePositionCallback{-5};
  QuillBase::Signal<void (*)(VisObject3D_cl*)> mModelReadySignal;
  FarlaneBase::SpaceShip* mShip = nullptr;
  VisObject3D_cl* mModel = nullptr;
  VisObject3D_cl* mShield = nullptr;
  QuillBase::Callback<void (*)(std::int32_t)> mShieldStatusCallback{0};
  std::int32_t mLastShieldStatus = QuillBase::None;

private:
  AsyncPrefabLoader& mLoader;
};

}  // namespace Quill::Farlane
