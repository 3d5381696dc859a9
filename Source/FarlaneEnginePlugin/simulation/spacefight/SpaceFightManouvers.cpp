/*
 * Builds each flight pattern of an arena ship as a fixed chain of steering behaviours, fed each
 * step with both ships' Box2D body states packed into Kinematic values. Circle and Flee pass those
 * states to their chain almost directly. Ram and FlyBy first pick an aim point from the geometry
 * between the two ships and keep state across calls: Ram its approach phase, FlyBy its passing
 * flag, and both their last aim. mShip must be set before update runs, because ownKinematic
 * dereferences it.
 */
#include "simulation/spacefight/SpaceFightManouvers.h"

#include "simulation/spacefight/ArenaShip.h"

#include <cmath>

namespace Quill::FarlaneBase {

using namespace Quill::QuillBase;

namespace {
// PID time step for every chain here, 1/60 s, which differs from the arena's 1/30 s physics slice.
constexpr float PidStep = 1.0f / 60.0f;

// Align(B) and VelocityMatch(A) gains.
float alignKp(float b) { return 0.5f * b; }
float alignKd(float b) { return 1.5f * b; }
float matchKp(float a) { return 0.75f * a; }

// Rotates v clockwise by a in a y-up frame: rotated((1, 0), 0.785) gives about (0.707, -0.707).
b2Vec2 rotated(b2Vec2 v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return b2Vec2(v.x * c + v.y * s, -v.x * s + v.y * c);
}
}  // namespace

// A snapshot of the body's current position, velocity, angle and spin; nothing is extrapolated.
Kinematic SpaceFightManouverBase::kinematicOf(const ArenaShip& ship) {
  Kinematic k;
  k.position = ship.mBody->GetPosition();
  k.velocity = ship.mBody->GetLinearVelocity();
  k.orientation = ship.mBody->GetAngle();
  k.rotation = ship.mBody->GetAngularVelocity();
  return k;
}

Kinematic SpaceFightManouverBase::ownKinematic() const { return kinematicOf(*mShip); }

ManouverCircle::ManouverCircle(float a, float b)
    : SpaceFightManouverBase(a, b),
      mCircle(a, b, 20.0f, 1.0f, matchKp(a), 0.0f, a, PidStep, 1.0f, 0.0f, 4.0f, 100.0f, 50.0f, PidStep),
      mFace(a, b, &mCircle, alignKp(b), 0.0f, alignKd(b), PidStep) {}

SteeringOutput& ManouverCircle::update(SteeringOutput& out, ArenaShip& target) {
  const Kinematic own = ownKinematic();
  Kinematic other = kinematicOf(target);
  // The radius is held from the target's hull, not its centre.
  if (const b2Fixture* fixture = target.mBody->GetFixtureList()) {
    // The target's centre is swapped for the nearest point on its first fixture; a target without
    // fixtures keeps its body position.
    const b2DistanceOutput output =
        distanceToShape(mShip->mBody->GetTransform(), 0.0f, *fixture, target.mBody->GetTransform());
    other.position = output.pointB;
  }
  // mFace wraps mCircle: the circle behaviour yields the force and the face behaviour turns the
  // ship along its velocity.
  return mFace.getSteering(out, own, other);
}

ManouverFlee::ManouverFlee(float a, float b)
    : SpaceFightManouverBase(a, b),
      mFlee(a, b),
      mFace(a, b, &mFlee, alignKp(b), 0.0f, alignKd(b), PidStep),
      mPredict(a, b, &mFace) {}

SteeringOutput& ManouverFlee::update(SteeringOutput& out, ArenaShip& target) {
  return mPredict.getSteering(out, ownKinematic(), kinematicOf(target));
}

ManouverRam::ManouverRam(float a, float b)
    : SpaceFightManouverBase(a, b),
      mSeek(a, b),
      mPredict(a, b, &mSeek),
      mFaceTarget(a, b, &mPredict, 0.0f, alignKp(b), 0.0f, alignKd(b), PidStep),
      mFaceAcceleration(a, b, &mPredict, alignKp(b), 0.0f, alignKd(b), PidStep) {}

SteeringOutput& ManouverRam::update(SteeringOutput& out, ArenaShip& target) {
  const Kinematic own = ownKinematic();
  Kinematic other = kinematicOf(target);
  const b2Vec2 pt = other.position;
  // n points from the target to this ship and h along the target's heading, so c > 0 while this
  // ship lies ahead of the target's motion and c <= 0 beside or behind it.
  b2Vec2 n = own.position - pt;
  const float distance = n.Length();
  n = normaliseOrKeep(n);
  const b2Vec2 h = normaliseOrKeep(other.velocity);
  const float c = b2Dot(n, h);
  b2Vec2 aim = pt;
  switch (mApproach) {
  case Approach::GainDistance:
    // When the phase changes on this step, the aim stays the target's centre for this step.
    if (c <= 0.0f) mApproach = Approach::Reposition;
    else if (distance > BackOffDistance) mApproach = Approach::Charge;
    else aim = pt + BackOffDistance * n;
    break;
  case Approach::Reposition:
    if (c >= 0.3f) {
      mApproach = Approach::GainDistance;
    } else {
      // side is positive when this ship lies clockwise of the target's heading, and rotated turns
      // clockwise for a positive angle, so the waypoint sits 45° off the heading on the ship's own
      // side, 222 units (1.85 × 120) out.
      const float side = h.y * n.x - n.y * h.x;
      const float quarter = 0.7853982f;
      aim = pt + (BackOffDistance * 1.85f) * rotated(h, side > 0.0f ? quarter : -quarter);
    }
    break;
  case Approach::Charge:
    // Charge ends once the ship is behind the target and closes on it at under 1 unit per second
    // along n.
    if (c < 0.0f && -b2Dot(own.velocity - other.velocity, n) < 1.0f) mApproach = Approach::Reposition;
    break;
  default:
    break;
  }
  mAim = aim;
  other.position = aim;
  // Charging faces the aim itself; the other phases face the acceleration.
  if (mApproach == Approach::Charge) return mFaceTarget.getSteering(out, own, other);
  return mFaceAcceleration.getSteering(out, own, other);
}

ManouverFlyBy::ManouverFlyBy(float a, float b, float passSpeed, float lateralOffset)
    : SpaceFightManouverBase(a, b),
      mMatch(a, b, 15.0f, matchKp(a), 0.0f, a, PidStep),
      mSeek(a, b),
      mFace(a, b, &mSeek, alignKp(b), 0.0f, alignKd(b), PidStep),
      mPassSpeed(passSpeed),
      mLateralOffset(lateralOffset) {}

// Five rounds of fixed-point iteration on t = sqrt(2|d + t·w| / acceleration). Example: d = (100,
// 0), w = 0 and acceleration 2 give t = 10, so the aim moves by 10 × the target's velocity.
b2Vec2 ManouverFlyBy::predictIntercept(const Kinematic& own, const Kinematic& target, float acceleration) {
  // Without an acceleration there is no flight time to predict over.
  if (!(acceleration > 0.0f) || !std::isfinite(acceleration)) return target.position;
  const b2Vec2 d = target.position - own.position;
  const b2Vec2 w = target.velocity - own.velocity;
  b2Vec2 k = d;
  float t = 0.0f;
  for (int i = 0; i < 5; ++i) {
    t = std::sqrt(2.0f * k.Length() / acceleration);
    k = d + t * w;
  }
  return target.position + t * target.velocity;
}

SteeringOutput& ManouverFlyBy::update(SteeringOutput& out, ArenaShip& target) {
  const Kinematic own = ownKinematic();
  Kinematic other = kinematicOf(target);
  const b2Vec2 h = normaliseOrKeep(other.velocity);
  const b2Vec2 p(h.y, -h.x);
  // The corridor runs along h from behind (0.4 × length back) to ahead (about 0.67 × length
  // forward); width 10 gives length 80, behind at −32 and ahead at +53.3.
  const float length = 8.0f * target.interiorWidth();
  const b2Vec2 behind = other.position - (length / 2.5f) * h;
  const b2Vec2 ahead = other.position + (length / 1.5f) * h;
  // With zero interior width s is 0, so the ship always counts as passing.
  const float s = length != 0.0f ? b2Dot(own.position - behind, h) / length : 0.0f;
  const float q = b2Dot(behind - own.position, p);
  // q >= 0 puts this ship on the −p side, and sideSign −1 keeps the offset there, so the pass
  // stays on the ship's current side.
  const float sideSign = q >= 0.0f ? -1.0f : 1.0f;
  b2Vec2 aim;
  b2Vec2 velocity = other.velocity;
  mPassing = s >= 0.0f && s <= 1.0f;
  if (mPassing) {
    velocity = mPassSpeed * h;
    // A ship already moving against h passes in reverse instead of turning round.
    if (b2Dot(own.velocity, h) < 0.0f) velocity = -velocity;
    aim = behind + (s * length) * h + (sideSign * mLateralOffset) * p;
  } else {
    aim = s < 0.0f ? behind + mApproachLead * h : ahead - mApproachLead * h;
    aim += (sideSign * 1.2f * mLateralOffset) * p;
  }
  Kinematic predicted = other;
  predicted.position = aim;
  // While mPredictorAcceleration keeps its default 0 the aim comes back unchanged.
  aim = predictIntercept(own, predicted, mPredictorAcceleration);
  mAim = aim;
  other.position = aim;
  other.velocity = velocity;
  if (mPassing) mFace.setInner(&mMatch);
  else mFace.setInner(&mSeek);
  return mFace.getSteering(out, own, other);
}

}  // namespace Quill::FarlaneBase
