#pragma once
// Animates the cleaning or repair robot of a robot bay: follows the simulated robot's state,
// walk steps and bay motion, turns the body toward where it walks and switches its light.

#include "framework/Signal.h"
#include "simulation/crew/AnimationSet.h"
#include "presentation/AnimationSetPlayer.h"

#include "Platform/engine/Vision.h"

#include <cstdint>

namespace Quill::FarlaneBase {
class MovementPath;
class TimeKeeper;
}

namespace Quill::Farlane {

// One step of the robot's walk, as the simulated robot reports it.
struct RobotMovementStep {
  bool pathEmpty = true;
  // Kind of the path node the robot is on; 1 is a lift cell.
  std::int32_t nodeKind = 0;
  hkvVec3 position;  // in the ship model's space
  float directionX = 0.0f;
  float directionY = 0.0f;

  // The step the robot's walk is at: the node it walks from (the last one once it arrived).
  static RobotMovementStep of(const FarlaneBase::MovementPath& path);
};

class RobotAnimationComponent : public IVObjectComponent {
public:
  static constexpr std::int32_t LiftCell = 1;
  static constexpr float TurnSpeed = 220.0f;  // degrees per second
  static constexpr float ParkedDepth = -1.1f;

  static VType sType;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }

  // The world clock whose late real-time tick turns the body; the game's world owns it.
  explicit RobotAnimationComponent(FarlaneBase::TimeKeeper* clock = nullptr);
  ~RobotAnimationComponent() override;
  RobotAnimationComponent(const RobotAnimationComponent&) = delete;
  RobotAnimationComponent& operator=(const RobotAnimationComponent&) = delete;

  void MessageFunction(int, void*, void*) override {}
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  // 0 parked, 1 into the bay, 2 out of it, 3 walking back, 4 no change, 5 working, 6 walking to work.
  void onRobotStateChanged(std::int32_t state);
  void onMovementStep(const RobotMovementStep& step);
  // direction 1 into the bay, 2 out of it; progress 0..1.
  void onBayMotion(std::int32_t direction, float progress);
  void update(float dt);

  // For the room component that connects the robot's signals.
  QuillBase::Callback<void (*)(std::int32_t)> mStateCallback{0};
  QuillBase::Callback<void (*)(const RobotMovementStep&)> mStepCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, float)> mBayMotionCallback{0};

  float currentYaw() const { return mYaw; }
  float targetYaw() const { return mTargetYaw; }
  VisParticleEffect_cl* light() const { return mLight; }
  const AnimationSetPlayer& player() const { return mPlayer; }

private:
  QuillBase::Callback<void (*)(float)> mTickCallback{0};
  FarlaneBase::TimeKeeper* mClock = nullptr;
  VisObject3D_cl* mBody = nullptr;
  VisParticleEffect_cl* mLight = nullptr;
  AnimationSetPlayer mPlayer;
  FarlaneBase::AnimationSet mWalk;
  FarlaneBase::AnimationSet mActivity;
  FarlaneBase::AnimationSet mIdle;
  float mYaw = 180.01f;
  float mTargetYaw = 180.0f;
};

}  // namespace Quill::Farlane
