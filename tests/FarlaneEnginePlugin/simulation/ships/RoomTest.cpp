/*
 * Tests how a ship room is built from its room type and how it behaves: its tasks, activities,
 * share and robot, its damage, dirt and wear, its costs and value, its weapon store, task
 * priorities, hull research, moving, crew socializing, and saving and loading. Each BuiltRoom test
 * gets a fresh RoomWorld, which makes rooms by kind and upgrade variant and holds the room types,
 * weapons and research they are built against. The two counting structs connect a callback to a
 * room or share signal and count its emissions, so a test can tell which signals a call raised and
 * how often.
 */
#include "simulation/ships/Room.h"

#include "../world/CrewWorldFixture.h"
#include "RoomFixture.h"
#include "simulation/crew/RoomRobot.h"
#include "support/ResearchedTechnologies.h"

#include <gtest/gtest.h>

#include "orvanta.pb.h"

using namespace Quill::FarlaneBase;
using namespace RoomTest;
using S = TaskState;

namespace {

// Counts the emissions of a room signal.
struct RoomSignalCount {
  // Binds the hit member to this counter and connects it, so every later emission of the signal
  // adds one to count; emissions before construction are not counted.
  explicit RoomSignalCount(Room::RoomSignal& signal) {
    callback.bind<&RoomSignalCount::hit>(this);
    callback.connect(signal);
  }
  void hit(Room*) { ++count; }
  int count = 0;
  Quill::QuillBase::Callback<void (*)(Room*)> callback;
};

// The same counting for a share's change signal, whose callback takes no room.
struct ShareCount {
  explicit ShareCount(RoomShare& share) {
    callback.bind<&ShareCount::hit>(this);
    callback.connect(share.mChangedSignal);
  }
  void hit() { ++count; }
  int count = 0;
  Quill::QuillBase::Callback<void (*)()> callback;
};

class BuiltRoom : public ::testing::Test {
protected:
  RoomWorld world;
};

// A task exists exactly where the type's task slot is filled, but a filled activity slot may still
// have no activity, so only at least one activity is required.
TEST_F(BuiltRoom, BuiltFromItsRoomTypeWithTasksActivitiesAndShare) {
  const RoomType& type = world.type(TempRooms::Kitchen);
  auto room = world.make(TempRooms::Kitchen);
  EXPECT_EQ(room->mKind, TempRooms::Kitchen);
  EXPECT_EQ(room->mLevel, 0);
  EXPECT_EQ(room->mWidth, type.mWidth);
  EXPECT_FLOAT_EQ(room->getPrice(), type.mPrice);
  EXPECT_FLOAT_EQ(room->mRepairRate, type.mRepairPrice);
  // Durability divides hit damage: a durability of 4 gives a factor of 0.25.
  EXPECT_FLOAT_EQ(room->mHitDamageFactor, 1.0f / type.mDurability);
  EXPECT_FLOAT_EQ(room->mAgeingRate, type.mAgeingRate);
  EXPECT_EQ(room->damage(), 0.0f);
  EXPECT_EQ(room->dirt(), 0.0f);
  for (int slot = 0; slot < Room::TaskSlots; ++slot) {
    const RoomTaskSlot& entry = type.mTasks[static_cast<std::size_t>(slot)];
    ASSERT_EQ(room->task(slot) != nullptr, !entry.empty()) << slot;
    if (!room->task(slot)) continue;
    EXPECT_EQ(room->task(slot)->mTaskType, entry.mTaskId);
    EXPECT_EQ(room->task(slot)->mOwnerContext.mRoom, room.get());
    EXPECT_FLOAT_EQ(room->task(slot)->mActivity->mLocalOffset[0], entry.mPlace.mPosition.x);
  }
  int activities = 0;
  for (int slot = 0; slot < Room::ActivitySlots; ++slot) {
    const RoomActivitySlot& entry = type.mActivities[static_cast<std::size_t>(slot)];
    if (entry.empty() || !room->activity(slot)) continue;
    ++activities;
    EXPECT_EQ(room->activity(slot)->mActivityId, entry.mActivity);
    EXPECT_EQ(room->activity(slot)->mOwnerContext.mRoom, room.get());
  }
  EXPECT_GT(activities, 0);
  EXPECT_TRUE(room->isSocialRoom());
  EXPECT_EQ(room->mSocialSlotA, room->activity(type.mSocialSlotA));
  EXPECT_EQ(room->mSocialSlotB, room->activity(type.mSocialSlotB));
  ASSERT_NE(room->share(), nullptr);
  EXPECT_FLOAT_EQ(room->share()->mContributions.mFoodCapacity, type.mStats.mFoodCapacity);
  EXPECT_EQ(room->robot(), nullptr);
  EXPECT_FALSE(room->mWeapon.present());
}

TEST_F(BuiltRoom, RoomsWithoutContributionsHaveNoShareAndBaysGetTheirRobot) {
  EXPECT_EQ(world.make(TempRooms::Canteen)->share(), nullptr);
  for (auto [kind, work] : {std::pair{TempRooms::RobobayClean, TempTask::CleanRoomTask},
                            std::pair{TempRooms::RobobayRepair, TempTask::RepairRoomTask}}) {
    auto room = world.make(kind);
    auto* robot = dynamic_cast<RoomRobot*>(room->robot());
    ASSERT_NE(robot, nullptr) << kind;
    EXPECT_EQ(robot->taskType(), work);
  }
}

// A negative repair adds damage: -0.9 gives 0.9, and a further -0.5 would reach 1.4 but stops at
// 1.0, which destroys the room. Each notifying call that changes the damage raises the change
// signal, while the share changes only when its factor drops to zero.
TEST_F(BuiltRoom, DamageToOneDestroysTheRoomOnce) {
  auto room = world.make(TempRooms::Kitchen);
  RoomSignalCount destroyed(room->mDestroyedSignal), changed(room->mChangedSignal);
  ShareCount share(*room->share());
  room->repair(-0.9f, true);
  EXPECT_EQ(destroyed.count, 0);
  room->repair(-0.5f, true);
  EXPECT_EQ(room->damage(), 1.0f);
  EXPECT_TRUE(room->destroyed());
  EXPECT_EQ(destroyed.count, 1);
  EXPECT_EQ(changed.count, 2);
  EXPECT_EQ(share.count, 1);
  EXPECT_EQ(room->share()->factor(), 0.0f);
  // Only the repair stays open on a wreck; cleaning and cooking are blocked, and every activity
  // loses its effect.
  EXPECT_EQ(taskOf(*room, TempTask::RepairRoomTask)->state(), S::ToDo) << "the repair stays offered";
  EXPECT_EQ(taskOf(*room, TempTask::CleanRoomTask)->state(), S::Blocked);
  EXPECT_EQ(taskOf(*room, TempTask::CookingTask)->state(), S::Blocked);
  for (int slot = 0; slot < Room::ActivitySlots; ++slot)
    if (room->activity(slot)) {
      EXPECT_EQ(room->activity(slot)->mEffectFactor, 0.0f);
    }

  // Already at full damage, so nothing changes and no signal is raised again.
  room->repair(-0.2f, true);
  EXPECT_EQ(destroyed.count, 1);
  EXPECT_EQ(changed.count, 2);
  EXPECT_EQ(share.count, 1);
}

TEST_F(BuiltRoom, RepairingADestroyedRoomReopensItsWork) {
  auto room = world.make(TempRooms::Kitchen);
  room->repair(-1.0f, false);
  RoomSignalCount repaired(room->mRepairedSignal);
  taskOf(*room, TempTask::RepairRoomTask)->setState(S::Working);
  room->repair(0.01f, false);
  EXPECT_NEAR(room->damage(), 0.99f, 1e-6f);
  EXPECT_EQ(repaired.count, 1);
  EXPECT_EQ(room->share()->factor(), 1.0f);
  EXPECT_EQ(taskOf(*room, TempTask::CleanRoomTask)->state(), S::ToDo);
  EXPECT_EQ(taskOf(*room, TempTask::CookingTask)->state(), S::ToDo);
  EXPECT_EQ(taskOf(*room, TempTask::RepairRoomTask)->state(), S::Working);
  for (int slot = 0; slot < Room::ActivitySlots; ++slot)
    if (room->activity(slot)) {
      EXPECT_EQ(room->activity(slot)->mEffectFactor, 1.0f);
    }
}

// Without notification the change signal stays silent, but the destroyed and repaired signals
// still fire: -2.0 clamps damage to 1.0 and 3.0 clamps it back to 0.0.
TEST_F(BuiltRoom, WithoutNotificationOnlyTheConditionSignalsAreRaised) {
  auto room = world.make(TempRooms::Cargo);
  RoomSignalCount changed(room->mChangedSignal), destroyed(room->mDestroyedSignal), repaired(room->mRepairedSignal);
  room->repair(-2.0f, false);
  room->changeDirt(0.5f, false);
  room->repair(3.0f, false);
  EXPECT_EQ(changed.count, 0);
  EXPECT_EQ(destroyed.count, 1);
  EXPECT_EQ(repaired.count, 1);
  EXPECT_EQ(room->damage(), 0.0f);
  EXPECT_EQ(room->dirt(), 0.5f);
}

// Both amounts are scaled by mWearRate: dirt 0.95 plus 1.0 × 0.2 would be 1.15 and stops at 1.0,
// then damage grows by 0.5 × 0.2 = 0.1. A call that leaves dirt and damage unchanged raises no
// change signal.
TEST_F(BuiltRoom, WearClampsAndRaisesTheChangeOnce) {
  auto room = world.make(TempRooms::Cargo);
  room->mWearRate = 0.2f;
  room->changeDirt(0.95f, false);
  RoomSignalCount changed(room->mChangedSignal);
  room->applyWear(0.0f, 1.0f);
  EXPECT_EQ(room->dirt(), 1.0f);
  EXPECT_EQ(room->damage(), 0.0f);
  EXPECT_EQ(changed.count, 1);
  room->applyWear(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(room->damage(), 0.1f);
  EXPECT_EQ(changed.count, 2);
  room->applyWear(0.0f, 1.0f);
  EXPECT_EQ(changed.count, 2) << "nothing changed";
}

// Before connectWearSignals, a wear emission leaves the room untouched. Afterwards, with a rate of
// 0.5, the emissions (0.1, 0.2) and (0.1, 0.0) add (0.1 + 0.1) × 0.5 = 0.1 damage and 0.2 × 0.5 =
// 0.1 dirt.
TEST_F(BuiltRoom, ActivitiesAndTasksWearTheirRoomOnceConnected) {
  auto room = world.make(TempRooms::Kitchen);
  room->mWearRate = 0.5f;
  CharacterActivity* activity = nullptr;
  for (int slot = 0; slot < Room::ActivitySlots && !activity; ++slot) activity = room->activity(slot);
  ASSERT_NE(activity, nullptr);
  activity->mWearSignal.emit(0.1f, 0.2f);
  EXPECT_EQ(room->damage(), 0.0f);
  room->connectWearSignals();
  activity->mWearSignal.emit(0.1f, 0.2f);
  taskOf(*room, TempTask::CookingTask)->mActivity->mWearSignal.emit(0.1f, 0.0f);
  EXPECT_FLOAT_EQ(room->damage(), 0.1f);
  EXPECT_FLOAT_EQ(room->dirt(), 0.1f);
}

TEST_F(BuiltRoom, CostsAndValue) {
  auto room = world.make(TempRooms::Cargo);
  room->repair(-0.4f, false);
  room->changeDirt(0.5f, false);
  // A negative amount charges for all present damage (0.4 of the rate); a positive amount is
  // charged as given, even beyond the damage present.
  EXPECT_FLOAT_EQ(room->getRepairCost(-1.0f), room->mRepairRate * 0.4f);
  EXPECT_FLOAT_EQ(room->getRepairCost(1.0f), room->mRepairRate);
  EXPECT_FLOAT_EQ(room->getCleaningCost(-1.0f), room->mCleaningRate * 0.5f);
  EXPECT_FLOAT_EQ(room->getValue(), room->mPrice - room->mRepairRate * 0.4f - room->mCleaningRate * 0.5f);
  RoomSignalCount changed(room->mChangedSignal);
  // Cleaning returns what it cost, clears the dirt and raises one change signal.
  EXPECT_FLOAT_EQ(room->clean(), room->mCleaningRate * 0.5f);
  EXPECT_EQ(room->dirt(), 0.0f);
  EXPECT_EQ(changed.count, 1);
}

TEST_F(BuiltRoom, WeaponRoomsStoreAmmunitionWithinTheirCapacity) {
  auto room = world.make(TempRooms::Turret);
  ASSERT_TRUE(room->mWeapon.present());
  const WeaponDefinition expected = world.weapons.resolveRoomWeapon(world.type(TempRooms::Turret).mWeapon);
  EXPECT_EQ(room->mWeapon.mKind, expected.mKind);
  const int perShot = expected.mProjectile.mAmmunitionPerShot;
  const int capacity = expected.capacity();
  // Needed so one shot fired from a full store still leaves some ammunition.
  ASSERT_GT(capacity, perShot);
  Room::RoomSignal storage;
  RoomSignalCount stored(storage);
  room->mStorageSignal = &storage;
  EXPECT_EQ(room->getStorageCapacity(), capacity);
  // Each store call raises the storage signal, even when clamping empties or caps it: 3 then -5
  // leaves 0, and capacity + 50 stops at capacity.
  room->addStoredAmount(3);
  room->addStoredAmount(-5);
  EXPECT_EQ(room->mWeapon.mStoredAmmunition, 0);
  room->addStoredAmount(capacity + 50);
  EXPECT_EQ(room->mWeapon.mStoredAmmunition, capacity);
  room->removeStoredAmount(perShot);
  EXPECT_EQ(room->mWeapon.mStoredAmmunition, capacity - perShot);
  EXPECT_EQ(stored.count, 4);
  // Stored ammunition is worth its shots at their price.
  const float shots = static_cast<float>(capacity - perShot) / static_cast<float>(perShot);
  // For example, a capacity of 10 at 2 per shot leaves 8 after one shot, so the value adds 4 shots
  // at the listed price.
  EXPECT_FLOAT_EQ(room->getValue(), room->mPrice + shots * static_cast<float>(expected.mProjectile.mListedValue));
}

// A room without a weapon stores according to its share's ammunition capacity, which drops to zero
// once the room is destroyed; with no weapon data, ammunition cannot be stored at all.
TEST_F(BuiltRoom, StorageOfOtherRoomsFollowsTheirShare) {
  auto cargo = world.make(TempRooms::Cargo);
  EXPECT_EQ(world.make(TempRooms::Canteen)->getStorageCapacity(), 0);
  ASSERT_NE(cargo->share(), nullptr);
  cargo->share()->mContributions.mAmmunitionCapacity = 7;
  EXPECT_EQ(cargo->getStorageCapacity(), 7);
  cargo->repair(-1.0f, false);
  EXPECT_EQ(cargo->getStorageCapacity(), 0);
  cargo->addStoredAmount(5);
  EXPECT_EQ(cargo->mWeapon.mStoredAmmunition, 0) << "no weapon data, nothing stored";
}

TEST_F(BuiltRoom, PrioritizedTasksByType) {
  auto room = world.make(TempRooms::Kitchen);
  EXPECT_FALSE(room->isTaskPrioritized(TempTask::RepairRoomTask));
  room->setTaskPrioritized(true, TempTask::RepairRoomTask);
  EXPECT_TRUE(room->isTaskPrioritized(TempTask::RepairRoomTask));
  EXPECT_FALSE(room->isTaskPrioritized(TempTask::CleanRoomTask));
  // Asking about a task type the room does not have answers false rather than failing.
  EXPECT_FALSE(room->isTaskPrioritized(TempTask::HackingTask)) << "no such task";
}

// Variant 2 keeps its own ageing rate until hull research is done. After that it ages at half the
// base variant's rate and its hit damage factor is doubled against the base durability, for
// example 2 / 4 = 0.5. Kinds without a hull variant keep their type's rate.
TEST_F(BuiltRoom, HullResearchHalvesAgeingFromTheBaseVariant) {
  const RoomType& base = world.type(TempRooms::Cargo);
  EXPECT_FLOAT_EQ(world.make(TempRooms::Cargo, 2)->mAgeingRate, world.type(TempRooms::Cargo, 2).mAgeingRate);
  OrvantaTest::researchTechnologies(world.researched, {Room::HullTechnology});
  auto cargo = world.make(TempRooms::Cargo, 2);
  EXPECT_FLOAT_EQ(cargo->mAgeingRate, 0.5f * base.mAgeingRate);
  EXPECT_FLOAT_EQ(cargo->mHitDamageFactor, 2.0f / base.mDurability);
  auto kitchen = world.make(TempRooms::Kitchen);
  EXPECT_FLOAT_EQ(kitchen->mAgeingRate, world.type(TempRooms::Kitchen).mAgeingRate) << "no hull variant of this kind";
}

// Setting the grid place alone does nothing; refreshPositions moves the task activities to column
// 4, row 2 and sets the idle robot to work.
TEST_F(BuiltRoom, MovingPutsActivitiesOnTheRoomAndTheRobotBackToWork) {
  auto bay = world.make(TempRooms::RobobayClean);
  auto* robot = static_cast<RoomRobot*>(bay->robot());
  ASSERT_NE(robot->state(), RoomRobot::State::Working);
  bay->mColumn = 4;
  bay->mRow = 2;
  bay->refreshPositions();
  EXPECT_EQ(robot->state(), RoomRobot::State::Working);
  EXPECT_EQ(taskOf(*bay, TempTask::CleanRoomTask)->mActivity->mGridPosition[0], 4.0f);
  EXPECT_EQ(taskOf(*bay, TempTask::CleanRoomTask)->mActivity->mGridPosition[1], 2.0f);
}

// The pair is found by the two employed slots, and its first member must be a, because the room
// gives slot A to the pair's first member and slot B to its second.
TEST(RoomSocializing, CrewPairTakesTheSocialSlotsUntilAborted) {
  auto game = CrewWorldTest::CrewWorld::NewGame();
  Room* room = CrewWorldTest::CrewWorld::Place(*game, TempRooms::Kitchen);
  ASSERT_NE(room, nullptr);
  const auto hire = [&](std::uint32_t seed) -> CrewMember& {
    return CrewWorldTest::CrewWorld::Hire(*game, CrewWorldTest::CrewWorld::Applicant(
        *game, seed, 2, TempSkills::CookingSkill, TempSkills::CleaningSkill, TempSkills::RepairingSkill));
  };
  CrewMember& a = hire(71);
  CrewMember& b = hire(72);
  const std::vector<std::int32_t> slots = game->mPlayer.getEmployedSlots();
  ASSERT_EQ(slots.size(), 2u);
  SocialPair* pair = game->mPlayer.socialPairOf(slots[0], slots[1]);
  ASSERT_NE(pair, nullptr);
  ASSERT_EQ(pair->mFirst, &a);
  const WorkState::Enum shiftState = b.workState();
  ASSERT_NE(shiftState, WorkState::SocializingEnded);

  // The pair takes the room's socializing factor, and both members leave their shift work to
  // socialize.
  room->startSocializing(pair);
  EXPECT_EQ(pair->mSocializingFactor, room->mSocializingFactor);
  EXPECT_EQ(room->socialPair(), pair);
  EXPECT_EQ(a.socialActivity(), room->mSocialSlotA);
  EXPECT_EQ(b.socialActivity(), room->mSocialSlotB);
  EXPECT_TRUE(room->mSocialSlotA->mOpenEnded);
  EXPECT_EQ(a.workState(), WorkState::Socializing);
  EXPECT_EQ(b.workState(), WorkState::Socializing);

  // Aborting clears the factor, the pair and both activities, returns each member to the state its
  // shift asks for, and closes the open-ended slots.
  room->abortSocializing();
  EXPECT_EQ(pair->mSocializingFactor, 0.0f);
  EXPECT_EQ(room->socialPair(), nullptr);
  EXPECT_EQ(a.socialActivity(), nullptr);
  EXPECT_EQ(b.socialActivity(), nullptr);
  EXPECT_EQ(b.workState(), shiftState) << "back to what the shift asks";
  EXPECT_FALSE(room->mSocialSlotB->mOpenEnded);

  // Nobody left: only the slots are reset, and a member's ended socializing stays as it is.
  a.setWorkStateValue(WorkState::SocializingEnded);
  room->abortSocializing();
  EXPECT_EQ(a.workState(), WorkState::SocializingEnded);
}

// The record goes through the wire format and back, so only what the record actually serializes
// reaches the copy, which is made from the record's own kind and variant. The cleaning task comes
// back blocked because the loaded damage destroys the room.
TEST_F(BuiltRoom, SaveAndLoadRestoreConditionFlagsAndStore) {
  auto room = world.make(TempRooms::TorpedoBay);
  room->mColumn = 3;
  room->mRow = 1;
  room->repair(-1.0f, false);
  room->changeDirt(0.25f, false);
  room->setTaskPrioritized(true, TempTask::CleanRoomTask);
  room->mOptionFlags = Room::ClosedToPassengers;
  room->mUniqueId = 17;
  room->addStoredAmount(9);
  OrvantaPB::Room record;
  room->save(record);
  EXPECT_EQ(record.room_kind(), TempRooms::TorpedoBay);
  EXPECT_EQ(record.upgrade_variant(), 0);
  EXPECT_FALSE(record.has_robot());
  OrvantaPB::Room reread;
  ASSERT_TRUE(reread.ParseFromString(record.SerializeAsString()));

  auto copy = world.make(reread.room_kind(), reread.upgrade_variant());
  copy->load(reread);
  EXPECT_EQ(copy->damage(), 1.0f);
  EXPECT_TRUE(copy->destroyed());
  EXPECT_EQ(taskOf(*copy, TempTask::CleanRoomTask)->state(), S::Blocked);
  EXPECT_FLOAT_EQ(copy->dirt(), 0.25f);
  EXPECT_TRUE(copy->isTaskPrioritized(TempTask::CleanRoomTask));
  EXPECT_FALSE(copy->isTaskPrioritized(TempTask::RepairRoomTask));
  EXPECT_EQ(copy->mOptionFlags, Room::ClosedToPassengers);
  EXPECT_EQ(copy->mUniqueId, 17u);
  EXPECT_EQ(copy->mWeapon.mStoredAmmunition, 9);
}

// With one option field cleared, the flag set is incomplete and load ignores it, so the
// prioritized repair does not come back. The robot's Approaching state is restored either way, and
// a room without weapon data writes no stored amount.
TEST_F(BuiltRoom, LoadTakesFlagsOnlyFromACompleteSetAndRestoresTheRobot) {
  auto bay = world.make(TempRooms::RobobayRepair);
  static_cast<RoomRobot*>(bay->robot())->switchState(RoomRobot::State::Approaching);
  bay->setTaskPrioritized(true, TempTask::RepairRoomTask);
  OrvantaPB::Room record;
  bay->save(record);
  EXPECT_FALSE(record.has_stored_amount()) << "no weapon data";
  record.clear_room_option_2();

  auto copy = world.make(TempRooms::RobobayRepair);
  copy->load(record);
  EXPECT_EQ(static_cast<RoomRobot*>(copy->robot())->state(), RoomRobot::State::Approaching);
  EXPECT_FALSE(copy->isTaskPrioritized(TempTask::RepairRoomTask));
  EXPECT_EQ(copy->damage(), 0.0f);
}

}  // namespace
