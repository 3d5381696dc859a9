// The sound plug-in "vFmodEnginePlugin", built into the engine, and its event system.
#include "Platform/sound/Fmod.h"

#include <algorithm>
#include <sstream>

#include "Platform/engine/TextFormat.h"
#include "Platform/engine/Vision.h"

namespace FMOD {

FMOD_RESULT EventCategory::getVolume(float* volume) const {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  *volume = mVolume;
  return FMOD_OK;
}

FMOD_RESULT EventCategory::setVolume(float volume) {
  // The negated range test also rejects NaN, which fails both comparisons; 1.5 or -0.1 leave the
  // volume unchanged.
  if (!(volume >= 0.0f && volume <= 1.0f)) return FMOD_ERR_INVALID_PARAM;
  mVolume = volume;
  return FMOD_OK;
}

FMOD_RESULT EventCategory::setMute(bool mute) {
  mMuted = mute;
  return FMOD_OK;
}

FMOD_RESULT EventCategory::getMute(bool* mute) const {
  if (!mute) return FMOD_ERR_INVALID_PARAM;
  *mute = mMuted;
  return FMOD_OK;
}

FMOD_RESULT Event::getName(const char** name) const {
  if (!name) return FMOD_ERR_INVALID_PARAM;
  *name = mName.c_str();
  return FMOD_OK;
}

FMOD_RESULT EventGroup::getName(const char** name) const {
  if (!name) return FMOD_ERR_INVALID_PARAM;
  *name = mName.c_str();
  return FMOD_OK;
}

FMOD_RESULT EventGroup::getNumGroups(int* count) const {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  *count = static_cast<int>(mGroups.size());
  return FMOD_OK;
}

FMOD_RESULT EventGroup::getGroupByIndex(int index, EventGroup** group) const {
  if (!group || index < 0 || index >= static_cast<int>(mGroups.size())) return FMOD_ERR_INVALID_PARAM;
  *group = mGroups[static_cast<std::size_t>(index)].get();
  return FMOD_OK;
}

FMOD_RESULT EventGroup::getNumEvents(int* count) const {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  *count = static_cast<int>(mEvents.size());
  return FMOD_OK;
}

FMOD_RESULT EventGroup::getEventByIndex(int index, int mode, Event** event) const {
  // Only descriptions can be fetched here; playable instances come from VFmodManager::CreateEvent.
  if (!event || mode != FMOD_EVENT_INFOONLY || index < 0 || index >= static_cast<int>(mEvents.size()))
    return FMOD_ERR_INVALID_PARAM;
  *event = mEvents[static_cast<std::size_t>(index)].get();
  return FMOD_OK;
}

// Finds a direct child by name or appends a new empty one, so loading "a/b/x" and "a/b/y" shares
// the groups a and b instead of duplicating them.
EventGroup* EventGroup::childGroup(const std::string& name) {
  for (auto& g : mGroups)
    if (g->mName == name) return g.get();
  mGroups.push_back(std::make_unique<EventGroup>(name));
  return mGroups.back().get();
}

void EventGroup::addEvent(const std::string& name) {
  if (!hasEvent(name)) mEvents.push_back(std::make_unique<Event>(name));
}

bool EventGroup::hasEvent(const std::string& name) const {
  const char* n = nullptr;
  return std::any_of(mEvents.begin(), mEvents.end(), [&](const auto& e) { return e->getName(&n) == FMOD_OK && name == n; });
}

const EventGroup* EventGroup::findGroup(const std::string& name) const {
  for (const auto& g : mGroups)
    if (g->mName == name) return g.get();
  return nullptr;
}

// Walks the path one slash-separated segment at a time from the root: "amb/room/hum" looks up
// group "amb", then its child "room", then asks that group for event "hum"; any missing group ends
// the walk with false.
bool EventProject::hasEvent(const std::string& path) const {
  const EventGroup* group = &mRoot;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    group = group->findGroup(path.substr(start, slash - start));
    if (!group) return false;
  }
  // Events live in groups, never at the project's top level.
  return group != &mRoot && group->hasEvent(path.substr(start));
}

// Only a change of state is reported to the owning system, so calling begin twice logs one "begin"
// entry.
FMOD_RESULT MusicPrompt::begin() {
  if (!mActive) {
    mActive = true;
    mSystem->onPrompt(this, true);
  }
  return FMOD_OK;
}

FMOD_RESULT MusicPrompt::end() {
  if (mActive) {
    mActive = false;
    mSystem->onPrompt(this, false);
  }
  return FMOD_OK;
}

FMOD_RESULT MusicPrompt::release() {
  // end comes first so an active prompt logs its "end"; erasePrompt then destroys this object, so
  // nothing after it may use its members.
  end();
  mSystem->erasePrompt(this);
  return FMOD_OK;
}

FMOD_RESULT MusicPrompt::isActive(bool* active) const {
  if (!active) return FMOD_ERR_INVALID_PARAM;
  *active = mActive;
  return FMOD_OK;
}

// A null filter copies every cue; otherwise a cue is kept when its name contains the filter, e.g.
// "battle" matches "battle_loop" and "final_battle".
FMOD_RESULT MusicSystem::getCues(std::vector<FMOD_MUSIC_ENTITY>& cues, const char* filter) const {
  cues.clear();
  for (const auto& c : mCues)
    if (!filter || c.name.find(filter) != std::string::npos) cues.push_back(c);
  return FMOD_OK;
}

FMOD_RESULT MusicSystem::prepareCue(unsigned int cueId, MusicPrompt** prompt) {
  if (!prompt) return FMOD_ERR_INVALID_PARAM;
  // Only ids handed out by addCue are accepted; each call makes a new prompt, even for a cue that
  // already has one, owned by the system until release.
  if (std::none_of(mCues.begin(), mCues.end(), [&](const auto& c) { return c.id == cueId; }))
    return FMOD_ERR_INVALID_PARAM;
  mPrompts.push_back(std::make_unique<MusicPrompt>(this, cueId));
  *prompt = mPrompts.back().get();
  mSoundDataLoaded = true;
  return FMOD_OK;
}

FMOD_RESULT MusicSystem::setParameterValue(unsigned int parameterId, float value) {
  // Only ids registered by addParameter may be set; an id registered but never set reads back 0 in
  // getParameterValue.
  if (!mParameterNames.count(parameterId)) return FMOD_ERR_INVALID_PARAM;
  mParameters[parameterId] = value;
  return FMOD_OK;
}

FMOD_RESULT MusicSystem::getParameterValue(unsigned int parameterId, float* value) const {
  auto it = mParameters.find(parameterId);
  if (!value || !mParameterNames.count(parameterId)) return FMOD_ERR_INVALID_PARAM;
  *value = it == mParameters.end() ? 0.0f : it->second;
  return FMOD_OK;
}

FMOD_RESULT MusicSystem::setVolume(float volume) {
  if (!(volume >= 0.0f && volume <= 1.0f)) return FMOD_ERR_INVALID_PARAM;
  mVolume = volume;
  return FMOD_OK;
}

FMOD_RESULT MusicSystem::getVolume(float* volume) const {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  *volume = mVolume;
  return FMOD_OK;
}

FMOD_RESULT MusicSystem::setPaused(bool paused) {
  mPaused = paused;
  return FMOD_OK;
}

FMOD_RESULT MusicSystem::getPaused(bool* paused) const {
  if (!paused) return FMOD_ERR_INVALID_PARAM;
  *paused = mPaused;
  return FMOD_OK;
}

FMOD_RESULT MusicSystem::freeSoundData(bool) {
  mSoundDataLoaded = false;
  return FMOD_OK;
}

void MusicSystem::addCue(const std::string& name) {
  if (std::none_of(mCues.begin(), mCues.end(), [&](const auto& c) { return c.name == name; }))
    mCues.push_back({name, static_cast<unsigned int>(mCues.size() + 1)});
}

// A repeated id replaces the earlier name.
void MusicSystem::addParameter(unsigned int id, const std::string& name) { mParameterNames[id] = name; }

// One entry per cue, in cue order, when at least one of its prompts is active; the break keeps two
// active prompts of one cue from listing it twice.
std::vector<std::string> MusicSystem::activeCues() const {
  std::vector<std::string> names;
  for (const auto& c : mCues)
    for (const auto& p : mPrompts) {
      bool active = false;
      if (p->cueId() == c.id && p->isActive(&active) == FMOD_OK && active) {
        names.push_back(c.name);
        break;
      }
    }
  return names;
}

void MusicSystem::onPrompt(const MusicPrompt* prompt, bool begun) {
  for (const auto& c : mCues)
    if (c.id == prompt->cueId()) mPromptLog.push_back((begun ? "begin " : "end ") + c.name);
}

void MusicSystem::erasePrompt(const MusicPrompt* prompt) {
  mPrompts.erase(std::remove_if(mPrompts.begin(), mPrompts.end(), [&](const auto& p) { return p.get() == prompt; }),
                 mPrompts.end());
}

FMOD_RESULT EventSystem::getMusicSystem(MusicSystem** system) {
  if (!system) return FMOD_ERR_INVALID_PARAM;
  *system = mMusic.get();
  // The out-pointer is set even on failure, to null when no loaded project declared a cue or
  // parameter.
  return mMusic ? FMOD_OK : FMOD_ERR_MUSIC_UNINITIALIZED;
}

// Linear search by exact name; on a miss the out-pointer is nulled and FMOD_ERR_EVENT_NOTFOUND
// returned, which loadProject uses to tell a new category from a known one.
FMOD_RESULT EventSystem::getCategory(const char* name, EventCategory** category) {
  if (!name || !category) return FMOD_ERR_INVALID_PARAM;
  for (auto& c : mCategories)
    if (c->getName() == name) {
      *category = c.get();
      return FMOD_OK;
    }
  *category = nullptr;
  return FMOD_ERR_EVENT_NOTFOUND;
}

FMOD_RESULT EventSystem::getNumProjects(int* count) const {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  *count = static_cast<int>(mProjects.size());
  return FMOD_OK;
}

FMOD_RESULT EventSystem::getProjectByIndex(int index, EventProject** project) const {
  if (!project || index < 0 || index >= static_cast<int>(mProjects.size())) return FMOD_ERR_INVALID_PARAM;
  *project = mProjects[static_cast<std::size_t>(index)].get();
  return FMOD_OK;
}

EventProject* EventSystem::findProject(const std::string& name) const {
  for (const auto& p : mProjects) {
    const char* n = nullptr;
    if (p->getName(&n) == FMOD_OK && name == n) return p.get();
  }
  return nullptr;
}

// Pointers handed out earlier to projects, categories, the music system or its prompts no longer
// point at live objects after this.
void EventSystem::clear() {
  mProjects.clear();
  mCategories.clear();
  mMusic.reset();
}

bool EventSystem::loadProject(const std::string& name, const std::string& text, const std::string& fileName,
                              std::string& error) {
  // Parsed whole before anything is added, so a malformed file leaves the system as it was.
  auto project = std::make_unique<EventProject>(name);
  // Categories, cues and parameters wait here until the last line parses; events go straight into
  // the new project, which is not yet in the system.
  std::vector<std::pair<std::string, float>> categories;
  std::vector<std::string> cues;
  std::vector<std::pair<unsigned int, std::string>> parameters;
  std::istringstream in(text);
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    // Strips the carriage return of files saved with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword, a, b, extra;
    // Blank lines and lines whose first word starts with '#' are skipped.
    if (!(words >> keyword) || keyword[0] == '#') continue;
    // A fourth word lands in extra, which is how too many words are caught; missing words stay
    // empty.
    words >> a >> b >> extra;
    auto fail = [&](const std::string& why) {
      error = fileName + ":" + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (!extra.empty()) return fail("too many words");
    if (keyword == "category") {
      std::size_t used = 0;
      float volume = 0.0f;
      try {
        // used counts the characters stof consumed, so "0.5x" (3 of 4) fails below; an empty,
        // non-numeric or out-of-range word throws and resets used to 0.
        volume = std::stof(b, &used);
      } catch (...) {
        used = 0;
      }
      if (a.empty() || used != b.size() || !(volume >= 0.0f && volume <= 1.0f))
        return fail("expected: category <name> <volume 0..1>");
      categories.emplace_back(a, volume);
    } else if (keyword == "event") {
      const std::size_t slash = a.rfind('/');
      // Rejects a path without a group ("hum"), one starting or ending with a slash ("/hum",
      // "amb/"), an empty segment ("amb//hum") or a missing category.
      if (slash == std::string::npos || slash == 0 || slash + 1 == a.size() || b.empty() ||
          a.find("//") != std::string::npos)
        return fail("expected: event <group>/<name> <category>");
      EventGroup* group = &project->root();
      std::size_t start = 0;
      // Creates or reuses one group per segment before the last slash: "amb/room/hum" walks "amb"
      // then "room", leaving start just past the last slash.
      for (std::size_t s; (s = a.find('/', start)) != std::string::npos && s < slash + 1; start = s + 1)
        group = group->childGroup(a.substr(start, s - start));
      group->addEvent(a.substr(slash + 1));
      // Keyed by the full path; a later line with the same path replaces the category.
      project->eventCategories[a] = b;
    } else if (keyword == "cue") {
      // A cue takes exactly one word: "cue battle" passes, "cue battle loop" fails because b is
      // set.
      if (a.empty() || !b.empty()) return fail("expected: cue <name>");
      cues.push_back(a);
    } else if (keyword == "parameter") {
      // Digits only and at most eight of them, so stoul cannot throw or exceed unsigned int: "12"
      // passes, "-1" and "123456789" fail.
      const bool numeric = !a.empty() && a.find_first_not_of("0123456789") == std::string::npos && a.size() < 9;
      if (!numeric || b.empty()) return fail("expected: parameter <id> <name>");
      parameters.emplace_back(static_cast<unsigned int>(std::stoul(a)), b);
    } else {
      return fail("unknown keyword \"" + keyword + "\"");
    }
  }
  // A category already known by name, from an earlier project or an earlier line of this file,
  // keeps its first volume.
  for (const auto& [category, volume] : categories) {
    EventCategory* existing = nullptr;
    if (getCategory(category.c_str(), &existing) != FMOD_OK)
      mCategories.push_back(std::make_unique<EventCategory>(category, volume));
  }
  if (!cues.empty() || !parameters.empty()) {
    // Created by the first project with a cue or parameter and shared by later ones.
    if (!mMusic) mMusic = std::make_unique<MusicSystem>();
    for (const auto& c : cues) mMusic->addCue(c);
    for (const auto& [id, pname] : parameters) mMusic->addParameter(id, pname);
  }
  mProjects.push_back(std::move(project));
  return true;
}

}  // namespace FMOD

// ---- engine side ----

VFmodEvent::VFmodEvent(std::string project, std::string name, int flags)
    : mProject(std::move(project)), mName(std::move(name)), mFlags(flags), mPaused((flags & VFMOD_FLAG_PAUSED) != 0) {}

void VFmodEvent::Release() {
  // The count guard makes an extra Release do nothing; at zero the manager erases the event,
  // destroying this object, so this must be its last use.
  if (mRefs > 0 && --mRefs == 0) VFmodManager::GlobalManager().Free(this);
}

bool VFmodEvent::Start() {
  if (!mValid) return false;
  mPlaying = true;
  return true;
}

bool VFmodEvent::Stop() {
  if (!mValid) return false;
  mPlaying = false;
  // Without VFMOD_FLAG_NODISPOSE a stopped event becomes invalid, after which Start, SetPaused,
  // the volume calls and Stop all return false.
  if (!(mFlags & VFMOD_FLAG_NODISPOSE)) mValid = false;
  return true;
}

bool VFmodEvent::SetPaused(bool paused) {
  if (!mValid) return false;
  mPaused = paused;
  return true;
}

bool VFmodEvent::GetVolume(float& volume) const {
  if (!mValid) return false;
  volume = mVolume;
  return true;
}

bool VFmodEvent::SetVolume(float volume) {
  if (!mValid || !(volume >= 0.0f && volume <= 1.0f)) return false;
  // Room sounds are set every frame: the history keeps changes only, and the latest of them, so a
  // long game's memory stays flat.
  constexpr std::size_t kKept = 256;
  // A repeat of the last recorded volume updates mVolume only: setting 0.5, 0.5, 0.7 records [0.5,
  // 0.7].
  if (!mVolumes.empty() && mVolumes.back() == volume) {
    mVolume = volume;
    return true;
  }
  mVolume = volume;
  // At 256 entries the oldest is dropped before appending, keeping the newest 256 changes.
  if (mVolumes.size() == kKept) mVolumes.erase(mVolumes.begin());
  mVolumes.push_back(volume);
  return true;
}

VFmodManager& VFmodManager::GlobalManager() {
  // Constructed on first call and shared by every caller, including VFmodEvent::Release and the
  // plug-in's de-init.
  static VFmodManager manager;
  return manager;
}

namespace {
// The last path segment: "Sounds/Ambient" gives "Ambient"; a path without a slash is returned
// whole.
std::string projectName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool VFmodManager::LoadEventProject(const char* path) {
  if (!path || !*path) return false;
  // Loaded paths are compared as whole strings, so another spelling of a loaded path reaches the
  // name check below.
  if (IsEventProjectLoaded(path)) return true;
  // The path is given without extension; the file read is "<path>.fmodproject".
  const std::string fileName = std::string(path) + ".fmodproject";
  std::string text;
  if (!VTextFormat::ReadDataFile(fileName.c_str(), text)) {
    hkvLog::Error("Sound event project \"%s\" not found", fileName.c_str());
    return false;
  }
  std::string error;
  // Projects are found by name alone, so "a/Ambient" and "b/Ambient" would collide; the second is
  // refused instead of shadowing the first.
  if (mEventSystem.findProject(projectName(path))) {
    error = fileName + ": another project of that name is loaded";
  } else if (mEventSystem.loadProject(projectName(path), text, fileName, error)) {
    // Recorded only on success, so a failed load can be retried.
    mProjectPaths.push_back(path);
    return true;
  }
  hkvLog::Error("Sound event project not loaded: %s", error.c_str());
  return false;
}

bool VFmodManager::IsEventProjectLoaded(const char* path) const {
  return path && std::find(mProjectPaths.begin(), mProjectPaths.end(), path) != mProjectPaths.end();
}

VFmodEvent* VFmodManager::CreateEvent(const char* projectPath, const char* eventName, int flags) {
  // The project must have been loaded under this exact path; eventName is a group path such as
  // "amb/room/hum".
  if (!IsEventProjectLoaded(projectPath) || !eventName) return nullptr;
  const FMOD::EventProject* project = mEventSystem.findProject(projectName(projectPath));
  if (!project || !project->hasEvent(eventName)) {
    hkvLog::Warning("Sound event \"%s\" not in project \"%s\"", eventName, projectPath);
    return nullptr;
  }
  // The manager owns every event; the returned pointer stays valid until Free or Reset.
  mEvents.push_back(std::unique_ptr<VFmodEvent>(new VFmodEvent(projectPath, eventName, flags)));
  return mEvents.back().get();
}

std::vector<VFmodEvent*> VFmodManager::GetEvents() const {
  std::vector<VFmodEvent*> list;
  for (const auto& e : mEvents) list.push_back(e.get());
  return list;
}

// Compares addresses only and never dereferences event, so a freed pointer may be passed in.
bool VFmodManager::Holds(const VFmodEvent* event) const {
  return event && std::any_of(mEvents.begin(), mEvents.end(), [&](const auto& e) { return e.get() == event; });
}

void VFmodManager::Free(VFmodEvent* event) {
  mEvents.erase(std::remove_if(mEvents.begin(), mEvents.end(), [&](const auto& e) { return e.get() == event; }),
                mEvents.end());
}

void VFmodManager::Reset() {
  // Events go first, then the paths and loaded projects, so a later LoadEventProject of the same
  // path reads the file again.
  mEvents.clear();
  mProjectPaths.clear();
  mEventSystem.clear();
}

namespace {

class VFmodEnginePlugin : public IVisPlugin_cl {
public:
  void OnInit() override {}
  // Unloading the plug-in drops all events and projects.
  void OnDeInit() override { VFmodManager::GlobalManager().Reset(); }
  const char* GetName() override { return "vFmodEnginePlugin"; }
};

VFmodEnginePlugin gPlugin;
// The comma expression runs the registration during static initialization and gives the constant
// something to hold.
const bool gRegistered = (VPluginManager::RegisterBuiltInPlugin("vFmodEnginePlugin", &gPlugin), true);

}  // namespace
