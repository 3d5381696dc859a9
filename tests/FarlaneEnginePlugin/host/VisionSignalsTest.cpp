// The engine bridge: every engine callback reaches its Game:: signal; the one-shot signal fires once.
#include "host/Game.h"
#include "host/VisionSignals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::Callback;

namespace {

struct Listener {
  std::vector<std::string> log;
  void onLoaded() { log.push_back("loaded"); }
  void onUnloaded() { log.push_back("unloaded"); }
  void onVideoChanged() { log.push_back("video changed"); }
  void onVideoInitialised() { log.push_back("video initialised"); }
  void onBegin(float dt) { log.push_back("begin " + std::to_string(dt)); }
  void onEnd(float dt) { log.push_back("end " + std::to_string(dt)); }
  void onOnce() { log.push_back("once"); }
  void onCall(VOnExternalInterfaceCall& call) {
    log.push_back("call " + call.m_sMethodName + " " + std::to_string(call.m_iArgCount));
  }
};

// Binds each Callback to the one listener and connects it to its Game signal before every test.
// After that, the bridge member is the only registration that raises those signals: the
// destroyed-bridge test expects one callback registered.
struct BridgeFixture : ::testing::Test {
  VisionSignals bridge;
  Listener listener;
  Callback<void (*)(void)> loaded, unloaded, videoChanged, videoInitialised, once;
  Callback<void (*)(float)> begin, end;
  Callback<void (*)(VOnExternalInterfaceCall&)> call;
  // Installed as the engine's UI timer in SetUp. The frame-signal test shows that begin and end
  // carry this timer's frame time.
  VDefaultTimer uiTimer{true};
  IVTimer* previousUiTimer = nullptr;

  void SetUp() override {
    loaded.bind<&Listener::onLoaded>(&listener);
    unloaded.bind<&Listener::onUnloaded>(&listener);
    videoChanged.bind<&Listener::onVideoChanged>(&listener);
    videoInitialised.bind<&Listener::onVideoInitialised>(&listener);
    begin.bind<&Listener::onBegin>(&listener);
    end.bind<&Listener::onEnd>(&listener);
    once.bind<&Listener::onOnce>(&listener);
    call.bind<&Listener::onCall>(&listener);
    Game::AfterSceneLoadedSignal.connect(loaded);
    Game::AfterSceneUnloadedSignal.connect(unloaded);
    Game::VideoChangedSignal.connect(videoChanged);
    Game::VideoInitializedSignal.connect(videoInitialised);
    Game::UpdateSceneBeginSignal.connect(begin);
    Game::UpdateSceneEndSignal.connect(end);
    Game::ScaleformSignal.connect(call);
    // With a fixed step of 0.5 and the clock reset, every VisionRunFrame advances by half a
    // second. That is where the "0.500000" in the expected logs comes from.
    VEngineClock::SetFixedStep(0.5);
    VEngineClock::Reset();
    uiTimer.Init();
    // A game's real-time timer may be the engine's UI timer: it is put back afterwards, or the next
    // game in this process would run with a timer no frame updates.
    previousUiTimer = Vision::GetUITimer();
    Vision::SetUITimer(&uiTimer);
  }
  // Undoes SetUp's global changes: it restores the saved UI timer and sets the engine clock's
  // fixed step back to 0.0.
  void TearDown() override {
    Vision::SetUITimer(previousUiTimer);
    VEngineClock::SetFixedStep(0.0);
  }
};

// No frame runs here, so only the five triggered callbacks show up, in trigger order. The
// external-interface record carries its method name and one argument, and the listener logs the
// argument count.
TEST_F(BridgeFixture, EveryEngineCallbackReachesItsSignal) {
  Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks();
  Vision::Callbacks.OnAfterSceneUnloaded.TriggerCallbacks();
  Vision::Callbacks.OnVideoChanged.TriggerCallbacks();
  Vision::Callbacks.OnVideoInitialized.TriggerCallbacks();
  VScaleformValue args[] = {VScaleformValue(2)};
  VOnExternalInterfaceCall record(nullptr, "PauseMainButtonPressed", args, 1);
  VOnExternalInterfaceCall::OnExternalInterfaceCallback.TriggerCallbacks(&record);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"loaded", "unloaded", "video changed", "video initialised",
                                                    "call PauseMainButtonPressed 1"}));
}

TEST_F(BridgeFixture, FrameSignalsCarryTheUiTimersFrameTimeEvenWhileTheGameTimerIsFrozen) {
  Vision::GetTimer()->Freeze(true);
  uiTimer.EnableTimeScaling(true);
  uiTimer.SetTimeScale(0.5f);
  VisionRunFrame();
  // Unfrozen right after the frame, before the expectations, so the engine's shared timer is not
  // left frozen for the tests that follow.
  Vision::GetTimer()->Freeze(false);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"begin " + std::to_string(0.25f), "end " + std::to_string(0.25f)}));
}

// Connected between frames, the one-shot runs inside the first frame, after begin and before end.
// The second frame logs only begin and end.
TEST_F(BridgeFixture, OneShotConnectedOutsideAFrameRunsOnceAtTheNextBegin) {
  Game::UpdateSceneEndOneTimeSignal.connect(once);
  VisionRunFrame();
  VisionRunFrame();
  EXPECT_EQ(listener.log, (std::vector<std::string>{"begin 0.500000", "once", "end 0.500000", "begin 0.500000",
                                                    "end 0.500000"}));
  // A zero count shows that the signal itself dropped the connection after emitting. connect
  // returning true shows it can be made again. disconnectAll keeps this reconnection from firing
  // in a later test.
  EXPECT_EQ(once.connectionCount(), 0u);
  EXPECT_TRUE(Game::UpdateSceneEndOneTimeSignal.connect(once));  // reconnectable
  Game::UpdateSceneEndOneTimeSignal.disconnectAll();
}

// The scheduler connects the one-shot from inside begin. It still runs in that same frame, after
// the listener's begin, and connecting it twice yields a single "once".
TEST_F(BridgeFixture, OneShotConnectedDuringBeginRunsInTheSameFrameAfterEveryBeginListener) {
  struct Scheduler {
    Callback<void (*)(void)>* once;
    Listener* listener;
    void onBegin(float) {
      listener->log.push_back("schedule");
      Game::UpdateSceneEndOneTimeSignal.connect(*once);
      Game::UpdateSceneEndOneTimeSignal.connect(*once);  // twice in one frame: still once
    }
  } scheduler{&once, &listener};
  Callback<void (*)(float)> schedule(5);  // runs before the listener's begin
  schedule.bind<&Scheduler::onBegin>(&scheduler);
  Game::UpdateSceneBeginSignal.connect(schedule);
  VisionRunFrame();
  // Disconnected so the second frame schedules nothing. Its log lines then show that the one-shot
  // did not stay connected.
  schedule.disconnectAll();
  VisionRunFrame();
  EXPECT_EQ(listener.log, (std::vector<std::string>{"schedule", "begin 0.500000", "once", "end 0.500000",
                                                    "begin 0.500000", "end 0.500000"}));
}

// The handler reconnects itself while the one-shot is emitting. It runs once in the frame, and
// afterwards its callback has no connection left.
TEST_F(BridgeFixture, OneShotHandlerThatReconnectsItselfIsEmptiedWithTheRest) {
  struct Again {
    Callback<void (*)(void)> cb;
    int runs = 0;
    void onOnce() {
      ++runs;
      // Connecting during the one-shot's own emission lands behind the cursor, then the raiser empties it.
      Game::UpdateSceneEndOneTimeSignal.connect(cb);
    }
  } again;
  again.cb.bind<&Again::onOnce>(&again);
  Game::UpdateSceneEndOneTimeSignal.connect(again.cb);
  VisionRunFrame();
  EXPECT_EQ(again.runs, 1);
  EXPECT_EQ(again.cb.connectionCount(), 0u);
}

// A second bridge is created and deleted. The fixture's bridge must still deliver the callback
// exactly once, and each engine callback list must hold one registration.
TEST_F(BridgeFixture, DestroyedBridgeRaisesNothing) {
  auto* second = new VisionSignals();
  delete second;  // deregisters itself from all seven callbacks
  Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks();
  EXPECT_EQ(listener.log, (std::vector<std::string>{"loaded"}));
  EXPECT_EQ(Vision::Callbacks.OnAfterSceneLoaded.GetCallbackCount(), 1);
  EXPECT_EQ(VOnExternalInterfaceCall::OnExternalInterfaceCallback.GetCallbackCount(), 1);
}

}  // namespace
