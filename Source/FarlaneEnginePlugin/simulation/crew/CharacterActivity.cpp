/*
 * Builds activity instances from an ActivityDefinition and runs them for the characters taking
 * part. A factory from the creators list allocates an activity, copies the definition's values
 * into it and, for supply kinds, connects it to a ship's supply signal. Participants join and
 * leave in order; the first one present leads, and each change of leader emits the finished and
 * started signals. Each update emits wear and dirt for the elapsed time and counts the remaining
 * time down. Supply activities also draw from the ship and end at once while it reports none.
 */
#include "simulation/crew/CharacterActivity.h"

#include "framework/QuillLog.h"

#include <algorithm>

namespace Quill::FarlaneBase {

using Quill::QuillBase::LogLevel;
using Quill::QuillBase::quillLog;

CharacterActivity::~CharacterActivity() = default;

void CharacterActivity::initFromDefinition(const ActivityDefinition& definition) {
  // Room is reserved for the effects already held plus each definition effect with a need set;
  // pairs whose needId is NoId are skipped in both loops.
  std::size_t effects = mNeedEffects.size();
  for (const NeedEffectPair& pair : definition.mNeedEffects)
    if (pair.needId != NoId) ++effects;
  mNeedEffects.reserve(effects);
  for (const NeedEffectPair& pair : definition.mNeedEffects)
    if (pair.needId != NoId) mNeedEffects.push_back(NeedEffect{static_cast<std::uint32_t>(pair.needId), pair.rate, 1.0f});
  mDefinition = &definition;
  mActivityId = definition.mId;
  mWearRate = definition.mWearRate;
  mDirtRate = definition.mDirtRate;
  mTrainingRate = definition.mTrainingRate;
  mNeedRateFactor = definition.mNeedRateFactor;
  mDuration = definition.mDuration;
  mRemainingTime = definition.mDuration;
  // The name points into the definition's own string, so the definition must outlive the activity,
  // as mDefinition already assumes.
  mName = definition.mName.c_str();
  mFacing = definition.mFacing;
  std::copy(std::begin(definition.mLocalOffset), std::end(definition.mLocalOffset), mLocalOffset);
  mAnchorPartName = definition.mAnchorPartName;
  mAnimationSet = definition.mAnimationSet;
  std::copy(std::begin(definition.mPropPartNames), std::end(definition.mPropPartNames), mPropPartNames);
  std::copy(std::begin(definition.mRoomPartNames), std::end(definition.mRoomPartNames), mRoomPartNames);
  std::copy(std::begin(definition.mExtraPartNamesA), std::end(definition.mExtraPartNamesA), mExtraPartNamesA);
  std::copy(std::begin(definition.mExtraPartNamesB), std::end(definition.mExtraPartNamesB), mExtraPartNamesB);
  std::copy(std::begin(definition.mSkillPairs), std::end(definition.mSkillPairs), mSkillPairs);
  // With no leader, the first addParticipant makes its character leader and starts the activity.
  mLeader = nullptr;
}

void CharacterActivity::setEffectFactor(float factor) {
  mEffectFactor = factor;
  for (NeedEffect& effect : mNeedEffects) effect.mMultiplier = factor;
}

void CharacterActivity::start() {
  // An open-ended activity counts down from OpenEndedTime instead of the definition's duration.
  mRemainingTime = mOpenEnded ? OpenEndedTime : mDuration;
  mStartedSignal.emit(mDefinition);
}

void CharacterActivity::stop() { mFinishedSignal.emit(mDefinition); }

void CharacterActivity::abort() {
  // A null leader leaves the list untouched. Otherwise its removal emits finished and may promote
  // the next participant, before this stop emits finished again.
  removeParticipant(mLeader);
  stop();
}

bool CharacterActivity::hasParticipant(const NeedSystem* needSystem) const {
  return getParticipantIndex(needSystem) >= 0;
}

std::int32_t CharacterActivity::getParticipantIndex(const NeedSystem* needSystem) const {
  auto it = std::find(mParticipants.begin(), mParticipants.end(), needSystem);
  return it == mParticipants.end() ? -1 : static_cast<std::int32_t>(it - mParticipants.begin());
}

void CharacterActivity::addParticipant(NeedSystem* needSystem) {
  // Null and repeated characters are ignored; only joining a leaderless activity starts it.
  if (needSystem == nullptr || hasParticipant(needSystem)) return;
  mParticipants.push_back(needSystem);
  if (mLeader == nullptr) {
    mLeader = needSystem;
    start();
  }
}

void CharacterActivity::removeParticipant(NeedSystem* needSystem) {
  auto it = std::find(mParticipants.begin(), mParticipants.end(), needSystem);
  if (needSystem != nullptr && it != mParticipants.end()) {
    mParticipants.erase(it);
    if (mLeader == needSystem) {
      mLeader = nullptr;
      stop();
    }
  }
  // The finished handlers may have queued or removed characters; whoever is first now leads.
  if (mLeader == nullptr && !mParticipants.empty()) {
    mLeader = mParticipants.front();
    start();
  }
}

void CharacterActivity::update(float dt, float wearFactor, float dirtFactor) {
  const float damage = mWearRate * wearFactor;
  const float dirt = mDirtRate * dirtFactor;
  // Example: wear rate 0.5, wear factor 2 and dt 0.1 give damage 1.0, emitted as 0.1. No signal
  // goes out when both rates come to zero.
  if (damage != 0.0f || dirt != 0.0f) mWearSignal.emit(damage * dt, dirt * dt);
  // The time may go below zero; this method does not end the activity itself.
  mRemainingTime -= dt;
}

SupplyActivity::SupplyActivity(ShipSupply::Enum supply) : mSupply(supply) {
  mAvailable = false;  // the ship's first report decides
  // The callback is bound here once; connectSupply only changes which ship signal it listens to.
  mSupplyCallback.bind<&SupplyActivity::onSupplyChanged>(this);
}

SupplyActivity::~SupplyActivity() { mSupplyCallback.disconnectAll(); }

void SupplyActivity::connectSupply(ActivitySupplyShip* ship) {
  // Dropping the old connection first keeps at most one ship connected; a null ship leaves the
  // activity unavailable for good.
  mSupplyCallback.disconnectAll();
  mShip = ship;
  if (ship) mSupplyCallback.connect(ship->suppliesSignal(mSupply));
}

// Any positive supply makes the activity available; the maximum plays no part.
void SupplyActivity::onSupplyChanged(float value, float /*maximum*/) { mAvailable = value > 0.0f; }

void SupplyActivity::update(float dt, float wearFactor, float dirtFactor) {
  if (!mAvailable || mShip == nullptr) {
    mRemainingTime = 0.0f;  // the leader leaves at once
    return;
  }
  CharacterActivity::update(dt, wearFactor, dirtFactor);
  // Draws ConsumptionPerDay times dt from the ship only while the supply last reported positive.
  mShip->changeSupplies(mSupply, -ConsumptionPerDay * dt);
}

ActivityCreators CharacterActivityCreators::creators() {
  // Each factory gets this object as its context pointer; the plain and fetch factories ignore it.
  return ActivityCreators{
      ActivityFactory(&CreateActivity, this),
      ActivityFactory(&CreateGetHealingActivity, this),
      ActivityFactory(&CreateGetCookedFoodActivity, this),
      ActivityFactory(&CreateFetchAmmoActivity, this),
      ActivityFactory(&CreateFetchAmmoActivityAmmoFetch, this),
  };
}

CharacterActivity* CharacterActivityCreators::CreateActivity(void*, const ActivityDefinition& definition,
                                                             const TaskOwnerContext& context) {
  auto* activity = new CharacterActivity();
  activity->initFromDefinition(definition);
  activity->mOwnerContext = context;
  return activity;
}

namespace {

template <class Activity>
CharacterActivity* createSupplyActivity(void* creators, const ActivityDefinition& definition,
                                        const TaskOwnerContext& context) {
  auto* activity = new Activity();
  activity->mOwnerContext = context;
  activity->initFromDefinition(definition);
  const auto* self = static_cast<const CharacterActivityCreators*>(creators);
  // A null creators pointer or a failed lookup leaves the activity without a ship, so its update
  // ends it at once.
  ActivitySupplyShip* ship = self ? self->mSupplyShipLookup(context) : nullptr;
  if (ship == nullptr)
    quillLog(LogLevel::Warning, "activity %s has no ship to take supplies from; it stays unavailable",
             activity->name());
  activity->connectSupply(ship);
  return activity;
}

template <class Activity>
CharacterActivity* createFetchActivity(const ActivityDefinition& definition, const TaskOwnerContext& context) {
  auto* activity = new Activity();
  activity->mOwnerContext = context;
  activity->initFromDefinition(definition);
  return activity;
}

}  // namespace

CharacterActivity* CharacterActivityCreators::CreateGetHealingActivity(void* creators, const ActivityDefinition& definition,
                                                                       const TaskOwnerContext& context) {
  return createSupplyActivity<GetHealingActivity>(creators, definition, context);
}

CharacterActivity* CharacterActivityCreators::CreateGetCookedFoodActivity(void* creators,
                                                                          const ActivityDefinition& definition,
                                                                          const TaskOwnerContext& context) {
  return createSupplyActivity<GetCookedFoodActivity>(creators, definition, context);
}

CharacterActivity* CharacterActivityCreators::CreateFetchAmmoActivity(void*, const ActivityDefinition& definition,
                                                                      const TaskOwnerContext& context) {
  return createFetchActivity<FetchAmmoActivity>(definition, context);
}

CharacterActivity* CharacterActivityCreators::CreateFetchAmmoActivityAmmoFetch(void*, const ActivityDefinition& definition,
                                                                               const TaskOwnerContext& context) {
  return createFetchActivity<FetchAmmoActivityAmmoFetch>(definition, context);
}

}  // namespace Quill::FarlaneBase
