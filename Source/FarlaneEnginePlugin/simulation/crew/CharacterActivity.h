#pragma once
// A place where one character at a time does something that changes its needs. Characters queue
// through their need systems; the first in the queue (the leader) does the activity, the others
// wait. The need system applies the need effects; the activity reports wear for its room and
// counts its time down.

#include "framework/NoneValue.h"
#include "framework/Signal.h"
#include "simulation/crew/AnimationSet.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/NeedEffect.h"
#include "simulation/crew/TaskOwnerContext.h"

#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {

class NeedSystem;

class CharacterActivity {
public:
  using WearSignal = Quill::QuillBase::Signal<void (*)(float damage, float dirt)>;
  using DefinitionSignal = Quill::QuillBase::Signal<void (*)(const ActivityDefinition*)>;

  static constexpr float OpenEndedTime = 999.0f;  // runs until it is stopped
  static constexpr float UnfilledTime = static_cast<float>(QuillBase::None);

  CharacterActivity() = default;
  // Signals cannot be copied, so neither can an activity.
  CharacterActivity(const CharacterActivity&) = delete;
  CharacterActivity& operator=(const CharacterActivity&) = delete;

  virtual void start();
  virtual void stop();
  virtual ~CharacterActivity();
  virtual void abort();
  virtual bool hasParticipant(const NeedSystem* needSystem) const;
  virtual std::int32_t getParticipantIndex(const NeedSystem* needSystem) const;
  virtual void addParticipant(NeedSystem* needSystem);
  virtual void removeParticipant(NeedSystem* needSystem);
  // dt in game days; the factors scale the definition's wear and dirt rates.
  virtual void update(float dt, float wearFactor, float dirtFactor);

  // Appends the definition's need effects (a second fill adds to them) and copies its values.
  void initFromDefinition(const ActivityDefinition& definition);

  // A destroyed room silences its activities with 0.0, a repair restores 1.0, a worker's skill
  // sets it for a task; the effects' multipliers follow so the need system sees the change.
  void setEffectFactor(float factor);
  // The activity's factor on the growth of its user's needs.
  float activityFactor() const { return mNeedRateFactor * mEffectFactor; }
  bool done() const { return mRemainingTime <= 0.0f; }
  const char* name() const { return mName ? mName : ""; }

  NeedSystem* leader() const { return mLeader; }
  const std::vector<NeedSystem*>& participants() const { return mParticipants; }

  const ActivityDefinition* mDefinition = nullptr;
  WearSignal mWearSignal;
  DefinitionSignal mStartedSignal;
  DefinitionSignal mFinishedSignal;
  bool mOpenEnded = false;
  bool mAvailable = true;
  float mRemainingTime = UnfilledTime;
  TaskOwnerContext mOwnerContext;
  std::int32_t mActivityId = NoId;
  std::vector<NeedEffect> mNeedEffects;
  float mWearRate = 0.0f;
  float mDirtRate = 0.0f;
  float mTrainingRate = 0.0f;
  float mNeedRateFactor = 1.0f;
  float mEffectFactor = 1.0f;
  float mDuration = UnfilledTime;
  const char* mName = nullptr;  // the definition's text

  // For the presentation and the crew: copied, never interpreted here.
  float mFacing = 180.0f;
  float mLocalOffset[3] = {0.0f, 0.0f, 0.0f};
  const char* mAnchorPartName = nullptr;
  AnimationSet mAnimationSet;
  const char* mPropPartNames[ActivityDefinition::PropPartCount] = {};
  const char* mRoomPartNames[ActivityDefinition::RoomPartCount] = {};
  const char* mExtraPartNamesA[ActivityDefinition::ExtraPartCount] = {};
  const char* mExtraPartNamesB[ActivityDefinition::ExtraPartCount] = {};
  float mGridPosition[2] = {-1.0f, -1.0f};  // column, row; set when the room places it
  SkillPair mSkillPairs[ActivityDefinition::SkillPairCount];

private:
  std::vector<NeedSystem*> mParticipants;  // arrival order
  NeedSystem* mLeader = nullptr;
};

// What a healing or food place needs of the ship whose supplies it draws on.
struct ShipSupply {
  enum Enum : std::int32_t { Medical = 0, Food = 1 };
};

class ActivitySupplyShip {
public:
  using SupplySignal = Quill::QuillBase::Signal<void (*)(float value, float maximum)>;

  virtual SupplySignal& suppliesSignal(ShipSupply::Enum supply) = 0;
  // Clamped by the ship; ignored for a negative delta while research makes the supply unlimited.
  virtual void changeSupplies(ShipSupply::Enum supply, float delta) = 0;

protected:
  ~ActivitySupplyShip() = default;
};

// Healing and food: unavailable while the ship's supply is empty, and consume it while used.
class SupplyActivity : public CharacterActivity {
public:
  using SupplyCallback = Quill::QuillBase::Callback<void (*)(float value, float maximum)>;
  static constexpr float ConsumptionPerDay = 20.0f;  // one user over a whole game day

  ~SupplyActivity() override;
  void update(float dt, float wearFactor, float dirtFactor) override;

  // Follows the ship's supply reports; without a ship the place stays unavailable.
  void connectSupply(ActivitySupplyShip* ship);
  ActivitySupplyShip* supplyShip() const { return mShip; }

  SupplyCallback mSupplyCallback;

protected:
  explicit SupplyActivity(ShipSupply::Enum supply);

private:
  void onSupplyChanged(float value, float maximum);

  ShipSupply::Enum mSupply;
  ActivitySupplyShip* mShip = nullptr;
};

class GetHealingActivity : public SupplyActivity {
public:
  GetHealingActivity() : SupplyActivity(ShipSupply::Medical) {}
};

class GetCookedFoodActivity : public SupplyActivity {
public:
  GetCookedFoodActivity() : SupplyActivity(ShipSupply::Food) {}
};

// The ammunition run of a turret crew: the turret task counts the fetch timer down and takes the
// ammunition when it runs out. Starting only resets the timer.
class FetchAmmoActivity : public CharacterActivity {
public:
  static constexpr double FetchTime = 1.0 / 144.0;

  FetchAmmoActivity() : FetchAmmoActivity(FetchTime) {}
  void start() override { mFetchTimer = mFetchPeriod; }
  virtual void countDown(double days) { mFetchTimer -= days; }

  double mFetchTimer;

protected:
  explicit FetchAmmoActivity(double period) : mFetchTimer(period), mFetchPeriod(period) {}

private:
  double mFetchPeriod;
};

// From the ammunition store next to the turret: half the way.
class FetchAmmoActivityAmmoFetch : public FetchAmmoActivity {
public:
  static constexpr double FetchTime = 1.0 / 288.0;

  FetchAmmoActivityAmmoFetch() : FetchAmmoActivity(FetchTime) {}
};

// The five creators the catalogue binds into the definitions. Healing and food find the ship's
// supplies through the lookup, which the world binds to the context's ship.
using SupplyShipLookup = Quill::QuillBase::Delegate<ActivitySupplyShip* (*)(const TaskOwnerContext&)>;

class CharacterActivityCreators {
public:
  explicit CharacterActivityCreators(SupplyShipLookup lookup = {}) : mSupplyShipLookup(lookup) {}

  // Bound to this object, which must outlive every definition that carries them.
  ActivityCreators creators();

  static CharacterActivity* CreateActivity(void* creators, const ActivityDefinition& definition,
                                           const TaskOwnerContext& context);
  static CharacterActivity* CreateGetHealingActivity(void* creators, const ActivityDefinition& definition,
                                                     const TaskOwnerContext& context);
  static CharacterActivity* CreateGetCookedFoodActivity(void* creators, const ActivityDefinition& definition,
                                                        const TaskOwnerContext& context);
  static CharacterActivity* CreateFetchAmmoActivity(void* creators, const ActivityDefinition& definition,
                                                    const TaskOwnerContext& context);
  static CharacterActivity* CreateFetchAmmoActivityAmmoFetch(void* creators, const ActivityDefinition& definition,
                                                             const TaskOwnerContext& context);

  SupplyShipLookup mSupplyShipLookup;
};

}  // namespace Quill::FarlaneBase
