// Battle stations in a running game: a gunner whose flight shifts are all free time mans the
// turret when a pirate attacks, fetches a new load from the ship's store when the turret runs
// dry, keeps the turret working after the enemy knocked the weapons out and they came back, and
// fires load after load until the ship's store is empty.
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

// Game days a crew member needs at most to walk to its station (an hour of the fight's slow clock).
constexpr double WalkToStation = 1.0 / 24.0;

class BattleStations : public OrvantaTest::RunningGame {
protected:
  // A turret, a store, a gunner for them and the ship's store full of the turret's rounds.
  void armShip() {
    GameWorld& game = world();
    mTurret = installRoom([](const RoomType& type) { return type.mKind == TempRooms::Turret; });
    Room* store = installRoom([](const RoomType& type) { return type.mKind == TempRooms::AmmunitionSmall; });
    ASSERT_NE(mTurret, nullptr);
    ASSERT_NE(store, nullptr);
    // Hired for the one fight station: its fight plan names the first shift of the day only.
    mGunner = hireCrewMember(TempSkills::ManTurretSkill);
    ASSERT_NE(mGunner, nullptr);
    ASSERT_EQ(mGunner->taskPlan(TaskEnvironments::SpaceFight).mTaskTypes,
              std::vector<std::uint32_t>{TempTask::ManGunTurretTask});
    mType = mTurret->mWeapon.mProjectile.mKind;
    // A full turret and a full store, as a purchase in the yard fills them.
    game.mPlayerShip.addAmmunition(mType, mTurret->mWeapon.capacity() + game.mPlayerShip.getAmmunitionCapacity());
    ASSERT_GT(game.mPlayerShip.getAmmunition(mType), 0) << "nothing in the store";
    for (std::int32_t n = 0; n < Player::CrewSlotCount; ++n)
      if (game.mPlayer.getCrewMember(n) == mGunner) mSlot = n;
    ASSERT_GE(mSlot, 0);
  }
  // Under way past the day's first shift, the only one a fight plan names, and attacked.
  void attacked() {
    GameWorld& game = world();
    game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));
    ASSERT_TRUE(framesUntil([&] { return std::fmod(game.getGameTime(), 1.0) > 0.3; }));
    ASSERT_EQ(game.mPlayerShip.getMovementState(), SpaceShip::MovementState::OnTrajectory);
    ASSERT_EQ(mGunner->workState(), WorkState::LeisureTime) << "a gunner has nothing to do in flight";
    game.spawnPirateShip();
    ASSERT_TRUE(game.mSpacefightArena.isRunning());
  }
  ManTurretTask* station() const {
    Task* task = mGunner->currentTask();
    return task && task->mOwnerContext.mRoom == mTurret ? dynamic_cast<ManTurretTask*>(task) : nullptr;
  }
  // Battle stations: the gunner goes to the turret although its shifts say free time.
  bool manned() {
    const double alarm = world().getGameTime();
    const auto working = [&] { return station() && station()->state() == TaskState::Working; };
    framesUntil([&] { return working() || world().getGameTime() > alarm + WalkToStation; });
    return working();
  }
  void fire() {
    const VScaleformValue fire[] = {VScaleformValue(mSlot), VScaleformValue(0)};
    mMovie->ExternalCall("crewCommandFired", fire, 2);
  }

  Room* mTurret = nullptr;
  CrewMember* mGunner = nullptr;
  std::int32_t mType = 0;
  std::int32_t mSlot = -1;
};

TEST_F(BattleStations, AnOffShiftGunnerMansReloadsAndKeepsTheTurretThroughAnOutage) {
  running(GameMode::NewGame);
  GameWorld& game = world();
  ASSERT_NO_FATAL_FAILURE(armShip());
  ASSERT_NO_FATAL_FAILURE(attacked());
  ASSERT_TRUE(manned()) << "the gunner stayed off duty";
  Room* turret = mTurret;

  // Fired empty from the fight screen, the turret is loaded again from the store.
  ASSERT_TRUE(framesUntil([&] {
    fire();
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

// A full ship's store is fired to the last round: the gunner fetches for the turret again and again.
TEST_F(BattleStations, TheGunnerFiresEveryLoadUntilTheShipsStoreIsEmpty) {
  running(GameMode::NewGame);
  GameWorld& game = world();
  ASSERT_NO_FATAL_FAILURE(armShip());
  ASSERT_GE(game.mPlayerShip.getAmmunition(mType), 3 * mTurret->mWeapon.capacity()) << "too few rounds for three fetches";
  ASSERT_NO_FATAL_FAILURE(attacked());
  ASSERT_TRUE(manned()) << "the gunner stayed off duty";

  // Both ships are kept whole, so the fight lasts as long as the rounds do.
  int deliveries = 0;
  std::int32_t loaded = mTurret->mWeapon.mStoredAmmunition;
  const bool dry = framesUntil(
      [&] {
        if (game.mPirateShip) game.mPirateShip->changeHull(game.mPirateShip->getMaxHull());
        game.mPlayerShip.changeHull(game.mPlayerShip.getMaxHull());
        if (mTurret->mWeapon.mStoredAmmunition > loaded) ++deliveries;
        loaded = mTurret->mWeapon.mStoredAmmunition;
        fire();
        return station() && station()->turretState() == TurretState::NoAmmunition;
      },
      40000);
  ASSERT_TRUE(game.mSpacefightArena.isRunning()) << "the fight ended before the rounds did";
  EXPECT_TRUE(dry) << "turret state " << (station() ? station()->turretState() : -1) << " after " << deliveries
                   << " deliveries, " << game.mPlayerShip.getAmmunition(mType) << " rounds left in the store";
  EXPECT_EQ(game.mPlayerShip.getAmmunition(mType), 0);
  EXPECT_EQ(mTurret->mWeapon.mStoredAmmunition, 0);
  EXPECT_GE(deliveries, 3);
}

}  // namespace
