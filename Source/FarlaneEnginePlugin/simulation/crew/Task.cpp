#include "simulation/crew/Task.h"

#include "framework/QuillLog.h"
#include "simulation/ships/Room.h"

#include <algorithm>

namespace Quill::FarlaneBase {

using Quill::QuillBase::LogLevel;
using Quill::QuillBase::quillLog;

Task::~Task() = default;

void Task::initFromDefinition(const TaskOwnerContext& context, const TaskDefinition& definition) {
  mOwnerContext = context;
  mTaskType = definition.mTaskId;
  // The activity comes from the definition's own factory. A null result is logged but not fatal:
  // later uses check mActivity.
  mActivity.reset(definition.mActivity.mFactory(definition.mActivity, context));
  if (!mActivity) quillLog(LogLevel::Error, "task %d: its activity definition makes no activity", definition.mTaskId);
  mRequiredSkill = definition.mRequiredSkill;
  mMinimumSkillLevel = definition.mMinimumSkillLevel;
  mAnimationFactor = definition.mAnimationFactor;
  mSecondFactor = definition.mSecondFactor;
  mNameTextId = definition.mNameTextId;
  // Urgency and the priority flag always start cleared, whatever the definition holds.
  mUrgency = 0.0f;
  mPrioritized = false;
  mEnvironmentFlags = definition.mEnvironmentFlags;
}

// Example: with animation factor 0.5, skill 1 gives effect factor 1.0 and skill 0 gives 1.5.
void Task::crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) {
  // Better workers animate faster (and their activity's need effects follow).
  if (mActivity) mActivity->setEffectFactor(1.5f - mAnimationFactor * skill);
  mWorkerSkill = skill;
  mWorker = crewMember;
  mWorkerId = workerId;
  // A task with a positive priority value starts Suspended instead of Working.
  mState = mPriorityValue > 0.0f ? TaskState::Suspended : TaskState::Working;
}

void Task::crewMemberStoppedWork() {
  if (mState == TaskState::Working || mState == TaskState::Reserved || mState == TaskState::Suspended)
    mState = TaskState::ToDo;
  mWorker = nullptr;
  mWorkerSkill = 0.0f;
  mWorkerId = 0;
}

void Task::setPriority(bool flag, float value) {
  mPriorityValue = value;
  // The value is stored even for Blocked or Done tasks, so it applies when they reopen.
  if (mState == TaskState::Blocked || mState == TaskState::Done) return;
  if (flag) mState = TaskState::Suspended;
  // A crew member works under id 0: its station resumes as the enemy AI's does, not left idle.
  else mState = mWorkerId != 0 || mWorker ? TaskState::Working : TaskState::ToDo;
}

namespace {

// A worker without skill still gets a fifth of the work done.
float maintenanceAmount(float efficiency, float dt) { return (0.8f * efficiency + 0.2f) * dt * 6.0f; }

}  // namespace

// Room maintenance ----------------------------------------------------------------------------

RoomValueTask::~RoomValueTask() { mCallback.disconnectAll(); }

void RoomValueTask::follow(Room* room) {
  // Binding happens even without a room; such a task then never changes state by signal.
  mCallback.bind<&RoomValueTask::onRoomChanged>(this);
  if (room) mCallback.connect(room->mChangedSignal);
}

void RoomValueTask::onRoomChanged(Room* room) {
  // A blocked task ignores room changes only when the subclass asks it to wait.
  if (mState == TaskState::Blocked && waitsWhileBlocked()) return;
  if (mState == TaskState::Done && room && roomValue(*room) > OpenAbove) mState = TaskState::ToDo;
  else if (mOwnerContext.mRoom && roomValue(*mOwnerContext.mRoom) <= 0.0f) mState = TaskState::Done;
}

float RepairTask::roomValue(const Room& room) const { return room.damage(); }

void RepairTask::doWork(float efficiency, float dt) {
  // The amount is (0.8 * efficiency + 0.2) * dt * 6. Efficiency 0.5 gives 3.6 * dt; efficiency 0
  // still gives 1.2 * dt.
  if (mOwnerContext.mRoom) mOwnerContext.mRoom->repair(maintenanceAmount(efficiency, dt), true);
}

float CleaningTask::roomValue(const Room& room) const { return room.dirt(); }

void CleaningTask::doWork(float efficiency, float dt) {
  if (mOwnerContext.mRoom) mOwnerContext.mRoom->changeDirt(-maintenanceAmount(efficiency, dt), true);
}

// Science -------------------------------------------------------------------------------------

ScienceTask::~ScienceTask() { mCallback.disconnectAll(); }

void ScienceTask::follow(TaskResearch* research) {
  mResearch = research;
  mCallback.bind<&ScienceTask::onProjectChanged>(this);
  // Without research the task is Done for good, since nothing is connected to reopen it.
  if (!research) {
    mState = TaskState::Done;
    return;
  }
  mCallback.connect(research->currentProjectSignal());
  // The starting state mirrors whether a project is running.
  mState = research->currentProjectType() == TaskResearch::InvalidResearch ? TaskState::Done : TaskState::ToDo;
}

void ScienceTask::onProjectChanged(const ResearchProjectRecord& project) {
  // A destroyed room's work stays closed until the room itself reopens it.
  if (mState == TaskState::Blocked) return;
  // Any project other than the no-project record reopens the task, so switching projects keeps it
  // open.
  mState = mResearch && project == mResearch->noProjectRecord() ? TaskState::Done : TaskState::ToDo;
}

void ScienceTask::doWork(float efficiency, float dt) {
  if (!mResearch || mResearch->currentProjectType() == TaskResearch::InvalidResearch) return;
  // Example: efficiency 0.5 gives 0.5 * WorkPerDay * dt, scaled further by UpgradeFactor with the
  // upgrade.
  float work = efficiency * WorkPerDay * dt;
  if (mResearch->hasScienceUpgrade()) work *= UpgradeFactor;
  float remaining = mResearch->remainingWork() - work;
  // Overshooting clamps the remaining work to 0 and asks the research to complete the project.
  if (remaining < 0.0f) {
    mResearch->setRemainingWork(0.0f);
    mResearch->completeCurrentProjectIfDone();
  } else {
    mResearch->setRemainingWork(remaining);
  }
}

// Supplies ------------------------------------------------------------------------------------

SupplyTask::~SupplyTask() { mCallback.disconnectAll(); }

void SupplyTask::follow(ActivitySupplyShip* ship) {
  mShip = ship;
  mCallback.bind<&SupplyTask::onSuppliesChanged>(this);
  // Listens only to the signal of this task's own supply kind.
  if (ship) mCallback.connect(ship->suppliesSignal(mSupply));
}

void SupplyTask::onSuppliesChanged(float value, float maximum) {
  // A destroyed room's work stays closed until the room itself reopens it.
  if (mState == TaskState::Blocked) return;
  // A full store closes the task. It reopens only when the value drops below ReopenBelow times the
  // maximum; between that mark and the maximum a Done task stays Done.
  if (maximum <= value) mState = TaskState::Done;
  else if (mState == TaskState::Done && value < ReopenBelow * maximum) mState = TaskState::ToDo;
}

void CalibratingSickbayTask::doWork(float efficiency, float dt) {
  // Progress scales directly with efficiency, with no floor: efficiency 0 adds nothing.
  if (mShip) mShip->changeSupplies(ShipSupply::Medical, efficiency * dt * SuppliesPerDay);
}

// Example: efficiency 0 still adds 0.5 * dt * FoodPerDay; efficiency 1 adds the full amount.
void CookFoodKichenTask::doWork(float efficiency, float dt) {
  // Even an unskilled cook gets half a meal done.
  if (mShip) mShip->changeSupplies(ShipSupply::Food, (0.5f * efficiency + 0.5f) * dt * FoodPerDay);
}

// Hacking -------------------------------------------------------------------------------------

void HackingTask::crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) {
  // The base call sets mWorkerId and mWorkerSkill before the hacker is registered with them.
  Task::crewMemberStartedWork(skill, crewMember, workerId);
  if (mShip) mShip->addHacker(mWorkerId, mWorkerSkill);
}

void HackingTask::crewMemberStoppedWork() {
  // Removal comes before the base call, which clears mWorkerId.
  if (mShip) mShip->removeHacker(mWorkerId);
  Task::crewMemberStoppedWork();
}

void HackingTask::doWork(float efficiency, float dt) {
  // The stored skill is replaced each frame by the current efficiency.
  mWorkerSkill = efficiency;
  if (mShip) mShip->updateHacker(mHackingMode, mWorkerId, efficiency, dt, mTargetSystem);
}

void HackingTask::executeCommand(int index) {
  if (index < 0 || index >= CommandCount) {
    quillLog(LogLevel::Error, "hacking station: no command %d", index);
    return;
  }
  // Indices at or above HackingMode::Attack choose a mode, and lower ones choose a target system.
  // This relies on both enums sharing the command index range.
  if (index >= HackingMode::Attack) mHackingMode = static_cast<HackingMode::Enum>(index);
  else mTargetSystem = static_cast<TargetSystem::Enum>(index);
}

// Creators ------------------------------------------------------------------------------------

TaskCreators RoomTaskCreators::creators(const TaskCreators& others) {
  // Starts from the given creators, so only these six classes are replaced.
  TaskCreators result = others;
  result.byClass[TaskClass::CleaningTask] = TaskFactory(&CreateCleaningTask, this);
  result.byClass[TaskClass::RepairTask] = TaskFactory(&CreateRepairTask, this);
  result.byClass[TaskClass::ScienceTask] = TaskFactory(&CreateScienceTask, this);
  result.byClass[TaskClass::CalibratingSickbayTask] = TaskFactory(&CreateCalibratingSickbayTask, this);
  result.byClass[TaskClass::CookFoodKichenTask] = TaskFactory(&CreateCookFoodKichenTask, this);
  result.byClass[TaskClass::HackingTask] = TaskFactory(&CreateHackingTask, this);
  return result;
}

namespace {

template <class T> T* makeTask(const TaskDefinition& definition, const TaskOwnerContext& context) {
  auto* task = new T();
  // Initialisation comes before the caller sets the state or follows a signal, because
  // initFromDefinition stores the owner context those steps use.
  task->initFromDefinition(context, definition);
  return task;
}

}  // namespace

Task* RoomTaskCreators::CreateCleaningTask(void*, const TaskDefinition& definition, const TaskOwnerContext& context) {
  auto* task = makeTask<CleaningTask>(definition, context);
  // Cleaning starts open. Its state next changes when the room signals a change.
  task->mState = TaskState::ToDo;
  task->follow(context.mRoom);
  return task;
}

Task* RoomTaskCreators::CreateRepairTask(void*, const TaskDefinition& definition, const TaskOwnerContext& context) {
  auto* task = makeTask<RepairTask>(definition, context);
  // Repair starts Done and opens only once the room's damage rises above OpenAbove.
  task->mState = TaskState::Done;
  task->follow(context.mRoom);
  return task;
}

Task* RoomTaskCreators::CreateScienceTask(void* creators, const TaskDefinition& definition,
                                          const TaskOwnerContext& context) {
  const auto* self = static_cast<const RoomTaskCreators*>(creators);
  auto* task = makeTask<ScienceTask>(definition, context);
  // No state is set here; follow sets it from the research's current project.
  task->follow(self->mResearch(context));
  return task;
}

Task* RoomTaskCreators::CreateCalibratingSickbayTask(void* creators, const TaskDefinition& definition,
                                                     const TaskOwnerContext& context) {
  const auto* self = static_cast<const RoomTaskCreators*>(creators);
  auto* task = makeTask<CalibratingSickbayTask>(definition, context);
  task->mState = TaskState::ToDo;
  task->follow(self->mSupplyShips(context));
  return task;
}

Task* RoomTaskCreators::CreateCookFoodKichenTask(void* creators, const TaskDefinition& definition,
                                                 const TaskOwnerContext& context) {
  const auto* self = static_cast<const RoomTaskCreators*>(creators);
  auto* task = makeTask<CookFoodKichenTask>(definition, context);
  task->mState = TaskState::ToDo;
  task->follow(self->mSupplyShips(context));
  return task;
}

Task* RoomTaskCreators::CreateHackingTask(void* creators, const TaskDefinition& definition,
                                          const TaskOwnerContext& context) {
  const auto* self = static_cast<const RoomTaskCreators*>(creators);
  auto* task = makeTask<HackingTask>(definition, context);
  // The hacking station follows no signal; it is worked through executeCommand and doWork.
  task->mShip = self->mHackingShips(context);
  for (int i = 0; i < Task::CommandCount; ++i) {
    TaskCommand& command = task->mCommands[i];
    // Each command's label is looked up at FirstLabelText + i; a missing text leaves an empty
    // label.
    const char* label = self->mTexts(HackingTask::FirstLabelText + i);
    command.mLabel = label ? label : "";
    command.mIconId = HackingTask::CommandIcons[i];
    command.mFlagA = false;
  }
  return task;
}

}  // namespace Quill::FarlaneBase
