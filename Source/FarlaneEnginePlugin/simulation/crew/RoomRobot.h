#pragma once
// The robot of a robot-bay room: works the ship's cleaning or repair tasks like a crew member
// without needs, and docks in its bay when no such task is open.

#include "framework/Signal.h"
#include "simulation/crew/MovementHelper.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/ships/Room.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class Task;
class TimeKeeper;
class ShipTaskRegistry;

class RoomRobot : public RoomRobotPart {
public:
  struct State {
    enum Enum : std::uint32_t { Waiting = 0, Docking = 1, Undocking = 2, Returning = 3, Working = 5, Approaching = 6 };
  };
  static constexpr std::int32_t CleaningRobot = 1;  // any other kind repairs
  static constexpr float DockingTime = 0.01f;       // game days to leave or enter the bay
  static constexpr float WalkingSpeed = 320.0f;
  static constexpr float LiftSpeed = 300.0f;
  static constexpr float Efficiency = 0.5f;
  static constexpr float UpgradedEfficiency = 0.7f;
  static constexpr std::int32_t SpeedResearch = 15;
  static constexpr std::int32_t EfficiencyResearch = 16;

  using ProgressSignal = Quill::QuillBase::Signal<void (*)(std::int32_t state, float progress)>;
  using StateSignal = Quill::QuillBase::Signal<void (*)(std::uint32_t state)>;

  // The context's room is the bay, its ship the one whose tasks the robot works.
  RoomRobot(const TaskOwnerContext& context, std::int32_t kind, TimeKeeper& clock);
  ~RoomRobot() override;
  RoomRobot(const RoomRobot&) = delete;
  RoomRobot& operator=(const RoomRobot&) = delete;

  // First update after creation: a new robot appears in its bay.
  void start();
  void update(float dt);
  void onArrived(MovementPath& path);
  // Releases the current task and reserves the most urgent open one; null when none.
  Task* reserveNextTask();
  // Repeats the presentation signals for a presentation built later.
  void retriggerState();
  void switchState(State::Enum state);

  // RoomRobotPart
  void resumeWorking() override { switchState(State::Working); }
  void save(OrvantaPB::RoomRobot& record) const override;
  void load(const OrvantaPB::RoomRobot& record) override;

  State::Enum state() const { return mState; }
  Task* currentTask() const { return mTask; }
  float timer() const { return mTimer; }
  std::int32_t taskType() const;
  MovementHelper& walker() { return mWalker; }

  ProgressSignal mProgressSignal;
  StateSignal mStateSignal;

private:
  void onTaskRemoved(Task* task);
  void initWalker();
  void walkToBay();
  bool hasResearch(std::int32_t id) const;
  float efficiency() const { return hasResearch(EfficiencyResearch) ? UpgradedEfficiency : Efficiency; }
  ShipTaskRegistry* registry() const;
  // Walks to the next open task (approaching) or, without one, home (returning).
  void goToNextTask();
  void releaseTask();

  Quill::QuillBase::Callback<void (*)(Task*)> mTaskRemovedCallback{0};
  TaskOwnerContext mOwnerContext;
  std::int32_t mKind = CleaningRobot;
  TimeKeeper& mClock;
  Task* mTask = nullptr;
  float mTimer = 0.0f;
  MovementHelper mWalker;
  State::Enum mState = State::Waiting;
  Quill::QuillBase::Callback<void (*)()> mFirstUpdateCallback{0};
  Quill::QuillBase::Callback<void (*)(float)> mFrameCallback{0};
  Quill::QuillBase::Callback<void (*)(MovementPath&)> mArrivedCallback{0};
};

// Makes the robots of the world's rooms; bound into RoomServices::mRobots.
class RoomRobotCreator {
public:
  explicit RoomRobotCreator(TimeKeeper& clock) : mClock(clock) {}
  RoomRobotFactory factory() { return RoomRobotFactory::bind<&RoomRobotCreator::create>(this); }
  RoomRobotPart* create(const TaskOwnerContext& context, std::int32_t kind) {
    return new RoomRobot(context, kind, mClock);
  }

private:
  TimeKeeper& mClock;
};

}  // namespace Quill::FarlaneBase
