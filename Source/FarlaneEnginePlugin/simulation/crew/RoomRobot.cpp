#include "simulation/crew/RoomRobot.h"

#include "orvanta.pb.h"
#include "simulation/crew/Task.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/TimeKeeper.h"

namespace Quill::FarlaneBase {

RoomRobot::RoomRobot(const TaskOwnerContext& context, std::int32_t kind, TimeKeeper& clock)
    : mOwnerContext(context), mKind(kind), mClock(clock) {
  mFirstUpdateCallback.bind<&RoomRobot::start>(this);
  mFirstUpdateCallback.connect(mClock.mNextUpdateSignal);
  mFrameCallback.bind<&RoomRobot::update>(this);
  mArrivedCallback.bind<&RoomRobot::onArrived>(this);
  mArrivedCallback.connect(mWalker.mArrivedSignal);
  mTaskRemovedCallback.bind<&RoomRobot::onTaskRemoved>(this);
  // Without a ship there is no registry, and the removal callback stays unconnected.
  if (ShipTaskRegistry* tasks = registry()) mTaskRemovedCallback.connect(tasks->mRemovalSignal);
}

RoomRobot::~RoomRobot() {
  mTaskRemovedCallback.disconnectAll();
  mFirstUpdateCallback.disconnectAll();
  mFrameCallback.disconnectAll();
  mArrivedCallback.disconnectAll();
}

ShipTaskRegistry* RoomRobot::registry() const {
  return mOwnerContext.mShip ? &mOwnerContext.mShip->interior().mFlightTasks : nullptr;
}

bool RoomRobot::hasResearch(std::int32_t id) const {
  return mOwnerContext.mShip && mOwnerContext.mShip->hasResearchFlag(id);
}

std::int32_t RoomRobot::taskType() const {
  return mKind == CleaningRobot ? TempTask::CleanRoomTask : TempTask::RepairRoomTask;
}

void RoomRobot::initWalker() {
  if (!mOwnerContext.mShip || !mOwnerContext.mRoom) return;
  ShipInterior& interior = mOwnerContext.mShip->interior();
  // Half a cell in from the room's column and row cell in each direction; the same point is where
  // walkToBay sends the robot.
  const float half = interior.getCellWidth() * 0.5f;
  const float offset[2] = {half, half};
  WalkerSurroundings surroundings{&interior, &mClock.mGameDeltaSignal};
  mWalker.init(mOwnerContext, surroundings, hasResearch(SpeedResearch) ? ShipInterior::RobotUpgradeSpeed : WalkingSpeed,
               LiftSpeed, mOwnerContext.mRoom->mColumn, mOwnerContext.mRoom->mRow, offset);
}

void RoomRobot::walkToBay() {
  if (!mOwnerContext.mShip || !mOwnerContext.mRoom) return;
  const float half = mOwnerContext.mShip->interior().getCellWidth() * 0.5f;
  const float offset[2] = {half, half};
  mWalker.walkTo(mOwnerContext.mRoom->mColumn, mOwnerContext.mRoom->mRow, offset);
}

void RoomRobot::start() {
  // Only a Waiting robot is placed at its bay here; a loaded robot in any other state keeps the
  // walker and path that load set up.
  if (mState == State::Waiting) initWalker();
  mFrameCallback.connect(mClock.mGameDeltaSignal);
}

void RoomRobot::switchState(State::Enum state) {
  mState = state;
  mStateSignal.emit(state);
}

void RoomRobot::onTaskRemoved(Task* task) {
  if (task == mTask) mTask = nullptr;
}

void RoomRobot::releaseTask() {
  if (!mTask) return;
  Task* task = mTask;
  // Cleared before the call, so the robot no longer holds the task while it is being stopped.
  mTask = nullptr;
  task->crewMemberStoppedWork();
}

Task* RoomRobot::reserveNextTask() {
  // Any task still held is released first, so the robot holds at most one task.
  releaseTask();
  ShipTaskRegistry* tasks = registry();
  if (!tasks) return nullptr;
  for (Task* task : tasks->getTasks(taskType())) {
    if (task->state() != TaskState::ToDo) continue;
    task->setState(TaskState::Reserved);
    mTask = task;
    return task;
  }
  return nullptr;
}

void RoomRobot::goToNextTask() {
  if (Task* task = reserveNextTask(); task && task->mActivity) {
    mWalker.walkToActivity(*task->mActivity);
    switchState(State::Approaching);
  } else {
    walkToBay();
    switchState(State::Returning);
  }
}

void RoomRobot::update(float dt) {
  switch (mState) {
    case State::Waiting:
      if (reserveNextTask()) {
        mTimer = DockingTime;
        switchState(State::Undocking);
      }
      break;
    case State::Undocking:
      mTimer -= dt;
      // Progress is 1 - timer / DockingTime, so halfway through undocking it reads 0.5.
      if (mTimer >= 0.0f) {
        mProgressSignal.emit(State::Undocking, 1.0f - mTimer / DockingTime);
      } else if (mTask && mTask->mActivity) {
        mWalker.walkToActivity(*mTask->mActivity);
        switchState(State::Approaching);
      } else {
        switchState(State::Waiting);
      }
      break;
    case State::Docking:
      mTimer -= dt;
      if (mTimer >= 0.0f) {
        mProgressSignal.emit(State::Docking, 1.0f - mTimer / DockingTime);
      } else {
        releaseTask();
        switchState(State::Waiting);
      }
      break;
    case State::Working:
      if (mTask) {
        mTask->doWork(efficiency(), dt);
        // A robot's second pass always works at the base rate, upgraded or not.
        mTask->doWork(Efficiency, dt);
        // Each call may finish or remove the task, so mTask is checked again; a task no longer
        // Working sends the robot on to the next task or back home.
        if (mTask && mTask->mActivity) mTask->mActivity->update(dt, 1.0f, 1.0f);
        if (mTask && mTask->state() == TaskState::Working) break;
      }
      goToNextTask();
      break;
    case State::Returning:
    case State::Approaching:
      break;
  }
}

void RoomRobot::onArrived(MovementPath&) {
  switch (mState) {
    case State::Returning:
      mTimer = DockingTime;
      releaseTask();
      switchState(State::Docking);
      break;
    case State::Approaching:
      // Its task was removed on the way; it still enters Working, whose next update moves on at
      // once.
      if (!mTask) {
        switchState(State::Working);
      } else if (mTask->state() == TaskState::Reserved) {
        mTask->crewMemberStartedWork(efficiency(), nullptr, 0);
        switchState(State::Working);
      } else {
        // Someone else took the task on the way: it is theirs now, so it is only forgotten,
        // never stopped.
        mTask = nullptr;
        if (Task* task = reserveNextTask(); task && task->mActivity) {
          mWalker.walkToActivity(*task->mActivity);
        } else {
          walkToBay();
          switchState(State::Returning);
        }
      }
      break;
    default:
      break;
  }
}

void RoomRobot::retriggerState() {
  switch (mState) {
    case State::Waiting:
      // A waiting robot is reported as fully docked.
      mProgressSignal.emit(State::Docking, 1.0f);
      break;
    case State::Docking:
    case State::Undocking:
      mProgressSignal.emit(static_cast<std::int32_t>(mState), 1.0f - mTimer / DockingTime);
      break;
    default:
      // Moving states re-send the walker's path so a presentation built later can place the robot.
      mWalker.mMovedSignal.emit(mWalker.mPath);
      break;
  }
  mStateSignal.emit(mState);
}

void RoomRobot::save(OrvantaPB::RoomRobot& record) const {
  record.set_state(mState);
  mWalker.mPath.save(*record.mutable_path());
}

void RoomRobot::load(const OrvantaPB::RoomRobot& record) {
  // The walker is first placed at the bay, then the saved path replaces its nodes.
  initWalker();
  mWalker.mPath.mNodes.clear();
  mWalker.mPath.load(record.path());
  mWalker.pathChanged();
  const std::uint32_t state = record.state();
  // A state this robot never takes (4, or a damaged record) resumes as working, which re-plans.
  const bool known = state <= State::Returning || state == State::Working || state == State::Approaching;
  mState = known ? static_cast<State::Enum>(state) : State::Working;
}

}  // namespace Quill::FarlaneBase
