#pragma once
// One of the player's eight crew members: identity, skills, level and experience, morale, crew
// state, need system, Specials, walking and the behaviour tree that the ten-minute crew tick
// runs. The object lives in its slot for the whole game; hiring sets it up from a profile.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/BehaviourTree.h"
#include "simulation/crew/Character.h"
#include "simulation/crew/CharacterProfile.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewBehaviourLeaves.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/MovementHelper.h"
#include "simulation/crew/NeedEffect.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/ships/Room.h"
#include "simulation/world/PlayerCrewMember.h"
#include "simulation/world/TooltipRegistry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvantaPB {
class CrewMember;
}

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class CharacterActivity;
class Modificator;
class ShipInterior;
class ShipTaskRegistry;
class Task;
class TaskCatalogue;
class TaskEnvironment;
struct SpecialDefinition;

struct WorkState {
  enum Enum : std::uint32_t { WorkingTime = 0, LeisureTime = 1, NoTask = 2, Socializing = 3, SocializingEnded = 4 };
};

// What a crew member takes from its world besides the context: the fixed catalogues, the
// clock's per-frame signal and game time, the running character-id counter (unique characters
// get a fresh id from it) and the achievement tracker's event entry.
struct CrewServices {
  const ActivityCatalogue* mActivities = nullptr;
  const TaskCatalogue* mTasks = nullptr;
  Quill::QuillBase::Signal<void (*)(float)>* mFrameSignal = nullptr;
  Quill::QuillBase::Delegate<double (*)()> mGameTime;
  std::uint32_t* mCharacterIdCounter = nullptr;
  Quill::QuillBase::Delegate<void (*)(std::int32_t)> mAchievementEvent;
  TextLookup mTexts;
};

constexpr float experienceForLevel(std::int32_t level) { return 5.0f * static_cast<float>(level * level); }
constexpr float levelFactor(std::int32_t level) { return 5.0f * static_cast<float>(level * level) * 0.002f; }

class CrewMember : public Character,
                   public PlayerCrewMember,
                   public CrewBehaviourOwner,
                   public SocialMember,
                   public StationWorker,
                   public PresentedCrewMember {
public:
  static constexpr int SkillSlots = 3;
  static constexpr int EnvironmentCount = 3;
  static constexpr std::int32_t MaxLevel = 10;
  static constexpr float WalkingSpeed = 320.0f;
  static constexpr float LiftSpeed = 300.0f;
  static constexpr float SpeedOfMode[4] = {320.0f, 400.0f, 480.0f, 400.0f};
  static constexpr float BaseSicknessRate = 0.018f;
  static constexpr float BaseElationRate = 0.1f;
  static constexpr float BaseStrikeThreshold = 0.25f;
  static constexpr float BaseStrikeEndThreshold = 0.5f;
  static constexpr float StrikeDaysToQuit = 7.0f;
  static constexpr std::int32_t FitnessRoomKind = 5;
  static constexpr std::int32_t FitnessResearch = 32;  // the fitness room's nutrition upgrade
  static constexpr std::int32_t EntertainerSpecial = ModificatorType::EntertainerMod;
  static constexpr std::int32_t ElatedAchievementEvent = 2;
  static constexpr std::int32_t BaseMoraleText = 639;
  static constexpr std::int32_t WorkMoraleText = 640;
  static constexpr std::int32_t SickText = 3661;
  static constexpr std::int32_t OnStrikeText = 3659;
  static constexpr std::int32_t OnFireText = 3660;
  // goToRandomSpot gives up after this many draws.
  static constexpr int RandomSpotDraws = 256;
  // Save versions from which fields are read.
  static constexpr std::uint32_t LevelFieldVersion = 6;   // level saved above it
  static constexpr std::uint32_t PathFieldVersion = 9;    // walk saved above it
  static constexpr std::uint32_t ExperienceFieldVersion = 12;  // experience saved from it

  using CrewSignal = Quill::QuillBase::Signal<void (*)(CrewMember*)>;
  using PlainSignal = Quill::QuillBase::Signal<void (*)()>;
  using WorkStateSignal = Quill::QuillBase::Signal<void (*)(std::uint32_t, std::uint32_t, std::uint32_t)>;
  using EnvironmentSignal = Quill::QuillBase::Signal<void (*)(TaskEnvironment*)>;

  struct SkillSlot {
    std::uint32_t mSkillId = NoId;
    float mLevel = 0.0f;
    std::int32_t mFurther[4] = {};
    bool mFlag = false;
  };
  struct TaskPlan {
    ShipTaskRegistry* mRegistry = nullptr;
    std::vector<std::uint32_t> mTaskTypes;  // per shift; NoId = leisure
  };

  // Shared by all crew members.
  static Quill::QuillBase::Signal<void (*)(std::uint32_t, CrewMember*)> MoraleStateChangedSignal;
  static Quill::QuillBase::Signal<void (*)(Task*, CrewMember*)> TaskChangedSignal;
  static Quill::QuillBase::Signal<void (*)(CrewMember*, std::uint32_t, std::uint32_t)> CrewStateChangedSignal;
  static CrewSignal BecameSickSignal;
  static CrewSignal RecoveredSignal;

  explicit CrewMember(const CrewServices& services = {});
  ~CrewMember() override;

  void setServices(const CrewServices& services) { mServices = services; }
  const CrewServices& services() const { return mServices; }

  // Life cycle.
  void setup(const CharacterProfile& profile, const TaskOwnerContext& context);
  void reset();
  void rebuildMoraleEffects();
  // saveVersion: the version of the game being loaded. The context must be set (setContext).
  void load(const OrvantaPB::CrewMember& message, std::uint32_t saveVersion);
  void save(OrvantaPB::CrewMember& message) const;
  void setContext(const TaskOwnerContext& context);
  // The flight or fight registry the player attaches; its removals reach the crew member.
  void setTaskRegistry(TaskEnvironments::Enum environment, ShipTaskRegistry* registry);

  // PlayerCrewMember
  bool isEmployed() const override { return mEmployed; }
  void setEmployed(bool employed) override { mEmployed = employed; }
  bool isDetached() const override { return mDetached; }
  void setDetached(bool detached) override { mDetached = detached; }
  // At battle stations every crew member works its fight task, whatever its shift plan says.
  void setInFight(bool inFight) override { mAlwaysWork = inFight; }
  std::uint32_t getUniqueId() const override { return mUniqueId; }
  void setUniqueId(std::uint32_t id) override { mUniqueId = id; }
  const std::string& getName() const override { return mIdentity.mName; }
  std::int32_t getGender() const override { return static_cast<std::int32_t>(mIdentity.mGender.mId); }
  float getWage() const override { return mIdentity.mDailyWage; }
  std::uint32_t getCrewState() const override { return mCrewState; }
  bool findSkillValue(std::int32_t skill, float& value) const override;
  void connectClock(TickSignal& tick, ShiftSignal& shift) override;
  void disconnectTick() { mTickCallback.disconnectAll(); }
  EventSignal& diedSignal() override { return mDiedSignal; }
  EventSignal& quitSignal() override { return mQuitSignal; }
  EventSignal& promotedSignal() override { return mPromotedSignal; }
  void initFromProfile(const CharacterProfile& profile, const TaskOwnerContext& context) override;
  void initMoodModifiers() override { rebuildMoraleEffects(); }
  void bindTaskEnvironment(TaskEnvironment* environment) override;
  void setTaskEnvironment(std::uint32_t environment) override;
  void removeFromShip() override;
  void returnToShip() override;
  void removeSpecials() override { removeAllModificators(); }
  void setTaskRegistries(ShipTaskRegistry* flight, ShipTaskRegistry* fight) override {
    setTaskRegistry(TaskEnvironments::SpaceFlight, flight);
    setTaskRegistry(TaskEnvironments::SpaceFight, fight);
  }
  bool hasMoodModifier(const MoodModifier* modifier) const override;
  void addMoraleEffect(MoodModifier* modifier) override;
  void removeMoodModifier(const MoodModifier* modifier) override;
  void removeMoraleEffect(const MoodModifier* modifier) { removeMoodModifier(modifier); }

  // CrewBehaviourOwner
  CrewState::Enum crewState() const override { return static_cast<CrewState::Enum>(mCrewState); }
  bool isActive() const override { return mActive; }
  void updateMorale() override;

  // SocialMember
  void setSocialActivity(CharacterActivity* activity) override { mSocialActivity = activity; }
  void setWorkState(std::int32_t state) override;
  void setWorkStateValue(std::int32_t state) override { mWorkState = static_cast<WorkState::Enum>(state); }
  void resumeShift() override { shiftChanged(static_cast<std::int32_t>(mCurrentShift)); }

  // Character
  const MovementHelper* walker() const override { return &mWalker; }

  // PresentedCrewMember
  NeedSystem* presentedNeeds() override { return &mNeedSystem; }
  MovementHelper* presentedWalker() override { return &mWalker; }
  float presentedMood() const override { return mMorale; }
  FigureIdentity presentedIdentity() const override {
    return {mIdentity.mCharacterId, mIdentity.mLeaning, mIdentity.mProfileSeed,
            static_cast<std::int32_t>(mIdentity.mRace.mId), static_cast<std::int32_t>(mIdentity.mGender.mId),
            mIdentity.mUniqueIndex};
  }
  std::int32_t presentedFigureGender() const override { return mFigureGender; }
  void setPresentedFigureGender(std::int32_t gender) override { mFigureGender = gender; }
  std::uint32_t presentedCrewState() const override { return mCrewState; }
  std::int32_t presentedWalkStyle() const override { return speedMode(); }
  bool presentedCanRiseLevel() const override { return mExperience >= mNextLevelExperience && mLevel < MaxLevel; }
  bool presentedEmployed() const override { return mEmployed; }

  // State and values.
  // States outside Normal..Dead are ignored.
  void setCrewState(std::uint32_t state);
  void die() { setCrewState(CrewState::Dead); }
  Quill::QuillBase::BTStatus::Enum evaluateCrewState();
  std::int32_t getMoraleTendency() const;
  // The morale effects' values x factors added in list order. Kept between calls until the list or
  // any modifier changes; freshMoraleSum adds them again, and moraleSumKept tells whether the next
  // moraleSum would answer from what it kept.
  float moraleSum() const;
  float freshMoraleSum() const;
  bool moraleSumKept() const { return mKeptMoraleSumAt == MoodModifier::changes(); }
  void gainExperience(float dt);
  // Refused at the top level.
  bool levelUp(std::int32_t skillSlot);
  void recomputeLevelValues();
  bool hasSkill(std::uint32_t skillId, float minimumLevel) const;
  void addModificator(const SpecialDefinition& definition);
  void removeModificator(std::int32_t specialId);
  void removeAllModificators();
  void applySpecialsUpToLevel();
  void recomputeRates();
  bool hasModificator(std::int32_t specialId) const;
  void applyRoomConditions(const CharacterActivity* activity);
  void shortenRecovery(float days);
  std::string getStatusText(const std::int32_t* moraleTexts, const TextLookup& texts);

  // Tick, shifts and tasks.
  void update(double gameTime);
  void shiftChanged(std::int32_t shift);
  void setShiftPlan(TaskEnvironments::Enum environment, const std::vector<std::uint32_t>& taskTypes);
  void setCurrentTask(Task* task);
  bool findTask();
  // The task the member held when it was saved, in the registry of its environment; null when it
  // held none or the task is gone. The load hands it back, also when another member took it first.
  Task* savedTask() const;
  // NoId when the current shift has no task.
  std::uint32_t taskTypeOfShift() const;
  // StationWorker: a fight station sends its crew member to the ammunition store and back.
  MovementHelper::PathSignal& arrivedAtActivitySignal() override { return mWalker.mArrivedSignal; }
  void setCarryingAmmunition(bool carrying) override { mAmmunitionRun = carrying; }
  std::int32_t workerColumn() const override;
  std::int32_t workerRow() const override;
  void goToActivity(CharacterActivity* activity) override;
  std::int32_t speedMode() const;
  void onArrived(MovementPath& path);
  // Only a member waiting at its activity has work in the frame; the others park the callback
  // until the need system tells of a wait.
  void onFrame(float days);
  void wakeFrame();

  // Leaves of the tree.
  Quill::QuillBase::BTStatus::Enum isShipEnvironment();
  Quill::QuillBase::BTStatus::Enum isStationEnvironment();
  Quill::QuillBase::BTStatus::Enum findUrgentNeedActivity();
  Quill::QuillBase::BTStatus::Enum findAnyNeedActivity();
  Quill::QuillBase::BTStatus::Enum dropTask();
  Quill::QuillBase::BTStatus::Enum walkToTargetActivity();
  Quill::QuillBase::BTStatus::Enum walkStatus();
  Quill::QuillBase::BTStatus::Enum isStillBestActivity();
  Quill::QuillBase::BTStatus::Enum doActivity();
  Quill::QuillBase::BTStatus::Enum isSocialTime();
  Quill::QuillBase::BTStatus::Enum goToSocialActivity();
  Quill::QuillBase::BTStatus::Enum mayWork();
  Quill::QuillBase::BTStatus::Enum pickBestTask();
  Quill::QuillBase::BTStatus::Enum doTaskWork();
  Quill::QuillBase::BTStatus::Enum goToRandomSpot();

  // Read access.
  const CharacterIdentity& identity() const { return mIdentity; }
  CharacterIdentity& identity() { return mIdentity; }
  NeedSystem& needSystem() { return mNeedSystem; }
  const NeedSystem& needSystem() const { return mNeedSystem; }
  MovementHelper& movement() { return mWalker; }
  const MovementHelper& movement() const { return mWalker; }
  const TaskOwnerContext& context() const { return mContext; }
  const SkillSlot& skill(int slot) const { return mSkills[slot]; }
  std::int32_t skillCount() const { return mSkillCount; }
  std::int32_t level() const { return mLevel; }
  float experience() const { return mExperience; }
  void setExperience(float experience) { mExperience = experience; }
  float nextLevelExperience() const { return mNextLevelExperience; }
  float currentLevelExperience() const { return mCurrentLevelExperience; }
  float experienceRate() const { return mExperienceRate; }
  float morale() const { return mMorale; }
  void setMorale(float morale) { mMorale = morale; }
  MoraleState::Enum moraleLevel() const { return mMoraleLevel; }
  float price() const { return mPrice; }
  float levelWage() const { return mLevelWage; }
  float recoveryTime() const { return mRecoveryTime; }
  float strikeDays() const { return mStrikeDays; }
  float sicknessRate() const { return mSicknessRate; }
  float elationRate() const { return mElationRate; }
  float strikeThreshold() const { return mStrikeThreshold; }
  float strikeEndThreshold() const { return mStrikeEndThreshold; }
  float wearFactor() const { return mWearFactor; }
  float dirtFactor() const { return mDirtFactor; }
  float roomSicknessModifier() const { return mRoomSicknessModifier; }
  WorkState::Enum workState() const { return mWorkState; }
  TaskEnvironments::Enum taskEnvironment() const { return mEnvironment; }
  const TaskPlan& taskPlan(int environment) const { return mPlans[environment]; }
  std::uint32_t currentShift() const { return mCurrentShift; }
  Task* currentTask() const { return mCurrentTask; }
  std::int32_t taskSkillSlot() const { return mTaskSkillSlot; }
  const std::vector<std::unique_ptr<Modificator>>& specials() const { return mSpecials; }
  const std::vector<MoodModifier*>& moraleEffects() const { return mMoraleEffects; }
  const NeedEffect& crewNeedEffect(int needId) const { return mCrewNeedEffects[needId]; }
  CharacterActivity* idleActivity() const { return mIdleActivity.get(); }
  CharacterActivity* socialActivity() const { return mSocialActivity; }
  double lastTickTime() const { return mLastTickTime; }
  bool standingSpotReserved() const { return mSpotReserved; }
  Quill::QuillBase::QuillRandom& random() { return mRandom; }
  Quill::QuillBase::BTNode& behaviourRoot() { return mRoot; }
  // The frame's callback is parked: the member waits at no activity.
  bool frameParked() const { return mFrameCallback.isParked(); }

  // Fight duty: set while the ship fights (and kept by a save).
  bool mAlwaysWork = false;
  bool mAmmunitionRun = false;
  std::int32_t mCrewBarSlot = -1;
  std::uint32_t mInterfaceId = NoId;

  // The player listens to these three through PlayerCrewMember.
  EventSignal mDiedSignal;
  EventSignal mQuitSignal;
  EventSignal mPromotedSignal;
  CrewSignal mFourthSignal;
  EnvironmentSignal mEnvironmentChangedSignal;
  WorkStateSignal mWorkStateChangedSignal;
  PlainSignal mSpecialRemovedSignal;
  PlainSignal mEighthSignal;  // the player raises it once the crew member is loaded
  PlainSignal mNinthSignal;

private:
  // The game-wide count of modifier changes never reaches it.
  static constexpr std::uint64_t NoKeptMoraleSum = ~std::uint64_t{0};
  void buildTree();
  void releaseStandingSpot();
  // The walker at the first cell of the interior a person may stand on.
  void placeAtFirstStandingCell();
  // A found activity replaces the target and the served need.
  void takeFoundActivity(Need* need, CharacterActivity* activity);
  void resetTaskWork();
  void dropCurrentTaskForRemoval();
  void applyActiveNeedCount();
  void onTaskRemoved(Task* task);
  ShipInterior* interior() const;
  std::uint32_t playerEnvironment() const;  // SpaceStation without a player

  CrewServices mServices;
  // Callbacks.
  Quill::QuillBase::Callback<void (*)(double)> mTickCallback{0};
  Quill::QuillBase::Callback<void (*)(Task*)> mTaskRemovedCallback{0};
  Quill::QuillBase::Callback<void (*)(std::int32_t)> mShiftCallback{0};
  Task* mCurrentTask = nullptr;
  std::int32_t mTaskSkillSlot = -1;
  std::uint32_t mSavedTaskRoom = 0;
  std::int32_t mSavedTaskType = NoId;
  MoodModifier mBaseEffect;
  MoodModifier mWorkEffect;
  CharacterIdentity mIdentity;
  TaskOwnerContext mContext;
  // What every tick reads of the member's own, together.
  float mMorale = 1.0f;
  MoraleState::Enum mMoraleLevel = MoraleState::High;
  std::vector<MoodModifier*> mMoraleEffects;
  mutable float mKeptMoraleSum = 0.0f;
  mutable std::uint64_t mKeptMoraleSumAt = NoKeptMoraleSum;
  std::int32_t mLevel = 1;
  float mExperience = 5.0f;
  float mNextLevelExperience = 20.0f;
  float mExperienceRate = 1.0f;
  float mActivityExperienceRate = 0.0f;
  float mRecoveryTime = 0.0f;
  float mSicknessRate = BaseSicknessRate;
  float mElationRate = BaseElationRate;
  float mStrikeThreshold = BaseStrikeThreshold;
  float mStrikeEndThreshold = BaseStrikeEndThreshold;
  float mStrikeDays = 0.0f;
  float mRoomSicknessModifier = 0.0f;
  bool mSpotReserved = false;
  double mLastTickTime = 0.0;
  Quill::QuillBase::QuillRandom mRandom;
  // What the frame's check reads, side by side with the need system's approach state.
  Quill::QuillBase::Callback<void (*)(float)> mFrameCallback{0};
  bool mActive = false;
  std::uint32_t mCrewState = CrewState::Normal;
  NeedSystem mNeedSystem;
  std::vector<std::unique_ptr<Modificator>> mSpecials;
  float mWearFactor = 0.0f;
  float mDirtFactor = 0.0f;
  SkillSlot mSkills[SkillSlots];
  std::int32_t mSkillCount = 0;
  std::int32_t mFigureGender = static_cast<std::int32_t>(QuillBase::None);
  float mCurrentLevelExperience = 5.0f;
  WorkState::Enum mWorkState = WorkState::WorkingTime;
  TaskEnvironments::Enum mEnvironment = TaskEnvironments::SpaceFlight;
  TaskPlan mPlans[EnvironmentCount];
  NeedEffect mCrewNeedEffects[TempNeeds::NumberOfNeeds];
  std::uint32_t mCurrentShift = 0;
  CharacterActivity* mSocialActivity = nullptr;
  std::unique_ptr<CharacterActivity> mIdleActivity;
  bool mSkipNextSpot = false;
  MovementHelper mWalker;
  Quill::QuillBase::Callback<void (*)(MovementPath&)> mMovedCallback{0};
  Quill::QuillBase::Callback<void (*)(MovementPath&)> mArrivedCallback{0};
  float mPrice = 0.0f;
  float mLevelWage = 5.0f;
  std::uint32_t mStatusMoraleLevel = 4;
  const Need* mStatusNeed = nullptr;
  std::string mStatusFirst;
  std::string mStatusSecond;
  bool mEmployed = false;
  bool mDetached = false;
  std::uint32_t mUniqueId = 0;

  // The behaviour tree.
  using Action = Quill::QuillBase::BTAction<CrewMember>;
  using Sequence = Quill::QuillBase::BTSequence;
  using Selector = Quill::QuillBase::BTSelector;
  using Parallel = Quill::QuillBase::BTParallel;
  Sequence mRoot{true};
  Sequence mUpkeep{false};
  IsActiveCheckAction mIsActive;
  UpdateCrewMemberMoraleAction mMoraleLeaf;
  UpdateNeedsAction mNeedsLeaf;
  Action mEvaluateState;
  Selector mChoice{false};
  Parallel mShipBranch{Parallel::Policy::RequireAll, Parallel::Policy::RequireOne};
  Action mIsShip;
  Selector mShipChoice{true};
  // The station's branch sits beside the nodes that every tick passes, ahead of the flight's.
  Sequence mStation{false};
  Action mIsStation;
  Quill::QuillBase::BTAction<NeedSystem> mStationChoice;
  Action mStationDo;
  Sequence mUrgent{false};
  Action mFindUrgent, mUrgentDrop, mUrgentWalk, mUrgentBest, mUrgentWalkStatus, mUrgentDo;
  Parallel mUrgentWatch{Parallel::Policy::RequireAll, Parallel::Policy::RequireOne};
  Parallel mSocial{Parallel::Policy::RequireAll, Parallel::Policy::RequireOne};
  Action mIsSocialTime;
  Sequence mSocialSequence{false};
  Action mGoSocial, mSocialWalk, mSocialWalkStatus, mSocialDo;
  Parallel mWork{Parallel::Policy::RequireAll, Parallel::Policy::RequireOne};
  Action mMayWork;
  Sequence mTaskWork{false};
  Action mPickTask, mTaskWalk, mTaskWalkStatus, mDoTaskWork;
  Parallel mAnyNeed{Parallel::Policy::RequireAll, Parallel::Policy::RequireOne};
  Sequence mAnySequence{false};
  Action mAnyDrop, mFindAny, mAnyWalk, mAnyBest, mAnyWalkStatus, mAnyDo;
  Parallel mAnyWatch{Parallel::Policy::RequireAll, Parallel::Policy::RequireOne};
  Sequence mIdle{false};
  Action mGoRandom, mIdleWalk, mIdleWalkStatus, mIdleDo;
};

}  // namespace Quill::FarlaneBase
