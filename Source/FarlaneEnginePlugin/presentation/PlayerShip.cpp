// The player ship: construction, binding, the hull model, placement, docking, the hyper tube,
// clicks and the camera. Rooms, sockets and light grids are in PlayerShipRooms.cpp; hull colours,
// effects, boxes and passengers in PlayerShipDressing.cpp.
#include "presentation/PlayerShip.h"

#include "presentation/AnimationComponents.h"
#include "presentation/AsyncPrefabLoader.h"
#include "presentation/BubbleComponent.h"
#include "host/SceneTree.h"
#include "presentation/SpaceShipRoomComponent.h"

#include "host/Game.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Renderer.h"

#include <cmath>
#include <cstring>

namespace Quill::Farlane {

using FarlaneBase::SpaceShip;

namespace {
// Turns the simulated ship's rotation, which is in radians, into the degrees that SetOrientation
// takes.
constexpr float RadToDeg = 180.0f / 3.14159265358979f;

hkvVec3 sub(const hkvVec3& a, const hkvVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const hkvVec3& a, const hkvVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Reads column c of the rotation matrix. toShipPlane and hitShipPlane use it as the model's local
// axis c expressed in world space.
hkvVec3 column(const hkvMat3& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

// Lets connectGame pass fight signals that may be null; a null signal leaves its callback
// unconnected.
template <class Callback, class Signal> void connectIf(Callback& callback, Signal* signal) {
  if (signal) callback.connect(*signal);
}

// A passenger figure's mood bubble, which hangs on the ship model rather than on the figure.
BubbleComponent* bubbleOf(VisBaseEntity_cl* body) {
  // A null body gives null, so the callers in setShip and onShipModelLoaded need no separate
  // check.
  return body ? static_cast<BubbleComponent*>(body->GetComponentOfType(BubbleComponent::GetClassTypeId())) : nullptr;
}
}  // namespace

// Each callback is bound to this object before anything connects it. Nothing fires until
// connectGame and setShip connect the signals.
PlayerShip::PlayerShip(const ShipScene& scene) : mScene(scene) {
  mClockCallback.bind<&PlayerShip::onClockUpdate>(this);
  mRoomAddedCallback.bind<&PlayerShip::onRoomAdded>(this);
  mRoomRemovedCallback.bind<&PlayerShip::onRoomRemoved>(this);
  mRoomReplacedCallback.bind<&PlayerShip::onRoomReplaced>(this);
  mRoomMovedCallback.bind<&PlayerShip::onRoomMoved>(this);
  // The raw delegates need a lambda with no captures. The object travels through the context
  // pointer, which is why each such block also sets delegate.context.
  mCargoCallback.delegate.function = [](void* self, const FarlaneBase::Player::CargoList*) {
    static_cast<PlayerShip*>(self)->updateCargoBoxes();
  };
  mCargoCallback.delegate.context = this;
  mCameraCallback.bind<&PlayerShip::onCameraPresetChanged>(this);
  mClickCallback.bind<&PlayerShip::pickAtScreenPosition>(this);
  mCharacterRemovedCallback.bind<&PlayerShip::unregisterCharacter>(this);
  mPassengerAddedCallback.bind<&PlayerShip::onPassengerAdded>(this);
  mPassengerRemovedCallback.bind<&PlayerShip::onPassengerRemoved>(this);
  mPassengerStateCallback.bind<&PlayerShip::setPassengersVisible>(this);
  mEnteredOrbitCallback.delegate.function = [](void* self, FarlaneBase::PlanetaryObject*) {
    auto* ship = static_cast<PlayerShip*>(self);
    ship->updateThrusterEffects(false);
    // Fades out, then drops its points.
    ship->mTrajectoryLine.mTargetAlpha = 0.0f;
    ship->mTrajectoryLine.mClearWhenFaded = 1;
  };
  mEnteredOrbitCallback.delegate.context = this;
  mLeftOrbitCallback.bind<&PlayerShip::onLeftOrbit>(this);
  mTrajectoryCallback.delegate.function = [](void* self, const FarlaneBase::Trajectory* trajectory) {
    auto* ship = static_cast<PlayerShip*>(self);
    // The new path is drawn and faded in, but it is faded straight back out unless the camera sits
    // in preset 1. onCameraPresetChanged fades it in again when that preset is reached.
    ship->showTrajectory(trajectory, true);
    if (!ship->mScene.camera || ship->mScene.camera->currentPreset() != 1) ship->mTrajectoryLine.mTargetAlpha = 0.0f;
  };
  mTrajectoryCallback.delegate.context = this;
  mFightStartedCallback.delegate.function = [](void* self) {
    auto* ship = static_cast<PlayerShip*>(self);
    ship->mTrajectoryLine.clear();
  };
  mFightStartedCallback.delegate.context = this;
  mFightEndedCallback.delegate.function = [](void* self) {
    auto* ship = static_cast<PlayerShip*>(self);
    // Without a shield part in the model, the shield status is also left unchanged.
    if (!ship->mShield) return;
    ship->mShieldStatus = 3;
    setVisibleBitmaskRecursive(ship->mShield, 0);
  };
  mFightEndedCallback.delegate.context = this;
  mAmmunitionCallback.bind<&PlayerShip::updateAmmoBoxes>(this);
  mRoomAmmoCallback.bind<&PlayerShip::onRoomAmmoChanged>(this);
  mShieldCallback.bind<&PlayerShip::onShieldStatus>(this);

  // The two colours of each pair differ only in their top byte.
  mTrajectoryLine.mFlightStartColour = 0x32D7F8D8u;
  mTrajectoryLine.mFlightEndColour = 0xDCD7F8D8u;
  mTrajectoryLine.mTargetPathStartColour = 0x325A7669u;
  mTrajectoryLine.mTargetPathEndColour = 0xDC5A7669u;

  mIcon = Game::spawnPrefab(IconPrefab, hkvVec3(), hkvVec3(), nullptr);
  // The icon spawns at the origin. onClockUpdate moves it to the ship's position and heading on
  // each tick.
  if (mIcon) mIcon->SetScaling(2000.0f);

  std::string error;
  // A missing add-on table is only logged, and construction goes on without it.
  if (!mAddOns.load(RoomAddOnTable::FileName, error)) hkvLog::Error("Room add-ons not loaded: %s", error.c_str());

  // OnHandleCallback filters by sender, so registering for both events is all it needs. The
  // destructor deregisters from both.
  Vision::Callbacks.OnInvalidateShaders.RegisterCallback(this);
  Vision::Callbacks.OnRebuildShaders.RegisterCallback(this);
}

PlayerShip::~PlayerShip() {
  Vision::Callbacks.OnInvalidateShaders.DeregisterCallback(this);
  Vision::Callbacks.OnRebuildShaders.DeregisterCallback(this);
  // Prefabs still on their way must not reach the slots or the ship.
  if (mScene.loader) {
    // Requests are cancelled both under this object, which covers the hull model, and under each
    // slot that asked for a room prefab. The slot requests use the slot's own address as their
    // context.
    mScene.loader->cancelRequests(this);
    for (RoomSlot& slot : mSlots)
      if (slot.prefabRequested) mScene.loader->cancelRequests(&slot);
  }
}

void PlayerShip::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // On invalidation the copied hull passes drop their compiled programs; on rebuild they copy them
  // back from their resource. Empty entries are skipped, because onShipModelLoaded resets every
  // entry and copies passes only when the model has both a panel and a main part.
  if (data->m_pSender == &Vision::Callbacks.OnInvalidateShaders) {
    hkvLog::Info("Invalidating ship shaders!");
    for (auto& pass : mHullPasses)
      if (pass) pass->ClearShaderPrograms();
  } else if (data->m_pSender == &Vision::Callbacks.OnRebuildShaders) {
    hkvLog::Info("Reconstructing ship shaders!");
    for (auto& pass : mHullPasses)
      if (pass) pass->CopyShadersFromResource();
  }
}

void PlayerShip::connectGame(InputManager* input, QuillBase::Signal<void (*)()>* fightStarted,
                             QuillBase::Signal<void (*)()>* fightEnded) {
  // The late real-time signal drives onClockUpdate, which positions the model and icon and
  // advances the trajectory fade.
  if (mScene.clock) mClockCallback.connect(mScene.clock->mLateRealTimeSignal);
  if (FarlaneBase::Player* player = mScene.player) {
    mCargoCallback.connect(player->mCargoChangedSignal);
    mPassengerAddedCallback.connect(player->mPassengerAddedSignal);
    mPassengerRemovedCallback.connect(player->mPassengerRemovedSignal);
    mPassengerStateCallback.connect(player->mPassengerStateChangedSignal);
    mTrajectoryCallback.connect(player->mTrajectoryChangedSignal);
  }
  if (mScene.camera) mCameraCallback.connect(mScene.camera->presetTransitionSignal());
  if (input) mClickCallback.connect(input->mClickSignal);
  connectIf(mFightStartedCallback, fightStarted);
  connectIf(mFightEndedCallback, fightEnded);
}

// ---- binding and the model ----

float PlayerShip::originX() const { return mShip ? mShip->interior().getColumnX(0) : 0.0f; }
// With no bound ship, these four grid measures are all zero. planeToCell still returns (-1, -1)
// early in that case.
float PlayerShip::originZ() const { return mShip ? mShip->interior().getRowY(0) : 0.0f; }
float PlayerShip::cellWidth() const { return mShip ? mShip->interior().getCellWidth() : 0.0f; }
float PlayerShip::cellHeight() const { return mShip ? mShip->interior().getCellHeight() : 0.0f; }

hkvVec3 PlayerShip::cellLocal(std::int32_t c, std::int32_t r) const {
  // Gives a cell's corner, not its centre: column c starts at originX + c·width and row r ends at
  // originZ + r·height. cellToLocal gives the centre instead.
  return {static_cast<float>(c) * cellWidth() + originX(), 0.0f, static_cast<float>(r) * cellHeight() + originZ()};
}

void PlayerShip::setShip(SpaceShip* ship) {
  // A null ship leaves the current binding as it was.
  if (!ship) return;
  if (mScene.loader) {
    // The hull model arrives asynchronously in onShipModelLoaded. Until then mModel stays null
    // after the old model is removed below, so every per-frame and click path returns early.
    mScene.loader->requestPrefab(
        ship->getShipModel().mPrefab.c_str(), hkvVec3(), hkvVec3(),
        [](void* self, VisObject3D_cl* object, const char* path, int user) {
          static_cast<PlayerShip*>(self)->onShipModelLoaded(object, path, user);
        },
        this, -1);
  }
  mShip = ship;
  mScene.ship = ship;
  mLeftOrbitCallback.connect(ship->mOrbitLeftSignal);
  const FarlaneBase::CatalogueVec3& offset = ship->getShipModel().mInteriorOffset;
  mShipYardOffset = hkvVec3(offset.x, offset.y, offset.z);
  for (auto& row : mSockets)
    for (Socket& s : row) s.object->Remove();
  mSockets.clear();
  if (mModel) {
    mShipYardAnchor = findChildByKey<VisBaseEntity_cl>(mModel, "shipYardAnchor");
    // The anchor is detached so it outlives the old model's removal. onShipModelLoaded detaches it
    // again and forgets it once the new model is in.
    if (mShipYardAnchor) mShipYardAnchor->DetachFromParent();
    // What the ship keeps across models leaves the old one first; the new model takes it back.
    for (RoomSlot* slot : mActiveSlots)
      if (slot->roomObject) slot->roomObject->DetachFromParent();
    for (PassengerFigure& figure : mPassengers) {
      figure.body->DetachFromParent();
      // The bubble hangs on the model that is about to go; it stays for the next one.
      if (BubbleComponent* bubble = bubbleOf(figure.body)) bubble->attachToShipModel(nullptr);
    }
    for (CargoBox& box : mCargoBoxes) box.box->DetachFromParent();
    mModel->Remove();
    mModel = nullptr;
    // The named parts pointed into the removed model. They stay null until findNamedParts fills
    // them from the next one.
    mPanel = mInner = mShield = mMain = mNameA = mNameB = nullptr;
    mLifts.clear();
  }
  // A room that already has its slot (the same ship bound again) keeps it.
  for (const auto& room : ship->interior().rooms())
    if (!slotOf(room.get())) onRoomAdded(room.get());
  const FarlaneBase::ShipInterior& interior = ship->interior();
  for (LightGrid* grid : {&mGridA, &mGridB})
    grid->setGeometry(originX(), originZ(), cellWidth(), cellHeight(), interior.columns(), interior.rows());
  // Both counters move so that every cached light sample, which records the version and geometry
  // it was taken with, counts as stale against the new grid layout.
  ++mGridVersion;
  ++mGridGeometry;
  mAmmunitionCallback.connect(ship->mAmmunitionSignal);
  mRoomAmmoCallback.connect(ship->mRoomStorageSignal);
  mShieldCallback.connect(ship->mShieldStatusSignal);
  mRoomAddedCallback.connect(ship->interior().mRoomAddedSignal);
  mRoomRemovedCallback.connect(ship->interior().mRoomRemovedSignal);
  mRoomReplacedCallback.connect(ship->interior().mRoomReplacedSignal);
  mRoomMovedCallback.connect(ship->interior().mRoomMovedSignal);
  mEnteredOrbitCallback.connect(ship->mOrbitEnteredSignal);
  const std::int32_t state = ship->getMovementState();
  // Only these two movement states have a planned path. In any other state the line keeps whatever
  // it last showed.
  if (state == SpaceShip::MovementState::OnTrajectory || state == SpaceShip::MovementState::FlaggedTrajectory)
    showTrajectory(&ship->getTrajectory(), true);
  // Passengers who boarded before the scene existed (a loaded game) get their figures now.
  if (mScene.player) mScene.player->reTriggerPassengerSignals();
}

void PlayerShip::onShipModelLoaded(VisObject3D_cl* object, const char*, int) {
  // A loaded object that is not an entity is treated as no model at all.
  mModel =
      object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(object) : nullptr;
  if (!mModel || !mShip) return;
  if (mShipYardAnchor) {
    mShipYardAnchor->DetachFromParent();
    mShipYardAnchor = nullptr;
  }
  // Placed at the ship's current position, on the plane z = 0, as onClockUpdate also does for a
  // flying ship.
  const hkvVec2 p = mShip->getPosition(0.0f);
  mModel->SetPosition(hkvVec3(p.x, p.y, 0.0f));
  mPanel = mInner = mShield = mMain = mNameA = mNameB = nullptr;
  // Counts the parts whose key starts with "name". The first one becomes mNameA and every later
  // one mNameB.
  int nameFinds = 0;
  findNamedParts(mModel, nameFinds);
  updateShipNameTexture();
  buildSockets();
  // Rooms whose prefab already arrived are moved under the new model at their stored local
  // position. Rooms with no request yet get one now, and rooms with a request in flight are left
  // to it.
  for (RoomSlot* slot : mActiveSlots) {
    slot->parent = mModel;
    if (slot->roomObject) {
      slot->roomObject->AttachToParent(mModel);
      slot->roomObject->ResetLocalTransformation();
      slot->roomObject->SetLocalPosition(slot->localPosition);
    } else if (!slot->prefabRequested) {
      requestRoomPrefab(*slot);
    }
  }
  mLifts.clear();
  for (const FarlaneBase::ShipLift& lift : mShip->interior().lifts()) placeLift(lift);
  applyNamedPartVisibility();
  // Docking is chosen by game state: the ship yard when both flags are set, the current station
  // when only the docked flag is.
  if (mScene.hasState(QuillBase::GameState::PlayerShipDocked)) {
    if (mScene.hasState(QuillBase::GameState::ShipYard))
      placeInShipYard();
    else
      dockAtSpaceStation();
  }
  if (mScene.crewFigures) mScene.crewFigures->attachCharactersToShip(mModel);
  mModelLoadedSignal.emit(mModel);
  for (PassengerFigure& figure : mPassengers) {
    figure.body->AttachToParent(mModel);
    figure.body->ResetLocalTransformation();
    // A figure made before the model (a loaded game's passengers) has its bubble hung on nothing.
    if (BubbleComponent* bubble = bubbleOf(figure.body)) bubble->attachToShipModel(mModel);
  }
  for (CargoBox& box : mCargoBoxes) {
    box.box->AttachToParent(mModel);
    box.box->ResetLocalTransformation();
  }
  placeCargoBoxes();
  // Passes copied from the previous model are dropped and the colour registers marked unknown,
  // with -1. Both are filled again only if this model has a panel and a main part.
  for (auto& pass : mHullPasses) pass = VCompiledShaderPassPtr();
  mColorRegisters.fill(-1);
  if (mPanel && mMain) {
    copyHullShaderPasses(mPanel, 0);
    copyHullShaderPasses(mMain, 3);
    const auto& colours = mShip->getColours();
    setHullColours(colours[0], colours[1], colours[2]);
  }
  // Listeners waiting for the ship in orbit get the signal only once the hull exists.
  if (FarlaneBase::PlanetaryObject* planet = mShip->getOrbitedPlanet()) mShipModelReadySignal.emit(planet);
}

void PlayerShip::findNamedParts(VisObject3D_cl* object, int& nameFinds) {
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    auto* entity = static_cast<VisBaseEntity_cl*>(object);
    const char* key = object->GetObjectKey();
    // A prefix match, so a key such as "panel_left" counts as the panel. The checks are exclusive,
    // and a later match of the same prefix in the depth-first walk replaces an earlier one.
    auto starts = [key](const char* prefix) { return std::strncmp(key, prefix, std::strlen(prefix)) == 0; };
    if (starts("panel"))
      mPanel = entity;
    else if (starts("inner"))
      mInner = entity;
    else if (starts("shield"))
      mShield = entity;
    else if (starts("main"))
      mMain = entity;
    else if (starts("name"))
      (nameFinds++ == 0 ? mNameA : mNameB) = entity;
  }
  // Children are searched after their parent, in index order. For two "name" children that order
  // decides which becomes A and which B.
  for (int i = 0; i < object->GetNumChildren(); ++i) findNamedParts(object->GetChild(i), nameFinds);
}

VisBaseEntity_cl* PlayerShip::hullPart(int index) const {
  const VisBaseEntity_cl* parts[6] = {mPanel, mInner, mShield, mMain, mNameA, mNameB};
  // Any index outside 0..5 gives null instead of reading past the array.
  return index >= 0 && index < 6 ? const_cast<VisBaseEntity_cl*>(parts[index]) : nullptr;
}

void PlayerShip::applyNamedPartVisibility() {
  // In the interior view (1) the panel is hidden and the inner part shown. Outside it, the shield
  // shows only while its status is 1.
  if (mPanel) setVisibleBitmaskRecursive(mPanel, mInteriorView == 1 ? 0u : mVisibleMask);
  if (mInner) setVisibleBitmaskRecursive(mInner, mInteriorView == 1 ? mVisibleMask : 0u);
  if (mShield) setVisibleBitmaskRecursive(mShield, mShieldStatus == 1 && mInteriorView == 0 ? mVisibleMask : 0u);
}

// ---- per frame ----

void PlayerShip::onClockUpdate(float dt) {
  // These three steps run even before a ship or model exists; everything after needs both.
  mTrajectoryLine.updateFade(dt);
  rebuildLightGrids();
  updateCharacterLightColours();
  if (!mShip || !mModel) return;
  const std::int32_t state = mShip->getMovementState();
  const hkvVec2 p = mShip->getPosition(0.0f);
  // In orbit or in the hyper tube the model hangs under a station or the tube, so its world
  // position is not written. It only tracks the dock dummy while the ship animation plays.
  if (state != SpaceShip::MovementState::Orbit && state != SpaceShip::MovementState::HyperTube) {
    mModel->SetPosition(hkvVec3(p.x, p.y, 0.0f));
    mModel->SetOrientation(hkvVec3(mShip->getRotation() * RadToDeg, 0.0f, 0.0f));
  } else if (mDockDummy && mStationObject && mShipAnimation && mShipAnimation->isPlaying()) {
    followDockDummy(false);
  }
  // The icon follows the ship in every movement state.
  if (mIcon) {
    mIcon->SetPosition(hkvVec3(p.x, p.y, 0.0f));
    const hkvVec2 d = mShip->getOrientation(0.0f);
    mIcon->SetDirection(hkvVec3(d.x, d.y, 0.0f));
  }
}

void PlayerShip::onCameraPresetChanged(std::int32_t, std::int32_t current, float progress) {
  // Presets 0 and 6 count as interior views. Parts are switched only when the view actually
  // changes, so repeated transitions within one kind cost nothing.
  const bool interior = current == 0 || current == 6;
  if (mInteriorView == 0 && interior) {
    if (mPanel) setVisibleBitmaskRecursive(mPanel, 0);
    if (mInner) setVisibleBitmaskRecursive(mInner, mVisibleMask);
    if (mShield) setVisibleBitmaskRecursive(mShield, 0);
    mInteriorView = 1;
  } else if (mInteriorView == 1 && !interior) {
    if (mPanel) setVisibleBitmaskRecursive(mPanel, mVisibleMask);
    if (mInner) setVisibleBitmaskRecursive(mInner, 0);
    if (mShield) setVisibleBitmaskRecursive(mShield, mShieldStatus == 1 ? mVisibleMask : 0u);
    mInteriorView = 0;
  }
  if (current == 1) {
    mTrajectoryLine.mTargetAlpha = 1.0f;
    // During a transition into preset 1 the icon appears once progress passes half: at 0.4 it
    // stays hidden, at 0.6 it shows.
    if (mIcon) mIcon->SetVisibleBitmask(progress > 0.5f ? 0xFFFFFFFFu : 0u);
  } else {
    mTrajectoryLine.mTargetAlpha = 0.0f;
    if (mIcon) mIcon->SetVisibleBitmask(0);
  }
  for (RoomSlot* slot : mActiveSlots)
    if (slot->addOnObject) slot->applyAddOnVisibility();
}

// ---- the ship plane and clicks ----

PlayerShip::PlanePoint PlayerShip::toShipPlane(const hkvVec3& point) const {
  if (!mModel) return {0.0f, 0.0f};
  // The cached matrix is brought up to date first, so that a model moved this frame is not
  // measured with its old rotation.
  mModel->EnsureCachedRotationMatrixValid();
  const hkvMat3 r = mModel->GetRotationMatrix();
  const hkvVec3 d = sub(point, mModel->GetPosition());
  // The offset is projected on the model's local x and z axes, giving u along the columns and v
  // along the rows.
  return {dot(d, column(r, 0)), dot(d, column(r, 2))};
}

PlayerShip::GridCell PlayerShip::planeToCell(PlanePoint p) const {
  if (!mShip) return {-1, -1};
  const FarlaneBase::ShipInterior& interior = mShip->interior();
  // Example: originX 0, cellWidth 2, u 5 gives column floor(2.5) = 2.
  std::int32_t c = static_cast<std::int32_t>(std::floor((p.u - originX()) / cellWidth()));
  // Row r covers v from originZ + (r−1)·height up to originZ + r·height. With originZ 0, height 3
  // and v −1, this gives floor(2/3) = 0. Rows and columns are checked independently, so one can be
  // −1 while the other is valid.
  std::int32_t r = static_cast<std::int32_t>(std::floor((p.v + cellHeight() - originZ()) / cellHeight()));
  if (c < 0 || c > interior.columns() - 1) c = -1;
  if (r < 0 || r > interior.rows() - 1) r = -1;
  return {c, r};
}

hkvVec3 PlayerShip::cellToLocal(std::int32_t c, std::int32_t r, std::int32_t width) const {
  // The centre of a room that is width cells wide and starts at column c. With width 2, cellWidth
  // 2, originX 0 and c 1, x is 2 + 2 = 4, the middle of 2..6.
  return {static_cast<float>(c) * cellWidth() + originX() + static_cast<float>(width) * cellWidth() * 0.5f, 0.0f,
          static_cast<float>(r) * cellHeight() + originZ() - cellHeight() * 0.5f};
}

namespace {
// Where the main camera's ray through the screen point meets the plane of the model; false
// when it runs parallel to it.
bool hitShipPlane(const VisBaseEntity_cl* model, float x, float y, hkvVec3& hit) {
  // Uses the main render context's camera, so screen positions must be in that view's coordinates.
  VisContextCamera_cl* camera = VisRenderer_cl::GetMainRenderContext()->GetCamera();
  hkvVec3 direction;
  if (!camera->GetTraceDirFromScreenPos(x, y, direction)) return false;
  const hkvVec3 origin = camera->GetPosition();
  const hkvVec3 y_axis = column(model->GetRotationMatrix(), 1);
  // The plane normal is the model's negative y axis.
  const hkvVec3 n(-y_axis.x, -y_axis.y, -y_axis.z);
  const float d = dot(direction, n);
  // Only rays running against the model's y axis pass. A d at or below 1e-5 covers parallel rays
  // and rays facing away, and the negated test also rejects a NaN.
  if (!(d > 1e-5f)) return false;
  // The usual ray–plane distance: the camera's offset to the model's position, measured along the
  // normal, divided by the ray's speed along it.
  const float t = dot(sub(model->GetPosition(), origin), n) / d;
  hit = hkvVec3(origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z);
  return true;
}
}  // namespace

PlayerShip::GridCell PlayerShip::screenToGridCell(float x, float y) const {
  hkvVec3 hit;
  if (!mModel || !hitShipPlane(mModel, x, y, hit)) return {-1, -1};
  return planeToCell(toShipPlane(hit));
}

void PlayerShip::pickAtScreenPosition(InputEvent* event) {
  hkvVec3 hit;
  // Clicks count only in the interior view. A click that misses the plane emits nothing, but a hit
  // outside the grid still emits with column or row −1.
  if (!event || mInteriorView != 1 || !mModel || !hitShipPlane(mModel, event->x, event->y, hit)) return;
  const PlanePoint p = toShipPlane(hit);
  const GridCell cell = planeToCell(p);
  // Listeners may set handled; nothing here reads it back.
  std::uint8_t handled = 0;
  mClickSignal.emit(p.u, p.v, cell.column, cell.row, &handled);
}

// ---- orbit, docking, the ship yard and the hyper tube ----

void PlayerShip::onLeftOrbit(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*) {
  mDockDummy = nullptr;
  mStationObject = nullptr;
  mShipAnimation = nullptr;
  mCameraAnimation = nullptr;
  // Back in world space. While the state is neither orbit nor hyper tube, onClockUpdate positions
  // the model from the simulated ship again.
  if (mModel) mModel->DetachFromParent();
  // Shown everywhere again (also out of the ship yard), but every part keeps what its own rule
  // decided: the hull panel or the interior by the view, the shield bubble only while it is up,
  // each room's dirt, damage and wreck parts by its classes, sockets under rooms, idle props.
  setVisibleMask(ShownMask);
  applyNamedPartVisibility();
  updateThrusterEffects(true);
}

void PlayerShip::setVisibleMask(unsigned int mask) {
  // Slots keep the mask for room objects that arrive later, and mVisibleMask is what
  // applyNamedPartVisibility and onCameraPresetChanged hand to the named parts.
  if (mModel) reapplyVisibleBitmaskRecursive(mModel, mask);
  for (RoomSlot* slot : mActiveSlots) slot->visibleMask = mask;
  mVisibleMask = mask;
}

void PlayerShip::dockAtSpaceStation() {
  if (!mModel) return;
  mStationObject = mScene.stations ? mScene.stations->currentStationRoot() : nullptr;
  if (mStationObject) {
    mModel->AttachToParent(mStationObject);
    mModel->ResetLocalTransformation();
  }
  FarlaneBase::PlanetaryObject* planet = mScene.stations ? mScene.stations->currentStationPlanet() : nullptr;
  if (mStationObject && planet) {
    // A trading station's planet docks at the "spaceStationDock" dummy shifted by the ship-yard
    // offset. Other planets, cataports among them, use the "ship" dummy without the offset.
    if (!planet->isCataport() && planet->tradingStation()) {
      mDockDummy = findChildByKey<VisBaseEntity_cl>(mStationObject, "spaceStationDock");
      followDockDummy(true);
    } else {
      mDockDummy = findChildByKey<VisBaseEntity_cl>(mStationObject, "ship");
      followDockDummy(false);
    }
  }
  setVisibleMask(ShownMask);
  updateThrusterEffects(false);
}

void PlayerShip::followDockDummy(bool shipYardOffset) {
  if (!mDockDummy || !mStationObject || !mModel) return;
  const hkvVec3 world = mDockDummy->GetPosition();
  // The transpose undoes the station's rotation. Example: an unrotated station at (100, 0, 0) with
  // its dummy at (110, 5, 0) gives a local (10, 5, 0), before any yard offset.
  hkvVec3 local = mStationObject->GetRotationMatrix().Transposed() * sub(world, mStationObject->GetPosition());
  if (shipYardOffset)
    local = hkvVec3(local.x + mShipYardOffset.x, local.y + mShipYardOffset.y, local.z + mShipYardOffset.z);
  // The position is written only while the model hangs under this station, but the direction is
  // copied either way.
  if (mModel->GetParent() == mStationObject) mModel->SetLocalPosition(local);
  mModel->SetDirection(mDockDummy->GetDirection());
}

void PlayerShip::placeInShipYard() {
  if (!mModel) return;
  if (VisObject3D_cl* yard = mScene.stations ? mScene.stations->shipYardObject() : nullptr) {
    mModel->AttachToParent(yard);
    mModel->ResetLocalTransformation();
    mModel->SetLocalPosition(mShipYardOffset);
  }
  // The ship-yard mask replaces the shown mask, so the model is shown only where that bit is set.
  setVisibleMask(ShipYardMask);
  updateThrusterEffects(false);
}

void PlayerShip::playDockingAnimation(const char* sequence) {
  // After the tunnel the ship has entered the new orbit but is not docked at its station yet.
  if (!mStationObject) dockAtSpaceStation();
  if (!mStationObject) return;
  // Camera and ship animations are both looked up on the station and play the same sequence name.
  // Either is skipped if its child is missing.
  if (auto* cam = findChildByKey<VisBaseEntity_cl>(mStationObject, "cam_ani")) {
    mCameraAnimation = AnimationManagementComponent::GetOrCreate(cam);
    if (mCameraAnimation) mCameraAnimation->playAnimation(sequence);
  }
  if (auto* ship = findChildByKey<VisBaseEntity_cl>(mStationObject, "ship_ani")) {
    mShipAnimation = AnimationManagementComponent::GetOrCreate(ship);
    if (mShipAnimation) mShipAnimation->playAnimation(sequence);
  }
}

bool PlayerShip::isDockingAnimationFinished() const {
  // Only the camera animation decides. With no camera animation or no current control, the docking
  // counts as finished at once.
  if (!mCameraAnimation || !mCameraAnimation->currentControl()) return true;
  return mCameraAnimation->currentControl()->IsFinished();
}

void PlayerShip::enterHyperTube() {
  // The departure's station is gone by now (the system was left): forget its objects.
  mDockDummy = nullptr;
  mStationObject = nullptr;
  mShipAnimation = nullptr;
  mCameraAnimation = nullptr;
  // If the tube fails to spawn, the model stays where it was, but the movement state is still set
  // below.
  mHyperTube = Game::spawnPrefab(HyperTubePrefab, hkvVec3(), hkvVec3(), nullptr);
  if (mModel && mHyperTube) {
    mModel->AttachToParent(mHyperTube);
    mModel->ResetLocalTransformation();
  }
  // The one place where the scene writes the simulated ship.
  if (mShip) mShip->setMovementState(SpaceShip::MovementState::HyperTube);
}

void PlayerShip::leaveHyperTube() {
  if (!mHyperTube) return;
  // The model is detached only if it still hangs under the tube, so a model that docked elsewhere
  // meanwhile keeps its parent.
  if (mModel && mModel->GetParent() == mHyperTube) mModel->DetachFromParent();
  mHyperTube->Remove();
  mHyperTube = nullptr;
}

void PlayerShip::refreshProps() {
  // Cargo boxes go first, then the marked room cells, then ammunition boxes.
  updateCargoBoxes();
  collectMarkedRoomCells();
  updateAmmoBoxes();
}

void PlayerShip::showTrajectory(const FarlaneBase::Trajectory* trajectory, bool highlighted) {
  if (!trajectory) return;
  mTrajectoryLine.drawTrajectory(*trajectory, highlighted);
  // Every drawn path fades in here. Callers that want it hidden, like the trajectory callback,
  // lower the target afterwards.
  mTrajectoryLine.mTargetAlpha = 1.0f;
}

// ---- the fight's view of the rooms ----

// A weapon room's add-on carries its guns: the add-on's two named children, or the add-on itself
// when it names none.
bool PlayerShip::weaponModels(const FarlaneBase::Room* room, VisBaseEntity_cl* (&models)[2]) {
  // The answer is false only for a null room or a room without a slot. A slotted room without an
  // add-on gives true with both models null.
  models[0] = models[1] = nullptr;
  const RoomSlot* slot = room ? slotOf(room) : nullptr;
  if (!slot) return false;
  models[0] = slot->addOnChildren[0];
  models[1] = slot->addOnChildren[1];
  if (!models[0] && !models[1]) models[0] = slot->addOnObject;
  return true;
}

void PlayerShip::collectWeaponModels(std::vector<VisBaseEntity_cl*>& models) {
  for (const RoomSlot* slot : mActiveSlots) {
    VisBaseEntity_cl* pair[2] = {nullptr, nullptr};
    // Rooms without a weapon are skipped. Each non-null gun model is appended, and the vector is
    // not cleared first.
    if (!slot->room || !slot->room->mWeapon.present() || !weaponModels(slot->room, pair)) continue;
    for (VisBaseEntity_cl* model : pair)
      if (model) models.push_back(model);
  }
}

}  // namespace Quill::Farlane
