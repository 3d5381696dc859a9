#pragma once
// The ship's representation of one installed room: its prefab instance with the room component,
// the construction placeholder shown while the prefab loads, and the add-on that hangs outside the
// hull (guns, turrets). Add-ons are defined per room kind in the data file "ships/room_addons.vaddons".

#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {
class Room;
}

namespace Quill::Farlane {

class PlayerShip;
class SpaceShipRoomComponent;

// One add-on definition of a room kind.
struct RoomAddOn {
  std::string prefab;  // empty: none
  std::string childKeys[2];
  std::uint8_t shownInShipView = 0;
  hkvVec3 offset;
};

// The three add-on definitions of every room kind: kind 0 stands in any row, kind 1 only in the
// first row, kind 2 only in the last.
class RoomAddOnTable {
public:
  static constexpr int KindsPerRoom = 3;
  // Add-on file (a readable text among the data files):
  //   vaddons 1
  //   addon room=<room kind> kind=<0|1|2> prefab=<path> [child=<key>] [child=<key>] [shown=<0|1>]
  //         [offset=x,y,z]
  // False with "<file>:<line>: why" in error for a malformed file; a missing file is an empty table.
  bool load(const char* fileName, std::string& error);
  // Parses add-on text; false with the line in error.
  bool parse(const std::string& text, const std::string& fileName, std::string& error);
  // The definition; one without prefab when the kind has none.
  const RoomAddOn& get(std::int32_t roomKind, std::int32_t addOnKind) const;
  static constexpr const char* FileName = "ships/room_addons.vaddons";

private:
  std::vector<std::array<RoomAddOn, KindsPerRoom>> mKinds;
  RoomAddOn mNone;
};

struct RoomSlot {
  struct AddOnKind {
    enum Enum : std::int32_t { AnyRow = 0, FirstRow = 1, LastRow = 2, None = 4 };
  };

  VisBaseEntity_cl* roomObject = nullptr;
  SpaceShipRoomComponent* component = nullptr;
  VisObject3D_cl* parent = nullptr;
  hkvVec3 localPosition;
  FarlaneBase::Room* room = nullptr;
  std::uint8_t inUse = 0;
  VisBaseEntity_cl* placeholder = nullptr;
  PlayerShip* owner = nullptr;
  std::uint8_t prefabLoaded = 0;
  std::uint8_t prefabRequested = 0;
  unsigned int visibleMask = 0xFFE88FFFu;
  VisBaseEntity_cl* addOnChildren[2] = {nullptr, nullptr};
  const RoomAddOn* addOn = nullptr;
  std::int32_t addOnKind = AddOnKind::None;
  VisBaseEntity_cl* addOnObject = nullptr;
  std::uint8_t addOnShownInShipView = 0;

  // The prefab loader's answer for the room's prefab.
  static void onRoomPrefabLoaded(void* slot, VisObject3D_cl* object, const char* path, int userValue);
  void attachAddOn(std::int32_t kind);
  void applyAddOnVisibility();
  // Back to a free record; the scene objects must be gone already.
  void clear();
};

}  // namespace Quill::Farlane
