/*
 * Drives the ship's movement state machine through the FlightFixture and checks the positions,
 * headings and signals each transition produces. SignalLog records the ship's signals in the order
 * they were raised. `take()` returns them and clears the log, so each check sees only what
 * happened since the last one. `advance()` is given an absolute game time, not a step, so
 * repeating a time means no time passes. Save and load cases round-trip the movement fields
 * through an OrvantaPB::SpaceShip record. They cover legacy states, out-of-range planet indices
 * and damaged records, which must be refused without a signal or any change.
 */
#include "FlightFixture.h"

#include "simulation/ships/SpaceShipPositionOverrider.h"
#include "simulation/world/TimeKeeper.h"

#include <cmath>
#include <functional>
#include <numbers>

using namespace FlightTest;

namespace {

using State = SpaceShip::MovementState;

// Turns string literals into the vector form that `SignalLog::take()` returns, so the expected
// signal order reads as one list.
std::vector<std::string> lines(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

TEST_F(FlightFixture, OrbitFlightAndArrivalRaiseTheirSignalsInOrder) {
  SignalLog log(ship);
  ship.enterOrbit(host.inner);
  // Entering an orbit logs the state change first (state 0 is the orbit state) and only then the
  // planet-specific signal.
  EXPECT_EQ(log.take(), lines({"state 0", "entered Inner"}));
  const hkvVec2 there = host.inner->calculatePosition(0.0);
  EXPECT_FLOAT_EQ(ship.getPosition(0.0f).x, there.x);
  EXPECT_FLOAT_EQ(ship.getPosition(0.0f).y, there.y);
  // The heading is the counter-clockwise tangent about the centre.
  EXPECT_NEAR(ship.getHeading().x * there.x + ship.getHeading().y * there.y, 0.0f, 1e-4f);
  // A positive cross product of the radius vector and the heading means the heading points
  // counter-clockwise, not just along some tangent.
  EXPECT_GT(there.x * ship.getHeading().y - there.y * ship.getHeading().x, 0.0f);
  EXPECT_TRUE(ship.isInOrbit());

  // `straightFlight` takes the target, the absolute start time and the duration, so this flight
  // runs from day 0 to day 3.
  ship.startTrajectory(straightFlight(host.middle, 0.0, 3.0f), false);
  // Starting a flight from orbit logs, in this order: the switch to state 1, the departure naming
  // both planets, then the start of the flight.
  EXPECT_EQ(log.take(), lines({"state 1", "left Inner for Middle", "started"}));
  EXPECT_EQ(ship.getMovementState(), State::OnTrajectory);
  EXPECT_EQ(ship.getLastPlanet(), host.inner);
  EXPECT_EQ(ship.getOrbitedPlanet(), nullptr);
  EXPECT_TRUE(ship.isTravelling());

  // Mid-flight updates raise no signals, and the position is the trajectory sampled at the
  // absolute game time.
  advance(1.0);
  EXPECT_TRUE(log.take().empty());
  const PolarMotion expected = ship.getTrajectory().getPositionAndVelocity(1.0f);
  EXPECT_EQ(ship.getPolarPosition(0.0f), expected.position);
  EXPECT_FLOAT_EQ(ship.getPosition(0.0f).x, expected.position.toCartesian().x);

  // Day 3.5 lies past the day-3 end, so arrival fires. The trajectory target is cleared, and the
  // position then follows the planet's own orbit at the same time.
  advance(3.5);
  EXPECT_EQ(log.take(), lines({"state 0", "entered Middle", "ended"}));
  EXPECT_EQ(ship.getOrbitedPlanet(), host.middle);
  EXPECT_EQ(ship.getTrajectory().mTarget, nullptr);
  EXPECT_FLOAT_EQ(ship.getPosition(0.0f).x, host.middle->calculatePosition(3.5).x);
}

TEST_F(FlightFixture, TheFlagStartsAFlightInStateFour) {
  ship.enterOrbit(host.inner);
  SignalLog log(ship);
  // With the flag set, a second state change to 4 comes between the departure and the start
  // signal. The flight still follows its trajectory and ends in orbit.
  ship.startTrajectory(straightFlight(host.middle, 0.0, 3.0f), true);
  EXPECT_EQ(log.take(), lines({"state 1", "left Inner for Middle", "state 4", "started"}));
  advance(1.0);
  EXPECT_EQ(ship.getPolarPosition(0.0f), ship.getTrajectory().getPositionAndVelocity(1.0f).position);
  advance(4.0);
  EXPECT_EQ(ship.getMovementState(), State::Orbit);
}

TEST_F(FlightFixture, ArrivalWaitsUntilTheEndTimeHasPassed) {
  ship.startTrajectory(straightFlight(host.middle, 10.0, 2.0f), false);
  // The end time is 10 + 2 = 12. At exactly 12.0 the ship is still in flight; arrival needs the
  // time to be strictly past the end.
  advance(12.0);
  EXPECT_EQ(ship.getMovementState(), State::OnTrajectory);
  advance(12.01);
  EXPECT_EQ(ship.getMovementState(), State::Orbit);
  EXPECT_EQ(ship.getOrbitedPlanet(), host.middle);
}

TEST_F(FlightFixture, AFlightToAShipOrNowhereEndsAgainAtEveryUpdate) {
  SpaceShip other{world.services(), &world.ships};
  build(other);
  // The same flight is tried with another ship as the target and with no target. Neither is a
  // planet, so arrival cannot put the ship into orbit.
  for (MovingSolarObject* target : {static_cast<MovingSolarObject*>(&other), static_cast<MovingSolarObject*>(nullptr)}) {
    ship.startTrajectory(straightFlight(target, host.gameTime, 1.0f), false);
    SignalLog log(ship);
    // Both updates lie past the one-day flight, and each one raises "ended" again while the state
    // stays OnTrajectory.
    advance(host.gameTime + 2.0);
    advance(host.gameTime + 0.5);
    EXPECT_EQ(log.take(), lines({"ended", "ended"}));
    EXPECT_EQ(ship.getMovementState(), State::OnTrajectory);
    EXPECT_EQ(ship.getTargetPlanet(), nullptr);
  }
}

TEST_F(FlightFixture, DriftingForgetsPlanetsAndTurnsEighteenDegreesADay) {
  ship.enterOrbit(host.inner);
  ship.startTrajectory(straightFlight(host.middle, 0.0, 3.0f), false);
  advance(1.0);
  SignalLog log(ship);
  ship.setMovementState(State::Drift);
  // Setting Drift twice logs it twice; a repeated state is not filtered out.
  ship.setMovementState(State::Drift);
  EXPECT_EQ(log.take(), lines({"state 2", "state 2"}));
  EXPECT_EQ(ship.getLastPlanet(), nullptr);
  EXPECT_EQ(ship.getTrajectory().mTarget, nullptr);
  EXPECT_FALSE(ship.getTrajectory().mConverged);
  EXPECT_FALSE(ship.isTravelling());

  const PolarCoordinate position = ship.getPolarPosition(0.0f);
  const PolarCoordinate velocity = ship.getPolarVelocity(0.0f);
  const hkvVec2 heading = ship.getHeading();
  // The same absolute time as the previous update, so the elapsed time is zero and nothing may
  // move or turn.
  advance(1.0);  // dt = 0
  EXPECT_EQ(ship.getPolarPosition(0.0f), position);
  EXPECT_EQ(ship.getHeading(), heading);

  // One day passes, so each polar component grows by exactly one day of polar velocity. For
  // example, radius 5 with radial velocity 0.2 becomes 5.2.
  advance(2.0);
  EXPECT_FLOAT_EQ(ship.getPolarPosition(0.0f).radius, position.radius + velocity.radius);
  EXPECT_FLOAT_EQ(ship.getPolarPosition(0.0f).angle, position.angle + velocity.angle);
  // `atan2` of the cross and dot products gives the signed angle from the old heading to the new
  // one, so a negative result means a clockwise turn.
  const float turned = std::atan2(heading.x * ship.getHeading().y - heading.y * ship.getHeading().x,
                                  heading.x * ship.getHeading().x + heading.y * ship.getHeading().y);
  EXPECT_NEAR(turned, -18.0f * std::numbers::pi_v<float> / 180.0f, 1e-5f);  // clockwise
  EXPECT_TRUE(log.take().empty());
  // Leaving drift for an orbit raises only the orbit signals; no departure is logged because the
  // last planet was cleared.
  ship.enterOrbit(host.outer);
  EXPECT_EQ(log.take(), lines({"state 0", "entered Outer"}));
}

TEST_F(FlightFixture, WithoutAPlanetAnOrbitStandsStill) {
  // A null planet still sets the orbit state, but `isInOrbit` reports false and nothing moves over
  // five days.
  ship.enterOrbit(nullptr);
  EXPECT_EQ(ship.getMovementState(), State::Orbit);
  const hkvVec2 position = ship.getPosition(0.0f);
  advance(5.0);
  EXPECT_EQ(ship.getPosition(0.0f), position);
  // A look-ahead query in this state returns fixed values: polar (1, 0) for both position and
  // velocity, and the origin in map coordinates.
  EXPECT_EQ(ship.getPolarPosition(1.0f), PolarCoordinate(1.0f, 0.0f));
  EXPECT_EQ(ship.getPolarVelocity(1.0f), PolarCoordinate(1.0f, 0.0f));
  EXPECT_EQ(ship.getPosition(1.0f), hkvVec2(0.0f, 0.0f));
  EXPECT_FALSE(ship.isInOrbit());

  // Leaving an orbit the ship is not in only changes the state.
  SignalLog log(ship);
  ship.leaveOrbit();
  EXPECT_EQ(log.take(), lines({"state 1"}));
}

TEST_F(FlightFixture, PlanningLeavesTheShipAsItIs) {
  ship.enterOrbit(host.inner);
  advance(4.0);
  // A zero second argument yields the empty trajectory: duration and start time of -1 and no
  // phases.
  const Trajectory none = ship.calculateTrajectoryToPlanet(host.outer, 0.0f, 0.0f);
  EXPECT_EQ(none.mTotalDuration, -1.0f);
  EXPECT_EQ(none.mStartTime, -1.0);
  EXPECT_TRUE(none.mPhases.empty());

  SignalLog log(ship);
  const Trajectory plan = ship.calculateTrajectoryToPlanet(host.outer, 0.5f, 0.0f);
  ASSERT_TRUE(plan.mConverged);
  EXPECT_EQ(plan.mTarget, host.outer);
  // A plan starts from the ship's current time (day 4 here) and current polar position, and
  // planning does not change the movement state.
  EXPECT_EQ(plan.mStartTime, 4.0);
  EXPECT_EQ(plan.mStartPosition, ship.getPolarPosition(0.0f));
  EXPECT_EQ(ship.getMovementState(), State::Orbit);

  // A re-plan keeps the target, restarts now and tells no one; a weaker drive takes longer.
  ship.startTrajectory(plan, false);
  advance(5.0);
  // Discards the signals from starting the flight, so the following check covers only the re-plan.
  log.take();
  const Trajectory& replanned = ship.recalculateTrajectory(0.25f);
  EXPECT_EQ(replanned.mTarget, host.outer);
  EXPECT_EQ(replanned.mStartTime, 5.0);
  EXPECT_EQ(replanned.mStartPosition, ship.getPolarPosition(0.0f));
  EXPECT_TRUE(replanned.mConverged);
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(ship.getMovementState(), State::OnTrajectory);
}

struct Arena : SpaceShipPositionOverrider {
  // Fixed answers, so the test can tell the override's values from computed ones.
  hkvVec2 getPos() override { return {70.0f, -3.0f}; }
  float getRotation() override { return 1.25f; }
};

TEST_F(FlightFixture, AttachedArenaAnswersOnlyForThePresent) {
  ship.enterOrbit(host.middle);
  Arena arena;
  ship.setPositionOverrider(&arena);
  // With look-ahead 0 the overrider supplies both position and rotation.
  EXPECT_EQ(ship.getPosition(0.0f), hkvVec2(70.0f, -3.0f));
  EXPECT_EQ(ship.getRotation(), 1.25f);
  const hkvVec2 ahead = host.middle->getPosition(0.001f);
  // Any non-zero look-ahead bypasses the overrider and falls back to the orbit, which gives the
  // planet's own position.
  EXPECT_EQ(ship.getPosition(0.001f), ahead);
  ship.setPositionOverrider(nullptr);
  // Once detached, the rotation comes from the heading vector again.
  EXPECT_FLOAT_EQ(ship.getRotation(), std::atan2(ship.getHeading().y, ship.getHeading().x));
}

TEST_F(FlightFixture, SavedStatesFromOlderGamesMoveAsTheyDid) {
  // State 3 drifts but answers look-ahead questions from its trajectory; state 5 does not move.
  ship.startTrajectory(straightFlight(nullptr, 0.0, 3.0f), false);
  advance(1.0);
  OrvantaPB::SpaceShip record;
  // Saved at day 1 of a three-day flight with no target, so the record carries a trajectory that
  // the legacy states can use.
  ship.save(record);
  for (std::int32_t state : {State::SavedDrift, State::HyperTube}) {
    record.set_movement_state(state);
    SpaceShip loaded{world.services(), &world.ships};
    build(loaded);
    // Each legacy state is written into the record and loaded into a freshly built ship, and must
    // come back unchanged and count as travelling.
    ASSERT_TRUE(loaded.load(record, false, false).ok());
    EXPECT_EQ(loaded.getMovementState(), state);
    EXPECT_TRUE(loaded.isTravelling());
    const PolarCoordinate before = loaded.getPolarPosition(0.0f);
    loaded.onGameTime(2.0);
    if (state == State::SavedDrift) {
      EXPECT_FLOAT_EQ(loaded.getPolarPosition(0.0f).radius, before.radius + loaded.getPolarVelocity(0.0f).radius);
      // A half-day look-ahead at day 2 samples the saved trajectory at day 2.5.
      EXPECT_EQ(loaded.getPolarPosition(0.5f), loaded.getTrajectory().getPositionAndVelocity(2.5f).position);
    } else {
      EXPECT_EQ(loaded.getPolarPosition(0.0f), before);
      EXPECT_EQ(loaded.getPolarPosition(0.5f), PolarCoordinate(1.0f, 0.0f));
    }
  }
}

// Every movement field survives the save: docked, in flight with a last planet, and bound for a
// traveller that the world finds again by its id.
TEST_F(FlightFixture, MovementSurvivesSaveAndLoad) {
  SpaceShip traveller{world.services(), &world.ships};
  // Registering the traveller under id 77 lets loading resolve a trajectory target that was saved
  // by id.
  host.travellers[77] = &traveller;
  Trajectory toTraveller = straightFlight(&traveller, 1.0, 6.0f);
  toTraveller.mTargetTravellerId = 77;

  struct Case {
    const char* name;
    std::function<void()> setUp;
  };
  const std::vector<Case> cases = {
      {"docked", [&] { ship.enterOrbit(host.middle); }},
      {"flying", [&] { ship.enterOrbit(host.outer);
                        ship.startTrajectory(straightFlight(host.inner, host.gameTime, 9.0f), true); }},
      {"to a traveller", [&] { ship.enterOrbit(host.inner); ship.startTrajectory(toTraveller, false); }},
      {"drifting", [&] { ship.enterOrbit(host.inner); ship.startTrajectory(toTraveller, false);
                          advance(host.gameTime + 1.0); ship.setMovementState(State::Drift); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host's time moves on between cases, so the shared flight is re-timed to start at the
    // current time each round.
    toTraveller.mStartTime = host.gameTime;
    c.setUp();
    advance(host.gameTime + 2.5);
    OrvantaPB::SpaceShip record;
    ship.save(record);
    SpaceShip loaded{world.services(), &world.ships};
    build(loaded);
    // A failed load stops the case, since none of the comparisons would mean anything.
    ASSERT_TRUE(loaded.load(record, true, true).ok());
    EXPECT_EQ(loaded.getMovementState(), ship.getMovementState());
    EXPECT_EQ(loaded.getShipTime(), ship.getShipTime());
    EXPECT_EQ(loaded.getOrbitedPlanet(), ship.getOrbitedPlanet());
    EXPECT_EQ(loaded.getLastPlanet(), ship.getLastPlanet());
    EXPECT_EQ(loaded.getPolarPosition(0.0f), ship.getPolarPosition(0.0f));
    EXPECT_EQ(loaded.getPolarVelocity(0.0f), ship.getPolarVelocity(0.0f));
    EXPECT_EQ(loaded.getPosition(0.0f), ship.getPosition(0.0f));
    EXPECT_EQ(loaded.getHeading(), ship.getHeading());
    EXPECT_EQ(loaded.getTrajectory().mTarget, ship.getTrajectory().mTarget);
    EXPECT_EQ(loaded.getTrajectory().mStartTime, ship.getTrajectory().mStartTime);
    EXPECT_EQ(loaded.getTrajectory().mPhases.size(), ship.getTrajectory().mPhases.size());
    // The total duration is only compared when there are phases; without them there is nothing to
    // sum.
    if (!ship.getTrajectory().mPhases.empty()) {
      EXPECT_EQ(loaded.getTrajectory().mTotalDuration, ship.getTrajectory().mTotalDuration);
    }
    // Both go on the same way.
    advance(host.gameTime + 1.0);
    // The loaded ship is not driven by `advance`, so it receives the same game time directly.
    loaded.onGameTime(host.gameTime);
    EXPECT_EQ(loaded.getPosition(0.0f), ship.getPosition(0.0f));
    // Parks the ship in a plain orbit so the next case starts without a trajectory.
    ship.enterOrbit(nullptr);
  }
}

TEST_F(FlightFixture, PlanetIndicesPastTheSystemReadAsNone) {
  ship.enterOrbit(host.middle);
  ship.startTrajectory(straightFlight(host.outer, 0.0, 4.0f), false);
  OrvantaPB::SpaceShip record;
  ship.save(record);
  // Each index is out of range in its own way: one past the end, negative, and far past the end.
  // All three must resolve to no planet.
  record.set_orbit_planet(4);  // four planets: 0..3
  record.set_last_planet(-7);
  record.mutable_trajectory()->set_target_planet(12);
  SpaceShip loaded{world.services(), &world.ships};
  build(loaded);
  SignalLog log(loaded);
  ASSERT_TRUE(loaded.load(record, true, true).ok());
  // The missing orbit planet still produces the orbit signals, naming no planet.
  EXPECT_EQ(log.take(), lines({"state 0", "entered none"}));
  EXPECT_EQ(loaded.getOrbitedPlanet(), nullptr);
  EXPECT_EQ(loaded.getLastPlanet(), nullptr);
  EXPECT_EQ(loaded.getTrajectory().mTarget, nullptr);
  EXPECT_EQ(loaded.getMovementState(), State::OnTrajectory);  // the saved state wins, without a signal
}

TEST_F(FlightFixture, ABrokenRecordIsRefusedAndChangesNothing) {
  ship.enterOrbit(host.inner);
  OrvantaPB::SpaceShip good;
  ship.save(good);
  ASSERT_GT(good.rooms_size(), 0);
  // The model's grid size is needed to build the out-of-range column and row indices.
  const ShipModel& model = *world.ships.getShipModel(TempShips::EntryShip);

  struct Case {
    const char* name;
    std::function<void(OrvantaPB::SpaceShip&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"state -1", [](auto& r) { r.set_movement_state(-1); }, "movement state -1"},
      {"state 6", [](auto& r) { r.set_movement_state(6); }, "movement state 6"},
      {"model", [](auto& r) { r.set_model_id(15); }, "ship model 15"},
      {"room kind", [](auto& r) { r.mutable_rooms(0)->set_room_kind(200); }, "room kind 200"},
      {"room level", [](auto& r) { r.mutable_rooms(0)->set_upgrade_variant(4); }, "level 4"},
      {"column left", [](auto& r) { r.mutable_rooms(0)->set_column(-1); }, "outside"},
      {"column right", [&](auto& r) { r.mutable_rooms(0)->set_column(model.columns()); }, "outside"},
      {"row below", [&](auto& r) { r.mutable_rooms(0)->set_row(model.rows()); }, "outside"},
      {"counters", [](auto& r) { for (int i = 0; i < 4; ++i) r.add_ammunition(1); }, "ammunition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages its own copy, so a failure points to exactly one field.
    OrvantaPB::SpaceShip record = good;
    c.damage(record);
    SignalLog log(ship);
    const std::size_t rooms = ship.interior().rooms().size();
    const Quill::QuillBase::LoadResult result = ship.load(record, true, true);
    ASSERT_FALSE(result.ok());
    // The reason must name the offending value, and the ship must raise no signal and keep both
    // its orbit and its rooms.
    EXPECT_NE(result.reason().find(c.reason), std::string::npos) << result.reason();
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(ship.getOrbitedPlanet(), host.inner);
    EXPECT_EQ(ship.interior().rooms().size(), rooms);
  }
}

TEST_F(FlightFixture, TheClockMovesTheShip) {
  TimeKeeper clock;
  clock.setGameTime(host.gameTime);
  // The ship's time callback listens to the clock's game-time signal, so the clock alone moves the
  // ship.
  ship.mTimeCallback.connect(clock.mGameTimeSignal);
  ship.startTrajectory(straightFlight(host.middle, host.gameTime, 0.5f), false);
  clock.update(60.0f);  // a short frame: one game-time signal with the frame's end
  // After one frame the ship's time is the clock's game time and has moved past zero.
  EXPECT_EQ(ship.getShipTime(), clock.getGameTime());
  EXPECT_GT(ship.getShipTime(), 0.0);
  EXPECT_EQ(ship.getPolarPosition(0.0f),
            ship.getTrajectory().getPositionAndVelocity(static_cast<float>(clock.getGameTime())).position);
}

// Where the ship points: the one-day chord of its polar motion, or its planet's orbital direction.
TEST_F(FlightFixture, OrientationFollowsTheMovementState) {
  ship.enterOrbit(host.middle);
  // Adds one day of polar velocity to the current polar position and subtracts the current map
  // position. This is the direction the ship points when there is no look-ahead.
  const auto chord = [this] {
    return (ship.getPolarPosition(0.0f) + ship.getPolarVelocity(0.0f)).toCartesian() - ship.getPosition(0.0f);
  };
  EXPECT_EQ(ship.getOrientation(0.0f), chord());
  // Any look-ahead in orbit answers with the planet's orbital velocity instead of the chord.
  EXPECT_EQ(ship.getOrientation(0.5f), host.middle->getOrbitalVelocity());

  ship.startTrajectory(straightFlight(host.outer, host.gameTime, 5.0f), false);
  const PolarMotion ahead = ship.getTrajectory().getPositionAndVelocity(2.0f);
  // With a look-ahead, a ship in flight points along the chord of the trajectory sampled at that
  // time, and its velocity comes from the same sample.
  EXPECT_EQ(ship.getOrientation(2.0f), chordDirection(ahead));
  EXPECT_EQ(ship.getPolarVelocity(2.0f), ahead.velocity);

  ship.setMovementState(State::Drift);
  EXPECT_EQ(ship.getOrientation(3.0f), chord());  // no extrapolation while drifting
  ship.setMovementState(State::HyperTube);
  // In HyperTube the orientation is the zero vector.
  EXPECT_EQ(ship.getOrientation(3.0f), hkvVec2(0.0f, 0.0f));
  EXPECT_EQ(ship.isSpaceShip(), MovingSolarObject::BodyKind::SpaceShip);
}

TEST(SpaceShipMovement, RotationIsClockwiseInTheMapFrame) {
  hkvVec2 v{1.0f, 0.0f};
  // A quarter turn takes (1, 0) to (0, -1), so positive angles turn clockwise in map coordinates.
  // This matches the negative turn measured while drifting.
  rotateVector2D(v, std::numbers::pi_v<float> / 2.0f);
  EXPECT_NEAR(v.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v.y, -1.0f, 1e-6f);
}

}  // namespace
