/*
 * Evaluates and stores planned flights: positions come from walking the phases with
 * TrajectoryWalk, and the total duration is always the sum of the phases. Saving writes every
 * phase, the target as an index among the system centre's children, the start state and any
 * traveller id; loading reads either the phase list or the older two-stages-per-axis record,
 * re-links a planet target, recomputes total duration and end position from the phases, and marks
 * the result converged.
 */
#include "simulation/ships/Trajectory.h"

#include "orvanta.pb.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/TrajectoryWalk.h"

#include <algorithm>

namespace Quill::FarlaneBase {

PolarMotion Trajectory::getPositionAndVelocity(float t) const { return TrajectoryWalk(*this, t).end(); }

hkvVec2 Trajectory::getCartesianPositionAt(float t) const {
  return getPositionAndVelocity(t).position.toCartesian(0.0f, 0.0f);
}

float Trajectory::sumOfDurations() const {
  float sum = 0.0f;
  for (const ManouverPhase& phase : mPhases) sum += phase.duration;
  return sum;
}

const char* Trajectory::whyNotFlyable() const {
  if (mPhases.empty()) return "it has no phases";
  // The negated test also refuses a NaN total.
  if (!(mTotalDuration > 0.0f)) return "its phases take no time";
  return "";
}

namespace {

// A leftover shorter than this counts as both axes switching together.
constexpr float SwitchTolerance = 1e-5f;

void writePolar(OrvantaPB::PolarCoordinate& out, const PolarCoordinate& p) {
  out.set_radius(p.radius);
  out.set_angle(p.angle);
}

PolarCoordinate readPolar(const OrvantaPB::PolarCoordinate& in) {
  return {in.radius(), in.angle()};
}

// The older record kept each axis as two constant-acceleration stages; both axes switch once
// and end together, so they merge into two or three phases.
void appendOlderLayout(std::vector<ManouverPhase>& phases, const OrvantaPB::Trajectory& in) {
  const float r1 = in.radial_duration_1();
  const float r2 = in.radial_duration_2();
  const float ar1 = in.radial_acceleration_1();
  const float ar2 = in.radial_acceleration_2();
  const float a1 = in.angular_duration_1();
  const float a2 = in.angular_duration_2();
  const float aa1 = in.angular_acceleration_1();
  const float aa2 = in.angular_acceleration_2();
  // E.g. r1 3 and a1 2 give phases 2 at (ar1,aa1), 1 at (ar1,aa2), then r2 at (ar2,aa2).
  const float first = std::min(r1, a1);
  phases.push_back({first, {ar1, aa1}});
  if (r1 - first >= SwitchTolerance) {
    phases.push_back({r1 - first, {ar1, aa2}});
    phases.push_back({r2, {ar2, aa2}});
  } else if (a1 - first >= SwitchTolerance) {
    phases.push_back({a1 - first, {ar2, aa1}});
    phases.push_back({a2, {ar2, aa2}});
  } else {
    // Both axes switched together; the second stage takes a2, the axes being taken to end
    // together.
    phases.push_back({a2, {ar2, aa2}});
  }
}

}  // namespace

std::int32_t Trajectory::getTargetPlanetIndex() const {
  if (!mTarget || mTarget->isSpaceShip() != MovingSolarObject::BodyKind::PlanetaryObject) return -1;
  return static_cast<const PlanetaryObject*>(mTarget)->getIndex();
}

void Trajectory::save(OrvantaPB::Trajectory& out) const {
  for (const ManouverPhase& phase : mPhases) {
    OrvantaPB::ManouverPhase* m = out.add_phases();
    m->mutable_acceleration()->set_x(phase.acceleration.x);
    m->mutable_acceleration()->set_y(phase.acceleration.y);
    m->set_duration(phase.duration);
  }
  out.set_target_planet(getTargetPlanetIndex());
  out.set_start_time(mStartTime);
  writePolar(*out.mutable_start_position(), mStartPosition);
  writePolar(*out.mutable_start_velocity(), mStartVelocity);
  out.set_target_traveller_id(mTargetTravellerId);
  // The kind is written only beside a real id; a load without it reads -1.
  if (mTargetTravellerId != 0 && mTargetTravellerKind >= 0) out.set_target_traveller_kind(mTargetTravellerKind);
}

void Trajectory::load(const OrvantaPB::Trajectory& in, const PlanetaryObject* centre) {
  mPhases.clear();
  // Only the older record carries this field, which chooses the layout.
  if (in.has_angular_acceleration_1()) {
    appendOlderLayout(mPhases, in);
  } else {
    for (const OrvantaPB::ManouverPhase& m : in.phases())
      mPhases.push_back({m.duration(), {m.acceleration().x(), m.acceleration().y()}});
  }
  mTarget = nullptr;
  // A negative index, written for no target or a ship target, leaves the target null.
  if (in.target_planet() >= 0 && centre)
    mTarget = centre->getChild(static_cast<std::size_t>(in.target_planet()));
  mStartTime = in.start_time();
  mStartPosition = readPolar(in.start_position());
  mStartVelocity = readPolar(in.start_velocity());
  // The total is set before the end position, which is evaluated at that total.
  mTotalDuration = sumOfDurations();
  mEndPosition = getCartesianPositionAt(mTotalDuration);
  mConverged = true;
  // Without a stored id the object keeps the id it already held.
  if (in.has_target_traveller_id()) mTargetTravellerId = in.target_traveller_id();
  mTargetTravellerKind = in.has_target_traveller_kind() ? in.target_traveller_kind() : -1;
}

}  // namespace Quill::FarlaneBase
