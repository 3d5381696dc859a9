/*
 * Exercises projectile groups inside a started arena: pooled records reused after they deactivate,
 * projectiles shooting each other down by hit points, blast damage when a projectile expires, and
 * homing turns. The fixture starts an arena with the enemy at (0, 100) and holds it still, so
 * spawn positions relative to it stay fixed. group() adds each new group to the arena's own list
 * against the arena's physics world, and torpedo() builds a two-second torpedo definition from
 * hull damage, hit points and an optional blast radius.
 */
#include "ArenaFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ArenaTest;

namespace {

class ProjectileTest : public ::testing::Test {
protected:
  ProjectileTest() {
    w.start({0.0f, 100.0f});
    // NoManouver keeps the enemy's steering from moving it away from where the spawns expect it.
    w.arena.mEnemyShip->switchManouver(ManouverType::NoManouver);
  }
  ProjectileGroup& group(const ProjectileDefinition& d) {
    // The arena's vector owns the group; the returned reference stays valid as the vector grows
    // because unique_ptr keeps the group itself at a fixed address.
    w.arena.mProjectileGroups.push_back(std::make_unique<ProjectileGroup>(d, w.arena.world()));
    return *w.arena.mProjectileGroups.back();
  }
  static ProjectileDefinition torpedo(float hull, float hitPoints, float blast = 0.0f) {
    ProjectileDefinition d;
    d.mKind = ProjectileKind::Torpedo;
    d.mHullDamage = hull;
    d.mHitPoints = hitPoints;
    d.mBlastRadius = blast;
    // Two seconds of life; the blast test uses them up in two one-second updates.
    d.mLifetime = 2.0f;
    return d;
  }
  ArenaShip& enemy() { return *w.arena.mEnemyShip; }
  ArenaWorld w;
};

TEST_F(ProjectileTest, GroupsReuseTheLowestInactiveRecordAndItsBody) {
  ProjectileGroup& shots = group(torpedo(5.0f, -1.0f));
  Projectile& first = shots.spawn(b2Vec2(0, 0), b2Vec2(1, 0), 0, &enemy(), nullptr);
  Projectile& second = shots.spawn(b2Vec2(0, 0), b2Vec2(1, 0), 0, &enemy(), nullptr);
  Projectile& third = shots.spawn(b2Vec2(0, 0), b2Vec2(1, 0), 0, &enemy(), nullptr);
  EXPECT_EQ(second.mSerial, first.mSerial + 1);
  b2Body* firstBody = first.mBody;
  const int bodies = w.arena.world()->GetBodyCount();
  first.markHit();
  second.markHit();
  // markHit alone leaves the records active; this update is what disables the hit records' bodies,
  // while the third record keeps mAnyActive true.
  shots.update(0.01f);
  EXPECT_FALSE(first.mBody->IsEnabled());
  EXPECT_TRUE(shots.mAnyActive);
  // With records 0 and 1 free, spawn takes the lowest one, first, and re-enables its existing body
  // instead of creating one, so the body count stays the same and the serial continues after
  // third's.
  Projectile& again = shots.spawn(b2Vec2(0, 0), b2Vec2(1, 0), 0, &enemy(), nullptr);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.mBody, firstBody);
  EXPECT_TRUE(again.mBody->IsEnabled());
  EXPECT_EQ(again.mSerial, third.mSerial + 1);
  EXPECT_EQ(w.arena.world()->GetBodyCount(), bodies);
  EXPECT_EQ(tagOf(again.mBody)->mObject, &again);
  // Growth never moves a record away from its body's tag.
  for (int i = 0; i < 100; ++i) shots.spawn(b2Vec2(0, 0), b2Vec2(1, 0), 0, &enemy(), nullptr);
  EXPECT_EQ(tagOf(third.mBody)->mObject, &third);
}

TEST_F(ProjectileTest, ProjectilesShootEachOtherDownByHitPoints) {
  struct Case {
    float hitPointsA, hullA, hitPointsB, hullB;
    bool aSurvives, bSurvives;
  };
  // clang-format off
  const Case cases[] = {
    {-1.0f, 4.0f, 10.0f, 30.0f, false, true},   // a bullet dents a torpedo
    {-1.0f, 10.0f, 10.0f, 30.0f, false, false}, // ... or brings it down
    {20.0f, 20.0f, 20.0f, 20.0f, false, false}, // torpedoes at least as strong as each other
    {20.0f, 5.0f, 20.0f, 5.0f, true, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    ProjectileGroup& as = group(torpedo(c.hullA, c.hitPointsA));
    ProjectileGroup& bs = group(torpedo(c.hullB, c.hitPointsB));
    Projectile& a = as.spawn(b2Vec2(0, 0), b2Vec2(1, 0), 0, &enemy(), nullptr);
    Projectile& b = bs.spawn(b2Vec2(0, 0), b2Vec2(1, 0), 1, w.arena.mPlayerShip.get(), nullptr);
    // Each hits the other once: a takes b's hull damage and b takes a's; a record whose remaining
    // hit points the damage reaches goes inactive and is flagged for pending deactivation.
    a.hitBy(b);
    b.hitBy(a);
    EXPECT_EQ(a.mActive, c.aSurvives) << c.hitPointsA << " " << c.hullB;
    EXPECT_EQ(b.mActive, c.bSurvives) << c.hitPointsB << " " << c.hullA;
    EXPECT_EQ(b.mPendingDeactivation, !c.bSurvives);
    // Only a survivor hit by a shot with negative hit points has its remainder checked, e.g. 10 -
    // 4 = 6 in the first case; with 10 damage it reaches 0 and goes down instead.
    if (c.bSurvives && c.hitPointsA < 0.0f) { EXPECT_FLOAT_EQ(b.mHitPointsLeft, c.hitPointsB - c.hullA); }
  }
}

TEST_F(ProjectileTest, BlastDamageFallsWithDistanceToTheFirstFixture) {
  struct Case {
    bool shield;  // shield radius 20 around the centre
    float fromCentre;
    float radius;
    float damage;  // of 100 hull damage
  };
  // The hull box reaches 5 from the centre across the ship.
  // clang-format off
  const Case cases[] = {
    {false, 10.0f, 20.0f, 75.0f},
    {false, 25.0f, 20.0f, 0.0f},
    {false, 30.0f, 20.0f, 0.0f},
    {false, 10.0f, 8.0f,  100.0f * 3.0f / 8.0f},
    {true,  10.0f, 8.0f,  0.0f},   // measured to the shield's centre: 10 is out of reach
    {true,  15.0f, 20.0f, 25.0f},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A fresh world per case, so the enemy's hull starts at 1000 and no blasts or expiries are
    // counted yet.
    ArenaWorld world;
    world.start({0.0f, 100.0f});
    ArenaShip& target = *world.arena.mEnemyShip;
    target.switchManouver(ManouverType::NoManouver);
    if (c.shield) world.enemy.setShield(ShieldStatus::Raised);
    world.enemy.shield = ShieldStatus::Down;  // leave the fixture, let the damage through
    ProjectileDefinition d = torpedo(100.0f, -1.0f, c.radius);
    d.mExpiryNotice = true;
    world.arena.mProjectileGroups.push_back(std::make_unique<ProjectileGroup>(d, world.arena.world()));
    ProjectileGroup& shots = *world.arena.mProjectileGroups.back();
    // Spawned at rest straight above the target, the torpedo never moves, so only its expiry blast
    // can reach the hull.
    shots.spawn(target.mBody->GetPosition() + b2Vec2(0.0f, c.fromCentre), b2Vec2(0, 0), 0, &target, nullptr);
    shots.update(1.0f);
    EXPECT_EQ(world.enemy.blasts, 0);
    // The two-second life runs out here and the blast hits: 10 from the centre is 5 beyond the
    // hull box, so radius 20 gives 100 * (1 - 5/20) = 75, radius 8 gives 37.5, and at 25 the gap
    // of 20 equals the radius and gives 0.
    shots.update(1.0f);
    EXPECT_NEAR(1000.0f - world.enemy.hullPoints, c.damage, 1e-3f) << c.shield << " " << c.fromCentre;
    EXPECT_EQ(world.enemy.blasts, c.damage > 0.0f ? 1 : 0);
    EXPECT_EQ(world.enemy.expired, 1);
    EXPECT_FALSE(shots.mAnyActive);
    // The expired record is inactive again with its life reset to the definition's 2 s.
    EXPECT_FLOAT_EQ(shots.mProjectiles[0].mLifeLeft, 2.0f);
  }
}

TEST_F(ProjectileTest, HomingTurnsByTheFullRateEveryFrame) {
  ProjectileDefinition d = torpedo(5.0f, 10.0f);
  d.mHoming = true;
  d.mTurnRate = 1.0f;
  d.mHomingAcceleration = 6.0f;
  d.mMaxSpeed = 21.0f;
  ProjectileGroup& shots = group(d);
  // The target sits straight ahead of the heading, a little to the left: the turn overshoots.
  const b2Vec2 start = enemy().mBody->GetPosition() + b2Vec2(-50.0f, -1.0f);
  // Heading along +x with the target 50 ahead and 1 to the left, the aim is about 0.02 rad off,
  // far less than the 0.1 rad a 0.1 s frame turns at rate 1.
  Projectile& shot = shots.spawn(start, b2Vec2(20.0f, 0.0f), 0, &enemy(), nullptr);
  shots.update(0.1f);
  b2Vec2 v = shot.getVelocity();
  EXPECT_NEAR(std::atan2(v.y, v.x), 0.1f, 1e-5f);
  // The speed grows by the homing acceleration times the frame: 20 + 6 * 0.1 = 20.6.
  EXPECT_NEAR(v.Length(), 20.6f, 1e-4f);
  shots.update(0.1f);  // now past the aim: back by the full angle
  v = shot.getVelocity();
  EXPECT_NEAR(std::atan2(v.y, v.x), 0.0f, 1e-5f);
  // Another 0.6 would give 21.2, which mMaxSpeed holds at 21.
  EXPECT_NEAR(v.Length(), 21.0f, 1e-4f);  // capped
}

}  // namespace
