#pragma once
// Turns the hero view around the ship with a finger or the mouse: the view follows a drag
// directly, a quick release flings it on, and friction slows the fling down.

#include <cstdint>

namespace Quill::Farlane {

struct CameraFollowPoint;
struct InputEvent;

class HeroOrbitController {
public:
  static constexpr float FlingFactor = 30.0f;
  static constexpr float Friction = 420.0f;      // degrees per second squared
  static constexpr float MaxVelocity = 400.0f;   // degrees per second
  static constexpr float DragFactor = 0.2f;      // degrees per pixel
  static constexpr float HeroPitch = -10.0f;
  static constexpr float SmallMove = 2.0f;       // pixels: a release after less holds still

  explicit HeroOrbitController(CameraFollowPoint* hero) : mHero(hero) {}

  void onDrag(const InputEvent& event);
  void update(float dt);
  // Velocity 0, start yaw 0, not dragged.
  void reset();

  bool mEnabled = false;
  CameraFollowPoint* mHero;
  float mDragDelta = 0.0f;
  float mVelocity = 0.0f;
  float mDragTime = 0.0f;
  float mStartX = 0.0f;
  float mStartY = 0.0f;
  float mStartYaw = 180.0f;
  bool mDragging = false;
  bool mDraggedThisFrame = false;
  float mLastX = 0.0f;
  float mLastY = 0.0f;
  bool mSmallLastMove = false;
  bool mHold = false;
};

}  // namespace Quill::Farlane
