/*
 * Gives one fight ship its physical presence on a Box2D body. The constructor builds the hull and
 * shield fixture definitions, links the four manoeuvres and the weapon mounts back to this object,
 * and subscribes to shield status changes. Each update first applies any deferred shield removal,
 * then steers by the current manoeuvre against the target, aims the weapons and sets damping from
 * the speed and turn limits. Hits, blasts and rams become room and hull damage only while the
 * shield is not raised, but the ship's events fire either way. predictHits feeds dodge, which dash
 * calls before lifting the speed limit.
 */
#include "simulation/spacefight/ArenaShip.h"

#include "framework/MathHelpers.h"
#include "framework/QuillLog.h"
#include "simulation/ships/Room.h"

#include <cmath>

namespace Quill::FarlaneBase {

using Quill::QuillBase::linearStep;

// Solves p1 + t d1 = p2 + u d2 with 2D cross products. For example, p1 (0,0), d1 (2,0), p2 (1,-1)
// and d2 (0,2) give c = 4, t = 0.5 and u = 0.5, which returns 0.
std::int32_t intersectSegments(b2Vec2 p1, b2Vec2 d1, b2Vec2 p2, b2Vec2 d2, float& t, float& u) {
  const b2Vec2 r = p2 - p1;
  const float c = b2Cross(d1, d2);
  if (c != 0.0f) {
    t = b2Cross(r, d2) / c;
    u = b2Cross(r, d1) / c;
    // The bounds are strict, so a crossing exactly at a segment end counts as outside (1).
    return (t > 0.0f && t < 1.0f && u > 0.0f && u < 1.0f) ? 0 : 1;
  }
  // With c zero the directions are parallel, and a nonzero cross of r with d1 means the lines are
  // apart.
  if (b2Cross(r, d1) != 0.0f) return 2;
  const float along = b2Dot(r, d1);
  return (along > 0.0f && along < d1.Length()) ? 4 : 3;
}

ArenaShip::ArenaShip(FightShip& ship, b2Body* body, FireDelegate fire, std::int32_t category)
    : mShip(ship),
      mBody(body),
      mCategory(category),
      mCircle(ship.fightValues().mForce, ship.fightValues().mTorque),
      mFlee(ship.fightValues().mForce, ship.fightValues().mTorque),
      mRam(ship.fightValues().mForce, ship.fightValues().mTorque),
      mFlyBy(ship.fightValues().mForce, ship.fightValues().mTorque, 100.0f, 100.0f) {
  const ShipFightValues values = ship.fightValues();
  // The box half-width is half the interior width plus 4 and its half-height is 5, so the hull
  // reaches past the interior on both ends.
  mHullShape.SetAsBox(ship.interiorWidth() * 0.5f + 4.0f, 5.0f);
  mShieldShape.m_radius = values.mShieldRadius;
  mShieldShape.m_p.Set(values.mShieldCentre.x, values.mShieldCentre.y);
  mHullDef.shape = &mHullShape;
  mHullDef.density = 5.0f;
  mHullDef.friction = 0.5f;
  mHullDef.restitution = 1.6f;
  mShieldDef.shape = &mShieldShape;
  // With zero density the shield fixture adds no mass once it is attached.
  mShieldDef.density = 0.0f;
  mShieldDef.friction = 0.0f;
  mShieldDef.restitution = 0.0f;
  switch (category) {
  case ShipCategory::Player:
    mHullDef.filter.categoryBits = mShieldDef.filter.categoryBits = FightFilter::PlayerShip;
    mHullDef.filter.maskBits = FightFilter::PlayerHullMask;
    mShieldDef.filter.maskBits = FightFilter::PlayerShieldMask;
    break;
  case ShipCategory::Enemy:
    mHullDef.filter.categoryBits = mShieldDef.filter.categoryBits = FightFilter::EnemyShip;
    mHullDef.filter.maskBits = FightFilter::EnemyHullMask;
    mShieldDef.filter.maskBits = FightFilter::EnemyShieldMask;
    break;
  default:
    Quill::QuillBase::quillLog(Quill::QuillBase::LogLevel::Debug, "Invalid ShipCategory passed in Constructor!");
    // An unknown category keeps the player category bits but takes the Other masks.
    mHullDef.filter.categoryBits = mShieldDef.filter.categoryBits = FightFilter::PlayerShip;
    mHullDef.filter.maskBits = FightFilter::OtherHullMask;
    mShieldDef.filter.maskBits = FightFilter::OtherShieldMask;
    break;
  }
  // Only the hull fixture is made here; the shield fixture is created when the shield reports
  // Raised.
  mHullFixture = mBody->CreateFixture(&mHullDef);
  mTag.mObject = this;
  // The body's user data points at mTag inside this object, so the body must not outlive it.
  mBody->GetUserData().pointer = reinterpret_cast<uintptr_t>(&mTag);
  mShip.setPositionOverrider(this);

  for (SpaceFightManouverBase* m : {static_cast<SpaceFightManouverBase*>(&mCircle),
                                    static_cast<SpaceFightManouverBase*>(&mFlee),
                                    static_cast<SpaceFightManouverBase*>(&mRam),
                                    static_cast<SpaceFightManouverBase*>(&mFlyBy)})
    m->mShip = this;
  // Read after the hull fixture exists, so its density is counted. A massless body gives the
  // fly-by predictor zero acceleration rather than a division by zero.
  const float mass = mBody->GetMass();
  mFlyBy.mPredictorAcceleration = mass > 0.0f ? values.mForce / mass : 0.0f;

  mMaxSpeed = values.mSpeed;
  mMaxTurnRate = values.mTurn;
  mDashSpeedLimit = mMaxSpeed;
  mDodgeValue = values.mDodge;

  std::vector<Room*> rooms;
  mShip.collectRooms(rooms);
  for (Room* room : rooms)
    if (room->mWeapon.present()) mWeapons.push_back(std::make_unique<WeaponMount>(*this, fire, *room));

  mShieldCallback.bind<&ArenaShip::onShieldStatusChanged>(this);
  mShieldCallback.connect(mShip.shieldStatusSignal());
}

ArenaShip::~ArenaShip() { mShip.setPositionOverrider(nullptr); }

hkvVec2 ArenaShip::getPos() {
  const b2Vec2 p = mBody->GetPosition() + mOffset;
  return {p.x, p.y};
}

float ArenaShip::getRotation() { return mBody->GetAngle(); }

void ArenaShip::removeShieldFixture() {
  if (!mShieldFixture) return;
  // Box2D forbids destroying fixtures while the world is stepping. The removal is flagged and
  // retried at the start of the next update.
  if (mBody->GetWorld()->IsLocked()) {
    mShieldRemovalPending = true;
    return;
  }
  mBody->DestroyFixture(mShieldFixture);
  mShieldFixture = nullptr;
}

void ArenaShip::update(float seconds) {
  if (mShieldRemovalPending) {
    mShieldRemovalPending = false;
    removeShieldFixture();
  }
  // Steering runs only with both a manoeuvre and a target; otherwise the body just coasts under
  // damping.
  if (mManouver && mTarget) {
    Quill::QuillBase::SteeringOutput out;
    mManouver->update(out, *mTarget);
    mBody->ApplyForceToCenter(out.linear, true);
    mBody->ApplyTorque(out.angular, true);
  }
  // Without a target the weapons aim with zero relative position and velocity.
  b2Vec2 relativePosition(0.0f, 0.0f), relativeVelocity(0.0f, 0.0f);
  if (mTarget) {
    relativePosition = mTarget->mBody->GetPosition() - mBody->GetPosition();
    relativeVelocity = mTarget->mBody->GetLinearVelocity() - mBody->GetLinearVelocity();
  }
  for (auto& weapon : mWeapons) weapon->aim(relativePosition, relativeVelocity);

  float speedLimit = mMaxSpeed;
  // The dash limit holds while time is left; the countdown may end below zero, and that reads as
  // no dash.
  if (mDashTimeLeft > 0.0f) {
    mDashTimeLeft -= seconds;
    speedLimit = mDashSpeedLimit;
  }
  const float speed = mBody->GetLinearVelocity().Length();
  // Linear damping is a base of 0.05 plus twice linearStep of the speed over the band from 0.9 to
  // 1.35 times the current limit. It is reset every frame, which also undoes the zero set by dash.
  mBody->SetLinearDamping(2.0f * linearStep(speed, 1.35f * speedLimit, 0.9f * speedLimit) + 0.05f);
  // Fed with its sign: only turning in the positive sense is braked beyond the base damping.
  const float turn = mBody->GetAngularVelocity();
  mBody->SetAngularDamping(2.0f * linearStep(turn, 1.35f * mMaxTurnRate, 0.9f * mMaxTurnRate) + 0.075f);
  mShip.updateSystems(seconds);
}

void ArenaShip::switchManouver(std::int32_t type) {
  SpaceFightManouverBase* next = nullptr;
  switch (type) {
  case ManouverType::CircleManouver: next = &mCircle; break;
  case ManouverType::FleeManouver: next = &mFlee; break;
  case ManouverType::RamManouver: next = &mRam; break;
  case ManouverType::FlyByManouver: next = &mFlyBy; break;
  default: break;
  }
  // Choosing the current manoeuvre again does not reactivate it, and an unknown type clears the
  // manoeuvre.
  if (next == mManouver) return;
  mManouver = next;
  if (mManouver) mManouver->activate();
}

void ArenaShip::dash(const ProjectileGroupList& groups) {
  // This dodges the current mTarget, so setManouver stores the new target before calling here. The
  // manoeuvre itself stays unchanged.
  dodge(mTarget, groups);
  mDashSpeedLimit = 2.0f * mMaxSpeed;
  mDashTimeLeft = DashSeconds;
  mBody->SetLinearDamping(0.0f);
}

void ArenaShip::setManouver(std::int32_t type, ArenaShip* target, const ProjectileGroupList& groups) {
  mTarget = target;
  if (type == ManouverType::DashManouver) {
    dash(groups);
    return;
  }
  switchManouver(type);
}

void ArenaShip::disruptShieldOf(const Projectile& projectile) {
  if (projectile.mShieldDisruption > 0.0f) {
    mShip.disruptShield(projectile.mShieldDisruption);
    Quill::QuillBase::quillLog(Quill::QuillBase::LogLevel::Debug, "Ship %p has %.2f shield disruption Time", static_cast<void*>(this),
                    static_cast<double>(projectile.mShieldDisruption));
  }
}

void ArenaShip::projectileHit(const Projectile& projectile, b2Vec2 hitPosition) {
  // The hit column comes from the projectile's x in body coordinates. The row is drawn from
  // mRandom, which is seeded with 42, so the sequence repeats from run to run; a ship with no rows
  // uses row 0.
  if (mShip.shieldStatus() != ShieldStatus::Raised) {
    const float x = mBody->GetLocalPoint(projectile.mBody->GetPosition()).x;
    const std::int32_t column = mShip.columnAt(x);
    const std::int32_t rows = mShip.interiorRows();
    const std::int32_t row = rows > 0 ? static_cast<std::int32_t>(mRandom.nextUInt() % static_cast<std::uint32_t>(rows)) : 0;
    // Room damage is applied as a negative repair scaled by the room's hit factor.
    if (Room* room = mShip.roomAt(column, row)) room->repair(-(projectile.mRoomDamage * room->mHitDamageFactor), true);
    takeDamage(projectile.mHullDamage);
  }
  mShip.raiseProjectileHit(projectile, {hitPosition.x, hitPosition.y});
  disruptShieldOf(projectile);
}

void ArenaShip::areaHit(const Projectile& projectile, float damage, b2Vec2 shipCentre, b2Vec2 projectilePosition) {
  if (mShip.shieldStatus() != ShieldStatus::Raised) takeDamage(damage);
  mShip.raiseBlastHit(projectile, {shipCentre.x, shipCentre.y}, {projectilePosition.x, projectilePosition.y}, damage);
  disruptShieldOf(projectile);
}

void ArenaShip::ramCollision(ArenaShip& other, b2Vec2 localContact) {
  mRam.collidedWithOtherShip();
  // The damage scales with relative speed and with the other ship's mass over this one's. At
  // relative speed 2 and equal masses it comes to 46.
  float damage = (other.mBody->GetLinearVelocity() - mBody->GetLinearVelocity()).Length() * RamDamageFactor *
                 (other.mBody->GetMass() / mBody->GetMass());
  // The bow end of the hull is built to take it.
  if (localContact.x > 0.9f * 0.5f * mShip.interiorWidth()) damage *= 0.1f;
  if (damage > 0.0f) takeDamage(damage);
  const b2Vec2 centre = mBody->GetWorldCenter();
  mShip.raiseRammed({centre.x, centre.y});
}

void ArenaShip::notifyProjectileExpired(const Projectile& projectile) {
  mShip.raiseProjectileExpired(projectile, mCategory);
}

void ArenaShip::dropRoom(const Room* room) {
  std::erase_if(mWeapons, [room](const auto& weapon) { return &weapon->mRoom == room; });
}

void ArenaShip::takeDamage(float amount) {
  // Returning early for a hull already at or below zero means the destroyed signal fires only on
  // the hit that takes the hull there.
  if (mShip.hull() <= 0.0f) return;
  mShip.changeHull(-amount);
  Quill::QuillBase::quillLog(Quill::QuillBase::LogLevel::Debug, "Ship %p took %.2f Damage. Remaining Hull: %.2f", static_cast<void*>(this),
                  static_cast<double>(amount), static_cast<double>(mShip.hull()));
  if (mShip.hull() <= 0.0f) mDestroyedSignal.emit(this);
}

void ArenaShip::predictHits(const ArenaShip* other, const ProjectileGroupList& groups,
                            std::vector<FightThreat>& threats) const {
  threats.clear();
  const b2Vec2 p = mBody->GetPosition();
  b2Vec2 v = mBody->GetLinearVelocity();
  if (v.Length() == 0.0f) v.Set(0.1f, 0.0f);
  float t = 0.0f, u = 0.0f;
  if (other) {
    const b2Vec2 op = other->mBody->GetPosition();
    const b2Vec2 ov = other->mBody->GetLinearVelocity();
    const std::int32_t kind = intersectSegments(p, v, op, ov, t, u);
    // The velocities act as one-second segments, so t and u are in seconds. Both bodies must reach
    // the crossing ahead and within a second of each other. At t = 0.5 the ship threat gets
    // urgency 13.
    if ((kind == 0 || kind == 1) && t > 0.0f && u > 0.0f && std::fabs(t - u) < 1.0f)
      threats.push_back({op, op + u * ov, t, 3.0f, 5.0f / t + 3.0f});
  }
  const b2Fixture* own = mBody->GetFixtureList();
  if (!own) return;
  const b2Filter& ownFilter = own->GetFilterData();
  for (const auto& group : groups) {
    if (!group->mAnyActive) continue;
    // The weight grows with the group's room and hull damage.
    const float weight = 0.04f * group->mDefinition.mRoomDamage + 0.03f * group->mDefinition.mHullDamage;
    for (const Projectile& shot : group->mProjectiles) {
      // Shots are skipped when they are inactive or when their filter would not collide with this
      // body's first listed fixture.
      if (!shot.mActive || !FightFilter::collide(ownFilter, shot.mBody->GetFixtureList()->GetFilterData())) continue;
      const b2Vec2 pp = shot.mBody->GetPosition();
      const b2Vec2 pv = shot.mBody->GetLinearVelocity();
      const std::int32_t kind = intersectSegments(p, v, pp, pv, t, u);
      // Unlike the ship case, crossings up to one second in the past still count here.
      if ((kind == 0 || kind == 1) && t > -1.0f && u > -1.0f && std::fabs(t - u) < 1.0f)
        threats.push_back({pp, pp + u * pv, t, weight, 5.0f / t + weight});
    }
  }
}

void ArenaShip::dodge(const ArenaShip* other, const ProjectileGroupList& groups) {
  predictHits(other, groups, mThreatScratch);
  const FightThreat* worst = nullptr;
  // Starting at -1 means a threat whose urgency is -1 or less is never chosen; a negative t can do
  // this, for example t = -0.5 gives -10 plus the weight.
  float best = -1.0f;
  for (const FightThreat& threat : mThreatScratch)
    if (threat.mUrgency > best) {
      best = threat.mUrgency;
      worst = &threat;
    }
  if (!worst) return;
  const b2Vec2 p = mBody->GetPosition();
  b2Vec2 d1 = worst->mPosition - p;
  d1.Normalize();
  b2Vec2 d2 = worst->mPredictedPosition - p;
  d2.Normalize();
  // The sign of the cross product tells which way the threat's path turns as seen from the ship.
  // The impulse goes perpendicular to the line to the threat, on the opposite side.
  const b2Vec2 away = b2Cross(d1, d2) < 0.0f ? b2Vec2(-d1.y, d1.x) : b2Vec2(d1.y, -d1.x);
  // Scaling by mass makes the change in velocity equal mDodgeValue, whatever the ship weighs.
  mBody->ApplyLinearImpulse(mDodgeValue * mBody->GetMass() * away, mBody->GetWorldCenter(), true);
}

void ArenaShip::onShieldStatusChanged(std::int32_t status) {
  if (status == ShieldStatus::Raised) {
    // A raise also cancels any deferred removal still pending from an earlier drop.
    if (!mShieldFixture && !mBody->GetWorld()->IsLocked()) mShieldFixture = mBody->CreateFixture(&mShieldDef);
    mShieldRemovalPending = false;
    return;
  }
  removeShieldFixture();
}

}  // namespace Quill::FarlaneBase
