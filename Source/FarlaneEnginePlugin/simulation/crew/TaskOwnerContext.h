#pragma once
// The six non-owning references an owner hands to what it creates: a room to its tasks,
// activities and robot (itself first), the player to its crew members and their need systems
// (no room; the need system and the crew member in the fourth and fifth place).

namespace Quill::FarlaneBase {

class Room;
class SpaceShip;
class Player;
class NeedSystem;
class CrewMember;
class GameWorld;

struct TaskOwnerContext {
  Room* mRoom = nullptr;
  SpaceShip* mShip = nullptr;
  Player* mPlayer = nullptr;
  NeedSystem* mNeedSystem = nullptr;
  CrewMember* mCrewMember = nullptr;
  GameWorld* mWorld = nullptr;
};

}  // namespace Quill::FarlaneBase
