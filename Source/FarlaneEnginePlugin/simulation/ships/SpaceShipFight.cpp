// The ship's side of a space fight: its three combat systems, the hackers at its stations, the
// values and the interior the arena reads, and the signals the arena raises for the scene.

#include "simulation/crew/CombatStationTasks.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/CrewFightTask.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

namespace {

// State codes of a combat system block, which systemStateStep moves in one cycle: working (1) to
// disrupted (0) when its value runs out, disrupted to recovering (2) when its timer runs out, and
// recovering back to working once its value reaches 1.
constexpr std::int32_t SystemWorking = 1;
constexpr std::int32_t SystemDisrupted = 0;
constexpr std::int32_t SystemRecovering = 2;
// Added to a hacker's skill in both addHacker and updateHacker when the ship has the HackingBonus
// research flag, so the stored skill and the one a caller passes in are compared on the same
// footing.
constexpr float HackBonus = 0.2f;
constexpr float HackRate = 10.0f;  // system value per unit of skill and game day
// A disrupted system's stations stay suspended for the system's recovery time plus this margin.
constexpr float SuspensionMargin = 1.0f;

// One mask bit per task type, e.g. type 3 gives 0b1000; the type must lie in 0..31 for the shift
// to be defined.
constexpr std::uint32_t bit(std::int32_t taskType) { return 1u << static_cast<std::uint32_t>(taskType); }

// The crew stations that need a system to work.
std::uint32_t stationsOf(std::int32_t system) {
  // An id that is none of the three systems gives an empty mask, so no station is suspended or
  // resumed for it.
  switch (system) {
    case TargetSystem::NavigationSystems: return bit(TempTask::PilotShipSpaceFightTask);
    case TargetSystem::WeaponSystems:
      return bit(TempTask::ManGunTurretTask) | bit(TempTask::ManTorpedoTurretTask) | bit(TempTask::ManCannonTask);
    case TargetSystem::ShieldSystems: return bit(TempTask::ActivateShieldTask);
    default: return 0;
  }
}

}  // namespace

// Blocks are kept navigation, shields, weapons; ids are navigation 0, weapons 1, shields 2.
ShipCombatSystem& SpaceShip::combatSystem(std::int32_t system) {
  // Linear search by id; an id no block carries falls back to the first block, so every caller
  // here checks the range first.
  for (ShipCombatSystem& block : mSystems)
    if (block.mSystemId == system) return block;
  return mSystems[0];
}

const ShipCombatSystem& SpaceShip::combatSystem(std::int32_t system) const {
  // The non-const lookup only reads, so the const overload reuses it by casting away const.
  return const_cast<SpaceShip*>(this)->combatSystem(system);
}

float SpaceShip::systemValue(std::int32_t system) const {
  // Out-of-range ids read as 0 here and as -1 in systemState, a value none of the three state
  // codes uses.
  if (system < TargetSystem::NavigationSystems || system > TargetSystem::ShieldSystems) return 0.0f;
  return combatSystem(system).mValue;
}

std::int32_t SpaceShip::systemState(std::int32_t system) const {
  if (system < TargetSystem::NavigationSystems || system > TargetSystem::ShieldSystems) return -1;
  return combatSystem(system).mState;
}

void SpaceShip::dropShield() {
  // The activation count goes back to zero and listeners hear the shield is down.
  mShieldActivations = 0;
  mShieldStatus = ShieldStatus::Down;
  mShieldStatusSignal.emit(ShieldStatus::Down);
}

void SpaceShip::setSystemTasksSuspended(const ShipCombatSystem& system, bool suspended, float cooldown) {
  // Suspending passes the cooldown; resuming passes 0. The shield system drops its shield both
  // when suspended and when resumed, so after recovery the shield must be raised again.
  mInterior.mFightTasks.setPriorityOfTypes(stationsOf(system.mSystemId), suspended, suspended ? cooldown : 0.0f);
  if (system.mSystemId == TargetSystem::ShieldSystems) dropShield();
}

// At most one transition per call, checked in the cycle's order. Entering disrupted does not set
// the timer: the wait uses what the timer holds, which a return to working leaves at 1.
void SpaceShip::systemStateStep(ShipCombatSystem& system) {
  if (system.mState == SystemWorking && system.mValue <= 0.0f) {
    system.mValue = 0.0f;
    system.mState = SystemDisrupted;
    setSystemTasksSuspended(system, true, system.mRecoveryTime + SuspensionMargin);
  } else if (system.mState == SystemDisrupted && system.mTimer <= 0.0f) {
    system.mState = SystemRecovering;
    system.mTimer = system.mRecoveryTime;
  } else if (system.mState == SystemRecovering && system.mValue >= 1.0f) {
    system.mValue = 1.0f;
    system.mTimer = 1.0f;
    system.mState = SystemWorking;
    setSystemTasksSuspended(system, false, 0.0f);
  }
}

void SpaceShip::damageSystem(std::int32_t system, float amount) {
  if (system < TargetSystem::NavigationSystems || system > TargetSystem::ShieldSystems) return;
  ShipCombatSystem& block = combatSystem(system);
  if (block.mState != SystemWorking) return;
  block.mValue = std::clamp(block.mValue + amount, 0.0f, 1.0f);
  systemStateStep(block);
}

// Recovering blocks fill back as their timer runs down: with recovery time 4 and 3 units elapsed
// the timer is 1 and the value 1 - 1/4 = 0.75; at timer 0 the value is 1 and the block works
// again. The recovery time must not be zero. Disrupted blocks only count their timer down.
void SpaceShip::updateSystems(float seconds) {
  for (std::int32_t id : {0, 1, 2}) {
    ShipCombatSystem& block = combatSystem(id);
    if (block.mState == SystemRecovering) {
      block.mTimer -= seconds;
      block.mValue = 1.0f - block.mTimer / block.mRecoveryTime;
      systemStateStep(block);
    } else if (block.mState == SystemDisrupted) {
      block.mTimer -= seconds;
      systemStateStep(block);
    }
  }
}

// A new hacker attacks system id 0. Nothing stops one worker being added twice; removeHacker and
// updateHacker then act on the first entry only.
void SpaceShip::addHacker(std::uint32_t workerId, float skill) {
  if (hasResearchFlag(ResearchFlag::HackingBonus)) skill += HackBonus;
  mHackers.push_back({static_cast<std::int32_t>(workerId), skill, HackingMode::Attack, 0});
  // Flags the hacker list as changed for whoever reads it.
  mHackersChanged = 1;
}

void SpaceShip::removeHacker(std::uint32_t workerId) {
  // Finds the first entry of this worker; an unknown worker changes nothing and leaves the flag
  // alone.
  const auto it = std::find_if(mHackers.begin(), mHackers.end(), [workerId](const ShipHacker& hacker) {
    return hacker.mCrewMemberId == static_cast<std::int32_t>(workerId);
  });
  if (it == mHackers.end()) return;
  mHackers.erase(it);
  mHackersChanged = 1;
}

// The bonus is added the same way as in addHacker, so an unchanged hacker compares equal and
// raises no change flag. The hack acts even if the worker has no entry.
void SpaceShip::updateHacker(HackingMode::Enum mode, std::uint32_t workerId, float skill, float dt,
                             TargetSystem::Enum target) {
  if (hasResearchFlag(ResearchFlag::HackingBonus)) skill += HackBonus;
  for (ShipHacker& hacker : mHackers) {
    if (hacker.mCrewMemberId != static_cast<std::int32_t>(workerId)) continue;
    if (hacker.mSkill != skill || hacker.mMode != mode || hacker.mTargetSystem != target) mHackersChanged = 1;
    hacker.mSkill = skill;
    hacker.mMode = mode;
    hacker.mTargetSystem = target;
    break;
  }
  // E.g. skill 0.5 plus the 0.2 bonus, dt 0.1 and rate 10 give 0.7.
  const float amount = skill * dt * HackRate;
  // An attack goes out on mHackSignal as a negative amount to the ships connected through
  // receiveHacksFrom; any other mode repairs this ship's own target system.
  if (mode == HackingMode::Attack) mHackSignal.emit(target, -amount);
  else damageSystem(target, amount);
}

// Only another SpaceShip is heard. The callback is bound to this ship's damageSystem on first use
// and then connected to each attacker's hack signal.
void SpaceShip::receiveHacksFrom(FightShip& attacker) {
  auto* ship = dynamic_cast<SpaceShip*>(&attacker);
  if (!ship || ship == this) return;
  if (!mDamageSystemCallback.delegate) mDamageSystemCallback.bind<&SpaceShip::damageSystem>(this);
  mDamageSystemCallback.connect(ship->mHackSignal);
}

bool SpaceShip::targetPlanetPosition(hkvVec2& position) {
  PlanetaryObject* planet = getTargetPlanet();
  if (!planet) return false;
  position = planet->getPosition(0.0f);
  return true;
}

// Counts stored ammunition, what is in mAmmunition, and loads stations carry between store and
// gun.
std::int32_t SpaceShip::ammunitionLeft() const {
  std::int32_t sum = getStoredAmmunition(AllTypes);
  for (std::int32_t counter : mAmmunition) sum += counter;
  // A load on its way from the store to a gun is in neither, but the ship has it still.
  for (std::int32_t type : {TempTask::ManGunTurretTask, TempTask::ManTorpedoTurretTask, TempTask::ManCannonTask})
    for (const Task* task : mInterior.mFightTasks.getTasks(type))
      if (const auto* station = dynamic_cast<const ManTurretTask*>(task)) sum += station->carriedAmmunition();
  return sum;
}

// Each model value is scaled by its per-ship factor, indices 0 to 4 in order; the shield fields
// come from mModelValue and mModelVector as they are.
ShipFightValues SpaceShip::fightValues() const {
  ShipFightValues values;
  values.mForce = mModel->mFightValueA * mFightValueFactors[0];
  values.mTorque = mModel->mFightValueB * mFightValueFactors[1];
  values.mDodge = mModel->mFightValueC * mFightValueFactors[2];
  values.mSpeed = mModel->mFightValueD * mFightValueFactors[3];
  values.mTurn = mModel->mFightValueE * mFightValueFactors[4];
  values.mShieldRadius = mModelValue;
  values.mShieldCentre = hkvVec2(mModelVector.x, mModelVector.y);
  return values;
}

// Searches gun, torpedo and cannon stations in that order; the first working station in this room
// gives its worker's skill clamped to 0..1, and a room with none working gives 0.
float SpaceShip::weaponAccuracy(const Room& room) const {
  for (std::int32_t type : {TempTask::ManGunTurretTask, TempTask::ManTorpedoTurretTask, TempTask::ManCannonTask})
    for (const Task* task : mInterior.mFightTasks.getTasks(type))
      if (task->mOwnerContext.mRoom == &room && task->state() == TaskState::Working)
        return std::clamp(task->mWorkerSkill, 0.0f, 1.0f);
  return 0.0f;
}

// The grid runs from its origin towards negative x: the width is the magnitude.
float SpaceShip::interiorWidth() const {
  return std::fabs(static_cast<float>(mInterior.columns()) * mInterior.getCellWidth());
}

void SpaceShip::collectRooms(std::vector<Room*>& rooms) const {
  // The list is cleared first; removed rooms are left out and the pointers stay owned by the
  // interior.
  rooms.clear();
  for (const auto& room : mInterior.rooms())
    if (!room->mRemoved) rooms.push_back(room.get());
}

// Each task gets one view, created on first request and kept in mFightTaskViews, so the same task
// yields the same pointer on every call. Views are only added here, never dropped.
void SpaceShip::collectFightTasks(std::int32_t kind, std::vector<FightTask*>& tasks) const {
  tasks.clear();
  for (Task* task : mInterior.mFightTasks.getTasks(kind)) {
    auto it = std::find_if(mFightTaskViews.begin(), mFightTaskViews.end(),
                           [task](const auto& view) { return view.first == task; });
    if (it == mFightTaskViews.end()) {
      mFightTaskViews.emplace_back(task, std::make_unique<CrewFightTask>(*task));
      it = std::prev(mFightTaskViews.end());
    }
    tasks.push_back(it->second.get());
  }
}

}  // namespace Quill::FarlaneBase

namespace Quill::FarlaneBase {

// Direction is the leader's motion chord, else its heading, made unit length; the ship then sits
// distance behind, e.g. leader at (10,0) moving along (0,1) with distance 2 puts it at (10,-2),
// polar radius about 10.2 and angle about -0.197.
void SpaceShip::placeBehind(const SpaceShip& leader, float distance) {
  hkvVec2 course = chordDirection({leader.mPolarPosition, leader.mPolarVelocity});
  if (course.getLength() <= 0.0f) course = leader.mHeading;
  const float length = course.getLength();
  // With both chord and heading zero the course stays zero and the ship lands on the leader.
  if (length > 0.0f) course = course * (1.0f / length);
  mPosition = leader.mPosition - course * distance;
  mPolarPosition = {mPosition.getLength(), std::atan2(mPosition.y, mPosition.x)};
  mPolarVelocity = leader.mPolarVelocity;
  mHeading = leader.mHeading;
  mShipTime = leader.mShipTime;
  // SavedDrift clears target, orbit and last planet, and is the state returnFromStoredFight
  // expects.
  setMovementState(MovementState::SavedDrift);
}

}  // namespace Quill::FarlaneBase
