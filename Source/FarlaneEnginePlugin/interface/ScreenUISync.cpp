/*
 * Reports the screen's open state to subclasses: the state machine hands in a rule value, and only
 * a value that differs from the last one reaches onScreenStateChanged.
 */
#include "interface/ScreenUISync.h"

namespace Quill::Farlane {

ScreenUISync::ScreenUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine* states,
                           std::initializer_list<QuillBase::GameState::Enum> openStates)
    : UISync(movie), QuillBase::GameStateHolder(states) {
  // Each open state gets its own rule with value 1, so any one of them being set makes the screen
  // open.
  for (QuillBase::GameState::Enum state : openStates) addRule(QuillBase::GameStateBits::Of({state}), 1, false);
}

int ScreenUISync::onStateChanged(int value) {
  if (value != mLastValue) {
    mLastValue = value;
    onScreenStateChanged(value);
  }
  return value;
}

}  // namespace Quill::Farlane
