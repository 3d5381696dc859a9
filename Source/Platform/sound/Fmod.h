#pragma once
// Sound plug-in stand-in: the event system with one or more event projects read from readable
// project files ("<project path>.fmodproject" among the data files), events by group path,
// categories with their volumes, and a music system with cues, prompts and parameters. Nothing is
// heard; every object keeps the state the game gave it so that callers can be checked.

#include <map>
#include <memory>
#include <string>
#include <vector>

enum FMOD_RESULT {
  FMOD_OK = 0,
  FMOD_ERR_INVALID_PARAM,
  FMOD_ERR_INVALID_HANDLE,
  FMOD_ERR_EVENT_NOTFOUND,
  FMOD_ERR_MUSIC_UNINITIALIZED,
};

// Mode of EventGroup::getEventByIndex: only the description, no playable instance.
constexpr int FMOD_EVENT_INFOONLY = 1;

struct FMOD_MUSIC_ENTITY {
  std::string name;
  unsigned int id;
};

namespace FMOD {

class EventCategory {
public:
  explicit EventCategory(std::string name, float volume) : mName(std::move(name)), mVolume(volume) {}
  const std::string& getName() const { return mName; }
  FMOD_RESULT getVolume(float* volume) const;
  // Volumes outside 0..1 are refused.
  FMOD_RESULT setVolume(float volume);
  // A muted category keeps its volume for when it is unmuted.
  FMOD_RESULT setMute(bool mute);
  FMOD_RESULT getMute(bool* mute) const;

private:
  std::string mName;
  float mVolume;
  bool mMuted = false;
};

// The description of an event of a project (getEventByIndex with FMOD_EVENT_INFOONLY).
class Event {
public:
  explicit Event(std::string name) : mName(std::move(name)) {}
  FMOD_RESULT getName(const char** name) const;

private:
  std::string mName;
};

class EventGroup {
public:
  explicit EventGroup(std::string name) : mName(std::move(name)) {}
  FMOD_RESULT getName(const char** name) const;
  FMOD_RESULT getNumGroups(int* count) const;
  FMOD_RESULT getGroupByIndex(int index, EventGroup** group) const;
  FMOD_RESULT getNumEvents(int* count) const;
  FMOD_RESULT getEventByIndex(int index, int mode, Event** event) const;

  // Project loading: the group of that name, created on first use; an event once.
  EventGroup* childGroup(const std::string& name);
  void addEvent(const std::string& name);
  bool hasEvent(const std::string& name) const;
  const EventGroup* findGroup(const std::string& name) const;

private:
  std::string mName;
  std::vector<std::unique_ptr<EventGroup>> mGroups;
  std::vector<std::unique_ptr<Event>> mEvents;
};

class EventProject {
public:
  explicit EventProject(std::string name) : mRoot(std::move(name)) {}
  FMOD_RESULT getName(const char** name) const { return mRoot.getName(name); }
  FMOD_RESULT getNumGroups(int* count) const { return mRoot.getNumGroups(count); }
  FMOD_RESULT getGroupByIndex(int index, EventGroup** group) const { return mRoot.getGroupByIndex(index, group); }

  EventGroup& root() { return mRoot; }
  // "group/sub/event" -> whether the project holds that event.
  bool hasEvent(const std::string& path) const;
  // Category of each event by its path.
  std::map<std::string, std::string> eventCategories;

private:
  EventGroup mRoot;
};

class MusicSystem;

class MusicPrompt {
public:
  MusicPrompt(MusicSystem* system, unsigned int cueId) : mSystem(system), mCueId(cueId) {}
  FMOD_RESULT begin();
  FMOD_RESULT end();
  // Ends the prompt and frees it; the pointer is invalid afterwards.
  FMOD_RESULT release();
  FMOD_RESULT isActive(bool* active) const;
  unsigned int cueId() const { return mCueId; }

private:
  MusicSystem* mSystem;
  unsigned int mCueId;
  bool mActive = false;
};

class MusicSystem {
public:
  FMOD_RESULT getCues(std::vector<FMOD_MUSIC_ENTITY>& cues, const char* filter = nullptr) const;
  FMOD_RESULT prepareCue(unsigned int cueId, MusicPrompt** prompt);
  FMOD_RESULT setParameterValue(unsigned int parameterId, float value);
  FMOD_RESULT getParameterValue(unsigned int parameterId, float* value) const;
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float* volume) const;
  FMOD_RESULT setPaused(bool paused);
  FMOD_RESULT getPaused(bool* paused) const;
  FMOD_RESULT freeSoundData(bool waitUntilReady);

  // Project loading.
  void addCue(const std::string& name);
  void addParameter(unsigned int id, const std::string& name);

  // For checks: the cue names whose prompts are active, in cue order; prompt events in order
  // ("begin <cue>", "end <cue>"), only those that changed a prompt; prompts alive.
  std::vector<std::string> activeCues() const;
  const std::vector<std::string>& promptLog() const { return mPromptLog; }
  int livePrompts() const { return static_cast<int>(mPrompts.size()); }
  bool soundDataLoaded() const { return mSoundDataLoaded; }

private:
  friend class MusicPrompt;
  void onPrompt(const MusicPrompt* prompt, bool begun);
  void erasePrompt(const MusicPrompt* prompt);

  std::vector<FMOD_MUSIC_ENTITY> mCues;
  std::map<unsigned int, std::string> mParameterNames;
  std::map<unsigned int, float> mParameters;
  std::vector<std::unique_ptr<MusicPrompt>> mPrompts;
  std::vector<std::string> mPromptLog;
  float mVolume = 1.0f;
  bool mPaused = true;
  bool mSoundDataLoaded = true;
};

class EventSystem {
public:
  // FMOD_ERR_MUSIC_UNINITIALIZED while no loaded project brings music.
  FMOD_RESULT getMusicSystem(MusicSystem** system);
  FMOD_RESULT getCategory(const char* name, EventCategory** category);
  FMOD_RESULT getNumProjects(int* count) const;
  FMOD_RESULT getProjectByIndex(int index, EventProject** project) const;

  // Parses a project file; false with a reason "<file>:<line>: ..." for a malformed one.
  bool loadProject(const std::string& name, const std::string& text, const std::string& fileName,
                   std::string& error);
  EventProject* findProject(const std::string& name) const;
  void clear();

private:
  std::vector<std::unique_ptr<EventProject>> mProjects;
  std::vector<std::unique_ptr<EventCategory>> mCategories;
  std::unique_ptr<MusicSystem> mMusic;
};

}  // namespace FMOD

// Flags of VFmodManager::CreateEvent.
constexpr int VFMOD_FLAG_PAUSED = 4;      // created paused (silent until unpaused)
constexpr int VFMOD_FLAG_NODISPOSE = 16;  // stays valid after it stops

// One playing (or paused) instance of a project's event. Reference-counted: whoever keeps it
// calls AddRef, and Release on the last reference frees it.
class VFmodEvent {
public:
  void AddRef() { ++mRefs; }
  void Release();
  int GetRefCount() const { return mRefs; }

  bool Start();
  // A stopped event without VFMOD_FLAG_NODISPOSE is disposed: later calls fail.
  bool Stop();
  bool IsPlaying() const { return mValid && mPlaying && !mPaused; }
  bool IsValid() const { return mValid; }
  bool IsPaused() const { return mPaused; }
  bool SetPaused(bool paused);
  bool GetVolume(float& volume) const;
  bool SetVolume(float volume);
  const std::string& GetEventName() const { return mName; }
  const std::string& GetProjectPath() const { return mProject; }
  int GetFlags() const { return mFlags; }
  // The latest 256 volume changes, in order (for checks).
  const std::vector<float>& GetVolumeHistory() const { return mVolumes; }

private:
  friend class VFmodManager;
  VFmodEvent(std::string project, std::string name, int flags);
  std::string mProject;
  std::string mName;
  int mFlags;
  int mRefs = 0;
  bool mValid = true;
  bool mPlaying = true;
  bool mPaused = false;
  float mVolume = 1.0f;
  std::vector<float> mVolumes;
};

class VFmodManager {
public:
  static VFmodManager& GlobalManager();

  // Loads "<path>.fmodproject" from the data files once; the project is named after the last path
  // element ("audio/audio" -> "audio"). False (and a log line) when missing or malformed.
  bool LoadEventProject(const char* path);
  bool IsEventProjectLoaded(const char* path) const;
  // Creates an event of a loaded project by its group path; it plays unless VFMOD_FLAG_PAUSED.
  // Null for an unknown project or event. The manager keeps it until its last reference is
  // released, or until shut-down for events nobody referenced.
  VFmodEvent* CreateEvent(const char* projectPath, const char* eventName, int flags);

  FMOD::EventSystem* GetEventSystem() { return &mEventSystem; }
  // Events alive, in order of creation.
  std::vector<VFmodEvent*> GetEvents() const;
  // Whether the event is still alive (a reset frees every event).
  bool Holds(const VFmodEvent* event) const;
  // Unloads projects and frees every event (plug-in shut-down, tests).
  void Reset();

private:
  friend class VFmodEvent;
  void Free(VFmodEvent* event);
  FMOD::EventSystem mEventSystem;
  std::vector<std::string> mProjectPaths;
  std::vector<std::unique_ptr<VFmodEvent>> mEvents;
};
