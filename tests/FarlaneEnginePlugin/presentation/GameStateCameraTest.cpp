// The game-state camera: which preset the states pick, blends and cuts between presets, zoom and
// pan limits, the view switches at the ends of the zoom range, and the hero orbit.
#include "presentation/GameStateCamera.h"

#include "host/InputManager.h"
#include "support/SignalRecorder.h"

#include "Platform/engine/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace Quill::Farlane;
using namespace Quill::QuillBase;
using OrvantaTest::SignalRecorder;
using GS = Quill::QuillBase::GameState;

namespace {

// Fixture that defines the game states on a real state machine and feeds the camera through three
// signals the test emits by hand.
struct CameraFixture : ::testing::Test {
  CameraFixture() { defineGameStates(machine); }
  void TearDown() override { Vision::Game.RemoveAllObjects(); }

  // Sets exactly these states and commits them.
  void show(std::initializer_list<int> states) {
    // Replaces the whole state set rather than adding to it, then commits, which is when the
    // camera picks its preset.
    machine.current = GameStateBits::Of(states);
    machine.commit();
  }
  // Runs frames of dt until the blend has ended; the time it took.
  float finishBlend(float dt = 1.0f / 240.0f) {
    float t = 0.0f;
    // The 20-second cap stops a blend that never reaches 1 from hanging the test; the returned
    // time then shows about 20.
    while (camera.progress() < 1.0f && t < 20.0f) {
      frameEnd.emit(dt);
      t += dt;
    }
    return t;
  }
  void drag(float x, float dx, float dy = 0.0f) {
    InputEvent e;
    e.x = x;
    e.dx = dx;
    e.dy = dy;
    dragInput.emit(&e);
  }

  GameStateMachine machine;
  Signal<void (*)(float, float, float)> zoomInput;
  Signal<void (*)(InputEvent*)> dragInput;
  Signal<void (*)(float)> frameEnd;
  // Declared after the machine and the three signals because members are built in declaration
  // order and the camera takes them at construction.
  GameStateCamera camera{machine, &zoomInput, &dragInput, &frameEnd};
};

TEST_F(CameraFixture, StartsWithTransitionsFromOneToOneUntilTheStartBlendEnds) {
  SignalRecorder<std::int32_t, std::int32_t, float> transitions(camera.mPresetTransitionSignal);
  // The camera starts part-way through a start blend, at 0.9. Every transition reported until it
  // ends goes from preset 1 to preset 1 and the last reaches 1.0.
  EXPECT_FLOAT_EQ(camera.progress(), 0.9f);
  finishBlend(0.05f);
  ASSERT_GT(transitions.count(), 1u);
  for (const auto& [from, to, progress] : transitions.seen) {
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 1);
  }
  EXPECT_FLOAT_EQ(std::get<2>(transitions.seen.back()), 1.0f);
  // Preset 1 is already current: the solar view takes no record until another preset came first.
  show({GS::SolarView});
  EXPECT_EQ(camera.currentRecord(), &camera.record(0));
}

TEST_F(CameraFixture, StateRulesPickPresetsAndTheEarlierRuleWinsTies) {
  struct Case {
    std::initializer_list<int> states;
    int preset;
  };
  // Each case sets exactly its states, then checks both the chosen preset and the main context's
  // render filter mask for it.
  const Case cases[] = {
      {{GS::ShipView}, 0},
      {{GS::ShipView, GS::ShipYard}, 6},
      {{GS::SpaceBar, GS::Smuggle}, 7},  // two one-state rules: Smuggle was added first
      {{GS::SpaceStationView, GS::Smuggle}, 7},
      {{GS::Trade}, 4},
      {{GS::CataportView}, 11},
      {{GS::PlayerShipHyperTunnel}, 13},
      {{GS::MainMenu}, 1},  // no rule: the solar view is the default
  };
  for (const Case& c : cases) {
    show(c.states);
    EXPECT_EQ(camera.currentPresetId(), c.preset);
    EXPECT_EQ(VisRenderer_cl::GetMainRenderContext()->GetRenderFilterMask(), GameStateCamera::filterMaskOf(c.preset));
  }
  // Two filter masks are pinned to exact values, so a change to the mask table shows up here.
  EXPECT_EQ(GameStateCamera::filterMaskOf(3), 0x1000u);
  EXPECT_EQ(GameStateCamera::filterMaskOf(0), 0xFFE88FFFu);
}

TEST_F(CameraFixture, BlendFromRestTakesAboutOneAndAHalfSeconds) {
  show({GS::ShipView});
  finishBlend();
  show({GS::SolarView});
  ASSERT_NE(camera.blendSource(), nullptr);
  const float dt = 1.0f / 1000.0f;
  float t = 0.0f;
  // 0.45 s in 1 ms frames. The dt/2 margin stops float accumulation from adding one frame too
  // many. Progress 0.225 equals 0.45 × 0.5, the distance an even speed rise from 0 to 1 over that
  // time covers.
  for (; t < 0.45f - dt / 2; t += dt) frameEnd.emit(dt);
  EXPECT_NEAR(camera.blendSpeed(), 1.0f, 1e-3f);
  EXPECT_NEAR(camera.progress(), 0.225f, 0.003f);
  t += finishBlend(dt);
  EXPECT_NEAR(t, 1.45f, 0.01f);
  EXPECT_EQ(camera.blendSpeed(), 0.0f);
  EXPECT_EQ(camera.blendSource(), nullptr);
  // At the end the main view shows the solar preset exactly.
  float nearPlane = 0, farPlane = 0, fovX = 0, fovY = 0;
  VisRenderer_cl::GetMainRenderContext()->GetClipPlanes(nearPlane, farPlane);
  VisRenderer_cl::GetMainRenderContext()->GetFOV(fovX, fovY);
  EXPECT_FLOAT_EQ(nearPlane, 250.0f);
  EXPECT_FLOAT_EQ(farPlane, 275000.0f);
  // Solar preset at its default zoom of 0.75: 150000 − 0.75 × 125000 = 56250.
  EXPECT_FLOAT_EQ(camera.cameraEntity()->GetLocalPosition().x, 150000.0f - 0.75f * 125000.0f);
}

TEST_F(CameraFixture, BlendStartingMidwayKeepsItsSpeedAndStartsFromThePresentPose) {
  show({GS::ShipView});
  finishBlend();
  show({GS::SolarView});
  for (int i = 0; i < 300; ++i) frameEnd.emit(1.0f / 1000.0f);
  const float speed = camera.blendSpeed();
  const float distance = camera.cameraEntity()->GetLocalPosition().x;
  // Turning back after 0.3 s restarts progress at 0. It keeps the current speed, and the blend
  // source takes the camera's present distance, so the view does not jump.
  show({GS::ShipView});
  EXPECT_EQ(camera.progress(), 0.0f);
  EXPECT_FLOAT_EQ(camera.blendSpeed(), speed);
  EXPECT_FLOAT_EQ(camera.blendSource()->mDistance, distance);
}

TEST_F(CameraFixture, CutToARoomEmitsExactlyOneTransition) {
  show({GS::ShipView});
  finishBlend();
  SignalRecorder<std::int32_t, std::int32_t, float> transitions(camera.mPresetTransitionSignal);
  show({GS::SpaceBar});
  // Ten frames pass, yet only the single cut transition 0→3 at progress 1 is reported.
  for (int i = 0; i < 10; ++i) frameEnd.emit(0.1f);
  ASSERT_EQ(transitions.count(), 1u);
  EXPECT_EQ(transitions.seen[0], std::make_tuple(0, 3, 1.0f));
  float nearPlane = 0, farPlane = 0;
  VisRenderer_cl::GetMainRenderContext()->GetClipPlanes(nearPlane, farPlane);
  EXPECT_FLOAT_EQ(farPlane, 40.0f);
}

TEST_F(CameraFixture, CataportViewCutsOnlyWhileTravelling) {
  show({GS::ShipView});
  finishBlend();
  // While travelling, both entering and leaving the Cataport view cut (progress 1 at once). Once
  // travel stops, entering it blends from 0.
  camera.setTravelling(true);
  show({GS::CataportView});
  EXPECT_EQ(camera.progress(), 1.0f);
  show({GS::ShipView});
  EXPECT_EQ(camera.progress(), 1.0f);
  camera.setTravelling(false);
  show({GS::CataportView});
  EXPECT_EQ(camera.progress(), 0.0f);
}

TEST_F(CameraFixture, ZoomingToTheEndOfARangeSwitchesTheView) {
  struct Case {
    std::initializer_list<int> states;  // shown before the zoom
    float startZoom;
    float step;
    int expectedView;  // -1: the view state stays
  };
  const Case cases[] = {
      {{GS::ShipView, GS::PlayerShipFlying}, 0.5f, -1.0f, GS::HeroView},
      {{GS::ShipView, GS::PlayerShipDocked}, 0.5f, -1.0f, GS::SpaceStationView},
      {{GS::ShipView}, 0.5f, -1.0f, -1},
      {{GS::ShipView, GS::PlayerShipFlying}, 0.5f, -0.2f, -1},  // not yet at the end
      {{GS::HeroView}, 0.5f, 1.0f, GS::ShipView},
      {{GS::HeroView, GS::SpaceFight}, 0.5f, -1.0f, GS::SpaceFightView},
      {{GS::HeroView}, 0.5f, -1.0f, -1},
      {{GS::SpaceFightView}, 0.5f, 1.0f, GS::HeroView},
      {{GS::SpaceStationView}, 0.0f, 0.075f, GS::ShipView},  // one wheel step at zoom speed 200
  };
  // Each case shows its states, sets the zoom on whichever preset they chose, and sends one zoom
  // step. Exactly one zoom change must be reported.
  for (const Case& c : cases) {
    show(c.states);
    const int preset = camera.currentPresetId();
    camera.record(preset).mZoom = c.startZoom;
    SignalRecorder<std::int32_t, float> zooms(camera.mZoomChangedSignal);
    zoomInput.emit(c.step, 0.0f, 0.0f);
    ASSERT_EQ(zooms.count(), 1u);
    if (c.expectedView < 0) {
      EXPECT_EQ(machine.current, GameStateBits::Of(c.states)) << "preset " << preset;
    } else {
      EXPECT_TRUE(machine.isSet(c.expectedView)) << "preset " << preset;
      // An unchanged state count means the new view state replaced the old one rather than joining
      // it.
      EXPECT_EQ(machine.current.count(), static_cast<int>(c.states.size())) << "preset " << preset;
    }
  }
}

TEST_F(CameraFixture, ZoomMovesTheLookAtPointTowardTheCursor) {
  show({GS::ShipView});
  show({GS::SolarView});
  CameraFollowPoint& solar = camera.record(1);
  zoomInput.emit(0.1f, 100.0f, -40.0f);
  // Zoom goes 0.75 + 0.1 = 0.85. The cursor's x offset moves mPanB and its y offset moves mPanA,
  // each by offset × step × 70.5, for example 100 × 0.1 × 70.5 = 705.
  EXPECT_FLOAT_EQ(solar.mZoom, 0.85f);
  EXPECT_NEAR(solar.mPanB, 100.0f * 0.1f * 70.5f, 0.01f);
  EXPECT_NEAR(solar.mPanA, -40.0f * 0.1f * 70.5f, 0.01f);
}

TEST_F(CameraFixture, DragPansByTheZoomedStepWithinTheLimits) {
  show({GS::ShipView});
  show({GS::SolarView});
  drag(0.0f, 10.0f);
  EXPECT_NEAR(camera.record(1).mPanB, 321.25f, 1e-3f);  // (85 - 70.5 x 0.75) per pixel
  // A huge drag clamps the solar pan to ±120000. The y drag lands in mPanA with its sign.
  drag(0.0f, 1e7f, -1e7f);
  EXPECT_FLOAT_EQ(camera.record(1).mPanB, 120000.0f);
  EXPECT_FLOAT_EQ(camera.record(1).mPanA, -120000.0f);

  show({GS::ShipView});
  // The ship view clamps tighter, to ±15 on both axes.
  drag(0.0f, -1e5f, 1e5f);
  EXPECT_FLOAT_EQ(camera.record(0).mPanB, -15.0f);
  EXPECT_FLOAT_EQ(camera.record(0).mPanA, 15.0f);

  show({GS::SpaceBar});  // rooms do not pan
  drag(0.0f, 50.0f, 50.0f);
  EXPECT_EQ(camera.record(3).mPanA, 0.0f);
  EXPECT_EQ(camera.record(3).mPanB, 0.0f);
}

TEST_F(CameraFixture, ShipAnchorComesFromTheModelAndFocusClampsToThePanLimits) {
  // The anchor sits at the ship's position, is found by its object key among the loaded model's
  // children, and is handed to presets 0, 6 and 9 but not 13.
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(100, 0, 0));
  VisBaseEntity_cl* anchor = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(100, 0, 0));
  anchor->SetObjectKey(GameStateCamera::ShipAnchorKey);
  anchor->AttachToParent(ship);
  GameStateCamera::ModelSignal modelLoaded;
  camera.connectShipModel(modelLoaded);
  modelLoaded.emit(ship);
  for (int id : {0, 6, 9}) EXPECT_EQ(camera.record(id).mAnchor, anchor);
  EXPECT_EQ(camera.record(13).mAnchor, nullptr);

  // Relative to the ship at x = 100: y −4 becomes mPanB 4, z 40 clamps to the ship limit of 15 in
  // mPanA, and zoom is set to 1.
  camera.focusShipViewOn(hkvVec3(100, -4, 40));
  EXPECT_FLOAT_EQ(camera.record(0).mPanB, 4.0f);
  EXPECT_FLOAT_EQ(camera.record(0).mPanA, 15.0f);
  EXPECT_FLOAT_EQ(camera.record(0).mZoom, 1.0f);
}

TEST_F(CameraFixture, PresetsFindTheShipAnchorInTheSceneWhenTheyHaveNone) {
  VisBaseEntity_cl* anchor = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(5, 6, 7));
  anchor->SetObjectKey(GameStateCamera::ShipAnchorKey);
  // Preset 13 had no anchor from the model, so showing it searches the scene for the key.
  show({GS::PlayerShipHyperTunnel});
  EXPECT_EQ(camera.record(13).mAnchor, anchor);
  // A removed anchor is dropped; the preset keeps its last place.
  frameEnd.emit(0.01f);
  anchor->Remove();
  frameEnd.emit(0.01f);
  EXPECT_EQ(camera.record(13).mAnchor, nullptr);
  EXPECT_FLOAT_EQ(camera.record(13).mAnchorPosition.z, 7.0f);
}

TEST_F(CameraFixture, HeroViewFlingsAtTheReleaseSpeedAndSlowsByFriction) {
  show({GS::HeroView});
  EXPECT_TRUE(camera.orbitController().mEnabled);
  EXPECT_FLOAT_EQ(camera.record(9).mZoom, 1.0f);
  // 200 pixels to the left, released 0.5 s after the drag began.
  float x = 500.0f;
  // Press at x = 500, then four 0.1 s frames each followed by a 50-pixel move left: 200 pixels in
  // all.
  drag(x, 0.0f);
  for (int i = 0; i < 4; ++i) {
    frameEnd.emit(0.1f);
    x -= 50.0f;
    drag(x, -50.0f);
  }
  frameEnd.emit(0.05f);
  // 0.2 degrees of yaw per pixel: 0.2 × 200 = 40.
  EXPECT_FLOAT_EQ(camera.record(9).mYawOffset, 0.2f * 200.0f);
  const float before = camera.record(9).mYawOffset;
  frameEnd.emit(0.05f);  // released: 0.3 x 200 / 0.5 = 120 degrees per second, less this frame's friction
  // Friction takes 21 in a 0.05 s frame, which is 420 degrees per second squared, so 120 − 21 =
  // 99.
  EXPECT_NEAR(camera.orbitController().mVelocity, 120.0f - 21.0f, 1e-3f);
  EXPECT_NEAR(camera.record(9).mYawOffset, before + 0.05f * 99.0f, 1e-3f);
  frameEnd.emit(0.1f);
  // 99 − 420 × 0.1 = 57.
  EXPECT_NEAR(camera.orbitController().mVelocity, 57.0f, 1e-3f);
  frameEnd.emit(0.1f);
  frameEnd.emit(0.1f);
  // Next 57 − 42 = 15, then 15 − 42 stops at 0 rather than turning the orbit back.
  EXPECT_EQ(camera.orbitController().mVelocity, 0.0f);
  // Horizontal drags leave the pitch offset at −10.
  EXPECT_FLOAT_EQ(camera.record(9).mPitchOffset, -10.0f);
}

TEST_F(CameraFixture, HeroViewReleasedAfterHoldingStillStopsAtOnce) {
  show({GS::HeroView});
  drag(500.0f, 0.0f);
  frameEnd.emit(0.05f);
  drag(300.0f, -200.0f);
  frameEnd.emit(0.05f);
  drag(299.0f, -1.0f);  // the last move was under 2 pixels
  frameEnd.emit(0.05f);
  frameEnd.emit(0.05f);
  // The final 1-pixel move counts as holding still, so release gives no fling and the controller
  // stays in hold.
  EXPECT_EQ(camera.orbitController().mVelocity, 0.0f);
  EXPECT_TRUE(camera.orbitController().mHold);
}

// The input map's camera triggers, as the input manager maps them: keys pan and zoom every frame.
TEST_F(CameraFixture, TheInputMapsTriggersPanAndZoomEveryFrame) {
  InputManager input;
  // The camera reads its triggers from the input map the real input manager builds.
  camera.readTriggers(&input.getInputMap());
  show({GS::ShipView});
  show({GS::SolarView});
  CameraFollowPoint& solar = camera.record(1);
  // Pan step per pixel at the current zoom, the same formula the drag test checks.
  const float step = 85.0f - 70.5f * solar.mZoom;
  struct Key {
    unsigned int code;
    float panB, panA;
  };
  for (const Key& key : {Key{158, 1.0f, 0.0f}, Key{157, -1.0f, 0.0f}, Key{160, 0.0f, 1.0f}, Key{159, 0.0f, -1.0f}}) {
    // Pans are reset so each key's movement is measured alone, as TriggerPanPixels per second ×
    // 0.1 s × step in the expected direction.
    solar.mPanA = solar.mPanB = 0.0f;
    Vision::Key.SetKeyDown(key.code, true);
    frameEnd.emit(0.1f);
    Vision::Key.SetKeyDown(key.code, false);
    EXPECT_NEAR(solar.mPanB, key.panB * GameStateCamera::TriggerPanPixels * 0.1f * step, 0.01f) << key.code;
    EXPECT_NEAR(solar.mPanA, key.panA * GameStateCamera::TriggerPanPixels * 0.1f * step, 0.01f) << key.code;
  }
  const float zoom = solar.mZoom;
  Vision::Key.SetKeyDown(142, true);
  frameEnd.emit(0.1f);
  Vision::Key.SetKeyDown(142, false);
  EXPECT_GT(solar.mZoom, zoom);
  Vision::Key.SetKeyDown(137, true);
  frameEnd.emit(0.1f);
  frameEnd.emit(0.1f);
  Vision::Key.SetKeyDown(137, false);
  EXPECT_LT(solar.mZoom, zoom);
  // No key down: nothing moves.
  solar.mPanA = solar.mPanB = 0.0f;
  // A frame with no key down leaves the pan at 0.
  frameEnd.emit(0.1f);
  EXPECT_EQ(solar.mPanB, 0.0f);
}

}  // namespace
