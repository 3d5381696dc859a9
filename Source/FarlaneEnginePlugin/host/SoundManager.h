#pragma once
// All game audio: the sound-event project, music cues by name, the effects volume, events the
// interface movie asks for and the two intercom sounds. Lives as long as the system manager.

#include <memory>
#include <string>
#include <vector>

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "host/FadingSoundEvent.h"
#include "host/IntercomSounds.h"

#include "Platform/movie/Scaleform.h"
#include "Platform/sound/Fmod.h"

namespace Quill::Farlane {

class SoundManager : public IntercomSounds {
public:
  struct MusicCue {
    std::string name;  // without the leading "M_"
    FMOD::MusicPrompt* prompt;
  };

  SoundManager();
  ~SoundManager() override;
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Begins the last cue whose name the request begins with and ends every other cue; a fresh
  // variation value goes to the music each time.
  void playMusic(const char* name);
  // Volume of the "sfx" category; nothing when the project has none.
  void setEffectsVolume(float volume);
  // False when the project has no "sfx" category.
  bool getEffectsVolume(float& volume) const;
  // Null when the project brings no music.
  FMOD::MusicSystem* getMusicSystem() const { return mMusicSystem; }
  // " " first, then every event of every loaded project as "<group>/.../<event>".
  void listEventNames(std::vector<std::string>& list) const;

  void onMovieCall(VOnExternalInterfaceCall& call);

  // The intercom: its rings fade on every frame, also while a dialogue pauses the game.
  void playIntercom(Line line) override;
  void stopIntercom() override;
  void pauseMusic() override;
  void resumeMusic() override;

  QuillBase::QuillRandom mRandom;
  const char* const mPlayEventCall = "playFmodEvent";
  FMOD::MusicSystem* mMusicSystem = nullptr;
  std::vector<MusicCue> mCues;
  std::unique_ptr<FadingSoundEvent> mIntercomIncoming;
  std::unique_ptr<FadingSoundEvent> mIntercomOutgoing;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback;
  // The music was playing when the intercom paused it.
  bool mMusicPausedByIntercom = false;

private:
  void collectCues();
};

// The one sound manager while the system manager exists, else null.
extern SoundManager* gSoundManager;

}  // namespace Quill::Farlane
