/*
 * Loads the enemy ship's model and keeps it in step with the arena ship. setArenaShip requests the
 * ship model's prefab and connects the shield status callback; when the prefab arrives,
 * onModelLoaded stores the model, announces it on mModelReadySignal and hides its "shield" child.
 * After that, each update places and turns the model after the ship, and shield reports show the
 * shield child only while the status is Raised. A null ship cancels any pending request and
 * removes the model.
 */
#include "presentation/SpaceFightShipVisual.h"

#include "presentation/AsyncPrefabLoader.h"
#include "host/SceneTree.h"

#include "Platform/engine/SceneObjects.h"
#include "simulation/ships/SpaceShip.h"

namespace Quill::Farlane {

namespace {
constexpr float DegreesPerHalfTurn = 180.0f;
constexpr float InversePi = 0.31830987f;
constexpr int NoUserValue = -1;
}  // namespace

SpaceFightShipVisual::SpaceFightShipVisual(AsyncPrefabLoader& loader) : mLoader(loader) {
  mUpdatePositionCallback.bind<&SpaceFightShipVisual::updatePosition>(this);
  mShieldStatusCallback.bind<&SpaceFightShipVisual::onShieldStatus>(this);
}

SpaceFightShipVisual::~SpaceFightShipVisual() {
  // Pending requests made with this object as owner are cancelled first, so no load finishes for a
  // visual that is gone.
  mLoader.cancelRequests(this);
  if (mModel) mModel->Remove();
}

void SpaceFightShipVisual::setArenaShip(FarlaneBase::SpaceShip* ship) {
  mShip = ship;
  if (!ship) {
    // A model still on its way for the fight just ended is not wanted any more.
    mLoader.cancelRequests(this);
    if (mModel) mModel->Remove();
    mModel = nullptr;
    mShield = nullptr;
    return;
  }
  mLoader.requestPrefab(ship->getShipModel().mPrefab.c_str(), hkvVec3(0.0f, 0.0f, 0.0f), hkvVec3(0.0f, 0.0f, 0.0f),
                        AsyncPrefabLoader::PrefabReady::bind<&SpaceFightShipVisual::onModelLoaded>(this).function,
                        this, NoUserValue);
  mShieldStatusCallback.connect(ship->mShieldStatusSignal);
}

void SpaceFightShipVisual::onModelLoaded(VisObject3D_cl* entity, const char*, int) {
  mModel = entity;
  mModelReadySignal.emit(entity);
  // The shield child starts hidden and only comes back when onShieldStatus reports a status
  // different from the last one.
  mShield = entity ? findChildByKey<VisBaseEntity_cl>(entity, ShieldKey) : nullptr;
  if (mShield) setVisibleBitmaskRecursive(mShield, 0);
}

void SpaceFightShipVisual::updatePosition(float) {
  if (!mModel || !mShip) return;
  const hkvVec2 position = mShip->getPosition(0.0f);
  mModel->SetPosition(hkvVec3(position.x, position.y, 0.0f));
  // Converts the ship's rotation from radians to degrees (times 180/pi), since SetOrientation
  // takes degrees; for example, pi/2 gives 90.
  const float heading = mShip->getRotation() * DegreesPerHalfTurn * InversePi;
  mModel->SetOrientation(hkvVec3(heading, 0.0f, 0.0f));
}

void SpaceFightShipVisual::onShieldStatus(std::int32_t status) {
  // A repeated report of the same status skips the recursive mask walk.
  if (status == mLastShieldStatus) return;
  mLastShieldStatus = status;
  if (mShield) setVisibleBitmaskRecursive(mShield, status == FarlaneBase::ShieldStatus::Raised ? ShieldShown : 0u);
}

}  // namespace Quill::Farlane
