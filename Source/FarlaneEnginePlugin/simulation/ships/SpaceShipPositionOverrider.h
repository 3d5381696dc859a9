#pragma once
// Where a fighting ship really is: the fight arena attaches one to each of its ships for the
// duration of a fight, and the ship's present position and rotation then come from it.

#include "Platform/engine/Math.h"

namespace Quill::FarlaneBase {

class SpaceShipPositionOverrider {
public:
  virtual hkvVec2 getPos() = 0;
  virtual float getRotation() = 0;

protected:
  ~SpaceShipPositionOverrider() = default;
};

}  // namespace Quill::FarlaneBase
