// The 0..1 phase value of fades and blends.
#include "presentation/AnimatedValue.h"

#include <gtest/gtest.h>

using Quill::Farlane::AnimatedValue;

// With mode Stop and direction 0, an update leaves the value where it is, even away from both
// ends.
TEST(AnimatedValue, StartsStoppedAtZeroAndStaysThere) {
  AnimatedValue v;
  EXPECT_EQ(v.mDuration, 1.0f);
  EXPECT_EQ(v.getValue(), 0.0f);
  EXPECT_EQ(v.mEndValue, 0.0f);
  EXPECT_EQ(v.mDirection, 0.0f);
  EXPECT_EQ(v.mMode, AnimatedValue::Mode::Stop);
  v.mValue = 0.4f;
  v.update(10.0f);
  EXPECT_EQ(v.getValue(), 0.4f);
}

// The first six cases step 0.3 s over the default duration 1, from 0.9 forward or 0.1 backward,
// overshooting by 0.2. Stop clamps to the end, PingPong reflects to 0.8 or 0.2 and swaps end and
// direction, and Loop wraps to 0.2 or 0.8. Landing exactly on the end keeps a ping-pong going the
// same way.
TEST(AnimatedValue, RunsEndByMode) {
  const struct {
    const char* name;
    int mode;
    float value, endValue, direction, dt;
    float wantValue, wantEnd, wantDirection;
  } cases[] = {
      {"stop forward", AnimatedValue::Mode::Stop, 0.9f, 1.0f, 1.0f, 0.3f, 1.0f, 1.0f, 0.0f},
      {"ping-pong forward", AnimatedValue::Mode::PingPong, 0.9f, 1.0f, 1.0f, 0.3f, 0.8f, 0.0f, -1.0f},
      {"loop forward", AnimatedValue::Mode::Loop, 0.9f, 1.0f, 1.0f, 0.3f, 0.2f, 1.0f, 1.0f},
      {"stop backward", AnimatedValue::Mode::Stop, 0.1f, 0.0f, -1.0f, 0.3f, 0.0f, 0.0f, 0.0f},
      {"ping-pong backward", AnimatedValue::Mode::PingPong, 0.1f, 0.0f, -1.0f, 0.3f, 0.2f, 1.0f, 1.0f},
      {"loop backward", AnimatedValue::Mode::Loop, 0.1f, 0.0f, -1.0f, 0.3f, 0.8f, 0.0f, -1.0f},
      {"mid-run", AnimatedValue::Mode::PingPong, 0.2f, 1.0f, 1.0f, 0.3f, 0.5f, 1.0f, 1.0f},
      {"exactly at the end", AnimatedValue::Mode::PingPong, 0.7f, 1.0f, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    AnimatedValue v;
    v.mMode = c.mode;
    v.mValue = c.value;
    v.mEndValue = c.endValue;
    v.mDirection = c.direction;
    v.update(c.dt);
    EXPECT_NEAR(v.getValue(), c.wantValue, 1e-6f) << c.name;
    EXPECT_EQ(v.mEndValue, c.wantEnd) << c.name;
    EXPECT_EQ(v.mDirection, c.wantDirection) << c.name;
  }
}

TEST(AnimatedValue, ForwardRunReachesExactlyOneAndReversesFromWhereItIs) {
  AnimatedValue v;
  v.setDuration(2.0f);
  v.playForward();
  // Seven steps of 1/3 s make 2.33 s over a 2 s duration, so the overshoot clamps to exactly 1 and
  // the run stops.
  for (int i = 0; i < 7; ++i) v.update(1.0f / 3.0f);
  EXPECT_EQ(v.getValue(), 1.0f);
  EXPECT_EQ(v.mDirection, 0.0f);

  // A fade back interrupted half-way turns forward again from its point.
  v.mEndValue = 0.0f;
  v.mDirection = -1.0f;
  // One second backward over a two-second duration takes 1 to 0.5; playing forward keeps 0.5, and
  // half a second more adds 0.25.
  v.update(1.0f);
  EXPECT_FLOAT_EQ(v.getValue(), 0.5f);
  v.playForward();
  EXPECT_FLOAT_EQ(v.getValue(), 0.5f);
  v.update(0.5f);
  EXPECT_FLOAT_EQ(v.getValue(), 0.75f);

  v.finish();
  EXPECT_EQ(v.getValue(), 1.0f);
  EXPECT_EQ(v.mEndValue, 1.0f);
  EXPECT_EQ(v.mDirection, 0.0f);
  v.reset();
  EXPECT_EQ(v.getValue(), 0.0f);
  EXPECT_EQ(v.mEndValue, 0.0f);
  EXPECT_EQ(v.mDirection, 0.0f);
}

TEST(AnimatedValue, ZeroOrNegativeDurationActsAsTheShortestOne) {
  for (float d : {0.0f, -3.0f}) {
    AnimatedValue v;
    v.setDuration(d);
    // Any duration at or below zero becomes 0.00001, so 0.000001 s advances by 0.1 and 0.001 s
    // overshoots to 1.
    EXPECT_EQ(v.mDuration, 0.00001f);
    v.playForward();
    v.update(0.000001f);
    EXPECT_NEAR(v.getValue(), 0.1f, 1e-4f);
    v.update(0.001f);
    EXPECT_EQ(v.getValue(), 1.0f);
    EXPECT_EQ(v.mDirection, 0.0f);
  }
}

TEST(AnimatedValue, EasedValue) {
  AnimatedValue v;
  v.mValue = 0.5f;
  // With s = 1 the value follows 3x² − 2x³, giving 0.5 at the middle and 0.15625 at 0.25. With s =
  // 0 the middle gives 0.625. The values 0 and 1 stay fixed for every s tried.
  EXPECT_FLOAT_EQ(v.getEasedValue(1.0f), 0.5f);
  EXPECT_FLOAT_EQ(v.getEasedValue(0.0f), 0.625f);
  for (float s : {0.0f, 0.5f, 1.0f, 2.0f}) {
    v.mValue = 0.0f;
    EXPECT_EQ(v.getEasedValue(s), 0.0f);
    v.mValue = 1.0f;
    EXPECT_FLOAT_EQ(v.getEasedValue(s), 1.0f);
    // Starting slope 1 - s.
    v.mValue = 1e-3f;
    EXPECT_NEAR(v.getEasedValue(s) / 1e-3f, 1.0f - s, 1e-2f) << s;
  }
  v.mValue = 0.25f;
  EXPECT_FLOAT_EQ(v.getEasedValue(1.0f), 3.0f * 0.0625f - 2.0f * 0.015625f);
}
