#pragma once
// What the ship's 3-D figures and mood bubbles read of a character. Crew members and passengers
// implement it, so the presentation never reaches into their simulation classes.

#include "framework/NoneValue.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class MovementHelper;
class NeedSystem;

// What of a character decides how its figure looks.
struct FigureIdentity {
  std::uint32_t mId = QuillBase::None;
  float mLookValue = 0.0f;  // -1..1: negative worker, positive scientist
  std::uint32_t mAppearanceSeed = 0;
  std::int32_t mRace = QuillBase::None;
  std::int32_t mGender = QuillBase::None;
  std::uint32_t mUniqueIndex = QuillBase::None;  // 0..3 for the unique crew members
};

class PresentedCharacter {
public:
  virtual ~PresentedCharacter() = default;
  // Needs, and the activity the character does and the one it heads for.
  virtual NeedSystem* presentedNeeds() = 0;
  virtual MovementHelper* presentedWalker() = 0;
  // A crew member's morale, a passenger's mood; 0..1.
  virtual float presentedMood() const = 0;
};

class PresentedCrewMember : public PresentedCharacter {
public:
  struct WalkStyle {
    enum Enum : std::int32_t { Walk = 0, TiredWalk = 1, Run = 2, Ammunition = 3 };
  };

  virtual FigureIdentity presentedIdentity() const = 0;
  // The figure gender the construction kit answered; 9999 until then.
  virtual std::int32_t presentedFigureGender() const = 0;
  virtual void setPresentedFigureGender(std::int32_t gender) = 0;
  virtual std::uint32_t presentedCrewState() const = 0;  // CrewState
  virtual std::int32_t presentedWalkStyle() const = 0;
  // Its experience has reached the next level's.
  virtual bool presentedCanRiseLevel() const = 0;
  virtual bool presentedEmployed() const = 0;
};

}  // namespace Quill::FarlaneBase
