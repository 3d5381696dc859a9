/*
 * Registers itself on six engine scene and video callbacks plus the external-interface callback
 * when constructed, and deregisters from the same list when destroyed. OnHandleCallback compares
 * the sender's address with each of these and emits the matching Game signal. The frame-begin
 * callback also fires the one-time end-of-update signal and then empties it.
 */
#include "host/VisionSignals.h"

#include "host/Game.h"

namespace Quill::Farlane {

namespace {
// The constructor and the destructor walk this same list, so an entry added here is both
// registered and deregistered.
VCallback* const kCallbacks[] = {
    &Vision::Callbacks.OnAfterSceneLoaded,  &Vision::Callbacks.OnAfterSceneUnloaded,
    &Vision::Callbacks.OnVideoChanged,      &Vision::Callbacks.OnUpdateSceneBegin,
    &Vision::Callbacks.OnUpdateSceneFinished, &Vision::Callbacks.OnVideoInitialized,
    &VOnExternalInterfaceCall::OnExternalInterfaceCallback,
};
}  // namespace

VisionSignals::VisionSignals() {
  for (VCallback* cb : kCallbacks) cb->RegisterCallback(this);
}

VisionSignals::~VisionSignals() {
  for (VCallback* cb : kCallbacks) cb->DeregisterCallback(this);
}

void VisionSignals::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  VCallback* sender = data->m_pSender;
  // The two of every frame first.
  if (sender == &Vision::Callbacks.OnUpdateSceneBegin) {
    // Both per-frame signals carry the UI timer's time difference for the frame.
    Game::UpdateSceneBeginSignal.emit(Vision::GetUITimer()->GetTimeDifference());
    Game::UpdateSceneEndOneTimeSignal.emit();
    // Listeners connected to the one-time signal since the last frame run here and are then
    // dropped, so each connection fires once.
    Game::UpdateSceneEndOneTimeSignal.disconnectAll();
  } else if (sender == &Vision::Callbacks.OnUpdateSceneFinished) {
    Game::UpdateSceneEndSignal.emit(Vision::GetUITimer()->GetTimeDifference());
  } else if (sender == &VOnExternalInterfaceCall::OnExternalInterfaceCallback) {
    // The sender check above picks out the external-interface callback, whose data object is the
    // call itself, so the downcast matches.
    Game::ScaleformSignal.emit(*static_cast<VOnExternalInterfaceCall*>(data));
  } else if (sender == &Vision::Callbacks.OnAfterSceneLoaded) {
    Game::AfterSceneLoadedSignal.emit();
  } else if (sender == &Vision::Callbacks.OnAfterSceneUnloaded) {
    Game::AfterSceneUnloadedSignal.emit();
  } else if (sender == &Vision::Callbacks.OnVideoChanged) {
    Game::VideoChangedSignal.emit();
  } else if (sender == &Vision::Callbacks.OnVideoInitialized) {
    Game::VideoInitializedSignal.emit();
  }
}

}  // namespace Quill::Farlane
