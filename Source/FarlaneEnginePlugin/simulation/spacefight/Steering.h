#pragma once
// Composable steering behaviours: each turns the kinematic state of a body and of a target into a
// force and a torque. Turning is never solved geometrically; every angle or velocity error is
// driven to zero by a PID controller, so the behaviours keep memory from step to step.

#include <box2d/box2d.h>

#include <cstddef>
#include <vector>

namespace Quill::QuillBase {

struct Kinematic {
  b2Vec2 position{0.0f, 0.0f};
  b2Vec2 velocity{0.0f, 0.0f};
  float orientation = 0.0f;  // angle of the body's +x axis
  float rotation = 0.0f;     // angular velocity
};

struct SteeringOutput {
  b2Vec2 linear{0.0f, 0.0f};
  float angular = 0.0f;
};

// Left unchanged when its length is exactly 0.
b2Vec2 normaliseOrKeep(b2Vec2 v);
// Into (-pi, pi].
float wrapAngle(float x);

// The gains already hold the construction time step (ki x dt, kd / dt); updates take none.
class PIDController {
public:
  PIDController(float kp, float ki, float kd, float dt, float limit);
  float update(float measured, float setpoint);
  float output() const { return mOutput; }

private:
  bool mFirstRun = true;
  float mKp, mKi, mKd;
  float mLast = 0.0f;
  float mIntegral = 0.0f;
  float mLimit;
  float mOutput = 0.0f;
};

class PIDController2D {
public:
  PIDController2D(float kp, float ki, float kd, float dt, float limit);
  b2Vec2 update(b2Vec2 measured, b2Vec2 setpoint);

private:
  bool mFirstRun = true;
  float mKp, mKi, mKd;
  b2Vec2 mLast{0.0f, 0.0f};
  b2Vec2 mIntegral{0.0f, 0.0f};
  float mLimit;
  float mLimitSquared;
  b2Vec2 mOutput{0.0f, 0.0f};
};

class SteeringBase {
public:
  SteeringBase(float maxLinear, float maxAngular) : mMaxLinear(maxLinear), mMaxAngular(maxAngular) {}
  virtual ~SteeringBase() = default;
  virtual SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) = 0;

  float mMaxLinear;
  float mMaxAngular;
};

class SteeringSeek : public SteeringBase {
public:
  using SteeringBase::SteeringBase;
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;
};

class SteeringFlee : public SteeringBase {
public:
  using SteeringBase::SteeringBase;
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;
};

// Turns the character's orientation to the target's.
class SteeringAlign : public SteeringBase {
public:
  SteeringAlign(float a, float b, float kp, float ki, float kd, float dt);
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;

private:
  PIDController mPid;
};

class SteeringVelocityMatch : public SteeringBase {
public:
  SteeringVelocityMatch(float a, float b, float kp, float ki, float kd, float dt);
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;

private:
  PIDController2D mPid;
};

// A named stage in a composition: passes its inner behaviour's output on unchanged.
class SteeringPredictKinematics : public SteeringBase {
public:
  SteeringPredictKinematics(float a, float b, SteeringBase* inner) : SteeringBase(a, b), mInner(inner) {}
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;

private:
  SteeringBase* mInner;
};

// The inner behaviour's force with a torque that turns the ship toward a direction; where that
// direction has no length the inner torque stands and the align controller is left alone.
class SteeringFaceBase : public SteeringBase {
public:
  SteeringFaceBase(float a, float b, SteeringBase* inner, float kp, float ki, float kd, float dt)
      : SteeringBase(a, b), mInner(inner), mAlign(a, b, kp, ki, kd, dt) {}
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;
  void setInner(SteeringBase* inner) { mInner = inner; }

protected:
  virtual b2Vec2 direction(const SteeringOutput& out, const Kinematic& character, const Kinematic& target) const = 0;
  virtual float angleOffset() const { return 0.0f; }

private:
  SteeringBase* mInner;
  SteeringAlign mAlign;
};

class SteeringFaceVelocity : public SteeringFaceBase {
public:
  using SteeringFaceBase::SteeringFaceBase;

protected:
  b2Vec2 direction(const SteeringOutput&, const Kinematic& character, const Kinematic&) const override {
    return character.velocity;
  }
};

class SteeringFaceAcceleration : public SteeringFaceBase {
public:
  using SteeringFaceBase::SteeringFaceBase;

protected:
  b2Vec2 direction(const SteeringOutput& out, const Kinematic&, const Kinematic&) const override { return out.linear; }
};

class SteeringFaceTarget : public SteeringFaceBase {
public:
  SteeringFaceTarget(float a, float b, SteeringBase* inner, float offset, float kp, float ki, float kd, float dt)
      : SteeringFaceBase(a, b, inner, kp, ki, kd, dt), mAngleOffset(offset) {}

protected:
  b2Vec2 direction(const SteeringOutput&, const Kinematic& character, const Kinematic& target) const override {
    return target.position - character.position;
  }
  float angleOffset() const override { return mAngleOffset; }

private:
  float mAngleOffset;
};

// Matches a velocity tangent to the target at the circle speed, looking ahead by the look-ahead time.
class SteeringCircle : public SteeringBase {
public:
  SteeringCircle(float a, float b, float circleSpeed, float lookAhead, float kp, float ki, float kd, float dt);
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;

private:
  float mCircleSpeed;
  float mLookAhead;
  SteeringVelocityMatch mMatch;
};

class SteeringWeightedAverage : public SteeringBase {
public:
  struct Entry {
    float weight;
    SteeringBase* behaviour;
  };
  using SteeringBase::SteeringBase;
  std::size_t add(float weight, SteeringBase* behaviour);
  void setWeight(std::size_t index, float weight) { mEntries[index].weight = weight; }
  float weight(std::size_t index) const { return mEntries[index].weight; }
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;

private:
  std::vector<Entry> mEntries;
};

// Circles the target and holds the desired radius: too close weighs in a flee, too far a seek.
class SteeringCircleWithRadius : public SteeringBase {
public:
  SteeringCircleWithRadius(float a, float b, float circleSpeed, float lookAhead, float kp, float ki, float kd, float dt,
                           float radiusKp, float radiusKi, float radiusKd, float desiredRadius, float weightDivisor,
                           float radiusDt);
  SteeringCircleWithRadius(const SteeringCircleWithRadius&) = delete;
  SteeringCircleWithRadius& operator=(const SteeringCircleWithRadius&) = delete;
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;
  float seekWeight() const { return mAverage.weight(mSeekIndex); }
  float fleeWeight() const { return mAverage.weight(mFleeIndex); }

private:
  SteeringCircle mCircle;
  std::size_t mCircleIndex;
  SteeringSeek mSeek;
  std::size_t mSeekIndex;
  SteeringFlee mFlee;
  std::size_t mFleeIndex;
  SteeringWeightedAverage mAverage;
  PIDController mRadiusPid;
  float mDesiredRadius;
  float mWeightDivisor;
};

// On the target's line: match its velocity; a lateral distance of a lateral scale or more adds 80 % seek.
class SteeringMatchPositionAndVelocity : public SteeringBase {
public:
  SteeringMatchPositionAndVelocity(float a, float b, float lateralScale, float kp, float ki, float kd, float dt);
  SteeringOutput& getSteering(SteeringOutput& out, const Kinematic& character, const Kinematic& target) override;

private:
  float mLateralScale;
  SteeringVelocityMatch mMatch;
  SteeringSeek mSeek;
};

}  // namespace Quill::QuillBase
