#pragma once
// What crew members and passengers have in common: their kind, which rooms and healing
// activities test, and where they stand in the ship for the distance term of activity choice.

#include <cstdint>

namespace Quill::FarlaneBase {

class MovementHelper;

class Character {
public:
  struct Kind {
    enum Enum : std::uint32_t { CrewMember = 0, Passenger = 1 };
  };

  explicit Character(Kind::Enum kind) : mKind(kind) {}
  virtual ~Character() = default;
  Character(const Character&) = delete;
  Character& operator=(const Character&) = delete;

  Kind::Enum kind() const { return mKind; }
  bool isCrewMember() const { return mKind == Kind::CrewMember; }
  // The character's own walker, whose current cell measures its distance to activities; null
  // for a character that does not walk.
  virtual const MovementHelper* walker() const { return nullptr; }

private:
  Kind::Enum mKind;
};

}  // namespace Quill::FarlaneBase
