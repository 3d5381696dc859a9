/*
 * Drives a bay robot's body from the simulated robot. State changes choose the animation set, the
 * target yaw and the light. Movement steps and bay motion set the body position. A late real-time
 * tick from the world clock turns the body toward the target yaw at a fixed speed. SetOwner
 * connects the tick only. The room component connects the other three callbacks.
 */
#include "presentation/RobotAnimationComponent.h"

#include "presentation/AnimationComponents.h"
#include "host/SceneTree.h"
#include "simulation/crew/MovementPath.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>
#include <cmath>

namespace Quill::Farlane {

RobotMovementStep RobotMovementStep::of(const FarlaneBase::MovementPath& path) {
  RobotMovementStep step;
  step.pathEmpty = path.mNodes.empty();
  if (!step.pathEmpty) {
    // The node index is clamped to the last node, so a walk that has run past its end still
    // reports the final node's kind.
    const std::size_t node = std::min<std::size_t>(path.mCurrentNode, path.mNodes.size() - 1);
    step.nodeKind = path.mNodes[node].mMode;
  }
  step.position = hkvVec3(path.mPosition[0], path.mPosition[1], path.mPosition[2]);
  step.directionX = path.mDirection[0];
  step.directionY = path.mDirection[1];
  return step;
}

RobotAnimationComponent::RobotAnimationComponent(FarlaneBase::TimeKeeper* clock) : mClock(clock) {
  mWalk.addAnimation("walk", 1.0f);
  // Only the activity set has a start animation, played through mStart before its two loops.
  mActivity.mStart.name = "activity_start";
  mActivity.addAnimation("activity1", 1.0f);
  mActivity.addAnimation("activity2", 1.0f);
  mIdle.addAnimation("idle", 1.0f);
  // These are only bound here. The three public callbacks are connected by the room component, and
  // the tick is connected in SetOwner.
  mStateCallback.bind<&RobotAnimationComponent::onRobotStateChanged>(this);
  mStepCallback.bind<&RobotAnimationComponent::onMovementStep>(this);
  mBayMotionCallback.bind<&RobotAnimationComponent::onBayMotion>(this);
  mTickCallback.bind<&RobotAnimationComponent::update>(this);
}

RobotAnimationComponent::~RobotAnimationComponent() {
  mStateCallback.disconnectAll();
  mStepCallback.disconnectAll();
  mBayMotionCallback.disconnectAll();
  mTickCallback.disconnectAll();
}

bool RobotAnimationComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error)) return false;
  if (!object->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl))) {
    error = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
    return false;
  }
  return true;
}

void RobotAnimationComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  mBody = owner && owner->IsOfType(V_RUNTIME_CLASS(VisObject3D_cl)) ? static_cast<VisObject3D_cl*>(owner) : nullptr;
  // An owner that is not a VisObject3D_cl stops the turning tick and drops the light. All handlers
  // then return early or skip the body.
  if (!mBody) {
    mTickCallback.disconnectAll();
    mLight = nullptr;
    return;
  }
  if (mClock) mTickCallback.connect(mClock->mLateRealTimeSignal);
  VisObject3D_cl* light = findChildByKey<VisObject3D_cl>(mBody, "blnk");
  // The "blnk" child is used as the light only when it is a particle effect.
  mLight = light && light->IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl)) ? static_cast<VisParticleEffect_cl*>(light) : nullptr;
  mPlayer.addTarget(AnimationManagementComponent::GetOrCreate(mBody));
}

void RobotAnimationComponent::onRobotStateChanged(std::int32_t state) {
  switch (state) {
    // Parking snaps the body to ParkedDepth at once, whatever a bay motion last set.
    case 0: {
      mTargetYaw = 180.0f;
      mPlayer.play(mIdle);
      if (mBody) {
        hkvVec3 position = mBody->GetLocalPosition();
        position.y = ParkedDepth;
        mBody->SetLocalPosition(position);
      }
      break;
    }
    case 1:
    case 2:
      mTargetYaw = 180.0f;
      mPlayer.play(mWalk);
      break;
    case 3:
    // Walking back and walking to work keep the yaw, which onMovementStep sets from each step's
    // direction.
    case 6:
      mPlayer.play(mWalk);
      break;
    case 4:
      break;
    case 5:
      mTargetYaw = 180.0f;
      mPlayer.play(mActivity);
      break;
    default:
      // Unknown states return before the light line. State 4 still reaches it, which unpauses the
      // light.
      return;
  }
  if (mLight) mLight->SetPause(state == 0);
}

void RobotAnimationComponent::onMovementStep(const RobotMovementStep& step) {
  if (!mBody || step.pathEmpty) return;
  // The direction angle in degrees plus 90. Direction (1,0) gives 90 and (0,1) gives 180. A lift
  // cell always faces 180.
  mTargetYaw = step.nodeKind == LiftCell ? 180.0f : std::atan2(step.directionY, step.directionX) * 57.29578f + 90.0f;
  mBody->SetLocalPosition(step.position);
}

void RobotAnimationComponent::onBayMotion(std::int32_t direction, float progress) {
  if (!mBody) return;
  hkvVec3 position = mBody->GetLocalPosition();
  // Direction 1 lowers y from 1.0 at progress 0 to -0.1 at 1. Any other direction raises it from
  // -0.1 to 1.0.
  position.y = direction == 1 ? 1.0f - 1.1f * progress : 1.1f * progress - 0.1f;
  mBody->SetLocalPosition(position);
}

void RobotAnimationComponent::update(float dt) {
  if (mYaw != mTargetYaw) {
    // fmod keeps the sign of the difference, and the wrap brings it into -180..180 so the body
    // takes the shorter way. Yaw 170 toward -170 gives -340, which wraps to +20.
    float difference = std::fmod(mTargetYaw - mYaw, 360.0f);
    if (difference > 180.0f) difference -= 360.0f;
    else if (difference < -180.0f) difference += 360.0f;
    const float step = TurnSpeed * dt;
    // The body turns at most TurnSpeed*dt per tick, 3.52 degrees at dt 0.016. It snaps onto the
    // target once less than one step remains.
    if (std::fabs(difference) < step) mYaw = mTargetYaw;
    else mYaw += difference > 0.0f ? step : -step;
  }
  // The orientation is written every tick, even when the yaw has not changed.
  if (mBody) mBody->SetLocalOrientation(hkvVec3(mYaw, 0.0f, 0.0f));
}

}  // namespace Quill::Farlane
