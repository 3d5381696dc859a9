#include "simulation/ships/PolarCoordinate.h"

#include <gtest/gtest.h>

#include <cmath>

using Quill::FarlaneBase::chordDirection;
using Quill::FarlaneBase::PolarCoordinate;
using Quill::FarlaneBase::PolarMotion;

TEST(PolarCoordinate, UnsetPairIsOneZeroAndConvertsAboutACentre) {
  EXPECT_EQ(PolarCoordinate(), PolarCoordinate(1.0f, 0.0f));
  struct Case {
    PolarCoordinate p;
    float cx, cy;
    hkvVec2 expected;
  };
  const float halfPi = 1.5707964f;
  const Case cases[] = {
      {{2.0f, 0.0f}, 0.0f, 0.0f, {2.0f, 0.0f}},
      {{2.0f, halfPi}, 0.0f, 0.0f, {0.0f, 2.0f}},
      {{3.0f, 2 * halfPi + 4 * 6.2831855f}, 1.0f, -1.0f, {-2.0f, -1.0f}},  // unwrapped angle
  };
  for (const Case& c : cases) {
    const hkvVec2 v = c.p.toCartesian(c.cx, c.cy);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
  }
}

// A moving body points along the chord towards where its polar velocity carries it in one day,
// added per component and not normalised.
TEST(PolarCoordinate, ChordDirectionOfPolarMotion) {
  const PolarMotion quarterTurn{{1.0f, 0.0f}, {0.0f, 1.5707964f}};
  const hkvVec2 d = chordDirection(quarterTurn);
  EXPECT_NEAR(d.x, -1.0f, 1e-6f);
  EXPECT_NEAR(d.y, 1.0f, 1e-6f);

  const PolarMotion outward{{2.0f, 0.0f}, {3.0f, 0.0f}};
  const hkvVec2 o = chordDirection(outward);
  EXPECT_NEAR(o.x, 3.0f, 1e-6f);  // length 3, not 1
  EXPECT_NEAR(o.y, 0.0f, 1e-6f);
}
