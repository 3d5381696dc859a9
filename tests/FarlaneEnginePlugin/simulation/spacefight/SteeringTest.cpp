/*
 * Exercises the spacefight steering layer from the bottom up. It covers the scalar and 2D PID
 * controllers, then the seek, flee, face-velocity and weighted-average behaviours that work on
 * Kinematic and SteeringOutput, then the radius-keeping circle behaviour. Last come the ram,
 * fly-by and circle manoeuvres that ArenaShip flies inside an ArenaWorld. The behaviour tests call
 * getSteering directly with hand-set kinematics. The manoeuvre tests place Box2D bodies, set a
 * manoeuvre's state fields and call its update with the enemy ship as the target.
 */
#include "simulation/spacefight/Steering.h"

#include "ArenaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Quill::QuillBase;
using namespace ArenaTest;

namespace {

// Each case builds a fresh controller, so no integral or error history carries between cases. In
// the limited case, 2 × (0 − 1) = −2 is cut to −1, then 2 × 3 = 6 is cut to 1. In the derivative
// case the error goes 0 then −1, and −1 / 0.5 gives −2. In the integral case, 1 × 0.5 per step
// gives 0.5 then 1.0. In the wound-to-cap case the second step's 1.0 is held at 0.8, so the third
// step's −0.5 leaves 0.3. That shows the integral itself is capped, not only the output.
TEST(PIDControllerTest, GainsHoldTheTimeStepAndOutputsAreLimited) {
  struct Case {
    const char* name;
    float kp, ki, kd, dt, limit;
    std::vector<std::pair<float, float>> updates;  // measured, setpoint
    std::vector<float> outputs;
  };
  // clang-format off
  const std::vector<Case> cases = {
    {"proportional",          2.0f, 0.0f, 0.0f, 0.5f, 10.0f, {{1.0f, 0.0f}},                        {-2.0f}},
    {"limited",               2.0f, 0.0f, 0.0f, 0.5f, 1.0f,  {{1.0f, 0.0f}, {-3.0f, 0.0f}},         {-1.0f, 1.0f}},
    {"derivative kd / dt",    0.0f, 0.0f, 1.0f, 0.5f, 10.0f, {{0.0f, 0.0f}, {1.0f, 0.0f}},          {0.0f, -2.0f}},
    {"integral ki x dt",      0.0f, 1.0f, 0.0f, 0.5f, 10.0f, {{0.0f, 1.0f}, {0.0f, 1.0f}},          {0.5f, 1.0f}},
    {"integral wound to cap", 0.0f, 1.0f, 0.0f, 0.5f, 0.8f,  {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}}, {0.5f, 0.8f, 0.3f}},
  };
  // clang-format on
  for (const Case& c : cases) {
    PIDController pid(c.kp, c.ki, c.kd, c.dt, c.limit);
    for (std::size_t i = 0; i < c.updates.size(); ++i)
      EXPECT_NEAR(pid.update(c.updates[i].first, c.updates[i].second), c.outputs[i], 1e-6f) << c.name << " " << i;
  }
  // The 2D limit cuts the vector's length and keeps its direction; cutting x and y separately to 5
  // would give (5, 5) instead.
  PIDController2D pid(3.0f, 0.0f, 0.0f, 1.0f, 5.0f);
  const b2Vec2 out = pid.update(b2Vec2(0.0f, 0.0f), b2Vec2(3.0f, 4.0f));  // 15 x (0.6, 0.8) cut to length 5
  EXPECT_NEAR(out.x, 3.0f, 1e-5f);
  EXPECT_NEAR(out.y, 4.0f, 1e-5f);
}

TEST(SteeringTest, BasicBehaviours) {
  Kinematic me, target;
  SteeringOutput out;
  // With the target at the character's own position the result is the zero vector, not a
  // normalised zero direction. At distance 3 straight up, the full 10 points along +y, and flee
  // mirrors it.
  SteeringSeek seek(10.0f, 1.0f);
  EXPECT_EQ(seek.getSteering(out, me, target).linear, b2Vec2(0.0f, 0.0f));  // on the spot
  target.position.Set(0.0f, 3.0f);
  EXPECT_EQ(seek.getSteering(out, me, target).linear, b2Vec2(0.0f, 10.0f));
  SteeringFlee flee(10.0f, 1.0f);
  EXPECT_EQ(flee.getSteering(out, me, target).linear, b2Vec2(0.0f, -10.0f));

  // Facing the velocity of a character at rest keeps the inner torque and leaves the controller cold.
  struct Spin : SteeringBase {
    using SteeringBase::SteeringBase;
    // Spin ignores both kinematics and always writes linear (1, 0) and angular 0.7, so any other
    // number seen below comes from the wrapper or the weights.
    SteeringOutput& getSteering(SteeringOutput& o, const Kinematic&, const Kinematic&) override {
      o.linear.Set(1.0f, 0.0f);
      o.angular = 0.7f;
      return o;
    }
  } spin(1.0f, 1.0f);
  SteeringFaceVelocity face(1.0f, 5.0f, &spin, 2.5f, 0.0f, 7.5f, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(face.getSteering(out, me, target).angular, 0.7f);
  me.velocity.Set(0.0f, 1.0f);  // facing +x, moving +y: turn positive, first run has no derivative
  // Heading 0 against a velocity angle of π/2 gives an error of π/2. With no derivative on the
  // first run, the output is the gain 2.5 times that error, and it replaces Spin's 0.7.
  EXPECT_FLOAT_EQ(face.getSteering(out, me, target).angular, 2.5f * 1.5707964f);

  // A weighted sum shorter than the limit is returned as it is; a longer one is cut.
  SteeringWeightedAverage average(10.0f, 1.0f);
  average.add(2.0f, &spin);
  EXPECT_EQ(average.getSteering(out, me, target).linear, b2Vec2(2.0f, 0.0f));
  // The angular sum is 2 × 0.7 = 1.4, held at 1.0, the second constructor argument.
  EXPECT_FLOAT_EQ(out.angular, 1.0f);
  average.add(20.0f, &spin);
  // With both entries the linear sum is (2 + 20) × (1, 0) = (22, 0), cut to the limit 10.
  EXPECT_EQ(average.getSteering(out, me, target).linear, b2Vec2(10.0f, 0.0f));
}

TEST(SteeringTest, CircleWithRadiusWeighsSeekAndFleeByTheRadiusError) {
  struct Case {
    float distance;
    bool seek, flee;
  };
  // Each case gets a fresh circle, so controller state from one distance cannot leak into the
  // next. At 100 neither weight is positive, at 60 only flee is active, and at 150 only seek.
  for (const Case c : {Case{100.0f, false, false}, Case{60.0f, false, true}, Case{150.0f, true, false}}) {
    SteeringCircleWithRadius circle(300.0f, 50.0f, 20.0f, 1.0f, 225.0f, 0.0f, 300.0f, 1.0f / 60.0f, 1.0f, 0.0f, 4.0f,
                                    100.0f, 50.0f, 1.0f / 60.0f);
    Kinematic me, target;
    target.position.Set(c.distance, 0.0f);
    SteeringOutput out;
    circle.getSteering(out, me, target);
    EXPECT_EQ(circle.seekWeight() > 0.0f, c.seek) << c.distance;
    EXPECT_EQ(circle.fleeWeight() > 0.0f, c.flee) << c.distance;
    // Whatever the weights, the combined linear output stays within the 300 given as the first
    // argument.
    EXPECT_LE(out.linear.Length(), 300.0f + 1e-3f);
  }
}

class ManouverTest : public ::testing::Test {
protected:
  // Every test starts the world afresh and parks the enemy in NoManouver, so the target body moves
  // only as the test sets it.
  ManouverTest() {
    w.start({0.0f, 100.0f});
    w.arena.mEnemyShip->switchManouver(ManouverType::NoManouver);
  }
  ArenaShip& own() { return *w.arena.mPlayerShip; }
  ArenaShip& target() { return *w.arena.mEnemyShip; }
  ArenaWorld w;
};

TEST_F(ManouverTest, RamApproachStates) {
  struct Case {
    const char* name;
    std::int32_t state;
    b2Vec2 ownPosition, ownVelocity, targetVelocity;
    std::int32_t next;
  };
  using A = ManouverRam::Approach;
  // The target sits at (0, 100); its heading is its velocity.
  // clang-format off
  const Case cases[] = {
    {"ahead, close: back off",     A::GainDistance, {0, 150}, {0, 0},  {0, 5},  A::GainDistance},
    {"ahead, far: charge",         A::GainDistance, {0, 300}, {0, 0},  {0, 5},  A::Charge},
    {"behind: reposition",         A::GainDistance, {0, 50},  {0, 0},  {0, 5},  A::Reposition},
    {"well ahead: gain distance",  A::Reposition,   {0, 150}, {0, 0},  {0, 5},  A::GainDistance},
    {"beside: keep repositioning", A::Reposition,   {50, 100},{0, 0},  {0, 5},  A::Reposition},
    {"still target: stay",         A::Reposition,   {0, 150}, {0, 0},  {0, 0},  A::Reposition},
    {"charge past, stopped",       A::Charge,       {0, 50},  {0, 0},  {0, 5},  A::Reposition},
    {"charge past, closing",       A::Charge,       {0, 50},  {0, 9},  {0, 5},  A::Charge},
    {"charging from ahead",        A::Charge,       {0, 300}, {0, -9}, {0, 5},  A::Charge},
  };
  // clang-format on
  for (const Case& c : cases) {
    own().mBody->SetTransform(c.ownPosition, 0.0f);
    own().mBody->SetLinearVelocity(c.ownVelocity);
    target().mBody->SetTransform(b2Vec2(0.0f, 100.0f), 0.0f);
    target().mBody->SetLinearVelocity(c.targetVelocity);
    own().mRam.mApproach = c.state;
    SteeringOutput out;
    own().mRam.update(out, target());
    EXPECT_EQ(own().mRam.mApproach, c.next) << c.name;
    if (c.next != c.state || c.next == A::Charge) { EXPECT_EQ(own().mRam.mAim, b2Vec2(0.0f, 100.0f)) << c.name; }
  }
  own().mBody->SetTransform(b2Vec2(0.0f, 150.0f), 0.0f);
  target().mBody->SetLinearVelocity(b2Vec2(0.0f, 5.0f));
  own().mRam.mApproach = A::GainDistance;
  SteeringOutput out;
  own().mRam.update(out, target());
  // The own ship at y 150 is ahead of and close to a target heading +y, so GainDistance aims
  // BackOffDistance further along that heading from the target.
  EXPECT_NEAR(own().mRam.mAim.y, 100.0f + ManouverRam::BackOffDistance, 1e-4f);
}

TEST_F(ManouverTest, InterceptPredictionNeedsAnAcceleration) {
  Kinematic me, other;
  other.position.Set(100.0f, 0.0f);
  other.velocity.Set(0.0f, 10.0f);
  // Zero, negative, NaN and infinite accelerations all fall back to the target's current position
  // instead of producing a non-finite point.
  for (float a : {0.0f, -1.0f, std::nanf(""), INFINITY})
    EXPECT_EQ(ManouverFlyBy::predictIntercept(me, other, a), other.position) << a;
  // The target moves only along y, so the lead shifts y and leaves x at 100.
  const b2Vec2 ahead = ManouverFlyBy::predictIntercept(me, other, 2.0f);
  EXPECT_EQ(ahead.x, 100.0f);
  EXPECT_GT(ahead.y, 100.0f);  // ten seconds to cover 100 at 2, and the target keeps moving
  EXPECT_TRUE(std::isfinite(ahead.y));
}

TEST_F(ManouverTest, FlyByAgainstAStillTargetAimsAtIt) {
  // With prediction off and the target still, the aim must equal the target position exactly.
  own().mFlyBy.mPredictorAcceleration = 0.0f;
  target().mBody->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
  SteeringOutput out;
  own().mFlyBy.update(out, target());
  EXPECT_TRUE(own().mFlyBy.mPassing);
  EXPECT_EQ(own().mFlyBy.mAim, target().mBody->GetPosition());
  EXPECT_TRUE(std::isfinite(out.linear.x) && std::isfinite(out.angular));
}

TEST_F(ManouverTest, CircleHoldsItsDistanceFromTheHull) {
  // Each manoeuvre flown for a while stays finite and the circle settles near 100 from the hull.
  target().switchManouver(ManouverType::NoManouver);
  own().switchManouver(ManouverType::CircleManouver);
  // 1800 frames of 1/30 each make sixty simulated seconds. The 70 to 160 band is measured between
  // body positions.
  for (int i = 0; i < 30 * 60; ++i) w.frame.emit(1.0f / 30.0f);
  const float distance = (own().mBody->GetPosition() - target().mBody->GetPosition()).Length();
  EXPECT_GT(distance, 70.0f);
  EXPECT_LT(distance, 160.0f);
}

}  // namespace
