/*
 * Checks WeaponMount aiming and firing for a turret room placed in column 3 of the player ship.
 * The fixture shapes the room's projectile before any world starts. mount then sets the aiming
 * mode, starts the world and returns the first mount, so each test calls it once. aim takes a
 * target position and velocity, and writes the direction to the room's aim point and a quality to
 * its aim value. Firing goes through the room's weapon-fired signal into the arena's projectile
 * groups.
 */
#include "ArenaFixture.h"
#include "../ships/RoomFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ArenaTest;

namespace {

class WeaponMountTest : public ::testing::Test {
protected:
  WeaponMountTest() {
    room = rooms.make(TempRooms::Turret);
    room->mColumn = 3;
    ProjectileDefinition& p = room->mWeapon.mProjectile;
    // Speed 100 with lifetime 4 covers 400, the distance of the out-of-range row. The table's
    // qualities 0.9 and 0.5 equal one minus the best spread 0.1 and one minus the worst spread
    // 0.5.
    p.mLaunchSpeed = 100.0f;
    p.mLifetime = 4.0f;
    p.mSpreadBestAim = 0.1f;
    p.mSpreadWorstAim = 0.5f;
    w.player.rooms.push_back(room.get());
  }
  WeaponMount& mount(std::int32_t kind) {
    room->mWeapon.mAimingMode = kind;
    w.start({0.0f, 300.0f});
    return *w.arena.mPlayerShip->mWeapons.at(0);
  }
  b2Vec2 aimed() const { return {room->mAimPoint.x, room->mAimPoint.y}; }

  RoomTest::RoomWorld rooms;
  std::unique_ptr<Room> room;
  ArenaWorld w;
};

TEST_F(WeaponMountTest, AimingKindsWriteDirectionAndQuality) {
  struct Case {
    const char* name;
    std::int32_t kind;
    float accuracy;
    b2Vec2 position, velocity;  // relative to the muzzle
    b2Vec2 direction;
    float quality;
  };
  // clang-format off
  const Case cases[] = {
    {"lead, still target",       AimingMode::LeadAimed,     1.0f, {0, 50}, {0, 0},     {0, 1},  0.9f},
    {"lead, poor crew",          AimingMode::LeadAimed,     0.0f, {0, 50}, {0, 0},     {0, 1},  0.5f},
    {"lead, out of range",       AimingMode::LeadAimed,     1.0f, {0, 400},{0, 0},     {0, 1},  0.5f * 0.9f},
    {"lead, outrun",             AimingMode::LeadAimed,     1.0f, {0, 50}, {150, 0},   {1, 0},  0.0f},
    {"lead, as fast as the shot",AimingMode::LeadAimed,     1.0f, {0, 50}, {100, 0},   {1, 0},  0.0f},
    {"broadside, along normal",  AimingMode::Broadside,     1.0f, {0, 50}, {0, 100},   {1, 0},  0.0f},
    {"broadside, crossing",      AimingMode::Broadside,     1.0f, {-10, 50},{20, 0},   {0, 1},  0.9f},
    {"fixed forward",            AimingMode::StraightAhead, 1.0f, {0, 50}, {0, 0},     {1, 0},  1.0f},
    {"fixed backward",           AimingMode::StraightBack,  1.0f, {0, 50}, {0, 0},     {-1, 0}, 1.0f},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each row gets its own world around the same room, so the mount starts with no aim history.
    ArenaWorld world;
    world.player.rooms.push_back(room.get());
    world.player.accuracy = c.accuracy;
    room->mWeapon.mAimingMode = c.kind;
    world.start({0.0f, 300.0f});
    WeaponMount& m = *world.arena.mPlayerShip->mWeapons.at(0);
    m.aim(c.position + m.mMuzzleOffset, c.velocity);
    m.mVelocityChange.SetZero();  // the first step's change is not what this table is about
    m.aim(c.position + m.mMuzzleOffset, c.velocity);
    EXPECT_NEAR(room->mAimPoint.x, c.direction.x, 1e-5f) << c.name;
    EXPECT_NEAR(room->mAimPoint.y, c.direction.y, 1e-5f) << c.name;
    EXPECT_NEAR(room->mAimValue, c.quality, 1e-5f) << c.name;
  }
}

TEST_F(WeaponMountTest, ATargetAsFastAsTheShotComingStraightOnIsStillLed) {
  WeaponMount& m = mount(AimingMode::LeadAimed);
  // The sideways rows at speed 100 and 150 get quality 0. A target closing head-on at the shot's
  // speed still gets a finite, positive quality and a +y direction.
  m.aim(b2Vec2(0.0f, 50.0f) + m.mMuzzleOffset, b2Vec2(0.0f, -100.0f));
  EXPECT_NEAR(aimed().y, 1.0f, 1e-6f);
  EXPECT_TRUE(std::isfinite(room->mAimValue));
  EXPECT_GT(room->mAimValue, 0.0f);
}

TEST_F(WeaponMountTest, VelocityChangeIsNeverForgotten) {
  room->mWeapon.mProjectile.mLaunchSpeed = 50.0f;  // 50 away: one second of flight
  WeaponMount& m = mount(AimingMode::LeadAimed);
  const b2Vec2 p = b2Vec2(0.0f, 50.0f) + m.mMuzzleOffset;
  m.aim(p, b2Vec2(0.0f, 0.0f));
  EXPECT_GT(room->mAimValue, 0.0f);
  // The target velocity jumps once from 0 to −200 and then holds. After 100 further calls the
  // recorded change still has length 20 rather than fading, and the quality stays 0.
  for (int i = 0; i < 100; ++i) m.aim(p, b2Vec2(0.0f, -200.0f));
  EXPECT_FLOAT_EQ(m.mVelocityChange.Length(), 20.0f);
  EXPECT_EQ(room->mAimValue, 0.0f);
}

TEST_F(WeaponMountTest, ShotsLeaveTheMuzzleAlongTheAimWithTheShipsVelocity) {
  room->mWeapon.mProjectile.mSpreadBestAim = 0.0f;
  WeaponMount& m = mount(AimingMode::StraightAhead);
  ArenaShip& ship = *w.arena.mPlayerShip;
  // A quarter turn maps the mount's forward +x to world +y. The shot therefore leaves at x 0 and y
  // columnX(3), and the ship's 3 along x is added to the launch speed 100 along y.
  ship.mBody->SetTransform(b2Vec2(0.0f, 0.0f), 1.5707964f);
  ship.mBody->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
  m.aim(b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f));
  room->mWeaponFiredSignal.emit(room->mWeapon, 0.0f);
  ASSERT_EQ(w.arena.mProjectileGroups.size(), 1u);
  const Projectile& shot = w.arena.mProjectileGroups[0]->mProjectiles.at(0);
  EXPECT_NEAR(shot.getPosition().x, 0.0f, 1e-4f);
  EXPECT_NEAR(shot.getPosition().y, w.player.columnX(3), 1e-4f);  // the muzzle turned with the ship
  EXPECT_NEAR(shot.getVelocity().x, 3.0f, 1e-3f);
  EXPECT_NEAR(shot.getVelocity().y, 100.0f, 1e-3f);
  EXPECT_EQ(shot.mFiringRoom, room.get());
  EXPECT_EQ(shot.mTarget, w.arena.mEnemyShip.get());
}

}  // namespace
