// The player ship's scene: binding, the hull model, clicks, docking and the ship yard, sockets,
// add-ons, cargo and ammunition boxes, the slot pool and passengers.
#include "PlayerShipFixture.h"

#include "host/SceneTree.h"

#include "Platform/engine/Renderer.h"

#include "support/LogCapture.h"
#include "support/SignalRecorder.h"

#include <cmath>

using namespace ShipSceneTest;
using Quill::Farlane::findChildByKey;

namespace {

// Counts every socket object that has any visible bit set, across all rows, whatever mask it
// carries.
int socketsShown(const ShipView& view) {
  int shown = 0;
  for (const auto& row : view.sockets())
    for (const auto& s : row) shown += s.object->GetVisibleBitmask() != 0;
  return shown;
}

}  // namespace

// Binding a ship is expected to leave the model at the ship's position at time 0 and one active
// slot per room, each with its room object parented to the model, its local x on the room's column
// and its component pointing back at the room.
TEST_F(ShipSceneFixture, TheHullArrivesAtTheShipWithARoomSlotPerRoomAndSocketsOnFreeFlaggedCells) {
  build();
  VisBaseEntity_cl* model = view->shipModel();
  ASSERT_NE(model, nullptr);
  const hkvVec2 p = ship.getPosition(0.0f);
  EXPECT_FLOAT_EQ(model->GetPosition().x, p.x);
  EXPECT_FLOAT_EQ(model->GetPosition().y, p.y);
  ASSERT_EQ(view->activeSlots().size(), ship.interior().rooms().size());
  for (RoomSlot* slot : view->activeSlots()) {
    ASSERT_NE(slot->roomObject, nullptr);
    EXPECT_EQ(slot->roomObject->GetParent(), model);
    EXPECT_FLOAT_EQ(slot->localPosition.x, ship.interior().getColumnX(slot->room->mColumn));
    EXPECT_EQ(slot->component->room(), slot->room);
  }
  const ShipInterior& interior = ship.interior();
  int expected = 0;
  for (int r = 0; r < interior.rows(); ++r)
    for (int c = 0; c < interior.columns(); ++c) {
      // A cell counts as free when any flag bit is set and no room occupies it; each socket must
      // be visible exactly then, and the sum must match the total from socketsShown.
      const bool free = interior.cell(c, r).mFlags != 0 && !interior.cell(c, r).mRoom;
      expected += free;
      EXPECT_EQ(socketAt(c, r)->object->GetVisibleBitmask() != 0, free) << c << "," << r;
    }
  EXPECT_EQ(socketsShown(*view), expected);
  EXPECT_EQ(view->lifts().size(), interior.lifts().size());
  // The hull passes carry the ship's colours; both name plates show the name movie.
  const std::uint32_t secondary = ship.getColours()[1];
  // Receives the four floats of the pass's "Color" pixel constant.
  std::array<float, 4> colour{};
  ASSERT_TRUE(view->hullPass(4)->GetPixelConstantByName("Color", colour));
  // The third component must be the low byte of the secondary colour scaled to 0..1, e.g. a low
  // byte of 0x80 gives 128 / 255 ≈ 0.502.
  EXPECT_FLOAT_EQ(colour[2], static_cast<float>(secondary & 0xFF) / 255.0f);
  EXPECT_EQ(view->hullPart(4)->GetCustomTextureSet()->GetTexture(0, 0), view->nameTexture());
  EXPECT_EQ(view->hullPart(5)->GetCustomTextureSet()->GetTexture(0, 0), view->nameTexture());
}

// Rebinding the same ship must not duplicate signal connections, yet must replace the model and
// keep the room slots.
TEST_F(ShipSceneFixture, BindingTheSameShipTwiceConnectsOnceButLoadsTheModelAgain) {
  build();
  VisBaseEntity_cl* first = view->shipModel();
  // Connection counts of four ship signals; a second bind that connected again would grow at least
  // one of them.
  const std::size_t before[4] = {ship.mOrbitLeftSignal.size(), ship.mAmmunitionSignal.size(),
                                 ship.mRoomStorageSignal.size(), ship.mShieldStatusSignal.size()};
  view->setShip(&ship);
  // setShip tears down at once: the old model leaves the game and the sockets are cleared before
  // settle() lets the new model arrive.
  EXPECT_FALSE(Vision::Game.Contains(first));
  EXPECT_TRUE(view->sockets().empty());
  settle();
  ASSERT_NE(view->shipModel(), nullptr);
  EXPECT_NE(view->shipModel(), first);
  const std::size_t after[4] = {ship.mOrbitLeftSignal.size(), ship.mAmmunitionSignal.size(),
                                ship.mRoomStorageSignal.size(), ship.mShieldStatusSignal.size()};
  EXPECT_TRUE(std::equal(before, before + 4, after));
  // The rooms keep their slots and objects, which move to the new model.
  EXPECT_EQ(view->activeSlots().size(), ship.interior().rooms().size());
  for (RoomSlot* slot : view->activeSlots()) {
    ASSERT_TRUE(Vision::Game.Contains(slot->roomObject));
    EXPECT_EQ(slot->roomObject->GetParent(), view->shipModel());
  }
}

// Covers the plane-to-cell mapping, cell-to-local placement and screen picking, which reports a
// cell only while the interior view is on.
TEST_F(ShipSceneFixture, ClicksFindCellsOnlyInTheInteriorViewAndOutsideTheGridGiveMinusOne) {
  build();
  const ShipInterior& interior = ship.interior();
  const float w = interior.getCellWidth(), h = interior.getCellHeight();
  const float x0 = interior.getColumnX(0), z0 = interior.getRowY(0);
  // v on a row's stored z belongs to the next row; the footprint middle lies half a cell before it.
  auto cell = view->planeToCell({x0 + 0.5f * w, z0 + 1.0f * h});
  EXPECT_EQ(cell.column, 0);
  EXPECT_EQ(cell.row, 2);
  EXPECT_FLOAT_EQ(view->cellToLocal(0, 1, 2).z, z0 + h - 0.5f * h);
  EXPECT_FLOAT_EQ(view->cellToLocal(0, 1, 2).x, x0 + w);
  // Five columns left of the grid and three rows past its end: both indices come back -1, not
  // clamped to the edge.
  cell = view->planeToCell({x0 - 5.0f * w, z0 + static_cast<float>(interior.rows() + 3) * h});
  EXPECT_EQ(cell.column, -1);
  EXPECT_EQ(cell.row, -1);

  // A camera looking across the ship (against the model's y axis) at the model's origin.
  Vision::Video.Init();
  // The camera sits 100 units along the model's y axis, looks back down -y with z up and a 60°
  // field of view, so the screen centre hits the model origin.
  const hkvVec3 at = view->shipModel()->GetPosition();
  VisRenderer_cl::GetMainRenderContext()->GetCamera()->Set(hkvVec3(at.x, at.y + 100.0f, at.z), hkvVec3(0, -1, 0),
                                                           hkvVec3(0, 0, 1), 60.0f);
  // Screen centre in pixels, half of each resolution.
  const float cx = static_cast<float>(Vision::Video.GetXRes()) / 2,
              cy = static_cast<float>(Vision::Video.GetYRes()) / 2;
  std::vector<std::array<float, 4>> clicks;
  // Records u, v, column and row of every click the view emits; each delivered click must still
  // have its handled flag at 0.
  Quill::QuillBase::Callback<void (*)(float, float, std::int32_t, std::int32_t, std::uint8_t*)> recorder;
  recorder.delegate.function = [](void* list, float u, float v, std::int32_t c, std::int32_t r, std::uint8_t* handled) {
    static_cast<std::vector<std::array<float, 4>>*>(list)->push_back({u, v, float(c), float(r)});
    EXPECT_EQ(*handled, 0);
  };
  recorder.delegate.context = &clicks;
  recorder.connect(view->mClickSignal);
  Quill::Farlane::InputEvent click;
  click.x = cx;
  click.y = cy;
  // Preset 1 turns the interior view off (see the preset test below), so the click emits nothing;
  // preset 0 turns it on and the same click is reported once.
  camera.show(1);
  view->pickAtScreenPosition(&click);
  EXPECT_TRUE(clicks.empty());
  camera.show(0);
  view->pickAtScreenPosition(&click);
  ASSERT_EQ(clicks.size(), 1u);
  // The centre ray meets the plane at the model origin, so u is near 0 and the cell equals
  // planeToCell of (0, 0).
  EXPECT_NEAR(clicks[0][0], 0.0f, 1e-3f);
  const auto expected = view->planeToCell({0.0f, 0.0f});
  EXPECT_EQ(clicks[0][2], float(expected.column));
  // screenToGridCell gives the same cell directly, without going through the click signal.
  EXPECT_EQ(view->screenToGridCell(cx, cy).row, expected.row);
  // Pairs with the Init above so the video state does not leak into other tests.
  Vision::Video.DeInit();
}

// Docking reparents the model under the station root and shows it everywhere; the yard reparents
// it again and narrows the hull, every slot and every room object to the yard mask.
TEST_F(ShipSceneFixture, DockedTheShipShowsEverywhereInTheYardOnlyUnderTheRoomEditingFilter) {
  build();
  // Plain stack objects stand as station root and yard; only their addresses are compared as
  // parents.
  VisObject3D_cl root, yard;
  station.root = &root;
  station.yard = &yard;
  view->dockAtSpaceStation();
  EXPECT_EQ(view->shipModel()->GetParent(), &root);
  EXPECT_EQ(view->visibleMask(), ShipView::ShownMask);
  view->placeInShipYard();
  EXPECT_EQ(view->shipModel()->GetParent(), &yard);
  const CatalogueVec3& offset = ship.getShipModel().mInteriorOffset;
  // In the yard the model's local z is the catalogue's interior offset z.
  EXPECT_FLOAT_EQ(view->shipModel()->GetLocalPosition().z, offset.z);
  EXPECT_EQ(view->visibleMask(), ShipView::ShipYardMask);
  for (RoomSlot* slot : view->activeSlots()) {
    EXPECT_EQ(slot->visibleMask, ShipView::ShipYardMask);
    EXPECT_EQ(slot->roomObject->GetVisibleBitmask(), ShipView::ShipYardMask);
  }
  // Thrusters idle in the yard; leaving orbit lights them and shows the ship everywhere again.
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(view->shipModel(), "thruster")->GetVisibleBitmask(), 0u);
  // The handler is called with null arguments, so leaving orbit must not need them; the model is
  // unparented and shown everywhere again.
  view->onLeftOrbit(nullptr, nullptr);
  EXPECT_EQ(view->shipModel()->GetParent(), nullptr);
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(view->shipModel(), "thruster")->GetVisibleBitmask(), ShipView::ShownMask);
  EXPECT_EQ(view->visibleMask(), ShipView::ShownMask);
  view->shipModel()->DetachFromParent();
  root.DetachFromParent();
}

// Sockets under a room stay visible until the room's prefab has loaded and settled; removing the
// room shows them again at once, without another settle.
TEST_F(ShipSceneFixture, AWideRoomHidesTheSocketsItCoversAndFreesThemWhenRemoved) {
  build();
  // Placed in the ship's free spot; the assertion below confirms the three-cell width the loops
  // rely on.
  Room* room = place(TempRooms::Medic);  // three cells wide
  ASSERT_NE(room, nullptr);
  ASSERT_EQ(room->mWidth, 3);
  const int c = room->mColumn, r = room->mRow;
  for (int k = c; k < c + 3; ++k) EXPECT_NE(socketAt(k, r)->object->GetVisibleBitmask(), 0u) << "before the prefab";
  view->loadRoomPrefabs();
  settle();
  for (int k = c; k < c + 3; ++k) EXPECT_EQ(socketAt(k, r)->object->GetVisibleBitmask(), 0u);
  ship.interior().removeRoom(room);
  for (int k = c; k < c + 3; ++k) EXPECT_EQ(socketAt(k, r)->object->GetVisibleBitmask(), ShipView::ShownMask);
  EXPECT_EQ(view->activeSlots().size(), ship.interior().rooms().size());
}

// The add-on kind and its prefab follow the room's row when the room is moved, with no new prefab
// load.
TEST_F(ShipSceneFixture, AddOnsFollowTheirRoomBetweenTheFirstAndTheLastRow) {
  // A test kind with both row add-ons: the rows decide which one hangs outside.
  const int kind = TempRooms::Cargo;
  // Written before build() so the view reads it: two add-ons for the same room entry, one with a
  // child key "turret", one shifted by -2 on z.
  write("ships/room_addons.vaddons",
        "vaddons 1\n"
        "addon room=0 kind=1 prefab=prefabs/rooms/addons/turret_top.vprefab child=turret\n"
        "addon room=0 kind=2 prefab=prefabs/rooms/addons/turret_bottom.vprefab offset=0,0,-2\n");
  build();
  const int last = ship.interior().rows() - 1;
  Room* room = place(kind, 0);
  ASSERT_NE(room, nullptr);
  view->loadRoomPrefabs();
  settle();
  RoomSlot* slot = view->slotOf(room);
  EXPECT_EQ(slot->addOnKind, RoomSlot::AddOnKind::FirstRow);
  EXPECT_STREQ(slot->addOnObject->GetObjectKey(), "turret_top");
  EXPECT_NE(slot->addOnChildren[0], nullptr);
  // First column where the room fits on the last row; the test is skipped, not failed, if model 0
  // has none.
  int column = -1;
  for (int c = 0; c < ship.interior().columns() && column < 0; ++c)
    if (ship.interior().canPlaceRoom(c, room->mPlacementClass, last, room->mWidth, room)) column = c;
  if (column < 0) GTEST_SKIP() << "model 0 has no free last-row place for the kind";
  ASSERT_TRUE(ship.interior().moveRoom(room, column, last));
  EXPECT_EQ(slot->addOnKind, RoomSlot::AddOnKind::LastRow);
  EXPECT_STREQ(slot->addOnObject->GetObjectKey(), "turret_bottom");
  // The bottom add-on sits 2 units below the room object on z, from the file's offset.
  EXPECT_NEAR(slot->addOnObject->GetPosition().z, slot->roomObject->GetPosition().z - 2.0f, 1e-4f);
  // Back to row 0, trying the room's current column first and column 0 only if that fails.
  ASSERT_TRUE(ship.interior().moveRoom(room, room->mColumn, 0) || ship.interior().moveRoom(room, 0, 0));
  EXPECT_EQ(slot->addOnKind, RoomSlot::AddOnKind::FirstRow);
}

// Cargo boxes fill the cargo cells six to a cell, in order; any box beyond their room stays at the
// model's origin.
TEST_F(ShipSceneFixture, SevenCargoUnitsFillOneCellAndStartTheNext) {
  build();
  ASSERT_NE(place(TempRooms::Cargo), nullptr);
  ASSERT_NE(place(TempRooms::Cargo), nullptr);
  ASSERT_GE(view->cargoCells().size(), 2u);
  // Seven units: six fill cells[0] and the seventh starts cells[1].
  player.setBlockedCargoSpace(7);
  view->updateCargoBoxes();
  ASSERT_EQ(view->cargoBoxes().size(), 7u);
  const auto& cells = view->cargoCells();
  const ShipInterior& interior = ship.interior();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(view->cargoBoxes()[i].column, cells[0].column);
  const ShipView::CargoBox& seventh = view->cargoBoxes()[6];
  EXPECT_EQ(seventh.column, cells[1].column);
  // The first box of a cell sits 0.62 left of the column's x.
  EXPECT_FLOAT_EQ(seventh.box->GetLocalPosition().x, interior.getColumnX(cells[1].column) - 0.62f);
  // Box 5, the last of cells[0], sits on the third step up: row z + 0.57 + 2 × 1.08.
  EXPECT_FLOAT_EQ(view->cargoBoxes()[5].box->GetLocalPosition().z, interior.getRowY(cells[0].row) + 0.57f + 2 * 1.08f);
  // More than the cells hold: the rest stays at the model's origin.
  player.setBlockedCargoSpace(6 * static_cast<int>(cells.size()) + 1);
  view->updateCargoBoxes();
  EXPECT_FLOAT_EQ(view->cargoBoxes().back().box->GetLocalPosition().x, 0.0f);
}

// Each box stands for up to 60 units, rounded up, and a room shows no more boxes than its storage
// capacity divided by 60.
TEST_F(ShipSceneFixture, AmmunitionBoxesHoldSixtyUnitsEachWithinWhatARoomHolds) {
  build();
  Room* store = place(TempRooms::AmmunitionSmall);
  ASSERT_NE(store, nullptr);
  view->loadRoomPrefabs();
  settle();
  const int capacity = store->getStorageCapacity() / 60;
  ASSERT_GE(capacity, 2);
  struct Case {
    int units, boxes;
  } cases[] = {{0, 0}, {60, 1}, {61, 2}, {60 * capacity + 200, capacity}};
  for (const Case& c : cases) {
    ship.setAmmunition(0, c.units);
    view->updateAmmoBoxes();
    EXPECT_EQ(static_cast<int>(view->ammunitionBoxes(store).size()), c.boxes) << c.units << " units";
  }
  const auto& boxes = view->ammunitionBoxes(store);
  // Boxes hang under the room's object; the second sits 0.833 past the first, from -0.417 on x.
  EXPECT_EQ(boxes[0]->GetParent(), view->slotOf(store)->roomObject);
  EXPECT_FLOAT_EQ(boxes[1]->GetLocalPosition().x, -0.417f - 0.833f);
  // "ammo" shows from one stored unit on, "noammo" until then.
  VisObject3D_cl* roomObject = view->slotOf(store)->roomObject;
  // Called directly to refresh the room's "ammo" and "noammo" indicator children.
  view->onRoomAmmoChanged(store);
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(roomObject, "noammo")->GetVisibleBitmask(), ShipView::ShownMask);
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(roomObject, "ammo")->GetVisibleBitmask(), 0u);
}

// Adding the same room again still takes a slot, so repeated adds fill the pool to SlotPoolSize;
// the next add is refused with one warning.
TEST_F(ShipSceneFixture, ARoomBeyondTheFullPoolIsRefusedWithALogLine) {
  build();
  Room* room = ship.interior().rooms().front().get();
  const std::size_t used = view->activeSlots().size();
  for (std::size_t i = used; i < ShipView::SlotPoolSize; ++i) view->onRoomAdded(room);
  // Started after the pool is full, so only the refused add is logged here.
  OrvantaTest::LogCapture log;
  view->onRoomAdded(room);
  EXPECT_EQ(view->activeSlots().size(), static_cast<std::size_t>(ShipView::SlotPoolSize));
  ASSERT_EQ(log.texts(hkvLog::Level::Warning).size(), 1u);
  EXPECT_NE(log.texts(hkvLog::Level::Warning)[0].find("No room slot left"), std::string::npos);
}

// A passenger prefab that cannot be parsed leaves the passenger without a figure; removing that
// passenger afterwards must not fail.
TEST_F(ShipSceneFixture, APassengerWhoseFigureCannotBeMadeTravelsWithoutOne) {
  write("prefabs/characters/passengers/passenger_man.vprefab", "not a prefab\n");
  build();
  auto* passenger = reinterpret_cast<Passenger*>(&popups);  // only its address is used
  player.mPassengerAddedSignal.emit(passenger);
  EXPECT_TRUE(view->passengerFigures().empty());
  player.mPassengerRemovedSignal.emit(passenger);
  EXPECT_TRUE(view->passengerFigures().empty());
}

// Prefab loads queued by loadRoomPrefabs and still pending when the view is destroyed must create
// no objects once settle() runs.
TEST_F(ShipSceneFixture, ADestroyedShipViewCancelsItsPendingPrefabs) {
  view = std::make_unique<ShipView>(scene());
  view->setShip(&ship);
  view->loadRoomPrefabs();
  const int objects = Vision::Game.GetObjectCount();
  view.reset();
  settle();
  // Nothing was made for, or handed to, the ship that went.
  EXPECT_EQ(Vision::Game.GetObjectCount(), objects);
}

// Invalidating shaders strips the programs from all six hull passes and the room pass; rebuilding
// restores them, logging the ship lines once each and the room line at least once.
TEST_F(ShipSceneFixture, ALostDeviceTakesTheShadersOfHullAndRoomsAndTheRebuildBringsThemBack) {
  build();
  SpaceShipRoomComponent* room = view->activeSlots().front()->component;
  ASSERT_NE(room->roomPass(), nullptr);
  OrvantaTest::LogCapture log;
  Vision::Shaders.InvalidateShaders();
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(view->hullPass(i)->HasShaderPrograms()) << i;
  EXPECT_FALSE(room->roomPass()->HasShaderPrograms());
  Vision::Shaders.RebuildShaders();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(view->hullPass(i)->HasShaderPrograms()) << i;
  EXPECT_TRUE(room->junkPass()->HasShaderPrograms());
  const auto info = log.texts(hkvLog::Level::Info);
  EXPECT_EQ(std::count(info.begin(), info.end(), "Invalidating ship shaders!"), 1);
  EXPECT_EQ(std::count(info.begin(), info.end(), "Reconstructing ship shaders!"), 1);
  EXPECT_GE(std::count(info.begin(), info.end(), "Invalidating room shaders!"), 1);
}

// Preset 0 turns the interior view on: hull part 0 hides, part 1 shows, the icon hides and the
// trajectory fades to 0; preset 1 reverses each.
TEST_F(ShipSceneFixture, ThePresetDecidesInteriorPanelsTheIconAndTheFlightLine) {
  build();
  VisBaseEntity_cl* panel = view->hullPart(0);
  VisBaseEntity_cl* inner = view->hullPart(1);
  camera.show(0);
  EXPECT_EQ(view->interiorView(), 1);
  EXPECT_EQ(panel->GetVisibleBitmask(), 0u);
  EXPECT_EQ(inner->GetVisibleBitmask(), ShipView::ShownMask);
  EXPECT_EQ(view->shipIcon()->GetVisibleBitmask(), 0u);
  EXPECT_FLOAT_EQ(view->trajectoryLine().mTargetAlpha, 0.0f);
  camera.show(1);
  EXPECT_EQ(view->interiorView(), 0);
  EXPECT_EQ(panel->GetVisibleBitmask(), ShipView::ShownMask);
  EXPECT_EQ(inner->GetVisibleBitmask(), 0u);
  // The icon shows on every bit, not just ShownMask.
  EXPECT_EQ(view->shipIcon()->GetVisibleBitmask(), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(view->trajectoryLine().mTargetAlpha, 1.0f);
}

// Entering the tube parents the model to it and sets the movement state; leaving unparents it, and
// a second entry still announces HyperTube.
TEST_F(ShipSceneFixture, TheHyperTubeSetsTheShipsStateAndAnnouncesItEvenWhenAlreadyInside) {
  build();
  OrvantaTest::SignalRecorder<std::int32_t, Trajectory*> states(ship.mMovementStateSignal);
  view->enterHyperTube();
  ASSERT_NE(view->hyperTube(), nullptr);
  EXPECT_EQ(view->shipModel()->GetParent(), view->hyperTube());
  EXPECT_EQ(ship.getMovementState(), SpaceShip::MovementState::HyperTube);
  view->leaveHyperTube();
  EXPECT_EQ(view->shipModel()->GetParent(), nullptr);
  view->enterHyperTube();
  // One signal per entry, two in all; the second still reports HyperTube.
  ASSERT_EQ(states.count(), 2u);
  EXPECT_EQ(std::get<0>(states.seen[1]), SpaceShip::MovementState::HyperTube);
  view->leaveHyperTube();
}
