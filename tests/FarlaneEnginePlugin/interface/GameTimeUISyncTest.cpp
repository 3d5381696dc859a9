// The time bar: game time and arrival shown, speed buttons enabled by the game states, and
// fast-forward switched by the movie.
#include "interface/GameTimeUISync.h"

#include "host/Game.h"
#include "host/VisionSignals.h"

#include "simulation/ships/Trajectory.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::FarlaneBase::TimeKeeper;
using Quill::FarlaneBase::Trajectory;
using Quill::QuillBase::Delegate;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateMachine;

namespace {

struct RecordedSpeed : GameSpeedControl {
  float getSituationFactor() const override { return situation; }
  bool isPaused() const override { return paused; }
  void setTimeFactor(float f, bool on) override {
    factor = f;
    speedUp = on;
  }
  float situation = 1.0f;
  bool paused = false;
  float factor = 500.0f;
  bool speedUp = false;
};

struct ShipFlight {
  std::int32_t currentState() { return state; }
  Trajectory* currentTrajectory() { return trajectory; }
  std::int32_t state = 0;
  Trajectory* trajectory = nullptr;
};

Trajectory Flight(double start, float duration) {
  Trajectory t;
  t.mStartTime = start;
  t.mTotalDuration = duration;
  return t;
}

class TimeBar : public ::testing::Test {
protected:
  void SetUp() override {
    Quill::QuillBase::defineGameStates(states);
    links.clock = &clock;
    links.movementStateSignal = &movementState;
    links.movementState = Delegate<std::int32_t (*)()>::bind<&ShipFlight::currentState>(&ship);
    links.trajectory = Delegate<Trajectory* (*)()>::bind<&ShipFlight::currentTrajectory>(&ship);
    links.trajectorySignal = &trajectoryChanged;
    links.speed = &speed;
    links.engineTimer = &engineTimer;
    links.realtimeTimer = &realtimeTimer;
    links.gameMovie = movie.get();
  }
  void create() { sync = std::make_unique<GameTimeUISync>(movie.get(), states, links); }
  void flyFrom(double start, float duration) {
    flight = Flight(start, duration);
    ship.state = 1;
    ship.trajectory = &flight;
  }
  // One frame of the clock at the given game time, without advancing it.
  void tickAt(double time) {
    clock.setGameTime(time);
    clock.update(0.0f);
  }
  void call(const char* name, std::vector<VScaleformValue> args = {}) {
    movie->ExternalCall(name, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  std::vector<std::vector<VScaleformValue>> sent(const std::string& path) const {
    std::vector<std::vector<VScaleformValue>> found;
    for (const auto& r : movie->GetInvokes())
      if (r.path == path) found.push_back(r.args);
    return found;
  }
  std::vector<VScaleformValue> lastSent(const std::string& path) const {
    const auto all = sent(path);
    return all.empty() ? std::vector<VScaleformValue>{} : all.back();
  }
  std::string etaText() const { return movie->GetVariable(GameTimeUISync::EtaTextPath).GetString(); }
  static std::vector<VScaleformValue> Eta(bool shown, int kind) { return {VScaleformValue(shown), VScaleformValue(kind)}; }

  VScaleformMovieInstancePtr movie{new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720)};
  VisionSignals bridge;
  GameStateMachine states;
  TimeKeeper clock;
  GameTimeUISyncLinks::MovementStateSignal movementState;
  GameTimeUISyncLinks::TrajectorySignal trajectoryChanged;
  RecordedSpeed speed;
  VDefaultTimer engineTimer{false};
  VDefaultTimer realtimeTimer{false};
  ShipFlight ship;
  Trajectory flight;
  GameTimeUISyncLinks links;
  std::unique_ptr<GameTimeUISync> sync;
};

TEST_F(TimeBar, ArrivalCountsDownToZeroWithTheClock) {
  clock.setGameTime(10.0);
  flyFrom(10.0, 2.5f);
  create();
  EXPECT_EQ(lastSent("_root.guiManager.timeBar_showETA"), Eta(true, 0));
  EXPECT_EQ(lastSent("_root.guiManager.setTime"), std::vector<VScaleformValue>{VScaleformValue(10.0f)});
  EXPECT_EQ(etaText(), "2.50");

  const struct {
    double time;
    const char* text;
  } cases[] = {{11.0, "1.50"}, {12.5, "0.00"}, {12.6, "0"}, {40.0, "0"}};
  for (const auto& c : cases) {
    tickAt(c.time);
    EXPECT_EQ(lastSent("_root.guiManager.timeBar.timeBar.setCurrentTime"),
              std::vector<VScaleformValue>{VScaleformValue(static_cast<float>(c.time))})
        << c.time;
    EXPECT_EQ(etaText(), c.text) << c.time;
  }
}

TEST_F(TimeBar, ShiftChangeSetsTheTimeJustPastTheBoundary) {
  create();
  movie->ClearInvokes();
  clock.mSpeed = static_cast<float>(TimeKeeper::DayLengthSeconds);  // one game day per second
  clock.update(0.3f);
  const auto times = sent("_root.guiManager.setTime");
  ASSERT_EQ(times.size(), 1u);
  EXPECT_FLOAT_EQ(times[0][0].GetNumber(), 0.2501f);
}

TEST_F(TimeBar, EachMovementStateShowsItsArrivalKind) {
  create();
  Trajectory replanned = Flight(3.0, 1.25f);
  clock.setGameTime(3.0);
  const struct {
    std::int32_t state;
    bool shown;
    int kind;
    double target;
  } cases[] = {{1, true, 0, 4.25}, {2, true, 1, 0.0}, {3, true, 2, 0.0}, {4, true, 0, 4.25},
               {5, true, 3, 0.0},  {0, false, 0, -1.0}, {7, false, 0, -1.0}};
  for (const auto& c : cases) {
    movie->ClearInvokes();
    movementState.emit(c.state, &replanned);
    EXPECT_EQ(lastSent("_root.guiManager.timeBar_showETA"), Eta(c.shown, c.kind)) << c.state;
    EXPECT_EQ(sync->isEtaShown(), c.shown) << c.state;
    EXPECT_DOUBLE_EQ(sync->getEtaTarget(), c.target) << c.state;
    // The time is sent last, with the arrival text of the new target.
    ASSERT_FALSE(movie->GetInvokes().empty());
    EXPECT_EQ(movie->GetInvokes().back().path, "_root.guiManager.setTime") << c.state;
  }
}

TEST_F(TimeBar, ReplannedFlightMovesTheArrival) {
  flyFrom(0.0, 1.0f);
  create();
  Trajectory replanned = Flight(0.5, 2.0f);
  trajectoryChanged.emit(&replanned);
  EXPECT_DOUBLE_EQ(sync->getEtaTarget(), 2.5);
  tickAt(1.0);
  EXPECT_EQ(etaText(), "1.50");

  trajectoryChanged.emit(nullptr);  // nothing planned: the arrival stays
  EXPECT_DOUBLE_EQ(sync->getEtaTarget(), 2.5);
}

TEST_F(TimeBar, FlightWithoutAPlannedTrajectoryShowsNoArrivalDays) {
  for (Trajectory* trajectory : {static_cast<Trajectory*>(nullptr), &flight}) {
    flight = Trajectory();  // not planned: duration -1
    ship.state = 1;
    ship.trajectory = trajectory;
    movie->SetVariable(GameTimeUISync::EtaTextPath, VScaleformValue("untouched"));
    create();
    EXPECT_TRUE(sync->isEtaShown());
    EXPECT_DOUBLE_EQ(sync->getEtaTarget(), 0.0);
    tickAt(5.0);
    EXPECT_EQ(etaText(), "untouched");
    sync.reset();
  }
}

TEST_F(TimeBar, SetSpeedSwitchesFastForward) {
  speed.situation = 0.02f;
  flyFrom(0.0, 1.0f);
  create();
  const struct {
    const char* name;
    std::vector<VScaleformValue> args;
    bool on;
  } cases[] = {{"number", {VScaleformValue(1.0f)}, true},    {"zero", {VScaleformValue(0.0f)}, false},
               {"int", {VScaleformValue(2)}, true},           {"text", {VScaleformValue("fast")}, false},
               {"negative", {VScaleformValue(-1.0f)}, true},  {"nothing", {}, false}};
  for (const auto& c : cases) {
    call("SetSpeed", c.args);
    const float factor = c.on ? 8000.0f : 0.02f * 500.0f;
    EXPECT_FLOAT_EQ(speed.factor, factor) << c.name;
    EXPECT_EQ(speed.speedUp, c.on) << c.name;
    EXPECT_FLOAT_EQ(clock.mSpeed, factor) << c.name;
    EXPECT_FLOAT_EQ(engineTimer.GetTimeScale(), c.on ? 16.0f : 1.0f) << c.name;
    EXPECT_EQ(engineTimer.IsTimeScalingEnabled(), c.on) << c.name;
    EXPECT_FLOAT_EQ(engineTimer.GetMaxTimeDifference(), 0.2f) << c.name;
    EXPECT_FLOAT_EQ(realtimeTimer.GetMaxTimeDifference(), 0.2f) << c.name;
  }
  call("setSpeed", {VScaleformValue(1.0f)});  // another name
  EXPECT_FALSE(speed.speedUp);
}

TEST_F(TimeBar, SetSpeedWhilePausedOnlyStoresTheFactor) {
  flyFrom(0.0, 1.0f);
  create();
  speed.paused = true;
  clock.mSpeed = 0.0f;
  call("SetSpeed", {VScaleformValue(1.0f)});
  EXPECT_FLOAT_EQ(speed.factor, 8000.0f);
  EXPECT_TRUE(speed.speedUp);
  EXPECT_FLOAT_EQ(clock.mSpeed, 0.0f);
  EXPECT_FALSE(engineTimer.IsTimeScalingEnabled());
  EXPECT_FLOAT_EQ(engineTimer.GetMaxTimeDifference(), 0.0f);
}

TEST_F(TimeBar, EnteringOrbitEndsFastForwardAndHidesTheArrival) {
  flyFrom(0.0, 1.0f);
  create();
  call("SetSpeed", {VScaleformValue(1.0f)});
  speed.situation = 0.02f;
  movie->ClearInvokes();
  movementState.emit(0, nullptr);
  EXPECT_FALSE(speed.speedUp);
  EXPECT_FLOAT_EQ(clock.mSpeed, 10.0f);
  EXPECT_FALSE(engineTimer.IsTimeScalingEnabled());
  EXPECT_EQ(sent("_root.guiManager.setDisplayTimeSpeed"),
            std::vector<std::vector<VScaleformValue>>{{VScaleformValue(0.0f)}});
  EXPECT_EQ(lastSent("_root.guiManager.timeBar_showETA"), Eta(false, 0));
  EXPECT_FALSE(sync->isEtaShown());
}

TEST_F(TimeBar, CreatedInOrbitStartsWithTheArrivalHidden) {
  create();
  EXPECT_EQ(sent("_root.guiManager.timeBar_showETA"), std::vector<std::vector<VScaleformValue>>{Eta(false, 0)});
  EXPECT_EQ(sent("_root.guiManager.setDisplayTimeSpeed").size(), 1u);
  EXPECT_FLOAT_EQ(speed.factor, 500.0f);
  EXPECT_TRUE(sent("_root.guiManager.timeBar_setButtonActive").empty());
}

TEST_F(TimeBar, SpeedButtonsAreDisabledWhileAnyBlockingStateIsSet) {
  create();
  states.commit();
  EXPECT_TRUE(sent("_root.guiManager.timeBar_setButtonActive").empty()) << "0 is the starting value";

  const struct {
    int state;
    bool set;
    std::vector<std::vector<VScaleformValue>> sentSoFar;
  } steps[] = {
      {GameState::SpaceFight, true, {{VScaleformValue(0)}}},
      {GameState::Intercom, true, {{VScaleformValue(0)}}},
      {GameState::SpaceFight, false, {{VScaleformValue(0)}}},
      {GameState::Intercom, false, {{VScaleformValue(0)}, {VScaleformValue(1)}}},
      {GameState::Diplomacy, true, {{VScaleformValue(0)}, {VScaleformValue(1)}, {VScaleformValue(0)}}},
      {GameState::Diplomacy, false,
       {{VScaleformValue(0)}, {VScaleformValue(1)}, {VScaleformValue(0)}, {VScaleformValue(1)}}},
      {GameState::PlayerShipHyperTunnel, true,
       {{VScaleformValue(0)}, {VScaleformValue(1)}, {VScaleformValue(0)}, {VScaleformValue(1)}, {VScaleformValue(0)}}},
  };
  for (const auto& s : steps) {
    if (s.set) {
      states.setState(s.state);
    } else {
      states.clearState(s.state);
    }
    states.commit();
    EXPECT_EQ(sent("_root.guiManager.timeBar_setButtonActive"), s.sentSoFar) << s.state << " " << s.set;
  }
}

TEST_F(TimeBar, ClipboardCoversTheArrivalAndGivesItBackOnlyWhenShown) {
  flyFrom(0.0, 1.0f);
  create();
  movie->ClearInvokes();
  states.setState(GameState::ShipView);
  states.commit();  // first evaluation: the clipboard is closed and the arrival shown again
  EXPECT_EQ(sent("_root.guiManager.timeBar_showETA"), std::vector<std::vector<VScaleformValue>>{Eta(true, 0)});

  movie->ClearInvokes();
  states.setState(GameState::Clipboard);
  states.commit();
  EXPECT_EQ(sent("_root.guiManager.timeBar_showETA"), std::vector<std::vector<VScaleformValue>>{Eta(false, 0)});
  movementState.emit(2, nullptr);  // behind the clipboard the kind changes, but nothing shows
  EXPECT_EQ(sent("_root.guiManager.timeBar_showETA").size(), 1u);
  states.clearState(GameState::Clipboard);
  states.commit();
  EXPECT_EQ(lastSent("_root.guiManager.timeBar_showETA"), Eta(true, 1));

  movementState.emit(0, nullptr);  // in orbit: the clipboard no longer brings the bar back
  movie->ClearInvokes();
  states.setState(GameState::Clipboard);
  states.commit();
  states.clearState(GameState::Clipboard);
  states.commit();
  EXPECT_EQ(sent("_root.guiManager.timeBar_showETA"), std::vector<std::vector<VScaleformValue>>{Eta(false, 0)});
}

TEST_F(TimeBar, WithoutAMovieNothingIsSentButTheSpeedStillChanges) {
  links.gameMovie = nullptr;
  flyFrom(0.0, 1.0f);
  GameTimeUISync blind(nullptr, states, links);
  tickAt(0.5);
  VScaleformValue on(1.0f);
  VOnExternalInterfaceCall setSpeed(nullptr, "SetSpeed", &on, 1);
  Game::ScaleformSignal.emit(setSpeed);
  EXPECT_TRUE(speed.speedUp);
  EXPECT_TRUE(movie->GetInvokes().empty());
  EXPECT_TRUE(movie->GetVariable(GameTimeUISync::EtaTextPath).IsUndefined());
}

TEST_F(TimeBar, DestroyedSynchroniserFollowsNothing) {
  flyFrom(0.0, 1.0f);
  create();
  sync.reset();
  movie->ClearInvokes();
  tickAt(0.5);
  movementState.emit(2, nullptr);
  trajectoryChanged.emit(&flight);
  states.setState(GameState::SpaceFight);
  states.commit();
  call("SetSpeed", {VScaleformValue(1.0f)});
  EXPECT_FALSE(speed.speedUp);
  for (const auto& r : movie->GetInvokes()) ADD_FAILURE() << r.path;
  EXPECT_TRUE(states.holders.empty());
}

TEST_F(TimeBar, RegistryCreatesItOnlyWithTheGameLinks) {
  UISyncGameLinks saved = UISync::mRegistry.game;
  UISync::mRegistry.game = {};
  UISync::CreateUISync(movie.get(), UISyncType::GameTime);
  EXPECT_EQ(UISync::mRegistry[UISyncType::GameTime], nullptr);

  UISync::mRegistry.game.states = &states;
  UISync::mRegistry.game.gameTime = &links;
  UISync::CreateUISync(movie.get(), UISyncType::GameTime);
  EXPECT_NE(UISync::mRegistry.get<GameTimeUISync>(UISyncType::GameTime), nullptr);
  UISync::DestroyUISync(UISyncType::GameTime);
  EXPECT_EQ(UISync::mRegistry[UISyncType::GameTime], nullptr);
  UISync::mRegistry.game = saved;
}

}  // namespace
