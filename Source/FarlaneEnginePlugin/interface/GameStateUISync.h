#pragma once
// Mirrors the game-state bits into the interface movie, so its panels show and hide by the same
// states as the game, and opens, switches and closes the management clipboard when the movie
// asks. The clipboard pages themselves are filled by the synchronisers that follow those bits.

#include "host/UISync.h"

#include "framework/GameState.h"
#include "framework/Signal.h"

#include <cstdint>

namespace Quill::Farlane {

class GameStateUISync : public UISync {
public:
  static constexpr int ClipboardScreenCount = 6;
  // The clipboard state of each screen index the movie sends.
  static constexpr QuillBase::GameState::Enum ClipboardScreens[ClipboardScreenCount] = {
      QuillBase::GameState::ClipboardCrew,     QuillBase::GameState::ClipboardTasks,
      QuillBase::GameState::ClipboardFinance,  QuillBase::GameState::ClipboardResearch,
      QuillBase::GameState::ClipboardMissions, QuillBase::GameState::ClipboardOverview};

  // Sends the bits once at once, then after every commit that `statesChanged` reports.
  GameStateUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine& states,
                  QuillBase::Signal<void (*)(void)>* statesChanged);
  ~GameStateUISync() override;

  // The registry's creator: needs the running game's state machine (UISyncRegistry::game).
  static UISync* Create(VScaleformMovieInstance* movie);

  void sendStates();
  void onMovieCall(VOnExternalInterfaceCall& call);
  // Shows page 0..5; any other index changes nothing. The clipboard bit itself stays as it is.
  void setClipboardScreen(int index);
  void closeClipboard();

  // The clipboard tip shown at a calendar time (seconds): one of the loading tips.
  static int ClipboardTipId(std::uint64_t calendarTime);

private:
  void openClipboard(const VOnExternalInterfaceCall& call);

  QuillBase::GameStateMachine& mStates;
  QuillBase::Callback<void (*)(void)> mStatesChangedCallback{0};
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{0};
};

}  // namespace Quill::Farlane
