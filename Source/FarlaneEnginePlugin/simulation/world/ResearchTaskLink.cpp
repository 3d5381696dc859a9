/*
 * Adapts a Research object to the tasks' TaskResearch interface. The constructor connects
 * onCurrentProjectChanged to the research's project signal, and each change is re-emitted on
 * mProjectSignal as a record, or as the stored no-project record when the pointer is null.
 * Remaining work is read from and written to the current project.
 */
#include "simulation/world/ResearchTaskLink.h"

namespace Quill::FarlaneBase {

ResearchTaskLink::ResearchTaskLink(Research& research) : mResearch(research) {
  mCallback.bind<&ResearchTaskLink::onCurrentProjectChanged>(this);
  mCallback.connect(mResearch.mCurrentProjectChangedSignal);
}

// Disconnects so that the research's signal no longer calls into a destroyed link.
ResearchTaskLink::~ResearchTaskLink() { mCallback.disconnectAll(); }

ResearchProjectRecord ResearchTaskLink::RecordOf(const ResearchProject& project) {
  return ResearchProjectRecord{{project.type, project.key, project.coordinate.sectorX, project.coordinate.sectorY,
                                project.coordinate.systemIndex}};
}

float ResearchTaskLink::remainingWork() const {
  const ResearchProject* project = mResearch.currentProject();
  // With no current project there is no work left, so tasks read 0.
  return project ? project->remainingTime : 0.0f;
}

void ResearchTaskLink::setRemainingWork(float work) { mResearch.setCurrentRemainingTime(work); }

void ResearchTaskLink::onCurrentProjectChanged(const ResearchProject* project) {
  mProjectSignal.emit(project ? RecordOf(*project) : mNoProject);
}

}  // namespace Quill::FarlaneBase
