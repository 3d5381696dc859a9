/*
 * Owns the game's audio. The constructor loads the event project, takes its music system, prepares
 * every music cue whose name starts with "M_", listens to movie calls and builds the two intercom
 * sounds driven by the scene-update signal, then publishes itself through gSoundManager. playMusic
 * switches among the prepared cues, and pauseMusic and resumeMusic share mMusicPausedByIntercom so
 * that resuming only restarts music the intercom paused. The destructor ends and releases the cues
 * before freeing the music data.
 */
#include "host/SoundManager.h"

#include <ctime>
#include <string_view>

#include "host/Game.h"

namespace Quill::Farlane {

SoundManager* gSoundManager = nullptr;

namespace {
constexpr std::string_view CuePrefix = "M_";
constexpr unsigned int VariationParameter = 1;
constexpr int IntercomFlags = VFMOD_FLAG_PAUSED | VFMOD_FLAG_NODISPOSE;
}  // namespace

// The time seeds the generator, so variations differ between runs.
SoundManager::SoundManager() : mRandom(static_cast<std::uint32_t>(std::time(nullptr))) {
  VFmodManager& fmod = VFmodManager::GlobalManager();
  fmod.LoadEventProject(Game::FMOD_PROJECT_PATH);
  FMOD::MusicSystem* music = nullptr;
  // On failure mMusicSystem stays null, and cues, music and the music volume are all skipped.
  if (fmod.GetEventSystem()->getMusicSystem(&music) == FMOD_OK) mMusicSystem = music;
  collectCues();
  mMovieCallback.bind<&SoundManager::onMovieCall>(this);
  mMovieCallback.connect(Game::ScaleformSignal);
  mIntercomIncoming =
      std::make_unique<FadingSoundEvent>("gui/intercom_incoming", IntercomFlags, &Game::UpdateSceneBeginSignal);
  mIntercomOutgoing =
      std::make_unique<FadingSoundEvent>("gui/intercom_outgoing", IntercomFlags, &Game::UpdateSceneBeginSignal);
  mIntercomIncoming->fullVolume = 1.0f;
  mIntercomOutgoing->fullVolume = 1.0f;
  // Published last, once every member is ready.
  gSoundManager = this;
}

SoundManager::~SoundManager() {
  // Cleared only if it still points here, so a newer manager stays published.
  if (gSoundManager == this) gSoundManager = nullptr;
  mIntercomIncoming.reset();
  mIntercomOutgoing.reset();
  // Each prompt is ended and released before the cue list and the music data go.
  for (MusicCue& cue : mCues) {
    cue.prompt->end();
    cue.prompt->release();
  }
  mCues.clear();
  if (mMusicSystem) mMusicSystem->freeSoundData(true);
}

void SoundManager::collectCues() {
  if (!mMusicSystem) return;
  std::vector<FMOD_MUSIC_ENTITY> cues;
  if (mMusicSystem->getCues(cues) != FMOD_OK) return;
  for (const FMOD_MUSIC_ENTITY& cue : cues) {
    // Only "M_" cues are kept, stored without the prefix: "M_Battle" is requested as "Battle".
    if (!std::string_view(cue.name).starts_with(CuePrefix)) continue;
    FMOD::MusicPrompt* prompt = nullptr;
    if (mMusicSystem->prepareCue(cue.id, &prompt) == FMOD_OK && prompt)
      mCues.push_back({cue.name.substr(CuePrefix.size()), prompt});
  }
}

void SoundManager::playMusic(const char* name) {
  if (!mMusicSystem || !name) return;
  // A new random variation value is set before any cue starts.
  mMusicSystem->setParameterValue(VariationParameter, static_cast<float>(mRandom.nextFloat()));
  const std::string_view requested(name);
  MusicCue* match = nullptr;
  for (MusicCue& cue : mCues) {
    // Prefix match: "Battle_2" matches a cue named "Battle". With several matches the last one
    // wins; earlier matches are neither begun nor ended.
    if (requested.starts_with(cue.name))
      match = &cue;
    else
      cue.prompt->end();
  }
  // Without a match every cue has been ended and the pause state is left alone.
  if (match) {
    match->prompt->begin();
    mMusicSystem->setPaused(false);
    mMusicPausedByIntercom = false;
  }
}

void SoundManager::playIntercom(Line line) {
  (line == Line::Incoming ? mIntercomIncoming : mIntercomOutgoing)->fadeIn();
}

void SoundManager::stopIntercom() {
  mIntercomIncoming->fadeOut();
  mIntercomOutgoing->fadeOut();
}

void SoundManager::pauseMusic() {
  bool paused = true;
  // Nothing happens when the music is already paused or its state cannot be read, so the flag
  // records only a pause made here.
  if (!mMusicSystem || mMusicSystem->getPaused(&paused) != FMOD_OK || paused) return;
  mMusicSystem->setPaused(true);
  mMusicPausedByIntercom = true;
}

void SoundManager::resumeMusic() {
  // The flag is cleared either way, so a second resume does nothing.
  if (mMusicSystem && mMusicPausedByIntercom) mMusicSystem->setPaused(false);
  mMusicPausedByIntercom = false;
}

void SoundManager::setEffectsVolume(float volume) {
  FMOD::EventCategory* category = nullptr;
  // Silent when the project has no "sfx" category.
  if (VFmodManager::GlobalManager().GetEventSystem()->getCategory("sfx", &category) == FMOD_OK)
    category->setVolume(volume);
}

bool SoundManager::getEffectsVolume(float& volume) const {
  FMOD::EventCategory* category = nullptr;
  return VFmodManager::GlobalManager().GetEventSystem()->getCategory("sfx", &category) == FMOD_OK &&
         category->getVolume(&volume) == FMOD_OK;
}

namespace {

void addGroupEvents(const FMOD::EventGroup& group, const std::string& path, std::vector<std::string>& list) {
  int events = 0;
  group.getNumEvents(&events);
  // Events of a group come before those of its subgroups; failed lookups are skipped.
  for (int i = 0; i < events; ++i) {
    FMOD::Event* event = nullptr;
    const char* name = nullptr;
    if (group.getEventByIndex(i, FMOD_EVENT_INFOONLY, &event) == FMOD_OK && event->getName(&name) == FMOD_OK)
      list.push_back(path + "/" + name);
  }
  int groups = 0;
  group.getNumGroups(&groups);
  for (int i = 0; i < groups; ++i) {
    FMOD::EventGroup* child = nullptr;
    const char* name = nullptr;
    if (group.getGroupByIndex(i, &child) == FMOD_OK && child->getName(&name) == FMOD_OK)
      addGroupEvents(*child, path + "/" + name, list);
  }
}

void removeAll(std::string& text, std::string_view part) {
  // Erases every occurrence, e.g. "proj/audio/ui/click" becomes "proj/ui/click".
  for (std::size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
}

}  // namespace

void SoundManager::listEventNames(std::vector<std::string>& list) const {
  // A single space heads the list before any event.
  list.push_back(" ");
  const FMOD::EventSystem* system = VFmodManager::GlobalManager().GetEventSystem();
  int projects = 0;
  system->getNumProjects(&projects);
  for (int p = 0; p < projects; ++p) {
    FMOD::EventProject* project = nullptr;
    const char* name = nullptr;
    // Projects that cannot be read or named are left out.
    if (system->getProjectByIndex(p, &project) != FMOD_OK || project->getName(&name) != FMOD_OK) continue;
    std::vector<std::string> names;
    addGroupEvents(project->root(), name, names);
    for (std::string& n : names) {
      // Event paths lose every "audio/" part.
      removeAll(n, "audio/");
      list.push_back(std::move(n));
    }
  }
}

void SoundManager::onMovieCall(VOnExternalInterfaceCall& call) {
  if (call.m_sMethodName != mPlayEventCall) return;
  // The call needs a non-empty string as first argument, the event path; anything else is ignored.
  if (call.m_iArgCount < 1 || !call.m_pArgs[0].IsString() || !*call.m_pArgs[0].GetString()) return;
  VFmodManager::GlobalManager().CreateEvent(Game::FMOD_PROJECT_PATH, call.m_pArgs[0].GetString(), 0);
}

}  // namespace Quill::Farlane
