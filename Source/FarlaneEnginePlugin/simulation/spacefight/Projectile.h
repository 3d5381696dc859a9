#pragma once
// Torpedoes, turret bullets and cannonballs in flight. Records are grouped by definition kind and
// variant and reused from shot to shot with their bodies, so a running fight allocates nothing per
// shot once a group holds enough records.

#include "simulation/spacefight/WeaponTable.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Quill::FarlaneBase {

class ArenaShip;
class Room;

// User data of every body in the arena.
struct FightBodyTag {
  enum Kind : std::int32_t { Ship = 0, ShotBody = 1 };
  std::int32_t mKind = Ship;
  void* mObject = nullptr;
};

FightBodyTag* tagOf(const b2Body* body);

// Box2D's distance between the origin of `pointAt` as a one-point proxy and the fixture's shape,
// radii not used (a circle is measured to its centre).
b2DistanceOutput distanceToShape(const b2Transform& pointAt, float pointRadius, const b2Fixture& fixture,
                                 const b2Transform& shapeAt);

// Filter words of the arena's fixtures: who may touch whom.
struct FightFilter {
  static constexpr std::uint16_t PlayerShip = 0x0001, EnemyShip = 0x0002, PlayerShot = 0x0004, EnemyShot = 0x0008,
                                 PlayerHardened = 0x0010, EnemyHardened = 0x0020;
  static constexpr std::uint16_t PlayerHullMask = 0xFFEB, PlayerShieldMask = 0xFFE9, EnemyHullMask = 0xFFD7,
                                 EnemyShieldMask = 0xFFD6, OtherHullMask = 0xFFFB, OtherShieldMask = 0xFFF9,
                                 PlayerShotMask = 0xFFE2, EnemyShotMask = 0xFFD1, PlayerHardenedMask = 0xFFFA,
                                 EnemyHardenedMask = 0xFFF5;
  // The filter of a projectile fired by side 0 (player) or 1 (enemy).
  static b2Filter projectile(std::int32_t side, bool hardened);
  static bool collide(const b2Filter& a, const b2Filter& b) {
    return (a.maskBits & b.categoryBits) != 0 && (b.maskBits & a.categoryBits) != 0;
  }
};

class Projectile {
public:
  Projectile() = default;
  Projectile(const Projectile&) = delete;
  Projectile& operator=(const Projectile&) = delete;

  // Both (-1, -1) while the record has no body.
  b2Vec2 getPosition() const;
  b2Vec2 getVelocity() const;
  // The other projectile of a contact hits this one.
  void hitBy(const Projectile& other);
  // Set by the contact rules when it hits a ship; the next update deactivates the body.
  void markHit();

  const ProjectileDefinition* mDefinition = nullptr;
  FightBodyTag mTag{FightBodyTag::ShotBody, nullptr};
  b2Body* mBody = nullptr;
  bool mActive = false;
  bool mHoming = false;
  bool mPendingDeactivation = false;
  float mLifetime = 0.0f;
  float mLifeLeft = 0.0f;
  float mHullDamage = 0.0f;
  float mRoomDamage = 0.0f;
  float mHomingAcceleration = 0.0f;
  float mTurnRate = 0.0f;
  float mBlastRadius = 0.0f;
  float mShieldDisruption = 0.0f;
  float mHitPointsLeft = 0.0f;
  float mHitPoints = 0.0f;
  float mMaxSpeed = 0.0f;
  std::int32_t mSerial = 0;
  ArenaShip* mTarget = nullptr;
  Room* mFiringRoom = nullptr;

private:
  friend class ProjectileGroup;
  void launch(b2Vec2 position, b2Vec2 velocity, std::int32_t side, ArenaShip* target);
  void update(float seconds);
  void home(float seconds);
  void expire();
};

class ProjectileGroup {
public:
  ProjectileGroup(const ProjectileDefinition& definition, b2World* world);
  ProjectileGroup(const ProjectileGroup&) = delete;
  ProjectileGroup& operator=(const ProjectileGroup&) = delete;

  Projectile& spawn(b2Vec2 position, b2Vec2 velocity, std::int32_t side, ArenaShip* target, Room* firingRoom);
  void update(float seconds);
  bool matches(const ProjectileDefinition& definition) const {
    return definition.mKind == mDefinition.mKind && definition.mVariant == mDefinition.mVariant;
  }

  // A deque keeps every record where it was created: body tags point at them for the whole fight.
  std::deque<Projectile> mProjectiles;
  ProjectileDefinition mDefinition;
  b2World* mWorld;
  bool mAnyActive = false;

  // Serial of the last projectile spawned by any group.
  static std::int32_t sSerialCounter;
};

using ProjectileGroupList = std::vector<std::unique_ptr<ProjectileGroup>>;

}  // namespace Quill::FarlaneBase
