#pragma once
// The player's research: every project the player knows, one list per research type, and the
// project the science rooms are working on.

#include "framework/Signal.h"
#include "simulation/world/ResearchProject.h"
#include "simulation/world/TooltipRegistry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace OrvantaPB {
class Research;
}

namespace Quill::FarlaneBase {

class ResearchTables;

class Research {
public:
  using CurrentProjectChangedSignal = QuillBase::Signal<void (*)(const ResearchProject*)>;
  using ProjectFinishedSignal = QuillBase::Signal<void (*)(ResearchProject)>;

  static constexpr float BaseSpeedFactor = 0.65f;
  static constexpr float QuickTechSpeedFactor = 0.78f;  // the base speed with the 1.2 bonus

  // Carries the new current project, or the empty project when none is current.
  CurrentProjectChangedSignal mCurrentProjectChangedSignal;
  // Carries a copy, so listeners may add projects while it is raised.
  ProjectFinishedSignal mProjectFinishedSignal;

  Research() = default;
  Research(const Research&) = delete;
  Research& operator=(const Research&) = delete;

  // One Rooms project per material, in key order.
  void createRoomProjects(const ResearchTables& tables);
  // Appended unless a project of the same identity is already known.
  void addProject(const ResearchProject& project);
  // Makes the project current, adding it first when it is not known yet.
  void startProject(const ResearchProject& project);
  void cancelCurrentProject();

  float getSpeedFactor() const { return mQuickTech ? QuickTechSpeedFactor : BaseSpeedFactor; }
  bool isQuickTech() const { return mQuickTech; }
  // Set for good by the technology that speeds research up.
  void setQuickTech() { mQuickTech = true; }

  // One step of a science worker on the current project; a step that drives the remaining time
  // below zero finishes it.
  void applyScienceWork(float dt, float efficiency);
  void completeCurrentProjectIfDone();
  // The science rooms' work on the current project; nothing when none is current.
  void setCurrentRemainingTime(float time);
  // Sets the remaining values of every project matching the record to 0, silently.
  void finishProject(const ResearchProject& key);
  // Finishes the given system's unfinished rings with signals; every other unfinished ring only
  // gets its remaining time set to 0, silently.
  void completeSectorProjects(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex);

  int countRingProjects(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) const;
  // The outermost finished ring of the system, 0 when none is finished.
  int getResearchedRingLevel(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) const;
  // The n-th unfinished project of the type in list order; the empty project when there is none.
  const ResearchProject& getAvailableProject(int type, int n) const;
  // Index in the type's list, -1 when unknown.
  int findProject(int type, std::int32_t key, std::int32_t sectorX, std::int32_t sectorY,
                  std::int32_t systemIndex) const;
  const ResearchProject* findSectorProject(std::int32_t sectorX, std::int32_t sectorY) const;

  // Null when no project is current.
  const ResearchProject* currentProject() const;
  int currentType() const { return mCurrentType; }
  // Empty for a type outside 0..3.
  const std::vector<ResearchProject>& projects(int type) const;

  void save(OrvantaPB::Research& record) const;
  // Applies a saved research state on top of the projects the world created. `saveVersion` is
  // the version of the save being loaded; `localizedText` names the rings.
  void load(const OrvantaPB::Research& record, int saveVersion, TextLookup localizedText);

private:
  int findProjectPosition(const ResearchProject& project) const;
  std::vector<ResearchProject>* list(int type);
  ResearchProject* current();
  void clearCurrent();

  std::array<std::vector<ResearchProject>, ResearchType::Count> mProjects;
  int mCurrentType = ResearchType::InvalidResearch;
  // An index rather than a reference: appending may move a list's storage.
  int mCurrentIndex = 0;
  bool mQuickTech = false;
};

}  // namespace Quill::FarlaneBase
