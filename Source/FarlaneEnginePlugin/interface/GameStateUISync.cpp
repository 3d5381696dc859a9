/*
 * Keeps the interface movie's copy of the game-state bits current and handles the movie's
 * clipboard calls. The constructor connects sendStates to the states-changed signal when one is
 * given, and onMovieCall to the global Scaleform signal, then sends the bits at once. onMovieCall
 * dispatches by call name to openClipboard, setClipboardScreen or closeClipboard. These change
 * only the state machine and never write to the movie themselves.
 */
#include "interface/GameStateUISync.h"

#include "host/Game.h"

#include "framework/FrameworkTextIds.h"
#include "framework/QuillLog.h"

#include <ctime>
#include <new>

namespace Quill::Farlane {

using QuillBase::GameState;
using QuillBase::GameStateGroup;

GameStateUISync::GameStateUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine& states,
                                 QuillBase::Signal<void (*)(void)>* statesChanged)
    : UISync(movie), mStates(states) {
  mStatesChangedCallback.bind<&GameStateUISync::sendStates>(this);
  if (statesChanged) statesChanged->connect(mStatesChangedCallback);
  mMovieCallback.bind<&GameStateUISync::onMovieCall>(this);
  Game::ScaleformSignal.connect(mMovieCallback);
  // The first send gives the movie the current bits before any change has been reported.
  sendStates();
}

GameStateUISync::~GameStateUISync() {
  mStatesChangedCallback.disconnectAll();
  mMovieCallback.disconnectAll();
}

UISync* GameStateUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  if (!game.states) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "GameStateUISync: no game states to mirror");
    return nullptr;
  }
  // A failed allocation returns null, the same as when there are no game states.
  return new (std::nothrow) GameStateUISync(movie, *game.states, game.statesChangedSignal);
}

void GameStateUISync::sendStates() {
  if (!mMovie) return;
  // Builds one boolean per state index in index order, so element i is state i, and sends the
  // whole set as a single argument.
  VScaleformValue bits = createArray();
  bits.SetArraySize(QuillBase::GameStateCount);
  for (int i = 0; i < QuillBase::GameStateCount; ++i) {
    bits.SetArrayElement(static_cast<unsigned>(i), VScaleformValue(mStates.isSet(i)));
  }
  invokeMovieMethod("_root.guiManager.setStates", &bits);
}

void GameStateUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  if (IsCall(call, "OpenClipboard")) {
    openClipboard(call);
  } else if (IsCall(call, "Clipboard_SetActiveScreen")) {
    int index = 0;
    // During a hyper-tunnel passage the page switch is ignored, before the index is even read.
    if (mStates.isSet(GameState::PlayerShipHyperTunnel)) return;
    // A call that fails the one-argument form, or whose first argument is not an integer, changes
    // nothing.
    if (IsCall(call, "Clipboard_SetActiveScreen", 1) && IntArgument(call, 0, index)) setClipboardScreen(index);
  } else if (IsCall(call, "close_clipboard")) {
    closeClipboard();
  }
}

void GameStateUISync::openClipboard(const VOnExternalInterfaceCall& call) {
  // The ship is between systems: the clipboard stays as it is until it arrives.
  if (mStates.isSet(GameState::PlayerShipHyperTunnel)) return;
  // Opening a clipboard that is already open closes it, so the same movie call toggles it.
  if (mStates.isSet(GameState::Clipboard)) {
    closeClipboard();
    return;
  }
  // The clipboard bit is set before the arguments are checked. A call without a valid page index
  // therefore still opens the clipboard, with no page set by this call.
  mStates.setState(GameState::Clipboard);
  int index = 0;
  if (!IsCall(call, "OpenClipboard", 1) || !IntArgument(call, 0, index)) return;
  if (index < 0 || index >= ClipboardScreenCount) return;
  setClipboardScreen(index);
  // The tip depends on the wall-clock seconds, so openings within the same second get the same
  // tip.
  const int tip = ClipboardTipId(static_cast<std::uint64_t>(std::time(nullptr)));
  invokeMovie("_root.guiManager.clipboard_SetTip", LocalizedText(tip), 2);
}

void GameStateUISync::setClipboardScreen(int index) {
  if (index < 0 || index >= ClipboardScreenCount) return;
  // The whole page group is cleared first, so switching from index 1 (tasks) to index 2 (finance)
  // leaves only finance of that group set.
  mStates.current.clearMask(GameStateGroup::Masks[GameStateGroup::ClipboardPage]);
  mStates.setState(ClipboardScreens[index]);
}

void GameStateUISync::closeClipboard() {
  mStates.clearState(GameState::Clipboard);
  // The page bits are cleared as well, so the next open starts with no page until an index is
  // sent.
  mStates.current.clearMask(GameStateGroup::Masks[GameStateGroup::ClipboardPage]);
}

int GameStateUISync::ClipboardTipId(std::uint64_t calendarTime) {
  return QuillBase::LoadingTips::Id(static_cast<std::uint32_t>(calendarTime));
}

}  // namespace Quill::Farlane
