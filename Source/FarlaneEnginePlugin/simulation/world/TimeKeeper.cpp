/*
 * Runs the game clock. update turns a frame's real seconds into game days and cuts them at each
 * boundary that falls due, using advance to move time and raiseDueBoundaries to announce it. It
 * then raises the per-frame signals. Each countdown is recomputed from mGameTime and the count of
 * boundaries passed, so setGameTime only has to rebuild those counts.
 */
#include "simulation/world/TimeKeeper.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

// A static that is not const, shared by all TimeKeepers; syncCountdowns, setGameTime and the shift
// index read its current value, while mShiftCountdown's initial 0.25 is fixed.
double TimeKeeper::ShiftLength = 0.25;

TimeKeeper::TimeKeeper() { mUpdateCallback.bind<&TimeKeeper::update>(this); }

// Real seconds times speed over 86400: one real second at speed 3600 is 3600 / 86400 = 1/24 day,
// one hour.
long double TimeKeeper::gameDaysOf(float realSeconds, float speed) {
  return static_cast<long double>(realSeconds) * static_cast<long double>(speed) /
         static_cast<long double>(DayLengthSeconds);
}

double TimeKeeper::getTimeToNextEvent() const {
  return std::min({mTenMinutesCountdown, mShiftCountdown, mGameTimeCountdown, mDayCountdown,
                   mHourCountdown});
}

void TimeKeeper::advance(double days) {
  mGameTimeCountdown -= days;
  mGameTime += days;
  syncCountdowns();
}

void TimeKeeper::syncCountdowns() {
  // Time left to the next boundary after `passed` of them: at time 1.6 with 38 hours passed, the
  // hour countdown is 39/24 - 1.6 = 0.025 days.
  const auto next = [this](std::int64_t passed, double length) {
    return static_cast<double>(passed + 1) * length - mGameTime;
  };
  mHourCountdown = next(mHoursPassed, HourLength);
  mDayCountdown = next(mDaysPassed, DayLength);
  mTenMinutesCountdown = next(mTenMinutesPassed, TenMinutesLength);
  mShiftCountdown = next(mShiftsPassed, ShiftLength);
}

void TimeKeeper::raiseDueBoundaries() {
  // Boundaries sharing an instant are raised in this order; listeners rely on it.
  if (mShiftCountdown <= 0.0) {
    // Index of the shift within the day, 0 to 3: at time 0.5, floor(0.5001 / 0.25) = 2, and fmod
    // by 4 keeps 2.
    const double shift = std::fmod(std::floor((mGameTime + ShiftIndexGuard) / ShiftLength), 4.0);
    mShiftChangedSignal.emit(static_cast<std::int32_t>(shift), mGameTime);
    ++mShiftsPassed;
    syncCountdowns();
  }
  if (mTenMinutesCountdown <= 0.0) {
    mTenMinutesSignal.emit(mGameTime);
    ++mTenMinutesPassed;
    syncCountdowns();
  }
  if (mHourCountdown <= 0.0) {
    mHourSignal.emit(mGameTime);
    ++mHoursPassed;
    syncCountdowns();
  }
  if (mDayCountdown <= 0.0) {
    mDaySignal.emit(mGameTime);
    ++mDaysPassed;
    syncCountdowns();
  }
  if (mGameTimeCountdown <= 0.0) {
    mGameTimeSignal.emit(mGameTime);
    // Adds one step instead of setting it, so the countdown stays tied to step boundaries inside a
    // long frame.
    mGameTimeCountdown += GameTimeStep;
  }
}

void TimeKeeper::update(float realSeconds) {
  const double startTime = mGameTime;

  // Whoever connects while this runs has asked too late and must connect again.
  mNextUpdateSignal.emit();
  mNextUpdateSignal.disconnectAll();

  const long double frameDays = gameDaysOf(realSeconds, mSpeed);
  double remaining = static_cast<double>(frameDays);
  double step = getTimeToNextEvent();
  // Strictly greater: a boundary landing exactly at the frame's end is not raised now; its
  // countdown is left at zero, and the next frame with any time raises it first.
  while (remaining > step) {
    advance(step);
    remaining -= step;
    raiseDueBoundaries();
    step = getTimeToNextEvent();
  }
  advance(remaining);

  // Every frame restarts the game-time countdown; a frame shorter than one step still raises the
  // game-time signal once.
  mGameTimeCountdown = GameTimeStep;
  if (frameDays < static_cast<long double>(GameTimeStep)) mGameTimeSignal.emit(mGameTime);
  mGameDeltaSignal.emit(static_cast<float>(mGameTime - startTime));
  mRealTimeSignal.emit(realSeconds);
  mLateRealTimeSignal.emit(realSeconds);
}

void TimeKeeper::setGameTime(double time) {
  mGameTime = time;
  // Counts the whole boundaries up to the time: 1.6 days gives 38 hours, 1 day and 6 shifts.
  const auto passed = [time](double length) { return static_cast<std::int64_t>(std::floor(time / length)); };
  mHoursPassed = passed(HourLength);
  mDaysPassed = passed(DayLength);
  mTenMinutesPassed = passed(TenMinutesLength);
  mShiftsPassed = passed(ShiftLength);
  syncCountdowns();
  // Zero makes the first update with any step announce the loaded time at once.
  mGameTimeCountdown = 0.0;
}

}  // namespace Quill::FarlaneBase
