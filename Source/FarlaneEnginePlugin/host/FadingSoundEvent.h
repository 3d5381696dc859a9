#pragma once
// One sound event whose volume glides to a target over a second of world updates, so sounds
// that come and go with a screen or a place never click in or out.

#include "framework/Signal.h"

#include "Platform/sound/Fmod.h"

namespace Quill::Farlane {

class FadingSoundEvent {
public:
  using UpdateSignal = QuillBase::Signal<void (*)(float)>;

  // The running world's per-update signal (real seconds per step), null while no world exists.
  // The world sets it when it is built and clears it when it goes; fades advance only on it.
  static UpdateSignal* WorldUpdateSignal;

  // An event of the game's sound project; without such an event every call does nothing. Its
  // fades follow `updates` when given (for sounds that must fade while the game is paused), else
  // the world's updates.
  FadingSoundEvent(const char* name, int flags, UpdateSignal* updates = nullptr);
  virtual ~FadingSoundEvent();
  FadingSoundEvent(const FadingSoundEvent&) = delete;
  FadingSoundEvent& operator=(const FadingSoundEvent&) = delete;

  // Unpauses and glides from the current volume to fullVolume.
  void fadeIn();
  // Glides to silence; the event keeps playing at volume 0.
  void fadeOut();
  void update(float dt);

  VFmodEvent* mEvent = nullptr;
  bool fading = false;
  bool connected = false;
  float startVolume = 0.0f;
  float targetVolume = 0.0f;
  float fullVolume = 0.0f;
  float duration = 0.0f;
  float elapsed = 0.0f;
  QuillBase::Callback<void (*)(float)> mUpdateCallback;

private:
  void startFade(float target, bool unpause);

  UpdateSignal* mUpdates = nullptr;
};

}  // namespace Quill::Farlane
