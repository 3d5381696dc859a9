#pragma once
// The time bar: the running game time, the speed buttons and the estimated arrival of the
// player's ship. The movie's "SetSpeed" switches fast-forward on and off.

#include "host/UISync.h"

#include "framework/GameState.h"
#include "framework/MissingLinks.h"
#include "framework/Signal.h"

#include <cstdint>

class VDefaultTimer;

namespace Quill::FarlaneBase {
class TimeKeeper;
class Trajectory;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

// The game's speed as the owner of the running game keeps it.
class GameSpeedControl {
public:
  virtual ~GameSpeedControl() = default;
  // 0.02 docked, 1.0 flying, 0.5 in a fight, 10 in the hyper tunnel.
  virtual float getSituationFactor() const = 0;
  virtual bool isPaused() const = 0;
  // Stores the time factor (game seconds per real second) and the fast-forward flag; the caller
  // applies it to the clock unless the game is paused.
  virtual void setTimeFactor(float factor, bool speedUp) = 0;
};

// What of a running game the time bar uses; filled by the game's owner.
struct GameTimeUISyncLinks {
  using MovementStateSignal = QuillBase::Signal<void (*)(std::int32_t, FarlaneBase::Trajectory*)>;
  using TrajectorySignal = QuillBase::Signal<void (*)(const FarlaneBase::Trajectory*)>;

  FarlaneBase::TimeKeeper* clock = nullptr;
  // The player's ship: its movement-state signal, current movement state and trajectory.
  MovementStateSignal* movementStateSignal = nullptr;
  QuillBase::Delegate<std::int32_t (*)()> movementState;
  QuillBase::Delegate<FarlaneBase::Trajectory* (*)()> trajectory;
  // The player's: raised when a flight is planned or re-planned.
  TrajectorySignal* trajectorySignal = nullptr;
  GameSpeedControl* speed = nullptr;
  VDefaultTimer* engineTimer = nullptr;    // the engine's game timer
  VDefaultTimer* realtimeTimer = nullptr;  // the game's real-time timer
  VScaleformMovieInstance* gameMovie = nullptr;  // the game's interface movie; may be null

  // Everything but the movie.
  void requireLinks(QuillBase::MissingLinks& missing) const {
    missing.require("GameTimeUISyncLinks", "clock", clock);
    missing.require("GameTimeUISyncLinks", "movementStateSignal", movementStateSignal);
    missing.require("GameTimeUISyncLinks", "movementState", movementState);
    missing.require("GameTimeUISyncLinks", "trajectory", trajectory);
    missing.require("GameTimeUISyncLinks", "trajectorySignal", trajectorySignal);
    missing.require("GameTimeUISyncLinks", "speed", speed);
    missing.require("GameTimeUISyncLinks", "engineTimer", engineTimer);
    missing.require("GameTimeUISyncLinks", "realtimeTimer", realtimeTimer);
  }
};

class GameTimeUISync : public UISync, public QuillBase::GameStateHolder {
public:
  static constexpr const char* EtaTextPath = "_root.guiManager.timeBar.timeBar.etaBar.text_etaValue";
  static constexpr const char* TimeBarPath = "_root.guiManager.timeBar.timeBar";
  static constexpr double NoEtaTarget = -1.0;
  static constexpr float MaxFrameStep = 0.2f;

  // Needs the clock and the game states (links.clock, `states`); the rest may be missing.
  GameTimeUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine& states,
                 const GameTimeUISyncLinks& links);
  ~GameTimeUISync() override;

  // The registry's creator: needs the game's states and UISyncRegistry::game.gameTime with a clock.
  static UISync* Create(VScaleformMovieInstance* movie);

  void showTime(bool immediate, double time);
  void onMovieCall(VOnExternalInterfaceCall& call);
  void setButtonsActive(bool active);
  // A state that disables the speed buttons holds.
  bool speedLocked() const;
  void onMovementStateChanged(std::int32_t state, FarlaneBase::Trajectory* trajectory);
  void showEta(std::int32_t kind, double target);
  void hideEta();
  void setFastForward(bool on);

  // The button value: 1 while a state disables the speed buttons.
  int onStateChanged(int value) override;

  bool isEtaShown() const { return mEtaShown; }
  std::int32_t getEtaKind() const { return mEtaKind; }
  double getEtaTarget() const { return mEtaTarget; }

private:
  void onRealTimeTick(float realSeconds);
  void onShiftChanged(std::int32_t shift, double gameTime);
  void onTrajectoryChanged(const FarlaneBase::Trajectory* trajectory);
  void onClipboardClosed();
  void onClipboardOpened();
  void showFlightEta(const FarlaneBase::Trajectory* trajectory);
  double gameTime() const;

  QuillBase::GameStateMachine& mStates;
  GameTimeUISyncLinks mLinks;
  int mLastButtonValue = 0;
  bool mEtaShown = false;
  std::int32_t mEtaKind = 0;
  double mEtaTarget = NoEtaTarget;
  // The arrival bar's text field, kept for the write every frame.
  VScaleformVariable mEtaText;
  // Hides the arrival bar while the clipboard covers it.
  QuillBase::GameStateCallbackHelper mClipboardWatch;

  QuillBase::Callback<void (*)(float)> mRealTimeCallback{0};
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::Trajectory*)> mMovementStateCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Trajectory*)> mTrajectoryCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, double)> mShiftCallback{-10};
};

}  // namespace Quill::Farlane
