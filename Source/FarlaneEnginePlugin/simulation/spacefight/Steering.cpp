/*
 * Implements the steering behaviours and the PID controllers behind them. Seek and flee push at
 * full strength along the line between the two bodies. Align, velocity match and circle instead
 * hand an error to a controller whose state carries over from call to call. The composite
 * behaviours (facing, weighted average, circling at a radius, matching position and velocity) call
 * inner behaviours and mix their outputs. The gains are fixed for the construction time step, so
 * each instance expects one update per step.
 */
#include "simulation/spacefight/Steering.h"

#include <algorithm>
#include <cmath>

namespace Quill::QuillBase {

namespace {
constexpr float TwoPi = 6.2831855f;
constexpr float Pi = 3.1415927f;

// Keeps the sign and cuts the size to the limit: -5 with limit 3 gives -3, and 2 stays 2.
float clampMagnitude(float v, float limit) {
  if (std::fabs(v) > limit) return v > 0.0f ? limit : -limit;
  return v;
}

// The caller passes the squared limit so that a vector within range costs no square root; a longer
// one is rescaled to exactly the limit and keeps its direction.
b2Vec2 clampLength(b2Vec2 v, float limit, float limitSquared) {
  if (v.LengthSquared() > limitSquared) {
    v.Normalize();
    v *= limit;
  }
  return v;
}
}  // namespace

// Only an exact zero is kept; any other length, however small, is divided out.
b2Vec2 normaliseOrKeep(b2Vec2 v) {
  const float length = v.Length();
  if (length == 0.0f) return v;
  return (1.0f / length) * v;
}

// fmod keeps the sign of x, so the value lies in (-2pi, 2pi) before one fold: 4.0 becomes about
// -2.283 and -4.0 about 2.283.
float wrapAngle(float x) {
  x = std::fmod(x, TwoPi);
  if (x > Pi) return x - TwoPi;
  if (x < -Pi) return x + TwoPi;
  return x;
}

PIDController::PIDController(float kp, float ki, float kd, float dt, float limit)
    : mKp(kp), mKi(ki * dt), mKd(kd / dt), mLimit(limit) {}

// On the first call mLast is seeded with the measurement, so the derivative term starts at 0
// instead of kicking. The derivative acts on the measurement, not the error, so a jump in the
// setpoint causes no spike. Both the integral and the output are clamped to the limit. Example: kp
// 1, ki 0.5, dt 0.1 gives mKi 0.05; a first error of 2 gives integral 0.1 and output 2.1.
float PIDController::update(float measured, float setpoint) {
  if (mFirstRun) {
    mLast = measured;
    mIntegral = 0.0f;
    mFirstRun = false;
  }
  const float error = setpoint - measured;
  mIntegral = clampMagnitude(mIntegral + mKi * error, mLimit);
  mOutput = clampMagnitude(mKp * error + mIntegral - mKd * (measured - mLast), mLimit);
  mLast = measured;
  return mOutput;
}

PIDController2D::PIDController2D(float kp, float ki, float kd, float dt, float limit)
    : mKp(kp), mKi(ki * dt), mKd(kd / dt), mLimit(limit), mLimitSquared(limit * limit) {}

// Same scheme as the scalar controller, but the clamps act on length, so the output keeps the
// direction of the combined terms.
b2Vec2 PIDController2D::update(b2Vec2 measured, b2Vec2 setpoint) {
  if (mFirstRun) {
    mLast = measured;
    mIntegral.SetZero();
    mFirstRun = false;
  }
  const b2Vec2 error = setpoint - measured;
  mIntegral = clampLength(mIntegral + mKi * error, mLimit, mLimitSquared);
  mOutput = clampLength(mKp * error + mIntegral - mKd * (measured - mLast), mLimit, mLimitSquared);
  mLast = measured;
  return mOutput;
}

// The push does not shrink near the target; coinciding positions give no force.
SteeringOutput& SteeringSeek::getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) {
  out.linear = mMaxLinear * normaliseOrKeep(target.position - character.position);
  out.angular = 0.0f;
  return out;
}

SteeringOutput& SteeringFlee::getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) {
  out.linear = mMaxLinear * normaliseOrKeep(character.position - target.position);
  out.angular = 0.0f;
  return out;
}

SteeringAlign::SteeringAlign(float a, float b, float kp, float ki, float kd, float dt)
    : SteeringBase(a, b), mPid(kp, ki, kd, dt, b) {}

SteeringOutput& SteeringAlign::getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) {
  out.linear.SetZero();
  // The wrapped difference is measured against a setpoint of 0, so the ship turns the short way:
  // 3.0 against -3.0 gives 6.0, which wraps to about -0.283. The controller is limited to the
  // maximum angular value.
  out.angular = mPid.update(wrapAngle(character.orientation - target.orientation), 0.0f);
  return out;
}

SteeringVelocityMatch::SteeringVelocityMatch(float a, float b, float kp, float ki, float kd, float dt)
    : SteeringBase(a, b), mPid(kp, ki, kd, dt, a) {}

SteeringOutput& SteeringVelocityMatch::getSteering(SteeringOutput& out, const Kinematic& character,
                                                   const Kinematic& target) {
  // The controller's limit is the maximum linear value, so this is the largest force it can ask
  // for.
  out.linear = mPid.update(character.velocity, target.velocity);
  out.angular = 0.0f;
  return out;
}

SteeringOutput& SteeringPredictKinematics::getSteering(SteeringOutput& out, const Kinematic& character,
                                                       const Kinematic& target) {
  return mInner->getSteering(out, character, target);
}

SteeringOutput& SteeringFaceBase::getSteering(SteeringOutput& out, const Kinematic& character,
                                              const Kinematic& target) {
  // The inner behaviour runs first because the acceleration variant reads its linear output as the
  // direction to face.
  mInner->getSteering(out, character, target);
  const b2Vec2 d = direction(out, character, target);
  if (d.Length() > 0.0f) {
    Kinematic facing = target;
    facing.orientation = std::atan2(d.y, d.x) + angleOffset();
    SteeringOutput turn;
    // Only the angular part of the align result is used; its linear part is thrown away, and the
    // inner force in out stands.
    out.angular = mAlign.getSteering(turn, character, facing).angular;
  }
  return out;
}

SteeringCircle::SteeringCircle(float a, float b, float circleSpeed, float lookAhead, float kp, float ki, float kd,
                               float dt)
    : SteeringBase(a, b), mCircleSpeed(circleSpeed), mLookAhead(lookAhead), mMatch(a, b, kp, ki, kd, dt) {}

SteeringOutput& SteeringCircle::getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) {
  // The tangent is the direction to the target from the predicted position, turned left: d (1,0)
  // gives (0,1). It is flipped when it opposes the current velocity, so the ship keeps its sense
  // of circling. At rest it takes the left turn.
  const b2Vec2 ahead = character.position + mLookAhead * character.velocity;
  const b2Vec2 d = normaliseOrKeep(target.position - ahead);
  b2Vec2 tangent(-d.y, d.x);
  if (character.velocity.Length() > 0.0f && b2Dot(tangent, character.velocity) < 0.0f) tangent = -tangent;
  Kinematic moving = target;
  moving.velocity = mCircleSpeed * tangent;
  return mMatch.getSteering(out, character, moving);
}

// The returned index is the handle that setWeight and weight use later.
std::size_t SteeringWeightedAverage::add(float weight, SteeringBase* behaviour) {
  mEntries.push_back({weight, behaviour});
  return mEntries.size() - 1;
}

SteeringOutput& SteeringWeightedAverage::getSteering(SteeringOutput& out, const Kinematic& character,
                                                     const Kinematic& target) {
  out.linear.SetZero();
  out.angular = 0.0f;
  for (const Entry& entry : mEntries) {
    // Weight-0 entries still run so that their controllers keep up with the motion.
    SteeringOutput part;
    entry.behaviour->getSteering(part, character, target);
    out.linear += entry.weight * part.linear;
    out.angular += entry.weight * part.angular;
  }
  // The weights are not divided out, so the result is a weighted sum, then capped to the maximum
  // linear length and angular range.
  out.linear = clampLength(out.linear, mMaxLinear, mMaxLinear * mMaxLinear);
  out.angular = std::clamp(out.angular, -mMaxAngular, mMaxAngular);
  return out;
}

SteeringCircleWithRadius::SteeringCircleWithRadius(float a, float b, float circleSpeed, float lookAhead, float kp,
                                                   float ki, float kd, float dt, float radiusKp, float radiusKi,
                                                   float radiusKd, float desiredRadius, float weightDivisor,
                                                   float radiusDt)
    : SteeringBase(a, b),
      mCircle(a, b, circleSpeed, lookAhead, kp, ki, kd, dt),
      mSeek(a, b),
      mFlee(a, b),
      mAverage(a, b),
      mRadiusPid(radiusKp, radiusKi, radiusKd, radiusDt, weightDivisor),
      mDesiredRadius(desiredRadius),
      mWeightDivisor(weightDivisor) {
  // Circling starts with full weight; seek and flee start at 0 until getSteering reweights them
  // through the stored indices.
  mCircleIndex = mAverage.add(1.0f, &mCircle);
  mSeekIndex = mAverage.add(0.0f, &mSeek);
  mFleeIndex = mAverage.add(0.0f, &mFlee);
}

SteeringOutput& SteeringCircleWithRadius::getSteering(SteeringOutput& out, const Kinematic& character,
                                                      const Kinematic& target) {
  const float distance = (target.position - character.position).Length();
  // The error is the desired radius minus the distance, and the controller's output is capped at
  // the divisor, so e lies in [-8, 8]. A ship too close gives a positive e and only flee weighs
  // in; a ship too far gives a negative e and only seek.
  const float e = mRadiusPid.update(distance, mDesiredRadius) / mWeightDivisor * 8.0f;
  mAverage.setWeight(mSeekIndex, std::max(0.0f, -e));
  mAverage.setWeight(mFleeIndex, std::max(0.0f, e));
  return mAverage.getSteering(out, character, target);
}

SteeringMatchPositionAndVelocity::SteeringMatchPositionAndVelocity(float a, float b, float lateralScale, float kp,
                                                                   float ki, float kd, float dt)
    : SteeringBase(a, b), mLateralScale(lateralScale), mMatch(a, b, kp, ki, kd, dt), mSeek(a, b) {}

SteeringOutput& SteeringMatchPositionAndVelocity::getSteering(SteeringOutput& out, const Kinematic& character,
                                                              const Kinematic& target) {
  SteeringOutput match;
  SteeringOutput seek;
  mMatch.getSteering(match, character, target);
  mSeek.getSteering(seek, character, target);
  // side is the right-hand normal of the target's velocity, and m is the lateral offset as a
  // fraction of the scale, capped at 1. A lateral 5 with scale 10 gives m 0.5, so 0.6 match plus
  // 0.4 seek. A target at rest gives m 0, which is pure velocity match.
  const b2Vec2 n = normaliseOrKeep(target.velocity);
  const b2Vec2 side(n.y, -n.x);
  const float m = std::min(std::fabs(b2Dot(side, target.position - character.position)) / mLateralScale, 1.0f);
  const float w = 1.0f - 0.8f * m;
  out.linear = w * match.linear + (0.8f * m) * seek.linear;
  out.angular = 0.0f;
  return out;
}

}  // namespace Quill::QuillBase
