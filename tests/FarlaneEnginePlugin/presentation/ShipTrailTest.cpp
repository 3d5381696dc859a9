// The fight's ship trail: a segment every 20 units, a ring of 64, fading over 30 seconds, fixed in
// the arena while its origin moves, and switched on and off by the scene.

#include "presentation/ShipTrail.h"

#include "Platform/engine/SceneObjects.h"

#include <gtest/gtest.h>

namespace OrvantaTest {
namespace {

using Quill::Farlane::ShipTrail;

struct Trail : ::testing::Test {
  void SetUp() override { trail.attach(&ship, frame); }
  void moveTo(float x, float y) {
    ship.SetPosition(hkvVec3(x, y, 0.0f));
    frame.emit(0.0f);
  }
  int laid() const { return trail.mNextSegment; }
  VisObject3D_cl ship;
  Quill::QuillBase::Signal<void (*)(float)> frame;
  ShipTrail trail;
};

TEST_F(Trail, ASegmentIsLaidEveryTwentyUnits) {
  moveTo(19.9f, 0.0f);
  EXPECT_EQ(laid(), 0);
  moveTo(20.0f, 0.0f);
  EXPECT_EQ(laid(), 1);
  EXPECT_EQ(trail.mSegments[0].position.x, 20.0f);
  EXPECT_EQ(trail.mSegments[0].remaining, ShipTrail::FadeSeconds);
  EXPECT_FLOAT_EQ(trail.mSegments[0].mesh->alpha(), 0.0f);  // shown from the next frame on
  frame.emit(15.0f);
  EXPECT_FLOAT_EQ(trail.mSegments[0].mesh->alpha(), 0.1f);
  frame.emit(20.0f);
  EXPECT_EQ(trail.mSegments[0].mesh->alpha(), 0.0f);
}

TEST_F(Trail, TheSixtyFifthSegmentTakesTheOldestPlace) {
  for (int i = 1; i <= ShipTrail::SegmentCount + 1; ++i) moveTo(20.0f * static_cast<float>(i), 0.0f);
  EXPECT_EQ(laid(), 1);
  EXPECT_EQ(trail.mSegments[0].position.x, 20.0f * (ShipTrail::SegmentCount + 1));
}

TEST_F(Trail, SegmentsStayInTheArenaWhenItsOriginMoves) {
  trail.mOffset = {100.0f, 0.0f};
  moveTo(130.0f, 0.0f);
  ASSERT_EQ(laid(), 1);
  EXPECT_EQ(trail.mSegments[0].position.x, 30.0f);
  // Origin and ship move together: the ship stands still in the arena, nothing is laid.
  trail.mOffset = {110.0f, 0.0f};
  moveTo(140.0f, 0.0f);
  EXPECT_EQ(laid(), 1);
  EXPECT_EQ(trail.mSegments[0].position.x, 30.0f);
  EXPECT_EQ(trail.mSegments[0].mesh->meshObject()->GetPosition().x, 140.0f);
}

TEST_F(Trail, ADisabledTrailLaysHiddenSegmentsThatShowWhenEnabled) {
  trail.setEnabled(false);
  moveTo(25.0f, 0.0f);
  frame.emit(3.0f);
  EXPECT_EQ(trail.mSegments[0].mesh->alpha(), 0.0f);
  trail.setEnabled(true);
  frame.emit(3.0f);
  EXPECT_FLOAT_EQ(trail.mSegments[0].mesh->alpha(), 0.2f * 24.0f / 30.0f);
  trail.detach();
  moveTo(100.0f, 0.0f);
  EXPECT_EQ(laid(), 1);
}

}  // namespace
}  // namespace OrvantaTest
