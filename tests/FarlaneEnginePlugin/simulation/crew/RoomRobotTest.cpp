/*
 * Tests RoomRobot, the robot of a robobay room, in a built StationShip holding a cleaning bay, a
 * cabin and a toilet room. SetUp finds the bay's robot and makes each room pass through a clean
 * report, so that only dirt a test adds creates tasks. It records every state the robot signals
 * and emits the clock's next-update signal. runUntil steps frames until a wanted state. Tests
 * follow the robot's cycle from Undocking through Approaching, Working, Returning and Docking back
 * to Waiting, along with task reservation, save and load, and research upgrades.
 */
#include "simulation/crew/RoomRobot.h"

#include "StationShipFixture.h"
#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quill::FarlaneBase;
using namespace StationTest;

namespace {

using RobotState = RoomRobot::State;

class RoomRobotTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(world.build({TempRooms::RobobayClean, TempRooms::Cabin, TempRooms::ToiletRoom}));
    bay = world.room(TempRooms::RobobayClean);
    // A bay's robot is reached through its room; the cast fails for a robot of another type.
    robot = dynamic_cast<RoomRobot*>(bay->robot());
    ASSERT_NE(robot, nullptr);
    // New rooms offer their cleaning until they first report being clean.
    for (const auto& room : world.ship->interior().rooms()) {
      // A small rise, then a drop of a whole unit, makes each room go dirty and then clean.
      room->changeDirt(0.05f, true);
      room->changeDirt(-1.0f, true);
    }
    stateCallback.bind<&RoomRobotTest::changed>(this);
    stateCallback.connect(robot->mStateSignal);
    world.clock.mNextUpdateSignal.emit();
  }
  void changed(std::uint32_t state) { states.push_back(state); }
  // Frames of a tenth of a crew tick until the robot reaches the state.
  bool runUntil(RobotState::Enum state, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      world.frames(1, 1.0f / 1440.0f);
      // The state is checked after each frame; the search gives up after limit frames and returns
      // false.
      if (robot->state() == state) return true;
    }
    return false;
  }
  // Looks up the room-cleaning task that belongs to the given room kind.
  CleaningTask* cleaning(int kind) { return world.task<CleaningTask>(kind, TempTask::CleanRoomTask); }

  StationShip world;
  Room* bay = nullptr;
  RoomRobot* robot = nullptr;
  std::vector<std::uint32_t> states;
  Quill::QuillBase::Callback<void (*)(std::uint32_t)> stateCallback;
};

TEST_F(RoomRobotTest, CleansADirtyRoomAndDocksAgain) {
  EXPECT_EQ(robot->taskType(), TempTask::CleanRoomTask);
  EXPECT_TRUE(robot->walker().hasArrived()) << "starts in its bay";
  world.frames(5, 0.001f);
  EXPECT_EQ(robot->state(), RobotState::Waiting) << "nothing to clean";

  Room* cabin = world.room(TempRooms::Cabin);
  cabin->changeDirt(0.5f, true);
  ASSERT_EQ(cleaning(TempRooms::Cabin)->state(), TaskState::ToDo);
  world.frames(1, 0.001f);
  EXPECT_EQ(robot->state(), RobotState::Undocking);
  EXPECT_EQ(robot->currentTask(), cleaning(TempRooms::Cabin));
  EXPECT_EQ(robot->currentTask()->state(), TaskState::Reserved);

  // A whole trip ends in Waiting with the cabin clean, the task done and the robot holding no
  // task.
  ASSERT_TRUE(runUntil(RobotState::Waiting));
  EXPECT_FLOAT_EQ(cabin->dirt(), 0.0f);
  EXPECT_EQ(cleaning(TempRooms::Cabin)->state(), TaskState::Done);
  EXPECT_EQ(robot->currentTask(), nullptr);
  EXPECT_EQ(states, (std::vector<std::uint32_t>{RobotState::Undocking, RobotState::Approaching, RobotState::Working, RobotState::Returning, RobotState::Docking,
                                                RobotState::Waiting}));
}

TEST_F(RoomRobotTest, TakesTheNextTaskBeforeGoingHome) {
  world.room(TempRooms::Cabin)->changeDirt(0.5f, true);
  world.room(TempRooms::ToiletRoom)->changeDirt(0.6f, true);
  // With two dirty rooms the robot goes straight from the first to the second: it undocks once,
  // works twice and only then docks.
  ASSERT_TRUE(runUntil(RobotState::Docking));
  EXPECT_FLOAT_EQ(world.room(TempRooms::Cabin)->dirt(), 0.0f);
  EXPECT_FLOAT_EQ(world.room(TempRooms::ToiletRoom)->dirt(), 0.0f);
  EXPECT_EQ(std::count(states.begin(), states.end(), RobotState::Undocking), 1) << "one trip out for both rooms";
  EXPECT_EQ(std::count(states.begin(), states.end(), RobotState::Working), 2);
}

TEST_F(RoomRobotTest, ATaskTakenOnTheWaySendsTheRobotOnOrHome) {
  world.room(TempRooms::Cabin)->changeDirt(0.5f, true);
  ASSERT_TRUE(runUntil(RobotState::Approaching));
  Task* task = robot->currentTask();
  // Once another worker starts the task, the robot lets it go and heads home, leaving the task
  // Working.
  task->crewMemberStartedWork(0.5f, nullptr, 0);  // someone else started it meanwhile
  ASSERT_TRUE(runUntil(RobotState::Returning));
  EXPECT_EQ(robot->currentTask(), nullptr);
  EXPECT_EQ(task->state(), TaskState::Working) << "the other worker keeps it";
}

TEST_F(RoomRobotTest, ForgetsARemovedTaskAndReleasesItsOwn) {
  world.room(TempRooms::Cabin)->changeDirt(0.5f, true);
  world.frames(1, 0.001f);
  Task* task = robot->currentTask();
  ASSERT_NE(task, nullptr);
  // Removing the task from the flight task list clears it from the robot at once.
  world.ship->interior().mFlightTasks.removeTask(task);
  EXPECT_EQ(robot->currentTask(), nullptr);
  world.ship->interior().mFlightTasks.addTask(task, 0, 0);
  task->setState(TaskState::ToDo);
  ASSERT_EQ(robot->reserveNextTask(), task);
  world.room(TempRooms::Cabin)->clean();
  world.room(TempRooms::ToiletRoom)->changeDirt(0.5f, true);
  // With the cabin clean and the toilet dirty, reserving anew takes the toilet task and releases
  // the cabin task it held.
  EXPECT_EQ(robot->reserveNextTask(), cleaning(TempRooms::ToiletRoom));
  EXPECT_NE(task->state(), TaskState::Reserved) << "the old reservation is given back";
}

TEST_F(RoomRobotTest, SaveAndLoadKeepStateAndPath) {
  world.room(TempRooms::Cabin)->changeDirt(0.5f, true);
  ASSERT_TRUE(runUntil(RobotState::Approaching));
  // Three more frames leave the robot partway along its path when it is saved.
  world.frames(3, 1.0f / 1440.0f);
  OrvantaPB::RoomRobot record;
  robot->save(record);
  EXPECT_EQ(record.state(), RobotState::Approaching);

  StationShip other;
  ASSERT_TRUE(other.build({TempRooms::RobobayClean, TempRooms::Cabin, TempRooms::ToiletRoom}));
  auto* loaded = dynamic_cast<RoomRobot*>(other.room(TempRooms::RobobayClean)->robot());
  // The record is loaded into a robot in a second ship with the same rooms; its path node,
  // progress and position match the saved robot's.
  loaded->load(record);
  other.clock.mNextUpdateSignal.emit();
  EXPECT_EQ(loaded->state(), RobotState::Approaching);
  EXPECT_EQ(loaded->walker().mPath.mCurrentNode, robot->walker().mPath.mCurrentNode);
  EXPECT_FLOAT_EQ(loaded->walker().mPath.mProgress, robot->walker().mPath.mProgress);
  EXPECT_FLOAT_EQ(loaded->walker().mPath.mPosition[0], robot->walker().mPath.mPosition[0]);
  // Without a task after loading it re-plans once it arrives.
  other.room(TempRooms::Cabin)->changeDirt(0.5f, true);
  // The loaded robot carries no task, yet it finishes the trip and cleans the newly dirtied cabin
  // before waiting.
  for (int i = 0; i < 20000 && loaded->state() != RobotState::Waiting; ++i) other.frames(1, 1.0f / 1440.0f);
  EXPECT_EQ(loaded->state(), RobotState::Waiting);
  EXPECT_FLOAT_EQ(other.room(TempRooms::Cabin)->dirt(), 0.0f);

  // Docked, its walker has left the frame; loaded into it again, the half-walked path goes on.
  other.frames(1, 1.0f / 1440.0f);
  ASSERT_TRUE(loaded->walker().updateParked());
  loaded->load(record);
  other.frames(1, 1.0f / 1440.0f);
  // Progress now differs from the saved robot's because the loaded walker has moved on by a frame.
  EXPECT_NE(loaded->walker().mPath.mProgress, robot->walker().mPath.mProgress);
  EXPECT_FALSE(loaded->walker().updateParked());

  record.set_state(4);  // never written by a robot
  loaded->load(record);
  // Load takes the recorded state number as it is, and 4 comes back as Working.
  EXPECT_EQ(loaded->state(), RobotState::Working);
}

TEST_F(RoomRobotTest, ResearchSpeedsAndStrengthensRobots) {
  // Research flags are set before the repair bay is placed, so its new robot starts with them.
  world.ship->setResearchFlag(RoomRobot::SpeedResearch, true);
  world.ship->setResearchFlag(RoomRobot::EfficiencyResearch, true);
  auto* fresh = dynamic_cast<RoomRobot*>(world.place(TempRooms::RobobayRepair)->robot());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->taskType(), TempTask::RepairRoomTask);
  world.clock.mNextUpdateSignal.emit();
  // Its walking speed reads 400.
  EXPECT_FLOAT_EQ(fresh->walker().mPath.mWalkingSpeed, 400.0f);
  Room* cabin = world.room(TempRooms::Cabin);
  cabin->repair(-0.5f, true);
  for (int i = 0; i < 20000 && fresh->state() != RobotState::Working; ++i) world.frames(1, 1.0f / 1440.0f);
  ASSERT_EQ(fresh->state(), RobotState::Working);
  // Its task's worker skill reads 0.7.
  EXPECT_FLOAT_EQ(fresh->currentTask()->mWorkerSkill, 0.7f);

  fresh->retriggerState();
  bay->robot()->resumeWorking();
  // Calling resumeWorking on the cleaning robot puts it in Working straight away, and one frame
  // later it is Returning.
  EXPECT_EQ(robot->state(), RobotState::Working) << "a moved bay re-plans from where the robot is";
  world.frames(1, 0.001f);
  EXPECT_EQ(robot->state(), RobotState::Returning);
}

}  // namespace
