#pragma once
// The player's research as the science rooms' tasks see it: the current project's record and
// remaining time, and its changes as the tasks' signal.

#include "simulation/crew/Task.h"
#include "simulation/world/Research.h"

namespace Quill::FarlaneBase {

class ResearchTaskLink final : public TaskResearch {
public:
  explicit ResearchTaskLink(Research& research);
  ~ResearchTaskLink();
  ResearchTaskLink(const ResearchTaskLink&) = delete;
  ResearchTaskLink& operator=(const ResearchTaskLink&) = delete;

  ProjectSignal& currentProjectSignal() override { return mProjectSignal; }
  std::int32_t currentProjectType() const override { return mResearch.currentType(); }
  const ResearchProjectRecord& noProjectRecord() const override { return mNoProject; }
  bool hasScienceUpgrade() const override { return mResearch.isQuickTech(); }
  float remainingWork() const override;
  void setRemainingWork(float work) override;
  void completeCurrentProjectIfDone() override { mResearch.completeCurrentProjectIfDone(); }

  static ResearchProjectRecord RecordOf(const ResearchProject& project);

private:
  void onCurrentProjectChanged(const ResearchProject* project);

  Research& mResearch;
  ProjectSignal mProjectSignal;
  ResearchProjectRecord mNoProject = RecordOf(ResearchProject::Empty());
  QuillBase::Callback<void (*)(const ResearchProject*)> mCallback{0};
};

}  // namespace Quill::FarlaneBase
