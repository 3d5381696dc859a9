// Line strips: the pen, circles with gaps, the mitred triangle mesh, alpha, fading and planned
// flights.
#include "presentation/LineStripMesh.h"

#include "Platform/engine/Vision.h"
#include "simulation/ships/Trajectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using Quill::Farlane::LineStripMesh;
using Quill::Farlane::TrajectoryLineMesh;
using Quill::FarlaneBase::MovingSolarObject;
using Quill::FarlaneBase::Trajectory;

namespace {

// Fixture that removes the mesh objects each test created.
struct LineFixture : ::testing::Test {
  void TearDown() override { Vision::Game.RemoveAllObjects(); }
};

// Each stored point except the last adds its connected flag, which links it to the next point.
int drawnSegments(const LineStripMesh& line) {
  int count = 0;
  for (size_t i = 0; i + 1 < line.points().size(); ++i) count += line.points()[i].connected;
  return count;
}

// Position x and y may differ by up to 1e-4. z must be exactly 0, and colour and texture
// coordinates must match exactly.
void expectVertex(const VisMBSimpleVertex_t& v, float x, float y, uint32_t colour, float u, float tv) {
  EXPECT_NEAR(v.pos[0], x, 1e-4);
  EXPECT_NEAR(v.pos[1], y, 1e-4);
  EXPECT_EQ(v.pos[2], 0.0f);
  EXPECT_EQ(v.color, colour);
  EXPECT_EQ(v.texcoord0[0], u);
  EXPECT_EQ(v.texcoord0[1], tv);
}

TEST_F(LineFixture, PenStoresPointsOnlyWhenDrawing) {
  LineStripMesh line;
  // Two moves store nothing. The later lineTo stores the pen from the last move (width 3, x 5) and
  // then its own point.
  line.moveTo(2, 0xFF000000u, 1, 1);
  line.moveTo(3, 0xFF00FF00u, 5, 5);
  EXPECT_TRUE(line.points().empty());
  line.lineTo(4, 0xFF0000FFu, 6, 5);
  ASSERT_EQ(line.points().size(), 2u);
  EXPECT_EQ(line.points()[0].x, 5.0f);  // the second move won
  EXPECT_EQ(line.points()[0].width, 3.0f);
  EXPECT_EQ(drawnSegments(line), 1);
  // A move after drawing clears the last point's connected flag, so the next lineTo starts a new
  // strip: 4 points, 2 drawn segments.
  line.moveTo(1, 0xFFFFFFFFu, 0, 0);
  EXPECT_EQ(line.points()[1].connected, 0);
  line.lineTo(1, 0xFFFFFFFFu, 0, 1);
  EXPECT_EQ(line.points().size(), 4u);
  EXPECT_EQ(drawnSegments(line), 2);
}

TEST_F(LineFixture, ClearForgetsTheStoredPen) {
  LineStripMesh line;
  line.lineTo(1, 0xFFFFFFFFu, 10, 0);
  line.clear();
  line.lineTo(1, 0xFFFFFFFFu, 20, 0);
  // The pen point at (10, 0) is stored again, so the new segment is not lost.
  ASSERT_EQ(line.points().size(), 2u);
  EXPECT_EQ(line.points()[0].x, 10.0f);
}

TEST_F(LineFixture, WholeCircleClosesOnItsStart) {
  LineStripMesh line;
  // Arguments are radius 100, black to white, widths 1 to 3, 64 segments, gap 9999 and centre (10,
  // 20). The gap exceeds the segment count, so no segment is left out.
  line.addCircle(100, 0xFF000000u, 0xFFFFFFFFu, 1, 3, 64, 9999, 10, 20);
  ASSERT_EQ(line.points().size(), 65u);
  EXPECT_EQ(drawnSegments(line), 64);
  EXPECT_EQ(line.points().front().x, line.points().back().x);
  EXPECT_EQ(line.points().front().y, line.points().back().y);
  // Clockwise: the first step goes below the start.
  EXPECT_LT(line.points()[1].y, 20.0f);
  EXPECT_NEAR(std::hypot(line.points()[17].x - 10, line.points()[17].y - 20), 100.0, 1e-2);
  EXPECT_EQ(line.points()[1].colour, 0xFF000000u);
  // Point 33 is 32 of 64 steps in, so colour and width sit halfway.
  EXPECT_EQ(line.points()[33].colour, LineStripMesh::blendColour(0xFF000000u, 0xFFFFFFFFu, 32.0f / 64));
  EXPECT_FLOAT_EQ(line.points()[33].width, 1 + 2 * 32.0f / 64);
  line.rebuild();
  // Six vertices per drawn segment: 64 × 6 = 384.
  EXPECT_EQ(line.writtenVertexCount(), 64 * 6);
}

TEST_F(LineFixture, DashedCircleLeavesEveryThirdSegmentOut) {
  LineStripMesh line;
  line.addCircle(1000, 0xFFFFFFFFu, 0xFFFFFFFFu, 150, 150, 19, 3, 0, 0);
  // Stored: the start, then points 0..17; point 18 would only begin a strip.
  ASSERT_EQ(line.points().size(), 19u);
  for (size_t i = 0; i + 1 < line.points().size(); ++i) {
    int point = int(i) - 1;  // circle point index of stored point i (the start is -1)
    // With a gap every 3, the points after circle points 2, 5, 8, 11 and 14 are unlinked: 18 − 5 =
    // 13 drawn segments.
    bool gapAfter = point >= 0 && (point + 1) % 3 == 0;
    EXPECT_EQ(line.points()[i].connected, gapAfter ? 0 : 1) << i;
  }
  EXPECT_EQ(drawnSegments(line), 13);
  line.rebuild();
  // The buffer is sized for all 18 stored segments (108 vertices), but only 13 × 6 = 78 are
  // written.
  EXPECT_EQ(line.meshBuffer()->GetVertexCount(), 6 * 19 - 6);
  EXPECT_EQ(line.writtenVertexCount(), 13 * 6);
  // The unwritten tail stays zeroed.
  EXPECT_EQ(line.meshBuffer()->GetVertices().back().color, 0u);
}

TEST_F(LineFixture, ArcRunsClockwiseFromItsStartAngle) {
  LineStripMesh line;
  line.lineTo(1, 0xFFFFFFFFu, -50, -50);
  // Sweep of a quarter turn, radius 10, starting at angle π/2. The move to the arc start unlinks
  // point 1, and the arc's five points run clockwise from (0, 10) to (10, 0).
  line.addArc(3.14159265f / 2, 10, 0xFF00FF00u, 2, 4, 3.14159265f / 2, 0, 0);
  ASSERT_EQ(line.points().size(), 7u);
  EXPECT_EQ(line.points()[1].connected, 0);
  EXPECT_NEAR(line.points()[2].x, 0.0f, 1e-4);
  EXPECT_NEAR(line.points()[2].y, 10.0f, 1e-4);
  EXPECT_NEAR(line.points()[6].x, 10.0f, 1e-3);
  EXPECT_NEAR(line.points()[6].y, 0.0f, 1e-3);
}

TEST_F(LineFixture, SegmentsBecomeTwoTrianglesWithMitredJoints) {
  LineStripMesh line;
  line.setAlpha(0.5f);
  // The pen's default is white at width 1 at the origin. Alpha 0.5 halves each alpha byte: 0x80
  // becomes 0x40 and 0xFF becomes 0x7F.
  line.lineTo(2, 0x80FF0000u, 10, 0);  // the pen starts at (0, 0)
  line.moveTo(2, 0x80FF0000u, 0, 0);
  line.lineTo(2, 0x80FF0000u, 10, 0);
  line.lineTo(4, 0xFF00FF00u, 10, 10);
  line.rebuild();
  const auto& v = line.meshBuffer()->GetVertices();
  // Four stored segment slots of 6 vertices. The move leaves one slot unlinked, so 3 × 6 = 18 are
  // written.
  ASSERT_EQ(v.size(), 6u * 4);
  // First strip: the default pen (white, width 1) to (10, 0); normal (0, -1).
  expectVertex(v[0], 10, -1, 0x40FF0000u, 1, 1);
  expectVertex(v[1], 0, 0.5f, 0x7FFFFFFFu, 1, 0);
  expectVertex(v[2], 0, -0.5f, 0x7FFFFFFFu, 0, 0);
  expectVertex(v[3], 10, -1, 0x40FF0000u, 1, 1);
  expectVertex(v[4], 10, 1, 0x40FF0000u, 1, 0);
  expectVertex(v[5], 0, 0.5f, 0x7FFFFFFFu, 0, 0);
  // Second strip turns left at (10, 0): the joint normal is the mean of (0, -1) and (1, 0).
  expectVertex(v[6], 10.5f, -0.5f, 0x40FF0000u, 1, 1);
  expectVertex(v[12], 12, 10, 0x7F00FF00u, 1, 1);
  expectVertex(v[13], 9.5f, 0.5f, 0x40FF0000u, 1, 0);
  expectVertex(v[16], 8, 10, 0x7F00FF00u, 1, 0);
  EXPECT_EQ(line.writtenVertexCount(), 18);
}

TEST_F(LineFixture, ClosedStripMitresItsFirstJointWithTheLast) {
  LineStripMesh line;
  line.mClosed = 1;
  line.moveTo(2, 0xFFFFFFFFu, 0, 0);
  line.lineTo(2, 0xFFFFFFFFu, 10, 0);
  line.lineTo(2, 0xFFFFFFFFu, 10, 10);
  line.lineTo(2, 0xFFFFFFFFu, 0, 0);
  line.rebuild();
  const auto& v = line.meshBuffer()->GetVertices();
  // Last segment (10,10)->(0,0) has normal (-0.707, 0.707); the first (0, -1).
  float nx = -0.70710678f * 0.5f, ny = (0.70710678f - 1.0f) * 0.5f;
  expectVertex(v[2], nx, ny, 0xFFFFFFFFu, 0, 0);
  expectVertex(v[1], -nx, -ny, 0xFFFFFFFFu, 1, 0);
}

TEST_F(LineFixture, RebuildKeepsOneObjectAndDropsTheBufferBelowTwoPoints) {
  int objects = Vision::Game.GetObjectCount();
  {
    LineStripMesh line;
    // With no points, rebuild creates no mesh object.
    line.rebuild();
    EXPECT_EQ(line.meshObject(), nullptr);
    line.lineTo(1, 0xFFFFFFFFu, 1, 0);
    line.rebuild();
    VisMeshBufferObject_cl* object = line.meshObject();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->GetUseEulerAngles());
    VisMeshBuffer_cl* buffer = line.meshBuffer();
    EXPECT_EQ(buffer->GetPrimitiveType(), MB_PRIMTYPE_TRILIST);
    EXPECT_EQ(buffer->GetCurrentPrimitiveCount(), 2);
    EXPECT_EQ(buffer->GetUsage(), 2);
    EXPECT_TRUE(buffer->IsDoubleBuffered());
    EXPECT_EQ(buffer->GetDefaultRenderState().transparency, 2);
    EXPECT_EQ(buffer->GetDefaultRenderState().flags & 0x18u, 0u);
    EXPECT_EQ(buffer->GetBaseTexture(), "plainwhite.dds");
    EXPECT_EQ(object->GetMeshBuffer(0), buffer);

    // A second rebuild reuses the same object and buffer slot: two segments give 12 vertices.
    line.lineTo(1, 0xFFFFFFFFu, 2, 0);
    line.rebuild();
    EXPECT_EQ(line.meshObject(), object);
    EXPECT_EQ(object->GetMeshBufferCount(), 1);
    EXPECT_EQ(line.meshBuffer()->GetVertexCount(), 12);

    line.setPosition(5, 6);
    line.setOrientation(30);
    EXPECT_FLOAT_EQ(object->GetPosition().y, 6.0f);
    EXPECT_NEAR(object->GetOrientation().x, 30.0f, 1e-3);

    // Clearing drops the buffer but keeps the object until the line is destroyed, so the scene's
    // object count drops back only after the scope ends.
    line.clear();
    EXPECT_EQ(line.meshBuffer(), nullptr);
    EXPECT_EQ(line.meshObject(), object);
    EXPECT_EQ(object->GetMeshBufferCount(), 0);
    EXPECT_EQ(Vision::Game.GetObjectCount(), objects + 1);
  }
  EXPECT_EQ(Vision::Game.GetObjectCount(), objects);
}

TEST_F(LineFixture, AlphaHidesOrRewritesTheColours) {
  LineStripMesh line;
  line.lineTo(1, 0xFF102030u, 1, 0);
  line.rebuild();
  VisMeshBufferObject_cl* object = line.meshObject();
  // Alpha 0 hides the object through its visible mask and leaves the colours alone. Alpha 0.5
  // restores the mask and rewrites the alpha byte, so 0xFF becomes 0x7F.
  line.setAlpha(0);
  EXPECT_EQ(object->GetVisibleBitmask(), 0u);
  EXPECT_EQ(line.meshBuffer()->GetVertices()[0].color, 0xFF102030u);  // untouched
  line.setAlpha(0.5f);
  EXPECT_EQ(object->GetVisibleBitmask(), LineStripMesh::VisibleBitmask);
  EXPECT_EQ(line.meshBuffer()->GetVertices()[0].color, 0x7F102030u);
  object->SetVisibleBitmask(0x1234u);
  // An unchanged alpha returns early, so a mask set from outside survives.
  line.setAlpha(0.5f);  // same value: nothing happens
  EXPECT_EQ(object->GetVisibleBitmask(), 0x1234u);
}

// A change of alpha alone rewrites only the colours of the vertices already placed; the buffer
// must be the one a full write at that alpha gives, for a strip with gaps, a closed one, and one
// opened or closed after the last write.
TEST_F(LineFixture, AnAlphaChangeLeavesTheBufferAFullWriteWouldGive) {
  // A gapped circle plus a separate strip; closed is applied before anything is drawn.
  const auto draw = [](LineStripMesh& line, bool closed) {
    line.mClosed = closed ? 1 : 0;
    line.addCircle(50.0f, 0x80FF0000u, 0xFF00FF80u, 2.0f, 6.0f, 9, 4, 3.0f, -2.0f);
    line.moveTo(1.0f, 0xC0102030u, 0.0f, 0.0f);
    line.lineTo(3.0f, 0x40FFFFFFu, 20.0f, 5.0f);
  };
  const auto sameBuffer = [](const LineStripMesh& a, const LineStripMesh& b) {
    const auto& va = a.meshBuffer()->GetVertices();
    const auto& vb = b.meshBuffer()->GetVertices();
    ASSERT_EQ(va.size(), vb.size());
    EXPECT_EQ(std::memcmp(va.data(), vb.data(), va.size() * sizeof va[0]), 0);
  };
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed);
    LineStripMesh faded, fresh;
    draw(faded, closed);
    faded.rebuild();
    // Ends at 0.75 after passing through 0, which only hides the line, and 1. The result must
    // match a line written fresh at 0.75.
    for (float alpha : {0.3f, 0.0f, 1.0f, 0.75f}) faded.setAlpha(alpha);
    fresh.setAlpha(0.75f);
    draw(fresh, closed);
    fresh.rebuild();
    sameBuffer(faded, fresh);

    // Closed or opened since the last write: the places change with the alpha.
    faded.mClosed = closed ? 0 : 1;
    faded.setAlpha(0.5f);
    LineStripMesh reclosed;
    reclosed.setAlpha(0.5f);
    draw(reclosed, !closed);
    reclosed.rebuild();
    sameBuffer(faded, reclosed);
  }
}

TEST(LineColour, BlendsByteByByte) {
  // Each byte is blended separately and truncated: 0x00 to 0xFF at 0.5 gives 127.5, stored as
  // 0x7F. In the third case 0xFF to 0x00 at 0.25 gives 191.25, stored as 0xBF.
  EXPECT_EQ(LineStripMesh::blendColour(0x00000000u, 0xFFFFFFFFu, 0.5f), 0x7F7F7F7Fu);
  EXPECT_EQ(LineStripMesh::blendColour(0x323896FFu, 0xDC3896FFu, 1.0f), 0xDC3896FFu);
  EXPECT_EQ(LineStripMesh::blendColour(0x10FF0020u, 0x30000040u, 0.25f), 0x18BF0028u);
}

TEST_F(LineFixture, FadeApproachesTheTarget) {
  const struct {
    int mode;
    float from, target, dt, expected;
  } cases[] = {
      {1, 0.0f, 1.0f, 0.1f, 0.2f},  {1, 0.9f, 1.0f, 0.1f, 1.0f},  {1, 1.0f, 0.0f, 0.25f, 0.5f},
      {0, 0.0f, 1.0f, 0.1f, 0.2f},  {0, 0.5f, 1.0f, 0.25f, 0.75f}, {0, 0.999999f, 1.0f, 0.1f, 1.0f},
      {7, 0.3f, 1.0f, 0.1f, 0.3f},
  };
  // Mode 1 moves 2 per second toward the target, clamped there: 0.1 s gives 0.2 and 0.25 s gives
  // 0.5. Mode 0 moves (target − current) × 2 × dt, so 0.5 + 0.5 × 2 × 0.25 = 0.75, and it snaps to
  // the target when within a hair of it. Mode 7 leaves the alpha unchanged.
  for (const auto& c : cases) {
    TrajectoryLineMesh line;
    line.mFadeMode = c.mode;
    line.mCurrentAlpha = c.from;
    line.mTargetAlpha = c.target;
    line.updateFade(c.dt);
    EXPECT_NEAR(line.mCurrentAlpha, c.expected, 1e-5) << c.mode << " " << c.from;
    EXPECT_FLOAT_EQ(line.alpha(), c.expected);
  }
}

namespace {

// A planet moving along x, 100 units a day.
struct MovingPlanet : MovingSolarObject {
  Quill::FarlaneBase::PolarCoordinate getPolarPosition(float) override { return {}; }
  Quill::FarlaneBase::PolarCoordinate getPolarVelocity(float) override { return {}; }
  Quill::FarlaneBase::PolarMotion getPolarPositionAndVelocity(float) override { return {}; }
  // At day t the planet is at x = 5000 + 100t.
  hkvVec2 getPosition(float t) override { return {5000 + 100 * t, 0}; }
  hkvVec2 getOrientation(float) override { return {100, 0}; }
  bool isInOrbit() override { return true; }
  bool isTravelling() override { return false; }
  Trajectory& getTrajectory() override { return trajectory; }
  std::int32_t isSpaceShip() override { return BodyKind::PlanetaryObject; }
  Trajectory trajectory;
};

// A 2-day flight from (1000, 0) at 10 units a day, ending at (1020, 0).
Trajectory shortFlight() {
  Trajectory t;
  t.mTotalDuration = 2.0f;
  t.mStartPosition = {1000, 0};
  t.mStartVelocity = {10, 0};  // outwards, 10 units a day
  t.mEndPosition = {1020, 0};
  return t;
}

}  // namespace

TEST_F(LineFixture, PlannedFlightDrawsPathTargetPathAndArrivalRing) {
  Trajectory flight = shortFlight();
  MovingPlanet planet;
  flight.mTarget = &planet;
  TrajectoryLineMesh line;
  line.drawTrajectory(flight, true);
  const auto& p = line.points();
  // 40 flight points, 10 target-path points and 19 for the arrival ring.
  ASSERT_EQ(p.size(), 40u + 10u + 19u);
  for (int i = 0; i < 40; ++i) {
    // Sample i lies at day i / 40 × 2, at start + velocity × time, so the path is straight here.
    EXPECT_NEAR(p[size_t(i)].x, 1000 + 10 * (i / 40.0f * 2), 1e-2) << i;
    EXPECT_EQ(p[size_t(i)].width, 150.0f);
  }
  EXPECT_EQ(p[0].colour, line.mFlightStartColour);
  EXPECT_EQ(p[20].colour, LineStripMesh::blendColour(line.mFlightStartColour, line.mFlightEndColour, 0.5f));
  EXPECT_EQ(p[39].connected, 0);
  // Target path sample 1 is at day 0.2, so x = 5000 + 100 × 0.2 = 5020.
  EXPECT_NEAR(p[41].x, 5000 + 100 * 0.2f, 1e-2);
  EXPECT_EQ(p[40].colour, line.mTargetPathStartColour);
  EXPECT_EQ(p[49].connected, 0);
  // The ring's first stored point lies 1000 along +x from the arrival point.
  EXPECT_NEAR(p[50].x, 1020 + 1000, 1e-2);
  EXPECT_EQ(p[55].colour, line.mTargetPathEndColour);
  ASSERT_NE(line.meshBuffer(), nullptr);
  // A new line stays hidden until it fades in.
  EXPECT_EQ(line.meshObject()->GetVisibleBitmask(), 0u);
}

namespace {

// Each point of a flight's line walks every phase: however long or fast a flight (a loaded save
// may hold either, or no number at all), its line and its target's path keep a bounded count.
TEST_F(LineFixture, FlightLinesKeepABoundedNumberOfPoints) {
  const float nan = std::nanf("");
  const struct Case {
    const char* name;
    float total;
    float speed;
    std::size_t path;
    std::size_t targetPath;
  } cases[] = {
      {"fifteen million days", 15.0e6f, 10.0f, 2000, 2000},
      {"a speed of 3e38", 2.0f, 3.0e38f, 2000, 10},
      {"a duration no number", nan, 10.0f, 40, 10},
  };
  // A huge duration caps the flight path and the target path at 2000 points each. A huge speed
  // caps only the flight path. A NaN duration falls back to 40 and 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trajectory flight = shortFlight();
    flight.mTotalDuration = c.total;
    flight.mStartVelocity = {c.speed, 0};
    MovingPlanet planet;
    flight.mTarget = &planet;
    TrajectoryLineMesh line;
    line.drawTrajectory(flight, true);
    EXPECT_EQ(line.points().size(), c.path + c.targetPath + 19u);
  }
}

}  // namespace

TEST_F(LineFixture, UnhighlightedFlightWithoutTargetUsesTheDimColours) {
  TrajectoryLineMesh line;
  line.drawTrajectory(shortFlight(), false);
  // Without a target there is no target path: 40 + 19 points, in the dim colours.
  ASSERT_EQ(line.points().size(), 40u + 19u);
  EXPECT_EQ(line.points()[0].colour, 0x32960000u);
  EXPECT_EQ(line.points()[45].colour, 0xDC960000u);
}

TEST_F(LineFixture, FadedLineWithClearFlagIsDroppedAndCanBeDrawnAgain) {
  TrajectoryLineMesh line;
  line.drawTrajectory(shortFlight(), true);
  // One full second brings the alpha to 1, and the object becomes visible.
  line.updateFade(1.0f);
  EXPECT_EQ(line.alpha(), 1.0f);
  EXPECT_EQ(line.meshObject()->GetVisibleBitmask(), LineStripMesh::VisibleBitmask);
  line.mTargetAlpha = 0;
  line.mClearWhenFaded = 1;
  // The first 0.25 s step only reaches 0.5, so the points stay. The second reaches 0 and clears
  // the points, the buffer and the flag, and hides the object.
  line.updateFade(0.25f);
  EXPECT_FALSE(line.points().empty());
  line.updateFade(0.25f);
  EXPECT_TRUE(line.points().empty());
  EXPECT_EQ(line.meshBuffer(), nullptr);
  EXPECT_EQ(line.mClearWhenFaded, 0);
  EXPECT_EQ(line.meshObject()->GetVisibleBitmask(), 0u);

  line.drawTrajectory(shortFlight(), true);
  EXPECT_NE(line.meshBuffer(), nullptr);
  // The target alpha is still 0, so the redrawn line stays hidden after another fade step.
  line.updateFade(0.25f);
  EXPECT_EQ(line.meshObject()->GetVisibleBitmask(), 0u);
}

}  // namespace
