// The player's side of a flight: starting it, the piloting work it needs, re-planning while the
// crew's piloting falls behind or runs ahead, docking and departure, and their save fields.

#include "orvanta.pb.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/world/Player.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

namespace {

using MovementState = PlayerShip::MovementState;
// A flight's piloting work is planned with a small margin below the crew's average.
constexpr float RequiredWorkShare = 0.9f;
// Unless the crew changes course, a re-plan waits until the projection is off by half a day's work.
constexpr float ReplanTolerance = 0.5f;
// Even the worst piloting keeps this share of the ship's acceleration.
constexpr float MinimumPilotingEfficiency = 0.3f;
constexpr float PilotingEfficiencyRange = 0.7f;
constexpr float AskTheCrew = -1.0f;
// A pursuit's plan meets its traveller within the planner's arrival tolerance; a flight whose end
// lies on the traveller's path within this many days of its arrival still meets it.
constexpr float MeetingSlackDays = 0.25f;
constexpr int MeetingSamples = 10;  // steps the path is walked in

bool isPlanetTarget(MovingSolarObject* target) {
  return target && target->isSpaceShip() == MovingSolarObject::BodyKind::PlanetaryObject;
}

}  // namespace

void Player::initFlight() {
  mTrajectoryFinishedCallback.bind<&Player::onTrajectoryFinished>(this);
  mOrbitEnteredCallback.bind<&Player::onOrbitEntered>(this);
  mOrbitLeftCallback.bind<&Player::onOrbitLeft>(this);
  mTrajectoryFinishedCallback.connect(mShip.trajectoryEndSignal());
}

void Player::connectShipOrbitSignals() {
  mOrbitEnteredCallback.connect(mShip.orbitEnteredSignal());
  mOrbitLeftCallback.connect(mShip.orbitLeftSignal());
}

float Player::pilotingSkillAverage() const { return mFlightCrew.taskSkillAverage(PilotingSkill); }

float Player::pilotingEfficiencyFor(float skill) const {
  const float s = skill == AskTheCrew ? pilotingSkillAverage() : skill;
  return std::clamp(s * PilotingEfficiencyRange + MinimumPilotingEfficiency, 0.0f, 1.0f);
}

void Player::startFlight(bool flag, const Trajectory& trajectory) {
  mShip.startTrajectory(trajectory, flag);
  const float average = pilotingSkillAverage();
  mPilotingEfficiency = pilotingEfficiencyFor(AskTheCrew);
  mDestinationTraveller = nullptr;
  mShip.setPilotingWork(0.0f);
  mRequiredPilotingWork = trajectory.mTotalDuration * average * RequiredWorkShare;
  const Trajectory& flown = mShip.getTrajectory();
  if (flown.mTargetTravellerId != 0) mDestinationTraveller = mWorld.findSolarTraveller(flown.mTargetTravellerId, flown.mTargetTravellerKind);
}

void Player::checkTrajectoryOnShift() {
  if (mShip.getMovementState() == MovementState::OnTrajectory) checkCurrentTrajectory();
}

void Player::checkCurrentTrajectory() {
  Trajectory& current = mShip.getTrajectory();
  if (!current.mConverged || !current.mTarget) return;
  MovingSolarObject* target = current.mTarget;
  if (isPlanetTarget(target)) {
    const float duration = current.mTotalDuration;
    if (duration <= 0.0f) return;  // an arrival without a flight needs no piloting
    const float rate = mRequiredPilotingWork / duration;
    const auto left = std::max(0.0f, static_cast<float>(static_cast<double>(duration) + current.mStartTime -
                                                        mShip.getShipTime()));
    const float projected = mShip.getPilotingWork() + left * rate;
    const auto remaining =
        static_cast<float>(current.mStartTime + static_cast<double>(duration) - mWorld.gameTime());
    if (remaining <= ReplanCutoffDays) return;
    if (std::fabs(projected - mRequiredPilotingWork) <= rate * ReplanTolerance) return;
    const float share = projected / duration;
    const float efficiency = pilotingEfficiencyFor(share);
    const Trajectory plan = mShip.calculateTrajectoryToPlanet(target, efficiency, 0.0f);
    // A plan the planner could not close never replaces a flight that is under way.
    if (!plan.mConverged) return;
    if (efficiency < mPilotingEfficiency) {
      // Re-planned from the moving ship, a slightly slower crew can be handed a far longer route;
      // falling behind may stretch the trip only as far as the lost efficiency explains.
      if (plan.mTotalDuration > remaining * mPilotingEfficiency / efficiency) return;
    } else if (plan.mTotalDuration >= remaining) {
      return;
    }
    mPilotingEfficiency = efficiency;
    Trajectory& replanned = mShip.recalculateTrajectory(efficiency);
    mRequiredPilotingWork = replanned.mTotalDuration * share;
    mShip.setPilotingWork(0.0f);
    mTrajectoryChangedSignal.emit(&replanned);
    return;
  }
  // A traveller that is itself coming for the ship (a pirate's pursuit) meets it wherever the flight
  // goes: following each of its re-plans, as it follows each of the flight's, neither ever arrives.
  const Trajectory& course = target->getTrajectory();
  if (course.mTarget && course.mTarget == dynamic_cast<MovingSolarObject*>(&mShip)) return;
  // A course the traveller was foreseen to take keeps the flight; what nobody foresaw (a new route,
  // a purchase that failed) is followed with a fresh plan.
  if (flightMeetsTarget(current)) return;
  const Trajectory plan = mShip.calculateTrajectoryToPlanet(target, pilotingEfficiencyFor(AskTheCrew), 0.0f);
  if (!plan.mConverged) return;
  startFlight(false, plan);
  mTrajectoryChangedSignal.emit(&plan);
}

bool Player::flightMeetsTarget(const Trajectory& flight) {
  const auto left = static_cast<float>(flight.mStartTime + static_cast<double>(flight.mTotalDuration) - mShip.getShipTime());
  if (left <= 0.0f) return true;
  MovingSolarObject* target = flight.mTarget;
  // The end may lie between two steps of the walk. A target slowing into an orbit covers little
  // ground: how far it gets over the window says nothing of how near the end lies to its path.
  // Where it was before now counts as well: a plan may close on a point it has already passed.
  const float first = left - MeetingSlackDays;
  const float step = 2.0f * MeetingSlackDays / static_cast<float>(MeetingSamples);
  hkvVec2 previous = target->getPosition(first);
  float nearest = (previous - flight.mEndPosition).getLength();
  float longestStep = 0.0f;
  for (int i = 1; i <= MeetingSamples; ++i) {
    const hkvVec2 at = target->getPosition(first + step * static_cast<float>(i));
    nearest = std::min(nearest, (at - flight.mEndPosition).getLength());
    longestStep = std::max(longestStep, (at - previous).getLength());
    previous = at;
  }
  return nearest <= longestStep;
}

void Player::onOrbitEntered(PlanetaryObject*) {
  setTaskEnvironment(TaskEnvironments::SpaceStation);
  setPassengerState(PassengerStates::AtStation);
}

// A slot that stored a fight begun on arrival continues docked there, the crew and the
// passengers as the arrival left them.
void Player::returnFromStoredFight() {
  auto* ship = dynamic_cast<SpaceShip*>(&mShip);
  if (!ship || !ship->returnFromStoredFight()) return;
  mTaskEnvironment = TaskEnvironments::SpaceStation;
  mStationMoodModifier.setFactor(1.0f);
  mPassengerState = PassengerStates::AtStation;
}

// The player's ship only: the other ships' owners give a course of theirs that ends a new one.
void Player::driftOffUnflyableCourse() {
  if (auto* ship = dynamic_cast<SpaceShip*>(&mShip)) ship->driftOffUnflyableCourse();
}

void Player::onOrbitLeft(PlanetaryObject*, PlanetaryObject*) {
  setTaskEnvironment(TaskEnvironments::SpaceFlight);
  setPassengerState(PassengerStates::Travelling);
}

void Player::onTrajectoryFinished(Trajectory*) {
  if (mDestinationTraveller) mTravellerReachedSignal.emit(mDestinationTraveller);
  mDestinationTraveller = nullptr;
}

SolarTraveller* Player::getDestinationTraveller() {
  const std::uint32_t id = mShip.getTrajectory().mTargetTravellerId;
  // A ship docked, drifting or in a fight since pursues nobody, whatever it pursued before.
  if (id == 0)
    mDestinationTraveller = nullptr;
  else if (!mDestinationTraveller)
    mDestinationTraveller = mWorld.findSolarTraveller(id, mShip.getTrajectory().mTargetTravellerKind);
  return mDestinationTraveller;
}

void Player::relinkPursuedTraveller() {
  Trajectory& flight = mShip.getTrajectory();
  if (flight.mTargetTravellerId == 0) return;
  // The ship was loaded before the travellers had their captains: it found nobody by the id then.
  SolarTraveller* traveller = mWorld.findSolarTraveller(flight.mTargetTravellerId, flight.mTargetTravellerKind);
  if (!traveller && isPlanetTarget(flight.mTarget)) {
    // An id that names nobody pursues nobody: the course goes on to the planet it names.
    flight.mTargetTravellerId = 0;
    mDestinationTraveller = nullptr;
    return;
  }
  flight.mTarget = traveller;
  mDestinationTraveller = traveller;
}

bool Player::checkTravelRequirements(std::vector<std::int32_t>* missing) const {
  bool ok = true;
  const auto miss = [&](TravelRequirement::Enum reason) {
    ok = false;
    if (missing) missing->push_back(reason);
  };
  if (!mShip.hasIntactRoomOfType(CellFlag::Cockpit)) miss(TravelRequirement::Cockpit);
  if (!mShip.hasIntactRoomOfType(CellFlag::Engine)) miss(TravelRequirement::Engine);
  if (!mFlightCrew.pilotOnShiftPlan()) miss(TravelRequirement::Pilot);
  return ok;
}

bool Player::triggerSpaceFight() {
  const std::int32_t state = mShip.getMovementState();
  // Only under way may a pirate attack.
  if (state != MovementState::OnTrajectory && state != MovementState::Drift && state != MovementState::FlaggedTrajectory)
    return false;
  mPirateSpawnSignal.emit();
  return true;
}

void Player::saveFlight(OrvantaPB::Player& message) const {
  mShip.save(*message.mutable_ship());
  message.set_piloting_efficiency(mPilotingEfficiency);
  message.set_required_piloting_work(mRequiredPilotingWork);
  message.set_piloting_work_done(mShip.getPilotingWork());
}

void Player::loadFlightFields(const OrvantaPB::Player& message) {
  if (message.has_piloting_efficiency()) mPilotingEfficiency = message.piloting_efficiency();
  // Older saves kept no requirement: the crew's present piloting sets it, without the margin.
  mRequiredPilotingWork = message.has_required_piloting_work()
                              ? message.required_piloting_work()
                              : mShip.getTrajectory().mTotalDuration * pilotingSkillAverage();
  // Without the work done, the next shift's check would find the crew behind and slow the flight.
  mShip.setPilotingWork(message.piloting_work_done());
}

}  // namespace Quill::FarlaneBase
