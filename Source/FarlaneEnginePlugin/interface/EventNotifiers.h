#pragma once
// Two feeds of the notification list: a crew member's death (forgotten once the slot is hired
// again) and a destroyed room of the player's ship. After each posted notification the owner
// re-checks the player's state (a dead pilot may leave the ship unable to fly on).

#include "framework/Signal.h"

#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {
class Player;
class PlayerCrewMember;
class PopupQueue;
class Room;
class ShipInterior;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

using OwnerRecheck = QuillBase::Delegate<void (*)()>;

class CrewEventNotifier {
public:
  static constexpr std::int32_t DiedText = 3266;  // the member's name
  static constexpr std::int32_t NotificationKind = 2;

  struct Entry {
    std::int32_t notification;
    std::int32_t slot;
    FarlaneBase::PlayerCrewMember* member;
  };

  CrewEventNotifier();
  ~CrewEventNotifier();
  CrewEventNotifier(const CrewEventNotifier&) = delete;
  CrewEventNotifier& operator=(const CrewEventNotifier&) = delete;

  void connect(FarlaneBase::Player& player, FarlaneBase::PopupQueue& popups, OwnerRecheck recheck);
  void disconnect();

  void onDied(std::int32_t slot, FarlaneBase::PlayerCrewMember* member);
  void onHired(std::int32_t slot, FarlaneBase::PlayerCrewMember* member);
  void onRemoved(std::int32_t slot, FarlaneBase::PlayerCrewMember* member);

  const std::vector<Entry>& posted() const { return mPosted; }

private:
  FarlaneBase::PopupQueue* mPopups = nullptr;
  OwnerRecheck mRecheck;
  std::vector<Entry> mPosted;
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mDiedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mHiredCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mRemovedCallback{0};
};

class ShipEventNotifier {
public:
  static constexpr std::int32_t DestroyedText = 3275;  // the room's model name
  static constexpr std::int32_t NotificationKind = 2;

  struct Entry {
    std::int32_t notification;
    FarlaneBase::Room* room;
  };

  ShipEventNotifier();
  ~ShipEventNotifier();
  ShipEventNotifier(const ShipEventNotifier&) = delete;
  ShipEventNotifier& operator=(const ShipEventNotifier&) = delete;

  void connect(FarlaneBase::ShipInterior& interior, FarlaneBase::PopupQueue& popups, OwnerRecheck recheck);
  void disconnect();
  void onRoomDestroyed(FarlaneBase::Room* room);

  const std::vector<Entry>& posted() const { return mPosted; }

private:
  FarlaneBase::PopupQueue* mPopups = nullptr;
  OwnerRecheck mRecheck;
  std::vector<Entry> mPosted;
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mDestroyedCallback{0};
};

}  // namespace Quill::Farlane
