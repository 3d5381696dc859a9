// Dragging an installed room in the ship yard of a running game, as the player does it: the
// pointer pressed on the room's icon (the movie's "roomIconDown"), moved over the ship, released.
// The room follows the pointer to every cell that takes it and stays where it was otherwise; the
// drag costs and refunds nothing, and the ship's scene and the yard's icons follow the room.
#include "interface/PlayerShipUISync.h"

#include "support/MenuStartedGame.h"
#include "presentation/PlayerShip.h"
#include "presentation/RoomConfigurator.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include "framework/GameState.h"

#include "Platform/engine/Input.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::Room;
using Quill::FarlaneBase::ShipInterior;
using Quill::QuillBase::GameState;
// Another test of the folder brings the simulation's player ship into view beside the scene's.
using SceneShip = Quill::Farlane::PlayerShip;

using Cell = std::pair<std::int32_t, std::int32_t>;  // column, row
struct ScreenPoint {
  float x;
  float y;
};

// Where the pointer goes during a drag, relative to the dragged room.
enum class Target { FreeCellThatFits, OtherRoomsCell, FreeCellTooNarrow, OffTheShip, OwnCell };

class RoomDragInGame : public OrvantaTest::MenuStartedGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(startFromMenu(1, 1));
    game = &world();
    screen = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip);
    ship = dynamic_cast<SceneShip*>(manager->getPresentation().playerShip.get());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(ship, nullptr);
    // A room of two cells, so that the ship also has free cells it does not fit (its right
    // neighbour taken or outside the grid).
    room = installRoom([](const Quill::FarlaneBase::RoomType& type) { return type.mWidth == 2; });
    ASSERT_NE(room, nullptr);
    ASSERT_FALSE(room->mFixed);
    // A second room the player may move: its icon goes while the first is dragged.
    other = installRoom([](const Quill::FarlaneBase::RoomType& type) { return type.mWidth == 1; });
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(other->mFixed);
    frames(1);
    // The navigation bar's yard button opens the yard in room editing.
    call("solarMapNavigation_pressed", {VScaleformValue(7)});
    frames(1);
    ASSERT_TRUE(manager->getStateMachine().isSet(GameState::ShipYard));
    ASSERT_EQ(configurator().stateValue(), RoomConfigurator::Mode::Editing);
    // The camera's move to the yard ends before the pointer means a fixed cell.
    frames(100);
  }
  RoomConfigurator& configurator() { return screen->roomConfigurator(); }
  ShipInterior& interior() { return game->mPlayerShip.interior(); }
  bool dragging() { return manager->getStateMachine().isSet(RoomConfigurator::DraggingState); }

  // The game's own answer to "which cell is under this screen point", for the whole screen: the
  // first point found for every cell, and one point that hits no cell.
  void mapScreen() {
    pointOf.clear();
    offShip.reset();
    const float width = static_cast<float>(Vision::Video.GetXRes());
    const float height = static_cast<float>(Vision::Video.GetYRes());
    for (float y = 2.0f; y < height; y += 4.0f)
      for (float x = 2.0f; x < width; x += 4.0f) {
        const SceneShip::GridCell cell = ship->screenToGridCell(x, y);
        if (cell.column == -1 || cell.row == -1) {
          if (!offShip) offShip = ScreenPoint{x, y};
        } else {
          pointOf.emplace(Cell{cell.column, cell.row}, ScreenPoint{x, y});
        }
      }
  }
  // A cell on screen of the kind the target names, other than the room's own.
  std::optional<Cell> cellFor(Target target) {
    for (const auto& [cell, point] : pointOf) {
      const auto [column, row] = cell;
      if (column == room->mColumn && row == room->mRow) continue;
      Room* there = interior().getRoomAt(column, row);
      const bool fits = interior().canPlaceRoom(column, room->mPlacementClass, row, room->mWidth, room);
      switch (target) {
        case Target::FreeCellThatFits:
          // Away from the room itself: the whole room lands on cells it did not stand on.
          if (!there && fits && (row != room->mRow || column >= room->mColumn + room->mWidth ||
                                 column + room->mWidth <= room->mColumn))
            return cell;
          break;
        case Target::OtherRoomsCell:
          if (there && there != room) return cell;
          break;
        case Target::FreeCellTooNarrow:
          if (!there && !fits) return cell;
          break;
        default:
          break;
      }
    }
    return std::nullopt;
  }
  std::optional<ScreenPoint> pointFor(Target target, Cell& cell) {
    if (target == Target::OffTheShip) return offShip;
    if (target == Target::OwnCell) {
      cell = {room->mColumn, room->mRow};
    } else {
      const std::optional<Cell> found = cellFor(target);
      if (!found) return std::nullopt;
      cell = *found;
    }
    const auto point = pointOf.find(cell);
    if (point == pointOf.end()) return std::nullopt;
    return point->second;
  }
  // The index of the room's icon in the list the movie was last sent.
  int iconOf(const Room& which) {
    const RoomConfigurator::IconList& icons = configurator().icons();
    for (std::size_t k = 0; k < icons.size(); ++k)
      if (icons[k].kind == RoomConfigurator::IconKind::InstalledRoom && icons[k].column == which.mColumn &&
          icons[k].row == which.mRow)
        return static_cast<int>(k);
    return -1;
  }
  void pointerTo(ScreenPoint point) {
    VInputManager::GetMouse().SetPosition(point.x, point.y);
    frames(1);
  }
  int invoked(const std::string& path) const {
    int count = 0;
    for (const auto& record : movie->GetInvokes()) count += record.path == path ? 1 : 0;
    return count;
  }

  GameWorld* game = nullptr;
  PlayerShipUISync* screen = nullptr;
  SceneShip* ship = nullptr;
  Room* room = nullptr;
  Room* other = nullptr;
  std::map<Cell, ScreenPoint> pointOf;
  std::optional<ScreenPoint> offShip;
};

struct DragCase {
  const char* name;
  Target target;
  bool moves;
};

const DragCase kDrags[] = {
    {"free cells that take the whole room", Target::FreeCellThatFits, true},
    {"a cell of another room", Target::OtherRoomsCell, false},
    {"a free cell that does not take the room", Target::FreeCellTooNarrow, false},
    {"a point beside the ship", Target::OffTheShip, false},
    {"the room's own cell", Target::OwnCell, false},
};

TEST_F(RoomDragInGame, TheRoomFollowsThePointerToCellsThatTakeItAndStaysOtherwise) {
  VMouse& mouse = VInputManager::GetMouse();
  for (const DragCase& drag : kDrags) {
    SCOPED_TRACE(drag.name);
    mapScreen();
    Cell target{-1, -1};
    const std::optional<ScreenPoint> to = pointFor(drag.target, target);
    ASSERT_TRUE(to) << "no such cell on screen";
    const Cell from{room->mColumn, room->mRow};
    const auto start = pointOf.find(from);
    ASSERT_NE(start, pointOf.end());
    const float money = game->mPlayer.getMoney();
    const std::size_t rooms = interior().rooms().size();
    const hkvVec3 placed = ship->slotOf(room)->localPosition;
    movie->ClearInvokes();

    // Pressed on the room's icon: the room is taken up, the yard shows its icon alone. The icon
    // is the movie's: the pointer is over the interface where it is pressed, so the press does
    // not take the camera along.
    const ScreenPoint pressed = start->second;
    movie->SetFunctionAnswer("_root.guiManager.isGUIElementAtPos", [pressed](const VScaleformValue* at, unsigned count) {
      return VScaleformValue(count == 2 && at[0].GetNumber() == pressed.x && at[1].GetNumber() == pressed.y);
    });
    pointerTo(start->second);
    mouse.SetButton(0, true);
    frames(1);
    const int icon = iconOf(*room);
    ASSERT_GE(icon, 0);
    call("roomIconDown", {VScaleformValue(icon)});
    frames(1);
    ASSERT_TRUE(dragging());
    EXPECT_EQ(configurator().stateValue(), RoomConfigurator::Mode::Dragging);
    EXPECT_EQ(configurator().selectedRoom(), room);
    ASSERT_EQ(configurator().icons().size(), 1u);
    EXPECT_EQ(invoked("_root.guiManager.NoRoom_Selected"), 1) << "leaving room editing for the drag";

    // Moved and released.
    pointerTo(*to);
    const Cell during{room->mColumn, room->mRow};
    mouse.SetButton(0, false);
    frames(2);

    const Cell expected = drag.moves ? target : from;
    EXPECT_EQ(during, expected) << "the room follows the pointer while it is held";
    EXPECT_EQ((Cell{room->mColumn, room->mRow}), expected);
    EXPECT_EQ(interior().getRoomAt(expected.first, expected.second), room);
    if (drag.moves) {
      EXPECT_EQ(interior().getRoomAt(from.first, from.second), nullptr) << "the old cells are freed";
      EXPECT_TRUE(interior().canPlaceRoom(from.first, room->mPlacementClass, from.second, room->mWidth, nullptr));
    }
    EXPECT_EQ(interior().rooms().size(), rooms) << "a drag neither builds nor sells a room";
    EXPECT_EQ(game->mPlayer.getMoney(), money) << "a drag costs and refunds nothing";
    EXPECT_EQ(invoked("_root.guiManager.OnUpdate_PlaceRoom"), 0);
    // The room's scene object stands on its cell.
    const hkvVec3 now = ship->slotOf(room)->localPosition;
    EXPECT_FLOAT_EQ(now.x - placed.x, interior().getColumnX(expected.first) - interior().getColumnX(from.first));
    EXPECT_FLOAT_EQ(now.z - placed.z, interior().getRowY(expected.second) - interior().getRowY(from.second));

    // Dropped: the drag state is gone and room editing shows every room's icon again.
    EXPECT_FALSE(dragging());
    EXPECT_EQ(configurator().stateValue(), RoomConfigurator::Mode::Editing);
    EXPECT_GE(iconOf(*room), 0);
    EXPECT_GE(iconOf(*other), 0);
    EXPECT_EQ(configurator().icons().size(), 2u);
  }
}

}  // namespace
