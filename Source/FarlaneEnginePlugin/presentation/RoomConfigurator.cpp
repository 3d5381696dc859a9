/*
 * Runs the room editor and room shop of the player's ship. Game-state rules turn into Mode values,
 * and onStateChanged switches on them. Each mode rebuilds the clickable icons, connects or drops
 * pointer and ship-click input, and updates the scene highlights. Dragging an installed room moves
 * it through the interior cell by cell. In the shop, rooms are placed on free cells and counted
 * against the player's money. They are charged only by buyPlacedRooms and are removed by
 * cancelPlacedRooms when the shop is left.
 */
#include "presentation/RoomConfigurator.h"

#include "presentation/AnimationSetPlayer.h"
#include "presentation/PlayerShip.h"

#include "host/InputManager.h"
#include "host/UISync.h"

#include "framework/TransactionType.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/world/Player.h"

#include <cstdio>

namespace Quill::Farlane {

using FarlaneBase::Room;
using QuillBase::GameState;
using QuillBase::GameStateBits;

RoomConfigurator::RoomConfigurator(const RoomConfiguratorLinks& links)
    : QuillBase::GameStateHolder(links.states), mLinks(links) {
  for (int width = 1; width <= 4; ++width) {
    char path[64];
    // PlaceholderPrefab is a format with one integer; widths 1 to 4 fill slots 0 to 3.
    std::snprintf(path, sizeof path, PlayerShip::PlaceholderPrefab, width);
    mPlaceholders[static_cast<std::size_t>(width - 1)] = path;
  }
  mPointerMovedCallback.bind<&RoomConfigurator::onPointerMoved>(this);
  mPointerReleasedCallback.bind<&RoomConfigurator::onPointerReleased>(this);
  mShipClickedCallback.bind<&RoomConfigurator::onShipClicked>(this);
  mRoomRemovedCallback.bind<&RoomConfigurator::onRoomRemoved>(this);
  // Connected after the scene ship's own handler, so the ship has dropped the room's slot first.
  if (mLinks.interior) mLinks.interior->mRoomRemovedSignal.connect(mRoomRemovedCallback);
  // Each rule ties a game state to the Mode value that onStateChanged switches on. Dragging comes
  // from the configurator's own DraggingState.
  addRule(GameStateBits::Of({static_cast<GameState::Enum>(DraggingState)}), Mode::Dragging, false);
  addRule(GameStateBits::Of({GameState::EditRooms}), Mode::Editing, false);
  addRule(GameStateBits::Of({GameState::BuyRooms}), Mode::Shop, false);
  addRule(GameStateBits::Of({GameState::ShipView}), Mode::ShipView, false);
}

RoomConfigurator::~RoomConfigurator() {
  mRoomRemovedCallback.disconnectAll();
  mShipClickedCallback.disconnectAll();
  mPointerReleasedCallback.disconnectAll();
  mPointerMovedCallback.disconnectAll();
}

// ---- scene helpers: a game without a scene ship skips them ----

void RoomConfigurator::clearHighlights() {
  if (mLinks.ship) mLinks.ship->clearRoomHighlights();
}

void RoomConfigurator::markPlacement(std::int32_t cellFlag) {
  if (mLinks.ship) mLinks.ship->markPlacementCells(cellFlag);
}

void RoomConfigurator::markSelected(Room* room) {
  if (mLinks.ship) mLinks.ship->markRoomSelected(room);
}

void RoomConfigurator::selectRoomInScene(Room* room) {
  mRoomSelectedSignal.emit(room);
  clearHighlights();
  markSelected(room);
  playSoundEvent(SelectSound);
}

void RoomConfigurator::callMovie(const char* path) {
  if (mLinks.movie) invokeMovie(mLinks.movie, path);
}

void RoomConfigurator::setInputConnected(bool on) {
  clearHighlights();
  // mInputConnected guards both ways, so repeated calls neither connect a callback twice nor
  // disconnect what is already off.
  if (on && !mInputConnected) {
    if (mLinks.input) {
      mLinks.input->mMoveSignal.connect(mPointerMovedCallback);
      mLinks.input->mReleaseSignal.connect(mPointerReleasedCallback);
    }
    if (mLinks.ship) mLinks.ship->mClickSignal.connect(mShipClickedCallback);
    mInputConnected = 1;
  } else if (!on && mInputConnected) {
    mPointerMovedCallback.disconnectAll();
    mPointerReleasedCallback.disconnectAll();
    mShipClickedCallback.disconnectAll();
    mInputConnected = 0;
  }
}

// ---- icons ----

RoomConfigurator::Icon RoomConfigurator::iconAt(Room& room, std::int32_t kind) const {
  // Requires mLinks.interior. The icon sits at the middle of the room's span: column X 10, width 2
  // and cell width 4 give x 14. It is half a cell below the row's Y.
  const FarlaneBase::ShipInterior& interior = *mLinks.interior;
  const float width = interior.getCellWidth();
  return {kind, interior.getColumnX(room.mColumn) + static_cast<float>(room.mWidth) * width * 0.5f,
          interior.getRowY(room.mRow) - interior.getCellHeight() * 0.5f, room.mColumn, room.mRow};
}

void RoomConfigurator::addRoomIcons() {
  if (!mLinks.interior) return;
  std::vector<Room*> rooms;
  for (const auto& room : mLinks.interior->rooms()) rooms.push_back(room.get());
  // Fixed rooms and removed rooms get no icon, so they can never be picked up for dragging.
  for (Room* room : rooms)
    if (!room->mFixed && !room->mRemoved) mIcons.push_back(iconAt(*room, IconKind::InstalledRoom));
}

void RoomConfigurator::addFreeCellIcons(std::int32_t cellFlag, std::int32_t width) {
  if (!mLinks.interior) return;
  const FarlaneBase::ShipInterior& interior = *mLinks.interior;
  // Half a cell to the right whatever the width: the icon sits on the cell the drop names.
  for (std::int32_t row = 0; row < interior.rows(); ++row)
    for (std::int32_t column = 0; column < interior.columns(); ++column)
      if (interior.canPlaceRoom(column, cellFlag, row, width, nullptr))
        mIcons.push_back({IconKind::FreeCell, interior.getColumnX(column) + interior.getCellWidth() * 0.5f,
                          interior.getRowY(row) - interior.getCellHeight() * 0.5f, column, row});
}

// ---- states ----

int RoomConfigurator::onStateChanged(int value) {
  // A repeated value returns before any work, so entering the same mode again does not rebuild
  // icons or input.
  if (value == mStateValue) return value;
  const int previous = mStateValue;
  mStateValue = value;
  const bool shipYardOpen = mLinks.states && mLinks.states->isSet(GameState::ShipYard);
  switch (value) {
    case Mode::Editing:
      setInputConnected(true);
      mIcons.clear();
      addRoomIcons();
      publishIcons();
      clearHighlights();
      // Returning to editing restores the last selection, with its highlight and sound.
      if (mSelectedRoom) selectRoomInScene(mSelectedRoom);
      else mRoomSelectedSignal.emit(nullptr);
      break;
    case Mode::Shop:
      setInputConnected(true);
      mIcons.clear();
      addRoomIcons();
      addFreeCellIcons(mShopType.mPlacementFlag, mShopType.mWidth);
      publishIcons();
      markPlacement(mShopType.mPlacementFlag);
      mRoomSelectedSignal.emit(nullptr);
      mSelectedRoom = nullptr;
      break;
    case Mode::Dragging:
      setInputConnected(true);
      mIcons.clear();
      // Dragging publishes just the dragged room's icon. onPointerMoved relies on this single icon
      // to keep it under the room.
      if (mSelectedRoom) {
        mIcons.push_back(iconAt(*mSelectedRoom, IconKind::InstalledRoom));
        publishIcons();
        markPlacement(mSelectedRoom->mPlacementClass);
      } else {
        publishIcons();
      }
      markSelected(mSelectedRoom);
      if (previous == Mode::Editing) {
        mRoomSelectedSignal.emit(nullptr);
        callMovie("_root.guiManager.NoRoom_Selected");
      }
      break;
    case Mode::ShipView:
      // Ship view without an open ship yard keeps input connected so rooms can still be clicked.
      // Ship view with the yard open, and every other state, go to resetShop.
      if (!shipYardOpen) {
        // Rooms placed in the shop and left unpaid go with the shop.
        cancelPlacedRooms();
        setInputConnected(true);
        mIcons.clear();
        markSelected(mSelectedRoom);
        break;
      }
      [[fallthrough]];
    default:
      resetShop();
      break;
  }
  return value;
}

void RoomConfigurator::resetShop() {
  cancelPlacedRooms();
  setInputConnected(false);
  mIcons.clear();
  publishIcons();
  clearHighlights();
  // Reloading the room prefabs runs after cancelPlacedRooms has removed the unpaid rooms.
  if (mLinks.ship) mLinks.ship->loadRoomPrefabs();
  mRoomSelectedSignal.emit(nullptr);
  mSelectedRoom = nullptr;
}

// ---- clicks and drags ----

void RoomConfigurator::onShipClicked(float, float, std::int32_t column, std::int32_t row, std::uint8_t* handled) {
  if (mStateValue != Mode::Editing && mStateValue != Mode::ShipView) return;
  Room* room = nullptr;
  // Rooms are looked up only when another handler has not already taken the click and the cell is
  // on the grid. A null handled pointer always leads to deselection.
  if (handled && !*handled && column != -1 && row != -1 && mLinks.interior)
    room = mLinks.interior->getRoomAt(column, row);
  if (room) {
    selectRoomInScene(room);
    *handled = 1;
    return;
  }
  if (mStateValue == Mode::Editing) callMovie("_root.guiManager.NoRoom_Selected");
  clearHighlights();
  mRoomSelectedSignal.emit(nullptr);
}

void RoomConfigurator::onRoomIconDown(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(mIcons.size()) || !mLinks.interior) return;
  // The icon is copied because a state change can rebuild mIcons.
  const Icon icon = mIcons[static_cast<std::size_t>(index)];
  if (icon.kind != IconKind::InstalledRoom) return;
  if (Room* room = mLinks.interior->getRoomAt(icon.column, icon.row)) {
    mSelectedRoom = room;
    // Setting DraggingState is what turns the configurator into Dragging mode through its rule.
    // Icons that are not installed rooms, or cells with no room, do nothing.
    if (mLinks.states) mLinks.states->setState(DraggingState);
  }
}

void RoomConfigurator::onPointerMoved(InputEvent* event) {
  if (mStateValue != Mode::Dragging || !event || !mLinks.ship || !mLinks.interior) return;
  const PlayerShip::GridCell cell = mLinks.ship->screenToGridCell(event->x, event->y);
  if (cell.column == -1 || cell.row == -1) return;
  Room* room = mSelectedRoom;
  // Moves within the same cell are skipped. A failed moveRoom leaves the room, highlights and icon
  // as they were.
  if (!room || (cell.column == room->mColumn && cell.row == room->mRow)) return;
  if (!mLinks.interior->moveRoom(room, cell.column, cell.row)) return;
  markPlacement(room->mPlacementClass);
  markSelected(room);
  if (mIcons.size() == 1) {
    mIcons.front() = iconAt(*room, IconKind::InstalledRoom);
    publishIcons();
  }
}

void RoomConfigurator::onPointerReleased(InputEvent*) {
  // Clearing DraggingState ends the drag, and the room stays where the last successful move put
  // it.
  if (mStateValue == Mode::Dragging && mLinks.states) mLinks.states->clearState(DraggingState);
}

void RoomConfigurator::onRoomRemoved(Room*) {
  // Icons are rebuilt only while editing. Other modes rebuild them the next time they are entered.
  if (mStateValue != Mode::Editing) return;
  mIcons.clear();
  addRoomIcons();
  publishIcons();
}

// ---- the shop ----

void RoomConfigurator::onRoomIconUp(std::int32_t index) {
  if (mStateValue != Mode::Shop || index < 0 || index >= static_cast<std::int32_t>(mIcons.size())) return;
  const Icon icon = mIcons[static_cast<std::size_t>(index)];
  if (icon.kind != IconKind::FreeCell || !mLinks.player || !mLinks.interior) return;
  // What the placed rooms will cost is owed already: only the rest of the money buys more.
  const float affordable = mLinks.player->getMoney() - mRunningTotal;
  if (affordable < mShopType.mPrice) {
    callMovie("PlaceRoomFailed");
    return;
  }
  // A shop type with placement flag 0 can never be placed.
  if (mShopType.mPlacementFlag == 0 ||
      !mLinks.interior->canPlaceRoom(icon.column, mShopType.mPlacementFlag, icon.row, mShopType.mWidth, nullptr))
    return;
  Room* room = mLinks.interior->addRoom(icon.column, icon.row, mShopType, true);
  if (!room) return;
  mPlacedRooms.push_back(room);
  // The running total grows by the shop price when a room is placed. buyPlacedRooms later charges
  // each room its own getPrice.
  mRunningTotal += mShopType.mPrice;
  if (mLinks.movie) {
    const VScaleformValue total[] = {VScaleformValue(mRunningTotal)};
    invokeMovie(mLinks.movie, "_root.guiManager.OnUpdate_PlaceRoom", total);
  }
  mIcons.clear();
  addRoomIcons();
  addFreeCellIcons(mShopType.mPlacementFlag, mShopType.mWidth);
  publishIcons();
  playSoundEvent(InstallSound);
}

void RoomConfigurator::buyPlacedRooms() {
  const std::vector<Room*> placed = std::move(mPlacedRooms);
  // clear makes the moved-from vector certainly empty. The list and total are both reset before
  // any room is charged.
  mPlacedRooms.clear();
  mRunningTotal = 0.0f;
  for (Room* room : placed) {
    if (mLinks.player) mLinks.player->addMoney(-room->getPrice(), FarlaneBase::TransactionType::Ship);
    if (mLinks.interior) mLinks.interior->mRoomBoughtSignal.emit(room);
  }
}

void RoomConfigurator::cancelPlacedRooms() {
  const std::vector<Room*> placed = std::move(mPlacedRooms);
  mPlacedRooms.clear();
  mRunningTotal = 0.0f;
  // The placed list and total are emptied even without an interior; the rooms are removed only
  // when there is one.
  if (!mLinks.interior) return;
  for (Room* room : placed) mLinks.interior->removeRoom(room);
}

}  // namespace Quill::Farlane
