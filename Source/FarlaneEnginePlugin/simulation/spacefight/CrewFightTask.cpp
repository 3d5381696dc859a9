/*
 * Adapts a crew Task to the FightTask interface the enemy's AI drives. Each query that only some
 * task kinds answer uses dynamic_cast to the concrete task class and returns a fixed fallback when
 * the task is of another kind. Commands and work are passed straight through to the task.
 */
#include "simulation/spacefight/CrewFightTask.h"

#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/Task.h"

namespace Quill::FarlaneBase {

std::int32_t CrewFightTask::taskType() const { return mTask.mTaskType; }
std::int32_t CrewFightTask::taskState() const { return mTask.state(); }
Room* CrewFightTask::taskRoom() const { return mTask.mOwnerContext.mRoom; }

std::int32_t CrewFightTask::firingState() const {
  // Any task that is not a turret reports 0, the same value an idle weapon reports.
  const auto* turret = dynamic_cast<const ManTurretTask*>(&mTask);
  return turret ? turret->turretState() : 0;
}

std::int32_t CrewFightTask::shieldState() const {
  const auto* shield = dynamic_cast<const ActivateShieldTask*>(&mTask);
  // A recharging, disrupted or broken station is neither ready nor raised.
  return shield ? shield->stationState() : ShieldStationState::OutOfOrder;
}

std::int32_t CrewFightTask::hackTarget() const {
  const auto* hacking = dynamic_cast<const HackingTask*>(&mTask);
  // A task that is not a hacking task reports navigation as its target and attack as its mode.
  return hacking ? hacking->mTargetSystem : TargetSystem::NavigationSystems;
}

std::int32_t CrewFightTask::hackMode() const {
  const auto* hacking = dynamic_cast<const HackingTask*>(&mTask);
  return hacking ? hacking->mHackingMode : HackingMode::Attack;
}

void CrewFightTask::setHacking(std::int32_t target, std::int32_t mode) {
  auto* hacking = dynamic_cast<HackingTask*>(&mTask);
  if (!hacking) return;
  // Target and mode are checked separately, so a valid mode is still applied when the target is
  // out of range. An out-of-range value leaves the stored one as it was.
  if (target >= TargetSystem::NavigationSystems && target <= TargetSystem::ShieldSystems)
    hacking->mTargetSystem = static_cast<TargetSystem::Enum>(target);
  if (mode == HackingMode::Attack || mode == HackingMode::Defend)
    hacking->mHackingMode = static_cast<HackingMode::Enum>(mode);
}

void CrewFightTask::connectSignals() { mTask.connectSignals(); }
void CrewFightTask::disconnectSignals() { mTask.disconnectSignals(); }

void CrewFightTask::crewMemberStartedWork(float efficiency, std::int32_t shift) {
  // No crew member object is passed, and the shift is passed on as unsigned.
  mTask.crewMemberStartedWork(efficiency, nullptr, static_cast<std::uint32_t>(shift));
}

void CrewFightTask::doWork(float efficiency, float days) { mTask.doWork(efficiency, days); }
void CrewFightTask::executeCommand(std::int32_t command) { mTask.executeCommand(command); }

}  // namespace Quill::FarlaneBase
