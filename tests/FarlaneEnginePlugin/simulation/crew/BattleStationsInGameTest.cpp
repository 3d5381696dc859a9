// Battle stations in a running game: a gunner whose flight shifts are all free time mans the
// turret when a pirate attacks, fetches a new load from the ship's store when the turret runs
// dry, and keeps the turret working after the enemy knocked the weapons out and they came back.
#include "support/RunningGame.h"

#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/Room.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Quill::FarlaneBase;

class BattleStations : public OrvantaTest::RunningGame {};

// Game days a crew member needs at most to walk to its station (an hour of the fight's slow clock).
constexpr double WalkToStation = 1.0 / 24.0;

TEST_F(BattleStations, AnOffShiftGunnerMansReloadsAndKeepsTheTurretThroughAnOutage) {
  running(GameMode::NewGame);
  GameWorld& game = world();
  Room* turret = installRoom([](const RoomType& type) { return type.mKind == TempRooms::Turret; });
  Room* store = installRoom([](const RoomType& type) { return type.mKind == TempRooms::AmmunitionSmall; });
  ASSERT_NE(turret, nullptr);
  ASSERT_NE(store, nullptr);
  // Hired for the one fight station: its fight plan names the first shift of the day only.
  CrewMember* gunner = hireCrewMember(TempSkills::ManTurretSkill);
  ASSERT_NE(gunner, nullptr);
  ASSERT_EQ(gunner->taskPlan(TaskEnvironments::SpaceFight).mTaskTypes,
            std::vector<std::uint32_t>{TempTask::ManGunTurretTask});
  const std::int32_t type = turret->mWeapon.mProjectile.mKind;
  // A full turret and a full store, as a purchase in the yard fills them.
  game.mPlayerShip.addAmmunition(type, turret->mWeapon.capacity() + game.mPlayerShip.getAmmunitionCapacity());
  ASSERT_GT(game.mPlayerShip.getAmmunition(type), 0) << "nothing in the store";
  std::int32_t slot = -1;
  for (std::int32_t n = 0; n < Player::CrewSlotCount; ++n)
    if (game.mPlayer.getCrewMember(n) == gunner) slot = n;
  ASSERT_GE(slot, 0);

  game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));
  // Past the day's first shift, the only one a fight plan names.
  ASSERT_TRUE(framesUntil([&] { return std::fmod(game.getGameTime(), 1.0) > 0.3; }));
  ASSERT_EQ(game.mPlayerShip.getMovementState(), SpaceShip::MovementState::OnTrajectory);
  ASSERT_EQ(gunner->workState(), WorkState::LeisureTime) << "a gunner has nothing to do in flight";
  game.spawnPirateShip();
  ASSERT_TRUE(game.mSpacefightArena.isRunning());

  // Battle stations: the gunner goes to the turret although its shifts say free time.
  const auto station = [&] {
    Task* task = gunner->currentTask();
    return task && task->mOwnerContext.mRoom == turret ? dynamic_cast<ManTurretTask*>(task) : nullptr;
  };
  const double alarm = game.getGameTime();
  const auto manned = [&] { return station() && station()->state() == TaskState::Working; };
  framesUntil([&] { return manned() || game.getGameTime() > alarm + WalkToStation; });
  ASSERT_TRUE(manned()) << "the gunner stayed off duty";

  // Fired empty from the fight screen, the turret is loaded again from the store.
  const VScaleformValue fire[] = {VScaleformValue(slot), VScaleformValue(0)};
  ASSERT_TRUE(framesUntil([&] {
    mMovie->ExternalCall("crewCommandFired", fire, 2);
    return turret->mWeapon.mStoredAmmunition == 0;
  }));
  ASSERT_TRUE(framesUntil([&] { return turret->mWeapon.mStoredAmmunition > 0; }))
      << "the gunner never came back from the store (turret state " << (station() ? station()->turretState() : -1) << ")";

  // The weapons knocked out and back: the manned turret works on at once.
  game.mPlayerShip.damageSystem(TargetSystem::WeaponSystems, -1.0f);
  ASSERT_EQ(station()->turretState(), TurretState::OutOfOrder);
  ASSERT_TRUE(framesUntil([&] { return game.mPlayerShip.systemState(TargetSystem::WeaponSystems) == 1; }));
  ASSERT_NE(station(), nullptr);
  EXPECT_EQ(station()->state(), TaskState::Working);
  EXPECT_TRUE(framesUntil([&] { return station()->turretState() == TurretState::Ready; }))
      << "turret state " << (station() ? station()->turretState() : -1);
}

}  // namespace

