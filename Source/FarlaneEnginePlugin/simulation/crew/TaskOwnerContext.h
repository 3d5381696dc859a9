#pragma once
// The six non-owning references a room hands to its tasks, activities and robot, and the player
// to its crew members and their need systems. Every one may be empty.

namespace Quill::FarlaneBase {

class Room;
class SpaceShip;
class Player;
class NeedHost;
class Character;
class GameWorld;

struct TaskOwnerContext {
  Room* mRoom = nullptr;  // empty for a character
  SpaceShip* mShip = nullptr;
  Player* mPlayer = nullptr;
  NeedHost* mNeedSystem = nullptr;  // set in a need system's own copy; rooms leave it empty
  Character* mCharacter = nullptr;
  GameWorld* mWorld = nullptr;
};

}  // namespace Quill::FarlaneBase
