#pragma once
// Plans flights to moving targets in the polar plane: radius and angle are treated as two
// independent axes (the angle scaled up while planning so both have comparable magnitudes), and
// the flight is a list of phases of constant acceleration within a given acceleration budget.
// Stateless: every call builds its result from its arguments.

#include "framework/QuillLog.h"
#include "simulation/ships/MovingSolarObject.h"
#include "simulation/ships/Trajectory.h"

#include <array>
#include <cstddef>

namespace Quill::FarlaneBase {

struct ProfileSegment {
  float duration = 0.0f;
  float acceleration = 0.0f;
};

// Time-optimal bang-bang motion along one axis from a start to an end velocity over a distance.
class AxisProfile {
public:
  static constexpr std::size_t MaxSegments = 4;

  void setStartVelocity(float v) { assign(mStartVelocity, v); }
  void setEndVelocity(float v) { assign(mEndVelocity, v); }
  void setDistance(float s) { assign(mDistance, s); }
  void setMaxAcceleration(float a) { assign(mMaxAcceleration, a); }

  float getStartVelocity() const { return mStartVelocity; }
  float getEndVelocity() const { return mEndVelocity; }
  float getDistance() const { return mDistance; }
  float getMaxAcceleration() const { return mMaxAcceleration; }

  // Solves only when an input changed since the last solve.
  void solve();
  bool isDirty() const { return mDirty; }
  float getTotalTime() const { return mTotalTime; }
  std::size_t getSegmentCount() const { return mSegmentCount; }
  const ProfileSegment& getSegment(std::size_t i) const { return mSegments[i]; }
  // Distance the solved profile covers from its start velocity.
  float coveredDistance() const;

private:
  void assign(float& member, float value) {
    if (member != value) {
      member = value;
      mDirty = true;
    }
  }
  void addSegment(float duration, float acceleration);
  void twoStage(float s, float vs, float ve, float c);
  void symmetric(float s, float vs, float c);
  void viaRest(float s, float vs, float ve, float aMax);

  bool mDirty = true;
  float mStartVelocity = 0.0f;
  float mEndVelocity = 0.0f;
  float mDistance = 0.0f;
  float mMaxAcceleration = 0.0f;
  float mTotalTime = 0.0f;
  std::array<ProfileSegment, MaxSegments> mSegments{};
  std::size_t mSegmentCount = 0;
};

class TrajectoryPlanner {
public:
  static constexpr float NoPlan = 999999.0f;
  static constexpr float AngleScale = 10000.0f;
  static constexpr float AcceptableDuration = 99.0f;
  static constexpr float ArrivalTolerance = 0.1f;
  static constexpr int MaxPasses = 10;
  // The lead-angle search steps one extra revolution at a time; a target that keeps getting
  // cheaper that far out is not a plan worth flying.
  static constexpr int MaxLeadSteps = 32;

  static Trajectory planToPlanet(MovingSolarObject* target, float acceleration, float timeOffset,
                                 const PolarCoordinate& startPosition,
                                 const PolarCoordinate& startVelocity);
  static Trajectory planWithLeadAngle(MovingSolarObject* target, float leadAngle,
                                      float acceleration, float timeOffset,
                                      const PolarCoordinate& startPosition,
                                      const PolarCoordinate& startVelocity);
  static float planPhases(Trajectory& trajectory, float acceleration,
                          const PolarCoordinate& targetPosition,
                          const PolarCoordinate& targetVelocity,
                          const PolarCoordinate& startPosition,
                          const PolarCoordinate& startVelocity);

  // The lead-angle search over any planner of one lead angle (plan(lead) -> Trajectory). Ends at
  // the first plan that takes longer than the best; when maxSteps further revolutions pass
  // without one, the search has failed and the result says so.
  template <class PlanFn> static Trajectory searchLeadAngle(PlanFn&& plan, int maxSteps);

  static Trajectory failedPlan();
};

template <class PlanFn> Trajectory TrajectoryPlanner::searchLeadAngle(PlanFn&& plan, int maxSteps) {
  constexpr float turn = 6.283185307179586f;
  Trajectory plain = plan(0.0f);
  Trajectory plus = plan(turn);
  Trajectory minus = plan(-turn);
  if (plus.mTotalDuration >= plain.mTotalDuration &&
      plain.mTotalDuration <= minus.mTotalDuration)
    return plain;

  const bool plusBetter = plus.mTotalDuration < minus.mTotalDuration;
  Trajectory best = plusBetter ? std::move(plus) : std::move(minus);
  const float step = plusBetter ? turn : -turn;
  for (int k = 2; k < 2 + maxSteps; ++k) {
    Trajectory next = plan(static_cast<float>(k) * step);
    if (next.mTotalDuration > best.mTotalDuration) return best;
    best = std::move(next);
  }
  QuillBase::quillLog(QuillBase::LogLevel::Warning,
                      "TrajectoryPlanner: lead-angle search still improving after %d turns", maxSteps);
  return failedPlan();
}

}  // namespace Quill::FarlaneBase
