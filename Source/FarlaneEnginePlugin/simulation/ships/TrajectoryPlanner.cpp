/*
 * Plans a course to a moving body under a bounded acceleration. planToPlanet hands searchLeadAngle
 * a function that runs planWithLeadAngle for one lead angle: it samples arrival times, predicts
 * the target's state then, shifted by the lead angle, and asks planPhases for a course reaching it
 * with its velocity, keeping the sample whose duration best matches its arrival and narrowing the
 * window each pass. planPhases works in a space where the angle is scaled, solves the axis along
 * the target's velocity and the one across it each with an AxisProfile of constant-acceleration
 * segments, shares the budget until both take equal time, and merges them into phases.
 */
#include "simulation/ships/TrajectoryPlanner.h"

#include "framework/QuillLog.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

namespace {

constexpr float Sqrt2 = 1.41421356237f;

// Zero counts as positive.
float signOf(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

hkvVec2 scaled(const PolarCoordinate& p) {
  // Angles are multiplied by AngleScale so both components can share one acceleration budget;
  // planPhases divides the angular acceleration back at the end.
  return {p.radius, p.angle * TrajectoryPlanner::AngleScale};
}

hkvVec2 unitOrZero(const hkvVec2& v) {
  const float length = v.getLength();
  return length > 0.0f ? v * (1.0f / length) : hkvVec2{};
}

void appendAlong(Trajectory& trajectory, const AxisProfile& profile, const hkvVec2& axis) {
  for (std::size_t i = 0; i < profile.getSegmentCount(); ++i) {
    const ProfileSegment& segment = profile.getSegment(i);
    // Each segment becomes a phase pointing along the axis, with no acceleration across it.
    trajectory.mPhases.push_back({segment.duration, axis * segment.acceleration});
  }
}

// Walks both axes' segment lists side by side and emits a phase whenever either switches.
bool mergeSegments(Trajectory& trajectory, const AxisProfile& along, const hkvVec2& u,
                   const AxisProfile& cross, const hkvVec2& n) {
  // rL and rX hold what is left of each axis's current segment. E.g. along [2,3] and cross [1,4]
  // give phases 1, 1 and 3, the last once both remainders match.
  const std::size_t countL = along.getSegmentCount();
  const std::size_t countX = cross.getSegmentCount();
  std::size_t iL = 0;
  std::size_t iX = 0;
  float rL = countL > 0 ? along.getSegment(0).duration : 0.0f;
  float rX = countX > 0 ? cross.getSegment(0).duration : 0.0f;
  auto accelerationNow = [&]() {
    const float aL = iL < countL ? along.getSegment(iL).acceleration : 0.0f;
    const float aX = iX < countX ? cross.getSegment(iX).acceleration : 0.0f;
    return u * aL + n * aX;
  };
  for (;;) {
    if (rL <= 0.0f && rX <= 0.0f) return true;
    // Remainders within 0.01 count as one switch, emitted with the longer of the two.
    if (std::fabs(rL - rX) < 0.01f) {
      trajectory.mPhases.push_back({std::max(rL, rX), accelerationNow()});
      const bool moreL = iL + 1 < countL;
      const bool moreX = iX + 1 < countX;
      if (moreL && moreX) {
        rL = along.getSegment(++iL).duration;
        rX = cross.getSegment(++iX).duration;
        continue;
      }
      if (!moreL && !moreX) return true;
      // One axis is done while the other still has segments: acceptable only when the finished
      // axis' last segment was too short to matter.
      const float lastOfFinished = !moreL ? (iL < countL ? along.getSegment(iL).duration : 0.0f)
                                          : (iX < countX ? cross.getSegment(iX).duration : 0.0f);
      return lastOfFinished < 0.02f;
    }
    if (rX < rL) {
      trajectory.mPhases.push_back({rX, accelerationNow()});
      rL -= rX;
      // When the shorter axis runs out the other's remainder is not emitted; planPhases merges
      // only when the two totals differ by under 0.01.
      if (iX + 1 >= countX) return true;
      rX = cross.getSegment(++iX).duration;
    } else {
      trajectory.mPhases.push_back({rL, accelerationNow()});
      rX -= rL;
      if (iL + 1 >= countL) return true;
      rL = along.getSegment(++iL).duration;
    }
  }
}

}  // namespace

// ---- AxisProfile ----

void AxisProfile::addSegment(float duration, float acceleration) {
  // Past MaxSegments a segment is dropped but its duration still adds to the total time.
  if (mSegmentCount < MaxSegments) mSegments[mSegmentCount++] = {duration, acceleration};
  mTotalTime += duration;
}

float AxisProfile::coveredDistance() const {
  float v = mStartVelocity;
  float s = 0.0f;
  for (std::size_t i = 0; i < mSegmentCount; ++i) {
    const ProfileSegment& seg = mSegments[i];
    // Constant-acceleration kinematics per segment, e.g. from rest, 2 days at +1 then 2 at -1
    // cover 2 + 2 = 4.
    s += v * seg.duration + 0.5f * seg.acceleration * seg.duration * seg.duration;
    v += seg.acceleration * seg.duration;
  }
  return s;
}

// Accelerates at c, then at -c, covering s from vs to ve. The peak velocity is w/sqrt2, so t1 =
// (peak - vs)/c; e.g. s 4, both speeds 0, c 1 give w about 2.83 and 2 days each way. If either
// stage comes out negative, the negative peak is used.
void AxisProfile::twoStage(float s, float vs, float ve, float c) {
  const float w = std::sqrt(2.0f * c * s + vs * vs + ve * ve);
  float t1 = (Sqrt2 * w - 2.0f * vs) / (2.0f * c);
  float t2 = (Sqrt2 * w - 2.0f * ve) / (2.0f * c);
  if (std::fabs(t1) < 1e-4f) t1 = 0.0f;
  if (std::fabs(t2) < 1e-4f) t2 = 0.0f;
  if (t1 < 0.0f || t2 < 0.0f) {
    t1 = -(2.0f * vs + Sqrt2 * w) / (2.0f * c);
    t2 = -(Sqrt2 * w + 2.0f * ve) / (2.0f * c);
  }
  addSegment(t1, c);
  addSegment(t2, -c);
}

// Two equal halves at +c and -c end at the start velocity: 2 vs h + c h² = s gives h = (sqrt(s c +
// vs²) - vs)/c, e.g. s 3, vs 1, c 1 give h 1. With c negative and too little room for a real root,
// no segment is added.
void AxisProfile::symmetric(float s, float vs, float c) {
  if (s == 0.0f) return;
  if (vs != 0.0f && c != 0.0f) {
    float h;
    if (c > 0.0f) {
      h = (std::sqrt(s * c + vs * vs) - vs) / c;
    } else {
      if (!(c >= -(vs * vs) / s)) return;
      h = (vs - std::sqrt(s * c + vs * vs)) / (-c);
    }
    addSegment(h, c);
    addSegment(h, -c);
  } else if (c == 0.0f) {
    addSegment(s / vs, 0.0f);
  } else {
    // From rest each half takes sqrt(|s/c|), e.g. s 4 and c 1 give 2 days, pushing towards the
    // sign of s.
    const float h = std::sqrt(std::fabs(s / c));
    const float a = signOf(s) * std::fabs(c);
    addSegment(h, a);
    addSegment(h, -a);
  }
}

// Reaches rest on the way, then accelerates from rest to ve over m. E.g. s 10, vs 0, ve 2 and aMax
// 1 give m 2, a symmetric 8 of about 2.83 days per half, then 2 days at +1.
void AxisProfile::viaRest(float s, float vs, float ve, float aMax) {
  const float c = std::fabs(aMax);
  const float m = signOf(ve) * ve * ve / (2.0f * c);  // accelerating from rest to ve
  const float sToRest = s - m;
  if (vs != 0.0f) {
    // Start towards where the body still has to go once it has stopped: a body rushing at the
    // target too fast to stop there brakes first and comes back. Pushing towards the target
    // instead has no solution and would give the stages negative durations.
    const float beyondStop = sToRest - vs * std::fabs(vs) / (2.0f * c);
    twoStage(sToRest, vs, 0.0f, c * signOf(beyondStop));
  } else {
    symmetric(sToRest, 0.0f, c);
  }
  // The last segment lasts sqrt(2m/c), which is |ve|/c.
  if (m != 0.0f) addSegment(std::sqrt(std::fabs(2.0f * m / c)), c * signOf(m));
}

void AxisProfile::solve() {
  // Segments are recomputed only when mDirty is set; otherwise the cached ones stand.
  if (!mDirty) return;
  mDirty = false;
  mSegmentCount = 0;
  mTotalTime = 0.0f;
  float s = mDistance;
  float vs = mStartVelocity;
  const float ve = mEndVelocity;
  const float a = std::fabs(mMaxAcceleration);

  // Equal speeds: moving towards the target or at rest takes two symmetric halves, moving away
  // turns round via rest.
  if (std::fabs(vs - ve) < 1e-4f) {
    if (signOf(vs) == signOf(s) || std::fabs(vs) < 1e-5f) symmetric(s, vs, mMaxAcceleration);
    else viaRest(s, vs, ve, mMaxAcceleration);
    return;
  }
  // If changing speed takes less room than s, two stages suffice: e.g. vs 4, ve 0, a 1 need 8, so
  // s 10 fits.
  const float stopDistance = std::fabs((vs * vs - ve * ve) / (2.0f * a));
  if (stopDistance < std::fabs(s)) {
    twoStage(s, vs, ve, a * signOf(s));
    return;
  }
  // Moving the same way too fast to make the change in time: brake to rest first, subtracting the
  // ground covered, then plan via rest.
  if (signOf(vs) == signOf(ve)) {
    const float t = std::fabs(vs) / a;
    addSegment(t, -a * signOf(vs));
    s -= vs * t - 0.5f * t * t * a * signOf(vs);
    vs = 0.0f;
  }
  viaRest(s, vs, ve, mMaxAcceleration);
}

// ---- TrajectoryPlanner ----

Trajectory TrajectoryPlanner::failedPlan() {
  // PlanFailed makes isPlanned false.
  Trajectory failed;
  failed.mTotalDuration = Trajectory::PlanFailed;
  failed.mConverged = false;
  return failed;
}

float TrajectoryPlanner::planPhases(Trajectory& trajectory, float acceleration,
                                    const PolarCoordinate& targetPosition,
                                    const PolarCoordinate& targetVelocity,
                                    const PolarCoordinate& startPosition,
                                    const PolarCoordinate& startVelocity) {
  // Only phases appended from here are rescaled and summed, so a trajectory may already hold some.
  const std::size_t firstPhase = trajectory.mPhases.size();
  const hkvVec2 tp = scaled(targetPosition);
  const hkvVec2 tv = scaled(targetVelocity);
  hkvVec2 sp = scaled(startPosition);
  hkvVec2 sv = scaled(startVelocity);
  const float targetSpeed = tv.getLength();

  // Brake any motion away from the target's line of motion first.
  {
    // n is normal to the target's motion, pointing away from the side the target lies on; any
    // velocity along it is braked to zero at full acceleration and the start state advanced by
    // that phase. A resting target gives zero axes and no braking.
    const hkvVec2 u = unitOrZero(tv);
    hkvVec2 n{u.y, -u.x};
    if ((tp - sp).dot(n) > 0.0f) n = -n;
    const float h = sv.dot(n);
    if (h > 0.0f) {
      const float t = h / acceleration;
      const hkvVec2 a = n * -acceleration;
      trajectory.mPhases.push_back({t, a});
      sp += sv * t + a * (0.5f * t * t);
      sv += a * t;
    }
  }

  const hkvVec2 d = tp - sp;
  hkvVec2 u;
  hkvVec2 n;
  // u follows the target's motion and n points across it towards the target; for a resting target
  // u aims straight at it, leaving no cross distance.
  if (targetSpeed > 0.0f) {
    u = tv * (1.0f / targetSpeed);
    n = {u.y, -u.x};
    if (n.dot(d) < 0.0f) n = -n;
  } else {
    u = d * (1.0f / d.getLength());
    n = {u.y, -u.x};
  }

  AxisProfile along;
  AxisProfile cross;
  along.setStartVelocity(sv.dot(u));
  along.setEndVelocity(targetSpeed);
  along.setDistance(d.dot(u));
  cross.setStartVelocity(sv.dot(n));
  cross.setEndVelocity(0.0f);
  cross.setDistance(d.dot(n));

  bool ok = false;
  // With nothing to do across, the whole budget goes along the axis.
  if (std::fabs(cross.getDistance()) < 0.001f && std::fabs(cross.getStartVelocity()) < 0.001f) {
    along.setMaxAcceleration(acceleration);
    along.solve();
    appendAlong(trajectory, along, u);
    ok = true;
  } else {
    const float vs = along.getStartVelocity();
    const float ve = along.getEndVelocity();
    float w;
    // w is the constant acceleration that turns vs into ve over the along distance: the time is
    // 2s/(vs+ve), so vs 0, ve 2 and s 4 give 4 days and w 0.5.
    if (std::fabs(vs - ve) < 1e-5f) {
      w = (std::fabs(ve) < 1e-5f && std::fabs(along.getDistance()) >= 1e-5f) ? 0.01f : 0.0f;
    } else {
      w = std::fabs(ve - vs) / std::fabs(2.0f * along.getDistance() / (vs + ve));
    }
    // Gives the other axis what the total budget leaves, e.g. budget 1 and 0.6 used leave 0.8.
    auto crossBudget = [acceleration](float alongAcceleration) {
      const float r = alongAcceleration / acceleration;
      return std::sqrt(1.0f - r * r) * acceleration;
    };

    if (w < acceleration) {
      // When matching the target's speed leaves the cross axis the slower one, stop along the
      // axis first and start over from rest.
      along.setMaxAcceleration(w);
      cross.setMaxAcceleration(crossBudget(w));
      along.solve();
      cross.solve();
      const float tL1 = along.getTotalTime();
      const float tX1 = cross.getTotalTime();
      along.setMaxAcceleration(0.99f * along.getMaxAcceleration());
      cross.setMaxAcceleration(crossBudget(along.getMaxAcceleration()));
      along.solve();
      cross.solve();
      // The cross axis was the slower at w but gets faster when along is eased; along then stops
      // at full acceleration first and the planning restarts along from rest.
      if (tX1 > tL1 && cross.getTotalTime() < along.getTotalTime()) {
        along.setMaxAcceleration(acceleration);
        along.setEndVelocity(0.0f);
        along.solve();
        const float tL2 = along.getTotalTime();
        appendAlong(trajectory, along, u);
        along.setDistance(along.getDistance() - along.coveredDistance());
        along.setStartVelocity(0.0f);
        along.setEndVelocity(targetSpeed);
        // The stop phases have no cross acceleration, so the cross axis drifts at its start
        // velocity meanwhile.
        cross.setDistance(cross.getDistance() - cross.getStartVelocity() * tL2);
      }
    }

    // Share the budget between the axes until both take the same time.
    cross.setMaxAcceleration(0.5f * acceleration);
    along.setMaxAcceleration(crossBudget(cross.getMaxAcceleration()));
    float delta = 0.25f * acceleration;
    // Bisection on the cross share, starting at half and halving the step each round: raised while
    // along finishes no later, else lowered, kept within 0.001 and 0.999 of the budget, for at
    // most 50 rounds.
    for (int i = 0; i < 50; ++i) {
      along.solve();
      cross.solve();
      if (std::fabs(cross.getTotalTime() - along.getTotalTime()) < 0.01f) break;
      float aX = cross.getMaxAcceleration();
      aX += along.getTotalTime() <= cross.getTotalTime() ? delta : -delta;
      aX = std::max(0.001f, std::min(0.999f * acceleration, aX));
      cross.setMaxAcceleration(aX);
      along.setMaxAcceleration(crossBudget(aX));
      delta *= 0.5f;
    }
    along.solve();
    cross.solve();
    // Unequal totals leave ok false and the call returns NoPlan.
    if (std::fabs(cross.getTotalTime() - along.getTotalTime()) < 0.01f)
      ok = mergeSegments(trajectory, along, u, cross, n);
  }

  float total = 0.0f;
  for (std::size_t i = firstPhase; i < trajectory.mPhases.size(); ++i) {
    // Removes the angle scaling from every new phase, braking phase included.
    trajectory.mPhases[i].acceleration.y /= AngleScale;
    total += trajectory.mPhases[i].duration;
  }
  return ok ? total : NoPlan;
}

Trajectory TrajectoryPlanner::planWithLeadAngle(MovingSolarObject* target, float leadAngle,
                                                float acceleration, float timeOffset,
                                                const PolarCoordinate& startPosition,
                                                const PolarCoordinate& startVelocity) {
  // Arrivals are searched from 0 to 40 in 20 samples; later passes narrow round the best. E.g.
  // best at 10 with step 2 gives 8 to 12, ten samples, inset to 8.4..11.6.
  Trajectory best = failedPlan();
  float bestError = 99999.0f;
  float bestArrival = -1.0f;
  float lower = 0.0f;
  float upper = 40.0f;
  int samples = 20;
  int pass = 0;

  // One candidate for every sample: most are dropped, and its phases' storage serves them all.
  Trajectory candidate;
  while (bestError > ArrivalTolerance && pass < MaxPasses) {
    const float step = (upper - lower) / static_cast<float>(samples);
    for (int j = 0; j < samples; ++j) {
      const float arrival = lower + static_cast<float>(j) * step;
      PolarMotion state = target->getPolarPositionAndVelocity(arrival + timeOffset);
      state.position.angle += leadAngle;
      candidate.mPhases.clear();
      const float duration = planPhases(candidate, acceleration, state.position, state.velocity,
                                        startPosition, startVelocity);
      // The negated test also rejects NoPlan and NaN.
      if (!(duration < AcceptableDuration)) continue;
      const float error = std::fabs(duration - arrival);
      if (error < bestError) {
        // The failed plan best starts as differs from a fresh one only in what is set here.
        best.mPhases = candidate.mPhases;
        best.mTotalDuration = duration;
        best.mConverged = true;
        bestArrival = arrival;
        bestError = error;
        if (error < ArrivalTolerance) break;
      }
    }
    // If no sample of the first pass is acceptable, the plan fails at once; later passes keep the
    // earlier best.
    if (pass == 0 && bestArrival < 0.0f) return failedPlan();

    lower = std::max(0.0f, bestArrival - step);
    samples = std::clamp(samples / 2, 4, 10);
    upper = lower + 2.0f * step;
    const float inset = (upper - lower) / static_cast<float>(samples);
    lower += inset;
    upper -= inset;
    ++pass;
  }

  best.mStartPosition = startPosition;
  best.mStartVelocity = startVelocity;
  best.mTarget = target;
  // A traveller target also stores its id and kind so the ship's reader can re-link it.
  if (target->isSpaceShip() == MovingSolarObject::BodyKind::SolarTraveller) {
    best.mTargetTravellerId = target->getContactId();
    best.mTargetTravellerKind = target->getContactKind();
  }
  // A search that used every pass is marked not converged and given the PlanFailed duration, while
  // its phases and end position stay as found.
  best.mConverged = pass < MaxPasses;
  best.mEndPosition = best.getCartesianPositionAt(best.mTotalDuration);
  // Set when the target's own course ends before this one.
  best.mTargetEndsFirst =
      target->isTravelling() && target->getTrajectory().mTotalDuration < best.mTotalDuration;
  if (!best.mConverged) best.mTotalDuration = Trajectory::PlanFailed;
  return best;
}

Trajectory TrajectoryPlanner::planToPlanet(MovingSolarObject* target, float acceleration,
                                           float timeOffset, const PolarCoordinate& startPosition,
                                           const PolarCoordinate& startVelocity) {
  // With no target there is nothing to sample, so a failed plan returns at once.
  if (!target) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "TrajectoryPlanner: no target to plan to");
    return failedPlan();
  }
  return searchLeadAngle(
      [&](float lead) {
        return planWithLeadAngle(target, lead, acceleration, timeOffset, startPosition,
                                 startVelocity);
      },
      MaxLeadSteps);
}

}  // namespace Quill::FarlaneBase
