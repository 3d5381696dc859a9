/*
 * Binds a weapon room to its ship's body. The constructor hooks fire to the room's fired signal.
 * aim writes a ship-local direction and a quality into the room. fire reads the room's aim point
 * back, rotates it into world axes, adds jitter scaled by the spread, and hands the projectile to
 * the fire delegate.
 */
#include "simulation/spacefight/WeaponMount.h"

#include "framework/MathHelpers.h"
#include "simulation/spacefight/ArenaShip.h"
#include "simulation/ships/Room.h"

#include <cmath>

namespace Quill::FarlaneBase {

using Quill::QuillBase::linearStep;

namespace {
b2Vec2 normalisedBox2D(b2Vec2 v) {
  v.Normalize();  // left unchanged when shorter than epsilon
  return v;
}
}  // namespace

WeaponMount::WeaponMount(ArenaShip& owner, FireDelegate fire, Room& room)
    : mFire(fire),
      mOwner(owner),
      mRoom(room),
      mMuzzleOffset(owner.mShip.columnX(room.mColumn), 0.0f),
      mAimingKind(room.mWeapon.mAimingMode) {
  mShotCallback.bind<&WeaponMount::fire>(this);
  mShotCallback.connect(room.mWeaponFiredSignal);
}

float WeaponMount::spread() const {
  const ProjectileDefinition& p = mRoom.mWeapon.mProjectile;
  // Full accuracy gives the best spread and none the worst: best 0.02, worst 0.1 at accuracy 0.75
  // gives 0.04.
  return p.mSpreadBestAim + (1.0f - mOwner.mShip.weaponAccuracy(mRoom)) * (p.mSpreadWorstAim - p.mSpreadBestAim);
}

void WeaponMount::aim(b2Vec2 p, b2Vec2 v) {
  // Adds a tenth of each step's change in relative velocity; this sum lowers the lead-aim quality.
  mVelocityChange += 0.1f * (mPreviousRelativeVelocity - v);
  mPreviousRelativeVelocity = v;
  const b2Rot rotation(mOwner.mBody->GetAngle());
  // p is in world axes from the body origin; the rotated offset moves it to the muzzle.
  p -= b2Mul(rotation, b2Vec2(mMuzzleOffset.x, 0.0f));
  const float s = mRoom.mWeapon.mProjectile.mLaunchSpeed;
  const float rangeTime = mRoom.mWeapon.mProjectile.mLifetime;
  b2Vec2 direction = mAimDirection;
  float quality = 0.0f;
  switch (mAimingKind) {
  case AimingMode::LeadAimed: {
    // Solves |p + t v| = s t, the time at which a shot at launch speed meets the target: (v.v -
    // s^2) t^2 + 2 (p.v) t + |p|^2 = 0.
    const float a = v.LengthSquared() - s * s;
    const float b = 2.0f * b2Dot(p, v);
    const float c = p.LengthSquared();
    float t = 0.0f;
    if (a == 0.0f) {
      // Target as fast as the shot along no particular line: one crossing, or none when b is 0.
      if (b == 0.0f) break;
      t = -c / b;
    } else {
      const float discriminant = b * b - 4.0f * a * c;
      // With no real root, the break reaches setAim with the previous direction and quality 0.
      if (discriminant <= 0.0f) break;
      const float root = std::sqrt(discriminant);
      t = (-b + root) / (2.0f * a);
      if (t < 0.0f) t = (-b - root) / (2.0f * a);
    }
    // b2MulT turns the world-axis intercept direction back into ship axes for the room.
    mAimDirection = direction = b2MulT(rotation, normalisedBox2D(p + t * v));
    const float tau = p.Length() / s;
    // Three factors multiply: the accumulated velocity change over the flight time tau, tau
    // against the projectile lifetime (this factor is 0.5 plus half a term), and one minus the
    // spread.
    quality = (1.0f - linearStep(mVelocityChange.Length() * tau, 20.0f, 2.0f)) *
              (0.5f + 0.5f * (1.0f - linearStep(tau, rangeTime, 0.5f * rangeTime))) * (1.0f - spread());
    break;
  }
  case AimingMode::Broadside: {
    const b2Vec2 n = s * b2Mul(rotation, b2Vec2(0.0f, 1.0f));
    float t = 0.0f, u = 0.0f;
    const std::int32_t kind = intersectSegments(b2Vec2(0.0f, 0.0f), n, p, v, t, u);
    if (kind != 0 && kind != 1) break;
    // The sign of t picks the ship's left (+y) or right (-y) broadside; the quality falls as |t|
    // and u move apart.
    mAimDirection = direction = t > 0.0f ? b2Vec2(0.0f, 1.0f) : b2Vec2(0.0f, -1.0f);
    quality = (1.0f - linearStep(std::fabs(std::fabs(t) - u), 3.0f, 0.5f)) *
              (0.5f + 0.5f * (1.0f - linearStep(std::fabs(t), rangeTime, 0.5f * rangeTime))) * (1.0f - spread());
    break;
  }
  // Fixed ship-axis directions with full quality; mAimDirection is left as it was.
  case AimingMode::StraightAhead:
    direction = b2Vec2(1.0f, 0.0f);
    quality = 1.0f;
    break;
  case AimingMode::StraightBack:
    direction = b2Vec2(-1.0f, 0.0f);
    quality = 1.0f;
    break;
  default:
    // Any other aiming kind leaves the room's aim untouched.
    return;
  }
  mRoom.setAim({direction.x, direction.y}, quality);
}

void WeaponMount::fire(const WeaponDefinition& weapon, float) {
  const b2Vec2 muzzle = b2Mul(mOwner.mBody->GetTransform(), mMuzzleOffset);
  const b2Rot rotation(mOwner.mBody->GetAngle());
  const b2Vec2 aimed(mRoom.mAimPoint.x, mRoom.mAimPoint.y);
  b2Vec2 d = b2Mul(rotation, aimed);
  const float jitter = spread();
  const float j1 = static_cast<float>(mRandom.nextFloat() - 0.5) * 2.0f * jitter;
  const float j2 = static_cast<float>(mRandom.nextFloat() - 0.5) * 2.0f * jitter;
  // d is not renormalised, so the jitter alters the shot's speed slightly as well as its
  // direction.
  d += b2Vec2(j2, j1);
  // Adding the body's velocity makes each shot inherit the ship's motion.
  const b2Vec2 velocity = weapon.mProjectile.mLaunchSpeed * d + mOwner.mBody->GetLinearVelocity();
  mFire(weapon.mProjectile, muzzle, velocity, mOwner.mCategory, &mRoom);
}

}  // namespace Quill::FarlaneBase
