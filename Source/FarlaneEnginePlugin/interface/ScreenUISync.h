#pragma once
// Base of the synchronisers of one screen: the screen is open while any of its states is set.
// Subclasses act only when that changes, connecting to their model and pushing a full data set on
// opening and letting go of it on closing.

#include "host/UISync.h"

#include "framework/GameState.h"

#include <initializer_list>

namespace Quill::Farlane {

class ScreenUISync : public UISync, public QuillBase::GameStateHolder {
public:
  // Without a state machine the screen never opens.
  ScreenUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine* states,
               std::initializer_list<QuillBase::GameState::Enum> openStates);

  bool isScreenOpen() const { return mLastValue == 1; }

  int onStateChanged(int value) final;

protected:
  // 1 the screen opened, 0 it closed; called only on a change.
  virtual void onScreenStateChanged(int value) = 0;

private:
  int mLastValue = 0;
};

}  // namespace Quill::Farlane
