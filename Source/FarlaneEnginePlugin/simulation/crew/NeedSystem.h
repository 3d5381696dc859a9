#pragma once
// A character's needs, the need effects acting on them, and the choice of the activity that
// serves a need best in the current task environment (ship in flight, in a fight, a station).

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/BehaviourTree.h"
#include "simulation/crew/CharacterProfile.h"
#include "simulation/crew/NeedEffect.h"
#include "simulation/crew/NeedHost.h"
#include "simulation/crew/TaskOwnerContext.h"

#include <cstdint>
#include <vector>

namespace OrvantaPB {
class NeedSystem;
}

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class CharacterActivity;
class Character;
class CrewMember;
class Need;
class TaskEnvironment;

// Approach toward the target activity.
struct ActivityState {
  enum Enum : std::uint32_t { Nothing = 0, Walking = 1, Waiting = 2, Doing = 3 };
};

class NeedSystem : public NeedHost {
  // The owner's frame reads these two: they come first, beside the owner's own fields.
  ActivityState::Enum mApproachState = ActivityState::Walking;
  CharacterActivity* mTargetActivity = nullptr;

public:
  static constexpr int MaxNeeds = CharacterProfile::NeedEntryCount;
  static constexpr std::uint32_t NoNeedIndex = 4294967295u;  // a save's served need "none"
  // Saves up to this version number the needs the old way (see load).
  static constexpr std::uint32_t OldNeedIdsVersion = 11;
  static constexpr std::int32_t SittingActivity = TempActivities::Sitting;
  static constexpr std::size_t MaxStationCandidates = 70;

  using DeathDelegate = Quill::QuillBase::Delegate<void (*)()>;
  // Told whenever the approach becomes a wait, set or loaded: the owner's frame has work again.
  using WaitingDelegate = Quill::QuillBase::Delegate<void (*)()>;
  using ActivitySignal = Quill::QuillBase::Signal<void (*)(CrewMember*)>;

  struct ActiveEffect {
    NeedEffect* mEffect = nullptr;
    std::int32_t mNeedIndex = 0;
  };
  struct PathLength {
    std::int32_t mFrom[2] = {0, 0};
    std::int32_t mTo[2] = {0, 0};
    std::int32_t mLength = 0;
  };

  // Raised when a crew member's current activity changes.
  static ActivitySignal ActivityChangedSignal;

  explicit NeedSystem(Character* character);
  virtual ~NeedSystem();
  NeedSystem(const NeedSystem&) = delete;
  NeedSystem& operator=(const NeedSystem&) = delete;

  // The needs come from the entries up to the first without need id; the active count is the
  // owner's to set.
  void setup(std::uint32_t seed, const TaskOwnerContext& context, const NeedEntry* entries, int entryCount,
             const std::vector<ActivityDefinition>& definitions);
  void reset();
  void setEnvironment(TaskEnvironment* environment);

  // NeedHost
  void update(float dt) override;
  void addCrewMemberNeedEffect(NeedEffect* effect) override;
  void removeCrewMemberNeedEffect(NeedEffect* effect) override;
  void callDeathDelegate() override;
  void reportNeedLevel(std::uint32_t needId, NeedState::Enum level) override;

  void setTargetActivity(CharacterActivity* activity);
  void setCurrentActivity(CharacterActivity* activity);
  void startTargetActivity();
  void onActivityRemoved(CharacterActivity* activity);

  bool findNeedAndActivity(Need*& need, CharacterActivity*& activity, bool allNeeds);
  CharacterActivity* updateBestActivity(std::uint32_t needId);
  float getActivityUtility(const CharacterActivity* activity, std::uint32_t needId, float bestSoFar);
  std::int32_t getPathLength(const std::int32_t from[2], const std::int32_t to[2]);

  Quill::QuillBase::BTStatus::Enum findCurrentNeedAndActivityForSpaceStation();
  Quill::QuillBase::BTStatus::Enum chooseServedNeed();
  CharacterActivity* findFreeSeat() const;

  bool increaseNeed(std::uint32_t needId, float amount);
  void resetNeeds();
  void setCriticalThresholds(float value);
  void restoreCriticalThresholds();
  void sortNeeds();

  void save(OrvantaPB::NeedSystem& message) const;
  // After setup; saveVersion is the version of the game being loaded.
  void load(const OrvantaPB::NeedSystem& message, std::uint32_t saveVersion, const ActivityCatalogue& catalogue);

  Need* need(int index) const { return mNeeds[index]; }
  Need* sortedNeed(int index) const { return mSorted[index]; }
  Need* findNeed(std::uint32_t needId) const;
  std::int32_t needIndex(const Need* need) const;
  std::int32_t activeNeedCount() const { return mActiveNeedCount; }
  void setActiveNeedCount(std::int32_t count) { mActiveNeedCount = count; }
  std::int32_t definedNeedCount() const { return mDefinedNeedCount; }
  ActivityState::Enum approachState() const { return mApproachState; }
  void setApproachState(ActivityState::Enum state) {
    mApproachState = state;
    if (state == ActivityState::Waiting) mWaitingDelegate();
  }
  Need* servedNeed() const { return mServedNeed; }
  void setServedNeed(Need* need) { mServedNeed = need; }
  CharacterActivity* currentActivity() const { return mCurrentActivity; }
  CharacterActivity* targetActivity() const { return mTargetActivity; }
  TaskEnvironment* environment() const { return mEnvironment; }
  Character* character() const { return mCharacter; }
  const TaskOwnerContext& context() const { return mContext; }
  const std::vector<ActiveEffect>& activeEffects() const { return mActiveEffects; }
  const std::vector<ActivityDefinition>& personalActivities() const { return mPersonalActivities; }
  const std::vector<PathLength>& pathCache() const { return mPathCache; }
  Quill::QuillBase::QuillRandom& random() { return mRandom; }

  DeathDelegate mDeathDelegate;
  WaitingDelegate mWaitingDelegate;
  bool mTargetChanged = false;
  bool mServedNeedCritical = false;
  bool mThirdFlag = false;

private:
  // The character's own cell, false when it has no walker.
  bool characterCell(std::int32_t cell[2]) const;
  bool refusedByRoom(const CharacterActivity& activity) const;
  bool orderStands(int* pressing) const;
  void deleteNeeds();

  Quill::QuillBase::Callback<void (*)(CharacterActivity*)> mActivityRemovedCallback{0};
  TaskOwnerContext mContext;
  std::int32_t mActiveNeedCount = 0;
  std::int32_t mDefinedNeedCount = 0;
  Need* mNeeds[MaxNeeds] = {};
  Need* mSorted[MaxNeeds] = {};
  Need* mServedNeed = nullptr;
  std::vector<ActiveEffect> mActiveEffects;
  Character* mCharacter = nullptr;
  TaskEnvironment* mEnvironment = nullptr;
  std::vector<ActivityDefinition> mPersonalActivities;
  CharacterActivity* mCurrentActivity = nullptr;
  std::vector<PathLength> mPathCache;
  Quill::QuillBase::QuillRandom mRandom;
};

}  // namespace Quill::FarlaneBase
