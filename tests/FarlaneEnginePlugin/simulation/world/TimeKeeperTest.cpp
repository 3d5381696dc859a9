/*
 * Tests a game clock that turns real seconds into game days, at mSpeed game seconds per real
 * second over a day of DayLengthSeconds (86400). As it advances it raises boundary signals for
 * each ten minutes, hour, quarter-day shift and day, and per-frame signals for game time, delta,
 * real time and late real time. mNextUpdateSignal is one-shot. ClockLog subscribes to every signal
 * and appends each raise to one ordered event list, so tests can check counts, times and the order
 * in which a frame raises them.
 */
#include "simulation/world/TimeKeeper.h"

#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using Quill::FarlaneBase::TimeKeeper;
using OrvantaTest::SignalRecorder;
using Quill::QuillBase::Callback;

namespace {

// One recorded raise. For float signals, time holds the float value, not a game time. shift stays
// -1 for everything except shift events.
struct Event {
  std::string name;
  double time = 0.0;
  int shift = -1;
};

// Records every signal of one clock in the order they are raised.
struct ClockLog {
  // The recorders connect in the initializer list, while events and lastDelta are declared before
  // them. So the list exists before any recorder can push to it, and it is destroyed only after
  // every recorder is gone.
  explicit ClockLog(TimeKeeper& clock)
      : shift(clock.mShiftChangedSignal, [this](std::int32_t index, double t) { events.push_back({"shift", t, index}); }),
        tenMinutes(clock.mTenMinutesSignal, at("ten")),
        hour(clock.mHourSignal, at("hour")),
        day(clock.mDaySignal, at("day")),
        gameTime(clock.mGameTimeSignal, at("game")),
        delta(clock.mGameDeltaSignal,
              [this](float d) {
                events.push_back({"delta", d});
                lastDelta = d;
              }),
        real(clock.mRealTimeSignal, amount("real")),
        lateReal(clock.mLateRealTimeSignal, amount("late")),
        next(clock.mNextUpdateSignal, [this] { events.push_back({"next", 0.0}); }) {}

  // The lambda keeps the raw name pointer, which is only sound for string literals. It is copied
  // into a std::string at each raise.
  std::function<void(double)> at(const char* name) {
    return [this, name](double t) { events.push_back({name, t}); };
  }
  std::function<void(float)> amount(const char* name) {
    return [this, name](float s) { events.push_back({name, s}); };
  }

  int count(const std::string& name) const {
    int n = 0;
    for (const Event& e : events) n += e.name == name;
    return n;
  }
  // The pointers point into events and go stale once events grows or is cleared. Read them before
  // the next update.
  std::vector<const Event*> all(const std::string& name) const {
    std::vector<const Event*> out;
    for (const Event& e : events)
      if (e.name == name) out.push_back(&e);
    return out;
  }

  std::vector<Event> events;
  float lastDelta = -1.0f;
  SignalRecorder<std::int32_t, double> shift;
  SignalRecorder<double> tenMinutes, hour, day, gameTime;
  SignalRecorder<float> delta, real, lateReal;
  SignalRecorder<> next;
};

// One real second advances the clock by `days` game days.
void setDaysPerSecond(TimeKeeper& clock, double days) {
  // For example, 0.001 days gives a speed of 86.4, so a 1-second update advances 0.001 days.
  clock.mSpeed = static_cast<float>(days * TimeKeeper::DayLengthSeconds);
}

}  // namespace

TEST(TimeKeeper, StartsAtZeroWithFullCountdowns) {
  TimeKeeper clock;
  EXPECT_EQ(clock.getGameTime(), 0.0);
  // 1/144 day is ten minutes, the first countdown to end.
  EXPECT_DOUBLE_EQ(clock.getTimeToNextEvent(), 1.0 / 144.0);
  EXPECT_EQ(clock.mSpeed, 1.0f);
  // Compared bit for bit, not approximately.
  EXPECT_EQ(TimeKeeper::ShiftIndexGuard, 9.999999747378752e-05);
}

TEST(TimeKeeper, SmallStepsHitEachBoundaryAndTickOncePerFrame) {
  TimeKeeper clock;
  ClockLog log(clock);
  // Fifty 1-second frames cover 0.05 days. That holds 0.05 × 144 = 7.2, so seven ten-minute marks,
  // and one hour mark at 1/24 ≈ 0.0417.
  setDaysPerSecond(clock, 0.001);
  for (int frame = 0; frame < 50; ++frame) clock.update(1.0f);

  EXPECT_EQ(log.count("game"), 50);
  ASSERT_GE(log.count("ten"), 1);
  EXPECT_NEAR(log.all("ten")[0]->time, 1.0 / 144.0, 1e-12);
  ASSERT_EQ(log.count("hour"), 1);
  EXPECT_NEAR(log.all("hour")[0]->time, 1.0 / 24.0, 1e-12);
  EXPECT_EQ(log.count("ten"), 7);  // 0.05 days hold seven ten-minute marks
  EXPECT_EQ(log.count("delta"), 50);
  EXPECT_EQ(log.count("next"), 1);  // one-shot: dropped after the first update
}

// One frame spans just over a day. So every boundary, up to and including 1.0, falls strictly
// inside it.
TEST(TimeKeeper, LongFrameIsCutAtEveryBoundaryInOrder) {
  TimeKeeper clock;
  ClockLog log(clock);
  setDaysPerSecond(clock, 1.0 + 1e-4);
  clock.update(1.0f);

  EXPECT_EQ(log.count("shift"), 4);
  EXPECT_EQ(log.count("ten"), 144);
  EXPECT_EQ(log.count("hour"), 24);
  EXPECT_EQ(log.count("day"), 1);
  // Half-hour game-time ticks at k/48 for k = 1..48 all lie below 1.0001, giving 48.
  EXPECT_EQ(log.count("game"), 48);  // none at the end: the frame was long
  std::vector<int> shifts;
  for (const Event* e : log.all("shift")) shifts.push_back(e->shift);
  // The shift index at t is t × 4 modulo 4: 0.25 → 1, 0.5 → 2, 0.75 → 3, 1.0 → 0.
  EXPECT_EQ(shifts, (std::vector<int>{1, 2, 3, 0}));

  // Boundaries of one instant in the order shift, ten minutes, hour, day. The game-time update
  // of that instant may fall a rounding step before or after the hour, as the countdowns drift.
  auto boundariesAt = [&log](double t) {
    std::vector<std::string> names;
    for (const Event& e : log.events)
      if ((e.name == "shift" || e.name == "ten" || e.name == "hour" || e.name == "day") &&
          std::abs(e.time - t) < 1e-9)
        names.push_back(e.name);
    return names;
  };
  EXPECT_EQ(boundariesAt(0.25), (std::vector<std::string>{"shift", "ten", "hour"}));
  EXPECT_EQ(boundariesAt(1.0), (std::vector<std::string>{"shift", "ten", "hour", "day"}));

  // The frame ends with the per-frame signals in their order.
  ASSERT_GE(log.events.size(), 3u);
  const std::size_t n = log.events.size();
  EXPECT_EQ(log.events[n - 3].name, "delta");
  EXPECT_EQ(log.events[n - 2].name, "real");
  EXPECT_EQ(log.events[n - 1].name, "late");
  EXPECT_EQ(log.events.front().name, "next");
}

// Going by these cases, a frame shorter than 1/48 day raises one tick at its end. A longer frame
// raises one at each half-hour mark strictly inside it. A mark exactly at the frame end waits for
// the next frame.
TEST(TimeKeeper, GameTimeTickAroundHalfHourFrames) {
  struct Case {
    double frameDays;
    int expectedTicks;
  };
  // Exactly 1/48 day raises no tick at all; slightly above raises the one inside the loop.
  for (const Case& c : {Case{1.0 / 48.0, 0}, Case{1.0 / 48.0 + 1e-6, 1}, Case{0.02, 1}}) {
    TimeKeeper clock;
    ClockLog log(clock);
    clock.mSpeed = static_cast<float>(c.frameDays * TimeKeeper::DayLengthSeconds);
    clock.update(1.0f);
    EXPECT_EQ(log.count("game"), c.expectedTicks) << c.frameDays;
  }
}

TEST(TimeKeeper, BoundaryAtFrameEndComesWithNextFrame) {
  TimeKeeper clock;
  ClockLog log(clock);
  // 600 game seconds is one ten-minute mark. It ends the frame exactly, so it is not raised yet.
  clock.mSpeed = 600.0f;  // one real second is exactly the first ten-minute countdown
  clock.update(1.0f);
  EXPECT_EQ(log.count("ten"), 0);
  EXPECT_EQ(clock.getGameTime(), 1.0 / 144.0);

  log.events.clear();
  clock.update(0.01f);
  ASSERT_EQ(log.count("ten"), 1);
  EXPECT_EQ(log.events.front().name, "ten");
  // The late boundary keeps its exact time, not the time of the frame that raised it.
  EXPECT_EQ(log.events.front().time, 1.0 / 144.0);
}

TEST(TimeKeeper, DeltaIsTheDifferenceOfGameTimes) {
  TimeKeeper clock;
  ClockLog log(clock);
  clock.setGameTime(3.14159);
  clock.mSpeed = 1234.5f;
  const double before = clock.getGameTime();
  clock.update(0.37f);
  // The delta is the double difference narrowed to float, so the comparison is exact.
  EXPECT_EQ(log.lastDelta, static_cast<float>(clock.getGameTime() - before));
  EXPECT_GT(log.lastDelta, 0.0f);
}

TEST(TimeKeeper, PausedClockStillRaisesPerFrameSignals) {
  TimeKeeper clock;
  clock.setGameTime(0.5);
  clock.mSpeed = 0.0f;
  // The log connects after setGameTime, so only the two paused frames are recorded.
  ClockLog log(clock);
  clock.update(0.016f);
  clock.update(0.016f);
  EXPECT_EQ(clock.getGameTime(), 0.5);
  ASSERT_EQ(log.count("game"), 2);
  for (const Event* e : log.all("game")) EXPECT_EQ(e->time, 0.5);
  EXPECT_EQ(log.count("delta"), 2);
  EXPECT_EQ(log.lastDelta, 0.0f);
  EXPECT_EQ(log.count("real"), 2);
  EXPECT_EQ(log.count("late"), 2);
  EXPECT_EQ(log.count("next"), 1);
  EXPECT_EQ(log.count("ten") + log.count("hour") + log.count("day") + log.count("shift"), 0);
}

TEST(TimeKeeper, SetGameTimeRearmsTheCountdowns) {
  TimeKeeper clock;
  ClockLog log(clock);
  clock.setGameTime(2.5);
  // 0.6 days in one frame runs from 2.5 to 3.1, crossing the shift at 2.75 and the day at 3.0.
  setDaysPerSecond(clock, 0.6);
  clock.update(1.0f);

  ASSERT_FALSE(log.all("game").empty());
  const auto firstBoundary = std::find_if(log.events.begin(), log.events.end(), [](const Event& e) {
    return e.name != "next";
  });
  ASSERT_NE(firstBoundary, log.events.end());
  EXPECT_EQ(firstBoundary->name, "game");
  EXPECT_EQ(firstBoundary->time, 2.5);

  const auto shifts = log.all("shift");
  ASSERT_GE(shifts.size(), 1u);
  EXPECT_NEAR(shifts[0]->time, 2.75, 1e-9);
  EXPECT_EQ(shifts[0]->shift, 3);
  const auto days = log.all("day");
  ASSERT_EQ(days.size(), 1u);
  EXPECT_NEAR(days[0]->time, 3.0, 1e-9);
  // 2.5 itself is on every boundary and is not raised again.
  for (const char* name : {"ten", "hour", "shift", "day"})
    for (const Event* e : log.all(name)) EXPECT_GT(e->time, 2.5) << name;
}

// onNext connects itself again from inside the raise. The test shows that this connection is
// dropped rather than kept for the next frame.
TEST(TimeKeeper, NextUpdateListenersRunOnceAndLateConnectsAreDropped) {
  struct Reconnector {
    TimeKeeper* clock = nullptr;
    Callback<void (*)()> self;
    int calls = 0;
    void onNext() {
      ++calls;
      clock->mNextUpdateSignal.connect(self);  // too late: the raise is already running
    }
  } r;
  TimeKeeper clock;
  r.clock = &clock;
  r.self.bind<&Reconnector::onNext>(&r);
  clock.mNextUpdateSignal.connect(r.self);
  clock.update(0.016f);
  clock.update(0.016f);
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(clock.mNextUpdateSignal.empty());
}

TEST(TimeKeeper, WorldUpdateSignalDrivesTheClockThroughItsCallback) {
  TimeKeeper clock;
  Quill::QuillBase::Signal<void (*)(float)> worldUpdate;
  worldUpdate.connect(clock.mUpdateCallback);
  clock.mSpeed = 500.0f;
  worldUpdate.emit(86.4f);
  // 86.4 s × 500 / 86400 = 0.5 day.
  EXPECT_NEAR(clock.getGameTime(), static_cast<double>(86.4f) * 500.0 / 86400.0, 1e-12);
}

// A game loaded at a saved time goes on exactly as the game that ran there: same boundaries at
// the same times, to the last bit, so everything the hours and days drive decides the same.
TEST(TimeKeeper, AClockSetToASavedTimeRaisesTheSameBoundariesAsTheOneThatRanThere) {
  TimeKeeper running;
  running.mSpeed = 8000.0f;
  // 8000/60 game seconds per frame means 648 frames make one day. The clock runs 3 days and 211
  // frames before the copy, so the copy starts mid-day.
  for (int frame = 0; frame < 648 * 3 + 211; ++frame) running.update(1.0f / 60.0f);
  TimeKeeper loaded;
  loaded.setGameTime(running.getGameTime());
  loaded.mSpeed = running.mSpeed;
  ClockLog ran(running);
  ClockLog load(loaded);
  for (int frame = 0; frame < 648 * 4; ++frame) {
    running.update(1.0f / 60.0f);
    loaded.update(1.0f / 60.0f);
  }
  EXPECT_EQ(loaded.getGameTime(), running.getGameTime());
  for (const char* name : {"ten", "hour", "shift", "day"}) {
    const auto expected = ran.all(name);
    const auto actual = load.all(name);
    ASSERT_EQ(actual.size(), expected.size()) << name;
    ASSERT_FALSE(actual.empty()) << name;
    // Times are compared with EXPECT_EQ, so the loaded clock's countdowns must reproduce the same
    // doubles as the running clock's.
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i]->time, expected[i]->time) << name << " " << i;
  }
}
