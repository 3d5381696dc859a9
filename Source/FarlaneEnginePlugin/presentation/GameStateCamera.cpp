/*
 * Drives the main camera from the game's view states. Each state rule picks one of the preset
 * records, and onStateChanged switches to it either with a blend from a frozen snapshot or with a
 * cut. The rig is two entities: the rig entity sits at the look-at point with yaw and pitch, and a
 * child camera entity sits at local x = distance looking back at it, carrying the main camera.
 * Every frame-end update turns trigger input into drags and zooms, steps the hero orbit and the
 * blend progress, and then interpolates the pose. Zoom and drag edit the current record, and
 * zooming to either end can request another view state.
 */
#include "presentation/GameStateCamera.h"

#include "host/InputManager.h"
#include "presentation/SceneSpace.h"
#include "host/SceneTree.h"

#include "Platform/engine/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Quill::Farlane {

namespace {

using QuillBase::GameStateBits;
using GS = QuillBase::GameState;

struct PresetRow {
  // Index into mRecords and HasAnchor; each id from 0 to 13 appears once in kPresets.
  int id;
  float yaw, pitch;           // offsets to the anchor's, or fixed without anchor
  float nearPlane, farPlane;
  float distance, span;       // distance - zoom x span
  float zoomSpeed;
  float fov;
  float panSpeed, panZoom, panLimit;
  hkvVec3 axisA, axisB;
  // A cut switches instantly whether it is the preset being entered or the one being left.
  bool cut;
  // Render filter mask set while the preset is active.
  unsigned int filter;
  // Only preset 1 starts zoomed, at 0.75.
  float zoom;                 // at the start
};

constexpr unsigned int Main = GameStateCamera::MainViewMask;
constexpr hkvVec3 None{0, 0, 0};

// clang-format off
//  id  yaw   pitch  near   far      d       span    zoomSp FOV   panSpeed  panZoom  limit    axis A       axis B        cut    filter     zoom
const PresetRow kPresets[GameStateCamera::PresetCount] = {
  { 0,   0,    0,    1,     20000,   70,     52,     1,    45,   0.035f,   0.0265f, 15,      {0, 0, 1},   {0, -1, 0},   false, Main,      0},
  { 1, -90,  -35,    250,   275000,  150000, 125000, 1,    45,   85,       70.5f,   120000,  {0, 1, 0},   {-1, 0, 0},   false, Main,      0.75f},
  { 2,   0,    0,    200,   20000,   900,    0,      200,  45,   0,        0,       0,       None,        None,         false, Main,      0},
  { 3,   0,    0,    1,     40,      7.36f,  0,      1,    32,   0,        0,       0,       None,        None,         true,  0x1000,    0},
  { 4,   0,    0,    1,     120,     4,      0,      1,    45.5f, 0,       0,       0,       None,        None,         true,  0x2000,    0},
  { 5,   0,    0,    1,     120,     4,      0,      1,    45.5f, 0,       0,       0,       None,        None,         true,  0x4000,    0},
  { 6,  -8,    5,    1,     20000,   80,     62,     1,    32,   0.035f,   0.0265f, 15,      {0, 0, 1},   {0, -1, 0},   true,  0x10000,   0},
  { 7,   0,    0,    1,     40,      4,      0,      1,    32,   0,        0,       0,       None,        None,         true,  0x100000,  0},
  { 8,  90,  -35,    100,   4000,    2000,   1800,   1,    45,   0.8f,     0.6f,    500,     {0, -1, 0},  {1, 0, 0},    false, Main,      0},
  { 9,   0,    0,    20,    4000,    200,    140,    1,    45,   0,        0,       0,       None,        None,         false, Main,      0},
  {10,   0,    0,    1,     2000,    10,     0,      1,    75,   0,        0,       0,       None,        None,         true,  0x20000,   0},
  {11,   0,    0,    10,    20000,   100,    0,      1,    45,   0,        0,       0,       None,        None,         false, Main,      0},
  {12, -90,  -75,    0.1f,  10,      5,      3,      1,    45,   0.00125f, 0.0005f, 30,      {0, 1, 0},   {-1, 0, 0},   true,  0x40000,   0},
  {13, 110,    5,    5,     1000,    50,     0,      1,    110,  0,        0,       0,       None,        None,         true,  Main,      0},
};

// The state rules in the order they are added: the earlier wins among rules of equal size.
struct StateRule {
  GameStateBits states;
  int presetId;
  // Only the SolarView rule sets this flag.
  bool isDefault;
};
const StateRule kRules[] = {
  {GameStateBits::Of({GS::Smuggle}),                    7,  false},
  {GameStateBits::Of({GS::SolarView}),                  1,  true},
  {GameStateBits::Of({GS::ShipView}),                   0,  false},
  {GameStateBits::Of({GS::ShipView, GS::ShipYard}),     6,  false},
  {GameStateBits::Of({GS::SpaceStationView}),           2,  false},
  {GameStateBits::Of({GS::SpaceStationView, GS::Smuggle}), 7, false},
  {GameStateBits::Of({GS::CataportView}),               11, false},
  {GameStateBits::Of({GS::SpaceBar}),                   3,  false},
  {GameStateBits::Of({GS::Trade}),                      4,  false},
  {GameStateBits::Of({GS::BulletinBoard}),              5,  false},
  {GameStateBits::Of({GS::SpaceFightView}),             8,  false},
  {GameStateBits::Of({GS::HeroView}),                   9,  false},
  {GameStateBits::Of({GS::SpaceStation}),               10, false},
  {GameStateBits::Of({GS::GalaxyTravelViewe}),          12, false},
  {GameStateBits::Of({GS::PlayerShipHyperTunnel}),      13, false},
};
// clang-format on

constexpr bool HasAnchor[GameStateCamera::PresetCount] = {true,  false, true, true, true, true,  true,
                                                          true,  true,  true, true, true, false, true};

// Clamps to [lo, hi]; lo must not exceed hi.
float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
hkvVec3 lerp(const hkvVec3& a, const hkvVec3& b, float t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}
// The turn from a to b the short way, in [-180, 180].
float shortestAngle(float a, float b) {
  // For example, a = 350 and b = 10 gives -340, corrected to 20; a = 10 and b = 350 gives -20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
// A pointer to an object the scene no longer contains counts as dead.
bool anchorAlive(const VisObject3D_cl* anchor) { return anchor && Vision::Game.Contains(anchor); }

// The scene's entity with the key, depth first through every root.
VisBaseEntity_cl* searchSceneEntity(const char* key) { return Vision::Game.SearchEntity(key); }

}  // namespace

// ---- preset records ----

void CameraFollowPoint::update() {
  // The blend snapshot uses the fixed offset. Other records pan along their two axes: preset 0
  // with panA 2 and panB 3 gives (0, -3, 2).
  if (mFixedOffset)
    mLookAtOffset = mFixedOffsetValue;
  else
    mLookAtOffset = {mPanAxisA.x * mPanA + mPanAxisB.x * mPanB, mPanAxisA.y * mPanA + mPanAxisB.y * mPanB,
                     mPanAxisA.z * mPanA + mPanAxisB.z * mPanB};
  // A dead anchor is dropped, and the record keeps the last anchor position and angles it read.
  if (mAnchor && !anchorAlive(mAnchor)) mAnchor = nullptr;
  if (mAnchor) {
    mAnchorPosition = mAnchor->GetPosition();
    const hkvVec3 euler = mAnchor->GetOrientation();
    mAnchorYaw = euler.x;
    mAnchorPitch = euler.y;
    // Rotating the offset into the anchor's frame makes the pan follow the anchor's turns.
    mLookAtOffset = mAnchor->GetRotationMatrix() * mLookAtOffset;
  }
}

// Valid only after update has refreshed the anchor position and offset.
hkvVec3 CameraFollowPoint::lookAtPoint() const {
  return {mAnchorPosition.x + mLookAtOffset.x, mAnchorPosition.y + mLookAtOffset.y,
          mAnchorPosition.z + mLookAtOffset.z};
}

// ---- the camera ----

GameStateCamera::GameStateCamera(QuillBase::GameStateMachine& machine, ZoomInput* zoom, DragInput* drag,
                                 FrameSignal* frameEnd)
    : QuillBase::GameStateHolder(&machine), mMachine(machine), mOrbit(&mRecords[HeroViewId]) {
  // Records are filled before the rules are added and before the rig exists.
  buildPresets();
  addRules();
  mZoomCallback.bind<&GameStateCamera::onZoom>(this);
  mDragCallback.bind<&GameStateCamera::onDrag>(this);
  mUpdateCallback.bind<&GameStateCamera::update>(this);
  mShipModelCallback.bind<&GameStateCamera::onShipModelLoaded>(this);
  // Each input is optional; the camera still renders without any of them.
  if (zoom) mZoomCallback.connect(*zoom);
  if (drag) mDragCallback.connect(*drag);
  if (frameEnd) mUpdateCallback.connect(*frameEnd);
  buildRig();
  // The first frames report transitions from 1 to 1 until the short start blend ends.
  mCurrent = &mRecords[ShipViewId];
}

GameStateCamera::~GameStateCamera() {
  // Detaches only if the main camera still hangs on this rig's camera entity.
  if (VisContextCamera_cl* camera = Vision::Camera.GetMainCamera(); camera->GetParentEntity() == mCameraEntity)
    camera->AttachToEntity(nullptr, hkvVec3());
  // The camera entity hangs below the rig: removing the rig removes both.
  if (mRigEntity && Vision::Game.Contains(mRigEntity)) mRigEntity->Remove();
  for (CameraFollowPoint& r : mRecords) r.mAnchor = nullptr;
  mZoomCallback.disconnectAll();
  mDragCallback.disconnectAll();
  mUpdateCallback.disconnectAll();
  mShipModelCallback.disconnectAll();
}

// Ids outside 0..PresetCount-1 get the main view mask.
unsigned int GameStateCamera::filterMaskOf(int presetId) {
  return presetId >= 0 && presetId < PresetCount ? kPresets[presetId].filter : MainViewMask;
}

void GameStateCamera::buildPresets() {
  for (const PresetRow& row : kPresets) {
    CameraFollowPoint& r = mRecords[static_cast<std::size_t>(row.id)];
    // Anchored presets store yaw and pitch as offsets to the anchor; presets 1 and 12, which have
    // no anchor, use them as fixed angles.
    if (HasAnchor[row.id]) {
      r.mYawOffset = row.yaw;
      r.mPitchOffset = row.pitch;
    } else {
      r.mAnchorYaw = row.yaw;
      r.mAnchorPitch = row.pitch;
    }
    r.mNear = row.nearPlane;
    r.mFar = row.farPlane;
    r.mDistance = row.distance;
    r.mDistanceSpan = row.span;
    r.mZoomSpeed = row.zoomSpeed;
    r.mFov = row.fov;
    r.mPanSpeed = row.panSpeed;
    r.mPanZoomFactor = row.panZoom;
    r.mPanLimitA = row.panLimit;
    r.mPanLimitB = row.panLimit;
    r.mPanAxisA = row.axisA;
    r.mPanAxisB = row.axisB;
    r.mCut = row.cut;
    r.mZoom = row.zoom;
  }
  // The snapshot has no table row; takeSnapshot overwrites these defaults before each blend.
  CameraFollowPoint& snapshot = mRecords[BlendSnapshot];
  snapshot.mNear = 2000.0f;
  snapshot.mFar = 20000.0f;
  snapshot.mDistance = 100.0f;
  snapshot.mDistanceSpan = 20.0f;
  snapshot.mFov = 45.0f;
}

void GameStateCamera::addRules() {
  for (const StateRule& rule : kRules) addRule(rule.states, rule.presetId, rule.isDefault);
}

// The rig starts at the origin, and the camera entity one unit along +x. If either entity fails to
// be created, the main camera is not attached and applyPose does nothing.
void GameStateCamera::buildRig() {
  mRigEntity = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  mCameraEntity = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(1.0f, 0.0f, 0.0f));
  if (!mRigEntity || !mCameraEntity) return;
  mCameraEntity->AttachToParent(mRigEntity);
  mCameraEntity->SetLocalPosition(hkvVec3(1.0f, 0.0f, 0.0f));
  // Looking along -x: back at the rig's origin.
  mCameraEntity->SetLocalOrientation(hkvVec3(180.0f, 0.0f, 0.0f));
  mCameraLocalOrientation = mCameraEntity->GetLocalOrientation();
  Vision::Camera.GetMainCamera()->AttachToEntity(mCameraEntity, hkvVec3());
}

void GameStateCamera::findShipAnchor(CameraFollowPoint& record) {
  // Searches only when the record has no anchor. Once update drops a dead anchor, the next switch
  // searches again.
  if (record.mAnchor) return;
  record.mAnchor = searchSceneEntity(ShipAnchorKey);
}

int GameStateCamera::onStateChanged(int presetId) {
  // Out-of-range ids change nothing, not even the filter mask or the zoom signal.
  if (presetId < 0 || presetId >= PresetCount) return presetId;
  if (presetId != mCurrentId) {
    mPreviousId = mCurrentId;
    mCurrentId = presetId;
    CameraFollowPoint* record = &mRecords[static_cast<std::size_t>(presetId)];
    // The id and the current record can disagree, because focusShipViewOn switches records without
    // touching the ids.
    if (record != mCurrent) {
      const bool enteringHero = presetId == HeroViewId;
      switchToPreset(record);
      switch (presetId) {
        // These presets take their anchor from the anchor source on every switch, when one is set;
        // presets 1 and 12 get none.
        case 2: case 3: case 4: case 5: case 7: case 8: case 10: case 11:
          if (mAnchorSource) record->mAnchor = mAnchorSource->cameraAnchor(presetId);
          break;
        case 0: case 6: case 9: case 13:
          findShipAnchor(*record);
          break;
        default:
          break;
      }
      // The hero view starts at zoom 1 with the ship view's angles, so the orbit begins where the
      // ship view was.
      if (enteringHero) {
        mOrbit.mEnabled = true;
        record->mZoom = 1.0f;
        record->mYawOffset = mRecords[ShipViewId].mYawOffset;
        record->mPitchOffset = mRecords[ShipViewId].mPitchOffset;
        mOrbit.reset();
      }
    }
  }
  // Set on every valid call, including a repeat of the current id.
  VisRenderer_cl::GetMainRenderContext()->SetRenderFilterMask(filterMaskOf(presetId));
  if (mCurrent) mZoomChangedSignal.emit(mCurrentId, mCurrent->mZoom);
  return presetId;
}

void GameStateCamera::switchToPreset(CameraFollowPoint* record) {
  // Blends only when neither the old nor the new preset is a cut. The snapshot freezes the present
  // pose as the blend source, and progress 0 lets update run the blend. A cut sets progress to 1
  // at once and emits one transition at 1.
  if (!record->mCut && !(mCurrent && mCurrent->mCut)) {
    takeSnapshot();
    mBlendSource = &mRecords[BlendSnapshot];
    mCurrent = record;
    mProgress = 0.0f;
    return;
  }
  mProgress = 1.0f;
  mBlendSource = nullptr;
  mCurrent = record;
  mPresetTransitionSignal.emit(mPreviousId, mCurrentId, 1.0f);
}

void GameStateCamera::takeSnapshot() {
  CameraFollowPoint& s = mRecords[BlendSnapshot];
  const hkvVec3 rig = mRigEntity ? mRigEntity->GetPosition() : hkvVec3();
  // With a live anchor, the snapshot stores the rig relative to it as a fixed offset and its
  // angles as offsets, so the blend start moves with the anchor; otherwise it stores the rig's
  // world pose.
  VisObject3D_cl* anchor = mCurrent && anchorAlive(mCurrent->mAnchor) ? mCurrent->mAnchor : nullptr;
  s.mFixedOffset = true;
  s.mAnchor = anchor;
  if (anchor) {
    const hkvVec3 euler = anchor->GetOrientation();
    s.mFixedOffsetValue = worldToLocal(rig, *anchor);
    s.mYawOffset = mRigYaw - euler.x;
    s.mPitchOffset = mRigPitch - euler.y;
  } else {
    s.mAnchorPosition = rig;
    s.mFixedOffsetValue = hkvVec3();
    s.mAnchorYaw = mRigYaw;
    s.mAnchorPitch = mRigPitch;
    s.mYawOffset = 0.0f;
    s.mPitchOffset = 0.0f;
  }
  // Zoom and span 0 make the snapshot's distance equal the captured local x of the camera entity.
  s.mZoom = 0.0f;
  s.mDistanceSpan = 0.0f;
  s.mDistance = mCameraEntity ? mCameraEntity->GetLocalPosition().x : s.mDistance;
  VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  context->GetClipPlanes(s.mNear, s.mFar);
  float fovY = 0.0f;
  context->GetFOV(s.mFov, fovY);
}

void GameStateCamera::update(float dt) {
  // Triggers 2 minus 1 pan across, 4 minus 3 pan up and down, and 5 minus 6 zoom, all scaled by
  // frame time. Trigger pans also reach the hero orbit through onDrag.
  if (mTriggers) {
    InputEvent pan;
    pan.dx = (mTriggers->GetTrigger(2) - mTriggers->GetTrigger(1)) * TriggerPanPixels * dt;
    pan.dy = (mTriggers->GetTrigger(4) - mTriggers->GetTrigger(3)) * TriggerPanPixels * dt;
    pan.frameTime = dt;
    if (pan.dx != 0.0f || pan.dy != 0.0f) onDrag(&pan);
    const float zoom = (mTriggers->GetTrigger(5) - mTriggers->GetTrigger(6)) * TriggerZoomSpeed * dt;
    if (zoom != 0.0f) onZoom(zoom, 0.0f, 0.0f);
  }
  if (mOrbit.mEnabled) mOrbit.update(dt);
  if (mProgress != 1.0f) {
    // The blend speeds up to BlendMaxSpeed until progress passes BlendBrakePoint, then slows
    // toward BlendMinSpeed.
    if (mProgress > BlendBrakePoint)
      mBlendSpeed = std::max(mBlendSpeed - BlendAcceleration * dt, BlendMinSpeed);
    else
      mBlendSpeed = std::min(mBlendSpeed + BlendAcceleration * dt, BlendMaxSpeed);
    mProgress += mBlendSpeed * dt;
    // Overshoot is clamped. The source is dropped, so later frames pose from the current record
    // alone, and the signal still reports the final 1.
    if (mProgress > 1.0f) {
      mProgress = 1.0f;
      mBlendSpeed = 0.0f;
      mBlendSource = nullptr;
    }
    mPresetTransitionSignal.emit(mPreviousId, mCurrentId, mProgress);
  }
  // Runs every frame, not just while blending, so the pose follows moving anchors.
  applyPose(dt);
}

void GameStateCamera::applyPose(float /*dt*/) {
  if (!mCurrent || !mRigEntity || !mCameraEntity) return;
  mCurrent->update();
  const CameraFollowPoint* from = mCurrent;
  // Without a blend, from and to are the same record and t = 1.
  float t = 1.0f;
  if (mBlendSource) {
    mBlendSource->update();
    from = mBlendSource;
    t = mProgress;
  }
  const CameraFollowPoint& to = *mCurrent;
  // Yaw turns the short way: from 350 to 10 at t = 0.5 gives 360, the same heading as 0.
  mRigYaw = from->yaw() + shortestAngle(from->yaw(), to.yaw()) * t;
  mRigPitch = lerp(from->pitch(), to.pitch(), t);
  mRigEntity->SetPosition(lerp(from->lookAtPoint(), to.lookAtPoint(), t));
  mRigEntity->SetOrientation(hkvVec3(mRigYaw, mRigPitch, 0.0f));
  mCameraEntity->SetLocalPosition(hkvVec3(lerp(from->distance(), to.distance(), t), 0.0f, 0.0f));
  VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  context->SetClipPlanes(lerp(from->mNear, to.mNear, t), lerp(from->mFar, to.mFar, t));
  context->SetFOV(lerp(from->mFov, to.mFov, t), 0.0f);
}

// With zoomSpeed 1, a step of 0.3 from zoom 0.8 clamps to 1.0. k then uses the real change of 0.2,
// so a zoom already at an end no longer pans toward the cursor.
void GameStateCamera::onZoom(float step, float x, float y) {
  if (!mCurrent) return;
  CameraFollowPoint& r = *mCurrent;
  const float old = r.mZoom;
  r.mZoom = clampf(r.mZoom + r.mZoomSpeed * step, 0.0f, 1.0f);
  // Zooming in moves the look-at point toward the cursor.
  const float k = (r.mZoom - old) * r.mPanZoomFactor;
  r.mPanB = clampf(r.mPanB + x * k, -r.mPanLimitB, r.mPanLimitB);
  r.mPanA = clampf(r.mPanA + y * k, -r.mPanLimitA, r.mPanLimitA);
  mZoomChangedSignal.emit(mCurrentId, r.mZoom);

  const auto view = [this](int state) { mMachine.setExclusiveState(state, QuillBase::GameStateGroup::View); };
  const CameraFollowPoint* ship = &mRecords[ShipViewId];
  // The first matching case wins. At the ends of the zoom range, ship, hero, fight and station
  // views lead into each other depending on whether the ship is flying, fighting or docked. Every
  // zoom step re-checks this, including steps that leave zoom at an end.
  if (mCurrent == ship && r.mZoom == 0.0f && mMachine.isSet(GS::PlayerShipFlying))
    view(GS::HeroView);
  else if (mCurrent == &mRecords[HeroViewId] && r.mZoom == 1.0f)
    view(GS::ShipView);
  else if (mCurrent == &mRecords[HeroViewId] && r.mZoom == 0.0f && mMachine.isSet(GS::SpaceFight))
    view(GS::SpaceFightView);
  else if (mCurrent == &mRecords[FightViewId] && r.mZoom == 1.0f)
    view(GS::HeroView);
  else if (mCurrent == &mRecords[StationViewId] && r.mZoom == 1.0f)
    view(GS::ShipView);
  else if (mCurrent == ship && r.mZoom == 0.0f && mMachine.isSet(GS::PlayerShipDocked))
    view(GS::SpaceStationView);
}

void GameStateCamera::onDrag(InputEvent* event) {
  if (!event) return;
  if (mCurrent) {
    CameraFollowPoint& r = *mCurrent;
    // The step size comes from the record's panStep; the orbit gets each drag even outside the
    // hero view, but only updates while enabled.
    const float s = r.panStep();
    r.mPanB = clampf(r.mPanB + event->dx * s, -r.mPanLimitB, r.mPanLimitB);
    r.mPanA = clampf(r.mPanA + event->dy * s, -r.mPanLimitA, r.mPanLimitA);
  }
  mOrbit.onDrag(*event);
}

void GameStateCamera::connectShipModel(ModelSignal& modelLoaded) { mShipModelCallback.connect(modelLoaded); }

void GameStateCamera::setShipAnchor(VisObject3D_cl* shipModel) {
  VisBaseEntity_cl* anchor = findChildByKey<VisBaseEntity_cl>(shipModel, ShipAnchorKey);
  // The ship, shipyard and hero records share the anchor found under the model, which is null when
  // none is found.
  for (int id : {ShipViewId, ShipYardId, HeroViewId}) mRecords[static_cast<std::size_t>(id)].mAnchor = anchor;
}

void GameStateCamera::setSpaceStationAnchor(VisObject3D_cl* station) {
  mRecords[StationViewId].mAnchor = findChildByKey<VisBaseEntity_cl>(station, StationAnchorKey);
}

void GameStateCamera::setCataportAnchor(VisObject3D_cl* cataport) {
  mRecords[CataportViewId].mAnchor = findChildByKey<VisBaseEntity_cl>(cataport, CataportAnchorKey);
}

void GameStateCamera::focusShipViewOn(const hkvVec3& point) {
  CameraFollowPoint& ship = mRecords[ShipViewId];
  // Does nothing while the ship anchor is dead.
  if (!anchorAlive(ship.mAnchor)) return;
  if (mCurrent != &ship) switchToPreset(&ship);
  // The point is taken into anchor space. Its -y and z feed panB and panA, matching the ship
  // preset's axes (0,-1,0) and (0,0,1).
  const hkvVec3 local = worldToLocal(point, *ship.mAnchor);
  ship.mPanB = clampf(-local.y, -ship.mPanLimitB, ship.mPanLimitB);
  ship.mPanA = clampf(local.z, -ship.mPanLimitA, ship.mPanLimitA);
  ship.mZoom = 1.0f;
}

// ---- hero orbit ----

void HeroOrbitController::reset() {
  mVelocity = 0.0f;
  mStartYaw = 0.0f;
  mDragging = false;
  mDraggedThisFrame = false;
}

void HeroOrbitController::onDrag(const InputEvent& event) {
  // The first drag event of a gesture records the start point, time and yaw.
  if (!mDragging) {
    mHold = false;
    mSmallLastMove = false;
    mStartX = event.x;
    mStartY = event.y;
    mDragTime = 0.0f;
    mStartYaw = mHero->mYawOffset;
    mVelocity = 0.0f;
    mDragDelta = 0.0f;
    mDragging = true;
    mLastX = event.x;
  }
  mDraggedThisFrame = true;
  // Measured from the gesture's start, not from the last event.
  mDragDelta = mStartX - event.x;
  // A small last move before release makes the orbit hold instead of fling.
  mSmallLastMove = std::fabs(mLastX - event.x) < SmallMove;
  mLastX = event.x;
  mLastY = event.y;
}

void HeroOrbitController::update(float dt) {
  mDragTime += dt;
  // A frame without a drag event ends the gesture, so dragging needs an event every frame.
  if (mDraggedThisFrame) {
    mHero->mYawOffset = mStartYaw + DragFactor * mDragDelta;
  } else {
    if (mDragging) {
      if (mSmallLastMove) mHold = true;
      // Fling speed is the average drag rate scaled and clamped; a zero drag time gives 0.
      const float fling = mDragTime > 0.0f ? mDragDelta / mDragTime * FlingFactor * 0.01f : 0.0f;
      mVelocity = clampf(fling, -MaxVelocity, MaxVelocity);
      mDragging = false;
    }
    // Friction pulls the velocity toward zero by Friction times dt, and snaps it to 0 once it is
    // smaller: 10 with a step of 3 becomes 7.
    const float f = Friction * dt;
    if (std::fabs(mVelocity) <= f)
      mVelocity = 0.0f;
    else
      mVelocity += mVelocity > 0.0f ? -f : f;
    if (mHold) mVelocity = 0.0f;
    mHero->mYawOffset += dt * mVelocity;
  }
  // Pitch is forced to HeroPitch on every update.
  mHero->mPitchOffset = HeroPitch;
  mDraggedThisFrame = false;
}

}  // namespace Quill::Farlane
