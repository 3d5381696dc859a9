#pragma once
// Selecting, moving and buying rooms on the 3-D ship. In the ship view a click on a room selects
// it; in the ship yard's room editing the player drags installed rooms to other cells; in the room
// shop a room type dropped on a free cell is placed at once and its price added to a running total
// that is paid or cancelled later. The configurator follows the game states and publishes the
// selected room and the icons the ship screen draws over the ship.

#include "framework/GameState.h"
#include "framework/Signal.h"
#include "simulation/ships/ShipCatalogueTypes.h"

#include "Platform/movie/Scaleform.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {
class Player;
class Room;
class ShipInterior;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class InputManager;
class PlayerShip;
struct InputEvent;

// What of a running game the configurator works on. The scene ship and the input may be missing
// (a game without a scene): highlights, prefabs and dragging are skipped then.
struct RoomConfiguratorLinks {
  QuillBase::GameStateMachine* states = nullptr;
  VScaleformMovieInstance* movie = nullptr;
  FarlaneBase::Player* player = nullptr;
  FarlaneBase::ShipInterior* interior = nullptr;
  PlayerShip* ship = nullptr;
  InputManager* input = nullptr;
};

class RoomConfigurator : public QuillBase::GameStateHolder {
public:
  // The state that marks a room being dragged; it has no name of its own.
  static constexpr int DraggingState = QuillBase::GameState::Unnamed30;
  static constexpr const char* SelectSound = "station/shipyard/select_room";
  static constexpr const char* InstallSound = "station/shipyard/install_room";

  struct Mode {
    enum Enum : int { Idle = 0, Editing = 1, Shop = 2, Dragging = 3, ShipView = 4 };
  };
  struct IconKind {
    enum Enum : std::int32_t { InstalledRoom = 0, FreeCell = 1 };
  };
  // x and z in the ship's plane (the anchor of the icon), with the cell it stands for.
  struct Icon {
    std::int32_t kind = IconKind::InstalledRoom;
    float x = 0.0f;
    float z = 0.0f;
    std::int32_t column = 0;
    std::int32_t row = 0;
  };
  using IconList = std::vector<Icon>;

  explicit RoomConfigurator(const RoomConfiguratorLinks& links);
  ~RoomConfigurator() override;
  RoomConfigurator(const RoomConfigurator&) = delete;
  RoomConfigurator& operator=(const RoomConfigurator&) = delete;

  int onStateChanged(int value) override;

  // The movie's "roomIconDown", "roomIconUp", "BoughtRooms" and "CancelPlaceRooms"; an index
  // names an icon of the last published list.
  void onRoomIconDown(std::int32_t index);
  void onRoomIconUp(std::int32_t index);
  void buyPlacedRooms();
  void cancelPlacedRooms();

  void onShipClicked(float x, float y, std::int32_t column, std::int32_t row, std::uint8_t* handled);
  void onPointerMoved(InputEvent* event);
  void onPointerReleased(InputEvent* event);
  void onRoomRemoved(FarlaneBase::Room* room);

  // The room type the shop places; a cell flag of 0 means none is picked.
  void setShopRoomType(const FarlaneBase::RoomType& type) { mShopType = type; }
  const FarlaneBase::RoomType& shopRoomType() const { return mShopType; }

  int stateValue() const { return mStateValue; }
  const IconList& icons() const { return mIcons; }
  const std::vector<FarlaneBase::Room*>& placedRooms() const { return mPlacedRooms; }
  float runningTotal() const { return mRunningTotal; }
  FarlaneBase::Room* selectedRoom() const { return mSelectedRoom; }
  bool isInputConnected() const { return mInputConnected != 0; }
  const std::string& placeholderPath(int width) const { return mPlaceholders[static_cast<std::size_t>(width - 1)]; }

  QuillBase::Signal<void (*)(FarlaneBase::Room*)> mRoomSelectedSignal;
  QuillBase::Signal<void (*)(const IconList*)> mRoomIconsChangedSignal;

private:
  void setInputConnected(bool on);
  void addRoomIcons();
  void addFreeCellIcons(std::int32_t cellFlag, std::int32_t width);
  void publishIcons() { mRoomIconsChangedSignal.emit(&mIcons); }
  void resetShop();
  void selectRoomInScene(FarlaneBase::Room* room);
  void clearHighlights();
  void markPlacement(std::int32_t cellFlag);
  void markSelected(FarlaneBase::Room* room);
  Icon iconAt(FarlaneBase::Room& room, std::int32_t kind) const;
  void callMovie(const char* path);

  RoomConfiguratorLinks mLinks;
  std::int32_t mStateValue = Mode::Idle;
  IconList mIcons;
  std::vector<FarlaneBase::Room*> mPlacedRooms;
  float mRunningTotal = 0.0f;
  FarlaneBase::RoomType mShopType;
  FarlaneBase::Room* mSelectedRoom = nullptr;
  std::uint8_t mInputConnected = 0;
  std::array<std::string, 4> mPlaceholders;

  QuillBase::Callback<void (*)(InputEvent*)> mPointerMovedCallback{0};
  QuillBase::Callback<void (*)(InputEvent*)> mPointerReleasedCallback{0};
  QuillBase::Callback<void (*)(float, float, std::int32_t, std::int32_t, std::uint8_t*)> mShipClickedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomRemovedCallback{0};
};

}  // namespace Quill::Farlane
