/*
 * Simulates one crew member. The constructor binds its callbacks and builds a behaviour tree. Its
 * upkeep branch checks activity, morale, needs and crew state, then a choice branch picks an
 * activity: on a ship it tries urgent needs, social time, shift work, any need and idling, and on
 * a space station it asks the need system. Each clock tick runs update, which ticks that tree and
 * adds experience. Shift changes and the task registries' removal signal switch the work state and
 * the current task. setup fills the member from a profile after a full reset. load rebuilds the
 * profile from the saved seed and request, runs setup, and then writes the saved values over it.
 */
#include "simulation/crew/CrewMember.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/Modificator.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/ProfileGenerator.h"
#include "simulation/crew/Task.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/ShipTaskRegistry.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"
#include "simulation/world/SavedValues.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

using Quill::QuillBase::BTStatus;
using Quill::QuillBase::LogLevel;
using Quill::QuillBase::quillLog;

namespace {

// Shifts of the flight and fight plans a new crew member gets.
constexpr std::size_t FlightShifts = 4;
constexpr std::size_t FightShifts = 1;

// Levels 1–2 get 4 active needs, 3–4 get 5, 5–6 get 6 and higher levels get 7.
// applyActiveNeedCount caps this at the number of needs the need system defines.
std::int32_t activeNeedsForLevel(std::int32_t level) {
  if (level <= 2) return 4;
  if (level <= 4) return 5;
  if (level <= 6) return 6;
  return 7;
}

// A member who leaves the ship or dies ends the social time it spends in a room: the room holds
// the pair's relationship record, which goes with the member.
void endSocialTime(CharacterActivity* socialActivity) {
  if (socialActivity && socialActivity->mOwnerContext.mRoom) socialActivity->mOwnerContext.mRoom->abortSocializing();
}

}  // namespace

// Every callback is bound to this object, and the walker's arrival signal is wired to onArrived,
// before the tree is built. reset then puts every field at its starting value. A profile still has
// to be applied through setup.
CrewMember::CrewMember(const CrewServices& services)
    : Character(Kind::CrewMember), mServices(services), mNeedSystem(this) {
  mTickCallback.bind<&CrewMember::update>(this);
  mTaskRemovedCallback.bind<&CrewMember::onTaskRemoved>(this);
  mShiftCallback.bind<&CrewMember::shiftChanged>(this);
  mFrameCallback.bind<&CrewMember::onFrame>(this);
  mArrivedCallback.bind<&CrewMember::onArrived>(this);
  mMovedCallback.connect(mWalker.mMovedSignal);  // nothing to do while moving
  mArrivedCallback.connect(mWalker.mArrivedSignal);
  // Each crew need effect is tagged with the id of its slot, so setCrewState and
  // applyRoomConditions can set rates by need index.
  for (int id = 0; id < TempNeeds::NumberOfNeeds; ++id) mCrewNeedEffects[id].mNeedId = static_cast<std::uint32_t>(id);
  // The base effect adds 1 × 0.2 to the daily morale sum. The work effect is weighted 0.15, and
  // shift and environment changes set its value: −1 at work, +1 in leisure.
  mBaseEffect.setValue(1.0f);
  mBaseEffect.setFactor(0.2f);
  mWorkEffect.setFactor(0.15f);
  // The need system reaches die through its death delegate and wakeFrame through its waiting
  // delegate.
  mNeedSystem.mDeathDelegate = NeedSystem::DeathDelegate::bind<&CrewMember::die>(this);
  mNeedSystem.mWaitingDelegate = NeedSystem::WaitingDelegate::bind<&CrewMember::wakeFrame>(this);
  buildTree();
  reset();
}

// The signals are cut first, so no tick, shift or removal reaches a member being destroyed. The
// current task, the reserved standing spot and each Special's need effects are then released
// before the need system is reset.
CrewMember::~CrewMember() {
  mTickCallback.disconnectAll();
  mShiftCallback.disconnectAll();
  mFrameCallback.disconnectAll();
  mTaskRemovedCallback.disconnectAll();
  if (mCurrentTask) mCurrentTask->crewMemberStoppedWork();
  mCurrentTask = nullptr;
  releaseStandingSpot();
  for (auto& special : mSpecials)
    for (NeedEffect& effect : special->mNeedEffects) mNeedSystem.removeCrewMemberNeedEffect(&effect);
  mSpecials.clear();
  mNeedSystem.reset();
}

// Leaves that share a method (drops, walks, walk statuses, best checks, doing) are separate node
// objects, one per branch, all bound to the same member function.
void CrewMember::buildTree() {
  mIsActive.mOwner = this;
  mMoraleLeaf.mOwner = this;
  mNeedsLeaf.mOwner = &mNeedSystem;
  mEvaluateState.bind<&CrewMember::evaluateCrewState>(this);
  mIsShip.bind<&CrewMember::isShipEnvironment>(this);
  mIsStation.bind<&CrewMember::isStationEnvironment>(this);
  mStationChoice.bind<&NeedSystem::findCurrentNeedAndActivityForSpaceStation>(&mNeedSystem);
  mFindUrgent.bind<&CrewMember::findUrgentNeedActivity>(this);
  mFindAny.bind<&CrewMember::findAnyNeedActivity>(this);
  for (Action* a : {&mUrgentDrop, &mAnyDrop}) a->bind<&CrewMember::dropTask>(this);
  for (Action* a : {&mUrgentWalk, &mSocialWalk, &mTaskWalk, &mAnyWalk, &mIdleWalk})
    a->bind<&CrewMember::walkToTargetActivity>(this);
  for (Action* a : {&mUrgentWalkStatus, &mSocialWalkStatus, &mTaskWalkStatus, &mAnyWalkStatus, &mIdleWalkStatus})
    a->bind<&CrewMember::walkStatus>(this);
  for (Action* a : {&mUrgentBest, &mAnyBest}) a->bind<&CrewMember::isStillBestActivity>(this);
  for (Action* a : {&mUrgentDo, &mSocialDo, &mAnyDo, &mIdleDo, &mStationDo}) a->bind<&CrewMember::doActivity>(this);
  mIsSocialTime.bind<&CrewMember::isSocialTime>(this);
  mGoSocial.bind<&CrewMember::goToSocialActivity>(this);
  mMayWork.bind<&CrewMember::mayWork>(this);
  mPickTask.bind<&CrewMember::pickBestTask>(this);
  mDoTaskWork.bind<&CrewMember::doTaskWork>(this);
  mGoRandom.bind<&CrewMember::goToRandomSpot>(this);

  auto add = [](Quill::QuillBase::BTCompositionNode& parent, std::initializer_list<Quill::QuillBase::BTNode*> nodes) {
    for (Quill::QuillBase::BTNode* node : nodes) parent.addChild(node);
  };
  // Child order sets the order of trial. Within the ship choice, urgent needs come first, then
  // social time, work and any need, with idling last.
  add(mRoot, {&mUpkeep, &mChoice});
  add(mUpkeep, {&mIsActive, &mMoraleLeaf, &mNeedsLeaf, &mEvaluateState});
  add(mChoice, {&mShipBranch, &mStation});
  add(mShipBranch, {&mIsShip, &mShipChoice});
  add(mShipChoice, {&mUrgent, &mSocial, &mWork, &mAnyNeed, &mIdle});
  // While the member walks to an urgent activity, the watch re-checks that the target is still the
  // best one for the served need. If it is not, isStillBestActivity sets mSkipNextSpot.
  add(mUrgentWatch, {&mUrgentBest, &mUrgentWalkStatus});
  add(mUrgent, {&mFindUrgent, &mUrgentDrop, &mUrgentWalk, &mUrgentWatch, &mUrgentDo});
  add(mSocialSequence, {&mGoSocial, &mSocialWalk, &mSocialWalkStatus, &mSocialDo});
  add(mSocial, {&mIsSocialTime, &mSocialSequence});
  add(mTaskWork, {&mPickTask, &mTaskWalk, &mTaskWalkStatus, &mDoTaskWork});
  add(mWork, {&mMayWork, &mTaskWork});
  add(mAnyWatch, {&mAnyBest, &mAnyWalkStatus});
  add(mAnySequence, {&mAnyDrop, &mFindAny, &mAnyWalk, &mAnyWatch, &mAnyDo});
  add(mAnyNeed, {&mAnySequence});
  add(mIdle, {&mGoRandom, &mIdleWalk, &mIdleWalkStatus, &mIdleDo});
  // The station branch runs only in a space-station environment. There the need system picks the
  // need and the activity, and doActivity runs it.
  add(mStation, {&mIsStation, &mStationChoice, &mStationDo});
}

// ---------------------------------------------------------------------------------------------
// Life cycle

ShipInterior* CrewMember::interior() const { return mContext.mShip ? &mContext.mShip->interior() : nullptr; }

// With no player this reports SpaceStation, so isSocialTime and mayWork fail. isShipEnvironment
// and isStationEnvironment also fail without a player.
std::uint32_t CrewMember::playerEnvironment() const {
  return mContext.mPlayer ? mContext.mPlayer->getTaskEnvironmentKind() : TaskEnvironments::SpaceStation;
}

// The context keeps the given ship and player but never a room. This member becomes the context's
// character, so activities built from mContext refer back to it.
void CrewMember::setContext(const TaskOwnerContext& context) {
  mContext = context;
  mContext.mRoom = nullptr;
  mContext.mCharacter = this;
}

// Acts only when a spot was reserved. It frees the interior cell named by the idle activity's grid
// position, and clears mSpotReserved even when there is no interior.
void CrewMember::releaseStandingSpot() {
  if (!mSpotReserved || !mIdleActivity) return;
  if (ShipInterior* ship = interior())
    ship->releaseStandingSpot(static_cast<std::int32_t>(mIdleActivity->mGridPosition[0]),
                              static_cast<std::int32_t>(mIdleActivity->mGridPosition[1]));
  mSpotReserved = false;
}

// Leaves mEmployed and the tick, shift and frame connections as they are. Only the task-removal
// and walker-update connections are cut here.
void CrewMember::reset() {
  mActive = false;
  mLevel = 1;
  mExperience = mCurrentLevelExperience = experienceForLevel(1);
  mNextLevelExperience = experienceForLevel(2);
  mMorale = 1.0f;
  mStatusFirst.clear();
  mStatusSecond.clear();
  // getStatusText sets the same marker after a sick, strike or elated text. In Normal a new morale
  // line is drawn whenever the stored level differs from the current one.
  mStatusMoraleLevel = 4;
  mStatusNeed = nullptr;
  mSocialActivity = nullptr;
  mCurrentShift = 0;
  setCurrentTask(nullptr);
  // The need system lets go of the idle activity before it goes.
  mNeedSystem.reset();
  // The spot is released here only when the idle activity has no leader; the flag below is cleared
  // either way.
  if (mIdleActivity && !mIdleActivity->leader()) releaseStandingSpot();
  mSpotReserved = false;
  mSkipNextSpot = false;
  mIdleActivity.reset();
  mSicknessRate = BaseSicknessRate;
  mElationRate = BaseElationRate;
  mStrikeThreshold = BaseStrikeThreshold;
  mStrikeEndThreshold = BaseStrikeEndThreshold;
  mCrewState = CrewState::Normal;
  mRecoveryTime = 0.0f;
  mEnvironment = TaskEnvironments::SpaceFlight;
  mExperienceRate = 1.0f;
  mActivityExperienceRate = 0.0f;
  mStrikeDays = 0.0f;
  mRoomSicknessModifier = 0.0f;
  mLastTickTime = 0.0;
  mWorkState = WorkState::WorkingTime;
  mTaskSkillSlot = -1;
  mIdentity.mName.clear();
  mIdentity.mDescription.clear();
  mMoraleLevel = MoraleState::High;
  mAlwaysWork = false;
  mAmmunitionRun = false;
  for (SkillSlot& slot : mSkills) slot = SkillSlot{};
  mSkillCount = 0;
  for (TaskPlan& plan : mPlans) plan = TaskPlan{};
  mTaskRemovedCallback.disconnectAll();
  mSpecials.clear();
  mMoraleEffects.clear();
  // Forces the next moraleSum to recompute instead of returning the kept sum.
  mKeptMoraleSumAt = NoKeptMoraleSum;
  mWearFactor = mDirtFactor = 0.0f;
  mWalker.mUpdateCallback.disconnectAll();
  mWalker.mPath.mNodes.clear();
}

// This path sets mEmployed. load calls setup directly, so it leaves the flag as it was.
void CrewMember::initFromProfile(const CharacterProfile& profile, const TaskOwnerContext& context) {
  setup(profile, context);
  mEmployed = true;
}

void CrewMember::setup(const CharacterProfile& profile, const TaskOwnerContext& context) {
  // reset runs first so that nothing of an earlier profile survives. setContext must come before
  // the walker is placed and the idle activity is built, because both read mContext.
  reset();
  setContext(context);
  placeAtFirstStandingCell();

  // The need system's seed is a draw from this generator, so both follow from the profile seed.
  mRandom.seed(profile.mIdentity.mProfileSeed);
  if (mServices.mActivities) {
    const ActivityDefinition& idle = mServices.mActivities->activity(TempActivities::Idle);
    CharacterActivity* activity = nullptr;
    if (!idle.mFactory.empty()) activity = idle.mFactory(idle, mContext);
    // A definition without a factory, or a factory that returns null, falls back to a plain
    // activity built from the idle definition and owned through mIdleActivity.
    if (!activity) {
      activity = new CharacterActivity();
      activity->initFromDefinition(idle);
      activity->mOwnerContext = mContext;
    }
    mIdleActivity.reset(activity);
  }
  mNeedSystem.setup(mRandom.nextUInt(), mContext, profile.mNeeds, CharacterProfile::NeedEntryCount,
                    profile.mPersonalActivities);

  mIdentity = profile.mIdentity;
  mLevel = std::clamp(profile.mLevel, 1, MaxLevel);
  recomputeLevelValues();
  // Experience starts exactly at the level's threshold; a level-3 profile begins with
  // experienceForLevel(3).
  mExperience = experienceForLevel(mLevel);
  applyActiveNeedCount();

  for (int i = 0; i < SkillSlots; ++i) {
    const ProfileSkill& source = profile.mSkills[i];
    SkillSlot& slot = mSkills[i];
    slot.mSkillId = static_cast<std::uint32_t>(source.mDefinition.mSkillId);
    slot.mLevel = source.mLevel;
    slot.mFurther[0] = source.mDefinition.mNameTextId;
    slot.mFurther[1] = source.mDefinition.mStanding;
    slot.mFurther[2] = source.mDefinition.mDescriptionTextId;
    slot.mFurther[3] = source.mDefinition.mIconNumber;
    slot.mFlag = false;
    // mSkillCount is one past the last slot with a positive level, not the number of such slots.
    // Levels {0.4, 0, 0.2} give 3. hasSkill searches only that many slots.
    if (slot.mLevel > 0.0f) mSkillCount = i + 1;
  }
  applySpecialsUpToLevel();
  mActive = true;

  // Environment indices 0 and 1 get 4 and 1 shifts. The first half, rounded up, runs the profile's
  // default task for that index and the rest stay free: 4 shifts give 2 working and 2 free, and
  // the single shift works.
  const std::size_t shifts[2] = {FlightShifts, FightShifts};
  for (int e = 0; e < 2; ++e) {
    std::vector<std::uint32_t> plan(shifts[e], NoId);
    const auto working = static_cast<std::size_t>(std::ceil(static_cast<double>(shifts[e]) * 0.5));
    for (std::size_t s = 0; s < working; ++s) plan[s] = profile.mDefaultTasks[e];
    setShiftPlan(static_cast<TaskEnvironments::Enum>(e), plan);
  }
  if (mServices.mFrameSignal) mFrameCallback.connect(*mServices.mFrameSignal);
}

// addMoraleEffect ignores modifiers already listed, so a second call adds no duplicates. A missing
// text lookup or a null text leaves a description empty.
void CrewMember::rebuildMoraleEffects() {
  for (int i = 0; i < NeedSystem::MaxNeeds; ++i)
    if (Need* need = mNeedSystem.need(i)) addMoraleEffect(&need->mMoraleModifier);
  mBaseEffect.setValue(1.0f);
  mBaseEffect.setFactor(0.2f);
  mBaseEffect.mDescription = mServices.mTexts.empty() ? std::string() : std::string(mServices.mTexts(BaseMoraleText) ? mServices.mTexts(BaseMoraleText) : "");
  mWorkEffect.mDescription = mServices.mTexts.empty() ? std::string() : std::string(mServices.mTexts(WorkMoraleText) ? mServices.mTexts(WorkMoraleText) : "");
  addMoraleEffect(&mBaseEffect);
  addMoraleEffect(&mWorkEffect);
}

void CrewMember::connectClock(TickSignal& tick, ShiftSignal& shift) {
  mTickCallback.connect(tick);
  mShiftCallback.connect(shift);
}

// Indices past SpaceStation are ignored. Each registry's removal signal is connected, so a removal
// in any environment reaches onTaskRemoved, which acts only on the current task.
void CrewMember::setTaskRegistry(TaskEnvironments::Enum environment, ShipTaskRegistry* registry) {
  if (environment > TaskEnvironments::SpaceStation) return;
  mPlans[environment].mRegistry = registry;
  if (registry) mTaskRemovedCallback.connect(registry->mRemovalSignal);
}

void CrewMember::bindTaskEnvironment(TaskEnvironment* environment) {
  mNeedSystem.setEnvironment(environment);
  mEnvironmentChangedSignal.emit(environment);
}

// Scans row by row for the first cell with any flag set. With no ship, or no flagged cell, the
// walker starts at (0, 0). The horizontal offset places the member in the middle of the cell's
// width.
void CrewMember::placeAtFirstStandingCell() {
  std::int32_t column = 0;
  std::int32_t row = 0;
  ShipInterior* ship = interior();
  if (ship) {
    bool found = false;
    for (std::int32_t r = 0; r < ship->rows() && !found; ++r)
      for (std::int32_t c = 0; c < ship->columns() && !found; ++c)
        if (ship->cell(c, r).mFlags != 0) {
          column = c;
          row = r;
          found = true;
        }
  }
  const float offset[2] = {ship ? ship->getCellWidth() * 0.5f : 0.0f, 0.0f};
  mWalker.init(mContext, WalkerSurroundings{ship, mServices.mFrameSignal}, WalkingSpeed, LiftSpeed, column, row,
               offset);
}

void CrewMember::returnToShip() {
  mSpotReserved = false;  // the spot belonged to the interior the crew member left
  placeAtFirstStandingCell();
  // removeFromShip cleared the active flag; the member acts again from here.
  mActive = true;
}

// Social time ends before the activity and task are dropped, and a walk in progress stops. The
// death, shift, environment and registry links are cut, leaving the member inactive and
// unemployed. The tick callback stays connected.
void CrewMember::removeFromShip() {
  endSocialTime(mSocialActivity);
  if (interior() && !mWalker.mPath.mNodes.empty()) mWalker.stopHere();
  mNeedSystem.setCurrentActivity(nullptr);
  setCurrentTask(nullptr);
  mDiedSignal.disconnectAll();
  mShiftCallback.disconnectAll();
  bindTaskEnvironment(nullptr);
  for (TaskPlan& plan : mPlans) plan.mRegistry = nullptr;
  mTaskRemovedCallback.disconnectAll();
  mActive = false;
  mEmployed = false;
}

bool CrewMember::hasMoodModifier(const MoodModifier* modifier) const {
  return std::find(mMoraleEffects.begin(), mMoraleEffects.end(), modifier) != mMoraleEffects.end();
}

// Null and duplicate modifiers are ignored. Adding or removing a modifier invalidates the kept
// sum, so moraleSum recomputes on its next call.
void CrewMember::addMoraleEffect(MoodModifier* modifier) {
  if (!modifier || hasMoodModifier(modifier)) return;
  modifier->countChanges();
  mMoraleEffects.push_back(modifier);
  mKeptMoraleSumAt = NoKeptMoraleSum;
}

void CrewMember::removeMoodModifier(const MoodModifier* modifier) {
  auto it = std::find(mMoraleEffects.begin(), mMoraleEffects.end(), modifier);
  if (it == mMoraleEffects.end()) return;
  mMoraleEffects.erase(it);
  mKeptMoraleSumAt = NoKeptMoraleSum;
}

// ---------------------------------------------------------------------------------------------
// Crew state, morale, experience, levels

void CrewMember::setCrewState(std::uint32_t state) {
  // Values above Dead are logged and rejected. Setting the current state again returns early, so
  // no state signal fires for it.
  if (state > CrewState::Dead) {
    quillLog(LogLevel::Warning, "crew state %u does not exist", state);
    return;
  }
  const std::uint32_t old = mCrewState;
  if (state == old) return;
  // removeEffects takes every crew need effect off the need system; addEffects gives each one the
  // same rate and registers it.
  auto removeEffects = [this] {
    for (NeedEffect& effect : mCrewNeedEffects) mNeedSystem.removeCrewMemberNeedEffect(&effect);
  };
  auto addEffects = [this](float rate) {
    for (NeedEffect& effect : mCrewNeedEffects) {
      effect.mRateChange = rate;
      mNeedSystem.addCrewMemberNeedEffect(&effect);
    }
  };
  switch (state) {
    case CrewState::Normal:
      removeEffects();
      // Recovering from sickness also lowers the need for treatment by 1.
      if (old == CrewState::Sick) {
        RecoveredSignal.emit(this);
        mNeedSystem.increaseNeed(TempNeeds::NeedForTreatment, -1.0f);
      }
      break;
    // Sickness lasts 2 to 4 days. Every need's rate change is −0.5 except five set afterwards:
    // health and sleep 0.7, food −0.15, toilet and treatment 0.5. The need for treatment rises by
    // 0.8 at once.
    case CrewState::Sick:
      mRecoveryTime = mRandom.nextFloatBetween(2.0f, 4.0f);
      addEffects(-0.5f);
      mCrewNeedEffects[TempNeeds::NeedForHealth].mRateChange = 0.7f;
      mCrewNeedEffects[TempNeeds::NeedForFood].mRateChange = -0.15f;
      mCrewNeedEffects[TempNeeds::NeedForSleep].mRateChange = 0.7f;
      mCrewNeedEffects[TempNeeds::NeedForToilet].mRateChange = 0.5f;
      mCrewNeedEffects[TempNeeds::NeedForTreatment].mRateChange = 0.5f;
      mNeedSystem.increaseNeed(TempNeeds::NeedForTreatment, 0.8f);
      BecameSickSignal.emit(this);
      break;
    // Striking removes the state's need effects and restarts the count of strike days.
    case CrewState::OnStrike:
      removeEffects();
      mStrikeDays = 0.0f;
      break;
    // Elation lasts 1 to 3 days, sets every need's rate change to −0.4 and reports the elated
    // achievement event.
    case CrewState::OnFire:
      mRecoveryTime = mRandom.nextFloatBetween(1.0f, 3.0f);
      addEffects(-0.4f);
      mServices.mAchievementEvent(ElatedAchievementEvent);
      break;
    // Social time, the task, the target activity and every Special are dropped before mDiedSignal
    // fires. mCrewState still holds the old state at that point; it is written after the switch.
    case CrewState::Dead:
      endSocialTime(mSocialActivity);
      setCurrentTask(nullptr);
      mNeedSystem.setTargetActivity(nullptr);
      removeAllModificators();
      mDiedSignal.emit(this);
      break;
    default:
      break;
  }
  mCrewState = state;
  CrewStateChangedSignal.emit(this, old, state);
  mWorkStateChangedSignal.emit(mWorkState, mEnvironment, state);
}

// In Normal, c scales the sickness chance: 0.5 on a ship that can treat sick crew, and 0.1 lower
// again with a fitness room and its research, so 0.4 with both. The chance per tick is (room
// modifier + rate) × 1/144 × c. A rate of 0.1 with modifier 0.008 and c 0.5 gives 0.054 / 144 ≈
// 0.000375. A strike is checked before sickness, and sickness before elation.
BTStatus::Enum CrewMember::evaluateCrewState() {
  switch (mCrewState) {
    case CrewState::Normal: {
      float c = 1.0f;
      if (SpaceShip* ship = mContext.mShip) {
        if (ship->canTreatSickCrew()) c = 0.5f;
        if (ship->interior().hasRoomsOfKind(FitnessRoomKind, 1, false) && ship->hasResearchFlag(FitnessResearch))
          c -= 0.1f;
      }
      if (mMorale < mStrikeThreshold) {
        setCrewState(CrewState::OnStrike);
      } else if (mRandom.nextFloat() < (mRoomSicknessModifier + mSicknessRate) * CrewTickDays * c) {
        setCrewState(CrewState::Sick);
      } else if (mMorale > 0.985f && mRandom.nextFloat() < mElationRate * CrewTickDays) {
        setCrewState(CrewState::OnFire);
      }
      break;
    }
    case CrewState::OnStrike:
      // Each tick adds a tick's worth of strike days. Past StrikeDaysToQuit the quit signal is
      // emitted instead of checking whether morale has recovered.
      mStrikeDays += CrewTickDays;
      if (mStrikeDays > StrikeDaysToQuit) mQuitSignal.emit(this);
      else if (mMorale > mStrikeEndThreshold) setCrewState(CrewState::Normal);
      break;
    case CrewState::Sick:
    case CrewState::OnFire:
      // Sickness and elation count down their recovery time and return to Normal once it drops
      // below zero.
      mRecoveryTime -= CrewTickDays;
      if (mRecoveryTime < 0.0f) setCrewState(CrewState::Normal);
      break;
    default:
      break;
  }
  // Always succeeds, so the upkeep branch never stops on the crew state.
  return BTStatus::Success;
}

float CrewMember::moraleSum() const {
  // The modifiers lie in the needs, relationship records, Specials and the player, each read cold
  // on a tick; they change a few times a game day.
  const std::uint64_t changes = MoodModifier::changes();
  // The kept sum is checked against MoodModifier's global change count. A counted change to any
  // modifier, not only this member's, makes every member recompute on its next call.
  if (mKeptMoraleSumAt == changes) return mKeptMoraleSum;
  mKeptMoraleSum = freshMoraleSum();
  mKeptMoraleSumAt = changes;
  return mKeptMoraleSum;
}

float CrewMember::freshMoraleSum() const {
  float sum = 0.0f;
  // With only the base effect (1 × 0.2) and the work effect at work (−1 × 0.15), the sum is 0.05
  // per day.
  for (const MoodModifier* modifier : mMoraleEffects) sum += modifier->value() * modifier->factor();
  return sum;
}

void CrewMember::updateMorale() {
  // Morale moves by one tick's share of the daily sum, so a sum of 0.05 adds about 0.00035 per
  // tick, clamped to [0, 1]. The level is High from 0.8, Average from 0.4, Low from 0.2 and Bad
  // below; the signal fires only when the level changes.
  mMorale = std::clamp(mMorale + moraleSum() * CrewTickDays, 0.0f, 1.0f);
  const MoraleState::Enum level = mMorale >= 0.8f   ? MoraleState::High
                                  : mMorale >= 0.4f ? MoraleState::Average
                                  : mMorale >= 0.2f ? MoraleState::Low
                                                    : MoraleState::Bad;
  if (level != mMoraleLevel) {
    mMoraleLevel = level;
    MoraleStateChangedSignal.emit(static_cast<std::uint32_t>(level), this);
  }
}

std::int32_t CrewMember::getMoraleTendency() const {
  const float s = moraleSum();
  // Returns 1 only while morale can still rise, and −1 for a negative sum even at zero morale;
  // otherwise it returns 0.
  if (s > 0.0f && mMorale < 1.0f) return 1;
  if (s < 0.0f) return -1;
  return 0;
}

void CrewMember::gainExperience(float dt) {
  // Experience is pinned to the next level's threshold when it gets there, and this early return
  // keeps it there until levelUp raises the bound. The promotable signal therefore fires once per
  // level reached.
  if (mExperience >= mNextLevelExperience || mLevel >= MaxLevel) return;
  mExperience += (mActivityExperienceRate + mExperienceRate) * dt;
  // Reaching the bound exactly counts as reaching it.
  if (mExperience >= mNextLevelExperience) {
    mExperience = mNextLevelExperience;
    if (mContext.mPlayer) mContext.mPlayer->mCrewMemberPromotableSignal.emit(this);
  }
}

void CrewMember::applyActiveNeedCount() {
  mNeedSystem.setActiveNeedCount(std::min(mNeedSystem.definedNeedCount(), activeNeedsForLevel(mLevel)));
}

// The daily wage becomes the promotion wage computed for the old level before the level rises. The
// chosen skill gains 0.2, capped at 1 (0.9 becomes 1.0), and morale gains 0.5. The Special at
// index level − 1 of the new level is added when its id lies inside the catalogue.
bool CrewMember::levelUp(std::int32_t skillSlot) {
  if (mLevel >= MaxLevel || skillSlot < 0 || skillSlot >= SkillSlots) return false;
  mIdentity.mDailyWage = mLevelWage;
  ++mLevel;
  recomputeLevelValues();
  applyActiveNeedCount();
  SkillSlot& slot = mSkills[skillSlot];
  slot.mLevel = std::min(1.0f, slot.mLevel + 0.2f);
  mSkillCount = 0;
  for (int i = 0; i < SkillSlots; ++i)
    if (mSkills[i].mLevel > 0.0f) mSkillCount = i + 1;
  mMorale = std::clamp(mMorale + 0.5f, 0.0f, 1.0f);
  const std::uint32_t special = mIdentity.mPromotionSpecials[mLevel - 1];
  if (special < static_cast<std::uint32_t>(TaskCatalogue::SpecialCount) && mServices.mTasks)
    addModificator(mServices.mTasks->special(static_cast<std::int32_t>(special)));
  mPromotedSignal.emit(this);
  return true;
}

// The price is half, and the promotion wage 1% plus 20, of the base pay scaled by the level
// factor. With factor 2 and base pay 1000 that gives a price of 1000 and a wage of 40.
void CrewMember::recomputeLevelValues() {
  const float f = levelFactor(mLevel);
  mPrice = f * mIdentity.mBasePay * 0.5f;
  mLevelWage = f * mIdentity.mBasePay * 0.01f + 20.0f;
  mCurrentLevelExperience = experienceForLevel(mLevel);
  mNextLevelExperience = experienceForLevel(mLevel + 1);
}

bool CrewMember::hasSkill(std::uint32_t skillId, float minimumLevel) const {
  // NoId never matches. Only the first mSkillCount slots are searched, while findSkillValue looks
  // through every slot.
  if (skillId == static_cast<std::uint32_t>(NoId)) return false;
  for (int i = 0; i < mSkillCount && i < SkillSlots; ++i)
    if (mSkills[i].mSkillId == skillId && mSkills[i].mLevel >= minimumLevel) return true;
  return false;
}

bool CrewMember::findSkillValue(std::int32_t skill, float& value) const {
  for (const SkillSlot& slot : mSkills) {
    if (slot.mSkillId == static_cast<std::uint32_t>(skill) && skill != NoId) {
      value = slot.mLevel;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Specials

bool CrewMember::hasModificator(std::int32_t specialId) const {
  return std::any_of(mSpecials.begin(), mSpecials.end(),
                     [specialId](const auto& special) { return special->mSpecialId == specialId; });
}

// A Special is added at most once per id; its factory builds it, or else a plain Modificator. Its
// need effects and mood modifiers join the need system and the morale list. recomputeRates is
// passed as a delegate so the Special can ask for it later. The wear and dirt factors take the
// newest Special's values rather than a product.
void CrewMember::addModificator(const SpecialDefinition& definition) {
  if (hasModificator(definition.mSpecialId)) return;
  const RecomputeDelegate recompute = RecomputeDelegate::bind<&CrewMember::recomputeRates>(this);
  Modificator* special = definition.mFactory.empty() ? nullptr : definition.mFactory(definition, mContext, recompute);
  if (!special) special = new Modificator(definition, mContext, recompute);
  mSpecials.emplace_back(special);
  for (NeedEffect& effect : special->mNeedEffects) mNeedSystem.addCrewMemberNeedEffect(&effect);
  for (MoodModifier& modifier : special->mMoodModifiers) addMoraleEffect(&modifier);
  mWearFactor = special->factor(Modificator::Factor::Wear);
  mDirtFactor = special->factor(Modificator::Factor::Dirt);
  recomputeRates();
}

// Wear and dirt go back to 0 even when other Specials remain. mSpecialRemovedSignal fires whenever
// a Special is removed while the member has the entertainer Special; the check runs before the
// erase, so removing the entertainer itself fires too.
void CrewMember::removeModificator(std::int32_t specialId) {
  auto it = std::find_if(mSpecials.begin(), mSpecials.end(),
                         [specialId](const auto& special) { return special->mSpecialId == specialId; });
  if (it == mSpecials.end()) return;
  Modificator& special = **it;
  for (NeedEffect& effect : special.mNeedEffects) mNeedSystem.removeCrewMemberNeedEffect(&effect);
  for (const MoodModifier& modifier : special.mMoodModifiers) removeMoodModifier(&modifier);
  if (hasModificator(EntertainerSpecial)) mSpecialRemovedSignal.emit();
  mWearFactor = mDirtFactor = 0.0f;
  mSpecials.erase(std::find_if(mSpecials.begin(), mSpecials.end(),
                               [specialId](const auto& s) { return s->mSpecialId == specialId; }));
  recomputeRates();
}

void CrewMember::removeAllModificators() {
  while (!mSpecials.empty()) removeModificator(mSpecials.front()->mSpecialId);
}

// Uses promotion-list indices 0 to level − 1 and skips ids outside the catalogue. addModificator
// ignores ids already present, so repeated calls add nothing twice.
void CrewMember::applySpecialsUpToLevel() {
  if (!mServices.mTasks) return;
  for (std::int32_t i = 0; i < std::min(mLevel, MaxLevel); ++i) {
    const std::uint32_t special = mIdentity.mPromotionSpecials[i];
    if (special < static_cast<std::uint32_t>(TaskCatalogue::SpecialCount))
      addModificator(mServices.mTasks->special(static_cast<std::int32_t>(special)));
  }
}

// Starts from the base values and multiplies in every Special's factor. Two Specials each with a
// sickness factor of 0.5 leave a quarter of the base rate.
void CrewMember::recomputeRates() {
  mSicknessRate = BaseSicknessRate;
  mElationRate = BaseElationRate;
  mStrikeThreshold = BaseStrikeThreshold;
  mStrikeEndThreshold = BaseStrikeEndThreshold;
  mExperienceRate = 1.0f;
  for (const auto& special : mSpecials) {
    mSicknessRate *= special->factor(Modificator::Factor::Sickness);
    mElationRate *= special->factor(Modificator::Factor::Elation);
    mStrikeThreshold *= special->factor(Modificator::Factor::StrikeThreshold);
    mStrikeEndThreshold *= special->factor(Modificator::Factor::StrikeEnd);
    mExperienceRate *= special->factor(Modificator::Factor::Experience);
  }
}

// A null or roomless activity leaves the previous values. Room dirt sets both the sickness
// modifier used in evaluateCrewState and the hygiene need's rate: below 0.3 they are −0.004 and
// −0.2, below 0.6 they are 0.002 and 0.2, and otherwise 0.008 and 0.6. The activity's training
// rate becomes the extra experience rate.
void CrewMember::applyRoomConditions(const CharacterActivity* activity) {
  if (!activity || !activity->mOwnerContext.mRoom) return;
  const float dirt = activity->mOwnerContext.mRoom->dirt();
  NeedEffect& hygiene = mCrewNeedEffects[TempNeeds::NeedForHygiene];
  if (dirt < 0.3f) {
    mRoomSicknessModifier = -0.004f;
    hygiene.mRateChange = -0.2f;
  } else if (dirt < 0.6f) {
    mRoomSicknessModifier = 0.002f;
    hygiene.mRateChange = 0.2f;
  } else {
    mRoomSicknessModifier = 0.008f;
    hygiene.mRateChange = 0.6f;
  }
  mActivityExperienceRate = activity->mTrainingRate;
}

// A script may lengthen it by any number of days; it stays a time a save holds.
void CrewMember::shortenRecovery(float days) {
  // Recovery never drops below zero. A negative argument lengthens it, but no further than
  // SavedValueLimits::Moment.
  mRecoveryTime = std::clamp(mRecoveryTime - days, 0.0f, static_cast<float>(SavedValueLimits::Moment));
}

std::string CrewMember::getStatusText(const std::int32_t* moraleTexts, const TextLookup& texts) {
  auto text = [&texts](std::int32_t id) {
    const char* t = texts.empty() ? nullptr : texts(id);
    return t ? std::string(t) : std::string();
  };
  switch (mCrewState) {
    case CrewState::Normal: {
      // A morale line is drawn only when the level changed since the last draw. It is read at
      // index level × 3 + variant, so level 2 with variant 1 reads entry 7. A need adds a second
      // line only when its level is above a small need.
      if (mStatusMoraleLevel != static_cast<std::uint32_t>(mMoraleLevel)) {
        const std::uint32_t variant = mRandom.nextIntBetween(0, 2);
        if (moraleTexts) mStatusFirst = text(moraleTexts[static_cast<std::size_t>(mMoraleLevel) * 3 + variant]);
        mStatusMoraleLevel = static_cast<std::uint32_t>(mMoraleLevel);
      }
      const Need* pressing = mNeedSystem.sortedNeed(0);
      mStatusNeed = pressing;
      mStatusSecond = pressing && pressing->level() > NeedState::SmallNeed
                          ? "\n" + pressing->mDefinition.mStatusText
                          : std::string();
      return mStatusFirst + mStatusSecond;
    }
    case CrewState::Sick:
    case CrewState::OnStrike:
    case CrewState::OnFire:
      // A fixed text per state, with the marker 4 stored so that a return to Normal draws a fresh
      // morale line.
      mStatusFirst = text(mCrewState == CrewState::Sick       ? SickText
                          : mCrewState == CrewState::OnStrike ? OnStrikeText
                                                              : OnFireText);
      mStatusSecond.clear();
      mStatusMoraleLevel = 4;
      return mStatusFirst;
    default:
      // For other states, such as Dead, the last texts are returned unchanged.
      return mStatusFirst + mStatusSecond;
  }
}

// ---------------------------------------------------------------------------------------------
// Tick, shifts and tasks

void CrewMember::update(double gameTime) {
  // Dead members skip both the tree and experience. After the tick, a reserved standing spot is
  // released once the idle activity is neither the target nor the current activity, for example
  // after the tree switched to a need.
  if (mCrewState != CrewState::Dead) {
    mRoot.tick();
    gainExperience(CrewTickDays);
  }
  if (mSpotReserved && mIdleActivity && mNeedSystem.targetActivity() != mIdleActivity.get() &&
      mNeedSystem.currentActivity() != mIdleActivity.get())
    releaseStandingSpot();
  mLastTickTime = gameTime;
}

void CrewMember::onFrame(float) {
  // Runs only while the approach is Waiting; in any other state the callback parks itself until
  // wakeFrame resumes it. A waiting member that leads its target activity starts it.
  if (mNeedSystem.approachState() != ActivityState::Waiting) {
    if (mServices.mFrameSignal) mServices.mFrameSignal->park(mFrameCallback);
    return;
  }
  if (!mActive || mCrewState == CrewState::Dead) return;
  const CharacterActivity* target = mNeedSystem.targetActivity();
  if (target && target->leader() == &mNeedSystem) mNeedSystem.startTargetActivity();
}

void CrewMember::wakeFrame() {
  if (mFrameCallback.isParked() && mServices.mFrameSignal) mServices.mFrameSignal->resume(mFrameCallback);
}

void CrewMember::onArrived(MovementPath&) {
  // On arrival the member joins the target activity as a participant and waits for it to start. A
  // current task is told that work has started, with the level of the slot holding its required
  // skill, or 0 without one.
  if (CharacterActivity* target = mNeedSystem.targetActivity()) {
    target->addParticipant(&mNeedSystem);
    mNeedSystem.setApproachState(ActivityState::Waiting);
  }
  if (mCurrentTask) {
    const float skill = mTaskSkillSlot >= 0 ? mSkills[mTaskSkillSlot].mLevel : 0.0f;
    mCurrentTask->crewMemberStartedWork(skill, this, 0);
  }
}

void CrewMember::setWorkState(std::int32_t state) {
  // Values outside the WorkState range are ignored.
  if (state < 0 || state > static_cast<std::int32_t>(WorkState::SocializingEnded)) return;
  mWorkState = static_cast<WorkState::Enum>(state);
  mWorkStateChangedSignal.emit(mWorkState, mEnvironment, mCrewState);
}

void CrewMember::resetTaskWork() { mTaskWork.reset(); }

void CrewMember::shiftChanged(std::int32_t shift) {
  const auto s = static_cast<std::uint32_t>(shift);
  // While socializing, only the shift index moves. A shift with a task ends leisure or ended
  // social time and starts work with the work effect at −1. A free shift starts leisure with +1.
  // Either change resets the task-work branch. With plan {5, 5, NoId, NoId}, shift 2 starts
  // leisure.
  if (mWorkState == WorkState::Socializing) {
    mCurrentShift = s;
    return;
  }
  const std::vector<std::uint32_t>& plan = mPlans[mEnvironment].mTaskTypes;
  if (s < plan.size()) {
    if (plan[s] != static_cast<std::uint32_t>(NoId)) {
      if (mWorkState == WorkState::LeisureTime || mWorkState == WorkState::SocializingEnded) {
        setWorkState(WorkState::WorkingTime);
        mWorkEffect.setValue(-1.0f);
        resetTaskWork();
      }
    } else if (mWorkState != WorkState::LeisureTime) {
      setWorkState(WorkState::LeisureTime);
      mWorkEffect.setValue(1.0f);
      resetTaskWork();
    }
  } else if (mWorkState == WorkState::SocializingEnded) {
    setWorkState(WorkState::LeisureTime);
  }
  mCurrentShift = s;
}

void CrewMember::setTaskEnvironment(std::uint32_t environment) {
  // Unknown or unchanged environments are ignored. A fight raises every critical threshold to 1,
  // and leaving it restores them. Flight sets the work effect from the work state; a space station
  // sets it to 0.
  if (environment > TaskEnvironments::SpaceStation || environment == mEnvironment) return;
  switch (environment) {
    case TaskEnvironments::SpaceFlight:
      mWorkEffect.setValue(mWorkState == WorkState::LeisureTime ? 1.0f : -1.0f);
      mNeedSystem.restoreCriticalThresholds();
      break;
    case TaskEnvironments::SpaceFight:
      mNeedSystem.setCriticalThresholds(1.0f);
      break;
    default:
      mWorkEffect.setValue(0.0f);
      mNeedSystem.restoreCriticalThresholds();
      break;
  }
  if (interior() && !mWalker.mPath.mNodes.empty()) mWalker.stopHere();
  // The environment is written before shiftChanged, which reads the new environment's plan to
  // reapply the current shift.
  mEnvironment = static_cast<TaskEnvironments::Enum>(environment);
  setCurrentTask(nullptr);
  MoraleStateChangedSignal.emit(static_cast<std::uint32_t>(mMoraleLevel), this);
  shiftChanged(static_cast<std::int32_t>(mCurrentShift));
  mWorkStateChangedSignal.emit(mWorkState, mEnvironment, mCrewState);
}

void CrewMember::setShiftPlan(TaskEnvironments::Enum environment, const std::vector<std::uint32_t>& taskTypes) {
  if (environment > TaskEnvironments::SpaceStation) return;
  mPlans[environment].mTaskTypes = taskTypes;
  // The current task is dropped when its type differs from the current shift's entry in the
  // current environment's plan.
  const std::vector<std::uint32_t>& plan = mPlans[mEnvironment].mTaskTypes;
  const std::uint32_t type = mCurrentShift < plan.size() ? plan[mCurrentShift] : static_cast<std::uint32_t>(NoId);
  if (mCurrentTask && static_cast<std::uint32_t>(mCurrentTask->mTaskType) != type) dropCurrentTaskForRemoval();
  const double now = mServices.mGameTime.empty() ? 0.0 : mServices.mGameTime();
  // Game days are split into four quarter-day shifts, so time 10.6 gives floor(10.6001 / 0.25) =
  // 42, and 42 % 4 = 2. The 0.0001 moves a time a hair under a boundary into the next quarter.
  // Without a game-time source the time is 0, which is shift 0.
  shiftChanged(static_cast<std::int32_t>(static_cast<std::int64_t>(std::floor((now + 0.0001) / 0.25)) % 4));
  if (mPlans[mEnvironment].mRegistry) findTask();
}

void CrewMember::dropCurrentTaskForRemoval() {
  Task* task = mCurrentTask;
  if (!task) return;
  task->crewMemberStoppedWork();
  // The target is cleared only when the member is already in the task's activity; the skill slot
  // and the signal are reset directly.
  if (task->mActivity && mNeedSystem.currentActivity() == task->mActivity.get()) mNeedSystem.setTargetActivity(nullptr);
  mCurrentTask = nullptr;
  mTaskSkillSlot = -1;
  TaskChangedSignal.emit(nullptr, this);
}

void CrewMember::onTaskRemoved(Task* task) {
  // Removals of tasks other than the current one are ignored.
  if (!task || task != mCurrentTask) return;
  // A crew member still on its way must not keep heading for a place that is going away.
  if (task->mActivity && mNeedSystem.targetActivity() == task->mActivity.get()) mNeedSystem.setTargetActivity(nullptr);
  setCurrentTask(nullptr);
}

std::uint32_t CrewMember::taskTypeOfShift() const {
  const std::vector<std::uint32_t>& plan = mPlans[mEnvironment].mTaskTypes;
  constexpr auto none = static_cast<std::uint32_t>(NoId);
  // Past the end of the plan, the first entry counts. An elated member whose shift is free takes
  // the plan's first real task type: with {NoId, 7, NoId, NoId}, shift 0 gives 7.
  if (mCurrentShift < plan.size()) {
    std::uint32_t type = plan[mCurrentShift];
    if (mCrewState == CrewState::OnFire && type == none) {
      auto it = std::find_if(plan.begin(), plan.end(), [](std::uint32_t t) { return t != none; });
      type = it == plan.end() ? none : *it;
    }
    return type;
  }
  return plan.empty() ? none : plan.front();
}

namespace {

// The member's own task is still its own while it walks there (reserved), not only once at work:
// a Continue hands a task back reserved, and the member must go on to it rather than drop it.
bool heldBySelf(TaskState::Enum state) {
  return state == TaskState::Reserved || state == TaskState::Working || state == TaskState::Suspended ||
         state == TaskState::ToDo;
}

}  // namespace

bool CrewMember::findTask() {
  // A blocked or done task is dropped first. The scan takes the first free task of the shift's
  // type whose skill the member has. A task with urgency of zero or less ends the scan, so tasks
  // listed after it are never taken.
  if (mCurrentTask && (mCurrentTask->state() == TaskState::Blocked || mCurrentTask->state() == TaskState::Done))
    setCurrentTask(nullptr);
  const std::uint32_t type = taskTypeOfShift();
  const ShipTaskRegistry* registry = mPlans[mEnvironment].mRegistry;
  if (type != static_cast<std::uint32_t>(NoId) && registry) {
    for (Task* task : registry->getTasks(static_cast<std::int32_t>(type))) {
      if (task->mUrgency <= 0.0f) break;
      const TaskState::Enum state = task->state();
      const bool free = task == mCurrentTask ? heldBySelf(state) : state == TaskState::ToDo;
      if (!free) continue;
      if (!hasSkill(static_cast<std::uint32_t>(task->mRequiredSkill), task->mMinimumSkillLevel)) continue;
      if (task != mCurrentTask) setCurrentTask(task);
      break;
    }
  }
  // With no task found, the work state becomes NoTask, which mayWork still lets through.
  setWorkState(mCurrentTask ? WorkState::WorkingTime : WorkState::NoTask);
  return mCurrentTask != nullptr;
}

Task* CrewMember::savedTask() const {
  const ShipTaskRegistry* registry = mPlans[mEnvironment].mRegistry;
  if (mSavedTaskType == NoId || !registry) return nullptr;
  // Matches the saved task type and the unique id of the task's room, as save wrote them; the
  // first match wins.
  for (Task* task : registry->getTasks(mSavedTaskType))
    if (task->mOwnerContext.mRoom && task->mOwnerContext.mRoom->mUniqueId == mSavedTaskRoom) return task;
  return nullptr;
}

void CrewMember::setCurrentTask(Task* task) {
  if (task == mCurrentTask) return;
  Task* old = mCurrentTask;
  if (old) old->crewMemberStoppedWork();
  if (task) {
    mNeedSystem.setTargetActivity(task->mActivity.get());
    std::int32_t slot = -1;
    for (int i = 0; i < SkillSlots && slot < 0; ++i)
      if (mSkills[i].mSkillId == static_cast<std::uint32_t>(task->mRequiredSkill)) slot = i;
    if (slot >= 0) {
      if (task->state() == TaskState::ToDo) task->setState(TaskState::Reserved);
      mCurrentTask = task;
      mTaskSkillSlot = slot;
    } else {
      mCurrentTask = nullptr;
      mTaskSkillSlot = -1;
    }
  } else {
    // When the task is cleared, the target is dropped only if the member is already in the old
    // task's activity. The changed signal fires in every case that gets past the early return.
    if (old && old->mActivity && mNeedSystem.currentActivity() == old->mActivity.get())
      mNeedSystem.setTargetActivity(nullptr);
    mCurrentTask = nullptr;
    mTaskSkillSlot = -1;
  }
  TaskChangedSignal.emit(mCurrentTask, this);
}

std::int32_t CrewMember::workerColumn() const {
  const auto& nodes = mWalker.mPath.mNodes;
  // The cell of the current path node, clamped to the last node, or 0 when there is no path.
  return nodes.empty() ? 0 : nodes[std::min<std::size_t>(mWalker.mPath.mCurrentNode, nodes.size() - 1)].mColumn;
}

std::int32_t CrewMember::workerRow() const {
  const auto& nodes = mWalker.mPath.mNodes;
  return nodes.empty() ? 0 : nodes[std::min<std::size_t>(mWalker.mPath.mCurrentNode, nodes.size() - 1)].mRow;
}

void CrewMember::goToActivity(CharacterActivity* activity) {
  mNeedSystem.setTargetActivity(activity);
  if (activity) walkToTargetActivity();
}

std::int32_t CrewMember::speedMode() const {
  // Index into SpeedOfMode. It is 3 on an ammunition run, and 2 in a fight or when the served need
  // has reached its critical threshold. It is 1 when the need is at 0.5 or more (0.6 below
  // critical gives 1), and 0 otherwise.
  if (mAmmunitionRun) return 3;
  const Need* served = mNeedSystem.servedNeed();
  if (playerEnvironment() == TaskEnvironments::SpaceFight || (served && served->mValue >= served->mCriticalThreshold))
    return 2;
  if (served && served->mValue >= 0.5f) return 1;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Leaves

BTStatus::Enum CrewMember::isShipEnvironment() {
  if (!mContext.mPlayer) return BTStatus::Failure;
  const std::uint32_t e = playerEnvironment();
  return e == TaskEnvironments::SpaceFlight || e == TaskEnvironments::SpaceFight ? BTStatus::Success
                                                                                  : BTStatus::Failure;
}

BTStatus::Enum CrewMember::isStationEnvironment() {
  return mContext.mPlayer && playerEnvironment() == TaskEnvironments::SpaceStation ? BTStatus::Success
                                                                                   : BTStatus::Failure;
}

void CrewMember::takeFoundActivity(Need* need, CharacterActivity* activity) {
  mNeedSystem.setServedNeed(nullptr);
  mNeedSystem.setCurrentActivity(nullptr);
  // The member leaves its old target as a participant before switching. The approach state goes
  // back to Nothing until walkToTargetActivity sets Walking.
  if (CharacterActivity* old = mNeedSystem.targetActivity()) old->removeParticipant(&mNeedSystem);
  mNeedSystem.setTargetActivity(activity);
  mNeedSystem.setApproachState(ActivityState::Nothing);
  mNeedSystem.setServedNeed(need);
  mNeedSystem.mServedNeedCritical = false;
}

BTStatus::Enum CrewMember::findUrgentNeedActivity() {
  Need* need = nullptr;
  CharacterActivity* activity = nullptr;
  if (!mNeedSystem.findNeedAndActivity(need, activity, false)) return BTStatus::Failure;
  takeFoundActivity(need, activity);
  return BTStatus::Success;
}

BTStatus::Enum CrewMember::findAnyNeedActivity() {
  Need* need = nullptr;
  CharacterActivity* activity = nullptr;
  if (!mNeedSystem.findNeedAndActivity(need, activity, true)) return BTStatus::Failure;
  takeFoundActivity(need, activity);
  return BTStatus::Success;
}

BTStatus::Enum CrewMember::dropTask() {
  if (mCurrentTask) setCurrentTask(nullptr);
  resetTaskWork();
  return BTStatus::Success;
}

BTStatus::Enum CrewMember::walkToTargetActivity() {
  // The walking speed is chosen each time a walk starts. Having no target still succeeds.
  if (CharacterActivity* target = mNeedSystem.targetActivity()) {
    mWalker.mPath.mWalkingSpeed = SpeedOfMode[speedMode()];
    mWalker.walkToActivity(*target);
    mNeedSystem.setApproachState(ActivityState::Walking);
  }
  return BTStatus::Success;
}

BTStatus::Enum CrewMember::walkStatus() {
  // Walking and Waiting keep the branch running, and Doing succeeds. Any other state fails, which
  // lets the branch try again.
  switch (mNeedSystem.approachState()) {
    case ActivityState::Walking:
    case ActivityState::Waiting:
      return BTStatus::Running;
    case ActivityState::Doing:
      return BTStatus::Success;
    default:
      return BTStatus::Failure;
  }
}

BTStatus::Enum CrewMember::isStillBestActivity() {
  const Need* served = mNeedSystem.servedNeed();
  // Fails when no need is being served or a better activity has appeared. The flag makes the next
  // goToRandomSpot succeed without picking a spot.
  if (served && mNeedSystem.updateBestActivity(served->needId()) == mNeedSystem.targetActivity())
    return BTStatus::Success;
  mSkipNextSpot = true;
  return BTStatus::Failure;
}

BTStatus::Enum CrewMember::doActivity() {
  CharacterActivity* current = mNeedSystem.currentActivity();
  // Without a current activity this succeeds at once. Otherwise it runs until the activity's
  // remaining time reaches zero.
  if (!current) return BTStatus::Success;
  applyRoomConditions(current);
  current->update(CrewTickDays, mWearFactor, mDirtFactor);
  return current->mRemainingTime <= 0.0f ? BTStatus::Success : BTStatus::Running;
}

BTStatus::Enum CrewMember::isSocialTime() {
  if (playerEnvironment() == TaskEnvironments::SpaceStation) return BTStatus::Failure;
  const bool state = mCrewState == CrewState::Normal || mCrewState == CrewState::OnFire;
  // Only Normal or elated members in the Socializing work state go to their social activity.
  return state && mWorkState == WorkState::Socializing ? BTStatus::Success : BTStatus::Failure;
}

BTStatus::Enum CrewMember::goToSocialActivity() {
  if (!mSocialActivity) return BTStatus::Failure;
  takeFoundActivity(nullptr, mSocialActivity);
  return BTStatus::Success;
}

BTStatus::Enum CrewMember::mayWork() {
  if (playerEnvironment() == TaskEnvironments::SpaceStation) return BTStatus::Failure;
  // Normal members may work in working time, with no task, or always when set to always work.
  // Elated members always may. Sick and striking members never do.
  if (mCrewState == CrewState::Normal &&
      (mAlwaysWork || mWorkState == WorkState::WorkingTime || mWorkState == WorkState::NoTask))
    return BTStatus::Success;
  return mCrewState == CrewState::OnFire ? BTStatus::Success : BTStatus::Failure;
}

BTStatus::Enum CrewMember::pickBestTask() {
  const std::uint32_t type = taskTypeOfShift();
  const ShipTaskRegistry* registry = mPlans[mEnvironment].mRegistry;
  if (type == static_cast<std::uint32_t>(NoId) || !registry) return BTStatus::Failure;
  Task* best = nullptr;
  float bestUrgency = 0.0f;
  // Takes the free task of the highest urgency. Only a strictly greater urgency replaces the best
  // so far, so ties keep the earlier task and zero urgency never qualifies.
  for (Task* task : registry->getTasks(static_cast<std::int32_t>(type))) {
    const TaskState::Enum state = task->state();
    const bool free = task == mCurrentTask ? heldBySelf(state) : state == TaskState::ToDo;
    if (!free || !(task->mUrgency > bestUrgency)) continue;
    if (!hasSkill(static_cast<std::uint32_t>(task->mRequiredSkill), task->mMinimumSkillLevel)) continue;
    best = task;
    bestUrgency = task->mUrgency;
  }
  if (!best) return BTStatus::Failure;
  if (best != mCurrentTask) setCurrentTask(best);
  return BTStatus::Success;
}

BTStatus::Enum CrewMember::doTaskWork() {
  Task* task = mCurrentTask;
  if (!task || task->state() == TaskState::Blocked) return BTStatus::Failure;
  applyRoomConditions(task->mActivity.get());
  float efficiency = 0.0f;
  // Efficiency is the square of the skill level and stays 0 until the member is Doing: level 0.6
  // gives 0.36.
  if (mNeedSystem.approachState() == ActivityState::Doing && mTaskSkillSlot >= 0) {
    const float level = mSkills[mTaskSkillSlot].mLevel;
    efficiency = level * level;
  }
  task->doWork(efficiency, CrewTickDays);
  if (CharacterActivity* current = mNeedSystem.currentActivity()) current->update(CrewTickDays, mWearFactor, mDirtFactor);
  // If the work replaced or cleared the task, the branch counts as done. Otherwise it keeps
  // running while the task is Working or Suspended.
  if (mCurrentTask != task) return BTStatus::Success;  // the work ended the task
  const TaskState::Enum state = task->state();
  return state == TaskState::Working || state == TaskState::Suspended ? BTStatus::Running : BTStatus::Success;
}

BTStatus::Enum CrewMember::goToRandomSpot() {
  // A pending skip, set by a failed best-activity check, is used up without choosing a spot.
  if (mSkipNextSpot) {
    mSkipNextSpot = false;
    return BTStatus::Success;
  }
  releaseStandingSpot();
  ShipInterior* ship = interior();
  if (!ship || !mIdleActivity || ship->rows() <= 0 || ship->columns() <= 0) return BTStatus::Failure;
  const auto& spots = ship->standingSpots();
  // Draws up to RandomSpotDraws random cells, skipping cells without flags and cells already
  // reserved. The first fit moves the idle activity there and reserves the cell.
  for (int draw = 0; draw < RandomSpotDraws; ++draw) {
    const auto column = static_cast<std::int32_t>(mRandom.nextUInt() % static_cast<std::uint32_t>(ship->columns()));
    const auto row = static_cast<std::int32_t>(mRandom.nextUInt() % static_cast<std::uint32_t>(ship->rows()));
    if (ship->cell(column, row).mFlags == 0) continue;
    if (std::find(spots.begin(), spots.end(), std::make_pair(column, row)) != spots.end()) continue;
    mIdleActivity->mGridPosition[0] = static_cast<float>(column);
    mIdleActivity->mGridPosition[1] = static_cast<float>(row);
    takeFoundActivity(nullptr, mIdleActivity.get());
    ship->reserveStandingSpot(column, row);
    mSpotReserved = true;
    mSkipNextSpot = false;
    return BTStatus::Success;
  }
  return BTStatus::Failure;  // no free standing cell found
}

// ---------------------------------------------------------------------------------------------
// Save and load

void CrewMember::save(OrvantaPB::CrewMember& message) const {
  message.set_profile_seed(mIdentity.mProfileSeed);
  message.set_wage(mIdentity.mDailyWage);
  mNeedSystem.save(*message.mutable_need_system());
  message.clear_skills();
  for (int i = 0; i < SkillSlots; ++i) {
    OrvantaPB::Skill* skill = message.add_skills();
    // Skill ids come from the identity's generation request and levels from the slots. load
    // rebuilds the profile from the seed and these ids.
    skill->set_skill_id(mIdentity.mRequest.mSkills[i]);
    skill->set_value(mSkills[i].mLevel);
    skill->set_flag(mSkills[i].mFlag);
  }
  message.set_work_state(mWorkState);
  message.set_space_fight_duty(mAlwaysWork);
  // The task room and type are written only for a task with a room, because savedTask finds the
  // task again by room id.
  if (mCurrentTask && mCurrentTask->mOwnerContext.mRoom) {
    message.set_task_room(mCurrentTask->mOwnerContext.mRoom->mUniqueId);
    message.set_task_type(static_cast<std::uint32_t>(mCurrentTask->mTaskType));
  }
  message.clear_task_lists();
  for (const TaskPlan& plan : mPlans) {
    OrvantaPB::TaskList* list = message.add_task_lists();
    for (std::uint32_t type : plan.mTaskTypes) list->add_task_ids(type);
  }
  message.set_last_update_time(mLastTickTime);
  message.set_promotion_wage(mLevelWage);
  message.set_promotion_cost(mPrice);
  message.set_fetching_ammo(mAmmunitionRun);
  message.set_level(static_cast<std::uint32_t>(mLevel));
  message.set_crew_bar_position(mCrewBarSlot);
  message.set_crew_state(mCrewState);
  message.set_crew_state_days_left(mRecoveryTime);
  message.set_strike_days(mStrikeDays);
  mRandom.save(*message.mutable_random());
  message.set_experience(mExperience);
  message.set_morale(mMorale);
  message.set_profile_level(mIdentity.mRequest.mLevel);
  mWalker.mPath.save(*message.mutable_movement_path());
  message.set_profile_flag(mIdentity.mRequest.mRequestFlag);
  message.set_unique_crew_member(mIdentity.mUniqueIndex);
}

void CrewMember::load(const OrvantaPB::CrewMember& message, std::uint32_t saveVersion) {
  // Without the catalogues the load stops and leaves the member as it was.
  if (!mServices.mActivities || !mServices.mTasks) {
    quillLog(LogLevel::Error, "crew member loaded without the crew catalogues");
    return;
  }
  auto savedSkill = [&message](int i) -> const OrvantaPB::Skill* {
    return i < message.skills_size() ? &message.skills(i) : nullptr;
  };
  // Bounded before the conversion: no saved value converts to an integer it cannot hold.
  auto points = [](float level) {
    const float whole = std::ceil(static_cast<float>(level * 5.0f));
    // Levels are rounded up to fifths: 0.5 gives ceil(2.5) = 3 points, and 0.7 gives 4.
    return whole > 0.0f ? static_cast<std::int32_t>(std::min(whole, static_cast<float>(MaxLevel))) : 0;
  };

  std::int32_t level = 0;
  // Newer saves store the level. Older ones sum the skill points, capped at MaxLevel, so skills
  // 0.5 and 0.7 give 3 + 4 = 7 before the cap. A level below 1 becomes 1.
  if (saveVersion > LevelFieldVersion) {
    level = static_cast<std::int32_t>(std::min<std::uint32_t>(message.level(), static_cast<std::uint32_t>(MaxLevel)));
  } else {
    for (int i = 0; i < SkillSlots; ++i)
      if (const OrvantaPB::Skill* skill = savedSkill(i)) level += std::clamp(points(skill->value()), 0, MaxLevel);
    level = std::min(level, MaxLevel);
  }
  level = std::clamp(level, 1, MaxLevel);

  GenerationRequest request;
  request.mSeed = message.profile_seed();
  request.mLevel = message.has_profile_level() ? message.profile_level() : static_cast<std::uint32_t>(level);
  request.mRequestFlag = message.has_profile_flag() ? message.profile_flag() : 0u;
  for (int i = 0; i < SkillSlots; ++i) {
    const OrvantaPB::Skill* skill = savedSkill(i);
    const std::uint32_t id = skill ? skill->skill_id() : static_cast<std::uint32_t>(NoId);
    // Skill ids outside the catalogue become NoId. A unique index outside the catalogue means the
    // profile is generated instead.
    request.mSkills[i] = id < static_cast<std::uint32_t>(TaskCatalogue::SkillCount) ? id : NoId;
  }
  std::uint32_t unique = message.has_unique_crew_member() ? message.unique_crew_member()
                                                          : static_cast<std::uint32_t>(UniqueCrewMember::InvalidUniqueCrewMember);
  if (unique >= static_cast<std::uint32_t>(TaskCatalogue::UniqueCount)) unique = UniqueCrewMember::InvalidUniqueCrewMember;

  std::uint32_t localCounter = 0;
  // Without a shared counter, a local one starting at 0 numbers the characters of this load.
  std::uint32_t& counter = mServices.mCharacterIdCounter ? *mServices.mCharacterIdCounter : localCounter;
  CharacterProfile profile;
  if (unique == UniqueCrewMember::InvalidUniqueCrewMember) {
    generateProfile(request, profile, *mServices.mActivities, *mServices.mTasks, counter, mServices.mTexts);
  } else {
    profile = mServices.mTasks->uniqueProfile(static_cast<std::int32_t>(unique));
    profile.mIdentity.mCharacterId = ++counter;
  }
  profile.mLevel = level;

  // setup resets everything and applies the rebuilt profile; the saved values below overwrite it.
  setup(profile, mContext);
  mIdentity.mDailyWage = message.wage();
  mNeedSystem.load(message.need_system(), saveVersion, *mServices.mActivities);
  applyActiveNeedCount();

  std::int32_t used = 0;
  mSkillCount = 0;
  for (int i = 0; i < SkillSlots; ++i) {
    SkillSlot& slot = mSkills[i];
    const OrvantaPB::Skill* skill = savedSkill(i);
    // Each slot gets at most 5 points and no more than the points left under MaxLevel, so once the
    // sum reaches MaxLevel, later slots get 0. 3 points become a level of 0.6.
    std::int32_t h = skill ? std::clamp(points(skill->value()), 0, 5) : 0;
    if (h >= MaxLevel - used) h = MaxLevel - used;
    used += h;
    // The saved entry says which skill the value belongs to, whatever order the rebuilt profile has.
    if (request.mSkills[i] != static_cast<std::uint32_t>(NoId)) slot.mSkillId = request.mSkills[i];
    slot.mLevel = static_cast<float>(h) / 5.0f;
    slot.mFlag = skill && skill->flag();
    if (slot.mLevel > 0.0f) mSkillCount = i + 1;
  }

  // The Specials that setup added are removed and then applied again for the loaded level.
  removeAllModificators();
  applySpecialsUpToLevel();

  const std::uint32_t work = message.work_state();
  // An unknown saved work state falls back to WorkingTime.
  mWorkState = work <= WorkState::SocializingEnded ? static_cast<WorkState::Enum>(work) : WorkState::WorkingTime;
  mWorkStateChangedSignal.emit(mWorkState, mEnvironment, mCrewState);
  mWorkEffect.setValue(mWorkState == WorkState::LeisureTime ? 1.0f : -1.0f);
  mAlwaysWork = message.space_fight_duty();
  mSavedTaskRoom = message.task_room();
  mSavedTaskType = message.has_task_type() ? static_cast<std::int32_t>(message.task_type()) : NoId;
  for (int e = 0; e < EnvironmentCount; ++e) {
    mPlans[e].mTaskTypes.clear();
    if (e < message.task_lists_size())
      for (std::uint32_t type : message.task_lists(e).task_ids()) mPlans[e].mTaskTypes.push_back(type);
  }

  mLastTickTime = message.last_update_time();
  mLevelWage = message.promotion_wage();
  mPrice = message.promotion_cost();
  mAmmunitionRun = message.fetching_ammo();
  if (message.has_crew_bar_position()) mCrewBarSlot = message.crew_bar_position();

  // Experience is taken from the save only from ExperienceFieldVersion on; otherwise it is the
  // level's threshold.
  mExperience = message.has_experience() && saveVersion >= ExperienceFieldVersion ? message.experience()
                                                                                   : experienceForLevel(mLevel);

  // setCrewState returns early for an unchanged state, so Normal is set first so that the saved
  // state's effects are applied.
  mCrewState = CrewState::Normal;
  if (message.has_crew_state() && message.crew_state() != CrewState::Normal) {
    // The state's effects come back, but the saved need values already hold its one-off change.
    float values[NeedSystem::MaxNeeds] = {};
    for (int i = 0; i < NeedSystem::MaxNeeds; ++i)
      if (const Need* need = mNeedSystem.need(i)) values[i] = need->mValue;
    setCrewState(message.crew_state());
    for (int i = 0; i < NeedSystem::MaxNeeds; ++i)
      if (Need* need = mNeedSystem.need(i)) need->mValue = need->mPreviousValue = values[i];
  }
  // The saved recovery time replaces the one setCrewState drew.
  mRecoveryTime = message.has_crew_state_days_left() ? message.crew_state_days_left() : 0.0f;
  mStrikeDays = message.has_strike_days() ? message.strike_days() : 0.0f;
  // The generator is restored after setCrewState drew from it, so the saved sequence carries on.
  if (message.has_random()) mRandom.load(message.random());
  if (message.has_morale()) mMorale = message.morale();

  recomputeLevelValues();
  // The path is restored only for saves newer than PathFieldVersion and only with an interior.
  if (saveVersion > PathFieldVersion && message.has_movement_path() && interior()) {
    mWalker.mPath.load(message.movement_path());
    mWalker.stopHere();  // standing: a parked walker stays parked
  }
  // reset emptied the morale list; this registers the needs' modifiers and the base and work
  // effects again.
  rebuildMoraleEffects();
  mActive = true;
}

}  // namespace Quill::FarlaneBase
