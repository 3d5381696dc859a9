/*
 * Tests for the turret, shield and pilot station tasks on a ship built by the StationShip fixture.
 * Each fixture builds rooms, takes the station task from its room and connects a Callback to a
 * signal (weapon fired, shield status, fight command) to record what the task emits. Tests then
 * drive the task through crewMemberStartedWork, doWork, executeCommand and setPriority while
 * world.fightSteps advances the fight at 30 steps per fight second. Turret tests follow
 * TurretState through reloading, firing, fetching and outage. Shield tests turn recharge and
 * active times into step counts.
 */
#include "simulation/crew/CombatStationTasks.h"

#include "StationShipFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quill::FarlaneBase;
using namespace StationTest;

namespace {

// Skill the enemy AI works with; the station speed the tests expect comes from it as 0.5 * 0.35 +
// 0.5 = 0.675.
constexpr float AiSkill = 0.35f;
constexpr std::uint32_t AiSlot = 1;

// Every turret state change of one station, in order.
struct TurretStates {
  // The state signal is reached through the class, so every turret's changes arrive here; seen
  // keeps only those of the task given.
  explicit TurretStates(ManTurretTask* task) : task(task) {
    callback.bind<&TurretStates::seen>(this);
    callback.connect(ManTurretTask::sStateSignal);
  }
  void seen(ManTurretTask* t, std::int32_t state) {
    if (t == task) states.push_back(state);
  }
  ManTurretTask* task;
  std::vector<std::int32_t> states;
  Quill::QuillBase::Callback<void (*)(ManTurretTask*, std::int32_t)> callback;
};

class TurretTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The small ammunition room is the store an unmanned turret fetches from; TurretWithoutStore
    // builds the turret alone to show what happens with none.
    ASSERT_TRUE(world.build({TempRooms::Turret, TempRooms::AmmunitionSmall}));
    turretRoom = world.room(TempRooms::Turret);
    turret = world.task<ManTurretTask>(TempRooms::Turret, TempTask::ManGunTurretTask);
    ASSERT_NE(turret, nullptr);
    firedCallback.bind<&TurretTest::fired>(this);
    // Records the speed passed with every shot the turret room fires.
    firedCallback.connect(turretRoom->mWeaponFiredSignal);
  }
  void fired(const WeaponDefinition&, float speed) { shots.push_back(speed); }
  // The enemy AI's way of working a station for one fight step.
  void aiStep() {
    // One fight step is 1/30 s, so the station's work and the fight advance by the same span.
    turret->doWork(AiSkill, 1.0f / 30.0f);
    world.fightSteps(1);
  }
  // A full load of the turret room, in ammunition units.
  int capacity() const { return turretRoom->getStorageCapacity(); }

  StationShip world;
  Room* turretRoom = nullptr;
  ManTurretTask* turret = nullptr;
  std::vector<float> shots;
  Quill::QuillBase::Callback<void (*)(const WeaponDefinition&, float)> firedCallback;
};

// The station copies its room's weapon kind when created, and adding the room leaves it Ready with
// a filled first command entry.
TEST_F(TurretTest, CreatorCopiesTheRoomsWeaponAndFillsTheCommandEntry) {
  EXPECT_EQ(turret->mWeapon.mKind, turretRoom->mWeapon.mKind);
  EXPECT_EQ(turret->turretState(), TurretState::Ready) << "adding the room readies the station";
  EXPECT_EQ(turret->mCommands[0].mLabel, "T3664");
  EXPECT_FLOAT_EQ(turret->mCommands[0].mValue, -1.0f);
  EXPECT_TRUE(turret->mCommands[0].mFlagA && turret->mCommands[0].mFlagB && !turret->mCommands[0].mFlagC);
}

TEST_F(TurretTest, ALoadedRoomFiresItsLoadsAndRunsDryWithoutShipAmmunition) {
  // With the ship's stock emptied, the room's load is the only ammunition, so the station must end
  // in NoAmmunition rather than fetch more.
  world.ship->clearAmmunition();
  turretRoom->addStoredAmount(capacity());
  const int perShot = turret->mWeapon.mProjectile.mAmmunitionPerShot;
  ASSERT_GT(perShot, 0);
  TurretStates states(turret);
  turret->crewMemberStartedWork(AiSkill, nullptr, AiSlot);
  EXPECT_EQ(turret->turretState(), TurretState::Resuming);
  // Capped at 30 * 600 steps (600 fight seconds) so a station that never runs dry fails the test
  // instead of looping forever.
  for (int step = 0; step < 30 * 600 && turret->turretState() != TurretState::NoAmmunition; ++step) {
    turret->executeCommand(0);
    aiStep();
  }
  EXPECT_EQ(turret->turretState(), TurretState::NoAmmunition);
  // Whole shots only: with a capacity of 10 and 3 per shot, 3 shots fire and 1 unit stays in the
  // room.
  EXPECT_EQ(static_cast<int>(shots.size()), capacity() / perShot);
  EXPECT_EQ(turretRoom->mWeapon.mStoredAmmunition, capacity() % perShot);
  // A shot's speed is the station speed, 0.5 * 0.35 + 0.5 = 0.675.
  EXPECT_FLOAT_EQ(shots.front(), 0.5f * AiSkill + 0.5f);
  // Resuming, then reloading before the first salvo: the station starts without a load.
  ASSERT_GE(states.states.size(), 4u);
  EXPECT_EQ((std::vector<std::int32_t>(states.states.begin(), states.states.begin() + 4)),
            (std::vector<std::int32_t>{TurretState::Resuming, TurretState::Reloading, TurretState::Ready,
                                       TurretState::Firing}));
}

TEST_F(TurretTest, AnUnmannedStationFetchesAmmunitionOnItsOwn) {
  world.ship->clearAmmunition();
  // The ship now has stock but the room has none, so starting work sends the station to fetch
  // instead of reloading.
  world.ship->returnAmmunition(turret->mWeapon.mProjectile.mKind, 1000);
  const int shipStock = world.ship->getAmmunition(turret->mWeapon.mProjectile.mKind);
  ASSERT_GT(shipStock, 0);
  turret->crewMemberStartedWork(AiSkill, nullptr, AiSlot);
  EXPECT_EQ(turret->turretState(), TurretState::GoingToFetch);
  ASSERT_NE(turret->mAmmunitionActivity, nullptr) << "the store nearest the ship's corner";
  turret->doWork(AiSkill, 0.0f);
  EXPECT_EQ(turret->turretState(), TurretState::Fetching);
  const auto* fetch = dynamic_cast<const FetchAmmoActivity*>(turret->mAmmunitionActivity);
  ASSERT_NE(fetch, nullptr);
  // A fetch lasts 1/48 of a game day.
  EXPECT_FLOAT_EQ(static_cast<float>(fetch->mFetchTimer), 1.0f / 48.0f);
  // 1/48 day at 300 game seconds per fight second and the station's speed.
  const float speed = 0.5f * AiSkill + 0.5f;
  // 86400 / 48 = 1800 game seconds; at 300 * 0.675 = 202.5 game seconds per fight second that is
  // about 8.89 s, or 266 steps. 264 steps stay short of it and 268 pass it.
  const int steps = static_cast<int>(86400.0f / 48.0f / (300.0f * speed) * 30.0f);
  world.fightSteps(steps - 2);
  turret->doWork(AiSkill, 0.0f);
  EXPECT_EQ(turret->turretState(), TurretState::Fetching);
  world.fightSteps(4);
  turret->doWork(AiSkill, 0.0f);
  EXPECT_EQ(turret->turretState(), TurretState::CarryingBack);
  // The fetch takes at most a full room's worth from the ship when it ends, and delivers it into
  // the room only on the following doWork.
  const int carried = std::min(shipStock, capacity());
  EXPECT_EQ(world.ship->getAmmunition(turret->mWeapon.mProjectile.mKind), shipStock - carried);
  EXPECT_EQ(turretRoom->mWeapon.mStoredAmmunition, 0) << "not delivered yet";
  turret->doWork(AiSkill, 0.0f);
  EXPECT_EQ(turret->turretState(), TurretState::Reloading);
  EXPECT_EQ(turretRoom->mWeapon.mStoredAmmunition, carried);
}

TEST_F(TurretTest, OutOfOrderAndRestored) {
  turretRoom->addStoredAmount(capacity());
  turret->crewMemberStartedWork(AiSkill, nullptr, AiSlot);
  // Going out of order suspends the task and zeroes the cooldown; coming back resumes work with a
  // cooldown of -1.
  turret->setPriority(true, 21.0f);
  EXPECT_EQ(turret->state(), TaskState::Suspended);
  EXPECT_EQ(turret->turretState(), TurretState::OutOfOrder);
  EXPECT_FLOAT_EQ(turret->coolDown(), 0.0f);
  turret->setPriority(false, 0.0f);
  EXPECT_EQ(turret->state(), TaskState::Working);
  EXPECT_EQ(turret->turretState(), TurretState::Resuming);
  EXPECT_FLOAT_EQ(turret->coolDown(), -1.0f);

  // A station without any ammunition stays empty rather than broken.
  turretRoom->addStoredAmount(-capacity());
  world.ship->clearAmmunition();
  turret->changeState(TurretState::Reloading);
  EXPECT_EQ(turret->turretState(), TurretState::NoAmmunition);
  turret->setPriority(true, 21.0f);
  EXPECT_EQ(turret->turretState(), TurretState::NoAmmunition);
}

// A load cut short by an empty magazine leaves shots counted but no rounds: a station resumed after
// an outage fires none of them.
TEST_F(TurretTest, AStationResumedWithAnEmptyMagazineFiresNothing) {
  world.ship->clearAmmunition();
  const int perShot = turret->mWeapon.mProjectile.mAmmunitionPerShot;
  // More than two shots per load, so two stored shots leave a load only partly fired.
  ASSERT_GT(turret->mWeapon.mShotsPerLoad, 2);
  turretRoom->addStoredAmount(2 * perShot);
  turret->crewMemberStartedWork(AiSkill, nullptr, AiSlot);
  for (int step = 0; step < 30 * 600 && turret->turretState() != TurretState::NoAmmunition; ++step) {
    turret->executeCommand(0);
    aiStep();
  }
  ASSERT_EQ(turret->turretState(), TurretState::NoAmmunition);
  ASSERT_EQ(shots.size(), 2u);

  // A crew member works the station once a crew tick, many fight steps apart: the command comes first.
  turret->setPriority(true, 21.0f);
  turret->setPriority(false, 0.0f);
  turret->doWork(AiSkill, 0.0f);
  turret->executeCommand(0);
  world.fightSteps(30 * 60);
  EXPECT_EQ(shots.size(), 2u) << "a round fired that the magazine did not hold";
  EXPECT_EQ(turret->turretState(), TurretState::NoAmmunition);
}

// The ship has 10 rounds but no ammunition room to fetch them from, so starting work keeps the
// station Ready and creates no fetch activity.
TEST(TurretWithoutStore, AskingForAFetchKeepsTheState) {
  StationShip world;
  ASSERT_TRUE(world.build({TempRooms::Turret}));
  auto* turret = world.task<ManTurretTask>(TempRooms::Turret, TempTask::ManGunTurretTask);
  world.ship->clearAmmunition();
  world.ship->returnAmmunition(turret->mWeapon.mProjectile.mKind, 10);
  turret->crewMemberStartedWork(AiSkill, nullptr, AiSlot);
  EXPECT_EQ(turret->turretState(), TurretState::Ready);
  EXPECT_EQ(turret->mAmmunitionActivity, nullptr);
}

// Shield ----------------------------------------------------------------------------------------

class ShieldTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(world.build({TempRooms::ShieldRoom}));
    shield = world.task<ActivateShieldTask>(TempRooms::ShieldRoom, TempTask::ActivateShieldTask);
    ASSERT_NE(shield, nullptr);
    statusCallback.bind<&ShieldTest::status>(this);
    statusCallback.connect(world.ship->mShieldStatusSignal);
  }
  void status(std::int32_t s) { statuses.push_back(s); }
  // The crew member's efficiency sets the recharge time checked in the tests below.
  void manned(float efficiency) {
    shield->doWork(efficiency, 0.0f);
    shield->crewMemberStartedWork(efficiency, nullptr, AiSlot);
  }
  // Returns the step, counted from 1, after which the station first shows the state, or -1 if it
  // does not within the limit (60 fight seconds by default).
  int stepsUntil(ShieldStationState::Enum state, int limit = 30 * 60) {
    for (int step = 1; step <= limit; ++step) {
      world.fightSteps(1);
      if (shield->stationState() == state) return step;
    }
    return -1;
  }

  StationShip world;
  ActivateShieldTask* shield = nullptr;
  std::vector<std::int32_t> statuses;
  Quill::QuillBase::Callback<void (*)(std::int32_t)> statusCallback;
};

TEST_F(ShieldTest, RechargeRunsAtTwiceTheStepRateUnlessADisruptionIsPending) {
  manned(0.5f);
  EXPECT_EQ(shield->stationState(), ShieldStationState::Recharging);
  // Recharge time is (1 - 0.7 * efficiency) * 12 s: at 0.5 that is 0.65 * 12 = 7.8 s.
  EXPECT_FLOAT_EQ(shield->rechargeTime(), (1.0f - 0.5f * 0.7f) * 12.0f);
  // 7.8 s of recharge pass in 3.9 s of fighting.
  EXPECT_NEAR(stepsUntil(ShieldStationState::Ready), 117, 1);
  // Without research a raised shield stays up for 2 s.
  EXPECT_FLOAT_EQ(shield->mActiveTimer, 2.0f);
  EXPECT_EQ(shield->mCommands[0].mIconId, ActivateShieldTask::IconId);
}

TEST_F(ShieldTest, RaisedShieldDropsAfterItsActiveTime) {
  world.ship->setResearchFlag(ActivateShieldTask::LongerShieldResearch, true);
  world.ship->setResearchFlag(ActivateShieldTask::FasterRechargeResearch, true);
  manned(0.0f);
  // With both research flags at efficiency 0, recharge is 10 s instead of 12.
  EXPECT_FLOAT_EQ(shield->rechargeTime(), 10.0f);
  stepsUntil(ShieldStationState::Ready);
  shield->executeCommand(0);
  EXPECT_EQ(shield->stationState(), ShieldStationState::ShieldUp);
  EXPECT_EQ(world.ship->getShieldStatus(), 1);
  shield->executeCommand(0);  // only a ready station raises it
  EXPECT_EQ(world.ship->getShieldActivations(), 1);
  // 90 steps = 3 s; the status goes 1 when raised and 3 when dropped.
  EXPECT_NEAR(stepsUntil(ShieldStationState::Recharging), 90, 1) << "3 s with the duration research";
  EXPECT_EQ(world.ship->getShieldStatus(), 3);
  EXPECT_EQ(statuses, (std::vector<std::int32_t>{1, 3}));
}

TEST_F(ShieldTest, LeavingTheStationLeavesTheShieldUp) {
  manned(1.0f);
  stepsUntil(ShieldStationState::Ready);
  shield->executeCommand(0);
  shield->crewMemberStoppedWork();
  world.fightSteps(300);
  EXPECT_EQ(shield->stationState(), ShieldStationState::ShieldUp);
  EXPECT_EQ(world.ship->getShieldStatus(), 1);
  EXPECT_EQ(shield->state(), TaskState::ToDo);
}

TEST_F(ShieldTest, ADisruptionDropsTheShieldAndHoldsTheStation) {
  manned(1.0f);
  stepsUntil(ShieldStationState::Ready);
  shield->executeCommand(0);
  // A 2 s disruption drops the shield at once, clears every activation and shows its remaining
  // time.
  world.ship->disruptShield(2.0f);
  EXPECT_EQ(world.ship->getShieldStatus(), 3);
  EXPECT_EQ(world.ship->getShieldActivations(), 0);
  EXPECT_EQ(shield->stationState(), ShieldStationState::Disrupted);
  EXPECT_EQ(shield->state(), TaskState::Working) << "the task itself is not touched";
  EXPECT_FLOAT_EQ(shield->shownValue(), 2.0f);
  // The recharge (3.6 s) outlasts the disruption: back to recharging, then ready.
  EXPECT_NEAR(stepsUntil(ShieldStationState::Recharging), 60, 1);
  EXPECT_GT(shield->shownValue(), 0.0f);
  EXPECT_GT(stepsUntil(ShieldStationState::Ready), 0);

  // Out of order and restored, the station starts recharging again rather than going straight to
  // Ready.
  shield->setPriority(true, 21.0f);
  EXPECT_EQ(shield->stationState(), ShieldStationState::OutOfOrder);
  shield->setPriority(false, 0.0f);
  EXPECT_EQ(shield->stationState(), ShieldStationState::Recharging);
}

TEST_F(ShieldTest, StationsShareOneShield) {
  // The ship counts activations: status 1 is reported when the count leaves 0 and 3 whenever a
  // deactivation leaves it at 0. Trace: up to 1 (1), 2 (none), 1 (none), 0 (3), still 0 (3 again),
  // 1 (1).
  world.ship->activateShield();
  world.ship->activateShield();
  world.ship->deactivateShield();
  EXPECT_EQ(world.ship->getShieldStatus(), 1);
  world.ship->deactivateShield();
  world.ship->deactivateShield();  // never below zero
  EXPECT_EQ(world.ship->getShieldActivations(), 0);
  world.ship->activateShield();
  EXPECT_EQ(world.ship->getShieldActivations(), 1);
  EXPECT_EQ(statuses, (std::vector<std::int32_t>{1, 3, 3, 1}));
}

// Pilot -----------------------------------------------------------------------------------------

TEST(PilotTaskTest, AnnouncesItsManoeuvreToTheShip) {
  StationShip world;
  ASSERT_TRUE(world.build({}));
  TaskOwnerContext context;
  context.mShip = world.ship.get();
  // Builds the pilot task straight from its catalogue entry's factory with a context that holds
  // only the ship; the unique_ptr owns it.
  std::unique_ptr<Task> made(world.crew.tasks.task(TempTask::PilotShipSpaceFightTask).mFactory(
      world.crew.tasks.task(TempTask::PilotShipSpaceFightTask), context));
  auto* pilot = dynamic_cast<PilotTask*>(made.get());
  ASSERT_NE(pilot, nullptr);
  EXPECT_EQ(pilot->mCommands[4].mLabel, "T3658");
  // Entry 4 carries the value 8 and, unlike entry 0, has flag B cleared.
  EXPECT_FLOAT_EQ(pilot->mCommands[4].mValue, 8.0f);
  EXPECT_FALSE(pilot->mCommands[4].mFlagB);
  EXPECT_TRUE(pilot->mCommands[0].mFlagB);

  std::vector<std::int32_t> commands;
  struct Recorder {
    std::vector<std::int32_t>* out;
    void hit(std::int32_t m) { out->push_back(m); }
  } recorder{&commands};
  Quill::QuillBase::Callback<void (*)(std::int32_t)> callback;
  callback.bind<&Recorder::hit>(&recorder);
  // Records each value the ship announces on its fight command signal.
  callback.connect(world.ship->mFightCommandSignal);

  pilot->crewMemberStartedWork(0.5f, nullptr, AiSlot);
  pilot->executeCommand(2);
  pilot->executeCommand(7);  // no such entry
  pilot->setPriority(true, 41.0f);
  pilot->setPriority(false, 0.0f);
  pilot->crewMemberStoppedWork();
  // Six calls give five announcements; executing entry 7, which does not exist, announces nothing.
  EXPECT_EQ(commands, (std::vector<std::int32_t>{1, 4, 0, 4, 0}));

  pilot->doWork(0.6f, 0.5f);
  pilot->doWork(0.6f, 0.5f);
  // Two doWork calls at 0.6 leave the piloting work at 0.6, not 1.2: each call sets it rather than
  // adding to it.
  EXPECT_FLOAT_EQ(world.ship->getPilotingWork(), 0.6f);
}

}  // namespace
