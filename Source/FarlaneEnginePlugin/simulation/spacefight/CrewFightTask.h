#pragma once
// A crew station of the ship's interior as the fight drives it: the enemy's AI works the stations
// of its ship through this view instead of a crew. It keeps nothing but the task, so a view stays
// valid for whatever task lives at its address.

#include "simulation/spacefight/FightShip.h"

namespace Quill::FarlaneBase {

class Task;

class CrewFightTask final : public FightTask {
public:
  explicit CrewFightTask(Task& task) : mTask(task) {}
  virtual ~CrewFightTask() = default;

  std::int32_t taskType() const override;
  std::int32_t taskState() const override;
  Room* taskRoom() const override;
  std::int32_t firingState() const override;
  std::int32_t shieldState() const override;
  std::int32_t hackTarget() const override;
  std::int32_t hackMode() const override;
  void setHacking(std::int32_t target, std::int32_t mode) override;
  void connectSignals() override;
  void disconnectSignals() override;
  void crewMemberStartedWork(float efficiency, std::int32_t shift) override;
  void doWork(float efficiency, float days) override;
  void executeCommand(std::int32_t command) override;

  Task& task() const { return mTask; }

private:
  Task& mTask;
};

}  // namespace Quill::FarlaneBase
