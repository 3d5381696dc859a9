// The time bar of a running campaign game: the game time and the arrival shown as the ship flies,
// the speed buttons enabled by the game states, and fast-forward switched by the movie.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "interface/GameTimeUISync.h"

#include "host/Game.h"

#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::FarlaneBase::SpaceShip;
using Quill::FarlaneBase::Trajectory;
using Quill::QuillBase::GameState;

namespace {

using Invokes = std::vector<std::vector<VScaleformValue>>;

// Each test runs on a started campaign; the bar is taken from the registry rather than built by
// the test.
class TimeBarInGame : public OrvantaTest::RunningScreens {
protected:
  TimeBarInGame() : RunningScreens(3) {}
  void SetUp() override {
    RunningScreens::SetUp();
    // The campaign's first message stops the clock until it is read.
    answerPopups();
    // One frame runs after the popups so that the bar's per-frame output exists before a test
    // inspects it.
    frames(1);
  }

  // The bar is looked up on each use because destroying it, or the game manager, empties the
  // registry slot.
  GameTimeUISync* timeBar() const { return UISync::mRegistry.get<GameTimeUISync>(UISyncType::GameTime); }
  SpaceShip& ship() const { return world->mPlayerShip; }
  double gameTime() const { return world->getGameTime(); }
  std::vector<VScaleformValue> last(const std::string& path) const {
    const Invokes all = invokes(path);
    return all.empty() ? std::vector<VScaleformValue>{} : all.back();
  }
  // The arrival text is a movie variable that the bar sets, not an invoke, so it is read back from
  // the movie.
  std::string etaText() const { return mMovie->GetVariable(GameTimeUISync::EtaTextPath).GetString(); }
  // The arrival bar's text for an arrival at `target`, seen at `time`.
  static std::string daysLeft(double target, double time) {
    char text[32];
    // The difference is narrowed to float before printing with two decimals, for example 12.5 -
    // 10.123 gives 2.377 and prints "2.38".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(static_cast<float>(target - time)));
    return text;
  }
  // kind is the arrival kind: 0 for trajectory flight, 1 for drift, 2 for state 3 and 3 for the
  // hyper tube, as the movement-state table below shows.
  static std::vector<VScaleformValue> Eta(bool shown, int kind) { return {VScaleformValue(shown), VScaleformValue(kind)}; }
  // Position of the last invoke of `path` in the movie's record, -1 when none.
  int lastIndexOf(const std::string& path) const {
    const auto& all = mMovie->GetInvokes();
    // The record is scanned backward, so the first match is the latest invoke.
    for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i)
      if (all[static_cast<std::size_t>(i)].path == path) return i;
    return -1;
  }
  bool flying() const {
    const std::int32_t state = ship().getMovementState();
    return state == SpaceShip::MovementState::OnTrajectory || state == SpaceShip::MovementState::FlaggedTrajectory;
  }
  void flyToTheFirstPlanet() {
    startFlight();
    ASSERT_TRUE(flying());
    ASSERT_TRUE(ship().getTrajectory().isPlanned());
  }
  // The arrival is the flight's start time plus its float duration, widened to double.
  double arrival() const {
    const Trajectory& flight = ship().getTrajectory();
    return flight.mStartTime + static_cast<double>(flight.mTotalDuration);
  }
  Quill::QuillBase::GameStateMachine& states() const { return manager->getStateMachine(); }
};

// The four invokes that carry the bar's output; the no-movie and destroyed tests require all four
// to stay empty.
const char* const TimeBarPaths[] = {"_root.guiManager.setTime", "_root.guiManager.timeBar.timeBar.setCurrentTime",
                                    "_root.guiManager.timeBar_showETA", "_root.guiManager.timeBar_setButtonActive"};

TEST_F(TimeBarInGame, StartedDockedTheArrivalIsHiddenAndTheButtonsEnabled) {
  EXPECT_EQ(invokes("_root.guiManager.timeBar_showETA"), Invokes{Eta(false, 0)});
  EXPECT_FALSE(timeBar()->isEtaShown());
  EXPECT_TRUE(invokes("_root.guiManager.timeBar_setButtonActive").empty()) << "enabled is the bar's starting value";
  EXPECT_FLOAT_EQ(manager->getTimeFactor(), GameManager::DockedAtStartFactor * Game::NormalGameTimeFactor);
}

TEST_F(TimeBarInGame, TheArrivalCountsDownWithTheClockAndDockingEndsFastForwardAndHidesIt) {
  flyToTheFirstPlanet();
  EXPECT_EQ(last("_root.guiManager.timeBar_showETA"), Eta(true, 0));
  const double target = arrival();
  EXPECT_DOUBLE_EQ(timeBar()->getEtaTarget(), target);
  // Fast-forward is switched on through the movie call, so the test can check that docking
  // switches it off again.
  call("SetSpeed", {VScaleformValue(1.0f)});
  ASSERT_EQ(manager->getSpeedUpMode(), 1);

  // Every frame of the flight shows the clock's time and the days left to the arrival.
  int shown = 0;
  // previous starts at the target, so the first frame's check target - now <= previous holds for
  // any non-negative time.
  double previous = target;
  ASSERT_TRUE(framesUntil([&] {
    // The predicate ends the loop only when the ship leaves flight into orbit; while flying it
    // checks the shown time and days left and keeps going.
    if (!flying()) return ship().getMovementState() == SpaceShip::MovementState::Orbit;
    const double now = gameTime();
    EXPECT_EQ(last("_root.guiManager.timeBar.timeBar.setCurrentTime"),
              std::vector<VScaleformValue>{VScaleformValue(static_cast<float>(now))});
    EXPECT_EQ(etaText(), daysLeft(target, now));
    EXPECT_LE(target - now, previous);
    previous = target - now;
    ++shown;
    return false;
  }));
  EXPECT_GT(shown, 3);
  EXPECT_LT(previous, 0.5) << "the count went down to the arrival";

  EXPECT_EQ(last("_root.guiManager.timeBar_showETA"), Eta(false, 0));
  EXPECT_FALSE(timeBar()->isEtaShown());
  EXPECT_EQ(manager->getSpeedUpMode(), 0);
  // After docking the clock runs at the docked factor, time scaling is off and the displayed speed
  // is 0.
  EXPECT_FLOAT_EQ(world->mClock.mSpeed, GameManager::DockedFactor * Game::NormalGameTimeFactor);
  EXPECT_FALSE(Vision::GetTimer()->IsTimeScalingEnabled());
  EXPECT_EQ(last("_root.guiManager.setDisplayTimeSpeed"), std::vector<VScaleformValue>{VScaleformValue(0.0f)});
}

TEST_F(TimeBarInGame, AShiftChangeSetsTheTimeJustPastTheBoundary) {
  // This is the next quarter-day boundary after now; for example, 1.2501 gives floor(1.2502 /
  // 0.25) = 5 and a boundary of 1.5.
  const double boundary = (std::floor((gameTime() + 0.0001) / 0.25) + 1.0) * 0.25;
  mMovie->ClearInvokes();
  ASSERT_TRUE(framesUntil([&] {
    // The speed is forced to 40 times normal on every frame before the check, so the boundary is
    // crossed in a few frames.
    world->mClock.mSpeed = Game::NormalGameTimeFactor * 40.0f;
    return !invokes("_root.guiManager.setTime").empty();
  }));
  const Invokes times = invokes("_root.guiManager.setTime");
  ASSERT_EQ(times.size(), 1u);
  // The crossing produces exactly one setTime, and its time is just past the boundary: boundary +
  // 0.0001, as a float.
  EXPECT_FLOAT_EQ(times[0][0].GetNumber(), static_cast<float>(boundary + 0.0001));
}

TEST_F(TimeBarInGame, EachMovementStateOfTheShipShowsItsArrivalKindAndTheTimeAfterIt) {
  flyToTheFirstPlanet();
  const double target = arrival();
  const struct {
    std::int32_t state;
    bool shown;
    int kind;
    double target;
  } cases[] = {{SpaceShip::MovementState::OnTrajectory, true, 0, target},
               {SpaceShip::MovementState::Drift, true, 1, 0.0},
               {3, true, 2, 0.0},
               {SpaceShip::MovementState::FlaggedTrajectory, true, 0, target},
               {SpaceShip::MovementState::HyperTube, true, 3, 0.0},
               {SpaceShip::MovementState::Orbit, false, 0, GameTimeUISync::NoEtaTarget},
               {SpaceShip::MovementState::OnTrajectory, true, 0, target}};
  for (const auto& c : cases) {
    mMovie->ClearInvokes();
    // The sentinel shows whether the arrival text was rewritten; it is rewritten only when the new
    // target is positive.
    mMovie->SetVariable(GameTimeUISync::EtaTextPath, VScaleformValue("untouched"));
    ship().setMovementState(c.state);
    EXPECT_EQ(last("_root.guiManager.timeBar_showETA"), Eta(c.shown, c.kind)) << c.state;
    EXPECT_EQ(timeBar()->isEtaShown(), c.shown) << c.state;
    EXPECT_DOUBLE_EQ(timeBar()->getEtaTarget(), c.target) << c.state;
    // The time comes after the kind, with the arrival text of the new target.
    EXPECT_GT(lastIndexOf("_root.guiManager.setTime"), lastIndexOf("_root.guiManager.timeBar_showETA")) << c.state;
    EXPECT_EQ(etaText(), c.target > 0.0 ? daysLeft(target, gameTime()) : "untouched") << c.state;
  }
}

TEST_F(TimeBarInGame, AReplannedFlightMovesTheArrival) {
  flyToTheFirstPlanet();
  Trajectory replanned = ship().getTrajectory();
  replanned.mStartTime = gameTime();
  replanned.mTotalDuration += 2.0f;
  const double moved = replanned.mStartTime + static_cast<double>(replanned.mTotalDuration);
  // The target moves as soon as the signal fires, but the arrival text follows only on the next
  // frame.
  world->mPlayer.mTrajectoryChangedSignal.emit(&replanned);
  EXPECT_DOUBLE_EQ(timeBar()->getEtaTarget(), moved);
  frames(1);
  EXPECT_EQ(etaText(), daysLeft(moved, gameTime()));

  // A null trajectory leaves the previous target in place.
  world->mPlayer.mTrajectoryChangedSignal.emit(nullptr);  // nothing planned: the arrival stays
  EXPECT_DOUBLE_EQ(timeBar()->getEtaTarget(), moved);
}

TEST_F(TimeBarInGame, AFlightWithoutAPlannedTrajectoryShowsNoArrivalDays) {
  ASSERT_FALSE(ship().getTrajectory().isPlanned()) << "the campaign starts docked, with no flight planned";
  mMovie->SetVariable(GameTimeUISync::EtaTextPath, VScaleformValue("untouched"));
  ship().setMovementState(SpaceShip::MovementState::OnTrajectory);
  EXPECT_EQ(last("_root.guiManager.timeBar_showETA"), Eta(true, 0));
  // Without a planned trajectory the target is 0, so setTime is still sent but the arrival text is
  // left untouched.
  EXPECT_DOUBLE_EQ(timeBar()->getEtaTarget(), 0.0);
  EXPECT_FALSE(invokes("_root.guiManager.setTime").empty());
  EXPECT_EQ(etaText(), "untouched");
  ship().setMovementState(SpaceShip::MovementState::Orbit);
}

TEST_F(TimeBarInGame, SetSpeedSwitchesFastForwardFromTheDockedSpeed) {
  const float docked = GameManager::DockedAtStartFactor * Game::NormalGameTimeFactor;
  const struct {
    const char* name;
    std::vector<VScaleformValue> args;
    bool on;
  } cases[] = {{"number", {VScaleformValue(1.0f)}, true},    {"zero", {VScaleformValue(0.0f)}, false},
               {"int", {VScaleformValue(2)}, true},           {"text", {VScaleformValue("fast")}, false},
               {"negative", {VScaleformValue(-1.0f)}, true},  {"nothing", {}, false}};
  for (const auto& c : cases) {
    call("SetSpeed", c.args);
    const float factor = c.on ? Game::NormalGameTimeFactor * Game::SpeedUpFactor : docked;
    EXPECT_FLOAT_EQ(manager->getTimeFactor(), factor) << c.name;
    EXPECT_EQ(manager->getSpeedUpMode(), c.on ? 1 : 0) << c.name;
    EXPECT_FLOAT_EQ(world->mClock.mSpeed, factor) << c.name;
    EXPECT_FLOAT_EQ(Vision::GetTimer()->GetTimeScale(), c.on ? Game::SpeedUpFactor : 1.0f) << c.name;
    EXPECT_EQ(Vision::GetTimer()->IsTimeScalingEnabled(), c.on) << c.name;
    // Both timers get MaxFrameStep as their largest frame step in every case, whether fast-forward
    // is on or off.
    EXPECT_FLOAT_EQ(Vision::GetTimer()->GetMaxTimeDifference(), GameTimeUISync::MaxFrameStep) << c.name;
    EXPECT_FLOAT_EQ(GameManager::mRealtimeTimer->GetMaxTimeDifference(), GameTimeUISync::MaxFrameStep) << c.name;
  }
  // The name is case-sensitive; the previous "nothing" case left the mode at 0 and it stays 0.
  call("setSpeed", {VScaleformValue(1.0f)});  // another name
  EXPECT_EQ(manager->getSpeedUpMode(), 0);
}

TEST_F(TimeBarInGame, SetSpeedUnderThePauseMenuTakesEffectOnlyWhenTheGameResumes) {
  call("PauseMenuButtonPressed");
  ASSERT_TRUE(manager->isPaused());
  const float stopped = world->mClock.mSpeed;
  call("SetSpeed", {VScaleformValue(1.0f)});
  // Under the pause the factor and mode are stored, but the clock speed and timer scaling keep
  // their paused values.
  EXPECT_FLOAT_EQ(manager->getTimeFactor(), Game::NormalGameTimeFactor * Game::SpeedUpFactor);
  EXPECT_EQ(manager->getSpeedUpMode(), 1);
  EXPECT_FLOAT_EQ(world->mClock.mSpeed, stopped);
  EXPECT_FALSE(Vision::GetTimer()->IsTimeScalingEnabled());

  call("PauseMenuButtonPressed");
  frames(1);
  ASSERT_FALSE(manager->isPaused());
  // The stored factor reaches the clock and the timer one frame after the game resumes.
  EXPECT_FLOAT_EQ(world->mClock.mSpeed, Game::NormalGameTimeFactor * Game::SpeedUpFactor);
  EXPECT_FLOAT_EQ(Vision::GetTimer()->GetTimeScale(), Game::SpeedUpFactor);
  EXPECT_TRUE(Vision::GetTimer()->IsTimeScalingEnabled());
}

TEST_F(TimeBarInGame, SpeedButtonsAreDisabledWhileAnyBlockingStateIsSet) {
  mMovie->ClearInvokes();
  const std::vector<VScaleformValue> off{VScaleformValue(0)};
  const std::vector<VScaleformValue> on{VScaleformValue(1)};
  const struct {
    int state;
    bool set;
    Invokes sentSoFar;
  } steps[] = {
      {GameState::SpaceFight, true, {off}},
      {GameState::Intercom, true, {off}},
      {GameState::SpaceFight, false, {off}},
      {GameState::Intercom, false, {off, on}},
      {GameState::Diplomacy, true, {off, on, off}},
      {GameState::Diplomacy, false, {off, on, off, on}},
      {GameState::PlayerShipHyperTunnel, true, {off, on, off, on, off}},
  };
  for (const auto& s : steps) {
    if (s.set) {
      states().setState(s.state);
    } else {
      states().clearState(s.state);
    }
    states().commit();
    EXPECT_EQ(invokes("_root.guiManager.timeBar_setButtonActive"), s.sentSoFar) << s.state << " " << s.set;
  }
  // The hyper tunnel bit is cleared again, leaving the state machine unblocked at the end of the
  // test.
  states().clearState(GameState::PlayerShipHyperTunnel);
  states().commit();
}

TEST_F(TimeBarInGame, TheClipboardCoversTheArrivalAndGivesItBackOnlyWhenShown) {
  flyToTheFirstPlanet();
  mMovie->ClearInvokes();
  states().setState(GameState::Clipboard);
  states().commit();
  EXPECT_EQ(invokes("_root.guiManager.timeBar_showETA"), Invokes{Eta(false, 0)});
  // While the clipboard covers the bar, a change of movement state sends nothing.
  ship().setMovementState(SpaceShip::MovementState::Drift);  // behind the clipboard: nothing shows
  EXPECT_EQ(invokes("_root.guiManager.timeBar_showETA").size(), 1u);
  states().clearState(GameState::Clipboard);
  states().commit();
  // Closing the clipboard shows the current kind, which is 1 for drift.
  EXPECT_EQ(last("_root.guiManager.timeBar_showETA"), Eta(true, 1));

  ship().setMovementState(SpaceShip::MovementState::Orbit);  // hidden: closing the clipboard keeps it so
  mMovie->ClearInvokes();
  states().setState(GameState::Clipboard);
  states().commit();
  states().clearState(GameState::Clipboard);
  states().commit();
  // With the arrival hidden, the open-and-close pair sends only a single hidden message and never
  // shows it.
  EXPECT_EQ(invokes("_root.guiManager.timeBar_showETA"), Invokes{Eta(false, 0)});
}

TEST_F(TimeBarInGame, WithoutAMovieTheBarSendsNothingButStillSwitchesTheSpeed) {
  // The registered bar's links are copied with the movie removed, and the registered bar is
  // destroyed, so only the blind bar reacts below.
  GameTimeUISyncLinks links = *UISync::mRegistry.game.gameTime;
  links.gameMovie = nullptr;
  UISync::DestroyUISync(UISyncType::GameTime);
  mMovie->ClearInvokes();
  {
    GameTimeUISync blind(nullptr, states(), links);
    frames(2);
    VScaleformValue fast(1.0f);
    VOnExternalInterfaceCall setSpeed(nullptr, "SetSpeed", &fast, 1);
    Game::ScaleformSignal.emit(setSpeed);
    EXPECT_EQ(manager->getSpeedUpMode(), 1);
    ship().setMovementState(SpaceShip::MovementState::Drift);
    ship().setMovementState(SpaceShip::MovementState::Orbit);
  }
  for (const char* path : TimeBarPaths) EXPECT_TRUE(invokes(path).empty()) << path;
  // The arrival text variable was never written by the blind bar.
  EXPECT_TRUE(mMovie->GetVariable(GameTimeUISync::EtaTextPath).IsUndefined());
}

TEST_F(TimeBarInGame, OnceDestroyedTheBarFollowsNothing) {
  flyToTheFirstPlanet();
  // The pointer is kept only for comparison after the destroy; it is never dereferenced.
  const auto* holder = static_cast<const Quill::QuillBase::GameStateHolder*>(timeBar());
  UISync::DestroyUISync(UISyncType::GameTime);
  // Destroying the bar removes it from the state machine's holders, so later commits cannot reach
  // it.
  EXPECT_EQ(std::count_if(states().holders.begin(), states().holders.end(),
                          [&](const auto* each) { return each == holder; }),
            0);
  mMovie->ClearInvokes();
  frames(2);
  Trajectory flight = ship().getTrajectory();
  world->mPlayer.mTrajectoryChangedSignal.emit(&flight);
  ship().setMovementState(SpaceShip::MovementState::Drift);
  states().setState(GameState::Intercom);
  states().commit();
  call("SetSpeed", {VScaleformValue(1.0f)});
  // SetSpeed is no longer handled once the bar is gone.
  EXPECT_EQ(manager->getSpeedUpMode(), 0);
  for (const char* path : TimeBarPaths) EXPECT_TRUE(invokes(path).empty()) << path;
  // The Intercom bit is cleared and committed again after the checks.
  states().clearState(GameState::Intercom);
  states().commit();
}

TEST_F(TimeBarInGame, TheRegistryMakesTheBarOnlyWhileAGameRuns) {
  ASSERT_NE(timeBar(), nullptr) << "made when the game was ready";
  // Destroying the game manager also removes the bar, and creating one without a game makes
  // nothing and logs why.
  GameManager::DestroyGameManager();
  EXPECT_EQ(timeBar(), nullptr) << "gone with the game";
  UISync::CreateUISync(mMovie.get(), UISyncType::GameTime);
  EXPECT_EQ(timeBar(), nullptr) << "no game, no clock to show";
  EXPECT_TRUE(logged("GameTimeUISync: no game states or clock to show"));
}

}  // namespace
