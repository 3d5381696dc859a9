#include "simulation/planets/Planet.h"
#include "simulation/ships/TrajectoryPlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Quill::FarlaneBase;

namespace {

constexpr float TwoPi = 6.2831855f;

float wrappedDifference(float a, float b) {
  float d = std::fmod(a - b, TwoPi);
  if (d > TwoPi / 2) d -= TwoPi;
  if (d < -TwoPi / 2) d += TwoPi;
  return d;
}

// A body drifting in a straight polar line; optionally itself on a flight.
struct DriftingBody : MovingSolarObject {
  PolarCoordinate position{5.0f, 0.0f};
  PolarCoordinate velocity{0.0f, 0.0f};
  bool travelling = false;
  std::int32_t kind = BodyKind::SpaceShip;
  Trajectory trajectory;

  PolarCoordinate getPolarPosition(float t) override { return position + velocity * t; }
  PolarCoordinate getPolarVelocity(float) override { return velocity; }
  PolarMotion getPolarPositionAndVelocity(float t) override {
    return {getPolarPosition(t), velocity};
  }
  hkvVec2 getPosition(float t) override { return getPolarPosition(t).toCartesian(); }
  hkvVec2 getOrientation(float) override { return {}; }
  bool isInOrbit() override { return false; }
  bool isTravelling() override { return travelling; }
  Trajectory& getTrajectory() override { return trajectory; }
  std::int32_t isSpaceShip() override { return kind; }
};

struct SolarFixture : ::testing::Test {
  std::unique_ptr<PlanetaryObject> sun = std::make_unique<PlanetaryObject>(
      nullptr, 0.0f, 0.0f, 0.0f, "Sun", "Solar Center", 1.0f, 0.0f, 42u);
  PlanetaryObject* inner = sun->createChild(5.0f, 30.0f, 0.0f, "Inner", "", 1, 0, 1);
  PlanetaryObject* outer = sun->createChild(12.0f, 80.0f, 2.0f, "Outer", "", 1, 0, 2);
};

TEST_F(SolarFixture, PlanToMovingPlanetArrivesAtItsPositionAndSpeed) {
  inner->update(3.0);
  outer->update(3.0);
  const PolarMotion start = inner->getPolarPositionAndVelocity(0.0f);
  const Trajectory plan = TrajectoryPlanner::planToPlanet(outer, 2000.0f, 0.0f, start.position,
                                                          start.velocity);
  ASSERT_TRUE(plan.mConverged);
  ASSERT_GT(plan.mTotalDuration, 0.0f);
  ASSERT_LT(plan.mTotalDuration, 99.0f);
  EXPECT_NEAR(plan.sumOfDurations(), plan.mTotalDuration, 1e-4);
  EXPECT_EQ(plan.mTarget, outer);
  EXPECT_EQ(plan.mStartPosition, start.position);

  const PolarMotion end = plan.getPositionAndVelocity(plan.mTotalDuration);
  const PolarMotion target = outer->getPolarPositionAndVelocity(plan.mTotalDuration);
  // Within the arrival search's tolerance of 0.1 day of the target's motion.
  EXPECT_NEAR(end.position.radius, target.position.radius, 0.01f);
  EXPECT_NEAR(wrappedDifference(end.position.angle, target.position.angle), 0.0f, 0.01f);
  EXPECT_NEAR(end.velocity.radius, target.velocity.radius, 0.01f);
  EXPECT_NEAR(end.velocity.angle, target.velocity.angle, 1e-3f);
  const hkvVec2 there = outer->getPosition(plan.mTotalDuration);
  EXPECT_NEAR(plan.mEndPosition.x, there.x, 0.5f);
  EXPECT_NEAR(plan.mEndPosition.y, there.y, 0.5f);
  EXPECT_FALSE(plan.mTargetEndsFirst);
}

TEST(Trajectory, EvaluationFollowsPhasesAndExtrapolatesLinearly) {
  Trajectory t;
  t.mStartPosition = {10.0f, 1.0f};
  t.mStartVelocity = {1.0f, 0.5f};
  t.mPhases = {{2.0f, {1.0f, 0.0f}}, {1.0f, {-2.0f, 0.25f}}};
  struct Case {
    float at;
    PolarCoordinate position;
    PolarCoordinate velocity;
  };
  const Case cases[] = {
      {-1.0f, {10.0f, 1.0f}, {1.0f, 0.5f}},     // before the start
      {0.0f, {10.0f, 1.0f}, {1.0f, 0.5f}},      // exactly the start
      {1.0f, {11.5f, 1.5f}, {2.0f, 0.5f}},      // inside phase 1
      {2.0f, {14.0f, 2.0f}, {3.0f, 0.5f}},      // end of phase 1
      {3.0f, {16.0f, 2.625f}, {1.0f, 0.75f}},   // end of the last phase
      {5.0f, {18.0f, 4.125f}, {1.0f, 0.75f}},   // beyond: the last velocity carries on
  };
  for (const Case& c : cases) {
    const PolarMotion m = t.getPositionAndVelocity(c.at);
    EXPECT_FLOAT_EQ(m.position.radius, c.position.radius) << c.at;
    EXPECT_FLOAT_EQ(m.position.angle, c.position.angle) << c.at;
    EXPECT_FLOAT_EQ(m.velocity.radius, c.velocity.radius) << c.at;
    EXPECT_FLOAT_EQ(m.velocity.angle, c.velocity.angle) << c.at;
  }
  const hkvVec2 cart = t.getCartesianPositionAt(3.0f);
  EXPECT_FLOAT_EQ(cart.x, 16.0f * std::cos(2.625f));
  EXPECT_FLOAT_EQ(cart.y, 16.0f * std::sin(2.625f));

  Trajectory drift;  // no phases: drifts from its start state
  drift.mStartVelocity = {0.5f, 0.0f};
  EXPECT_FLOAT_EQ(drift.getPositionAndVelocity(4.0f).position.radius, 3.0f);
}

TEST(Trajectory, EmptyTrajectoryDefaults) {
  const Trajectory t;
  EXPECT_TRUE(t.mPhases.empty());
  EXPECT_EQ(t.mTotalDuration, -1.0f);
  EXPECT_EQ(t.mStartTime, -1.0);
  EXPECT_FALSE(t.mConverged);
  EXPECT_FALSE(t.mTargetEndsFirst);
  EXPECT_EQ(t.mTarget, nullptr);
  EXPECT_EQ(t.mTargetTravellerId, 0u);
  EXPECT_EQ(t.mStartPosition, PolarCoordinate(1.0f, 0.0f));
  EXPECT_EQ(t.mStartVelocity, PolarCoordinate(1.0f, 0.0f));
  EXPECT_EQ(t.mEndPosition, hkvVec2(0.0f, 0.0f));
}

// Every solved profile covers its distance and ends at its end velocity.
TEST(AxisProfile, SolvedProfilesReachDistanceAndEndVelocity) {
  struct Case {
    float s, vs, ve, a;
  };
  const Case cases[] = {
      {100.0f, 0.0f, 0.0f, 4.0f},   // from rest to rest
      {-50.0f, 0.0f, 0.0f, 2.0f},   // backwards
      {100.0f, 3.0f, 3.0f, 1.0f},   // equal speeds towards the target
      {100.0f, -3.0f, -3.0f, 1.0f}, // equal speeds away from the target: via rest
      {100.0f, 2.0f, 8.0f, 1.0f},   // two stages
      {10.0f, 9.0f, 1.0f, 1.0f},    // too fast to stop in time: brake and come back
      {20.0f, -5.0f, 4.0f, 3.0f},   // start moving away
      {5.0f, 0.0f, 6.0f, 2.0f},     // must overshoot to build up speed
      // Rushing towards the target too fast to stop there, ending at rest or turned round:
      // the stop lies beyond it, so the way back starts with braking.
      {-77.34f, -94.45f, 0.0f, 6.43f},
      {20.9f, 77.0f, -35.8f, 29.07f},
  };
  for (const Case& c : cases) {
    AxisProfile p;
    p.setDistance(c.s);
    p.setStartVelocity(c.vs);
    p.setEndVelocity(c.ve);
    p.setMaxAcceleration(c.a);
    p.solve();
    EXPECT_FALSE(p.isDirty());
    float v = c.vs;
    float sum = 0.0f;
    for (std::size_t i = 0; i < p.getSegmentCount(); ++i) {
      EXPECT_GE(p.getSegment(i).duration, 0.0f);
      EXPECT_LE(std::fabs(p.getSegment(i).acceleration), c.a * 1.0001f);
      v += p.getSegment(i).acceleration * p.getSegment(i).duration;
      sum += p.getSegment(i).duration;
    }
    const float tol = 1e-3f * (1.0f + std::fabs(c.s));
    EXPECT_NEAR(p.coveredDistance(), c.s, tol) << c.s << " " << c.vs << " " << c.ve;
    EXPECT_NEAR(v, c.ve, 1e-3f) << c.s << " " << c.vs << " " << c.ve;
    EXPECT_FLOAT_EQ(p.getTotalTime(), sum);
  }
}

TEST(AxisProfile, SolvesOnlyWhenAnInputChanged) {
  AxisProfile p;
  p.setDistance(10.0f);
  p.setMaxAcceleration(1.0f);
  p.solve();
  p.setDistance(10.0f);
  EXPECT_FALSE(p.isDirty());
  p.setMaxAcceleration(2.0f);
  EXPECT_TRUE(p.isDirty());
}

TEST(TrajectoryPlanner, StillTargetOnTheSameRadiusIsAPureAlongAxisFlight) {
  Trajectory t;
  const float d = TrajectoryPlanner::planPhases(t, 100.0f, {5.0f, 0.01f}, {0.0f, 0.0f},
                                                {5.0f, 0.0f}, {0.0f, 0.0f});
  ASSERT_EQ(t.mPhases.size(), 2u);
  for (const ManouverPhase& phase : t.mPhases) EXPECT_EQ(phase.acceleration.x, 0.0f);
  // 100 scaled units at 100 per day² each way: one day accelerating, one braking.
  EXPECT_NEAR(d, 2.0f, 1e-4f);
  EXPECT_NEAR(t.mPhases[0].acceleration.y, 0.01f, 1e-7f);
  t.mStartPosition = {5.0f, 0.0f};
  t.mStartVelocity = {0.0f, 0.0f};
  const PolarMotion end = t.getPositionAndVelocity(d);
  EXPECT_NEAR(end.position.angle, 0.01f, 1e-6f);
  EXPECT_NEAR(end.velocity.angle, 0.0f, 1e-6f);
}

TEST(TrajectoryPlanner, UnreachableTargetIsReportedAsFailed) {
  DriftingBody target;
  target.position = {12.0f, 2.0f};
  const Trajectory plan =
      TrajectoryPlanner::planToPlanet(&target, 2.0f, 0.0f, {5.0f, 0.0f}, {0.0f, 0.0f});
  EXPECT_EQ(plan.mTotalDuration, Trajectory::PlanFailed);
  EXPECT_FALSE(plan.mConverged);
  EXPECT_TRUE(plan.mPhases.empty());
  EXPECT_EQ(plan.mTarget, nullptr);
  EXPECT_FALSE(plan.isPlanned());
}

TEST(TrajectoryPlanner, TargetThatEndsItsOwnFlightFirstIsFlagged) {
  DriftingBody target;
  target.position = {8.0f, 0.5f};
  target.velocity = {0.1f, 0.01f};
  target.travelling = true;
  target.trajectory.mTotalDuration = 0.5f;
  const Trajectory plan =
      TrajectoryPlanner::planToPlanet(&target, 2000.0f, 0.0f, {5.0f, 0.0f}, {0.0f, 0.0f});
  ASSERT_TRUE(plan.isPlanned());
  EXPECT_GT(plan.mTotalDuration, 0.5f);
  EXPECT_TRUE(plan.mTargetEndsFirst);
  target.trajectory.mTotalDuration = 50.0f;
  EXPECT_FALSE(TrajectoryPlanner::planToPlanet(&target, 2000.0f, 0.0f, {5.0f, 0.0f}, {0.0f, 0.0f})
                   .mTargetEndsFirst);
}

namespace {

// Plans whose duration depends only on the lead angle, in whole turns.
struct ScriptedPlans {
  std::vector<float> durations;  // index: turns + offset
  int offset = 0;
  std::vector<int> asked;
  Trajectory operator()(float lead) {
    const int turns = static_cast<int>(std::lround(lead / TwoPi));
    asked.push_back(turns);
    Trajectory t;
    const int i = turns + offset;
    t.mTotalDuration = (i >= 0 && i < static_cast<int>(durations.size())) ? durations[i] : 1000.0f;
    t.mStartTime = turns;  // marks which plan won
    return t;
  }
};

}  // namespace

TEST(TrajectoryPlanner, LeadAngleSearchPicksTheShortestTurn) {
  struct Case {
    std::vector<float> durations;  // for turns -3..3
    double winner;
    std::vector<int> asked;
  };
  const Case cases[] = {
      // Equal turns do not beat the plain plan.
      {{9, 9, 5, 5, 5, 9, 9}, 0, {0, 1, -1}},
      // +1 turn strictly shorter than -1: steps on in the + direction until a longer plan.
      {{9, 9, 6, 5, 4, 3, 9}, 2, {0, 1, -1, 2, 3}},
      // Equal turned durations continue with -1; an equal stepped plan replaces the best.
      {{9, 3, 3, 5, 3, 9, 9}, -2, {0, 1, -1, -2, -3}},
  };
  for (const Case& c : cases) {
    ScriptedPlans plans{c.durations, 3, {}};
    const Trajectory best = TrajectoryPlanner::searchLeadAngle(plans, 10);
    EXPECT_EQ(best.mStartTime, c.winner);
    EXPECT_EQ(plans.asked, c.asked);
  }
}

TEST(TrajectoryPlanner, LeadAngleSearchThatNeverEndsIsCutAndReportedAsFailed) {
  ScriptedPlans plans;
  plans.durations.assign(200, 7.0f);
  plans.durations[100] = 8.0f;  // the plain plan loses, and every further turn ties
  plans.offset = 100;
  const Trajectory result = TrajectoryPlanner::searchLeadAngle(plans, 5);
  EXPECT_EQ(plans.asked.size(), 3u + 5u);
  EXPECT_EQ(result.mTotalDuration, Trajectory::PlanFailed);
  EXPECT_FALSE(result.mConverged);
  EXPECT_FALSE(result.isPlanned());
}

}  // namespace
