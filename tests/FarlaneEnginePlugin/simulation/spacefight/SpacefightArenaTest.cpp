/*
 * Drives the space-fight arena through the ArenaWorld fixture: frames emitted into it run fixed
 * physics steps, end checks decide and report the fight's result, and the fight is torn down only
 * at the next update after it ends. Recorders attached to the arena's and fixture's signals
 * capture what was emitted for the assertions. Step timing, the starting layout, the ordered end
 * conditions, stopping after a decision, clean-up and restart, pilot requests, the collision
 * filter matrix, ramming and projectile hits are each checked here, and a whole shooting fight is
 * shown to end identically on two runs.
 */
#include "ArenaFixture.h"
#include "../ships/RoomFixture.h"

#include <gtest/gtest.h>

using namespace ArenaTest;

namespace {

class SpacefightArenaTest : public ::testing::Test {
protected:
  ArenaWorld w;
};

TEST_F(SpacefightArenaTest, FixedStepsFollowTheAccumulatedFrameTime) {
  struct Case {
    float frame;
    int steps;
  };
  // A frame under 1/30 s steps nothing; 0.1 s steps twice since 1/30 is the float 0.033333335.
  for (const Case c : {Case{0.02f, 0}, Case{0.1f, 2}, Case{0.25f, 7}}) {
    // A fresh world per case, so the accumulator and the fight clock start at zero.
    ArenaWorld world;
    world.start();
    Recorder<float> steps(world.fightStep);
    world.frame.emit(c.frame);
    EXPECT_EQ(static_cast<int>(steps.seen.size()), c.steps) << c.frame;
    // Time not yet stepped stays in the accumulator, always below one step: 0.25 s runs 7 steps,
    // since 7.5 would fit, and keeps about 0.0167 s.
    EXPECT_LT(world.arena.accumulator(), SpacefightArena::StepSeconds) << c.frame;
    // The player's systems advance only by the stepped time, 2 * 1/30 s for a 0.1 s frame, while
    // the fight clock counts the whole frame.
    EXPECT_NEAR(world.player.systemSeconds, c.steps * SpacefightArena::StepSeconds, 1e-5f) << c.frame;
    EXPECT_FLOAT_EQ(world.arena.mFightTime, c.frame);
  }
  // A second world shows that the remainder carries over from one frame to the next.
  ArenaWorld carried;
  carried.start();
  Recorder<float> steps(carried.fightStep);
  carried.frame.emit(0.1f);
  carried.frame.emit(0.001f);  // the 0.0333 left over from 0.1 s plus this reach one step
  EXPECT_EQ(steps.seen.size(), 3u);
}

TEST_F(SpacefightArenaTest, StartPlacesTheShipsAroundThePlayersPosition) {
  // The rotation is set before start so the player's body is created at that angle.
  w.player.rotation = 0.5f;
  w.start({-30.0f, 40.0f});
  // The player's body is the arena's origin and the enemy sits at the offset passed to start.
  EXPECT_EQ(w.arena.mPlayerShip->mBody->GetPosition(), b2Vec2(0.0f, 0.0f));
  EXPECT_EQ(w.arena.mEnemyShip->mBody->GetPosition(), b2Vec2(-30.0f, 40.0f));
  EXPECT_FLOAT_EQ(w.arena.mPlayerShip->mBody->GetAngle(), 0.5f);
  // The ships answer their position with the arena's.
  EXPECT_EQ(w.player.fightPosition(), w.player.position);
  EXPECT_EQ(w.enemy.fightPosition(), w.enemy.position);
  // At start the enemy circles while the player holds no manoeuvre, and each ship's reset runs
  // exactly once.
  EXPECT_EQ(w.arena.mEnemyShip->getManouverType(), ManouverType::CircleManouver);
  EXPECT_EQ(w.arena.mPlayerShip->getManouverType(), ManouverType::NoManouver);
  EXPECT_EQ(w.player.resets, 1);
  EXPECT_EQ(w.enemy.resets, 1);
}

TEST_F(SpacefightArenaTest, EndChecksDecideFlightDistanceAndArrival) {
  struct Case {
    const char* name;
    float distance;
    std::int32_t playerManouver, enemyManouver;
    float playerPlanet, enemyPlanet;  // distance to the destination; 0 = bound nowhere
    std::int32_t playerRounds, enemyRounds;
    std::int32_t expected;
  };
  // none marks a case with no result, in which the fight must still be running.
  const std::int32_t none = SpaceFightResult::InvalidSpaceFightResult;
  const std::int32_t flee = ManouverType::FleeManouver;
  const std::int32_t ram = ManouverType::RamManouver;
  // clang-format off
  const Case cases[] = {
    {"exactly 800",            800.0f,   0,    0,    0.0f,   0.0f,   10, 10, none},
    {"beyond 800",             800.001f, 0,    0,    0.0f,   0.0f,   10, 10, SpaceFightResult::TooBigDistance},
    {"player flees",           900.0f,   flee, 1,    0.0f,   0.0f,   10, 10, SpaceFightResult::PlayerFled},
    {"enemy flees",            900.0f,   1,    flee, 0.0f,   0.0f,   10, 10, SpaceFightResult::EnemyFled},
    {"both flee",              900.0f,   flee, flee, 0.0f,   0.0f,   10, 10, SpaceFightResult::PlayerFled},
    {"player at exactly 500",  100.0f,   0,    1,    500.0f, 0.0f,   10, 10, none},
    {"player arrives",         100.0f,   0,    1,    499.9f, 0.0f,   10, 10, SpaceFightResult::ArrivedAtSpaceStation},
    {"arrival beats distance", 900.0f,   flee, 1,    499.9f, 0.0f,   10, 10, SpaceFightResult::ArrivedAtSpaceStation},
    {"enemy arrives",          100.0f,   0,    1,    0.0f,   499.9f, 10, 10, SpaceFightResult::ArrivedAtSpaceStation},
    {"distance beats enemy",   900.0f,   0,    1,    0.0f,   499.9f, 10, 10, SpaceFightResult::TooBigDistance},
    // Close by, a ship that turns tail gets away at once from a pursuer that has no rounds and
    // does not ram; nobody out of rounds fleeing, the fight goes on.
    {"enemy flees unarmed",    100.0f,   1,    flee, 0.0f,   0.0f,   0,  10, SpaceFightResult::EnemyFled},
    {"enemy flees armed",      100.0f,   1,    flee, 0.0f,   0.0f,   1,  0,  none},
    {"enemy flees a ram",      100.0f,   ram,  flee, 0.0f,   0.0f,   0,  0,  none},
    {"player flees unarmed",   100.0f,   flee, 1,    0.0f,   0.0f,   10, 0,  SpaceFightResult::PlayerFled},
    {"both unarmed, both flee",100.0f,   flee, flee, 0.0f,   0.0f,   0,  0,  SpaceFightResult::PlayerFled},
    {"both unarmed, circling", 100.0f,   1,    1,    0.0f,   0.0f,   0,  0,  none},
    {"arrival beats escape",   100.0f,   1,    flee, 499.9f, 0.0f,   0,  0,  SpaceFightResult::ArrivedAtSpaceStation},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The table fixes the order of the checks: the player's arrival below 500 wins over distance
    // and escape; beyond 800 the fight ends as a flight when someone flees, the player's first,
    // otherwise as too big a distance, which also wins over the enemy's arrival; close by, a
    // fleeing ship escapes only from a pursuer that has no rounds and is not ramming.
    ArenaWorld world;
    world.start();
    // A zero distance means no destination; otherwise the player's lies that far along +x from its
    // position and the enemy's that far along +y from its own.
    world.player.hasPlanet = c.playerPlanet > 0.0f;
    world.player.planet = world.player.position + hkvVec2(c.playerPlanet, 0.0f);
    world.enemy.hasPlanet = c.enemyPlanet > 0.0f;
    world.enemy.position = world.player.position + hkvVec2(c.distance, 0.0f);
    world.enemy.planet = world.enemy.position + hkvVec2(0.0f, c.enemyPlanet);
    world.player.ammunition = c.playerRounds;
    world.enemy.ammunition = c.enemyRounds;
    // The enemy's body is moved to the same separation, with the player's body at the origin.
    world.arena.mEnemyShip->mBody->SetTransform(b2Vec2(c.distance, 0.0f), 0.0f);
    world.arena.mPlayerShip->switchManouver(c.playerManouver);
    world.arena.mEnemyShip->switchManouver(c.enemyManouver);
    Recorder<std::int32_t> results(world.arena.mSpaceFightFinishedSignal);
    world.frame.emit(0.01f);  // end checks without a physics step
    if (c.expected == none) {
      EXPECT_TRUE(results.seen.empty()) << c.name;
      EXPECT_TRUE(world.arena.isRunning()) << c.name;
    } else {
      ASSERT_EQ(results.seen.size(), 1u) << c.name;
      EXPECT_EQ(std::get<0>(results.seen[0]), c.expected) << c.name;
      EXPECT_FALSE(world.arena.isRunning()) << c.name;
    }
  }
}

TEST_F(SpacefightArenaTest, ADecidedFightStaysStoppedAndKeepsItsFirstResult) {
  // 900 away is beyond the 800 limit, so the first frame ends the fight with TooBigDistance.
  w.start({900.0f, 0.0f});
  Recorder<std::int32_t> results(w.arena.mSpaceFightFinishedSignal);
  w.frame.emit(0.01f);
  ASSERT_EQ(results.seen.size(), 1u);
  // Pause and resume around the result screen, then a late dialogue result.
  w.arena.pause();
  w.arena.resume();
  // resume does not restart a fight that already has its result.
  EXPECT_FALSE(w.arena.isRunning());
  Recorder<float> steps(w.fightStep);
  w.frame.emit(0.5f);
  w.arena.decide(SpaceFightResult::PlayerWonByDiplomacy);
  // The half-second frame ran no step, and the later decide emitted no second result.
  EXPECT_TRUE(steps.seen.empty());
  EXPECT_EQ(results.seen.size(), 1u);

  // An undecided fight resumes.
  ArenaWorld paused;
  paused.start();
  paused.arena.pause();
  // Pausing an undecided fight pauses its AI too, and resuming releases both.
  EXPECT_TRUE(paused.arena.mAI->mPaused);
  paused.arena.resume();
  EXPECT_TRUE(paused.arena.isRunning());
  EXPECT_FALSE(paused.arena.mAI->mPaused);
}

TEST_F(SpacefightArenaTest, EndedFightIsCleanedUpAtTheNextUpdate) {
  w.start();
  // endFight only marks the fight: ships, AI and projectile groups stay, and the player's
  // overrider still points at the arena ship.
  w.arena.endFight();
  EXPECT_TRUE(w.arena.hasFight());
  EXPECT_EQ(w.player.overrider, w.arena.mPlayerShip.get());
  // The next update signal runs the clean-up: ships, AI and all groups go, both overriders are
  // cleared, and later frames step nothing.
  w.nextUpdate.emit();
  EXPECT_FALSE(w.arena.hasFight());
  EXPECT_EQ(w.arena.mPlayerShip, nullptr);
  EXPECT_EQ(w.arena.mAI, nullptr);
  EXPECT_TRUE(w.arena.mProjectileGroups.empty());
  EXPECT_EQ(w.player.overrider, nullptr);
  EXPECT_EQ(w.enemy.overrider, nullptr);
  Recorder<float> steps(w.fightStep);
  w.frame.emit(0.5f);
  EXPECT_TRUE(steps.seen.empty());
  // A manoeuvre request between fights is ignored.
  w.player.manouvers.emit(ManouverType::RamManouver);
  // The next fight starts afresh.
  w.start();
  EXPECT_TRUE(w.arena.isRunning());
  w.frame.emit(0.1f);
  // The new fight steps again: 0.1 s gives two steps, as in the timing test.
  EXPECT_EQ(steps.seen.size(), 2u);
  // A fight started before the last one's clean-up came round is not cleaned up with it.
  w.arena.endFight();
  w.start();
  // The clean-up asked for by the last endFight runs here, after the new start, and must leave the
  // new fight in place and running.
  w.nextUpdate.emit();
  EXPECT_TRUE(w.arena.hasFight());
  EXPECT_TRUE(w.arena.isRunning());
}

TEST_F(SpacefightArenaTest, PilotRequestsSwitchThePlayersManoeuvre) {
  w.start();
  // A Ram request switches the manoeuvre and starts its approach at Reposition.
  w.player.manouvers.emit(ManouverType::RamManouver);
  EXPECT_EQ(w.arena.mPlayerShip->getManouverType(), ManouverType::RamManouver);
  EXPECT_EQ(w.arena.mPlayerShip->mRam.mApproach, ManouverRam::Approach::Reposition);
  // Dash does not replace the current manoeuvre; it fills the dash timer to DashSeconds while
  // ramming goes on.
  w.player.manouvers.emit(ManouverType::DashManouver);
  EXPECT_EQ(w.arena.mPlayerShip->getManouverType(), ManouverType::RamManouver);
  EXPECT_FLOAT_EQ(w.arena.mPlayerShip->mDashTimeLeft, ArenaShip::DashSeconds);
  // Requesting 7 leaves the player with NoManouver.
  w.player.manouvers.emit(7);
  EXPECT_EQ(w.arena.mPlayerShip->getManouverType(), ManouverType::NoManouver);
}

TEST_F(SpacefightArenaTest, CollisionFiltersFollowTheMatrix) {
  w.start();
  const ArenaShip& p = *w.arena.mPlayerShip;
  const ArenaShip& e = *w.arena.mEnemyShip;
  // Both ships' hull and shield filters, then a projectile filter for side 0 and side 1 without
  // and with the second argument set; the matrix names the latter PHard and EHard.
  const b2Filter fixtures[] = {p.mHullDef.filter, p.mShieldDef.filter, e.mHullDef.filter, e.mShieldDef.filter,
                               FightFilter::projectile(0, false), FightFilter::projectile(1, false),
                               FightFilter::projectile(0, true), FightFilter::projectile(1, true)};
  enum { PH, PS, EH, ES, PShot, EShot, PHard, EHard };
  // The table reads: the hulls touch each other but no shield touches a ship; every shot hits the
  // other side's hull and shield and never its own ship; plain shots pass all plain shots and
  // their own side's hard ones; hard shots hit every hard shot of either side and the other side's
  // plain shots.
  struct Pair {
    int a, b;
    bool touch;
  };
  // clang-format off
  const Pair pairs[] = {
    {PH, EH, true}, {PH, ES, false}, {PS, EH, false}, {PS, ES, false},
    {PShot, EH, true}, {PShot, ES, true}, {PShot, PH, false}, {PShot, PS, false},
    {PShot, EShot, false}, {PShot, PShot, false}, {PShot, EHard, true}, {PShot, PHard, false},
    {EShot, PH, true}, {EShot, PS, true}, {EShot, EH, false}, {EShot, ES, false}, {EShot, PHard, true},
    {EShot, EShot, false}, {EShot, EHard, false},
    {PHard, EH, true}, {PHard, ES, true}, {PHard, PH, false}, {PHard, PS, false},
    {PHard, PHard, true}, {PHard, EHard, true}, {EHard, EHard, true},
    {EHard, PH, true}, {EHard, PS, true}, {EHard, EH, false}, {EHard, ES, false},
  };
  // clang-format on
  for (const Pair& pair : pairs)
    EXPECT_EQ(FightFilter::collide(fixtures[pair.a], fixtures[pair.b]), pair.touch) << pair.a << " with " << pair.b;
}

// Two ships rammed into each other in the next step.
void collide(ArenaWorld& world, float speed) {
  // NoManouver stops the enemy's steering from changing the course set below: 10.5 above the
  // player's origin, heading straight down at it.
  world.arena.mEnemyShip->switchManouver(ManouverType::NoManouver);
  world.arena.mEnemyShip->mBody->SetTransform(b2Vec2(0.0f, 10.5f), 0.0f);
  world.arena.mEnemyShip->mBody->SetLinearVelocity(b2Vec2(0.0f, -speed));
}

TEST_F(SpacefightArenaTest, RammingDestroysAndReportsTheRam) {
  w.start();
  // One hull point left makes the ram fatal for the enemy.
  w.enemy.hullPoints = 1.0f;
  Recorder<std::int32_t> results(w.arena.mSpaceFightFinishedSignal);
  Recorder<std::int32_t, bool, bool, float> destroyed(w.arena.mEnemyShipDestroyedSignal);
  collide(w, 10.0f);
  w.frame.emit(0.2f);
  ASSERT_EQ(results.seen.size(), 1u);
  EXPECT_EQ(std::get<0>(results.seen[0]), SpaceFightResult::EnemyShipDestroyed);
  ASSERT_EQ(destroyed.seen.size(), 1u);
  // The destroyed signal is matched in full; its float equals the fight time at the end of the 0.2
  // s frame.
  EXPECT_EQ(destroyed.seen[0], std::make_tuple(3, false, true, 0.2f));
  EXPECT_GE(w.player.rams, 1);
  // The destroying step ends the frame: nothing more steps or ages.
  EXPECT_GT(w.arena.accumulator(), SpacefightArena::StepSeconds);
}

TEST_F(SpacefightArenaTest, BothShipsDestroyedInOneStepGiveOneResult) {
  w.start();
  w.enemy.hullPoints = 1.0f;
  w.player.hullPoints = 1.0f;
  Recorder<std::int32_t> results(w.arena.mSpaceFightFinishedSignal);
  collide(w, 10.0f);
  w.frame.emit(0.2f);
  // Both hulls reach zero in the same step, yet the finished signal fires only once.
  ASSERT_EQ(results.seen.size(), 1u);
  EXPECT_EQ(w.player.hullPoints, 0.0f);
  EXPECT_EQ(w.enemy.hullPoints, 0.0f);
}

TEST_F(SpacefightArenaTest, ProjectileHitDamagesTheTargetAndNeverPushesIt) {
  w.start({0.0f, 50.0f});
  w.arena.mEnemyShip->switchManouver(ManouverType::NoManouver);
  ProjectileDefinition bullet;
  bullet.mKind = ProjectileKind::TurretBullet;
  bullet.mHullDamage = 7.0f;
  bullet.mLifetime = 5.0f;
  Recorder<const ProjectileDefinition*, std::int32_t> fired(w.arena.mProjectileFiredSignal);
  // Fired 20 above the player at the origin and climbing at 60, the bullet reaches the enemy at 50
  // within the 30 frames of 1/30 s below.
  w.arena.fireProjectile(bullet, b2Vec2(0.0f, 20.0f), b2Vec2(0.0f, 60.0f), 0, nullptr);
  ASSERT_EQ(fired.seen.size(), 1u);
  EXPECT_EQ(std::get<1>(fired.seen[0]), 0);
  Recorder<std::int32_t, bool, bool, float> destroyed(w.arena.mEnemyShipDestroyedSignal);
  for (int i = 0; i < 30; ++i) w.frame.emit(1.0f / 30.0f);
  // One hit of 7 hull damage: 1000 - 7 = 993, after which the bullet is inactive.
  EXPECT_FLOAT_EQ(w.enemy.hullPoints, 993.0f);
  EXPECT_EQ(w.enemy.hits, 1);
  EXPECT_EQ(w.player.hullPoints, 1000.0f);  // the shot passed its own ship
  EXPECT_FALSE(w.arena.mLastHitByRamming);
  EXPECT_FALSE(w.arena.mProjectileGroups[0]->mProjectiles[0].mActive);
  EXPECT_LT(w.arena.mEnemyShip->mBody->GetLinearVelocity().Length(), 0.01f);
}

}  // namespace

namespace {

// Summary of one run, compared field by field by the defaulted ==, so two runs match only when
// result, fight time, shot and hit counts and the enemy's remaining hull all agree exactly.
struct FightLog {
  std::int32_t result = SpaceFightResult::InvalidSpaceFightResult;
  float time = 0.0f;
  int shots = 0;
  int hits = 0;
  float enemyHull = 0.0f;
  bool operator==(const FightLog&) const = default;
};

// The player's turret fires twice a second at the circling enemy until the enemy goes.
FightLog fightToTheEnd() {
  RoomTest::RoomWorld rooms;
  // The turret room is added to the player's rooms so the arena receives its weapon-fired signal.
  auto turret = rooms.make(TempRooms::Turret);
  ArenaWorld world;
  world.player.rooms.push_back(turret.get());
  // 60 hull points instead of 1000 let the turret finish the enemy within the frame limit.
  world.enemy.hullPoints = 60.0f;
  world.start({0.0f, 120.0f});
  FightLog log;
  Recorder<std::int32_t> results(world.arena.mSpaceFightFinishedSignal);
  // At most 30 * 120 frames, two minutes at 30 frames a second, stopping at the first result.
  for (int frame = 0; frame < 30 * 120 && results.seen.empty(); ++frame) {
    // Every 15th frame at 30 frames a second gives two shots a second, the first at frame 0.
    if (frame % 15 == 0) {
      turret->mWeaponFiredSignal.emit(turret->mWeapon, 0.0f);
      ++log.shots;
    }
    world.frame.emit(1.0f / 30.0f);
  }
  if (!results.seen.empty()) log.result = std::get<0>(results.seen[0]);
  log.time = world.arena.mFightTime;
  log.hits = world.enemy.hits;
  log.enemyHull = world.enemy.hullPoints;
  return log;
}

TEST(SpacefightRunTest, AShootingFightEndsTheSameWayEveryTime) {
  const FightLog first = fightToTheEnd();
  EXPECT_EQ(first.result, SpaceFightResult::EnemyShipDestroyed);
  EXPECT_GT(first.hits, 0);
  EXPECT_LT(first.hits, first.shots);
  EXPECT_EQ(first.enemyHull, 0.0f);
  // A second fresh run must give the same log, so the fight is reproducible from the same inputs.
  EXPECT_EQ(fightToTheEnd(), first);
}

}  // namespace
