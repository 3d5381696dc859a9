/*
 * Tests the Task base class and its room task kinds against a RoomWorld fixture. It covers copying
 * a definition, the state changes on start, stop and priority, skill-scaled animation and the
 * classes the factories build. It also covers how repair, cleaning, cooking, sickbay, science and
 * hacking tasks open, close and do their work. Bare tasks are made straight from catalogue
 * definitions without a room. Room tasks are reached through rooms the fixture makes or installs
 * on its ship, so their states follow room, supply and research signals.
 */
#include "simulation/crew/Task.h"
#include "simulation/crew/CrewBehaviourLeaves.h"

#include "../ships/RoomFixture.h"
#include "support/LocaTexts.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Quill::FarlaneBase;
using namespace RoomTest;
using S = TaskState;

namespace {

// One game day, used as the time step of the work calls.
constexpr float Day = 1.0f;
using Quill::FarlaneBase::CrewTickDays;

class TaskTest : public ::testing::Test {
protected:
  // Fills the player's ship's supply to the share of its capacity (its installed kitchens and
  // sickbays), in per cent.
  void fill(ShipSupply::Enum supply, float percent) {
    SpaceShip& ship = *world.ship;
    const bool food = supply == ShipSupply::Food;
    const float maximum = food ? ship.getMaxFoodSupplies() : ship.getMaxMedicalSupplies();
    ASSERT_GT(maximum, 0.0f);
    // Passes the difference to the target. For example, with a maximum of 20 and 5 stored, 85 per
    // cent adds 17 − 5 = 12.
    ship.changeSupplies(supply, percent / 100.0f * maximum - (food ? ship.getFoodSupplies() : ship.getMedicalSupplies()));
  }

  RoomWorld world;
};

CrewMember* someone() {
  static char slot;
  // A distinct non-null pointer used only for comparisons; it points at a char, so it must never
  // be dereferenced as a crew member.
  return reinterpret_cast<CrewMember*>(&slot);
}

// A bare task made from a real definition, without a room.
std::unique_ptr<Task> bareTask(const RoomWorld& world, std::int32_t type) {
  auto task = std::make_unique<Task>();
  // An empty owner context, so the task has no room.
  task->initFromDefinition({}, world.crew.tasks.task(type));
  return task;
}

TEST_F(TaskTest, DefinitionIsCopiedAndActivityCreated) {
  auto task = bareTask(world, TempTask::RepairRoomTask);
  const TaskDefinition& d = world.crew.tasks.task(TempTask::RepairRoomTask);
  EXPECT_EQ(task->mTaskType, TempTask::RepairRoomTask);
  ASSERT_NE(task->mActivity, nullptr);
  EXPECT_EQ(task->mActivity->mActivityId, d.mActivity.mId);
  EXPECT_EQ(task->mRequiredSkill, TempSkills::RepairingSkill);
  EXPECT_FLOAT_EQ(task->mAnimationFactor, 0.8f);
  EXPECT_FLOAT_EQ(task->mSecondFactor, d.mSecondFactor);
  EXPECT_EQ(task->mNameTextId, d.mNameTextId);
  EXPECT_TRUE(task->inFlightRegistry());
  EXPECT_TRUE(task->inFightRegistry());
  // A task whose priority was never set reports -1.
  EXPECT_FLOAT_EQ(task->getPriority(), -1.0f);
  EXPECT_FALSE(task->mPrioritized);
}

struct StartCase {
  float priority;
  S::Enum expected;
};

TEST_F(TaskTest, StartedWorkIsSuspendedWhileTheStationIsOutOfOrder) {
  // A priority of -1 or 0 lets the work start; any priority above zero suspends it at once.
  for (StartCase c : {StartCase{-1.0f, S::Working}, StartCase{0.0f, S::Working}, StartCase{2.5f, S::Suspended}}) {
    auto task = bareTask(world, TempTask::RepairRoomTask);
    task->mPriorityValue = c.priority;
    task->crewMemberStartedWork(0.5f, someone(), 7);
    EXPECT_EQ(task->state(), c.expected) << c.priority;
    EXPECT_EQ(task->mWorker, someone());
    EXPECT_FLOAT_EQ(task->mWorkerSkill, 0.5f);
    EXPECT_EQ(task->mWorkerId, 7u);
  }
}

TEST_F(TaskTest, StoppedWorkFallsBackToToDoButKeepsBlockedAndDone) {
  const std::pair<S::Enum, S::Enum> cases[] = {{S::Working, S::ToDo}, {S::Reserved, S::ToDo}, {S::Suspended, S::ToDo},
                                               {S::ToDo, S::ToDo},    {S::Blocked, S::Blocked}, {S::Done, S::Done}};
  for (auto [from, to] : cases) {
    auto task = bareTask(world, TempTask::CleanRoomTask);
    task->crewMemberStartedWork(0.9f, someone(), 3);
    task->setState(from);
    task->crewMemberStoppedWork();
    EXPECT_EQ(task->state(), to) << from;
    EXPECT_EQ(task->mWorker, nullptr);
    EXPECT_FLOAT_EQ(task->mWorkerSkill, 0.0f);
    EXPECT_EQ(task->mWorkerId, 0u);
  }
}

struct PriorityCase {
  S::Enum from;
  bool flag;
  std::uint32_t worker;
  S::Enum expected;
};

TEST_F(TaskTest, SetPriorityStoresTheValueAndMovesOnlyOpenStates) {
  const PriorityCase cases[] = {
      {S::Working, true, 0, S::Suspended}, {S::ToDo, true, 4, S::Suspended},   {S::Reserved, true, 0, S::Suspended},
      {S::Suspended, false, 4, S::Working}, {S::Suspended, false, 0, S::ToDo}, {S::Working, false, 0, S::ToDo},
      {S::Blocked, true, 4, S::Blocked},    {S::Done, false, 4, S::Done},      {S::Blocked, false, 0, S::Blocked},
  };
  for (const PriorityCase& c : cases) {
    auto task = bareTask(world, TempTask::RepairRoomTask);
    task->mWorkerId = c.worker;
    task->setState(c.from);
    task->setPriority(c.flag, 3.5f);
    EXPECT_EQ(task->state(), c.expected) << c.from << " " << c.flag << " " << c.worker;
    EXPECT_FLOAT_EQ(task->getPriority(), 3.5f);
  }
}

TEST_F(TaskTest, SkilledWorkersAnimateFasterByTheTaskFactor) {
  const std::pair<std::int32_t, float> cases[] = {{TempTask::CleanRoomTask, 1.0f}, {TempTask::RepairRoomTask, 0.7f},
                                                  {TempTask::HackingTask, 0.7f}};
  for (auto [type, speed] : cases) {
    auto task = bareTask(world, type);
    task->crewMemberStartedWork(1.0f, someone(), 0);
    // At skill 1.0 the activity's effect factor and all its need multipliers take the same speed
    // value.
    EXPECT_FLOAT_EQ(task->mActivity->mEffectFactor, speed) << type;
    for (const NeedEffect& effect : task->mActivity->mNeedEffects) EXPECT_FLOAT_EQ(effect.mMultiplier, speed);
  }
}

TEST_F(TaskTest, CatalogueDefinitionsCreateTheirTaskClasses) {
  auto room = world.make(TempRooms::Kitchen);
  const std::pair<std::int32_t, const std::type_info*> made[] = {
      {TempTask::CleanRoomTask, &typeid(CleaningTask)},
      {TempTask::RepairRoomTask, &typeid(RepairTask)},
      {TempTask::DoingScienceTask, &typeid(ScienceTask)},
      {TempTask::CalibratingSickbayTask, &typeid(CalibratingSickbayTask)},
      {TempTask::CookingTask, &typeid(CookFoodKichenTask)},
      {TempTask::HackingTask, &typeid(HackingTask)},
  };
  TaskOwnerContext context = world.context;
  context.mRoom = room.get();
  for (auto [type, cls] : made) {
    const TaskDefinition& d = world.crew.tasks.task(type);
    std::unique_ptr<Task> task(d.mFactory(d, context));
    ASSERT_NE(task, nullptr) << type;
    const Task& built = *task;
    EXPECT_EQ(typeid(built), *cls) << type;
    EXPECT_EQ(task->mTaskType, type);
  }
  // The combat stations come with their own creators.
  for (std::int32_t type : {TempTask::PilotShipTask, TempTask::ManGunTurretTask, TempTask::ActivateShieldTask})
    EXPECT_TRUE(world.crew.tasks.task(type).mFactory.empty()) << type;
}

// Repair and cleaning --------------------------------------------------------------------------

TEST_F(TaskTest, RepairOpensAboveATenthAndClosesAtZero) {
  auto room = world.make(TempRooms::Cargo);
  Task* repair = taskOf(*room, TempTask::RepairRoomTask);
  EXPECT_EQ(repair->state(), S::Done);
  // Negative repair adds damage. Damage of exactly 0.1 keeps the task Done, and the next 0.05
  // crosses the threshold.
  room->repair(-0.1f, true);
  EXPECT_EQ(repair->state(), S::Done) << "exactly 0.1 does not reopen";
  room->repair(-0.05f, true);
  EXPECT_EQ(repair->state(), S::ToDo);
  repair->setState(S::Working);
  // This brings the damage back to 0.05, inside the band, so the state is not touched.
  room->repair(0.1f, true);
  EXPECT_EQ(repair->state(), S::Working) << "between the bounds the task keeps its state";
  room->repair(1.0f, true);
  EXPECT_EQ(repair->state(), S::Done);
}

TEST_F(TaskTest, CleaningStartsOpenAndFollowsTheDirt) {
  auto room = world.make(TempRooms::Cargo);
  Task* cleaning = taskOf(*room, TempTask::CleanRoomTask);
  EXPECT_EQ(cleaning->state(), S::ToDo);
  room->changeDirt(0.05f, true);
  room->changeDirt(-0.05f, true);
  EXPECT_EQ(cleaning->state(), S::Done);
  // Dirt at exactly 0.1 keeps the task closed, and 0.11 reopens it; falling back to zero closes
  // it.
  room->changeDirt(0.1f, true);
  EXPECT_EQ(cleaning->state(), S::Done);
  room->changeDirt(0.01f, true);
  EXPECT_EQ(cleaning->state(), S::ToDo);
}

TEST_F(TaskTest, RepairAndCleaningWorkSixPerDayAtFullSkillAndAFifthWithout) {
  // The rate is 6 × (0.2 + 0.8 × efficiency) per day: efficiency 0 gives 1.2, efficiency 0.5 gives
  // 6 × 0.6 = 3.6, and efficiency 1 gives 6.
  const std::pair<float, float> cases[] = {{1.0f, 6.0f}, {0.0f, 1.2f}, {0.5f, 3.6f}};
  for (auto [efficiency, perDay] : cases) {
    auto room = world.make(TempRooms::Cargo);
    room->repair(-1.0f, false);
    room->changeDirt(1.0f, false);
    taskOf(*room, TempTask::RepairRoomTask)->doWork(efficiency, CrewTickDays);
    taskOf(*room, TempTask::CleanRoomTask)->doWork(efficiency, CrewTickDays);
    EXPECT_NEAR(room->damage(), 1.0f - perDay * CrewTickDays, 1e-6f) << efficiency;
    EXPECT_NEAR(room->dirt(), 1.0f - perDay * CrewTickDays, 1e-6f) << efficiency;
  }
}

TEST_F(TaskTest, RepairWorkBringsADestroyedRoomBack) {
  auto room = world.make(TempRooms::Kitchen);
  room->repair(-1.0f, true);
  Task* repair = taskOf(*room, TempTask::RepairRoomTask);
  EXPECT_EQ(repair->state(), S::ToDo);
  EXPECT_EQ(taskOf(*room, TempTask::CookingTask)->state(), S::Blocked);
  int changes = 0;
  Quill::QuillBase::Callback<void (*)(Room*)> cb(
      Quill::QuillBase::Delegate<void (*)(Room*)>([](void* c, Room*) { ++*static_cast<int*>(c); }, &changes));
  cb.connect(room->mChangedSignal);
  // Four hours at full skill; once clean, further work changes nothing and raises nothing.
  for (int i = 0; i < 30; ++i) repair->doWork(1.0f, CrewTickDays);
  EXPECT_EQ(room->damage(), 0.0f);
  EXPECT_EQ(taskOf(*room, TempTask::CookingTask)->state(), S::ToDo);
  EXPECT_GE(changes, 24);
  EXPECT_LE(changes, 25);
  EXPECT_EQ(repair->state(), S::Done);
}

TEST_F(TaskTest, WorkOfADestroyedRoomStaysBlockedWhateverItsSignalsSay) {
  ASSERT_NE(world.install(TempRooms::Kitchen), nullptr) << "an intact kitchen keeps the food stored";
  Room* kitchen = world.install(TempRooms::Kitchen);
  ASSERT_NE(kitchen, nullptr);
  auto lab = world.make(TempRooms::ScienceLab);
  kitchen->repair(-1.0f, true);  // the change signal of a clean room would close the cleaning
  lab->repair(-1.0f, true);
  // Filled to full first so the kitchen has been full. The drop to 10 per cent would then reopen a
  // working kitchen's cooking.
  fill(ShipSupply::Food, 100.0f);
  fill(ShipSupply::Food, 10.0f);
  world.startResearch(1, 1.0f);
  EXPECT_EQ(taskOf(*kitchen, TempTask::CleanRoomTask)->state(), S::Blocked);
  EXPECT_EQ(taskOf(*kitchen, TempTask::CookingTask)->state(), S::Blocked);
  EXPECT_EQ(taskOf(*lab, TempTask::DoingScienceTask)->state(), S::Blocked);
  EXPECT_EQ(taskOf(*lab, TempTask::RepairRoomTask)->state(), S::ToDo);

  // The repair alone lifts the block: cooking reopens and cleaning closes.
  kitchen->repair(1.0f, true);
  EXPECT_EQ(taskOf(*kitchen, TempTask::CookingTask)->state(), S::ToDo);
  EXPECT_EQ(taskOf(*kitchen, TempTask::CleanRoomTask)->state(), S::Done) << "clean again after the repair";
}

// Supplies -------------------------------------------------------------------------------------

TEST_F(TaskTest, KitchenReopensBelowEightyPercentOnlyAfterBeingFull) {
  Room* room = world.install(TempRooms::Kitchen);
  ASSERT_NE(room, nullptr);
  Task* cook = taskOf(*room, TempTask::CookingTask);
  EXPECT_EQ(cook->state(), S::ToDo);
  fill(ShipSupply::Food, 85.0f);
  EXPECT_EQ(cook->state(), S::ToDo) << "an open task stays open until full";
  // Only reaching 100 per cent closes the task. Afterwards it reopens only below 80 per cent, so
  // 85 keeps it Done and 79 reopens it.
  fill(ShipSupply::Food, 100.0f);
  EXPECT_EQ(cook->state(), S::Done);
  fill(ShipSupply::Food, 85.0f);
  EXPECT_EQ(cook->state(), S::Done);
  fill(ShipSupply::Food, 79.0f);
  EXPECT_EQ(cook->state(), S::ToDo);
}

TEST_F(TaskTest, KitchenAndSickbayFillTheShipSupplies) {
  Room* kitchen = world.install(TempRooms::Kitchen);
  Room* medic = world.install(TempRooms::Medic);
  ASSERT_TRUE(kitchen && medic);
  Task* cook = taskOf(*kitchen, TempTask::CookingTask);
  Task* sickbay = taskOf(*medic, TempTask::CalibratingSickbayTask);
  ASSERT_NE(sickbay, nullptr);
  // In a tenth of a day, cooking adds 1 at skill 0 and 2 at skill 1, which makes the 3 checked
  // below. The sickbay adds nothing at skill 0 and 1 at skill 0.5.
  cook->doWork(0.0f, 0.1f * Day);
  sickbay->doWork(0.0f, 0.1f * Day);
  EXPECT_FLOAT_EQ(world.ship->getFoodSupplies(), 1.0f) << "half a meal without skill";
  EXPECT_FLOAT_EQ(world.ship->getMedicalSupplies(), 0.0f);
  cook->doWork(1.0f, 0.1f * Day);
  sickbay->doWork(0.5f, 0.1f * Day);
  EXPECT_FLOAT_EQ(world.ship->getFoodSupplies(), 3.0f);
  EXPECT_FLOAT_EQ(world.ship->getMedicalSupplies(), 1.0f);
  fill(ShipSupply::Medical, 100.0f);
  EXPECT_EQ(sickbay->state(), S::Done);
}

// Science --------------------------------------------------------------------------------------

TEST_F(TaskTest, ScienceFollowsTheCurrentProject) {
  auto lab = world.make(TempRooms::ScienceLab);
  Task* science = taskOf(*lab, TempTask::DoingScienceTask);
  ASSERT_NE(science, nullptr);
  EXPECT_EQ(science->state(), S::Done);
  world.startResearch(1, 2.0f);
  // The task opens while a project runs and closes once the project is cancelled.
  EXPECT_EQ(science->state(), S::ToDo);
  world.research.cancelCurrentProject();
  EXPECT_EQ(science->state(), S::Done);

  world.startResearch(2, 1.0f);
  auto second = world.make(TempRooms::ScienceLab);
  EXPECT_EQ(taskOf(*second, TempTask::DoingScienceTask)->state(), S::ToDo) << "a project is running at creation";
}

TEST_F(TaskTest, ScienceWorkReducesTheProjectAndCompletesBelowZero) {
  auto lab = world.make(TempRooms::ScienceLab);
  Task* science = taskOf(*lab, TempTask::DoingScienceTask);
  OrvantaTest::SignalRecorder<ResearchProject> finished(world.research.mProjectFinishedSignal);
  science->doWork(1.0f, Day);
  EXPECT_EQ(finished.count(), 0u) << "no project, no work";

  world.startResearch(1, 2.0f);
  science->doWork(0.0f, Day);
  EXPECT_FLOAT_EQ(world.remainingResearch(), 2.0f);
  science->doWork(1.0f, Day);
  // Full skill removes 0.65 per day, and skill 0 removes nothing. Quick tech multiplies by 1.2, so
  // skill 0.5 removes 0.5 × 0.65 × 1.2 = 0.39.
  EXPECT_FLOAT_EQ(world.remainingResearch(), 2.0f - 0.65f);
  world.research.setQuickTech();
  science->doWork(0.5f, Day);
  EXPECT_FLOAT_EQ(world.remainingResearch(), 2.0f - 0.65f - 0.5f * 0.65f * 1.2f);

  world.research.setCurrentRemainingTime(0.65f * 1.2f);  // one day of full quick work
  science->doWork(1.0f, Day);
  EXPECT_FLOAT_EQ(world.remainingResearch(), 0.0f);
  // The project finishes only when the remaining time drops below zero, so the next day of work
  // completes it.
  EXPECT_EQ(finished.count(), 0u) << "exactly zero is not below zero";
  EXPECT_EQ(science->state(), S::ToDo);
  science->doWork(1.0f, Day);
  ASSERT_EQ(finished.count(), 1u);
  EXPECT_EQ(std::get<0>(finished.seen[0]).key, 1);
  EXPECT_EQ(world.research.currentProject(), nullptr);
  EXPECT_EQ(science->state(), S::Done) << "the finished project leaves the room without work";
}

// Hacking --------------------------------------------------------------------------------------

TEST_F(TaskTest, HackingCommandsCarryTheirLabelsAndIcons) {
  auto room = world.make(TempRooms::HackingRoom);
  Task* hacking = taskOf(*room, TempTask::HackingTask);
  ASSERT_NE(hacking, nullptr);
  const std::int32_t icons[] = {31, 32, 33, 34, 115};
  std::vector<int> ids;
  for (int i = 0; i < Task::CommandCount; ++i) {
    // The labels take consecutive text ids from 3649, one per command.
    EXPECT_EQ(hacking->mCommands[i].mLabel, "T" + std::to_string(3649 + i));
    EXPECT_EQ(hacking->mCommands[i].mIconId, icons[i]);
    EXPECT_FALSE(hacking->mCommands[i].mFlagA);
    EXPECT_TRUE(hacking->mCommands[i].mFlagB);
    ids.push_back(3649 + i);
  }
  EXPECT_TRUE(OrvantaTest::idsWithoutEnglishText(ids).empty());
}

TEST_F(TaskTest, HackingCommandsPickTargetAndMode) {
  auto room = world.make(TempRooms::HackingRoom);
  auto* hacking = static_cast<HackingTask*>(taskOf(*room, TempTask::HackingTask));
  EXPECT_EQ(hacking->mHackingMode, HackingMode::Attack);
  // Commands 1 and 2 pick the target, and commands 3 and 4 pick the mode. An index past the
  // entries, such as 7, changes nothing.
  hacking->executeCommand(2);
  hacking->executeCommand(4);
  EXPECT_EQ(hacking->mTargetSystem, TargetSystem::ShieldSystems);
  EXPECT_EQ(hacking->mHackingMode, HackingMode::Defend);
  hacking->executeCommand(1);
  hacking->executeCommand(3);
  hacking->executeCommand(7);  // not an entry: ignored
  EXPECT_EQ(hacking->mTargetSystem, TargetSystem::WeaponSystems);
  EXPECT_EQ(hacking->mHackingMode, HackingMode::Attack);
}

TEST_F(TaskTest, HackersJoinAndLeaveTheShipAndWorkThroughIt) {
  auto room = world.make(TempRooms::HackingRoom);
  Task* hacking = taskOf(*room, TempTask::HackingTask);
  const std::vector<ShipHacker>& hackers = world.ship->hackers();
  // A null worker is enough here, because the ship keeps each hacker under the crew member id, 12.
  hacking->crewMemberStartedWork(0.35f, nullptr, 12);
  ASSERT_EQ(hackers.size(), 1u);
  EXPECT_EQ(hackers[0].mCrewMemberId, 12);
  EXPECT_FLOAT_EQ(hackers[0].mSkill, 0.35f);
  hacking->executeCommand(1);
  // Each work step copies the current skill, target and mode into the ship's hacker entry.
  hacking->doWork(0.6f, CrewTickDays);
  ASSERT_EQ(hackers.size(), 1u);
  EXPECT_EQ(hackers[0].mTargetSystem, TargetSystem::WeaponSystems);
  EXPECT_EQ(hackers[0].mMode, HackingMode::Attack);
  EXPECT_FLOAT_EQ(hackers[0].mSkill, 0.6f);
  EXPECT_FLOAT_EQ(hacking->mWorkerSkill, 0.6f);
  hacking->crewMemberStoppedWork();
  EXPECT_TRUE(hackers.empty()) << "removed under its own id before the reset";
  EXPECT_EQ(hacking->mWorkerId, 0u);
}

}  // namespace
