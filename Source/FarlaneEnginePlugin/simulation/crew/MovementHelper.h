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

  PathSignal mMovedSignal;
  PathSignal mArrivedSignal;
  PathSignal mNextSegmentSignal;
  PathSignal mSpareSignal;  // never raised here
  TaskOwnerContext mContext;
  WalkerSurroundings mSurroundings;
  MovementPath mPath;
  Quill::QuillBase::Callback<void (*)(float)> mUpdateCallback{0};

private:
  // The cell under the walker's position, clamped into the grid, as a fresh one-node path.
  PathNode nodeAtPosition() const;
};

}  // namespace Quill::FarlaneBase
