// How a ship moves through its solar system: in an orbit, along a planned trajectory or drifting,
// and the state changes between them with their signals.

#include "framework/QuillLog.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipPositionOverrider.h"
#include "simulation/ships/TrajectoryPlanner.h"
#include "simulation/ships/TrajectoryWalk.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace Quill::FarlaneBase {

namespace {

// A zero vector comes back unchanged instead of dividing by zero.
hkvVec2 normalised(const hkvVec2& v) {
  const float length = v.getLength();
  return length > 0.0f ? v * (1.0f / length) : v;
}

// Null-tolerant; isSpaceShip returns the body's kind, and only the PlanetaryObject kind counts.
bool isPlanet(MovingSolarObject* body) {
  return body && body->isSpaceShip() == MovingSolarObject::BodyKind::PlanetaryObject;
}

}  // namespace

// Turns the vector clockwise by angle in a y-up frame: (1,0) by pi/2 gives (0,-1).
void rotateVector2D(hkvVec2& vector, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  vector = {vector.x * c + vector.y * s, -vector.x * s + vector.y * c};
}

// Finds a body by its index among the system centre's children, as saves do; no host, no centre or
// a negative index gives null.
PlanetaryObject* SpaceShip::systemBody(std::int32_t index) const {
  const PlanetaryObject* centre = mHost ? mHost->getSystemCentre() : nullptr;
  if (!centre || index < 0) return nullptr;
  return centre->getChild(static_cast<std::size_t>(index));
}

// The state signal runs before the planet is stored; updateMovement(0) then snaps position,
// heading and polar state to the planet, so orbit-entered listeners see the ship already there.
void SpaceShip::enterOrbit(PlanetaryObject* planet) {
  mMovementState = MovementState::Orbit;
  mMovementStateSignal.emit(mMovementState, &mTrajectory);
  mOrbitedPlanet = planet;
  // The target's id goes with it: a docked ship is bound for no traveller.
  mTrajectory.clearTarget();
  updateMovement(0.0f);
  mOrbitEnteredSignal.emit(planet);
}

// Null outside an orbit.
TaskEnvironment* SpaceShip::stationEnvironment() {
  return mOrbitedPlanet ? mOrbitedPlanet->offeredTaskEnvironment() : nullptr;
}

// Always switches to OnTrajectory and signals, even when no orbit is held; only a held orbit
// records the last planet and emits the orbit-left signal.
void SpaceShip::leaveOrbit() {
  mMovementState = MovementState::OnTrajectory;
  mMovementStateSignal.emit(mMovementState, &mTrajectory);
  if (!mOrbitedPlanet) return;
  // Saves name planets by their index among the centre's bodies; the planet left is found the
  // same way, so what is announced is what a reload would see.
  mLastPlanet = systemBody(mOrbitedPlanet->getIndex());
  // Only a planet target counts as destination; a ship or traveller target announces null.
  PlanetaryObject* destination =
      isPlanet(mTrajectory.mTarget) ? static_cast<PlanetaryObject*>(mTrajectory.mTarget) : nullptr;
  mOrbitedPlanet = nullptr;
  mOrbitLeftSignal.emit(mLastPlanet, destination);
}

// Only from SavedDrift. Picks the centre's child nearest at ship time, keeping the first on a tie,
// and orbits it; without centre or children it falls to Drift, which clears target and planets,
// and reports false.
bool SpaceShip::returnFromStoredFight() {
  if (mMovementState != MovementState::SavedDrift) return false;
  const PlanetaryObject* centre = mHost ? mHost->getSystemCentre() : nullptr;
  PlanetaryObject* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (std::size_t i = 0; centre && i < centre->getChildCount(); ++i) {
    PlanetaryObject* planet = centre->getChild(i);
    const float distance = (planet->calculatePosition(mShipTime) - mPosition).getLength();
    if (distance < nearestDistance) {
      nearest = planet;
      nearestDistance = distance;
    }
  }
  if (!nearest) {
    setMovementState(MovementState::Drift);
    return false;
  }
  enterOrbit(nearest);
  return true;
}

// Only trajectory states are checked; an empty reason means flyable and nothing changes.
bool SpaceShip::driftOffUnflyableCourse() {
  if (mMovementState != MovementState::OnTrajectory && mMovementState != MovementState::FlaggedTrajectory) return false;
  const char* why = mTrajectory.whyNotFlyable();
  if (*why == '\0') return false;
  QuillBase::quillLog(QuillBase::LogLevel::Warning,
                      "SpaceShip %s: the stored course cannot be flown (%s); the ship drifts where it was stored",
                      mName.c_str(), why);
  setMovementState(MovementState::Drift);
  return true;
}

// The trajectory is copied before leaveOrbit, so the orbit-left signal announces the new target. A
// flag upgrades the state and emits the state signal a second time.
void SpaceShip::startTrajectory(const Trajectory& trajectory, bool flag) {
  mTrajectory = trajectory;
  leaveOrbit();
  if (flag) {
    mMovementState = MovementState::FlaggedTrajectory;
    mMovementStateSignal.emit(mMovementState, &mTrajectory);
  }
  mTrajectoryStartedSignal.emit(&mTrajectory);
}

// The signal fires even when the state is unchanged. Entering Drift, SavedDrift or HyperTube drops
// convergence, target, orbit and last planet without an orbit-left signal.
void SpaceShip::setMovementState(std::int32_t state) {
  if (state != mMovementState) {
    mMovementState = state;
    if (state == MovementState::Drift || state == MovementState::SavedDrift || state == MovementState::HyperTube) {
      mTrajectory.mConverged = false;
      mTrajectory.clearTarget();
      mOrbitedPlanet = nullptr;
      mLastPlanet = nullptr;
    }
  }
  mMovementStateSignal.emit(mMovementState, &mTrajectory);
}

void SpaceShip::setLinearMovement(const PolarCoordinate& position, const PolarCoordinate& velocity) {
  mPolarPosition = position;
  mPolarVelocity = velocity;
  mPosition = position.toCartesian(0.0f, 0.0f);
  // Heading follows the chord from the position to where one unit of polar velocity would take it.
  mHeading = normalised((position + velocity).toCartesian(0.0f, 0.0f) - mPosition);
  setMovementState(MovementState::Drift);
}

Trajectory SpaceShip::calculateTrajectoryToPlanet(MovingSolarObject* target, float factor, float timeOffset) {
  // A factor of zero or less returns a default Trajectory, whose duration NotPlanned (-1) makes
  // isPlanned false.
  if (factor <= 0.0f) return Trajectory();
  Trajectory planned =
      TrajectoryPlanner::planToPlanet(target, mAcceleration * factor, timeOffset, mPolarPosition, mPolarVelocity);
  planned.mStartTime = mShipTime;
  return planned;
}

// Plans once keeping the current velocity and once from rest. The fresh plan wins unless it failed
// to converge or the kept one converged and is no longer: kept 5 days converged against fresh 4
// gives fresh; a fresh plan that did not converge always gives kept.
Trajectory SpaceShip::calculateTrajectoryFromHere(MovingSolarObject* target, float factor) {
  Trajectory kept = calculateTrajectoryToPlanet(target, factor, 0.0f);
  if (factor <= 0.0f) return kept;
  // The planner closes a course from a standing start better than one that must first work off
  // a drift the ship was not steering (a fight's): after a fight the ship may set out afresh.
  Trajectory fresh =
      TrajectoryPlanner::planToPlanet(target, mAcceleration * factor, 0.0f, mPolarPosition, PolarCoordinate{0.0f, 0.0f});
  fresh.mStartTime = mShipTime;
  if (!fresh.mConverged) return kept;
  if (kept.mConverged && kept.mTotalDuration <= fresh.mTotalDuration) return kept;
  return fresh;
}

Trajectory& SpaceShip::recalculateTrajectory(float factor) {
  // Replans to the present target from the present state; a null target gives the planner's failed
  // plan.
  mTrajectory = calculateTrajectoryToPlanet(mTrajectory.mTarget, factor, 0.0f);
  mTrajectory.mStartTime = mShipTime;
  return mTrajectory;
}

void SpaceShip::onGameTime(double gameTime) {
  // Ship time is updated before moving, so orbit and trajectory positions are taken at the new
  // time.
  const auto dt = static_cast<float>(gameTime - mShipTime);
  mShipTime = gameTime;
  updateMovement(dt);
}

void SpaceShip::updateMovement(float dt) {
  switch (mMovementState) {
    // Heading is (-y,x), the counterclockwise tangent to the position.
    case MovementState::Orbit: {
      if (!mOrbitedPlanet) return;
      mPosition = mOrbitedPlanet->calculatePosition(mShipTime);
      mHeading = normalised({-mPosition.y, mPosition.x});
      mPolarPosition = {mOrbitedPlanet->getOrbitRadius(), mOrbitedPlanet->getCurrentAngle()};
      mPolarVelocity = {0.0f, mOrbitedPlanet->getAngularSpeed()};
      return;
    }
    case MovementState::OnTrajectory:
    case MovementState::FlaggedTrajectory: {
      // Now and a quarter day ahead: the phases both walks take whole are walked once.
      TrajectoryWalk now(mTrajectory, static_cast<float>(mShipTime - mTrajectory.mStartTime));
      // Heading later points from the present position to this walk's position a quarter day on.
      TrajectoryWalk ahead(mTrajectory, static_cast<float>(mShipTime + 0.25 - mTrajectory.mStartTime));
      while (now.takesWholeNext() && ahead.takesWholeNext()) {
        now.step();
        ahead.followWhole(now);
      }
      const PolarMotion motion = now.end();
      mPolarPosition = motion.position;
      mPolarVelocity = motion.velocity;
      mPosition = mPolarPosition.toCartesian(0.0f, 0.0f);
      mHeading = normalised(ahead.end().position.toCartesian(0.0f, 0.0f) - mPosition);
      // Past the end: a planet target enters orbit before the end signal, so listeners see the
      // ship docked and the check does not fire again.
      if (mTrajectory.mStartTime + static_cast<double>(mTrajectory.mTotalDuration) < mShipTime) {
        // A ship or traveller target is not an orbit: the owner hears the end at every update.
        if (isPlanet(mTrajectory.mTarget)) enterOrbit(static_cast<PlanetaryObject*>(mTrajectory.mTarget));
        mTrajectoryEndSignal.emit(&mTrajectory);
      }
      return;
    }
    case MovementState::Drift:
    case MovementState::SavedDrift:
      // Radius and angle each advance at their own constant rate, so e.g. velocity {0, 0.1} for 2
      // days adds 0.2 radians at the same radius. The heading turns by DriftTurnDegreesPerDay
      // converted to radians.
      mPolarPosition = mPolarPosition + mPolarVelocity * dt;
      mPosition = mPolarPosition.toCartesian(0.0f, 0.0f);
      rotateVector2D(mHeading, DriftTurnDegreesPerDay * std::numbers::pi_v<float> / 180.0f * dt);
      return;
    default: return;
  }
}

// A non-planet target gives null; with no target the orbited planet is returned, itself null
// outside an orbit.
PlanetaryObject* SpaceShip::getTargetPlanet() const {
  if (isPlanet(mTrajectory.mTarget)) return static_cast<PlanetaryObject*>(mTrajectory.mTarget);
  return mTrajectory.mTarget ? nullptr : mOrbitedPlanet;
}

float SpaceShip::getDistanceToTargetPlanet() {
  // Float max with no target, so any closer-than check fails.
  if (!mTrajectory.mTarget) return std::numeric_limits<float>::max();
  return (getPosition(0.0f) - mTrajectory.mTarget->getPosition(0.0f)).getLength();
}

float SpaceShip::getDistanceToLastPlanet() {
  if (!mLastPlanet) return std::numeric_limits<float>::max();
  return (getPosition(0.0f) - mLastPlanet->getPosition(0.0f)).getLength();
}

float SpaceShip::getRotation() {
  // During a fight the arena's overrider gives the rotation.
  if (mPositionOverrider) return mPositionOverrider->getRotation();
  return std::atan2(mHeading.y, mHeading.x);
}

PolarMotion SpaceShip::trajectoryMotionAt(float t) {
  // t counts from now; the sum is taken in double before narrowing to time since the trajectory
  // began.
  const double tau = static_cast<double>(t) + mShipTime - mTrajectory.mStartTime;
  return mTrajectory.getPositionAndVelocity(static_cast<float>(tau));
}

PolarCoordinate SpaceShip::getPolarPosition(float t) {
  return getPolarPositionAndVelocity(t).position;
}

PolarCoordinate SpaceShip::getPolarVelocity(float t) {
  // Exact zero returns the stored state; any other t is predicted by movement state, and
  // SavedDrift is read from mTrajectory here.
  if (t == 0.0f) return mPolarVelocity;
  switch (mMovementState) {
    case MovementState::Orbit:
      return mOrbitedPlanet ? PolarCoordinate{0.0f, mOrbitedPlanet->getAngularSpeed()} : PolarCoordinate{};
    case MovementState::Drift: return mPolarVelocity;
    case MovementState::OnTrajectory:
    case MovementState::SavedDrift:
    case MovementState::FlaggedTrajectory: return trajectoryMotionAt(t).velocity;
    default: return {};
  }
}

PolarMotion SpaceShip::getPolarPositionAndVelocity(float t) {
  if (t == 0.0f) return {mPolarPosition, mPolarVelocity};
  switch (mMovementState) {
    case MovementState::Orbit:
      return mOrbitedPlanet ? mOrbitedPlanet->getPolarPositionAndVelocity(t) : PolarMotion{};
    case MovementState::Drift: return {mPolarPosition + mPolarVelocity * t, mPolarVelocity};
    case MovementState::OnTrajectory:
    case MovementState::SavedDrift:
    case MovementState::FlaggedTrajectory: return trajectoryMotionAt(t);
    default: return {};
  }
}

hkvVec2 SpaceShip::getPosition(float t) {
  // Only the present position honours the overrider; future times come from the movement state.
  if (t == 0.0f) return mPositionOverrider ? mPositionOverrider->getPos() : mPosition;
  switch (mMovementState) {
    case MovementState::Orbit: return mOrbitedPlanet ? mOrbitedPlanet->getPosition(t) : hkvVec2{};
    case MovementState::Drift: return (mPolarPosition + mPolarVelocity * t).toCartesian(0.0f, 0.0f);
    case MovementState::OnTrajectory:
    case MovementState::SavedDrift:
    case MovementState::FlaggedTrajectory: return trajectoryMotionAt(t).position.toCartesian(0.0f, 0.0f);
    default: return {};
  }
}

hkvVec2 SpaceShip::getOrientation(float t) {
  // Neither the stored chord nor the predictions are normalised; in an orbit the planet's orbital
  // velocity is returned as is.
  const auto storedChord = [this] { return (mPolarPosition + mPolarVelocity).toCartesian(0.0f, 0.0f) - mPosition; };
  if (t == 0.0f) return storedChord();
  switch (mMovementState) {
    case MovementState::Orbit: return mOrbitedPlanet ? mOrbitedPlanet->getOrbitalVelocity() : hkvVec2{};
    case MovementState::Drift: return storedChord();
    case MovementState::OnTrajectory:
    case MovementState::SavedDrift:
    case MovementState::FlaggedTrajectory: return chordDirection(trajectoryMotionAt(t));
    default: return {};
  }
}

}  // namespace Quill::FarlaneBase
