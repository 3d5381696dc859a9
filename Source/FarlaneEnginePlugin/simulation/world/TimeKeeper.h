#pragma once
// The game clock of one world: turns the real time of each frame into game days and announces
// the passing of time. A long frame is cut at every due boundary, so boundary listeners always see
// the exact boundary time and never miss one.

#include "framework/Signal.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class TimeKeeper {
public:
  using FloatSignal = QuillBase::Signal<void (*)(float)>;
  using TimeSignal = QuillBase::Signal<void (*)(double)>;
  using ShiftSignal = QuillBase::Signal<void (*)(std::int32_t, double)>;
  using PlainSignal = QuillBase::Signal<void (*)()>;
  using UpdateCallback = QuillBase::Callback<void (*)(float)>;

  static constexpr double DayLengthSeconds = 86400.0;
  static constexpr double HourLength = 1.0 / 24.0;
  static constexpr double GameTimeStep = 1.0 / 48.0;
  static constexpr double TenMinutesLength = 1.0 / 144.0;
  static constexpr double DayLength = 1.0;
  // Nudges a time that sits on a quarter-day boundary into the new shift (single-precision value).
  static constexpr double ShiftIndexGuard = static_cast<double>(0.0001f);
  static double ShiftLength;

  TimeKeeper();
  ~TimeKeeper() = default;
  TimeKeeper(const TimeKeeper&) = delete;
  TimeKeeper& operator=(const TimeKeeper&) = delete;

  void update(float realSeconds);
  void setGameTime(double time);
  double getGameTime() const { return mGameTime; }
  double getTimeToNextEvent() const;
  void advance(double days);

  // Declaration order is destruction order in reverse: the callback goes before the signals.
  FloatSignal mRealTimeSignal;
  FloatSignal mLateRealTimeSignal;
  TimeSignal mGameTimeSignal;
  FloatSignal mGameDeltaSignal;
  FloatSignal mSpaceFightStepSignal;  // raised by the fight arena's fixed step, never by the clock
  TimeSignal mHourSignal;
  TimeSignal mDaySignal;
  TimeSignal mTenMinutesSignal;
  ShiftSignal mShiftChangedSignal;
  PlainSignal mNextUpdateSignal;  // one-shot: emptied after every raise

  UpdateCallback mUpdateCallback{0};

  double mGameTime = 0.0;
  double mHourCountdown = HourLength;
  double mDayCountdown = DayLength;
  double mGameTimeCountdown = GameTimeStep;
  double mTenMinutesCountdown = TenMinutesLength;
  double mShiftCountdown = 0.25;
  float mSpeed = 1.0f;  // game seconds per real second; 0 while paused

private:
  static long double gameDaysOf(float realSeconds, float speed);
  void raiseDueBoundaries();
  // Each countdown runs to the next multiple of its length, found from the count of boundaries
  // passed: a clock set to a saved time keeps the same hours as the clock that ran there.
  void syncCountdowns();

  std::int64_t mHoursPassed = 0;
  std::int64_t mDaysPassed = 0;
  std::int64_t mTenMinutesPassed = 0;
  std::int64_t mShiftsPassed = 0;
};

}  // namespace Quill::FarlaneBase
