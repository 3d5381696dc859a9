/*
 * Builds needs through factories kept in the catalogue's need definitions, and maintains each
 * need's level band. Creators binds one creator per need kind, and Load rebuilds a saved need
 * through the definition's creator. When the value leaves its band, changeLevel picks the new
 * level and the band around it, updates the morale modifier and calls the virtual onLevelChanged.
 * The sleep and food overrides add or remove their own health effect in the need host. Health
 * calls the death delegate at its top level, and the NeedWithHealthEffect destructor withdraws a
 * listed effect.
 */
#include "simulation/crew/Need.h"

#include "framework/QuillLog.h"

#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

using Quill::QuillBase::LogLevel;
using Quill::QuillBase::quillLog;

namespace {

// Adapts a class's Create to the factory signature, whose first pointer argument is ignored.
template <class T> Need* createNeed(void*, const NeedEntry& entry, const TaskOwnerContext& context) {
  return T::Create(entry, context);
}

// The need host is set after init, from the context passed in.
template <class T> T* createWithSystem(const NeedEntry& entry, const TaskOwnerContext& context) {
  T* need = new T();
  need->init(entry, context);
  need->mNeedSystem = context.mNeedSystem;
  return need;
}

}  // namespace

// Factor 1 lasts only until init applies the definition's morale factor.
Need::Need() { mMoraleModifier.setFactor(1.0f); }

Need* Need::Create(const NeedEntry& entry, const TaskOwnerContext& context) {
  Need* need = new Need();
  need->init(entry, context);
  return need;
}

NeedCreators Need::Creators() {
  NeedCreators creators;
  // Binds four kinds: plain need, health, food and sleep.
  creators.need = NeedFactory(&createNeed<Need>, nullptr);
  creators.health = NeedFactory(&createNeed<NeedForHealth>, nullptr);
  creators.food = NeedFactory(&createNeed<NeedForFood>, nullptr);
  creators.sleep = NeedFactory(&createNeed<NeedForSleep>, nullptr);
  return creators;
}

Need* Need::Load(const ActivityCatalogue& catalogue, const OrvantaPB::Need& record, const TaskOwnerContext& context) {
  // Ids at or above NeedCount are rejected before they reach the catalogue.
  if (record.need_id() >= static_cast<std::uint32_t>(ActivityCatalogue::NeedCount)) {
    quillLog(LogLevel::Error, "saved need has unknown need id %u", record.need_id());
    return nullptr;
  }
  NeedEntry entry;
  entry.mDefinition = catalogue.need(static_cast<std::int32_t>(record.need_id()));
  entry.mRateMultiplier = record.rate_factor();
  entry.mStartValue = record.value();
  if (entry.mDefinition.mFactory.empty()) {
    quillLog(LogLevel::Error, "need %u has no creator in the catalogue", record.need_id());
    return nullptr;
  }
  // The definition's creator picks the subclass, so a loaded food need is a NeedForFood again.
  return entry.mDefinition.mFactory(entry, context);
}

void Need::init(const NeedEntry& entry, const TaskOwnerContext& context) {
  mDefinition = entry.mDefinition;
  mRateMultiplier = entry.mRateMultiplier;
  // With value and previous value equal, getTendency reports 0 right after creation or load.
  mValue = mPreviousValue = entry.mStartValue;
  mFlag = mDefinition.mFlag;
  mCriticalThreshold = mDefinition.mCriticalThreshold;
  mMoraleModifier.setFactor(mDefinition.mMoraleFactor);
  mMoraleModifier.mDescription = mDefinition.mName;
  mContext = context;
}

void Need::changeLevel() {
  const NeedState::Enum oldLevel = mLevel;
  // With the default thresholds, value 0.5 gives MediumNeed with band [0.3, 0.7). The outer bands
  // reach ±99, so values outside [0, 1] still fall into a level.
  if (mValue < mThresholds[0]) {
    mLevel = NeedState::NoNeed;
    mBandLower = BandFloor;
    mBandUpper = mThresholds[0];
  } else if (mValue < mThresholds[1]) {
    mLevel = NeedState::SmallNeed;
    mBandLower = mThresholds[0];
    mBandUpper = mThresholds[1];
  } else if (mValue < mThresholds[2]) {
    mLevel = NeedState::MediumNeed;
    mBandLower = mThresholds[1];
    mBandUpper = mThresholds[2];
  } else {
    mLevel = NeedState::BigNeed;
    mBandLower = mThresholds[2];
    mBandUpper = BandCeiling;
  }
  // Morale suffers only at the top level.
  mMoraleModifier.setValue(mLevel == NeedState::BigNeed ? -1.0f : 0.0f);
  onLevelChanged(oldLevel, mLevel);
}

void Need::onLevelChanged(NeedState::Enum, NeedState::Enum newLevel) {
  // Reported only when the context carries both a character and a need system.
  if (mContext.mCharacter && mContext.mNeedSystem) mContext.mNeedSystem->reportNeedLevel(needId(), newLevel);
}

std::int32_t Need::getTendency() const {
  // Compares against mPreviousValue, so the answer covers only the change since that value was
  // last stored.
  if (mPreviousValue < mValue) return 1;
  if (mPreviousValue > mValue) return -1;
  return 0;
}

void Need::save(OrvantaPB::Need& record) const {
  // The level is not saved; it is recomputed the first time the loaded value leaves its initial
  // band.
  record.set_need_id(needId());
  record.set_value(mValue);
  record.set_rate_factor(mRateMultiplier);
}

NeedWithHealthEffect::NeedWithHealthEffect(float healthRate) {
  mHealthEffect.mNeedId = TempNeeds::NeedForHealth;
  mHealthEffect.mRateChange = healthRate;
}

// The need system only points to the health effect; it must not outlive the need.
NeedWithHealthEffect::~NeedWithHealthEffect() {
  // Withdraws the effect, since the host keeps only a pointer to it.
  if (mNeedSystem) mNeedSystem->removeCrewMemberNeedEffect(&mHealthEffect);
}

Need* NeedForSleep::Create(const NeedEntry& entry, const TaskOwnerContext& context) {
  return createWithSystem<NeedForSleep>(entry, context);
}

void NeedForSleep::onLevelChanged(NeedState::Enum oldLevel, NeedState::Enum newLevel) {
  Need::onLevelChanged(oldLevel, newLevel);
  if (!mNeedSystem) return;
  // Sleep wears on health only at BigNeed and drops the effect on leaving it.
  if (newLevel == NeedState::BigNeed) mNeedSystem->addCrewMemberNeedEffect(&mHealthEffect);
  else if (oldLevel == NeedState::BigNeed) mNeedSystem->removeCrewMemberNeedEffect(&mHealthEffect);
}

// Threshold 0.5 moves the start of MediumNeed from 0.3 to 0.5.
NeedForFood::NeedForFood() : NeedWithHealthEffect(HealthRate) { mThresholds[1] = 0.5f; }

Need* NeedForFood::Create(const NeedEntry& entry, const TaskOwnerContext& context) {
  return createWithSystem<NeedForFood>(entry, context);
}

void NeedForFood::onLevelChanged(NeedState::Enum oldLevel, NeedState::Enum newLevel) {
  Need::onLevelChanged(oldLevel, newLevel);
  if (!mNeedSystem) return;
  // Hungry means Medium or Big; the effect is listed exactly while hungry.
  const bool wasHungry = oldLevel == NeedState::MediumNeed || oldLevel == NeedState::BigNeed;
  switch (newLevel) {
    case NeedState::BigNeed:
    case NeedState::MediumNeed:
      // Between the two upper levels the effect is already listed; only its strength changes.
      mHealthEffect.mMultiplier = newLevel == NeedState::BigNeed ? 2.0f : 1.0f;
      if (!wasHungry) mNeedSystem->addCrewMemberNeedEffect(&mHealthEffect);
      break;
    default:
      if (wasHungry) mNeedSystem->removeCrewMemberNeedEffect(&mHealthEffect);
      break;
  }
}

// A threshold of 1.0 means BigNeed, and so death, needs a value of at least 1.0.
NeedForHealth::NeedForHealth() { mThresholds[2] = 1.0f; }

Need* NeedForHealth::Create(const NeedEntry& entry, const TaskOwnerContext& context) {
  return createWithSystem<NeedForHealth>(entry, context);
}

void NeedForHealth::onLevelChanged(NeedState::Enum oldLevel, NeedState::Enum newLevel) {
  Need::onLevelChanged(oldLevel, newLevel);
  // Reaching BigNeed with a host calls the death delegate.
  if (newLevel == NeedState::BigNeed && mNeedSystem) mNeedSystem->callDeathDelegate();
}

}  // namespace Quill::FarlaneBase
