/*
 * Presents a simulated planet on the entity it is attached to. Each game-time tick from the world
 * clock places and spins the entity, turns its orbit ring, picks its visibility mask from the
 * scene's states and updates the planet's ban. Camera transitions fade the orbit ring and shrink
 * or grow the model toward or away from the solar view. The planetary object must be set before
 * the owner, as SetOwner derives the base scale from it.
 */
#include "presentation/Planet.h"

#include "host/SceneTree.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>

namespace Quill::Farlane {

using QuillBase::GameState;

// The clock is connected only when scene and world exist now; the camera callback is bound but
// connected elsewhere.
Planet::Planet(const SpaceScene* scene) : mScene(scene) {
  mCameraCallback.bind<&Planet::onCameraTransition>(this);
  mClockCallback.bind<&Planet::update>(this);
  if (mScene && mScene->world) mClockCallback.connect(mScene->world->mClock.mGameTimeSignal);
}

Planet::~Planet() {
  mClockCallback.disconnectAll();
  mCameraCallback.disconnectAll();
}

void Planet::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  // A non-entity owner leaves mOwnerEntity null and skips the scaling.
  mOwnerEntity = owner && owner->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(owner)
                                                                                : nullptr;
  if (!mOwnerEntity || !mPlanetaryObject) return;
  // Base scale is display size times 6 times the entity's x scaling: size 2 at scaling 1 gives 12.
  mBaseScale = mPlanetaryObject->getDisplaySize() * 6.0f * mOwnerEntity->GetScaling().x;
  setScalingRecursive(mOwnerEntity, mBaseScale);
}

bool Planet::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return true;
  error = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
  return false;
}

void Planet::update(double gameTime) {
  VisBaseEntity_cl* entity = ownerEntity();
  if (!mPlanetaryObject || !entity) return;
  const hkvVec2 position = mPlanetaryObject->calculatePosition(gameTime);
  entity->SetPosition(hkvVec3(position.x, position.y, 0.0f));
  // The spin angle is converted from radians to degrees and used as the first Euler angle.
  entity->SetOrientation(hkvVec3(mPlanetaryObject->getSpinAngle(gameTime) * RadToDeg, 0.0f, 0.0f));
  if (mOrbitRing.meshObject()) mOrbitRing.setOrientation(mPlanetaryObject->getCurrentAngle() * RadToDeg);
  updateVisibility();
  mPlanetaryObject->updateBan(gameTime);
}

void Planet::updateVisibility() {
  VisBaseEntity_cl* entity = ownerEntity();
  if (!entity || !mScene) return;
  // The solar view always shows the planet; the other views may hide it below.
  unsigned int mask = ShownMask;
  if (!mScene->hasState(GameState::SolarView)) {
    if (mScene->hasState(GameState::PlayerShipFlying) && mScene->hasState(GameState::ShipView)) {
      VisBaseEntity_cl* ship = mScene->ship ? mScene->ship->shipModelEntity() : nullptr;
      if (ship) {
        const hkvVec3 a = entity->GetPosition();
        const hkvVec3 b = ship->GetPosition();
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        // Comparing squared distances spares a square root; a planet this close to the flying ship
        // in ship view is hidden.
        if (dx * dx + dy * dy + dz * dz <= ShipClearanceSquared) mask = 0;
      }
    }
    if (mScene->hasState(GameState::SpaceFight) || mScene->hasState(GameState::HeroView)) mask = 0;
    if (mScene->hasState(GameState::PlayerShipDockedAtCataport) && !mStationRecord) mask = 0;
  }
  mShownTree.set(entity, mask);
}

void Planet::onCameraTransition(std::int32_t /*from*/, std::int32_t to, float progress) {
  // b stays 0 in the first half of the transition and reaches 1 at the end: progress 0.75 gives
  // 0.5.
  const float b = std::max(progress - 0.5f, 0.0f) * 2.0f;
  float ringAlpha = mOrbitRing.alpha();
  float fade = mFade;
  // Toward the solar view values only rise and away from it only fall, so a repeated call never
  // reverses them: at progress 0.5, fade is at least 0.55 going in and at most 0.55 going out.
  if (to == SolarViewPreset) {
    ringAlpha = std::max(ringAlpha, b);
    fade = std::max(fade, 0.9f * progress + 0.1f);
  } else {
    ringAlpha = std::min(ringAlpha, 1.0f - b);
    fade = std::min(fade, 1.0f - 0.9f * progress);
  }
  // The ring is recoloured only when its alpha changes.
  if (ringAlpha != mOrbitRing.alpha()) mOrbitRing.setAlpha(ringAlpha);
  VisBaseEntity_cl* entity = ownerEntity();
  if (!entity) return;
  FarlaneBase::GameWorld* world = mScene ? mScene->world : nullptr;
  // The planet the player ship orbits keeps full size in every view.
  if (world && mPlanetaryObject && world->mPlayerShip.getOrbitedPlanet() == mPlanetaryObject) fade = 1.0f;
  mFade = fade;
  // The model scales with the fade, from a tenth of its base scale up to all of it.
  setScalingRecursive(entity, mBaseScale * mFade);
}

}  // namespace Quill::Farlane
