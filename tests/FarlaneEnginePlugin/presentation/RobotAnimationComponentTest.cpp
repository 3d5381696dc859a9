// The bay robot's figure: animations and light per robot state, walk steps, bay motion, turning.
#include "presentation/RobotAnimationComponent.h"

#include "AnimationTestSupport.h"
#include "presentation/AnimationComponents.h"
#include "presentation/PresentationRandom.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using Quill::Farlane::AnimationManagementComponent;
using Quill::Farlane::RobotAnimationComponent;
using Quill::Farlane::RobotMovementStep;

namespace {

// Builds a robot with five 1 s sequences and a "blnk" light under the body, ties the component to
// the fixture's clock, and seeds the presentation random so activity picks repeat.
struct RobotFixture : ::testing::Test {
  Quill::FarlaneBase::TimeKeeper clock;
  VisBaseEntity_cl* body = nullptr;
  VisParticleEffect_cl* light = nullptr;
  RobotAnimationComponent* robot = nullptr;

  void SetUp() override {
    auto* sequences = Vision::Animation.GetSequenceCollection("models/robot.model");
    for (const char* name : {"walk", "idle", "activity_start", "activity1", "activity2"})
      sequences->AddSequence(name, 1.0f);
    body = new VisBaseEntity_cl();
    Vision::Game.AddObject(body);
    body->SetModelFile("models/robot.model");
    body->SetLocalPosition(hkvVec3(2.0f, 0.5f, 3.0f));
    light = new VisParticleEffect_cl();
    Vision::Game.AddObject(light);
    light->SetObjectKey("blnk");
    light->AttachToParent(body);
    robot = new RobotAnimationComponent(&clock);
    ASSERT_TRUE(body->AddComponent(robot));
    Quill::Farlane::gPresentationRandom.seed(5);
  }
  void TearDown() override {
    // Clears every object and animation the test made, so the next SetUp starts from an empty
    // game.
    Vision::Game.RemoveAllObjects();
    Vision::Animation.Reset();
  }
  std::string playing() const {
    auto* anim = static_cast<AnimationManagementComponent*>(
        body->GetComponentOfType(AnimationManagementComponent::GetClassTypeId()));
    VisSkeletalAnimControl_cl* c = anim->currentControl();
    return c ? c->GetAnimSequence()->GetName() : "";
  }
  static void frame(float dt) { OrvantaTest::AnimationSoundFixture::frame(dt); }
};

// Each case first turns the robot to yaw 45 and sets the light's pause opposite to what the state
// should leave, so the state must turn, play and pause or unpause itself.
TEST_F(RobotFixture, StatesChooseAnimationTurnAndLight) {
  ASSERT_EQ(robot->light(), light);
  const struct {
    int state;
    const char* animation;  // what plays afterwards
    float targetYaw;        // set to 45 before each state
    bool paused;
  } cases[] = {
      {0, "idle", 180.0f, true},  {1, "walk", 180.0f, false},          {2, "walk", 180.0f, false},
      {3, "walk", 45.0f, false},  {5, "activity_start", 180.0f, false}, {6, "walk", 45.0f, false},
  };
  for (const auto& c : cases) {
    // Direction (0.7071, -0.7071) is a heading of -45°, and yaw is heading + 90, so 45.
    robot->onMovementStep({false, 0, body->GetLocalPosition(), 0.70710678f, -0.70710678f});  // yaw 45
    light->SetPause(!c.paused);
    robot->onRobotStateChanged(c.state);
    EXPECT_EQ(playing(), c.animation) << "state " << c.state;
    EXPECT_NEAR(robot->targetYaw(), c.targetYaw, 1e-3f) << "state " << c.state;
    EXPECT_EQ(light->IsPaused(), c.paused) << "state " << c.state;
  }
}

// States 4 and 9 keep the walk and the light from state 1; state 0 sinks the body to ParkedDepth,
// keeping x and z.
TEST_F(RobotFixture, ParkingSinksIntoTheBayAndOtherStatesChangeNothing) {
  robot->onRobotStateChanged(1);
  robot->onRobotStateChanged(4);
  robot->onRobotStateChanged(9);
  EXPECT_EQ(playing(), "walk");
  EXPECT_FALSE(light->IsPaused());
  robot->onRobotStateChanged(0);
  const hkvVec3 p = body->GetLocalPosition();
  EXPECT_FLOAT_EQ(p.x, 2.0f);
  EXPECT_FLOAT_EQ(p.y, RobotAnimationComponent::ParkedDepth);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
}

// State 5 plays activity_start first, then picks among activity1 and activity2 and never returns
// to the start animation.
TEST_F(RobotFixture, WorkStartsOnceThenPicksAmongActivities) {
  robot->onRobotStateChanged(5);
  EXPECT_EQ(playing(), "activity_start");
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    frame(0.5f);
    seen.insert(playing());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"activity_start", "activity1", "activity2"}));
  // After the start animation it never comes back.
  for (int i = 0; i < 20; ++i) {
    frame(0.5f);
    EXPECT_NE(playing(), "activity_start");
  }
}

TEST_F(RobotFixture, WalkStepsMoveAndTurnExceptOnLiftsOrWithoutPath) {
  // Direction (0, 1) is heading 90°, yaw 180; the body moves to the step's position.
  robot->onMovementStep({false, 0, hkvVec3(4.0f, 0.0f, 1.0f), 0.0f, 1.0f});
  EXPECT_NEAR(robot->targetYaw(), 180.0f, 1e-3f);
  EXPECT_FLOAT_EQ(body->GetLocalPosition().x, 4.0f);
  robot->onMovementStep({false, 0, hkvVec3(5.0f, 0.0f, 1.0f), -1.0f, 0.0f});
  EXPECT_NEAR(robot->targetYaw(), 270.0f, 1e-3f);
  // On a lift cell the robot moves but faces forward at 180, ignoring the direction, which would
  // give 90.
  robot->onMovementStep({false, RobotAnimationComponent::LiftCell, hkvVec3(5.0f, 0.0f, 2.0f), 1.0f, 0.0f});
  EXPECT_FLOAT_EQ(robot->targetYaw(), 180.0f);
  EXPECT_FLOAT_EQ(body->GetLocalPosition().z, 2.0f);
  // A step with the first flag set neither moves nor turns the robot.
  robot->onMovementStep({true, 0, hkvVec3(9.0f, 9.0f, 9.0f), 1.0f, 0.0f});
  EXPECT_FLOAT_EQ(body->GetLocalPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(robot->targetYaw(), 180.0f);
}

TEST_F(RobotFixture, BayMotionSetsDepthByDirection) {
  const struct {
    int direction;
    float progress;
    float depth;
  } cases[] = {{1, 0.0f, 1.0f}, {1, 1.0f, -0.1f}, {1, 0.5f, 0.45f}, {2, 0.0f, -0.1f}, {2, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    robot->onBayMotion(c.direction, c.progress);
    EXPECT_NEAR(body->GetLocalPosition().y, c.depth, 1e-5f) << c.direction << " " << c.progress;
    EXPECT_FLOAT_EQ(body->GetLocalPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(body->GetLocalPosition().z, 3.0f);
  }
}

// Each clock tick turns the current yaw toward the target the shorter way at a fixed rate,
// snapping to the target once less than a step remains.
TEST_F(RobotFixture, TurnsTheShortWayOnTheClockTick) {
  // A walk heading of d degrees asks for yaw d + 90.
  const auto steer = [this](float headingDegrees) {
    // Degrees to radians, 57.29578 degrees per radian.
    const float r = headingDegrees / 57.29578f;
    robot->onMovementStep({false, 0, body->GetLocalPosition(), std::cos(r), std::sin(r)});
  };
  steer(170.0f);  // yaw 260
  clock.mLateRealTimeSignal.emit(1.0f);
  ASSERT_NEAR(robot->currentYaw(), 260.0f, 1e-3f);
  steer(-170.0f);  // yaw -80: 20 degrees up across 270, not 340 down
  // 0.05 s turns 11°, so the rate is 220° per second; from 260 toward -80 (that is, 280) the short
  // way goes up.
  clock.mLateRealTimeSignal.emit(0.05f);  // 11 degrees
  EXPECT_NEAR(robot->currentYaw(), 271.0f, 1e-3f);
  EXPECT_NEAR(body->GetLocalOrientation().x, 271.0f, 1e-3f);
  clock.mLateRealTimeSignal.emit(0.05f);  // 9 left, less than a step: there
  // The snap lands on the target as stored, -80, not on 280.
  EXPECT_NEAR(robot->currentYaw(), -80.0f, 1e-3f);
  EXPECT_NEAR(body->GetLocalOrientation().x, -80.0f, 1e-3f);
}

// The first tick shows the robot facing 180; removing the component disconnects it from the clock.
TEST_F(RobotFixture, StartsFacingForwardAndStopsTurningWithItsBody) {
  clock.mLateRealTimeSignal.emit(0.01f);
  EXPECT_FLOAT_EQ(robot->currentYaw(), 180.0f);
  EXPECT_FLOAT_EQ(body->GetLocalOrientation().x, 180.0f);
  body->RemoveComponent(robot);
  EXPECT_TRUE(clock.mLateRealTimeSignal.empty());
}

}  // namespace
