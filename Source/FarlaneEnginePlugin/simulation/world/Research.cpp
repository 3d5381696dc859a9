/*
 * Keeps one project list per research type and tracks the current project as a type plus an index,
 * resolved again on every access by current(). addProject, startProject and load match projects by
 * sameIdentity, so none of them adds a second project of the same identity. A finished current
 * project raises mProjectFinishedSignal before the current project is cleared and
 * mCurrentProjectChangedSignal carries the empty project. load merges a save into lists the world
 * already filled and rebuilds the names, which are not saved.
 */
#include "simulation/world/Research.h"

#include "framework/QuillLog.h"
#include "simulation/world/ResearchTables.h"

#include "orvanta.pb.h"

#include <string>

namespace Quill::FarlaneBase {

namespace {

// Indexed by ring key 0..2 to name ring projects on load.
constexpr std::int32_t RingNameTextIds[3] = {3682, 3683, 3684};
// Saves before version 11 could hold longer ring and sector times than the game now gives.
constexpr int CappedTimesBeforeVersion = 11;

// Only 0..Count-1 pass, so InvalidResearch (5) and negative values fail.
bool validType(int type) { return type >= 0 && type < ResearchType::Count; }

}  // namespace

const ResearchProject& ResearchProject::Empty() {
  static const ResearchProject empty;
  return empty;
}

bool ResearchProject::sameIdentity(const ResearchProject& other) const {
  if (type != other.type) return false;
  switch (type) {
    // A ring needs both key and system; a sector is named by its coordinate alone, its key
    // ignored; rooms and ships are told apart by key only.
    case ResearchType::SolarSystemRing: return key == other.key && coordinate == other.coordinate;
    case ResearchType::GalaxySector: return coordinate == other.coordinate;
    default: return key == other.key;
  }
}

std::vector<ResearchProject>* Research::list(int type) {
  return validType(type) ? &mProjects[static_cast<std::size_t>(type)] : nullptr;
}

const std::vector<ResearchProject>& Research::projects(int type) const {
  static const std::vector<ResearchProject> none;
  // A shared empty list lets callers loop over an invalid type without a check.
  return validType(type) ? mProjects[static_cast<std::size_t>(type)] : none;
}

ResearchProject* Research::current() {
  std::vector<ResearchProject>* projects = list(mCurrentType);
  // Null after clearCurrent, whose invalid type fails list, and when the index has run past the
  // list.
  if (!projects || mCurrentIndex < 0 || mCurrentIndex >= static_cast<int>(projects->size())) return nullptr;
  return &(*projects)[static_cast<std::size_t>(mCurrentIndex)];
}

const ResearchProject* Research::currentProject() const {
  return const_cast<Research*>(this)->current();
}

void Research::clearCurrent() {
  mCurrentType = ResearchType::InvalidResearch;
  // The invalid type alone makes current() return null; the index is set back to 0 as well.
  mCurrentIndex = 0;
}

int Research::findProjectPosition(const ResearchProject& project) const {
  // Linear scan returning the first match; an invalid type scans the shared empty list and gives
  // -1.
  const std::vector<ResearchProject>& candidates = projects(project.type);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].sameIdentity(project)) return static_cast<int>(i);
  }
  return -1;
}

// Appends without the identity check of addProject. With no second value, only the material's
// research time has to run down.
void Research::createRoomProjects(const ResearchTables& tables) {
  for (const ResearchMaterial& material : tables.materials()) {
    ResearchProject project;
    project.type = ResearchType::Rooms;
    project.key = material.key;
    project.coordinate = SolarSystemCoordinate{};
    project.name = material.name;
    project.initialTime = project.remainingTime = material.researchTime;
    project.initialSecondValue = project.remainingSecondValue = 0.0f;
    mProjects[ResearchType::Rooms].push_back(project);
  }
}

void Research::addProject(const ResearchProject& project) {
  std::vector<ResearchProject>* projects = list(project.type);
  if (!projects) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Research: project of unknown type %d not added", project.type);
    return;
  }
  if (findProjectPosition(project) < 0) projects->push_back(project);
}

void Research::startProject(const ResearchProject& project) {
  std::vector<ResearchProject>* projects = list(project.type);
  if (!projects) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Research: project of unknown type %d not started", project.type);
    return;
  }
  int position = findProjectPosition(project);
  // A known project keeps its own remaining times, so restarting resumes it instead of taking the
  // passed values.
  if (position < 0) {
    projects->push_back(project);
    position = static_cast<int>(projects->size()) - 1;
  }
  mCurrentType = project.type;
  mCurrentIndex = position;
  // Raised after type and index are set, so a listener calling currentProject() sees the new
  // project.
  mCurrentProjectChangedSignal.emit(current());
}

void Research::cancelCurrentProject() {
  // The project stays in its list with its remaining times, so starting it again resumes it.
  clearCurrent();
  mCurrentProjectChangedSignal.emit(&ResearchProject::Empty());
}

void Research::applyScienceWork(float dt, float efficiency) {
  ResearchProject* project = current();
  if (!project) return;
  // Example: dt 0.1 at the base factor 0.65 and efficiency 1 takes 0.065 off.
  project->remainingTime -= dt * getSpeedFactor() * efficiency;
  // Completion is checked only when the time falls below zero, not when it lands on it; a nonzero
  // second value keeps the project current at time 0.
  if (project->remainingTime < 0.0f) {
    project->remainingTime = 0.0f;
    completeCurrentProjectIfDone();
  }
}

void Research::setCurrentRemainingTime(float time) {
  // No completion check follows; a time of 0 finishes the project only at the next
  // completeCurrentProjectIfDone.
  if (ResearchProject* project = current()) project->remainingTime = time;
}

void Research::completeCurrentProjectIfDone() {
  const ResearchProject* project = current();
  if (!project || !project->isFinished()) return;
  // Raised while the project is still current.
  mProjectFinishedSignal.emit(*project);
  clearCurrent();
  mCurrentProjectChangedSignal.emit(&ResearchProject::Empty());
}

void Research::finishProject(const ResearchProject& key) {
  std::vector<ResearchProject>* projects = list(key.type);
  if (!projects) return;
  for (ResearchProject& project : *projects) {
    // Matches by key and coordinate for every type, unlike sameIdentity; the current project is
    // not cleared and no signal is raised.
    if (project.key == key.key && project.coordinate == key.coordinate) {
      project.remainingTime = 0.0f;
      project.remainingSecondValue = 0.0f;
    }
  }
}

void Research::completeSectorProjects(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) {
  const SolarSystemCoordinate system{sectorX, sectorY, systemIndex};
  std::vector<ResearchProject>& rings = mProjects[ResearchType::SolarSystemRing];
  // By index: a listener may add projects and move the list.
  for (std::size_t i = 0; i < rings.size(); ++i) {
    // A ring whose time is already 0 is skipped even if its second value is not, so it raises no
    // signal here.
    if (rings[i].remainingTime == 0.0f) continue;
    rings[i].remainingTime = 0.0f;
    if (rings[i].coordinate == system) {
      rings[i].remainingSecondValue = 0.0f;
      mProjectFinishedSignal.emit(ResearchProject(rings[i]));
    }
  }
}

int Research::countRingProjects(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) const {
  const SolarSystemCoordinate system{sectorX, sectorY, systemIndex};
  int count = 0;
  for (const ResearchProject& project : mProjects[ResearchType::SolarSystemRing]) {
    if (project.coordinate == system) ++count;
  }
  return count;
}

int Research::getResearchedRingLevel(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) const {
  const SolarSystemCoordinate system{sectorX, sectorY, systemIndex};
  int level = 0;
  for (const ResearchProject& project : mProjects[ResearchType::SolarSystemRing]) {
    // Example: finished rings 0 and 1 give 1; a finished ring 0 alone gives 0, the same as none.
    if (project.coordinate == system && project.isFinished() && project.key > level) level = project.key;
  }
  return level;
}

const ResearchProject& Research::getAvailableProject(int type, int n) const {
  int unfinishedSeen = 0;
  for (const ResearchProject& project : projects(type)) {
    // n counts unfinished projects only: for a finished A, then B and C, n = 1 gives C.
    if (project.isFinished()) continue;
    if (unfinishedSeen == n) return project;
    ++unfinishedSeen;
  }
  return ResearchProject::Empty();
}

int Research::findProject(int type, std::int32_t key, std::int32_t sectorX, std::int32_t sectorY,
                          std::int32_t systemIndex) const {
  ResearchProject probe;
  probe.type = type;
  probe.key = key;
  probe.coordinate = SolarSystemCoordinate{sectorX, sectorY, systemIndex};
  return findProjectPosition(probe);
}

const ResearchProject* Research::findSectorProject(std::int32_t sectorX, std::int32_t sectorY) const {
  // The key is ignored for sectors but the coordinate is compared whole, so a sector is found only
  // when stored with SolarSystemCoordinate::None as system index.
  const int position = findProject(ResearchType::GalaxySector, -1, sectorX, sectorY, SolarSystemCoordinate::None);
  return position < 0 ? nullptr : &mProjects[ResearchType::GalaxySector][static_cast<std::size_t>(position)];
}

void Research::save(OrvantaPB::Research& record) const {
  // Cleared first so a reused record holds only this state. Projects go out type by type in list
  // order; names and initial times are not written.
  record.Clear();
  for (const std::vector<ResearchProject>& projects : mProjects) {
    for (const ResearchProject& project : projects) {
      OrvantaPB::ResearchProject* saved = record.add_projects();
      saved->set_type(static_cast<std::uint32_t>(project.type));
      saved->set_remaining_time(project.remainingTime);
      saved->set_second_remaining_time(project.remainingSecondValue);
      saved->set_key(project.key);
      OrvantaPB::SolarSystemCoordinate* coordinate = saved->mutable_solar_system();
      coordinate->set_sector_x(project.coordinate.sectorX);
      coordinate->set_sector_y(project.coordinate.sectorY);
      coordinate->set_system_index(project.coordinate.systemIndex);
    }
  }
  // A type and index that no longer resolve are saved as no current project.
  const bool hasCurrent = currentProject() != nullptr;
  record.set_current_type(static_cast<std::uint32_t>(hasCurrent ? mCurrentType : ResearchType::InvalidResearch));
  record.set_current_index(static_cast<std::uint32_t>(hasCurrent ? mCurrentIndex : 0));
}

void Research::load(const OrvantaPB::Research& record, int saveVersion, TextLookup localizedText) {
  for (const OrvantaPB::ResearchProject& saved : record.projects()) {
    const int type = static_cast<int>(saved.type());
    std::vector<ResearchProject>* projects = list(type);
    if (!projects) {
      QuillBase::quillLog(QuillBase::LogLevel::Error, "Research: saved project of unknown type %d skipped", type);
      continue;
    }
    const SolarSystemCoordinate coordinate{saved.solar_system().sector_x(), saved.solar_system().sector_y(),
                                           saved.solar_system().system_index()};
    int position = findProject(type, saved.key(), coordinate.sectorX, coordinate.sectorY, coordinate.systemIndex);
    if (position < 0) {
      ResearchProject project;
      project.type = type;
      project.key = saved.key();
      project.name.clear();
      // The save holds neither a name nor initial values, so an appended project gets an empty
      // name and -1.
      project.initialTime = project.initialSecondValue = -1.0f;
      project.coordinate = coordinate;
      projects->push_back(project);
      position = static_cast<int>(projects->size()) - 1;
    }
    ResearchProject& project = (*projects)[static_cast<std::size_t>(position)];
    project.remainingTime = saved.remaining_time();
    project.remainingSecondValue = saved.second_remaining_time();

    // Example: a ring with key 2 saved at version 10 with 2.0 left is cut to 1.5; ring 0, rooms
    // and ships are not capped.
    if (saveVersion < CappedTimesBeforeVersion) {
      float cap = -1.0f;
      if (type == ResearchType::SolarSystemRing && project.key == 1) cap = 0.75f;
      if (type == ResearchType::SolarSystemRing && project.key == 2) cap = 1.5f;
      if (type == ResearchType::GalaxySector) cap = 3.0f;
      if (cap >= 0.0f && project.remainingTime > cap) project.remainingTime = cap;
    }

    // A null lookup gives an empty ring name; a sector at 3, -1 is named "X:3 Y:-1".
    if (type == ResearchType::SolarSystemRing && project.key >= 0 && project.key <= 2) {
      const char* ringName = localizedText(RingNameTextIds[project.key]);
      project.name = ringName ? ringName : "";
    } else if (type == ResearchType::GalaxySector) {
      project.name = "X:" + std::to_string(coordinate.sectorX) + " Y:" + std::to_string(coordinate.sectorY);
    }
  }

  const int currentType = static_cast<int>(record.current_type());
  const int currentIndex = static_cast<int>(record.current_index());
  // No signal is raised here or in the failing case below.
  if (currentType == ResearchType::InvalidResearch) {
    clearCurrent();
    return;
  }
  // The index is checked against the list after the merge.
  if (!validType(currentType) || currentIndex < 0 ||
      currentIndex >= static_cast<int>(mProjects[static_cast<std::size_t>(currentType)].size())) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Research: saved current project %d/%d does not exist",
                        currentType, currentIndex);
    clearCurrent();
    return;
  }
  mCurrentType = currentType;
  mCurrentIndex = currentIndex;
  mCurrentProjectChangedSignal.emit(current());
}

}  // namespace Quill::FarlaneBase
