/*
 * Drives the movie's time bar: the game clock's value, the speed buttons, the arrival countdown
 * and fast-forward. The constructor connects the clock's real-time and shift signals, the ship's
 * movement-state and trajectory signals, and the movie's calls. It then applies the current
 * movement state once, so the bar starts out matching the ship. As a GameStateHolder it turns the
 * speed-locking states into a button value that onStateChanged uses to grey the buttons. A second
 * state watcher hides the arrival bar while the clipboard is open. mEtaShown, mEtaKind and
 * mEtaTarget are shared by showEta, hideEta, showTime and the clipboard callbacks.
 */
#include "interface/GameTimeUISync.h"

#include "host/Game.h"

#include "simulation/ships/Trajectory.h"
#include "simulation/world/TimeKeeper.h"

#include "framework/QuillLog.h"
#include "framework/TextFormatter.h"

#include "Platform/engine/Timer.h"

#include <new>
#include <string>

namespace Quill::Farlane {

using QuillBase::GameState;
using QuillBase::GameStateBits;

namespace {

// Movement states of the player's ship.
constexpr std::int32_t FollowingTrajectory = 1;
constexpr std::int32_t LinearDrift = 2;
constexpr std::int32_t InSpaceFight = 3;
constexpr std::int32_t FollowingTrajectoryUnprepared = 4;
constexpr std::int32_t InHyperTube = 5;

constexpr double ShiftTimeNudge = 0.0001;

// The states that disable the speed buttons.
constexpr GameState::Enum SpeedLockingStates[] = {GameState::Intercom, GameState::SpaceFight, GameState::Diplomacy,
                                                  GameState::PlayerShipHyperTunnel};

}  // namespace

GameTimeUISync::GameTimeUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine& states,
                               const GameTimeUISyncLinks& links)
    : UISync(movie), QuillBase::GameStateHolder(&states), mStates(states), mLinks(links), mClipboardWatch(&states) {
  mRealTimeCallback.bind<&GameTimeUISync::onRealTimeTick>(this);
  mShiftCallback.bind<&GameTimeUISync::onShiftChanged>(this);
  mMovementStateCallback.bind<&GameTimeUISync::onMovementStateChanged>(this);
  mTrajectoryCallback.bind<&GameTimeUISync::onTrajectoryChanged>(this);
  mMovieCallback.bind<&GameTimeUISync::onMovieCall>(this);
  if (mLinks.clock) {
    mLinks.clock->mLateRealTimeSignal.connect(mRealTimeCallback);
    mLinks.clock->mShiftChangedSignal.connect(mShiftCallback);
  }
  if (mLinks.movementStateSignal) mLinks.movementStateSignal->connect(mMovementStateCallback);
  if (mLinks.trajectorySignal) mLinks.trajectorySignal->connect(mTrajectoryCallback);
  Game::ScaleformSignal.connect(mMovieCallback);
  // The binding is fetched once, and showTime writes through it on every tick instead of looking
  // the path up again.
  if (mMovie) mEtaText = mMovie->GetVariableBinding(EtaTextPath);

  // Missing delegates count as state 0 with no trajectory, which takes the default case and hides
  // the arrival bar.
  const std::int32_t state = mLinks.movementState ? mLinks.movementState() : 0;
  onMovementStateChanged(state, mLinks.trajectory ? mLinks.trajectory() : nullptr);

  mLastButtonValue = 0;
  fallback = 0;
  // Each rule maps one locking state to the value 1, and the fallback gives 0 when none holds.
  // onStateChanged reads 0 as active buttons.
  for (GameState::Enum disabling : SpeedLockingStates) {
    addRule(GameStateBits::Of({disabling}), 1, false);
  }
  // While the clipboard bit is set the watcher calls onClipboardOpened; otherwise it calls the
  // default, onClipboardClosed.
  mClipboardWatch.setDefaultCallback(QuillBase::Delegate<void (*)()>::bind<&GameTimeUISync::onClipboardClosed>(this));
  mClipboardWatch.addCallback(GameStateBits::Of({GameState::Clipboard}),
                              QuillBase::Delegate<void (*)()>::bind<&GameTimeUISync::onClipboardOpened>(this));
}

GameTimeUISync::~GameTimeUISync() {
  mRealTimeCallback.disconnectAll();
  mMovieCallback.disconnectAll();
  mMovementStateCallback.disconnectAll();
  mTrajectoryCallback.disconnectAll();
  mShiftCallback.disconnectAll();
  mClipboardWatch.entries.clear();
}

UISync* GameTimeUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  // No sync is made without the states or a clock; the movement, trajectory, speed and timer links
  // may be missing.
  if (!game.states || !game.gameTime || !game.gameTime->clock) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "GameTimeUISync: no game states or clock to show");
    return nullptr;
  }
  return new (std::nothrow) GameTimeUISync(movie, *game.states, *game.gameTime);
}

double GameTimeUISync::gameTime() const {
  return mLinks.clock ? mLinks.clock->getGameTime() : 0.0;
}

void GameTimeUISync::showTime(bool immediate, double time) {
  if (!mMovie) return;
  // With immediate set, the time is set outright. Otherwise, which is the path taken every
  // real-time tick, the time bar's clip updates its current time.
  if (immediate) {
    invokeMovie("_root.guiManager.setTime", static_cast<float>(time));
  } else {
    // A function of the time bar clip.
    invokeMovie("_root.guiManager.timeBar.timeBar.setCurrentTime", static_cast<float>(time));
  }
  // Only a planned flight sets a positive target; the other kinds store 0 and hideEta stores -1,
  // so neither writes a countdown. For example, a target of 150.5 at time 148.25 leaves 2.25,
  // formatted with precision argument 2. Once past the target the text is "0".
  if (mEtaTarget > 0.0) {
    const float remaining = static_cast<float>(mEtaTarget - time);
    const std::string text = remaining >= 0.0f ? QuillBase::formatDecimal(remaining, 2, Numbers()) : "0";
    mEtaText.InternalGetValue() = VScaleformValue(text.c_str());
    mEtaText.UpdateActionScript();
  }
}

void GameTimeUISync::onRealTimeTick(float /*realSeconds*/) {
  showTime(false, gameTime());
}

void GameTimeUISync::onShiftChanged(std::int32_t /*shift*/, double time) {
  // A shift change shows the time immediately with the nudge added: 100.0 is shown as 100.0001.
  showTime(true, time + ShiftTimeNudge);
}

int GameTimeUISync::onStateChanged(int value) {
  // The movie is called only when the value changes; 0, meaning no locking state holds, makes the
  // buttons active.
  if (value != mLastButtonValue) {
    setButtonsActive(value == 0);
    mLastButtonValue = value;
  }
  return value;
}

void GameTimeUISync::setButtonsActive(bool active) {
  invokeMovie("_root.guiManager.timeBar_setButtonActive", active ? 1 : 0);
}

void GameTimeUISync::onClipboardOpened() {
  // The bar is hidden while the clipboard covers it, but mEtaShown is kept so that closing the
  // clipboard can bring it back.
  invokeMovie("_root.guiManager.timeBar_showETA", false, static_cast<int>(mEtaKind));
}

void GameTimeUISync::onClipboardClosed() {
  // The bar reappears only if an arrival was being shown, either from before the clipboard opened
  // or set while it was open.
  if (mEtaShown) invokeMovie("_root.guiManager.timeBar_showETA", true, static_cast<int>(mEtaKind));
}

void GameTimeUISync::showFlightEta(const FarlaneBase::Trajectory* trajectory) {
  // Without a planned flight there is no arrival to count down to.
  const bool planned = trajectory && trajectory->isPlanned();
  // The target is the start time plus the total duration, so a start of 120 and a duration of 30
  // give 150. An unplanned or null trajectory gives 0, which shows the bar with no countdown.
  showEta(0, planned ? trajectory->mStartTime + static_cast<double>(trajectory->mTotalDuration) : 0.0);
}

void GameTimeUISync::onMovementStateChanged(std::int32_t state, FarlaneBase::Trajectory* trajectory) {
  switch (state) {
    // Both trajectory-following states count down to the same arrival.
    case FollowingTrajectory:
    case FollowingTrajectoryUnprepared:
      showFlightEta(trajectory);
      break;
    case LinearDrift:
      showEta(1, 0.0);
      break;
    case InSpaceFight:
      showEta(2, 0.0);
      break;
    case InHyperTube:
      showEta(3, 0.0);
      break;
    // Any other state, 0 included, hides the bar. mEtaKind is reset first, so hideEta sends kind
    // 0.
    default:
      mEtaKind = 0;
      hideEta();
      break;
  }
  // The time is redrawn immediately so it matches the new bar.
  showTime(true, gameTime());
}

void GameTimeUISync::onTrajectoryChanged(const FarlaneBase::Trajectory* trajectory) {
  // A null trajectory leaves the current display as it is.
  if (!trajectory) return;
  showFlightEta(trajectory);
}

void GameTimeUISync::showEta(std::int32_t kind, double target) {
  // While the clipboard is open nothing is sent, but the kind, the shown flag and the target are
  // still stored so onClipboardClosed can show them later.
  if (!mStates.isSet(GameState::Clipboard)) {
    invokeMovie("_root.guiManager.timeBar_showETA", true, static_cast<int>(kind));
  }
  mEtaKind = kind;
  mEtaShown = true;
  mEtaTarget = target;
}

void GameTimeUISync::hideEta() {
  // Hiding the arrival bar also ends fast-forward, which returns the speed to the situation
  // factor.
  setFastForward(false);
  if (mLinks.gameMovie) {
    const VScaleformValue zero(0.0f);
    // When the game's own movie is linked, it is told the display speed is 0. This is a movie
    // separate from the one this sync writes to.
    mLinks.gameMovie->Invoke("_root.guiManager.setDisplayTimeSpeed", &zero, 1u);
  }
  invokeMovie("_root.guiManager.timeBar_showETA", false, static_cast<int>(mEtaKind));
  mEtaShown = false;
  // NoEtaTarget (-1) is not positive, so showTime stops writing the countdown.
  mEtaTarget = NoEtaTarget;
}

void GameTimeUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  if (!IsCall(call, "SetSpeed")) return;
  // The movie sends a number; anything else, or nothing at all, counts as off.
  const VScaleformValue* speed = call.m_pArgs && call.m_iArgCount > 0 ? &call.m_pArgs[0] : nullptr;
  // A nonzero Number or a nonzero Int turns fast-forward on: 1 or 2.0 is on, while 0, a string or
  // no argument is off.
  const bool on = speed && ((speed->IsNumber() && speed->GetNumber() != 0.0f) || (speed->IsInt() && speed->GetInt() != 0));
  // The movie greys the buttons while these states hold, but any sender reaches this call: a fight
  // or a passage runs at its own speed, and switching off is always allowed.
  if (on && speedLocked()) return;
  setFastForward(on);
}

bool GameTimeUISync::speedLocked() const {
  // True if any one of the four locking states is set.
  for (GameState::Enum locking : SpeedLockingStates)
    if (mStates.isSet(locking)) return true;
  return false;
}

void GameTimeUISync::setFastForward(bool on) {
  GameSpeedControl* speed = mLinks.speed;
  if (!speed) return;
  // On gives the normal factor times the speed-up factor. Off gives the situation factor times the
  // normal factor, so the speed returns to what the current situation calls for.
  const float factor =
      on ? Game::NormalGameTimeFactor * Game::SpeedUpFactor : speed->getSituationFactor() * Game::NormalGameTimeFactor;
  // The speed control stores the factor and the flag even while paused; everything below is
  // skipped until the game runs.
  speed->setTimeFactor(factor, on);
  // Paused: the factor takes effect when the game resumes.
  if (speed->isPaused()) return;
  // The clock's speed and the engine timer follow only while running. On scales engine time by
  // SpeedUpFactor; off scales it by 1 with scaling disabled.
  if (mLinks.clock) mLinks.clock->mSpeed = factor;
  if (VDefaultTimer* timer = mLinks.engineTimer) {
    timer->SetTimeScale(on ? Game::SpeedUpFactor : 1.0f);
    timer->EnableTimeScaling(on);
    // Both timers cap one frame's time step at MaxFrameStep (0.2), so a sped-up frame cannot jump
    // any further than that.
    timer->SetMaxTimeDifference(MaxFrameStep);
  }
  if (mLinks.realtimeTimer) mLinks.realtimeTimer->SetMaxTimeDifference(MaxFrameStep);
}

}  // namespace Quill::Farlane
