#pragma once
// An installed room of a ship: its tasks, activities and robot built from its room type, its
// condition (damage, dirt) with the destroyed and repaired transitions, its stored ammunition,
// its contribution to the ship and the pair that socializes in it.

#include "framework/Signal.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/Task.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/spacefight/WeaponTable.h"

#include <array>
#include <cstdint>
#include <memory>

namespace OrvantaPB {
class Room;
class RoomRobot;
}  // namespace OrvantaPB

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class SpaceShipCatalogue;
class TaskCatalogue;

// The room's share in its ship's values; the ship sums the contributions times the factor.
class RoomShare {
public:
  explicit RoomShare(const RoomStats& contributions) : mContributions(contributions) {}
  static bool hasAny(const RoomStats& contributions) { return !(contributions == RoomStats{}); }

  // Raises the changed signal only when the factor really changes.
  void setFactor(float factor);
  float factor() const { return mFactor; }
  int passengerSeats() const { return static_cast<int>(static_cast<float>(mContributions.mPassengerSeats) * mFactor); }
  int storage() const { return static_cast<int>(static_cast<float>(mContributions.mAmmunitionCapacity) * mFactor); }

  Quill::QuillBase::Signal<void (*)()> mChangedSignal;
  RoomStats mContributions;

private:
  float mFactor = 1.0f;
};

// What the room needs of its bay robot (cleaning or repair).
class RoomRobotPart {
public:
  virtual ~RoomRobotPart() = default;
  // The bay moved: re-plan from where the robot is now.
  virtual void resumeWorking() = 0;
  virtual void save(OrvantaPB::RoomRobot& record) const = 0;
  virtual void load(const OrvantaPB::RoomRobot& record) = 0;
};

// What the room needs of a crew member that socializes in it.
class SocialMember {
public:
  virtual void setSocialActivity(CharacterActivity* activity) = 0;
  // Through the crew member's work-state change, with its signal.
  virtual void setWorkState(std::int32_t state) = 0;
  // The value only, without the signal.
  virtual void setWorkStateValue(std::int32_t state) = 0;
  // Back to what the current shift asks.
  virtual void resumeShift() = 0;

protected:
  ~SocialMember() = default;
};

// Owned by the player's crew relationships; the room writes the factor.
struct SocialPair {
  SocialMember* mFirst = nullptr;
  SocialMember* mSecond = nullptr;
  float mSocializingFactor = 0.0f;
};

using RoomRobotFactory = Quill::QuillBase::Delegate<RoomRobotPart* (*)(const TaskOwnerContext&, std::int32_t kind)>;
using HullResearchLookup = Quill::QuillBase::Delegate<bool (*)(const TaskOwnerContext&)>;

// The world's tables and makers a room is built from.
struct RoomServices {
  const TaskCatalogue* mTasks = nullptr;
  const ActivityCatalogue* mActivities = nullptr;
  const SpaceShipCatalogue* mShips = nullptr;  // for the hull research values
  const WeaponTable* mWeapons = nullptr;
  RoomRobotFactory mRobots;
  HullResearchLookup mHullResearched;
};

class Room {
public:
  static constexpr int TaskSlots = 4;
  static constexpr int ActivitySlots = 8;
  static constexpr std::int32_t HullTechnology = 5;
  // The player's closing switches of mOptionFlags: the need systems of that group of characters
  // pass over the room's activities.
  static constexpr std::int32_t ClosedToCrew = 1;
  static constexpr std::int32_t ClosedToPassengers = 2;

  using RoomSignal = Quill::QuillBase::Signal<void (*)(Room*)>;
  using WeaponFiredSignal = Quill::QuillBase::Signal<void (*)(const WeaponDefinition&, float speed)>;
  using WearCallback = Quill::QuillBase::Callback<void (*)(float damage, float dirt)>;

  // The context's room is replaced by this room.
  Room(const RoomType& type, const RoomServices& services, const TaskOwnerContext& context);
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  // Damage -= amount (negative damages), clamped to 0..1, with the destroyed and repaired
  // transitions; the changed signal only with notify.
  void repair(float amount, bool notify);
  void changeDirt(float delta, bool notify);
  // Characters at the room's activities and tasks wear it down by the room's wear rate.
  void applyWear(float damageShare, float dirtShare);
  // Returns what the cleaning costs and leaves the room clean.
  float clean();
  // Below 0: the room's current value.
  float getRepairCost(float damage) const;
  float getCleaningCost(float dirt) const;
  float getPrice() const { return mPrice; }
  float getValue() const;
  int getStorageCapacity() const;
  void addStoredAmount(int amount);
  void removeStoredAmount(int amount) { addStoredAmount(-amount); }

  bool isTaskPrioritized(std::int32_t taskType) const;
  void setTaskPrioritized(bool value, std::int32_t taskType);

  bool isSocialRoom() const { return mSocializingFactor > 0.0f; }
  void startSocializing(SocialPair* pair);
  void abortSocializing();

  void connectWearSignals();
  void refreshPositions();
  void setAim(CatalogueVec2 point, float value) {
    mAimPoint = point;
    mAimValue = value;
  }
  void applyHullResearch();

  // The room's own fields of its save record (kind, place, condition, robot, flags, id, stored
  // ammunition, level); the interior writes the social pair's crew slots.
  void save(OrvantaPB::Room& record) const;
  // Restores a record onto a room just built from the record's kind and level.
  void load(const OrvantaPB::Room& record);

  float damage() const { return mDamage; }
  float dirt() const { return mDirt; }
  bool destroyed() const { return mDamage >= 1.0f; }
  Task* task(int slot) const { return mTasks[static_cast<std::size_t>(slot)].get(); }
  CharacterActivity* activity(int slot) const { return mActivities[static_cast<std::size_t>(slot)].get(); }
  RoomRobotPart* robot() const { return mRobot.get(); }
  RoomShare* share() const { return mShare.get(); }
  const std::shared_ptr<RoomShare>& shareHandle() const { return mShare; }
  SocialPair* socialPair() const { return mSocialPair; }
  const TaskOwnerContext& ownerContext() const { return mOwnerContext; }

  WeaponFiredSignal mWeaponFiredSignal;
  RoomSignal mChangedSignal;
  RoomSignal mDestroyedSignal;
  RoomSignal mRepairedSignal;
  RoomSignal* mStorageSignal = nullptr;  // the ship's ammunition signal, set when it adds the room
  std::int32_t mPlacementClass = 0;
  std::int32_t mKind = 0;
  std::int32_t mLevel = NoId;
  std::int32_t mUnlockingTechnology = NoId;
  const char* mPrefab = "";
  const char* mName = "";
  std::int32_t mNameTextId = 0;
  std::int32_t mWidth = 1;
  std::int32_t mColumn = 0;
  std::int32_t mRow = 0;
  float mPrice = 0.0f;
  float mRepairRate = 0.0f;
  float mCleaningRate = 0.0f;
  float mAgeingRate = 0.0f;
  float mWearRate = 0.0f;
  bool mFixed = false;
  float mHitDamageFactor = 1.0f;
  std::int32_t mOptionFlags = 0;
  std::uint32_t mUniqueId = 0;
  WeaponDefinition mWeapon;  // kind 9999: no weapon data, no ammunition
  CatalogueVec2 mAimPoint;
  float mAimValue = 0.0f;
  float mOperatingSpeed = 1.0f;
  bool mRemoved = false;
  float mSocializingFactor = 0.0f;
  CharacterActivity* mSocialSlotA = nullptr;
  CharacterActivity* mSocialSlotB = nullptr;

private:
  void initFromRoomType(const RoomType& type, const RoomServices& services, const TaskOwnerContext& context);
  void setActivitiesFactor(float factor);
  template <class F> void forEachActivity(F f) const;

  std::array<std::unique_ptr<Task>, TaskSlots> mTasks;
  std::array<std::unique_ptr<CharacterActivity>, ActivitySlots> mActivities;
  WearCallback mWearCallback;
  float mDamage = 0.0f;
  float mDirt = 0.0f;
  TaskOwnerContext mOwnerContext;
  const SpaceShipCatalogue* mShipCatalogue = nullptr;
  std::unique_ptr<RoomRobotPart> mRobot;
  SocialPair* mSocialPair = nullptr;
  std::shared_ptr<RoomShare> mShare;
};

}  // namespace Quill::FarlaneBase
