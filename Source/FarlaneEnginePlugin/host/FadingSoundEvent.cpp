#include "host/FadingSoundEvent.h"

#include "host/Game.h"

namespace Quill::Farlane {

FadingSoundEvent::UpdateSignal* FadingSoundEvent::WorldUpdateSignal = nullptr;

FadingSoundEvent::FadingSoundEvent(const char* name, int flags, UpdateSignal* updates) : mUpdates(updates) {
  mEvent = VFmodManager::GlobalManager().CreateEvent(Game::FMOD_PROJECT_PATH, name, flags);
  if (mEvent) mEvent->AddRef();
  mUpdateCallback.bind<&FadingSoundEvent::update>(this);
}

FadingSoundEvent::~FadingSoundEvent() {
  mUpdateCallback.disconnectAll();
  if (mEvent) {
    mEvent->Stop();
    mEvent->Release();
  }
}

void FadingSoundEvent::fadeIn() { startFade(fullVolume, true); }

void FadingSoundEvent::fadeOut() { startFade(0.0f, false); }

void FadingSoundEvent::startFade(float target, bool unpause) {
  if (!mEvent) return;
  float volume = 0.0f;
  if (!mEvent->GetVolume(volume)) return;
  startVolume = volume;
  if (unpause) mEvent->SetPaused(false);
  targetVolume = target;
  duration = 1.0f;
  elapsed = 0.0f;
  fading = true;
  // Checked on every fade rather than once: the world (and its signal) of the previous game is
  // gone, and an event that outlives it must follow the current world's updates.
  UpdateSignal* updates = mUpdates ? mUpdates : WorldUpdateSignal;
  if (updates && !mUpdateCallback.isLinked(*updates)) mUpdateCallback.connect(*updates);
  connected = updates && mUpdateCallback.isLinked(*updates);
}

void FadingSoundEvent::update(float dt) {
  if (!mEvent || !fading) return;
  if (elapsed >= duration) {
    mEvent->SetVolume(targetVolume);
    fading = false;
    return;
  }
  mEvent->SetVolume(startVolume + (targetVolume - startVolume) * elapsed / duration);
  elapsed += dt;
}

}  // namespace Quill::Farlane
