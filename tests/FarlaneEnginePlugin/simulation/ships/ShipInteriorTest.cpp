/*
 * Exercises ShipInterior end to end. A fixture builds the interior from a small two-deck model
 * with a recording owner, and each test then places, moves, removes, upgrades, damages, saves or
 * reloads rooms. The tests check the grid cells, the flight and fight task and activity
 * registries, the signals, and the calls the owner receives. buildFromShipModel always runs before
 * any addRoom, and each interior keeps the world's services and ship catalogue it was constructed
 * with. Separate tests cover ShipTaskRegistry's urgency sort, lift paths, research weapon upgrades
 * and social pairs carried through a full world save.
 */
#include "simulation/ships/ShipInterior.h"

#include "../world/CrewWorldFixture.h"
#include "RoomFixture.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "orvanta.pb.h"

using namespace Quill::FarlaneBase;
using namespace RoomTest;

using OrvantaTest::SignalRecorder;

namespace {

// Cell flag bytes for the test layouts. A cell takes a room class only when that class's bit is
// set, so EngineFloor accepts engine and interior rooms, while CockpitFloor rejects both, as the
// placement and move cases show.
constexpr std::uint8_t Floor = 1u << CellFlag::Interior;
constexpr std::uint8_t EngineFloor = (1u << CellFlag::Engine) | Floor;
constexpr std::uint8_t CockpitFloor = 1u << CellFlag::Cockpit;

// Stub owner. The interior reads the supply shares and the fight flag from it. Unseat and reseat
// calls are logged in order, and moveCrew records each (from, to) room pair so upgrade tests can
// see where the crew went. Crew slots and social pairs never resolve.
struct Owner : InteriorOwner {
  float supplyShare(ShipSupply::Enum supply) const override { return shares[supply]; }
  bool inSpaceFight() const override { return fight; }
  std::int32_t crewSlotOf(const SocialMember*) const override { return -1; }
  SocialPair* socialPairOf(std::int32_t, std::int32_t) override { return nullptr; }
  void unseatPassengers() override { calls.push_back("unseat"); }
  void reseatPassengers() override { calls.push_back("reseat"); }
  void moveCrew(Room& from, Room& to) override { moved.emplace_back(&from, &to); }
  // Indexed by ShipSupply value and both full by default; the urgency test lowers the medical
  // share to drive the sickbay task.
  float shares[2] = {1.0f, 1.0f};
  bool fight = false;
  std::vector<std::string> calls;
  std::vector<std::pair<Room*, Room*>> moved;
};

// Two decks of 14 cells: row 0 ordinary floor (the last cell none), row 1 engines on the left and
// the bridge on the right; one lift at column 2. Columns run towards smaller x.
ShipModel smallModel(bool withLift = true) {
  // With origin (100, 50) and steps (-10, 20), column c sits at x = 100 - 10c and row r at y = 50
  // + 20r. Column 3 and row 1 both give 70, which the grid test checks.
  ShipModel model;
  model.mLayout.assign(2, std::vector<std::uint8_t>(14, Floor));
  // The last cell of the upper row has no flags, so no room can reach column 13 on row 0.
  model.mLayout[0][13] = 0;
  for (int c = 0; c < 14; ++c) model.mLayout[1][static_cast<std::size_t>(c)] = c < 8 ? EngineFloor : CockpitFloor;
  // A lift at column 2, row 1 opens a vertical passage at that column on both row 1 and row 0; it
  // is the only way between the decks.
  if (withLift) model.mLifts.push_back(ShipLift{"lift", 2, 1});
  model.mGridOriginX = 100.0f;
  model.mGridOriginY = 50.0f;
  model.mCellStepX = -10.0f;
  model.mCellStepY = 20.0f;
  return model;
}

class ShipInteriorTest : public ::testing::Test {
protected:
  // All members are initialised before this body runs, so every test starts with a built, empty
  // grid and the recording owner attached.
  ShipInteriorTest() { interior.buildFromShipModel(model, world.context, &owner); }
  // Shortcut that places a catalogue kind and variant at its left column; the room returned is
  // owned by the interior's room list.
  Room* add(int kind, int column, int row, int variant = 0) {
    return interior.addRoom(column, row, world.type(kind, variant), true);
  }
  // True when any of the room's tasks is listed under its type in the flight or fight registry, or
  // any of its activities is listed in the flight activity registry. Add and upgrade tests use it
  // to prove registration.
  bool registered(const Room* room) const {
    for (int slot = 0; slot < Room::TaskSlots; ++slot) {
      const Task* task = room->task(slot);
      if (!task) continue;
      for (const ShipTaskRegistry* reg : {&interior.mFlightTasks, &interior.mFightTasks}) {
        const auto& list = reg->getTasks(task->mTaskType);
        if (std::find(list.begin(), list.end(), task) != list.end()) return true;
      }
    }
    for (int slot = 0; slot < Room::ActivitySlots; ++slot) {
      CharacterActivity* activity = room->activity(slot);
      if (!activity) continue;
      const auto& list = interior.mFlightActivities.getActivities(activity->mActivityId);
      if (std::find(list.begin(), list.end(), activity) != list.end()) return true;
    }
    return false;
  }

  // Declaration order matters: interior is constructed from world's services and ships, so world
  // must come first.
  RoomWorld world;
  Owner owner;
  ShipModel model = smallModel();
  ShipInterior interior{world.services(), &world.ships};
};

// getColumnAt and getRowAt invert the origin-and-step mapping and floor the result. The second
// argument clamps out-of-range results to the nearest edge instead of returning -1. For example,
// 71 gives (71 - 100) / -10 = 2.9, which floors to 2; 105 gives -0.5, which floors to -1; and -500
// clamps to column 13.
TEST_F(ShipInteriorTest, GridTakesTheModelsLayoutLiftsAndCoordinates) {
  EXPECT_EQ(interior.rows(), 2);
  EXPECT_EQ(interior.columns(), 14);
  EXPECT_EQ(interior.cell(13, 0).mFlags, 0);
  EXPECT_EQ(interior.cell(3, 1).mFlags, EngineFloor);
  const auto& finder = interior.pathFinder();
  // Cell indices are row × columns + column, so 2 and 16 are the lift column on rows 0 and 1.
  EXPECT_TRUE(finder.cell(2).verticalPassage);
  EXPECT_TRUE(finder.cell(2 + 14).verticalPassage);
  EXPECT_FALSE(finder.cell(3).verticalPassage);
  ASSERT_EQ(interior.lifts().size(), 1u);

  EXPECT_FLOAT_EQ(interior.getColumnX(3), 70.0f);
  EXPECT_FLOAT_EQ(interior.getRowY(1), 70.0f);
  EXPECT_EQ(interior.getColumnAt(95.0f, false), 0);  // floor(-0.5) with a negative step
  EXPECT_EQ(interior.getColumnAt(71.0f, false), 2);
  EXPECT_EQ(interior.getColumnAt(105.0f, false), -1);
  EXPECT_EQ(interior.getColumnAt(-500.0f, true), 13);
  EXPECT_EQ(interior.getRowAt(89.0f, false), 1);
  EXPECT_EQ(interior.getRowAt(200.0f, false), -1);
  // A figure far off or at no number (a lie a save once carried) has no cell, or the edge's.
  EXPECT_EQ(interior.getColumnAt(3.0e38f, false), -1);
  EXPECT_EQ(interior.getColumnAt(-3.0e38f, true), 13);
  EXPECT_EQ(interior.getColumnAt(std::nanf(""), false), -1);
  // A clamped NaN lands on row 0, not on the far edge.
  EXPECT_EQ(interior.getRowAt(std::nanf(""), true), 0);
}

// A lift on row 0 has no row above it, and one on row 2 lies outside a two-row grid. Both stay in
// the lift list but open no passage in any of the 28 cells.
TEST_F(ShipInteriorTest, ALiftOnTheTopRowOrOutsideSetsNoPassage) {
  ShipModel bad = smallModel(false);
  bad.mLifts = {ShipLift{"top", 1, 0}, ShipLift{"below", 1, 2}};
  ShipInterior other{world.services(), &world.ships};
  other.buildFromShipModel(bad, world.context, nullptr);
  EXPECT_EQ(other.lifts().size(), 2u);
  for (int i = 0; i < 28; ++i) EXPECT_FALSE(other.pathFinder().cell(i).verticalPassage) << i;
}

// Every catalogue model that has a layout must build a grid of its own size and accept each start
// room in slots 0 to 9 at its stated column and row, with the room covering its full width.
TEST_F(ShipInteriorTest, EveryCatalogueModelBuildsAndTakesItsStartRooms) {
  for (const ShipModel& m : world.ships.shipModels()) {
    if (m.mLayout.empty()) continue;
    ShipInterior ship{world.services(), &world.ships};
    ship.buildFromShipModel(m, world.context, nullptr);
    EXPECT_EQ(ship.rows(), m.rows());
    EXPECT_EQ(ship.columns(), m.columns());
    EXPECT_EQ(ship.lifts().size(), m.mLifts.size());
    std::size_t placed = 0;
    for (int slot = 0; slot < 10; ++slot) {
      const StartRoomPlacement& start = world.ships.startRoom(m.mId, slot);
      if (start.empty()) continue;
      const RoomType* type = world.ships.getRoomType(start.mKind, start.mVariant);
      ASSERT_NE(type, nullptr);
      EXPECT_TRUE(ship.canPlaceRoom(start.mColumn, type->mPlacementFlag, start.mRow, type->mWidth, nullptr))
          << "model " << m.mId << " slot " << slot;
      Room* room = ship.addRoom(start.mColumn, start.mRow, *type, false);
      for (int c = 0; c < type->mWidth; ++c) EXPECT_EQ(ship.getRoomAt(start.mColumn + c, start.mRow), room);
      ++placed;
    }
    EXPECT_EQ(ship.rooms().size(), placed);
  }
}

// The cargo at column 4 blocks any span touching that cell unless the cargo itself is passed as
// the room. Engine floor runs through column 7 and column 8 is cockpit floor, so a width-2 engine
// fits at 6 but not at 7. Classes 8 and -1 lie outside the flag byte and never fit.
TEST_F(ShipInteriorTest, PlacementNeedsTheClassBitOnFreeCellsInsideTheGrid) {
  Room* cargo = add(TempRooms::Cargo, 4, 0);
  struct Case {
    int column, placementClass, row, width;
    const Room* room;
    bool expected;
  } cases[] = {
      {0, CellFlag::Interior, 0, 3, nullptr, true},
      {11, CellFlag::Interior, 0, 2, nullptr, true},
      {12, CellFlag::Interior, 0, 2, nullptr, false},  // cell 13 is no floor
      {13, CellFlag::Interior, 0, 2, nullptr, false},  // past the last column
      {-1, CellFlag::Interior, 0, 1, nullptr, false},
      {0, CellFlag::Interior, 2, 1, nullptr, false},
      {0, CellFlag::Interior, -1, 1, nullptr, false},
      {3, CellFlag::Interior, 0, 2, nullptr, false},  // the cargo stands on 4
      {3, CellFlag::Interior, 0, 2, cargo, true},     // but not in its own way
      {6, CellFlag::Engine, 1, 2, nullptr, true},
      {7, CellFlag::Engine, 1, 2, nullptr, false},
      {0, CellFlag::Cockpit, 0, 1, nullptr, false},
      {0, 8, 0, 1, nullptr, false},
      {0, -1, 0, 1, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(interior.canPlaceRoom(c.column, c.placementClass, c.row, c.width, c.room), c.expected)
        << c.column << "," << c.row << " class " << c.placementClass << " width " << c.width;
  // Lookups outside the grid return null.
  EXPECT_EQ(interior.getRoomAt(14, 0), nullptr);
  EXPECT_EQ(interior.getRoomAt(4, 2), nullptr);
}

// Ids start at 1 and rise by one per added room, and the added signal fires once per room in
// order. Only the engine and the cockpit produce standing spots, at (5,1) and (10,1). The medic
// spans columns 0 to 2 and produces none.
TEST_F(ShipInteriorTest, AddedRoomsTakeIdsCellsSpotsAndRegistries) {
  SignalRecorder<Room*> added(interior.mRoomAddedSignal);
  Room* engine = add(TempRooms::SmallEngine, 4, 1);
  Room* cockpit = add(TempRooms::Cockpit, 10, 1);
  Room* medic = add(TempRooms::Medic, 0, 0);
  EXPECT_EQ(engine->mUniqueId, 1u);
  EXPECT_EQ(cockpit->mUniqueId, 2u);
  EXPECT_EQ(medic->mUniqueId, 3u);
  ASSERT_EQ(added.seen.size(), 3u);
  EXPECT_EQ(std::get<0>(added.seen[2]), medic);

  const std::vector<std::pair<int, int>> spots = {{5, 1}, {10, 1}};
  EXPECT_EQ(interior.standingSpots(), spots);

  for (int c = 0; c < 3; ++c) EXPECT_EQ(interior.getRoomAt(c, 0), medic);
  EXPECT_EQ(interior.getRoomAt(3, 0), nullptr);
  EXPECT_TRUE(registered(medic));

  Task* sickbay = taskOf(*medic, TempTask::CalibratingSickbayTask);
  ASSERT_NE(sickbay, nullptr);
  // The sickbay activity's grid x equals the room's left column, 0 here; the move test sees it
  // follow the room to 1.
  EXPECT_FLOAT_EQ(sickbay->mActivity->mGridPosition[0], 0.0f);
  EXPECT_EQ(interior.mFlightTasks.getTasks(TempTask::CalibratingSickbayTask).size(), 1u);
  // Medic activities are listed in the fight activity registry as well.
  for (int slot = 0; slot < Room::ActivitySlots; ++slot) {
    CharacterActivity* activity = medic->activity(slot);
    if (!activity) continue;
    const auto& fight = interior.mFightActivities.getActivities(activity->mActivityId);
    EXPECT_NE(std::find(fight.begin(), fight.end(), activity), fight.end());
  }
  // One medic satisfies a count of 1 but not 2. The last flag lets destroyed rooms count, as the
  // ageing test shows.
  EXPECT_TRUE(interior.hasRoomsOfKind(TempRooms::Medic, 1, false));
  EXPECT_FALSE(interior.hasRoomsOfKind(TempRooms::Medic, 2, true));
}

TEST_F(ShipInteriorTest, MovingARoomFollowsItsCellsOrRefusesUnchanged) {
  SignalRecorder<Room*> moved(interior.mRoomMovedSignal);
  Room* medic = add(TempRooms::Medic, 0, 0);
  add(TempRooms::Cargo, 8, 0);

  // A room may move onto cells it already covers, because its own cells do not block it.
  EXPECT_TRUE(interior.moveRoom(medic, 1, 0));  // overlaps its own old cells
  EXPECT_EQ(interior.getRoomAt(0, 0), nullptr);
  EXPECT_EQ(interior.getRoomAt(3, 0), medic);
  EXPECT_EQ(medic->mColumn, 1);
  Task* sickbay = taskOf(*medic, TempTask::CalibratingSickbayTask);
  EXPECT_FLOAT_EQ(sickbay->mActivity->mGridPosition[0], 1.0f);
  EXPECT_EQ(moved.seen.size(), 1u);

  // Each target is refused. (6,0) reaches the cargo at 8; (12,0) runs over the flagless column 13
  // and past the grid; (8,1) is cockpit floor; the last two leave the grid. A refusal leaves the
  // column, the cells and the signal count unchanged.
  for (auto [column, row] : {std::pair{6, 0}, {12, 0}, {8, 1}, {-1, 0}, {0, 5}}) {
    EXPECT_FALSE(interior.moveRoom(medic, column, row)) << column << "," << row;
    EXPECT_EQ(medic->mColumn, 1);
    EXPECT_EQ(interior.getRoomAt(1, 0), medic);
  }
  EXPECT_EQ(moved.seen.size(), 1u);
}

// removeRoom sets the room's removed flag before its removed signal fires. The bulk removals
// signal with the flag still false, so the marks end as true, false, false.
TEST_F(ShipInteriorTest, RemovedRoomsLeaveGridRegistriesAndList) {
  Room* medic = add(TempRooms::Medic, 0, 0);
  Room* engine = add(TempRooms::SmallEngine, 0, 1);
  add(TempRooms::Cargo, 5, 0);
  SignalRecorder<Task*> taskGone(interior.mFlightTasks.mRemovalSignal);
  std::vector<bool> removedMarks;
  struct Mark {
    void hit(Room* r) { marks->push_back(r->mRemoved); }
    std::vector<bool>* marks;
  } mark{&removedMarks};
  // Binds Mark::hit to this instance and connects it, so each emission records the room's removed
  // flag at that moment.
  Quill::QuillBase::Callback<void (*)(Room*)> markCallback;
  markCallback.bind<&Mark::hit>(&mark);
  markCallback.connect(interior.mRoomRemovedSignal);

  interior.removeRoom(medic);
  EXPECT_EQ(interior.rooms().size(), 2u);
  EXPECT_EQ(interior.getRoomAt(1, 0), nullptr);
  EXPECT_TRUE(interior.mFlightTasks.getTasks(TempTask::CalibratingSickbayTask).empty());
  EXPECT_FALSE(taskGone.seen.empty());
  EXPECT_EQ(removedMarks, std::vector<bool>{true});

  // A null room is ignored and the list stays as it was.
  interior.removeRoom(nullptr);
  EXPECT_EQ(interior.rooms().size(), 2u);

  interior.removeNonFixedRooms();  // engines are fixed
  ASSERT_EQ(interior.rooms().size(), 1u);
  EXPECT_EQ(interior.rooms().front().get(), engine);
  interior.removeAllRooms();
  EXPECT_TRUE(interior.rooms().empty());
  EXPECT_EQ(interior.getRoomAt(0, 1), nullptr);
  EXPECT_EQ(removedMarks, (std::vector<bool>{true, false, false}));
}

// The two rooms take ids 1 and 2. Removing every room, clearing the lifts and rebuilding do not
// reset the counter, so the next room gets 3.
TEST_F(ShipInteriorTest, ARebuildKeepsTheIdCounter) {
  add(TempRooms::Cargo, 0, 0);
  add(TempRooms::Cargo, 1, 0);
  interior.removeAllRooms();
  interior.clearLifts();
  interior.buildFromShipModel(smallModel(false), world.context, &owner);
  EXPECT_TRUE(interior.standingSpots().empty());
  EXPECT_EQ(add(TempRooms::Cargo, 0, 0)->mUniqueId, 3u);
}

// upgradeRooms replaces each room of the type's kind with a new room of that type. The new room
// goes to the end of the list and keeps the old id, cells, task priorities and option flags. It
// takes over the registry entries, fires the replaced signal with (old, new), and the owner is
// asked to move the crew into it and to unseat, then reseat, the passengers.
TEST_F(ShipInteriorTest, UpgradeReplacesRoomsOfTheKindInPlace) {
  Room* medic = add(TempRooms::Medic, 0, 0);
  Room* cargo = add(TempRooms::Cargo, 5, 0);
  medic->setTaskPrioritized(true, TempTask::RepairRoomTask);
  medic->mOptionFlags = Room::ClosedToPassengers;
  SignalRecorder<Room*, Room*> replaced(interior.mRoomReplacedSignal);

  interior.upgradeRooms(world.type(TempRooms::Medic, 1));
  ASSERT_EQ(interior.rooms().size(), 2u);
  Room* upgraded = interior.rooms().back().get();
  EXPECT_EQ(interior.rooms().front().get(), cargo);
  EXPECT_EQ(upgraded->mLevel, world.type(TempRooms::Medic, 1).mLevel);
  EXPECT_EQ(upgraded->mUniqueId, 1u);
  EXPECT_EQ(interior.getRoomAt(2, 0), upgraded);
  EXPECT_TRUE(upgraded->isTaskPrioritized(TempTask::RepairRoomTask));
  EXPECT_EQ(upgraded->mOptionFlags, Room::ClosedToPassengers);
  ASSERT_EQ(replaced.seen.size(), 1u);
  EXPECT_EQ(std::get<1>(replaced.seen[0]), upgraded);
  ASSERT_EQ(owner.moved.size(), 1u);
  EXPECT_EQ(owner.moved[0].second, upgraded);
  EXPECT_TRUE(registered(upgraded));
  const auto& sickbays = interior.mFlightTasks.getTasks(TempTask::CalibratingSickbayTask);
  ASSERT_EQ(sickbays.size(), 1u);
  EXPECT_EQ(sickbays[0], taskOf(*upgraded, TempTask::CalibratingSickbayTask));
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"unseat", "reseat"}));

  // The same level again changes nothing but the passengers' seats.
  interior.upgradeRooms(world.type(TempRooms::Medic, 1));
  EXPECT_EQ(interior.rooms().back().get(), upgraded);
  EXPECT_EQ(replaced.seen.size(), 1u);
  EXPECT_EQ(owner.calls.size(), 4u);
}

// After one crew tick, a zero medical share puts the sickbay at 1.0. A damage of 0.5 gives repair
// urgency 0.55 on the cockpit but 0.45 on cargo, and dirt 0.3 gives cleaning urgency 0.3.
// Prioritising the sickbay with a 0.25 share yields 1.25.
TEST_F(ShipInteriorTest, UrgencyFollowsRoomConditionSuppliesAndFight) {
  Room* medic = add(TempRooms::Medic, 0, 0);
  Room* cockpit = add(TempRooms::Cockpit, 10, 1);
  Room* cargo = add(TempRooms::Cargo, 5, 0);
  owner.shares[ShipSupply::Medical] = 0.0f;
  // A negative repair amount adds damage.
  cockpit->repair(-0.5f, false);
  cargo->repair(-0.5f, false);
  cargo->changeDirt(0.3f, false);
  interior.onCrewTick(0.0);
  Task* sickbay = taskOf(*medic, TempTask::CalibratingSickbayTask);
  EXPECT_FLOAT_EQ(sickbay->mUrgency, 1.0f);
  EXPECT_FLOAT_EQ(taskOf(*cockpit, TempTask::RepairRoomTask)->mUrgency, 0.55f);
  EXPECT_FLOAT_EQ(taskOf(*cargo, TempTask::RepairRoomTask)->mUrgency, 0.45f);
  EXPECT_FLOAT_EQ(taskOf(*cargo, TempTask::CleanRoomTask)->mUrgency, 0.3f);

  sickbay->mPrioritized = true;
  owner.shares[ShipSupply::Medical] = 0.25f;
  interior.onCrewTick(0.0);
  EXPECT_FLOAT_EQ(sickbay->mUrgency, 1.25f);
}

// sortByUrgency moves a task to the front only when it beats the current head by a clear margin.
// Over a head of 0.5, tasks at 0.6 and 0.64 stay put while 0.7 and 0.9 move up. Once 0.9 is the
// head, an equal 0.9 stays behind it.
TEST(ShipTaskRegistryTest, ATaskMovesUpOnlyWhenItClearlyBeatsTheHead) {
  struct Case {
    std::vector<float> urgencies;
    std::vector<int> order;
  } cases[] = {
      {{0.5f, 0.6f, 0.64f}, {0, 1, 2}},
      {{0.5f, 0.6f, 0.7f}, {2, 0, 1}},
      {{0.5f, 0.6f, 0.9f}, {2, 0, 1}},
      {{0.5f, 0.7f, 0.6f}, {1, 0, 2}},
      {{0.5f, 0.9f, 0.9f}, {1, 0, 2}},  // the second 0.9 does not beat the new head
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<Task>> tasks;
    ShipTaskRegistry registry;
    for (std::size_t i = 0; i < c.urgencies.size(); ++i) tasks.push_back(std::make_unique<Task>());
    // Comma expression: each task gets its type before registration, and urgencies are set only
    // afterwards, so the sort alone decides the order.
    for (auto& t : tasks) t->mTaskType = TempTask::CleanRoomTask, registry.addTask(t.get(), 0, 0);
    for (std::size_t i = 0; i < tasks.size(); ++i) tasks[i]->mUrgency = c.urgencies[i];
    registry.sortByUrgency();
    const auto& sorted = registry.getTasks(TempTask::CleanRoomTask);
    for (std::size_t i = 0; i < sorted.size(); ++i)
      EXPECT_EQ(sorted[i], tasks[static_cast<std::size_t>(c.order[i])].get()) << c.urgencies[2] << " at " << i;
  }
}

// Blocked tasks no longer count for hasTask. setPriorityOfTypes takes a bit mask with one bit per
// task type. Removing a task that was never registered emits no removal signal.
TEST(ShipTaskRegistryTest, RemovalAndBlockedTasksAndPriorities) {
  ShipTaskRegistry registry;
  SignalRecorder<Task*> removed(registry.mRemovalSignal);
  Task repair, stranger;
  repair.mTaskType = TempTask::RepairRoomTask;
  stranger.mTaskType = TempTask::RepairRoomTask;
  registry.addTask(&repair, 3, 1);
  EXPECT_TRUE(registry.hasTask(TempTask::RepairRoomTask));
  repair.setState(TaskState::Blocked);
  EXPECT_FALSE(registry.hasTask(TempTask::RepairRoomTask));
  EXPECT_TRUE(registry.getTasks(TempTask::CookingTask).empty());

  registry.setPriorityOfTypes(1u << TempTask::RepairRoomTask, true, 4.0f);
  EXPECT_FLOAT_EQ(repair.getPriority(), 4.0f);
  registry.removeTask(&stranger);
  EXPECT_TRUE(removed.seen.empty());
  registry.removeTask(&repair);
  EXPECT_EQ(removed.seen.size(), 1u);
}

// Percentage dirt works on the clean remainder: 0.4 + 0.5 × (1 - 0.4) = 0.7. Damage by id adds
// directly and returns false for an id no room has. Type-wide calls touch at most count rooms of
// the kind and return how many they touched; cargo damage adds 0.1 to each, so b goes from 0.25 to
// 0.35.
TEST_F(ShipInteriorTest, ScriptsDamageAndDirtRooms) {
  Room* a = add(TempRooms::Cargo, 0, 0);
  Room* b = add(TempRooms::Cargo, 1, 0);
  add(TempRooms::Medic, 4, 0);
  a->changeDirt(0.4f, false);
  EXPECT_TRUE(interior.increaseRoomDirtPercentage(a->mUniqueId, 0.5f));
  EXPECT_FLOAT_EQ(a->dirt(), 0.7f);
  EXPECT_FLOAT_EQ(a->damage(), 0.0f);
  EXPECT_TRUE(interior.increaseRoomDamage(b->mUniqueId, 0.25f, false));
  EXPECT_FLOAT_EQ(b->damage(), 0.25f);
  EXPECT_FALSE(interior.increaseRoomDamage(99, 0.25f, false));

  // A copy of the random state, drawn once and compared with the interior's next draw, proves that
  // the unknown kind consumed no random numbers.
  Quill::QuillBase::QuillRandom before = interior.random();
  EXPECT_EQ(interior.increaseRoomTypeDamage(27, 0.1f, 5, false), 0);
  EXPECT_EQ(interior.random().nextUInt(), before.nextUInt());  // nothing drawn
  EXPECT_EQ(interior.increaseRoomTypeDamage(TempRooms::Cargo, 0.1f, 5, false), 2);
  EXPECT_FLOAT_EQ(a->damage(), 0.1f);
  EXPECT_FLOAT_EQ(b->damage(), 0.35f);
  EXPECT_EQ(interior.increaseRoomTypeDirtPercentage(TempRooms::Cargo, 1.0f, 1), 1);
  // The dirt goes to a randomly picked cargo, so either one may be full.
  EXPECT_TRUE(a->dirt() == 1.0f || b->dirt() == 1.0f);
  EXPECT_EQ(interior.increaseRoomTypeDirt(TempRooms::Turret, 0.1f, 1, false), 0);
}

// Each emission of the connected day signal ages every room by its own ageing rate. A repair of
// -1.0 destroys the engine and fires the destroyed signal once. Afterwards no intact engine
// exists, but the destroyed one still counts when hasRoomsOfKind includes destroyed rooms.
TEST_F(ShipInteriorTest, DailyAgeingDamagesEveryRoomByItsRate) {
  Room* cargo = add(TempRooms::Cargo, 0, 0);
  Room* engine = add(TempRooms::SmallEngine, 0, 1);
  SignalRecorder<Room*> destroyed(interior.mRoomDestroyedSignal);
  Quill::QuillBase::Signal<void (*)(double)> day;
  interior.mAgeingCallback.connect(day);
  day.emit(1.0);
  EXPECT_FLOAT_EQ(cargo->damage(), cargo->mAgeingRate);
  EXPECT_FLOAT_EQ(engine->damage(), engine->mAgeingRate);
  engine->repair(-1.0f, true);
  ASSERT_EQ(destroyed.seen.size(), 1u);
  EXPECT_EQ(std::get<0>(destroyed.seen[0]), engine);
  EXPECT_FALSE(interior.hasIntactRoomOfType(CellFlag::Engine));
  EXPECT_TRUE(interior.hasRoomsOfKind(TempRooms::SmallEngine, 1, true));
  EXPECT_FALSE(interior.hasRoomsOfKind(TempRooms::SmallEngine, 1, false));
}

TEST_F(ShipInteriorTest, PathsChangeRowsOnlyThroughTheLift) {
  // Lengths count steps. From (0,0) to (4,1) that is two steps to the lift, one up and two along.
  // Off-grid or equal endpoints give 0.
  EXPECT_EQ(interior.getPathLength(0, 0, 5, 0), 5);
  EXPECT_EQ(interior.getPathLength(0, 0, 4, 1), 2 + 1 + 2);
  EXPECT_EQ(interior.getPathLength(3, 0, 3, 0), 0);
  EXPECT_EQ(interior.getPathLength(-1, 0, 3, 0), 0);
  EXPECT_EQ(interior.getPathLength(0, 0, 14, 0), 0);

  // appendPathTo extends from the walker's last node, so the start cell is seeded first; path is a
  // reference that sees every later append.
  MovementPath walker;
  walker.mNodes.push_back(PathNode{0, 0});
  const std::vector<PathNode>& path = walker.mNodes;
  interior.appendPathTo(walker, 3, 1);
  ASSERT_EQ(path.size(), 5u);
  const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}};
  for (std::size_t i = 0; i < path.size(); ++i) EXPECT_EQ(std::pair(path[i].mColumn, path[i].mRow), cells[i]);
  EXPECT_FLOAT_EQ(path[1].mOffset[1], 1.75f);
  EXPECT_EQ(path[2].mMode, 1);  // boards the lift
  EXPECT_FLOAT_EQ(path[2].mOffset[1], 2.0f);
  EXPECT_FLOAT_EQ(path[3].mOffset[1], 2.0f);
  EXPECT_EQ(path[3].mMode, 0);
  EXPECT_FLOAT_EQ(path[4].mOffset[0], -5.0f);

  // A second append continues from (3,1). Repeating the same target, or naming a row outside the
  // grid, adds no nodes.
  interior.appendPathTo(walker, 1, 1);
  EXPECT_FLOAT_EQ(path.back().mOffset[1], 1.0f);
  const auto length = path.size();
  interior.appendPathTo(walker, 1, 1);
  interior.appendPathTo(walker, 1, 7);
  EXPECT_EQ(path.size(), length);
}

// Nearness is measured along paths: from (12,0) the store at 10 wins. The split ship has no lift,
// so nothing on row 1 can reach row 0.
TEST_F(ShipInteriorTest, NearestAmmunitionStoreIsReachableByPath) {
  ShipInterior split{world.services(), &world.ships};
  split.buildFromShipModel(smallModel(false), world.context, nullptr);
  // Returns the room's ammunition-fetch activity, or null if it has none.
  auto fetchOf = [](Room* room) {
    for (int slot = 0; slot < Room::ActivitySlots; ++slot)
      if (room->activity(slot) && room->activity(slot)->mActivityId == ShipInterior::AmmunitionFetchActivity)
        return room->activity(slot);
    return static_cast<CharacterActivity*>(nullptr);
  };
  const RoomType& store = world.type(TempRooms::AmmunitionSmall, 1);
  Room* far = split.addRoom(10, 0, store, true);
  Room* near = split.addRoom(4, 0, store, true);
  ASSERT_NE(fetchOf(near), nullptr);
  EXPECT_EQ(split.findNearestAmmunitionStore(1, 0), fetchOf(near));
  EXPECT_EQ(split.findNearestAmmunitionStore(12, 0), fetchOf(far));
  // Right above the near store but on a deck without a lift: no store can be reached.
  EXPECT_EQ(split.findNearestAmmunitionStore(4, 1), nullptr);
}

// The removed cargo took id 2, so the record holds three rooms in list order and a last id of 4.
// Loading restores kinds, ids, level, dirt, priorities, the destroyed state with non-repair tasks
// blocked, cells, the random state and the id counter, so the next room gets 5.
TEST_F(ShipInteriorTest, SavedRoomsComeBackInOrder) {
  Room* medic = add(TempRooms::Medic, 0, 0, 1);
  Room* cargo = add(TempRooms::Cargo, 5, 0);
  Room* engine = add(TempRooms::SmallEngine, 0, 1);
  interior.removeRoom(cargo);
  add(TempRooms::Cargo, 6, 0);
  engine->repair(-1.0f, false);
  medic->changeDirt(0.4f, false);
  medic->setTaskPrioritized(true, TempTask::CleanRoomTask);
  // Advances the random state so the load must restore a state that has been drawn from, not a
  // fresh one.
  interior.random().nextUInt();
  OrvantaPB::SpaceShip record;
  interior.save(record);
  ASSERT_EQ(record.rooms_size(), 3);
  EXPECT_EQ(record.last_room_id(), 4u);

  ShipInterior loaded{world.services(), &world.ships};
  loaded.buildFromShipModel(model, world.context, &owner);
  loaded.load(record, true);
  ASSERT_EQ(loaded.rooms().size(), 3u);
  const std::vector<std::pair<int, std::uint32_t>> kinds = {
      {TempRooms::Medic, 1u}, {TempRooms::SmallEngine, 3u}, {TempRooms::Cargo, 4u}};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(loaded.rooms()[i]->mKind, kinds[i].first);
    EXPECT_EQ(loaded.rooms()[i]->mUniqueId, kinds[i].second);
  }
  Room* medic2 = loaded.rooms()[0].get();
  EXPECT_EQ(medic2->mLevel, medic->mLevel);
  EXPECT_FLOAT_EQ(medic2->dirt(), 0.4f);
  EXPECT_TRUE(medic2->isTaskPrioritized(TempTask::CleanRoomTask));
  Room* engine2 = loaded.rooms()[1].get();
  EXPECT_TRUE(engine2->destroyed());
  for (int slot = 0; slot < Room::TaskSlots; ++slot) {
    Task* task = engine2->task(slot);
    if (task && task->mTaskType != TempTask::RepairRoomTask) {
      EXPECT_EQ(task->state(), TaskState::Blocked);
    }
  }
  EXPECT_EQ(loaded.getRoomAt(6, 0), loaded.rooms()[2].get());
  // Both draws come from equal states, so they must match.
  EXPECT_EQ(loaded.random().nextUInt(), interior.random().nextUInt());
  EXPECT_EQ(loaded.addRoom(8, 0, world.type(TempRooms::Cargo), false)->mUniqueId, 5u);

  // A record of a kind the catalogue does not know is left out instead of crashing the load.
  record.mutable_rooms(0)->set_room_kind(77);
  ShipInterior partial{world.services(), &world.ships};
  partial.buildFromShipModel(model, world.context, nullptr);
  partial.load(record, false);
  EXPECT_EQ(partial.rooms().size(), 2u);
}

// Each registry entry as (task type, the index of each task's room in the room list).
std::vector<std::pair<int, std::vector<std::size_t>>> taskOrder(const ShipInterior& interior,
                                                                 const ShipTaskRegistry& registry) {
  // Tasks are mapped to their room's list index because the two ships own different task objects;
  // the index is what both orders share.
  std::vector<std::pair<int, std::vector<std::size_t>>> order;
  for (const ShipTaskRegistry::Entry& entry : registry.entries()) {
    order.emplace_back(entry.mType, std::vector<std::size_t>{});
    for (const Task* task : entry.mTasks)
      for (std::size_t r = 0; r < interior.rooms().size(); ++r)
        for (int slot = 0; slot < Room::TaskSlots; ++slot)
          if (interior.rooms()[r]->task(slot) == task) order.back().second.push_back(r);
  }
  return order;
}

// A load lists the tasks as building the same rooms one by one does, before and after the first
// crew tick sorts them by urgency.
TEST_F(ShipInteriorTest, ALoadedShipListsItsTasksAsTheBuiltOneDoes) {
  // The damages differ so that the first crew tick reorders the repair list; the cargo at column
  // 6, with 0.9, ends up first.
  const std::vector<std::tuple<int, int, int, float>> rooms = {
      {TempRooms::Cargo, 0, 0, 0.1f},       {TempRooms::Medic, 3, 0, 0.6f},       {TempRooms::Cargo, 6, 0, 0.9f},
      {TempRooms::SmallEngine, 0, 1, 0.3f}, {TempRooms::Cargo, 9, 0, 0.5f},
  };
  for (const auto& [kind, column, row, damage] : rooms) add(kind, column, row)->repair(-damage, false);
  OrvantaPB::SpaceShip record;
  interior.save(record);
  ShipInterior loaded{world.services(), &world.ships};
  loaded.buildFromShipModel(model, world.context, &owner);
  loaded.load(record, true);

  // Compared once as loaded and once after both ships have ticked.
  for (int tick = 0; tick < 2; ++tick) {
    SCOPED_TRACE(tick == 0 ? "as loaded" : "after a crew tick");
    EXPECT_EQ(taskOrder(loaded, loaded.mFlightTasks), taskOrder(interior, interior.mFlightTasks));
    EXPECT_EQ(taskOrder(loaded, loaded.mFightTasks), taskOrder(interior, interior.mFightTasks));
    interior.onCrewTick(0.0);
    loaded.onCrewTick(0.0);
  }
  // The tick moved a task: the comparison above is of a sorted list, not of registration order only.
  const auto& repairs = interior.mFlightTasks.getTasks(TempTask::RepairRoomTask);
  ASSERT_FALSE(repairs.empty());
  EXPECT_EQ(repairs.front(), taskOf(*interior.rooms()[2], TempTask::RepairRoomTask));
}

// Ten thousand rooms come back from a save with their tasks registered in room order (how long
// that takes is BM_ShipInteriorLoadTenThousandRooms's).
TEST(ShipInteriorLoadTest, TenThousandRoomsLoadWithTheirTasksInRoomOrder) {
  RoomWorld world;
  const RoomType& cargo = world.type(TempRooms::Cargo);
  constexpr int Side = 100;
  ShipModel model;
  OrvantaPB::SpaceShip record;
  // The fixture helper builds a model and a matching record. The checks below expect 10 000 rooms,
  // the last one at column (Side - 1) × width on row Side - 1.
  cargoHoldShip(world, Side, model, record);
  ShipInterior interior{world.services(), &world.ships};
  interior.buildFromShipModel(model, world.context, nullptr);
  interior.load(record, true);
  ASSERT_EQ(interior.rooms().size(), 10'000u);
  const auto& repairs = interior.mFlightTasks.getTasks(TempTask::RepairRoomTask);
  ASSERT_EQ(repairs.size(), 10'000u);
  EXPECT_EQ(repairs.front(), taskOf(*interior.rooms().front(), TempTask::RepairRoomTask));
  EXPECT_EQ(repairs.back(), taskOf(*interior.rooms().back(), TempTask::RepairRoomTask));
  EXPECT_EQ(interior.getRoomAt((Side - 1) * cargo.mWidth, Side - 1), interior.rooms().back().get());
}

}  // namespace

namespace {

// Setting the turret bit on every upper-deck cell lets a turret fit at column 0. A weapon
// definition upgrade reaches only rooms whose weapon kind matches. It takes salvo size and fire
// rate from the table's weapon 4 and keeps the stored ammunition and the projectile.
TEST_F(ShipInteriorTest, ResearchUpgradesReachTheMatchingWeaponRooms) {
  ShipModel armed = smallModel(false);
  for (auto& cell : armed.mLayout[0]) cell = static_cast<std::uint8_t>(cell | (1u << CellFlag::Turret));
  ShipInterior ship{world.services(), &world.ships};
  ship.buildFromShipModel(armed, world.context, nullptr);
  Room* turret = ship.addRoom(0, 0, world.type(TempRooms::Turret), false);
  Room* cargo = ship.addRoom(1, 0, world.type(TempRooms::Cargo), false);
  ASSERT_TRUE(turret->mWeapon.present());
  turret->mWeapon.mStoredAmmunition = 7;
  const WeaponDefinition upgradedTurret = *world.weapons.getWeapon(4);
  const ProjectileDefinition ownProjectile = turret->mWeapon.mProjectile;

  const std::int32_t baseSalvo = turret->mWeapon.mShotsPerSalvo;
  ASSERT_NE(baseSalvo, upgradedTurret.mShotsPerSalvo);
  ship.applyWeaponDefinitionUpgrade(1, turret->mWeapon.mKind + 1);  // another weapon: untouched
  EXPECT_EQ(turret->mWeapon.mShotsPerSalvo, baseSalvo);
  ship.applyWeaponDefinitionUpgrade(1, turret->mWeapon.mKind);
  EXPECT_EQ(turret->mWeapon.mShotsPerSalvo, upgradedTurret.mShotsPerSalvo);
  EXPECT_FLOAT_EQ(turret->mWeapon.mFireRate, upgradedTurret.mFireRate);
  EXPECT_EQ(turret->mWeapon.mStoredAmmunition, 7);
  EXPECT_EQ(turret->mWeapon.mProjectile.mVariant, ownProjectile.mVariant);

  bool upgraded = false;
  // Searches the five upgrade entries for the first projectile of the turret's kind and applies
  // it. The variant and hull damage change while the ammunition count stays at 7.
  for (int entry = 0; entry < 5 && !upgraded; ++entry) {
    const ProjectileDefinition& upgrade = *world.weapons.getProjectile(WeaponTable::FirstUpgrade + entry);
    if (upgrade.mKind != ownProjectile.mKind) continue;
    ship.applyAmmunitionUpgrade(entry, ownProjectile.mKind);
    EXPECT_EQ(turret->mWeapon.mProjectile.mVariant, upgrade.mVariant);
    EXPECT_FLOAT_EQ(turret->mWeapon.mProjectile.mHullDamage, upgrade.mHullDamage);
    EXPECT_EQ(turret->mWeapon.mStoredAmmunition, 7);
    upgraded = true;
  }
  EXPECT_TRUE(upgraded);
  EXPECT_FALSE(cargo->mWeapon.present());
}

}  // namespace

namespace {

// Through the world's own save: the rooms keep their pairs by crew slot, and the loaded crew's
// relationships take the slots again.
TEST(ShipInteriorSocialPairs, SocialPairsAreSavedByCrewSlotAndRestored) {
  using CrewWorldTest::CrewWorld;
  // There are two TV rooms and three hired crew, and only the first TV hosts the pair of the first
  // and third slots. Rooms are matched by list index because the loaded game owns new room
  // objects, and the pair is looked up again by slot in the loaded player.
  auto game = CrewWorld::NewGame();
  Room* tv = CrewWorld::Place(*game, TempRooms::TV);
  Room* other = CrewWorld::Place(*game, TempRooms::TV);
  ASSERT_NE(tv, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(tv->isSocialRoom());
  for (std::uint32_t seed : {81u, 82u, 83u})
    CrewWorld::Hire(*game, CrewWorld::Applicant(*game, seed, 2, TempSkills::CookingSkill, TempSkills::CleaningSkill,
                                                TempSkills::RepairingSkill));
  const std::vector<std::int32_t> slots = game->mPlayer.getEmployedSlots();
  ASSERT_EQ(slots.size(), 3u);
  tv->startSocializing(game->mPlayer.socialPairOf(slots[0], slots[2]));
  // Index of a room in the player ship's list, or the list size if the room is absent.
  const auto indexOf = [&](const Room* room) {
    const auto& rooms = game->mPlayerShip.interior().rooms();
    std::size_t i = 0;
    while (i < rooms.size() && rooms[i].get() != room) ++i;
    return i;
  };
  const std::size_t tvIndex = indexOf(tv);
  const std::size_t otherIndex = indexOf(other);

  auto loaded = CrewWorld::Load(CrewWorld::Save(*game));
  ASSERT_NE(loaded, nullptr);
  const auto& rooms = loaded->mPlayerShip.interior().rooms();
  ASSERT_LT(std::max(tvIndex, otherIndex), rooms.size());
  SocialPair* pair = loaded->mPlayer.socialPairOf(slots[0], slots[2]);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(rooms[tvIndex]->socialPair(), pair);
  EXPECT_EQ(rooms[otherIndex]->socialPair(), nullptr);
  auto* first = dynamic_cast<CrewMember*>(loaded->mPlayer.getCrewMember(slots[0]));
  ASSERT_NE(first, nullptr);
  // The first crew member is back in the TV's slot A activity and is socializing.
  EXPECT_EQ(first->socialActivity(), rooms[tvIndex]->mSocialSlotA);
  EXPECT_EQ(first->workState(), WorkState::Socializing);
}

}  // namespace
