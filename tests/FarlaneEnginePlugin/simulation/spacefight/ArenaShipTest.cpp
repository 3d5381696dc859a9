/*
 * Exercises ArenaShip through the arena's own player and enemy ships, built by ArenaWorld with the
 * enemy 100 units above and left without a manouver. Tests reach into the ship's Box2D body and
 * members directly: they set velocities, call update, ramCollision, takeDamage, projectileHit,
 * predictHits or dodge, and then read damping, hull, counters or velocity back. group() adds a
 * torpedo projectile group to the arena so shots can be spawned and hits predicted.
 */
#include "ArenaFixture.h"
#include "../ships/RoomFixture.h"

#include <gtest/gtest.h>

using namespace ArenaTest;

namespace {

class ArenaShipTest : public ::testing::Test {
protected:
  ArenaShipTest() {
    w.start({0.0f, 100.0f});
    enemy().switchManouver(ManouverType::NoManouver);
  }
  // mPlayerShip and mEnemyShip exist only after start(), which the constructor calls.
  ArenaShip& player() { return *w.arena.mPlayerShip; }
  ArenaShip& enemy() { return *w.arena.mEnemyShip; }

  // Each group's variant is the group count at creation, so the first is 0 and the next 1. The
  // returned reference stays valid as more groups are added, because each group lives behind its
  // own unique_ptr.
  ProjectileGroup& group(float hull, float blast, float lifetime = 1.0f) {
    ProjectileDefinition d;
    d.mKind = ProjectileKind::Torpedo;
    d.mVariant = static_cast<std::uint8_t>(w.arena.mProjectileGroups.size());
    d.mHullDamage = hull;
    d.mRoomDamage = 0.5f;
    d.mBlastRadius = blast;
    d.mLifetime = lifetime;
    w.arena.mProjectileGroups.push_back(std::make_unique<ProjectileGroup>(d, w.arena.world()));
    return *w.arena.mProjectileGroups.back();
  }

  ArenaWorld w;
};

// By the table, linear damping is 0.05 plus an extra that rises by 2/0.45 per unit of speed share
// above 0.9. At 0.95 that gives 0.05 + 0.222 = 0.272, and at 1.5 the full extra of 2, so 2.05.
// Angular damping is 0.075, plus 2 only for a positive turn.
TEST_F(ArenaShipTest, DampingBrakesAboveNinetyPercentOfTheSpeedLimit) {
  struct Case {
    float speed;  // share of the maximum speed 13
    float turn;
    bool dash;
    float linear, angular;
  };
  // clang-format off
  const Case cases[] = {
    {0.5f,  0.0f,   false, 0.05f,                    0.075f},
    {0.95f, 0.0f,   false, 2.0f * 0.05f / 0.45f + 0.05f, 0.075f},
    {1.5f,  0.0f,   false, 2.05f,                    0.075f},
    {1.5f,  0.0f,   true,  0.05f,                    0.075f},  // the dash doubles the limit to 26
    {0.0f,  -10.0f, false, 0.05f,                    0.075f},  // turning the negative way is never braked
    {0.0f,  10.0f,  false, 0.05f,                    2.075f},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The same ship runs every case; zeroing the dash time keeps the dash from the fourth case
    // from doubling the limit in the cases that follow.
    ArenaShip& ship = player();
    ship.mDashTimeLeft = 0.0f;
    if (c.dash) ship.setManouver(ManouverType::DashManouver, &enemy(), w.arena.mProjectileGroups);
    // Choosing the dash zeroes linear damping at once, before any update.
    if (c.dash) { EXPECT_EQ(ship.mBody->GetLinearDamping(), 0.0f); }
    ship.mBody->SetLinearVelocity(b2Vec2(c.speed * 13.0f, 0.0f));
    ship.mBody->SetAngularVelocity(c.turn);
    // One arena step is enough for update to set both dampings from the current velocities.
    ship.update(SpacefightArena::StepSeconds);
    EXPECT_NEAR(ship.mBody->GetLinearDamping(), c.linear, 1e-4f) << c.speed;
    EXPECT_NEAR(ship.mBody->GetAngularDamping(), c.angular, 1e-4f) << c.turn;
  }
}

// At closing speed 2 a centre hit costs 46 hull. Past the bow it costs a tenth of that, 4.6, while
// exactly at the bow it costs the full 46. At speed 0 it costs nothing. Half the speed against a
// box of twice the mass gives 23 · 2.
TEST_F(ArenaShipTest, RamDamageGrowsWithClosingSpeedAndMassRatio) {
  struct Case {
    float relativeSpeed;
    float contactX;
    float otherWidth;  // a longer hull is heavier
    float damage;
  };
  // bow = 0.9 · 0.5 · 20 = 9 units from the centre for a 20-wide hull.
  const float bow = 0.9f * 0.5f * 20.0f;
  // clang-format off
  const Case cases[] = {
    {2.0f, 0.0f,        20.0f, 46.0f},
    {2.0f, bow + 0.01f, 20.0f, 4.6f},
    {2.0f, bow,         20.0f, 46.0f},
    {0.0f, 0.0f,        20.0f, 0.0f},
    {1.0f, 0.0f,        48.0f, 23.0f * 2.0f},  // box 28 x 10 against 14 x 10 halves
  };
  // clang-format on
  for (const Case& c : cases) {
    // A fresh world per case, so hull starts at 1000 and the enemy width is in place before
    // start() builds the ships.
    ArenaWorld world;
    world.enemy.width = c.otherWidth;
    world.start({0.0f, 100.0f});
    ArenaShip& self = *world.arena.mPlayerShip;
    ArenaShip& other = *world.arena.mEnemyShip;
    // Only the other ship moves, so its x velocity is the closing speed.
    other.mBody->SetLinearVelocity(b2Vec2(c.relativeSpeed, 0.0f));
    // Starting from Charge lets the test see the ram switch the approach to GainDistance.
    self.mRam.mApproach = ManouverRam::Approach::Charge;
    self.ramCollision(other, b2Vec2(c.contactX, 0.0f));
    EXPECT_NEAR(1000.0f - world.player.hullPoints, c.damage, 1e-3f) << c.relativeSpeed << " " << c.contactX;
    EXPECT_EQ(self.mRam.mApproach, ManouverRam::Approach::GainDistance);
    EXPECT_EQ(world.player.rams, 1);
  }
}

// Hull of 1000 − 999 = 1 survives. The first 5 takes it to 0 and emits destroyed; the second 5
// must not emit again. The invincible enemy keeps its hull, so it is never destroyed.
TEST_F(ArenaShipTest, TakeDamageDestroysOnceAndSparesTheInvincible) {
  Recorder<ArenaShip*> destroyed(player().mDestroyedSignal);
  player().takeDamage(999.0f);
  EXPECT_TRUE(destroyed.seen.empty());
  player().takeDamage(5.0f);
  player().takeDamage(5.0f);
  EXPECT_EQ(destroyed.seen.size(), 1u);
  EXPECT_EQ(w.player.hullPoints, 0.0f);

  w.enemy.invincible = true;
  Recorder<ArenaShip*> enemyDestroyed(enemy().mDestroyedSignal);
  enemy().takeDamage(5000.0f);
  EXPECT_TRUE(enemyDestroyed.seen.empty());
}

TEST_F(ArenaShipTest, ProjectileHitsDamageARoomUnlessTheShieldIsUp) {
  RoomTest::RoomWorld rooms;
  auto room = rooms.make(TempRooms::Turret);
  // The last column under the whole lower row: a hit beyond the bow clamps onto it.
  w.enemy.grid[{9, 0}] = room.get();
  w.enemy.rows = 1;
  ProjectileGroup& shots = group(10.0f, 0.0f);
  Projectile& shot = shots.spawn(enemy().mBody->GetPosition() + b2Vec2(40.0f, 0.0f), b2Vec2(0.0f, 0.0f), 0, &enemy(),
                                 nullptr);
  shot.mShieldDisruption = 2.0f;
  enemy().projectileHit(shot, enemy().mBody->GetWorldCenter());
  // Room damage is the group's room damage of 0.5 times the room's factor; hull loses the shot's
  // 10.
  EXPECT_FLOAT_EQ(room->damage(), 0.5f * room->mHitDamageFactor);
  EXPECT_FLOAT_EQ(w.enemy.hullPoints, 990.0f);
  EXPECT_EQ(w.enemy.hits, 1);
  EXPECT_EQ(w.enemy.disruptions, std::vector<float>{2.0f});

  // Raising the shield through setShield emits the status signal, which gives the arena ship a
  // shield fixture.
  w.enemy.setShield(ShieldStatus::Raised);
  ASSERT_NE(enemy().shieldFixture(), nullptr);
  // With the shield up, hull and room take nothing, yet the hit is counted and disrupts the
  // shield, which then loses its fixture.
  enemy().projectileHit(shot, enemy().mBody->GetWorldCenter());
  EXPECT_FLOAT_EQ(w.enemy.hullPoints, 990.0f);
  EXPECT_FLOAT_EQ(room->damage(), 0.5f * room->mHitDamageFactor);
  EXPECT_EQ(w.enemy.hits, 2);
  EXPECT_EQ(w.enemy.disruptions.size(), 2u);  // still disrupts: the shield went down
  EXPECT_EQ(enemy().shieldFixture(), nullptr);
}

// Box2D locks the world during Step, and fixtures cannot be destroyed while it is locked. A shield
// dropped inside a contact callback is therefore only marked pending, and the next ship update
// removes the fixture.
TEST_F(ArenaShipTest, ShieldGoingDownInsideAStepWaitsForTheNextUpdate) {
  w.enemy.setShield(ShieldStatus::Raised);
  b2Fixture* shield = enemy().shieldFixture();
  ASSERT_NE(shield, nullptr);
  // Box2D puts a newly created fixture at the head of the body's list.
  EXPECT_EQ(enemy().mBody->GetFixtureList(), shield);  // newest first: blasts measure to it
  struct LockingListener : b2ContactListener {
    TestShip* ship;
    void PreSolve(b2Contact*, const b2Manifold*) override {
      if (ship->shield == ShieldStatus::Raised) ship->setShield(ShieldStatus::Down);
    }
  } listener;
  listener.ship = &w.enemy;
  // The test listener stands in only for this step; the arena is restored as listener before
  // update runs.
  w.arena.world()->SetContactListener(&listener);
  // Any touching pair will do to get a callback while the world is locked.
  enemy().mBody->SetTransform(b2Vec2(0.0f, 10.0f), 0.0f);
  // Six velocity and two position iterations.
  w.arena.world()->Step(SpacefightArena::StepSeconds, 6, 2);
  EXPECT_TRUE(enemy().shieldRemovalPending());
  EXPECT_EQ(enemy().shieldFixture(), shield);
  w.arena.world()->SetContactListener(&w.arena);
  enemy().update(SpacefightArena::StepSeconds);
  EXPECT_EQ(enemy().shieldFixture(), nullptr);
  EXPECT_FALSE(enemy().shieldRemovalPending());
}

// The threat arrives in 2 s because 40 units at 20 per second take 2 s.
TEST_F(ArenaShipTest, DodgeMovesAwayFromWhereTheThreatIsGoing) {
  // A shot from the right passing ahead of a ship moving up: the dodge goes the other way.
  player().mBody->SetLinearVelocity(b2Vec2(0.0f, 5.0f));
  ProjectileGroup& shots = group(10.0f, 0.0f, 5.0f);
  Projectile& shot = shots.spawn(b2Vec2(40.0f, 10.0f), b2Vec2(-20.0f, 0.0f), 1, &player(), nullptr);
  // A zero-length update, so the shot sits at its spawn point when hits are predicted.
  shots.update(0.0f);
  std::vector<FightThreat> threats;
  // The same vector is reused below and expected empty there, so predictHits must clear it before
  // filling it.
  player().predictHits(nullptr, w.arena.mProjectileGroups, threats);
  ASSERT_EQ(threats.size(), 1u);
  EXPECT_FLOAT_EQ(threats[0].mTime, 2.0f);
  EXPECT_FLOAT_EQ(threats[0].mUrgency, 5.0f / 2.0f + 0.04f * 0.5f + 0.03f * 10.0f);
  player().dodge(nullptr, w.arena.mProjectileGroups);
  const b2Vec2 v = player().mBody->GetLinearVelocity();
  // Dodge value 4, square to the bearing of the shot, away from the point ahead where it is going.
  EXPECT_NEAR(v.x, 4.0f * 10.0f / std::sqrt(1700.0f), 1e-4f);
  EXPECT_NEAR(v.y, 5.0f - 4.0f * 40.0f / std::sqrt(1700.0f), 1e-4f);
  // The player's own shot is no threat to it.
  shot.mActive = false;
  shots.spawn(b2Vec2(40.0f, 10.0f), b2Vec2(-20.0f, 0.0f), 0, &enemy(), nullptr);
  shots.update(0.0f);
  player().predictHits(nullptr, w.arena.mProjectileGroups, threats);
  EXPECT_TRUE(threats.empty());
  const b2Vec2 before = player().mBody->GetLinearVelocity();
  player().dodge(nullptr, w.arena.mProjectileGroups);
  // With no threat found, dodge leaves the velocity exactly as it was.
  EXPECT_EQ(player().mBody->GetLinearVelocity(), before);
}

}  // namespace
