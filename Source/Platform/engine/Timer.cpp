/*
 * Keeps one process-wide engine clock in file-local globals, and timers that read it. AdvanceFrame
 * moves the fixed time on by one step and resamples real time. Now returns the fixed time while a
 * step is set, or else the real time from the last AdvanceFrame or Reset, so every timer updated
 * within a frame sees the same value.
 */
#include "Platform/engine/Timer.h"

#include <chrono>

namespace {
double gFixedStep = 0.0;
double gFixedNow = 0.0;
double gRealNow = 0.0;

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// A zero or negative step selects real time.
void VEngineClock::SetFixedStep(double seconds) { gFixedStep = seconds > 0.0 ? seconds : 0.0; }
double VEngineClock::GetFixedStep() { return gFixedStep; }
double VEngineClock::Now() { return gFixedStep > 0.0 ? gFixedNow : gRealNow; }
void VEngineClock::AdvanceFrame() {
  gFixedNow += gFixedStep;
  gRealNow = steadySeconds();
}
void VEngineClock::Reset() {
  gFixedNow = 0.0;
  gRealNow = steadySeconds();
}

VDefaultTimer::VDefaultTimer(bool initNow) {
  if (initNow) Init();
}

void VDefaultTimer::Init() {
  mLastSample = VEngineClock::Now();
  mTime = 0.0;
  mDifference = 0.0f;
}

void VDefaultTimer::Update() {
  const double now = VEngineClock::Now();
  double step = now - mLastSample;
  mLastSample = now;
  if (step < 0.0) step = 0.0;
  // With a limit of 0.1, a 0.5 s stall counts as 0.1.
  if (mMaxDifference > 0.0f && step > mMaxDifference) step = mMaxDifference;
  // Freezing wins over scaling. mLastSample still moves on, so time spent frozen is not counted
  // when the timer is unfrozen.
  if (mFrozen) step = 0.0;
  else if (mScaling) step *= mScale;
  mDifference = static_cast<float>(step);
  mTime += step;
}
