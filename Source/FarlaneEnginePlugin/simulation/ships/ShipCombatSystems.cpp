// The ship's side of the fight stations: the shield held up by its stations and the ammunition
// they hand back.

#include "simulation/crew/CombatStationTasks.h"
#include "simulation/ships/SpaceShip.h"

#include <algorithm>

namespace Quill::FarlaneBase {

namespace {
constexpr std::int32_t ShieldUp = 1;
constexpr std::int32_t ShieldDown = 3;
}  // namespace

void SpaceShip::activateShield() {
  if (mShieldActivations <= 0) {
    mShieldActivations = 0;
    mShieldStatus = ShieldUp;
    mShieldStatusSignal.emit(ShieldUp);
  }
  mShieldActivations += 1;
}

void SpaceShip::deactivateShield() {
  if (mShieldActivations > 0) mShieldActivations -= 1;
  if (mShieldActivations <= 0) {
    mShieldStatus = ShieldDown;
    mShieldStatusSignal.emit(ShieldDown);
  }
}

void SpaceShip::disruptShield(float cooldown) {
  mShieldActivations = 0;
  mShieldStatus = ShieldDown;
  mShieldStatusSignal.emit(ShieldDown);
  // Copied first: a station's signal handlers may change the registry.
  const std::vector<Task*> stations = mInterior.mFightTasks.getTasks(TempTask::ActivateShieldTask);
  for (Task* task : stations)
    if (auto* shield = dynamic_cast<ActivateShieldTask*>(task)) shield->disrupt(cooldown);
}

void SpaceShip::resetSystems() {
  for (ShipCombatSystem& system : mSystems) {
    system.mValue = 1.0f;
    system.mTimer = 1.0f;
    system.mMaximum = 1.0f;
    system.mState = 1;  // working
    system.mDefenceTotal = 0.0f;
    system.mAttackTotal = 0.0f;
    system.mTotalsChanged = 1;
  }
  // Every system works again: so do the stations that depend on one.
  for (std::int32_t kind : {TempTask::PilotShipSpaceFightTask, TempTask::ManGunTurretTask, TempTask::ManTorpedoTurretTask,
                            TempTask::ManCannonTask, TempTask::ActivateShieldTask}) {
    const std::vector<Task*> stations = mInterior.mFightTasks.getTasks(kind);
    for (Task* task : stations) task->setPriority(false, 0.0f);
  }
  mShieldActivations = 0;
  mShieldStatus = ShieldDown;
  mShieldStatusSignal.emit(ShieldDown);
}

void SpaceShip::returnAmmunition(std::int32_t type, std::int32_t amount) {
  if (type < 0 || type >= AmmunitionTypes) return;
  auto& counter = mAmmunition[static_cast<std::size_t>(type)];
  counter = std::clamp(counter + amount, 0, std::max(mAmmunitionCapacity, 0));
  mAmmunitionSignal.emit();
}

}  // namespace Quill::FarlaneBase
