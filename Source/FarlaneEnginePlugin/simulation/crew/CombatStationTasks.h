#pragma once
// The fight stations a crew works: gun, torpedo and cannon turrets, the shield station and the
// pilot's seat. Each runs its own small machine on the fight's fixed step and on the work its
// crew member (or the enemy ship's AI) puts in.

#include "framework/Signal.h"
#include "simulation/crew/MovementHelper.h"
#include "simulation/crew/Task.h"
#include "simulation/spacefight/WeaponTable.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class TimeKeeper;

// What a station needs of the crew member working it: walking to the ammunition store and back.
// The crew member implements it.
class StationWorker {
public:
  virtual MovementHelper::PathSignal& arrivedAtActivitySignal() = 0;
  virtual void setCarryingAmmunition(bool carrying) = 0;
  // The cell the worker stands in or walks through.
  virtual std::int32_t workerColumn() const = 0;
  virtual std::int32_t workerRow() const = 0;
  // Makes the activity the worker's current one and walks there.
  virtual void goToActivity(CharacterActivity* activity) = 0;

protected:
  ~StationWorker() = default;
};

using StationWorkerLookup = Quill::QuillBase::Delegate<StationWorker* (*)(CrewMember*)>;

struct TurretState {
  enum Enum : std::int32_t {
    Ready = 0, Firing = 1, Reloading = 2, GoingToFetch = 3, Fetching = 4, CarryingBack = 5, Resuming = 6,
    NoAmmunition = 7, OutOfOrder = 8,
  };
};

struct ShieldStationState {
  enum Enum : std::int32_t { Ready = 0, ShieldUp = 1, Recharging = 2, Disrupted = 5, OutOfOrder = 6 };
};

class ManTurretTask : public Task {
public:
  using StateSignal = Quill::QuillBase::Signal<void (*)(ManTurretTask*, std::int32_t)>;
  static constexpr std::int32_t LabelText = 3664;
  static constexpr float FetchTime = 1.0f / 48.0f;  // game days an unmanned station takes for a fetch

  static StateSignal sStateSignal;
  static void CleanUpSignal() { sStateSignal.disconnectAll(); }

  ManTurretTask();
  ~ManTurretTask() override;

  void connectSignals() override;
  void disconnectSignals() override;
  void crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) override;
  void crewMemberStoppedWork() override;
  void doWork(float efficiency, float dt) override;
  void executeCommand(int index) override;
  void setPriority(bool flag, float value) override;

  // One fight step, in seconds.
  void onFightStep(float seconds);
  void changeState(TurretState::Enum state);
  // The cool-down the fight screen shows.
  float coolDown() const;

  TurretState::Enum turretState() const { return mTurretState; }
  // Rounds taken from the store and not yet in the gun.
  std::int32_t carriedAmmunition() const {
    return mTurretState == TurretState::CarryingBack && mCarriedType != NoId ? mCarriedAmount : 0;
  }

  float mReloadTimer = 0.0f;
  std::int32_t mShotsLeft = 0;
  float mOperatingSpeed = 1.0f;
  float mTimeToNextShot = 0.0f;
  std::int32_t mSelectedCommand = -1;
  CharacterActivity* mAmmunitionActivity = nullptr;
  std::int32_t mCarriedType = NoId;
  std::int32_t mCarriedAmount = 0;
  WeaponDefinition mWeapon;
  TimeKeeper* mClock = nullptr;
  StationWorkerLookup mWorkers;

private:
  void onArrived(MovementPath& path);
  StationWorker* worker() const { return mWorker ? mWorkers(mWorker) : nullptr; }
  // The store's fetch timer (not the activity's open-ended stay) says when the load is taken.
  FetchAmmoActivity* fetchActivity() const { return dynamic_cast<FetchAmmoActivity*>(mAmmunitionActivity); }
  std::int32_t storedAmmunition() const;
  bool shipHasAmmunition() const;
  void takeAmmunition();
  // The state a newly manned or restored station starts in.
  TurretState::Enum resumeState() const;

  TurretState::Enum mTurretState = TurretState::Ready;
  Quill::QuillBase::Callback<void (*)(float)> mStepCallback{0};
  Quill::QuillBase::Callback<void (*)(MovementPath&)> mArrivalCallback{0};
};

class ActivateShieldTask : public Task {
public:
  using StateSignal = Quill::QuillBase::Signal<void (*)(ActivateShieldTask*, std::int32_t)>;
  static constexpr std::int32_t LabelText = 3663;
  static constexpr std::int32_t IconId = 36;
  static constexpr std::int32_t FasterRechargeResearch = 55;
  static constexpr std::int32_t LongerShieldResearch = 56;

  static StateSignal sStateSignal;
  static void CleanUpSignal() { sStateSignal.disconnectAll(); }

  ActivateShieldTask();
  ~ActivateShieldTask() override;

  void connectSignals() override;
  void disconnectSignals() override;
  void crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) override;
  void crewMemberStoppedWork() override;
  void doWork(float efficiency, float) override { mEfficiency = efficiency; }
  void executeCommand(int index) override;
  void setPriority(bool flag, float value) override;

  void onFightStep(float seconds);
  // A hit that knocks the shield out: the station waits out the disruption.
  void disrupt(float seconds);
  float activeTime() const;
  float rechargeTime() const;
  float shownValue() const;
  ShieldStationState::Enum stationState() const { return mStationState; }

  float mActiveTimer = 0.0f;
  float mRechargeTimer = 0.0f;
  float mDisruptionTimer = 0.0f;
  float mEfficiency = 0.0f;
  TimeKeeper* mClock = nullptr;

private:
  void changeState(ShieldStationState::Enum state);
  void lowerShield();

  ShieldStationState::Enum mStationState = ShieldStationState::Ready;
  Quill::QuillBase::Callback<void (*)(float)> mStepCallback{0};
};

class PilotTask : public Task {
public:
  using PilotSignal = Quill::QuillBase::Signal<void (*)(PilotTask*, std::int32_t)>;
  static constexpr std::int32_t FirstLabelText = 3654;
  static constexpr std::int32_t CommandIcons[CommandCount] = {21, 25, 22, 23, 24};
  // Manoeuvres of the command entries: circle, flee, ram, fly-by, dash.
  static constexpr std::int32_t Manoeuvres[CommandCount] = {1, 2, 4, 5, 3};
  static constexpr std::int32_t NoManoeuvre = 0;

  static PilotSignal sPilotSignal;
  static void CleanUpSignal() { sPilotSignal.disconnectAll(); }

  void crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) override;
  void crewMemberStoppedWork() override;
  void doWork(float efficiency, float dt) override;
  void executeCommand(int index) override;
  void setPriority(bool flag, float value) override;
  // An order belongs to the fight it was given in: each fight's pilot begins as a new one does.
  void beginFight() { mCurrentManoeuvre = Manoeuvres[0]; }

  std::int32_t mOptions[CommandCount] = {Manoeuvres[0], Manoeuvres[1], Manoeuvres[2], Manoeuvres[3], Manoeuvres[4]};
  std::int32_t mCurrentManoeuvre = 1;

private:
  void command(std::int32_t manoeuvre);
};

// The creators of the three fight stations. The world binds its clock and the look-up from a
// crew member to its station side.
class CombatTaskCreators {
public:
  CombatTaskCreators() = default;
  CombatTaskCreators(TimeKeeper* clock, StationWorkerLookup workers, TextLookup texts)
      : mClock(clock), mWorkers(workers), mTexts(texts) {}

  // Bound to this object, which must outlive every definition that carries them. Classes this
  // object does not make keep the entries of `others`.
  TaskCreators creators(const TaskCreators& others = {});

  static Task* CreateManTurretTask(void* creators, const TaskDefinition& definition, const TaskOwnerContext& context);
  static Task* CreateActivateShieldTask(void* creators, const TaskDefinition& definition,
                                        const TaskOwnerContext& context);
  static Task* CreatePilotTask(void* creators, const TaskDefinition& definition, const TaskOwnerContext& context);

  TimeKeeper* mClock = nullptr;
  StationWorkerLookup mWorkers;
  TextLookup mTexts;

private:
  std::string text(std::int32_t id) const {
    const char* t = mTexts(id);
    return t ? std::string(t) : std::string();
  }
};

}  // namespace Quill::FarlaneBase
