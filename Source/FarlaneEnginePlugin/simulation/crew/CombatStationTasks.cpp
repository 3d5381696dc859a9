/*
 * Runs the crewed combat stations of a ship fight: a turret, a shield and the pilot seat, each as
 * a task. Turret and shield move between station states through their own changeState and announce
 * each change on a static state signal. Both hook a callback into the clock's fight step signal
 * when connected and unhook it on disconnect or destruction. The fight step drives their timers,
 * while doWork calls from the task system drive the turret's state checks and the pilot's piloting
 * work. The turret cycles through firing, reloading from its room's magazine, and having its
 * worker fetch rounds from the ship's stores. CombatTaskCreators registers a factory for each of
 * the three task classes.
 */
#include "simulation/crew/CombatStationTasks.h"

#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>

namespace Quill::FarlaneBase {

namespace {
constexpr float SecondsPerDay = 86400.0f;
// A station's fetch runs at the fight's pace, 300 game seconds per second of fighting.
constexpr float FetchPace = 300.0f;
}  // namespace

// Turret ----------------------------------------------------------------------------------------

ManTurretTask::ManTurretTask() {
  // Both callbacks call back into this task, which is why the destructor disconnects them before
  // the task goes away.
  mStepCallback.bind<&ManTurretTask::onFightStep>(this);
  mArrivalCallback.bind<&ManTurretTask::onArrived>(this);
}

ManTurretTask::~ManTurretTask() {
  mStepCallback.disconnectAll();
  mArrivalCallback.disconnectAll();
}

// Each connection restarts the turret at Ready with no ammunition store chosen. Without a clock
// the step never runs and the timers stay still.
void ManTurretTask::connectSignals() {
  mAmmunitionActivity = nullptr;
  mTurretState = TurretState::Ready;
  if (mClock) mStepCallback.connect(mClock->mSpaceFightStepSignal);
}

void ManTurretTask::disconnectSignals() { mStepCallback.disconnectAll(); }

// Rounds in the room's magazine; 0 when the task has no room.
std::int32_t ManTurretTask::storedAmmunition() const {
  return mOwnerContext.mRoom ? mOwnerContext.mRoom->mWeapon.mStoredAmmunition : 0;
}

// An AllTypes station accepts any ammunition kind, so stock of any kind counts; otherwise only the
// weapon's own kind counts. Returns false without a ship.
bool ManTurretTask::shipHasAmmunition() const {
  const SpaceShip* ship = mOwnerContext.mShip;
  if (!ship) return false;
  const std::int32_t type = mWeapon.mProjectile.mKind;
  if (type != SpaceShip::AllTypes) return ship->getAmmunition(type) > 0;
  for (std::int32_t t = 0; t < SpaceShip::AmmunitionTypes; ++t)
    if (ship->getAmmunition(t) > 0) return true;
  return false;
}

// Moves rounds from the ship's stock into the worker's load. The ship is dereferenced without a
// check; its only caller here runs it after shipHasAmmunition returned true. Example: capacity 10,
// 7 stored and 5 in the ship give space 3, so 3 rounds are carried and removed and 2 stay in the
// ship. Without a room nothing is carried.
void ManTurretTask::takeAmmunition() {
  SpaceShip* ship = mOwnerContext.mShip;
  std::int32_t type = mWeapon.mProjectile.mKind;
  // A station that takes any kind carries the first kind in stock, so it can be handed back.
  if (type == SpaceShip::AllTypes) {
    for (std::int32_t t = 0; t < SpaceShip::AmmunitionTypes; ++t)
      if (ship->getAmmunition(t) > 0) {
        type = t;
        break;
      }
  }
  const Room* room = mOwnerContext.mRoom;
  // Only what the magazine can take, so nothing is lost when it is delivered.
  const std::int32_t space = room ? std::max(room->getStorageCapacity() - storedAmmunition(), 0) : 0;
  mCarriedType = type;
  mCarriedAmount = std::min(ship->getAmmunition(type), space);
  ship->removeAmmunition(mCarriedAmount, type);
}

// A turret with shots left, rounds in its magazine or a load on the way resumes; otherwise it
// starts by fetching.
TurretState::Enum ManTurretTask::resumeState() const {
  const bool loaded = mShotsLeft > 0 || storedAmmunition() > 0 || mTurretState == TurretState::CarryingBack;
  return loaded ? TurretState::Resuming : TurretState::GoingToFetch;
}

// Any state change while in CarryingBack with a load first puts the load into the magazine and
// clears it. This is how the switch to Reloading on arrival delivers the rounds.
void ManTurretTask::changeState(TurretState::Enum requested) {
  StationWorker* w = worker();
  if (mTurretState == TurretState::CarryingBack && mCarriedType != NoId) {
    if (mOwnerContext.mRoom) mOwnerContext.mRoom->addStoredAmount(mCarriedAmount);
    mCarriedType = NoId;
    mCarriedAmount = 0;
    if (w) w->setCarryingAmmunition(false);
    mAmmunitionActivity = nullptr;
  }
  TurretState::Enum s = requested;
  switch (s) {
    // Without a ship or a store found, the state stays unchanged and nothing is announced.
    case TurretState::GoingToFetch: {
      if (!mOwnerContext.mShip) return;
      ShipInterior& interior = mOwnerContext.mShip->interior();
      // Without a worker (the enemy's crew) nobody walks: a store counts even without a path from
      // cell (0, 0), which is no walkable cell on most ships; else the station never reloads.
      CharacterActivity* store = w ? interior.findNearestAmmunitionStore(w->workerColumn(), w->workerRow())
                                   : interior.findNearestAmmunitionStoreUnwalked(0, 0);
      if (!store) return;
      mAmmunitionActivity = store;
      if (w) w->goToActivity(store);
      break;
    }
    // An empty ship turns the requested CarryingBack into NoAmmunition.
    case TurretState::CarryingBack:
      if (shipHasAmmunition()) {
        takeAmmunition();
        if (w) {
          w->setCarryingAmmunition(true);
          w->goToActivity(mActivity.get());
        }
      } else {
        s = TurretState::NoAmmunition;
      }
      break;
    // Ready always starts a fresh load: the full shot count and no wait before the first shot.
    case TurretState::Ready:
      mTimeToNextShot = 0.0f;
      mShotsLeft = mWeapon.mShotsPerLoad;
      break;
    // Reloading needs rounds in the magazine. If there are none, changeState is re-entered with
    // the fetch or the out-of-ammunition state and then returns, so the outer call neither
    // overwrites nor announces a second state.
    case TurretState::Reloading:
      if (storedAmmunition() > 0) {
        mSelectedCommand = -1;
        mReloadTimer = mWeapon.mCooldown;
        break;
      }
      changeState(shipHasAmmunition() ? TurretState::GoingToFetch : TurretState::NoAmmunition);
      return;
    // While the turret is out of ammunition, an OutOfOrder request is ignored and the state stays
    // NoAmmunition.
    case TurretState::OutOfOrder:
      if (mTurretState == TurretState::NoAmmunition) return;
      break;
    default:
      break;
  }
  // The state is stored before the signal fires, so listeners see the new state.
  mTurretState = s;
  sStateSignal.emit(this, s);
}

// Starting again with the same worker changes nothing. Otherwise the arrival callback moves to the
// new worker's arrival signal, the base task records the worker, and the turret resumes from
// resumeState.
void ManTurretTask::crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) {
  if (crewMember && crewMember == mWorker) return;
  mArrivalCallback.disconnectAll();
  if (StationWorker* w = crewMember ? mWorkers(crewMember) : nullptr) mArrivalCallback.connect(w->arrivedAtActivitySignal());
  Task::crewMemberStartedWork(skill, crewMember, workerId);
  changeState(resumeState());
}

// A load still being carried goes back to the ship's stock instead of into the magazine.
void ManTurretTask::crewMemberStoppedWork() {
  mArrivalCallback.disconnectAll();
  if (StationWorker* w = worker()) w->setCarryingAmmunition(false);
  if (mTurretState == TurretState::CarryingBack && mCarriedType != NoId && mOwnerContext.mShip) {
    mOwnerContext.mShip->returnAmmunition(mCarriedType, mCarriedAmount);
    // Handed back: the next crew member must not deliver it a second time.
    mCarriedType = NoId;
    mCarriedAmount = 0;
  }
  Task::crewMemberStoppedWork();
}

// Suspending puts the turret out of order; returning to work resumes from whatever it still holds.
void ManTurretTask::setPriority(bool flag, float value) {
  Task::setPriority(flag, value);
  if (state() == TaskState::Suspended) changeState(TurretState::OutOfOrder);
  else if (state() == TaskState::Working) changeState(resumeState());
}

// Commands are accepted only at Ready. The stored index is what onFightStep checks, and only
// command 0 fires.
void ManTurretTask::executeCommand(int index) {
  if (mTurretState != TurretState::Ready) return;
  mSelectedCommand = index;
  changeState(TurretState::Firing);
}

// Called when the worker arrives. At a store the fetch begins; back at the turret, changeState
// delivers the load and reloading starts.
void ManTurretTask::onArrived(MovementPath&) {
  if (mTurretState == TurretState::GoingToFetch) changeState(TurretState::Fetching);
  else if (mTurretState == TurretState::CarryingBack) changeState(TurretState::Reloading);
}

// Checks the turret once per work call. Only the first matching branch runs, so there is at most
// one requested change per call. Operating speed maps efficiency 0..1 to 0.5..1 (0.6 gives 0.8)
// and is copied to the room.
void ManTurretTask::doWork(float efficiency, float) {
  mOperatingSpeed = 0.5f * efficiency + 0.5f;
  if (mOwnerContext.mRoom) mOwnerContext.mRoom->mOperatingSpeed = mOperatingSpeed;
  const TurretState::Enum s = mTurretState;
  if (s == TurretState::Resuming) {
    changeState(mShotsLeft > 0 ? TurretState::Ready : TurretState::Reloading);
  } else if (s <= TurretState::Reloading && storedAmmunition() <= 0) {
    changeState(shipHasAmmunition() ? TurretState::GoingToFetch : TurretState::NoAmmunition);
  } else if (s == TurretState::Firing && mShotsLeft <= 0) {
    changeState(TurretState::Reloading);
  } else if (s == TurretState::Fetching && mAmmunitionActivity) {
    const FetchAmmoActivity* fetch = fetchActivity();
    if (!fetch || fetch->mFetchTimer <= 0.0) changeState(TurretState::CarryingBack);
  } else if (s == TurretState::Reloading && mReloadTimer <= 0.0f) {
    changeState(TurretState::Ready);
  } else if (s == TurretState::GoingToFetch && !mWorker && mOperatingSpeed > 0.0f) {
    changeState(TurretState::Fetching);
    if (FetchAmmoActivity* fetch = fetchActivity()) fetch->mFetchTimer = FetchTime;
  } else if (s == TurretState::CarryingBack && !mWorker && mOperatingSpeed > 0.0f) {
    changeState(TurretState::Reloading);
  }
}

// The fetch countdown, the reload timer and firing all advance here once per fight step. The
// reload timer counts down in every state, which is why entering Reloading sets it afresh.
void ManTurretTask::onFightStep(float seconds) {
  if (FetchAmmoActivity* fetch = mTurretState == TurretState::Fetching ? fetchActivity() : nullptr)
    fetch->countDown(seconds * mOperatingSpeed * FetchPace / SecondsPerDay);
  mReloadTimer -= seconds;
  if (mTurretState != TurretState::Firing || mSelectedCommand != 0 || mShotsLeft <= 0) return;
  // A load cut short by an empty magazine keeps its shot count: those shots have no rounds.
  if (storedAmmunition() <= 0) {
    changeState(TurretState::Reloading);
    return;
  }
  // Shots are spaced by 1 / fire rate of operating time. At fire rate 2 and speed 0.8, that 0.5
  // takes 0.625 fight seconds. Adding to the remainder instead of resetting it keeps the rate even
  // across steps.
  mTimeToNextShot -= seconds * mOperatingSpeed;
  if (mTimeToNextShot > 0.0f) return;
  Room* room = mOwnerContext.mRoom;
  if (room) room->mWeaponFiredSignal.emit(mWeapon, mOperatingSpeed);
  mShotsLeft -= 1;
  if (room) room->addStoredAmount(-mWeapon.mProjectile.mAmmunitionPerShot);
  if (mShotsLeft > 0 && storedAmmunition() > 0) mTimeToNextShot += 1.0f / mWeapon.mFireRate;
  else changeState(TurretState::Reloading);
}

// Returns -1 in the fetch chain (GoingToFetch through Resuming, by enum order), the remaining
// reload time while reloading, and 0 otherwise.
float ManTurretTask::coolDown() const {
  if (mTurretState == TurretState::Reloading) return mReloadTimer;
  if (mTurretState >= TurretState::GoingToFetch && mTurretState <= TurretState::Resuming) return -1.0f;
  return 0.0f;
}

// Shield ----------------------------------------------------------------------------------------

ActivateShieldTask::ActivateShieldTask() { mStepCallback.bind<&ActivateShieldTask::onFightStep>(this); }

ActivateShieldTask::~ActivateShieldTask() { mStepCallback.disconnectAll(); }

void ActivateShieldTask::connectSignals() {
  if (mClock) mStepCallback.connect(mClock->mSpaceFightStepSignal);
}

void ActivateShieldTask::disconnectSignals() { mStepCallback.disconnectAll(); }

// The shield stays up 3 fight seconds with the longer-shield research and 2 without it.
float ActivateShieldTask::activeTime() const {
  const SpaceShip* ship = mOwnerContext.mShip;
  return ship && ship->hasResearchFlag(LongerShieldResearch) ? 3.0f : 2.0f;
}

// Efficiency 1 without research gives (1 - 0.7) * 12 = 3.6 seconds, and efficiency 0 gives 12.
// With faster recharge the base is 10, so efficiency 1 gives 3.
float ActivateShieldTask::rechargeTime() const {
  const SpaceShip* ship = mOwnerContext.mShip;
  const float base = ship && ship->hasResearchFlag(FasterRechargeResearch) ? 10.0f : 12.0f;
  return (1.0f - mEfficiency * 0.7f) * base;
}

float ActivateShieldTask::shownValue() const {
  if (mStationState == ShieldStationState::Recharging) return mRechargeTimer;
  if (mStationState == ShieldStationState::Disrupted) return mDisruptionTimer;
  return 0.0f;
}

// Lowers the ship's shield only while it is up; in any other state the call does nothing.
void ActivateShieldTask::lowerShield() {
  if (mStationState == ShieldStationState::ShieldUp && mOwnerContext.mShip) mOwnerContext.mShip->deactivateShield();
}

// Entering Disrupted restarts the whole recharge and drops a raised shield.
void ActivateShieldTask::changeState(ShieldStationState::Enum state) {
  if (state == ShieldStationState::Disrupted) {
    mRechargeTimer = rechargeTime();
    lowerShield();
  }
  mStationState = state;
  sStateSignal.emit(this, state);
}

// Raises the ship's shield only from Ready; the index is ignored.
void ActivateShieldTask::executeCommand(int) {
  if (mStationState != ShieldStationState::Ready) return;
  if (mOwnerContext.mShip) mOwnerContext.mShip->activateShield();
  changeState(ShieldStationState::ShieldUp);
}

// A new worker never starts with a charged shield: the full recharge runs first.
void ActivateShieldTask::crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) {
  Task::crewMemberStartedWork(skill, crewMember, workerId);
  mRechargeTimer = rechargeTime();
  lowerShield();
  changeState(ShieldStationState::Recharging);
}

void ActivateShieldTask::crewMemberStoppedWork() {
  mActiveTimer = rechargeTime();
  Task::crewMemberStoppedWork();
}

void ActivateShieldTask::setPriority(bool flag, float value) {
  Task::setPriority(flag, value);
  if (state() == TaskState::Suspended) {
    lowerShield();
    changeState(ShieldStationState::OutOfOrder);
  } else if (state() == TaskState::Working) {
    mRechargeTimer = rechargeTime();
    lowerShield();
    changeState(ShieldStationState::Recharging);
  }
}

// The disruption lasts the given fight seconds, and entering Disrupted also restarts the recharge.
void ActivateShieldTask::disrupt(float seconds) {
  mDisruptionTimer = seconds;
  changeState(ShieldStationState::Disrupted);
}

// Steps only while the task is Working. Recharging and Disrupted both run the recharge and
// disruption timers. Leaving Disrupted goes to Recharging while recharge time remains; otherwise
// it goes straight to Ready with a full active time.
void ActivateShieldTask::onFightStep(float dt) {
  if (state() != TaskState::Working) return;
  switch (mStationState) {
    case ShieldStationState::ShieldUp:
      mActiveTimer -= dt;
      if (mActiveTimer <= 0.0f) {
        mRechargeTimer = rechargeTime();
        lowerShield();
        changeState(ShieldStationState::Recharging);
      }
      break;
    case ShieldStationState::Recharging:
      mRechargeTimer -= dt;
      mDisruptionTimer -= dt;
      // A disruption timer still at or above 0 after this step switches the station to Disrupted.
      if (mDisruptionTimer >= 0.0f) {
        changeState(ShieldStationState::Disrupted);
        break;
      }
      // Without a disruption pending the recharge counts twice per step.
      mRechargeTimer -= dt;
      if (mRechargeTimer <= 0.0f) {
        mActiveTimer = activeTime();
        changeState(ShieldStationState::Ready);
      }
      break;
    case ShieldStationState::Disrupted:
      mRechargeTimer -= dt;
      mDisruptionTimer -= dt;
      if (mDisruptionTimer > 0.0f) break;
      if (mRechargeTimer > 0.0f) {
        changeState(ShieldStationState::Recharging);
      } else {
        mActiveTimer = activeTime();
        changeState(ShieldStationState::Ready);
      }
      break;
    default:
      break;
  }
}

// Pilot -----------------------------------------------------------------------------------------

void PilotTask::command(std::int32_t manoeuvre) {
  // Manoeuvres reach the ship through its fight command signal; without a ship the command is
  // dropped.
  if (mOwnerContext.mShip) mOwnerContext.mShip->mFightCommandSignal.emit(manoeuvre);
}

// Piloting work grows by efficiency times dt, so efficiency 0.5 over dt 2 adds 1.
void PilotTask::doWork(float efficiency, float dt) {
  mWorkerSkill = efficiency;
  if (mOwnerContext.mShip) mOwnerContext.mShip->addPilotingWork(efficiency * dt);
}

// A new pilot resends the stored manoeuvre, so the ship resumes it.
void PilotTask::crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) {
  Task::crewMemberStartedWork(skill, crewMember, workerId);
  command(mCurrentManoeuvre);
  sPilotSignal.emit(this, state());
}

// Leaving the seat cancels the manoeuvre after the base task has released the worker.
void PilotTask::crewMemberStoppedWork() {
  Task::crewMemberStoppedWork();
  command(NoManoeuvre);
}

// A true flag cancels the manoeuvre; otherwise a working pilot reapplies it. The state is
// announced either way.
void PilotTask::setPriority(bool flag, float value) {
  Task::setPriority(flag, value);
  if (flag) command(NoManoeuvre);
  else if (state() == TaskState::Working) command(mCurrentManoeuvre);
  sPilotSignal.emit(this, state());
}

// Indices outside 0..CommandCount-1 are ignored. The chosen manoeuvre comes from mOptions and is
// kept for a later pilot.
void PilotTask::executeCommand(int index) {
  if (index < 0 || index >= CommandCount) return;
  mCurrentManoeuvre = mOptions[index];
  command(mCurrentManoeuvre);
}

// Creators --------------------------------------------------------------------------------------

TaskCreators CombatTaskCreators::creators(const TaskCreators& others) {
  // Starts from the given creators and replaces only the three combat task classes, each factory
  // bound to this object.
  TaskCreators result = others;
  result.byClass[TaskClass::ManTurretTask] = TaskFactory(&CreateManTurretTask, this);
  result.byClass[TaskClass::ActivateShieldTask] = TaskFactory(&CreateActivateShieldTask, this);
  result.byClass[TaskClass::PilotTask] = TaskFactory(&CreatePilotTask, this);
  return result;
}

// The turret takes the clock and the worker lookup from the creators and its weapon from the
// context's room. Command 0 is its single fire command.
Task* CombatTaskCreators::CreateManTurretTask(void* creators, const TaskDefinition& definition,
                                              const TaskOwnerContext& context) {
  const auto* self = static_cast<const CombatTaskCreators*>(creators);
  auto* task = new ManTurretTask();
  task->initFromDefinition(context, definition);
  task->mClock = self->mClock;
  task->mWorkers = self->mWorkers;
  if (context.mRoom) task->mWeapon = context.mRoom->mWeapon;
  task->mCommands[0] = TaskCommand{self->text(ManTurretTask::LabelText), definition.mCommandIconId, -1.0f, true, true,
                                   false};
  return task;
}

Task* CombatTaskCreators::CreateActivateShieldTask(void* creators, const TaskDefinition& definition,
                                                   const TaskOwnerContext& context) {
  const auto* self = static_cast<const CombatTaskCreators*>(creators);
  auto* task = new ActivateShieldTask();
  task->initFromDefinition(context, definition);
  task->mClock = self->mClock;
  task->mCommands[0] =
      TaskCommand{self->text(ActivateShieldTask::LabelText), ActivateShieldTask::IconId, -1.0f, false, true, true};
  return task;
}

Task* CombatTaskCreators::CreatePilotTask(void* creators, const TaskDefinition& definition,
                                          const TaskOwnerContext& context) {
  const auto* self = static_cast<const CombatTaskCreators*>(creators);
  auto* task = new PilotTask();
  task->initFromDefinition(context, definition);
  task->mState = TaskState::ToDo;
  task->mCurrentManoeuvre = PilotTask::Manoeuvres[0];
  for (int i = 0; i < Task::CommandCount; ++i) {
    const bool dash = i == Task::CommandCount - 1;
    task->mCommands[i] = TaskCommand{self->text(PilotTask::FirstLabelText + i), PilotTask::CommandIcons[i],
                                     dash ? 8.0f : 0.0f, false, !dash, false};
  }
  return task;
}

}  // namespace Quill::FarlaneBase
