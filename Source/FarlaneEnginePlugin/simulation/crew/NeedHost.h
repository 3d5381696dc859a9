#pragma once
// The side of a character's need system that its needs and the crew tree's need leaf call.

#include "simulation/crew/NeedEffect.h"

#include <cstdint>

namespace Quill::FarlaneBase {

struct NeedState {
  enum Enum : std::uint32_t { NoNeed = 0, SmallNeed = 1, MediumNeed = 2, BigNeed = 3 };
};

class NeedHost {
public:
  // One entry per effect; an effect for a need the character lacks is ignored.
  virtual void addCrewMemberNeedEffect(NeedEffect* effect) = 0;
  virtual void removeCrewMemberNeedEffect(NeedEffect* effect) = 0;
  // The health need at its top level: the owner's death delegate.
  virtual void callDeathDelegate() = 0;
  // A need of this character changed level: the crew screen hears it with the character's crew
  // slot (-1 when the character is not crew).
  virtual void reportNeedLevel(std::uint32_t needId, NeedState::Enum level) = 0;
  // One tick of the needs, dt in game days.
  virtual void update(float dt) = 0;

protected:
  ~NeedHost() = default;
};

}  // namespace Quill::FarlaneBase
