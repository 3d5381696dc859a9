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

void SpaceShip::returnAmmunition(std::int32_t type, std::int32_t amount) {
  if (type < 0 || type >= AmmunitionTypes) return;
  auto& counter = mAmmunition[static_cast<std::size_t>(type)];
  counter = std::clamp(counter + amount, 0, std::max(mAmmunitionCapacity, 0));
  mAmmunitionSignal.emit();
}

}  // namespace Quill::FarlaneBase
