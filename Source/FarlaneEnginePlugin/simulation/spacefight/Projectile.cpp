/*
 * Pools projectile records and their Box2D bodies, and moves them each frame.
 * ProjectileGroup::spawn hands out the first inactive record in its group, creating a body only
 * the first time that record is used, and then launches it. Contact handling calls hitBy or
 * markHit, and these only flag the record. The group's update then disables the body, counts down
 * the record's lifetime, steers homing shots, and applies blast damage when a shot expires near
 * its target.
 */
#include "simulation/spacefight/Projectile.h"

#include "simulation/spacefight/ArenaShip.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

std::int32_t ProjectileGroup::sSerialCounter = 0;

FightBodyTag* tagOf(const b2Body* body) {
  // Every arena body stores a FightBodyTag pointer in its user data. Projectile records point at
  // their own mTag.
  return reinterpret_cast<FightBodyTag*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

b2Filter FightFilter::projectile(std::int32_t side, bool hardened) {
  b2Filter filter;
  filter.groupIndex = 0;
  if (side == 0) {
    // A projectile with hit points gets the hardened category and mask.
    filter.categoryBits = hardened ? PlayerHardened : PlayerShot;
    filter.maskBits = hardened ? PlayerHardenedMask : PlayerShotMask;
  } else {
    filter.categoryBits = hardened ? EnemyHardened : EnemyShot;
    filter.maskBits = hardened ? EnemyHardenedMask : EnemyShotMask;
  }
  return filter;
}

b2DistanceOutput distanceToShape(const b2Transform& pointAt, float pointRadius, const b2Fixture& fixture,
                                 const b2Transform& shapeAt) {
  const b2Vec2 origin(0.0f, 0.0f);
  b2DistanceInput input;
  input.proxyA.m_vertices = &origin;
  input.proxyA.m_count = 1;
  input.proxyA.m_radius = pointRadius;
  input.proxyB.Set(fixture.GetShape(), 0);
  input.transformA = pointAt;
  input.transformB = shapeAt;
  // With radii off, the 0.5 passed by expire is ignored, and the result is the distance from the
  // point to the shape itself.
  input.useRadii = false;
  b2SimplexCache cache;
  cache.count = 0;
  b2DistanceOutput output;
  b2Distance(&output, &cache, &input);
  return output;
}

// (-1, -1) marks a record that has no body yet.
b2Vec2 Projectile::getPosition() const { return mBody ? mBody->GetPosition() : b2Vec2(-1.0f, -1.0f); }
b2Vec2 Projectile::getVelocity() const { return mBody ? mBody->GetLinearVelocity() : b2Vec2(-1.0f, -1.0f); }

void Projectile::hitBy(const Projectile& other) {
  // A shot with no hit points falls at the first hit. Example: with 30 hit points, a hit of 20
  // leaves 10 and the shot survives; a second hit of 20 leaves -10 and the shot falls.
  if (mHitPointsLeft > 0.0f) {
    mHitPointsLeft -= other.mHullDamage;
    if (mHitPointsLeft > 0.0f) return;
  }
  mTarget = nullptr;
  mActive = false;
  mPendingDeactivation = true;
}

void Projectile::markHit() {
  // Only flags are changed here. Box2D does not allow bodies to be enabled or disabled while the
  // world is stepping, so the body is disabled on the next update.
  mPendingDeactivation = true;
  mActive = false;
  mTarget = nullptr;
}

void Projectile::launch(b2Vec2 position, b2Vec2 velocity, std::int32_t side, ArenaShip* target) {
  mBody->SetTransform(position, std::atan2(velocity.y, velocity.x));
  mBody->SetLinearVelocity(velocity);
  mBody->SetAngularVelocity(0.0f);
  // The filter is set on each launch because a reused record may have been fired by the other
  // side.
  mBody->GetFixtureList()->SetFilterData(FightFilter::projectile(side, mHitPoints > 0.0f));
  mBody->SetEnabled(true);
  mLifeLeft = mLifetime;
  mActive = true;
  mHitPointsLeft = mHitPoints;
  mPendingDeactivation = false;
  mTarget = target;
}

void Projectile::update(float seconds) {
  // A record that was flagged spends one update only on disabling its body; it does not age that
  // frame.
  if (mPendingDeactivation) {
    mActive = false;
    mBody->SetEnabled(false);
    mPendingDeactivation = false;
    return;
  }
  if (!mActive) return;
  mLifeLeft -= seconds;
  if (mLifeLeft <= 0.0f) {
    expire();
    return;
  }
  if (mHoming && mTarget) home(seconds);
}

void Projectile::home(float seconds) {
  const b2Vec2 p = mBody->GetPosition();
  const b2Vec2 v = mBody->GetLinearVelocity();
  const b2Body* targetBody = mTarget->mBody;
  const b2Vec2 t = targetBody->GetPosition();
  const b2Vec2 w = targetBody->GetLinearVelocity();
  const float speed = v.Length();
  // A shot launched at rest has no time to target: the cap stands in for it.
  const float timeToTarget = speed > 0.0f ? std::min((t - p).Length() / speed, 7.0f) : 7.0f;
  b2Vec2 aim = t + timeToTarget * w - p;
  aim.Normalize();
  b2Vec2 heading = v;
  heading.Normalize();
  // The full turn every frame, even past the aim: the overshoot makes torpedoes weave.
  const float angle = (b2Cross(heading, aim) > 0.0f ? 1.0f : -1.0f) * mTurnRate * seconds;
  const float c = std::cos(angle), s = std::sin(angle);
  heading = b2Vec2(c * heading.x - s * heading.y, s * heading.x + c * heading.y);
  // Speed grows by the homing acceleration each second, up to mMaxSpeed.
  const float newSpeed = std::min(mMaxSpeed, speed + mHomingAcceleration * seconds);
  mBody->SetLinearVelocity(newSpeed * heading);
}

void Projectile::expire() {
  if (mTarget) {
    if (mDefinition->mExpiryNotice) mTarget->notifyProjectileExpired(*this);
    if (mBlastRadius > 0.0f) {
      b2Body* targetBody = mTarget->mBody;
      const b2Fixture* fixture = targetBody->GetFixtureList();
      const b2DistanceOutput output =
          distanceToShape(mBody->GetTransform(), 0.5f, *fixture, targetBody->GetTransform());
      if (mBlastRadius > output.distance) {
        // Blast damage falls off linearly with distance. Example: with radius 10 and distance 4,
        // the target takes 0.6 times the hull damage.
        const float damage = (mBlastRadius - output.distance) / mBlastRadius * mHullDamage;
        const b2Vec2 centre = targetBody->GetWorldCenter();
        const b2Vec2 position = mBody->GetPosition();
        mTarget->areaHit(*this, damage, centre, position);
      }
    }
  }
  mActive = false;
  mBody->SetEnabled(false);
  // The lifetime is refilled here as well as in launch, so the record leaves with a full timer.
  mLifeLeft = mLifetime;
}

ProjectileGroup::ProjectileGroup(const ProjectileDefinition& definition, b2World* world)
    : mDefinition(definition), mWorld(world) {}

Projectile& ProjectileGroup::spawn(b2Vec2 position, b2Vec2 velocity, std::int32_t side, ArenaShip* target,
                                   Room* firingRoom) {
  auto free = std::find_if(mProjectiles.begin(), mProjectiles.end(), [](const Projectile& p) { return !p.mActive; });
  // Records live in a deque, so adding one does not move the records whose tags the bodies already
  // point at.
  Projectile& record = free != mProjectiles.end() ? *free : mProjectiles.emplace_back();
  if (!record.mBody) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.linearDamping = 0.0f;
    def.angularDamping = 0.001f;
    def.allowSleep = false;
    def.bullet = true;
    record.mBody = mWorld->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 5.0f;
    fixture.friction = 0.0f;
    fixture.restitution = 0.0f;
    // This default filter is replaced by launch before the body first moves.
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    record.mBody->CreateFixture(&fixture);
    record.mTag.mObject = &record;
    record.mBody->GetUserData().pointer = reinterpret_cast<uintptr_t>(&record.mTag);
    // The definition's values are copied only when the body is created. A reused record keeps the
    // values from its first spawn.
    record.mDefinition = &mDefinition;
    record.mHullDamage = mDefinition.mHullDamage;
    record.mRoomDamage = mDefinition.mRoomDamage;
    record.mBlastRadius = mDefinition.mBlastRadius;
    record.mShieldDisruption = mDefinition.mShieldDisruption;
    record.mHoming = mDefinition.mHoming;
    record.mHomingAcceleration = mDefinition.mHomingAcceleration;
    record.mTurnRate = mDefinition.mTurnRate;
    record.mMaxSpeed = mDefinition.mMaxSpeed;
    record.mHitPoints = record.mHitPointsLeft = mDefinition.mHitPoints;
    record.mLifetime = record.mLifeLeft = mDefinition.mLifetime;
  }
  record.launch(position, velocity, side, target);
  // The counter is incremented before use, so the first serial is 1, and serials are shared by all
  // groups.
  record.mSerial = ++sSerialCounter;
  record.mFiringRoom = firingRoom;
  return record;
}

void ProjectileGroup::update(float seconds) {
  mAnyActive = false;
  for (Projectile& p : mProjectiles) {
    p.update(seconds);
    // This is checked after each record's update, so a shot that expired or was disabled this
    // frame does not count as active.
    mAnyActive = mAnyActive || p.mActive;
  }
}

}  // namespace Quill::FarlaneBase
