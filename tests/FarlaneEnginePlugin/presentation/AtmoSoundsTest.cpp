// The ship's ambience: engine and alarm loops by game state, loudness by the ship view's zoom,
// and the 3-D sound category.
#include "presentation/AtmoSounds.h"

#include "presentation/GameStateCamera.h"

#include "Platform/engine/Vision.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Quill::Farlane;
using namespace Quill::QuillBase;
using GS = Quill::QuillBase::GameState;

namespace {

// Members are built in declaration order and destroyed in reverse, so sounds is destroyed first
// and projectReset last; camera and sounds both take machine and zoomInput, which are declared
// before them.
struct AtmoFixture : ::testing::Test {
  // The sounds hold the project's events: the project goes after them (the first member goes last).
  struct ProjectReset {
    ~ProjectReset() { VFmodManager::GlobalManager().Reset(); }
  } projectReset;

  // The event project is loaded and the fade signal set before initSounds, and the three asserts
  // check that both loops' events and the category came out of that project.
  void SetUp() override {
    defineGameStates(machine);
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    ASSERT_TRUE(VFmodManager::GlobalManager().LoadEventProject("audio/audio"));
    FadingSoundEvent::WorldUpdateSignal = &worldUpdate;
    sounds.initSounds();
    ASSERT_NE(sounds.engineLoop()->mEvent, nullptr);
    ASSERT_NE(sounds.alarmLoop()->mEvent, nullptr);
    ASSERT_NE(sounds.category(), nullptr);
  }
  void TearDown() override {
    // The fade signal is static, so it is cleared here before the fixture's worldUpdate member
    // goes away.
    FadingSoundEvent::WorldUpdateSignal = nullptr;
    Vision::File.RemoveAllSearchPaths();
    Vision::Game.RemoveAllObjects();
  }
  // Only commit publishes the new bits; the sounds' value and volumes change at that call, as the
  // tests read them right after show.
  void show(std::initializer_list<int> states) {
    machine.current = GameStateBits::Of(states);
    machine.commit();
  }
  // Lets every fade run to its end.
  void fadeFully() {
    // Thirty steps of 0.05 s, 1.5 s of world time in all.
    for (int i = 0; i < 30; ++i) worldUpdate.emit(0.05f);
  }
  static float volumeOf(const FadingSoundEvent* loop) {
    // -1 stays if GetVolume writes nothing, so a failed read never passes for silence.
    float v = -1.0f;
    loop->mEvent->GetVolume(v);
    return v;
  }
  bool muted() const {
    bool m = false;
    sounds.category()->getMute(&m);
    return m;
  }
  float categoryVolume() const {
    float v = -1.0f;
    sounds.category()->getVolume(&v);
    return v;
  }

  GameStateMachine machine;
  Signal<void (*)(float, float, float)> zoomInput;
  Signal<void (*)(float)> worldUpdate;
  // The camera joins the zoom input first, so the sounds read the zoom after the step.
  GameStateCamera camera{machine, &zoomInput, nullptr, nullptr};
  AtmoSounds sounds{machine, &zoomInput, &camera};
};

TEST_F(AtmoFixture, StartsSilentAndDockedInShipViewPlaysTheEngineQuietlyWithThe3dSoundsMuted) {
  EXPECT_EQ(volumeOf(sounds.engineLoop()), 0.0f);
  show({GS::PlayerShipDocked, GS::ShipView});
  EXPECT_EQ(sounds.value(), AtmoSounds::Value::Docked);
  EXPECT_FLOAT_EQ(sounds.engineLoop()->fullVolume, 0.24f);  // 0.8 x (0.3 + 0.7 x 0)
  EXPECT_TRUE(muted());
  fadeFully();
  EXPECT_FLOAT_EQ(volumeOf(sounds.engineLoop()), 0.24f);
  EXPECT_EQ(volumeOf(sounds.alarmLoop()), 0.0f);
}

TEST_F(AtmoFixture, FlyingFullyZoomedInIsFullLoudAndAFightAddsTheAlarm) {
  // The zoom is stored before the state is committed, so the volume chosen at commit sees it: 0.3
  // + 0.7 × 1 = 1.0, with no 0.8 factor as in the docked case.
  camera.record(GameStateCamera::ShipViewId).mZoom = 1.0f;
  show({GS::PlayerShipFlying, GS::ShipView});
  EXPECT_FLOAT_EQ(sounds.engineLoop()->fullVolume, 1.0f);
  EXPECT_FALSE(muted());
  EXPECT_FLOAT_EQ(categoryVolume(), 1.0f);
  show({GS::PlayerShipFlying, GS::ShipView, GS::SpaceFight});
  fadeFully();
  EXPECT_FLOAT_EQ(volumeOf(sounds.engineLoop()), 1.0f);
  EXPECT_FLOAT_EQ(volumeOf(sounds.alarmLoop()), 1.0f);
}

TEST_F(AtmoFixture, LeavingTheShipViewOnlyFadesTheLoopsAndZoomThereSilencesTheCategory) {
  show({GS::PlayerShipFlying, GS::ShipView, GS::SpaceFight});
  fadeFully();
  // Switching to the solar view with the fight still on gives Silent and mutes the category at
  // once, while the loops only fade.
  show({GS::PlayerShipFlying, GS::SolarView, GS::SpaceFight});
  EXPECT_EQ(sounds.value(), AtmoSounds::Value::Silent);
  EXPECT_TRUE(muted());
  fadeFully();
  for (const FadingSoundEvent* loop : {sounds.engineLoop(), sounds.alarmLoop()}) {
    EXPECT_EQ(volumeOf(loop), 0.0f);
    EXPECT_TRUE(loop->mEvent->IsValid());  // still there, playing silently
    EXPECT_FALSE(loop->mEvent->IsPaused());
  }
  zoomInput.emit(0.075f, 0.0f, 0.0f);
  EXPECT_EQ(categoryVolume(), 0.0f);
  EXPECT_EQ(volumeOf(sounds.engineLoop()), 0.0f);
}

TEST_F(AtmoFixture, ZoomInShipViewSetsTheLoudnessAtOnce) {
  show({GS::PlayerShipFlying, GS::ShipView});
  fadeFully();
  zoomInput.emit(0.5f, 0.0f, 0.0f);  // ship view zoom speed 1: zoom 0.5
  // Read without fadeFully: 0.3 + 0.7 × 0.5 = 0.65 is set on the engine loop and the category
  // directly.
  EXPECT_FLOAT_EQ(volumeOf(sounds.engineLoop()), 0.65f);
  EXPECT_FLOAT_EQ(categoryVolume(), 0.65f);
  EXPECT_EQ(volumeOf(sounds.alarmLoop()), 0.0f);  // no fight: the alarm stays out
}

TEST_F(AtmoFixture, TheSameStateAgainChangesNothing) {
  show({GS::PlayerShipDocked, GS::ShipView});
  fadeFully();
  const std::size_t volumesSet = sounds.engineLoop()->mEvent->GetVolumeHistory().size();
  // Re-sending the state already shown must not touch the volume at all: the history's length, not
  // just the last value, is compared.
  sounds.onStateChanged(AtmoSounds::Value::Docked);
  fadeFully();
  EXPECT_EQ(sounds.engineLoop()->mEvent->GetVolumeHistory().size(), volumesSet);
}

}  // namespace
