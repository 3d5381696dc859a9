/*
 * Checks that a Trajectory survives a round trip through the OrvantaPB::Trajectory protobuf
 * record. A fixture builds a small solar system for targets to resolve against, and throughBytes
 * serializes and reparses each record. olderRecord writes the per-axis format, with two durations
 * and two accelerations for each axis. The tests check four things: a planned flight still meets
 * its planet after reload, traveller targets save with index -1, an out-of-range index loads as no
 * target, and per-axis records become phases split at each axis's switch time.
 */
#include "simulation/planets/Planet.h"
#include "simulation/ships/TrajectoryPlanner.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quill::FarlaneBase;

namespace {

// The sun owns both children; a saved planet index of 1 resolves to outer when loading against
// this sun.
struct SystemFixture : ::testing::Test {
  std::unique_ptr<PlanetaryObject> sun = std::make_unique<PlanetaryObject>(
      nullptr, 0.0f, 0.0f, 0.0f, "Sun", "Solar Center", 1.0f, 0.0f, 42u);
  PlanetaryObject* inner = sun->createChild(5.0f, 30.0f, 0.0f, "Inner", "", 1, 0, 1);
  PlanetaryObject* outer = sun->createChild(12.0f, 80.0f, 2.0f, "Outer", "", 1, 0, 2);
};

// Serializes and reparses so the load sees what a real save would read back. EXPECT rather than
// ASSERT records a failed step without aborting, since ASSERT cannot return a value here.
OrvantaPB::Trajectory throughBytes(const OrvantaPB::Trajectory& record) {
  std::string bytes;
  EXPECT_TRUE(record.SerializeToString(&bytes));
  OrvantaPB::Trajectory parsed;
  EXPECT_TRUE(parsed.ParseFromString(bytes));
  return parsed;
}

// Builds a record in the per-axis format. Each axis accelerates for its first duration and brakes
// for its second, radial at ±1 and angular at ±0.5. Index 1 targets outer.
OrvantaPB::Trajectory olderRecord(float r1, float r2, float a1, float a2) {
  OrvantaPB::Trajectory record;
  record.set_radial_duration_1(r1);
  record.set_radial_duration_2(r2);
  record.set_radial_acceleration_1(1.0f);
  record.set_radial_acceleration_2(-1.0f);
  record.set_angular_duration_1(a1);
  record.set_angular_duration_2(a2);
  record.set_angular_acceleration_1(0.5f);
  record.set_angular_acceleration_2(-0.5f);
  record.set_target_planet(1);
  record.set_start_time(4.0);
  record.mutable_start_position()->set_radius(5.0f);
  record.mutable_start_position()->set_angle(0.0f);
  record.mutable_start_velocity()->set_radius(0.0f);
  record.mutable_start_velocity()->set_angle(0.1f);
  // Newer phases in an older record are ignored.
  auto* ignored = record.add_phases();
  ignored->set_duration(77.0f);
  ignored->mutable_acceleration()->set_x(9.0f);
  ignored->mutable_acceleration()->set_y(9.0f);
  return record;
}

TEST_F(SystemFixture, PlanToMovingPlanetSurvivesSaveAndLoadAndArrives) {
  inner->update(3.0);
  outer->update(3.0);
  const PolarMotion start = inner->getPolarPositionAndVelocity(0.0f);
  Trajectory plan =
      TrajectoryPlanner::planToPlanet(outer, 2000.0f, 0.0f, start.position, start.velocity);
  ASSERT_TRUE(plan.isPlanned());
  // Set after planning so the round trip carries a start time other than the one the planner left.
  plan.mStartTime = 3.0;

  OrvantaPB::Trajectory record;
  plan.save(record);
  EXPECT_EQ(record.target_planet(), 1);
  // A phase-based save leaves the per-axis fields unset but still writes the traveller id.
  EXPECT_FALSE(record.has_angular_acceleration_1());
  EXPECT_TRUE(record.has_target_traveller_id());

  Trajectory loaded;
  loaded.load(throughBytes(record), sun.get());
  ASSERT_EQ(loaded.mPhases.size(), plan.mPhases.size());
  for (std::size_t i = 0; i < plan.mPhases.size(); ++i) {
    EXPECT_EQ(loaded.mPhases[i].duration, plan.mPhases[i].duration);
    EXPECT_EQ(loaded.mPhases[i].acceleration, plan.mPhases[i].acceleration);
  }
  EXPECT_EQ(loaded.mTarget, outer);
  EXPECT_EQ(loaded.mStartTime, 3.0);
  EXPECT_EQ(loaded.mStartPosition, plan.mStartPosition);
  EXPECT_EQ(loaded.mStartVelocity, plan.mStartVelocity);
  EXPECT_TRUE(loaded.mConverged);
  EXPECT_FLOAT_EQ(loaded.mTotalDuration, plan.mTotalDuration);
  EXPECT_EQ(loaded.mEndPosition, plan.mEndPosition);

  // Flown from the loaded record, the ship meets the planet.
  const double arrival = loaded.mStartTime + loaded.mTotalDuration;
  // The ship is evaluated relative to the plan's start, while the planet takes absolute time.
  // Start time plus duration makes both refer to the same moment.
  const hkvVec2 ship = loaded.getCartesianPositionAt(loaded.mTotalDuration);
  const hkvVec2 planet = outer->calculatePosition(arrival);
  EXPECT_LT((ship - planet).getLength(), 0.1f);
}

TEST_F(SystemFixture, TargetIndexIsMinusOneForShipsAndMissingTargets) {
  Trajectory t;
  OrvantaPB::Trajectory none;
  // A default trajectory has no target, so the index is -1 and there are no phases.
  t.save(none);
  EXPECT_EQ(none.target_planet(), -1);
  EXPECT_EQ(none.phases_size(), 0);

  struct Ship : MovingSolarObject {
    PolarCoordinate getPolarPosition(float) override { return {}; }
    PolarCoordinate getPolarVelocity(float) override { return {}; }
    PolarMotion getPolarPositionAndVelocity(float) override { return {}; }
    hkvVec2 getPosition(float) override { return {}; }
    hkvVec2 getOrientation(float) override { return {}; }
    bool isInOrbit() override { return false; }
    bool isTravelling() override { return true; }
    Trajectory& getTrajectory() override { return own; }
    std::int32_t isSpaceShip() override { return BodyKind::SolarTraveller; }
    Trajectory own;
  } ship;
  // A traveller target is not a planet, so it saves as index -1 with its id kept separately.
  t.mTarget = &ship;
  t.mTargetTravellerId = 17;
  OrvantaPB::Trajectory toShip;
  t.save(toShip);
  EXPECT_EQ(toShip.target_planet(), -1);
  EXPECT_EQ(toShip.target_traveller_id(), 17u);

  Trajectory loaded;
  // Preset so the test shows that loading a -1 index clears an earlier target instead of keeping
  // it.
  loaded.mTarget = outer;
  loaded.load(throughBytes(toShip), sun.get());
  EXPECT_EQ(loaded.mTarget, nullptr);
  EXPECT_EQ(loaded.mTargetTravellerId, 17u);

  toShip.set_target_planet(5);  // past the end of the planet list
  loaded.load(toShip, sun.get());
  EXPECT_EQ(loaded.mTarget, nullptr);
}

TEST_F(SystemFixture, OlderRecordLoadsAsItsPhases) {
  struct Case {
    float r1, r2, a1, a2;
    std::vector<ManouverPhase> expected;
  };
  const Case cases[] = {
      // Both axes switch together: two phases.
      {3.0f, 2.0f, 3.0f, 2.0f, {{3.0f, {1.0f, 0.5f}}, {2.0f, {-1.0f, -0.5f}}}},
      // The radial axis switches first.
      {2.0f, 2.0f, 3.0f, 1.0f,
       {{2.0f, {1.0f, 0.5f}}, {1.0f, {-1.0f, 0.5f}}, {1.0f, {-1.0f, -0.5f}}}},
      // The angular axis switches first.
      {4.0f, 1.0f, 1.5f, 3.5f,
       {{1.5f, {1.0f, 0.5f}}, {2.5f, {1.0f, -0.5f}}, {1.0f, {-1.0f, -0.5f}}}},
  };
  // In the second case, radial switches at 2 and angular at 3. The phases are then 0–2 with both
  // axes accelerating, 2–3 with radial braking, and 3–4 with both braking. The total is r1 + r2 =
  // 4.
  for (const Case& c : cases) {
    Trajectory t;
    t.load(throughBytes(olderRecord(c.r1, c.r2, c.a1, c.a2)), sun.get());
    ASSERT_EQ(t.mPhases.size(), c.expected.size()) << c.r1 << " " << c.a1;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_FLOAT_EQ(t.mPhases[i].duration, c.expected[i].duration) << i;
      EXPECT_EQ(t.mPhases[i].acceleration, c.expected[i].acceleration) << i;
    }
    EXPECT_FLOAT_EQ(t.mTotalDuration, c.r1 + c.r2);
    EXPECT_EQ(t.mTarget, outer);
    EXPECT_TRUE(t.mConverged);
    EXPECT_EQ(t.mStartTime, 4.0);
    // The loaded end position must agree with where the expanded phases put the ship at the total
    // duration.
    EXPECT_EQ(t.mEndPosition, t.getCartesianPositionAt(t.mTotalDuration));
  }
}

}  // namespace
