#pragma once
// The main 3-D camera of a running game. The game-state bits pick one of 14 presets (ship,
// solar system, station and its rooms, ship yard, fight, hero orbit, galaxy travel, hyper
// tunnel); a change of preset either cuts or blends position, orientation, distance, clip planes
// and field of view from wherever the camera is. The player zooms and pans each preset; zooming
// to the end of a range switches the view state. Each station room draws alone through the main
// view's filter mask.

#include "framework/GameState.h"
#include "framework/Signal.h"
#include "host/GamePresentation.h"
#include "presentation/HeroOrbitController.h"
#include "presentation/ShipSceneViews.h"

#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>

class VInputMap;

namespace Quill::Farlane {

struct InputEvent;

// One camera preset: where it looks, from how far, and how the player may move it.
struct CameraFollowPoint {
  VisObject3D_cl* mAnchor = nullptr;
  hkvVec3 mAnchorPosition;
  hkvVec3 mLookAtOffset;
  float mAnchorYaw = 0.0f;
  float mAnchorPitch = 0.0f;
  float mYawOffset = 0.0f;
  float mPitchOffset = 0.0f;
  float mNear = 1.0f;
  float mFar = 20000.0f;
  float mDistance = 100.0f;
  float mDistanceSpan = 0.0f;
  float mZoom = 0.0f;
  float mZoomSpeed = 1.0f;
  float mFov = 45.0f;
  float mPanSpeed = 0.0f;
  float mPanZoomFactor = 0.0f;
  float mPanLimitA = 0.0f;
  float mPanLimitB = 0.0f;
  hkvVec3 mPanAxisA;
  hkvVec3 mPanAxisB;
  float mPanA = 0.0f;
  float mPanB = 0.0f;
  bool mFixedOffset = false;
  bool mCut = false;
  hkvVec3 mFixedOffsetValue;

  // Refreshes the anchor's place (an anchor removed from the scene is dropped, keeping its last
  // place) and the look-at offset.
  void update();
  hkvVec3 lookAtPoint() const;
  float yaw() const { return mAnchorYaw + mYawOffset; }
  float pitch() const { return mAnchorPitch + mPitchOffset; }
  float distance() const { return mDistance - mZoom * mDistanceSpan; }
  float panStep() const { return mPanSpeed - mPanZoomFactor * mZoom; }
};

// Where the presets of stations, rooms and fights find their anchors; implemented by the space
// station manager and the fight presentation. Null: the preset keeps its anchor.
class CameraAnchorSource {
public:
  virtual ~CameraAnchorSource() = default;
  virtual VisObject3D_cl* cameraAnchor(int presetId) = 0;
};

class GameStateCamera : public QuillBase::GameStateHolder, public StateCameraPresenter, public ShipCameraView {
public:
  static constexpr int PresetCount = 14;
  static constexpr int BlendSnapshot = 14;
  static constexpr int ShipViewId = 0;
  static constexpr int SolarViewId = 1;
  static constexpr int StationViewId = 2;
  static constexpr int ShipYardId = 6;
  static constexpr int FightViewId = 8;
  static constexpr int HeroViewId = 9;
  static constexpr int CataportViewId = 11;
  static constexpr int HyperTunnelId = 13;
  static constexpr unsigned int MainViewMask = 0xFFE88FFFu;
  static constexpr const char* ShipAnchorKey = "shipYardAnchor";
  static constexpr const char* StationAnchorKey = "spaceStationAnchor";
  static constexpr const char* CataportAnchorKey = "cam";
  // Blend: from rest to full speed in 0.45 s, braking from progress 0.775.
  static constexpr float BlendAcceleration = 2.2222223f;
  static constexpr float BlendBrakePoint = 0.775f;
  static constexpr float BlendMinSpeed = 0.01f;
  static constexpr float BlendMaxSpeed = 1.0f;
  static constexpr std::int8_t UpdatePriority = -10;

  using TransitionSignal = QuillBase::Signal<void (*)(std::int32_t, std::int32_t, float)>;
  using ZoomSignal = QuillBase::Signal<void (*)(std::int32_t, float)>;
  using ZoomInput = QuillBase::Signal<void (*)(float, float, float)>;
  using DragInput = QuillBase::Signal<void (*)(InputEvent*)>;
  using FrameSignal = QuillBase::Signal<void (*)(float)>;
  using ModelSignal = QuillBase::Signal<void (*)(VisBaseEntity_cl*)>;

  // Any signal may be null (not connected then).
  GameStateCamera(QuillBase::GameStateMachine& machine, ZoomInput* zoom, DragInput* drag, FrameSignal* frameEnd);
  ~GameStateCamera() override;

  // ---- state holder ----
  int onStateChanged(int presetId) override;

  // ---- per frame and input ----
  void update(float dt);
  void onZoom(float step, float x, float y);
  void onDrag(InputEvent* event);
  // The input map whose triggers 1-4 pan (left, right, up, down) and 5-6 zoom (in, out) every
  // frame, as keys or a pad's stick would; null: none.
  void readTriggers(const VInputMap* triggers) { mTriggers = triggers; }
  // Pan per second at full trigger, in the drag's pixels; zoom per second.
  static constexpr float TriggerPanPixels = 400.0f;
  static constexpr float TriggerZoomSpeed = 0.5f;

  // ---- anchors ----
  void connectShipModel(ModelSignal& modelLoaded);
  void setShipAnchor(VisObject3D_cl* shipModel);
  void onShipModelLoaded(VisBaseEntity_cl* shipModel) { setShipAnchor(shipModel); }
  void setSpaceStationAnchor(VisObject3D_cl* station);
  void setCataportAnchor(VisObject3D_cl* cataport);
  void setAnchorSource(CameraAnchorSource* source) { mAnchorSource = source; }
  CameraAnchorSource* anchorSource() const { return mAnchorSource; }
  // Frames a world point in the ship view (the crew bar); nothing without a ship-view anchor.
  void focusShipViewOn(const hkvVec3& point);

  // StateCameraPresenter: switching to and from the cataport view cuts while travelling.
  void setTravelling(bool travelling) override { mRecords[CataportViewId].mCut = travelling; }

  // ShipCameraView
  PresetSignal& presetTransitionSignal() override { return mPresetTransitionSignal; }
  std::int32_t currentPreset() const override { return mCurrentId; }
  hkvVec3 cameraObjectPosition() const override { return mCameraEntity ? mCameraEntity->GetPosition() : hkvVec3(); }

  std::int32_t currentPresetId() const { return mCurrentId; }
  std::int32_t previousPresetId() const { return mPreviousId; }
  float progress() const { return mProgress; }
  float blendSpeed() const { return mBlendSpeed; }
  CameraFollowPoint& record(int id) { return mRecords[static_cast<std::size_t>(id)]; }
  const CameraFollowPoint* currentRecord() const { return mCurrent; }
  const CameraFollowPoint* blendSource() const { return mBlendSource; }
  float shipViewZoom() const { return mRecords[ShipViewId].mZoom; }
  VisBaseEntity_cl* cameraEntity() const { return mCameraEntity; }
  VisBaseEntity_cl* rigEntity() const { return mRigEntity; }
  HeroOrbitController& orbitController() { return mOrbit; }
  static unsigned int filterMaskOf(int presetId);

  TransitionSignal mPresetTransitionSignal;
  ZoomSignal mZoomChangedSignal;

private:
  void buildPresets();
  void addRules();
  void buildRig();
  void switchToPreset(CameraFollowPoint* record);
  void takeSnapshot();
  void applyPose(float dt);
  void findShipAnchor(CameraFollowPoint& record);

  QuillBase::GameStateMachine& mMachine;
  std::int32_t mCurrentId = 1;
  std::int32_t mPreviousId = 1;
  VisBaseEntity_cl* mCameraEntity = nullptr;
  VisBaseEntity_cl* mRigEntity = nullptr;
  hkvVec3 mCameraLocalOrientation;
  std::array<CameraFollowPoint, PresetCount + 1> mRecords{};
  float mProgress = 0.9f;
  float mBlendSpeed = 0.0f;
  float mRigYaw = 0.0f;
  float mRigPitch = 0.0f;
  CameraFollowPoint* mCurrent = nullptr;
  CameraFollowPoint* mBlendSource = nullptr;
  QuillBase::Callback<void (*)(float, float, float)> mZoomCallback{0};
  QuillBase::Callback<void (*)(InputEvent*)> mDragCallback{0};
  QuillBase::Callback<void (*)(float)> mUpdateCallback{UpdatePriority};
  QuillBase::Callback<void (*)(VisBaseEntity_cl*)> mShipModelCallback{0};
  HeroOrbitController mOrbit;
  const VInputMap* mTriggers = nullptr;
  CameraAnchorSource* mAnchorSource = nullptr;
};

}  // namespace Quill::Farlane
