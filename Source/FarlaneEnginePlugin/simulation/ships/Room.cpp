/*
 * Builds a ship room from its catalogue type and runs its state: damage and dirt held in [0, 1],
 * the tasks, activities, robot and shared stats it owns, and a social pair using its two social
 * activities. initFromRoomType copies the type's figures and points the owner context at this room
 * before any factory sees it, then fills the slots; connectWearSignals and refreshPositions act on
 * whatever the slots hold. Reaching or leaving full damage switches the non-repair tasks, the
 * activities' effect and the share's factor, and emits the destroyed or repaired signal.
 */
#include "simulation/ships/Room.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/ships/SpaceShipCatalogue.h"

#include <algorithm>

namespace Quill::FarlaneBase {

using Quill::QuillBase::LogLevel;
using Quill::QuillBase::quillLog;

// Listeners hear only of a real change.
void RoomShare::setFactor(float factor) {
  if (mFactor == factor) return;
  mFactor = factor;
  mChangedSignal.emit();
}

namespace {

void placeActivity(CharacterActivity& activity, const RoomPlace& place) {
  activity.mLocalOffset[0] = place.mPosition.x;
  activity.mLocalOffset[1] = place.mPosition.y;
  activity.mLocalOffset[2] = place.mPosition.z;
  // Without a rotation in the place, the activity keeps its own facing.
  if (place.mHasRotation) activity.mFacing = place.mRotation;
}

}  // namespace

Room::Room(const RoomType& type, const RoomServices& services, const TaskOwnerContext& context) {
  initFromRoomType(type, services, context);
}

Room::~Room() {
  // Owned parts are released in this order, tasks first, rather than in member destruction order.
  for (auto& task : mTasks) task.reset();
  for (auto& activity : mActivities) activity.reset();
  mRobot.reset();
  mShare.reset();
}

void Room::initFromRoomType(const RoomType& type, const RoomServices& services, const TaskOwnerContext& context) {
  mPlacementClass = type.mPlacementFlag;
  mKind = type.mKind;
  mLevel = type.mLevel;
  mUnlockingTechnology = type.mRequiredTechnology;
  mPrefab = type.mPrefab.c_str();
  mName = type.mBrandName;
  mNameTextId = type.mNameTextId;
  mWidth = type.mWidth;
  mPrice = type.mPrice;
  mRepairRate = type.mRepairPrice;
  mCleaningRate = type.mCleaningPrice;
  // A weapon the type names but that cannot be resolved, also when no weapon service is given, is
  // logged and leaves the room unarmed.
  if (type.mWeapon.present()) {
    if (services.mWeapons) mWeapon = services.mWeapons->resolveRoomWeapon(type.mWeapon);
    if (!mWeapon.present()) quillLog(LogLevel::Error, "room kind %d: its weapon is not in the weapon table", mKind);
  }
  mWearRate = type.mWearRate;
  mFixed = type.mFixed;
  mSocializingFactor = type.mSocialFactor;
  mAgeingRate = type.mAgeingRate;
  mHitDamageFactor = 1.0f / type.mDurability;
  mOwnerContext = context;
  // This is set before the hull check and every factory below, so each gets a context naming this
  // room.
  mOwnerContext.mRoom = this;
  mShipCatalogue = services.mShips;
  // This must follow the copies above, because it overrides the ageing rate and hit-damage factor
  // just set.
  if (services.mHullResearched(mOwnerContext)) applyHullResearch();

  if (RoomShare::hasAny(type.mStats)) mShare = std::make_shared<RoomShare>(type.mStats);

  // Without either catalogue no slot is filled, but the robot below is still made.
  if (!services.mTasks || !services.mActivities) {
    quillLog(LogLevel::Error, "room kind %d built without the crew catalogues: no tasks or activities", mKind);
  } else {
    for (int slot = 0; slot < TaskSlots; ++slot) {
      const RoomTaskSlot& entry = type.mTasks[static_cast<std::size_t>(slot)];
      if (entry.empty()) continue;
      const TaskDefinition& definition = services.mTasks->task(entry.mTaskId);
      // A task without a factory leaves its slot empty, as does a factory that answers null.
      if (!definition.mFactory) {
        quillLog(LogLevel::Error, "room kind %d: no creator for task %d", mKind, entry.mTaskId);
        continue;
      }
      Task* task = definition.mFactory(definition, mOwnerContext);
      mTasks[static_cast<std::size_t>(slot)].reset(task);
      if (task && task->mActivity) {
        placeActivity(*task->mActivity, entry.mPlace);
        if (entry.mLinkName) task->mActivity->mAnchorPartName = entry.mLinkName;
        // The catalogue's activity definitions carry no animations; the worker plays its activity's set.
        task->mActivity->mAnimationSet = services.mActivities->animationSet(definition.mActivity.mId);
      }
    }
    for (int slot = 0; slot < ActivitySlots; ++slot) {
      const RoomActivitySlot& entry = type.mActivities[static_cast<std::size_t>(slot)];
      if (entry.empty()) continue;
      const ActivityDefinition& definition = services.mActivities->activity(entry.mActivity);
      CharacterActivity* activity = definition.mFactory(definition, mOwnerContext);
      // A null activity leaves the slot empty, and that slot can then be no social slot.
      if (!activity) {
        quillLog(LogLevel::Error, "room kind %d: activity %d makes nothing", mKind, entry.mActivity);
        continue;
      }
      mActivities[static_cast<std::size_t>(slot)].reset(activity);
      placeActivity(*activity, entry.mPlace);
      // The entry's animation set replaces the definition's only when the entry names one.
      if (entry.mAnimationSet != NoId)
        activity->mAnimationSet = services.mActivities->animationSet(entry.mAnimationSet);
      if (slot == type.mSocialSlotA) mSocialSlotA = activity;
      if (slot == type.mSocialSlotB) mSocialSlotB = activity;
    }
  }

  if (type.mRobotType != 0) {
    mRobot.reset(services.mRobots(mOwnerContext, type.mRobotType));
    if (!mRobot) quillLog(LogLevel::Error, "room kind %d: no robot of kind %d could be made", mKind, type.mRobotType);
  }
}

// The slots own non-const activities, so callers may change them from this const method. Empty
// slots are skipped, and task activities are not visited.
template <class F> void Room::forEachActivity(F f) const {
  for (const auto& activity : mActivities)
    if (activity) f(*activity);
}

void Room::setActivitiesFactor(float factor) {
  forEachActivity([factor](CharacterActivity& activity) { activity.setEffectFactor(factor); });
}

void Room::repair(float amount, bool notify) {
  const float before = mDamage;
  // A negative amount adds damage, and 1 means destroyed. For example, damage 0.9 with
  // repair(-0.3) clamps to 1 and takes the first branch.
  mDamage = std::clamp(before - amount, 0.0f, 1.0f);
  // Only crossing into or out of 1 switches state; more damage at 1 or repairs below 1 do not.
  if (before < 1.0f && mDamage == 1.0f) {
    // Only the repair stays offered, so crews can bring the room back.
    for (auto& task : mTasks)
      if (task && task->mTaskType != TempTask::RepairRoomTask) task->setState(TaskState::Blocked);
    setActivitiesFactor(0.0f);
    if (mShare) mShare->setFactor(0.0f);
    mDestroyedSignal.emit(this);
  } else if (before == 1.0f && mDamage < 1.0f) {
    for (auto& task : mTasks)
      if (task && task->mTaskType != TempTask::RepairRoomTask) task->setState(TaskState::ToDo);
    setActivitiesFactor(1.0f);
    if (mShare) mShare->setFactor(1.0f);
    mRepairedSignal.emit(this);
  }
  if (notify && mDamage != before) mChangedSignal.emit(this);
}

void Room::changeDirt(float delta, bool notify) {
  const float before = mDirt;
  mDirt = std::clamp(before + delta, 0.0f, 1.0f);
  if (notify && mDirt != before) mChangedSignal.emit(this);
}

void Room::applyWear(float damageShare, float dirtShare) {
  const float damageBefore = mDamage;
  const float dirtBefore = mDirt;
  // Both run with notify off so one change signal covers both; the destroyed and repaired signals
  // inside repair still fire. For example, a wear rate of 0.01 and damageShare 2 add 0.02 damage.
  repair(-damageShare * mWearRate, false);
  changeDirt(dirtShare * mWearRate, false);
  if (mDamage != damageBefore || mDirt != dirtBefore) mChangedSignal.emit(this);
}

float Room::clean() {
  // Priced on the dirt before cleaning: rate 50 and dirt 0.4 cost 20. Dirt then goes to 0, since
  // it never exceeds 1.
  const float cost = mCleaningRate * mDirt;
  changeDirt(-1.0f, true);
  return cost;
}

// A negative argument prices the current damage; getCleaningCost treats dirt the same way.
float Room::getRepairCost(float damage) const { return mRepairRate * (damage < 0.0f ? mDamage : damage); }

float Room::getCleaningCost(float dirt) const { return mCleaningRate * (dirt < 0.0f ? mDirt : dirt); }

float Room::getValue() const {
  float ammunition = 0.0f;
  // Stored ammunition is worth what its shots cost (the projectile's listed value).
  const ProjectileDefinition& projectile = mWeapon.mProjectile;
  // For example, 30 stored, 3 per shot and value 5 add 50; a per-shot count of 0 adds nothing.
  if (mWeapon.present() && projectile.mAmmunitionPerShot > 0)
    ammunition = static_cast<float>(mWeapon.mStoredAmmunition) / static_cast<float>(projectile.mAmmunitionPerShot) *
                 static_cast<float>(projectile.mListedValue);
  return mPrice - getRepairCost(-1.0f) - getCleaningCost(-1.0f) + ammunition;
}

int Room::getStorageCapacity() const {
  // A weapon's capacity takes precedence over the shared stats' storage.
  if (mWeapon.present()) return mWeapon.capacity();
  return mShare ? mShare->storage() : 0;
}

void Room::addStoredAmount(int amount) {
  // The sum is taken in long long so it cannot overflow int, then clamped to [0, capacity], with a
  // negative capacity counting as 0.
  const long long wanted = static_cast<long long>(mWeapon.mStoredAmmunition) + amount;
  mWeapon.mStoredAmmunition = static_cast<int>(std::clamp<long long>(wanted, 0, std::max(mWeapon.capacity(), 0)));
  // The signal fires even when the clamp left the amount unchanged.
  if (mStorageSignal) mStorageSignal->emit(this);
}

bool Room::isTaskPrioritized(std::int32_t taskType) const {
  for (const auto& task : mTasks)
    if (task && task->mTaskType == taskType) return task->mPrioritized;
  return false;
}

void Room::setTaskPrioritized(bool value, std::int32_t taskType) {
  for (auto& task : mTasks)
    if (task && task->mTaskType == taskType) task->mPrioritized = value;
}

void Room::startSocializing(SocialPair* pair) {
  if (!pair) return;
  // The slots stay open-ended with no time left until abortSocializing closes them.
  pair->mSocializingFactor = mSocializingFactor;
  mSocialPair = pair;
  for (CharacterActivity* slot : {mSocialSlotA, mSocialSlotB}) {
    if (!slot) continue;
    slot->mOpenEnded = true;
    slot->mRemainingTime = 0.0f;
  }
  if (pair->mFirst) {
    // A missing social slot hands that member a null activity.
    pair->mFirst->setSocialActivity(mSocialSlotA);
    pair->mFirst->setWorkState(3);
  }
  if (pair->mSecond) {
    pair->mSecond->setSocialActivity(mSocialSlotB);
    pair->mSecond->setWorkState(3);
  }
}

void Room::abortSocializing() {
  if (mSocialPair) {
    mSocialPair->mSocializingFactor = 0.0f;
    for (SocialMember* member : {mSocialPair->mFirst, mSocialPair->mSecond}) {
      if (!member) continue;
      member->setSocialActivity(nullptr);
      member->setWorkStateValue(4);
      member->resumeShift();
    }
  }
  // The slots are closed even when no pair was set.
  mSocialPair = nullptr;
  for (CharacterActivity* slot : {mSocialSlotA, mSocialSlotB}) {
    if (!slot) continue;
    slot->mOpenEnded = false;
    slot->mRemainingTime = 0.0f;
  }
}

void Room::connectWearSignals() {
  // Only activities present at the call are connected, so call this after the slots are filled.
  mWearCallback.bind<&Room::applyWear>(this);
  forEachActivity([this](CharacterActivity& activity) { mWearCallback.connect(activity.mWearSignal); });
  for (auto& task : mTasks)
    if (task && task->mActivity) mWearCallback.connect(task->mActivity->mWearSignal);
}

void Room::refreshPositions() {
  auto place = [this](CharacterActivity& activity) {
    activity.mGridPosition[0] = static_cast<float>(mColumn);
    activity.mGridPosition[1] = static_cast<float>(mRow);
  };
  forEachActivity(place);
  for (auto& task : mTasks)
    if (task && task->mActivity) place(*task->mActivity);
  // Only the two robobay kinds restart their robot here.
  if ((mKind == TempRooms::RobobayClean || mKind == TempRooms::RobobayRepair) && mRobot) mRobot->resumeWorking();
}

void Room::applyHullResearch() {
  if (!mShipCatalogue) return;
  // The hull figures come from variant 0 of this kind, not from this room's own type.
  const RoomType* base = mShipCatalogue->getRoomType(mKind, 0);
  if (!base) return;
  bool hullVariant = false;
  for (int variant = 0; variant < SpaceShipCatalogue::VariantsPerKind; ++variant) {
    const RoomType* type = mShipCatalogue->getRoomType(mKind, variant);
    if (type && type->mRequiredTechnology == HullTechnology) hullVariant = true;
  }
  if (!hullVariant) return;
  // The room gets half the base ageing and double the base hit damage: base durability 4 gives 0.5
  // instead of 0.25.
  mAgeingRate = 0.5f * base->mAgeingRate;
  mHitDamageFactor = 2.0f / base->mDurability;
}

void Room::save(OrvantaPB::Room& record) const {
  record.set_room_kind(mKind);
  record.set_column(mColumn);
  record.set_row(mRow);
  record.set_damage(mDamage);
  record.set_dirt(mDirt);
  if (mRobot) mRobot->save(*record.mutable_robot());
  record.set_repair_prioritized(isTaskPrioritized(TempTask::RepairRoomTask));
  record.set_cleaning_prioritized(isTaskPrioritized(TempTask::CleanRoomTask));
  record.set_room_option_1((mOptionFlags & ClosedToCrew) != 0);
  record.set_room_option_2((mOptionFlags & ClosedToPassengers) != 0);
  record.set_room_id(mUniqueId);
  if (mWeapon.present()) record.set_stored_amount(mWeapon.mStoredAmmunition);
  // A level of NoId is saved as variant 0.
  record.set_upgrade_variant(mLevel == NoId ? 0 : mLevel);
}

void Room::load(const OrvantaPB::Room& record) {
  // Damage and dirt are added to the current values, so loading damage 1 into an undamaged room
  // blocks tasks and emits the destroyed signal. Dirt notifies, but damage does not.
  repair(-record.damage(), false);
  changeDirt(record.dirt(), true);
  if (mRobot) mRobot->load(record.robot());
  // Priorities and options load only when all four fields are present; otherwise the room keeps
  // its current ones.
  if (record.has_repair_prioritized() && record.has_cleaning_prioritized() && record.has_room_option_1() &&
      record.has_room_option_2()) {
    setTaskPrioritized(record.repair_prioritized(), TempTask::RepairRoomTask);
    setTaskPrioritized(record.cleaning_prioritized(), TempTask::CleanRoomTask);
    mOptionFlags = (record.room_option_1() ? ClosedToCrew : 0) | (record.room_option_2() ? ClosedToPassengers : 0);
  }
  if (record.has_room_id()) mUniqueId = record.room_id();
  // The saved amount is added to what is already stored, clamped to capacity.
  if (record.has_stored_amount()) addStoredAmount(record.stored_amount());
}

}  // namespace Quill::FarlaneBase
