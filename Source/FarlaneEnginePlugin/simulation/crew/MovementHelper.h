#pragma once
// Moves one character or robot through its ship's interior along a MovementPath.

#include "framework/Signal.h"
#include "simulation/crew/MovementPath.h"
#include "simulation/crew/TaskOwnerContext.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class CharacterActivity;
class ShipInterior;

// What the walker takes from its owner's ship and world: the grid it walks and the clock's
// per-frame game-time signal (game days of the frame).
struct WalkerSurroundings {
  ShipInterior* mInterior = nullptr;
  Quill::QuillBase::Signal<void (*)(float)>* mFrameSignal = nullptr;
};

class MovementHelper {
public:
  using PathSignal = Quill::QuillBase::Signal<void (*)(MovementPath&)>;

  MovementHelper();
  virtual ~MovementHelper() = default;
  MovementHelper(const MovementHelper&) = delete;
  MovementHelper& operator=(const MovementHelper&) = delete;

  void init(const TaskOwnerContext& context, const WalkerSurroundings& surroundings, float walkingSpeed,
            float liftSpeed, std::int32_t column, std::int32_t row, const float offset[2]);
  void walkTo(std::int32_t column, std::int32_t row, const float offset[2]);
  void walkToActivity(const CharacterActivity& activity);
  void stopHere();
  void update(float dt);

  bool hasArrived() const { return mPath.hasArrived(); }
  const TaskOwnerContext& context() const { return mContext; }
  // Whoever writes mPath from outside calls this after: a path that may move again calls the
  // parked update back to its place in the frame signal.
  void pathChanged() {
    if (!mPath.hasArrived() && mSurroundings.mInterior) wake();
  }
  // Whether the update is parked: the walker stands (or has no interior) and the frame passes it by.
  bool updateParked() const { return mUpdateCallback.isParked(); }

  PathSignal mMovedSignal;
  PathSignal mArrivedSignal;
  PathSignal mNextSegmentSignal;
  PathSignal mSpareSignal;  // never raised here
  TaskOwnerContext mContext;
  WalkerSurroundings mSurroundings;
  MovementPath mPath;
  Quill::QuillBase::Callback<void (*)(float)> mUpdateCallback{0};

private:
  // Nearly every walker stands nearly every frame: its update leaves the frame signal then, and a
  // new route resumes it at its place (within the running emission, if that has not reached it).
  // Parked means still in the frame signal (a signal that goes unparks it).
  void wake() {
    if (mUpdateCallback.isParked()) mSurroundings.mFrameSignal->resume(mUpdateCallback);
  }

  // The cell under the walker's position, clamped into the grid, as a fresh one-node path.
  PathNode nodeAtPosition() const;
};

}  // namespace Quill::FarlaneBase
