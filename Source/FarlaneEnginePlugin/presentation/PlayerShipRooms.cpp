// The player ship's rooms: the slot pool, room prefabs and add-ons, empty sockets, lifts, the
// configurator's highlights, the light grids and the figures they light.
#include "presentation/PlayerShip.h"

#include "presentation/AsyncPrefabLoader.h"
#include "host/SceneTree.h"
#include "presentation/SpaceShipRoomComponent.h"

#include "host/Game.h"

#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"

#include "Platform/engine/TextFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quill::Farlane {

using FarlaneBase::Room;

// ---- add-on definitions ----

bool RoomAddOnTable::load(const char* fileName, std::string& error) {
  std::string text;
  // When ReadDataFile fails, load still reports success and the table keeps what it had.
  if (!VTextFormat::ReadDataFile(fileName, text)) return true;
  return parse(text, fileName, error);
}

bool RoomAddOnTable::parse(const std::string& text, const std::string& fileName, std::string& error) {
  std::vector<VTextLine> lines;
  if (!VTextFormat::Read(text, fileName, "vaddons", lines, error)) return false;
  for (const VTextLine& line : lines) {
    // Prefixes the file and line to the reason and returns false. Parsing stops at the first bad
    // line, but add-ons stored from earlier lines stay in the table.
    auto fail = [&](const std::string& why) {
      error = VTextFormat::Where(fileName, line.number) + why;
      return false;
    };
    if (line.keyword != "addon") return fail("unknown line \"" + line.keyword + "\"");
    RoomAddOn addOn;
    int roomKind = -1, kind = -1, children = 0;
    for (const std::string& word : line.words) {
      const std::size_t eq = word.find('=');
      // "prefab=" is rejected here. "=x" gets past this check and then fails as a bad value
      // because its name is empty.
      if (eq == std::string::npos || eq + 1 == word.size()) return fail("expected name=value, found \"" + word + "\"");
      const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
      float x, y, z;
      // std::atoi gives 0 for non-numeric text, so "room=abc" is taken as room kind 0.
      if (name == "room")
        roomKind = std::atoi(value.c_str());
      else if (name == "kind")
        kind = std::atoi(value.c_str());
      else if (name == "prefab")
        addOn.prefab = value;
      else if (name == "child" && children < 2)
        addOn.childKeys[children++] = value;
      else if (name == "shown" && (value == "0" || value == "1"))
        addOn.shownInShipView = value == "1";
      else if (name == "offset" && std::sscanf(value.c_str(), "%f,%f,%f", &x, &y, &z) == 3)
        addOn.offset = hkvVec3(x, y, z);
      else
        return fail("bad value \"" + word + "\"");
    }
    // kind must be below KindsPerRoom, although the message names the range 0..2.
    if (roomKind < 0 || roomKind > 255 || kind < 0 || kind >= KindsPerRoom || addOn.prefab.empty())
      return fail("an add-on needs room=<kind>, kind=<0..2> and prefab=<path>");
    // The table grows to fit the room kind. A later line for the same room and kind overwrites the
    // earlier one.
    if (static_cast<std::size_t>(roomKind) >= mKinds.size()) mKinds.resize(static_cast<std::size_t>(roomKind) + 1);
    mKinds[static_cast<std::size_t>(roomKind)][static_cast<std::size_t>(kind)] = addOn;
  }
  return true;
}

const RoomAddOn& RoomAddOnTable::get(std::int32_t roomKind, std::int32_t addOnKind) const {
  // Out-of-range lookups return mNone instead of indexing. Callers check prefab.empty() to tell
  // whether an add-on exists.
  if (roomKind < 0 || static_cast<std::size_t>(roomKind) >= mKinds.size() || addOnKind < 0 || addOnKind >= KindsPerRoom)
    return mNone;
  return mKinds[static_cast<std::size_t>(roomKind)][static_cast<std::size_t>(addOnKind)];
}

// ---- slots ----

void RoomSlot::clear() {
  // Resets every field to its default, including the object pointers, without removing any object.
  // onRoomRemoved removes the objects before calling this.
  RoomSlot fresh;
  *this = fresh;
}

// Loader callback whose context is the slot handed over by requestRoomPrefab.
void RoomSlot::onRoomPrefabLoaded(void* context, VisObject3D_cl* object, const char*, int) {
  auto* slot = static_cast<RoomSlot*>(context);
  PlayerShip* ship = slot->owner;
  // A slot that was cleared before its load finished ignores the result.
  if (!ship || !slot->room) return;
  if (slot->placeholder) {
    slot->placeholder->Remove();
    slot->placeholder = nullptr;
  }
  // The loaded room now covers its cells, so the sockets under it are hidden.
  if (!ship->mSockets.empty()) ship->setSocketsOfRoom(*slot->room, 0);
  // A non-entity result leaves roomObject null and stops here, after the placeholder is gone.
  slot->roomObject =
      object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(object) : nullptr;
  if (!slot->roomObject) return;
  if (slot->parent) slot->roomObject->AttachToParent(slot->parent);
  slot->roomObject->ResetLocalTransformation();
  slot->roomObject->SetLocalPosition(slot->localPosition);
  // A component that comes with the prefab is reused; otherwise one is added.
  auto* component = static_cast<SpaceShipRoomComponent*>(
      slot->roomObject->GetComponentOfType(SpaceShipRoomComponent::GetClassTypeId()));
  if (!component) {
    component = new SpaceShipRoomComponent();
    slot->roomObject->AddComponent(component);
  }
  slot->component = component;
  component->setScene(&ship->mScene);
  component->setRoom(slot->room);
  slot->prefabLoaded = 1;
  const RoomAddOnTable& addOns = ship->mAddOns;
  const Room& room = *slot->room;
  // Without a ship lastRow is -1, which no room row equals, so only the AnyRow and FirstRow
  // add-ons can apply.
  const std::int32_t lastRow = ship->mShip ? ship->mShip->interior().rows() - 1 : -1;
  // AnyRow wins over FirstRow, and FirstRow over LastRow. In a one-row ship, row 0 therefore takes
  // FirstRow when it exists.
  if (!addOns.get(room.mKind, AddOnKind::AnyRow).prefab.empty())
    slot->attachAddOn(AddOnKind::AnyRow);
  else if (room.mRow == 0 && !addOns.get(room.mKind, AddOnKind::FirstRow).prefab.empty())
    slot->attachAddOn(AddOnKind::FirstRow);
  else if (room.mRow == lastRow && !addOns.get(room.mKind, AddOnKind::LastRow).prefab.empty())
    slot->attachAddOn(AddOnKind::LastRow);
  reapplyVisibleBitmaskRecursive(slot->roomObject, slot->visibleMask);
  // Sets the room's "ammo" and "noammo" children now that the object exists.
  ship->onRoomAmmoChanged(slot->room);
}

void RoomSlot::attachAddOn(std::int32_t kind) {
  // Any earlier add-on is removed first, so switching kinds never leaves two.
  if (addOnObject) addOnObject->Remove();
  addOnObject = nullptr;
  addOnChildren[0] = addOnChildren[1] = nullptr;
  addOnKind = kind;
  addOn = owner && room ? &owner->mAddOns.get(room->mKind, kind) : nullptr;
  if (!addOn || addOn->prefab.empty() || !roomObject) return;
  addOnShownInShipView = addOn->shownInShipView;
  hkvVec3 at = roomObject->GetPosition();
  // The offset moves only first-row and last-row add-ons. For AnyRow, offset.y instead places the
  // gun children further down.
  if (kind != AddOnKind::AnyRow) at = hkvVec3(at.x + addOn->offset.x, at.y + addOn->offset.y, at.z + addOn->offset.z);
  addOnObject = Game::spawnPrefab(addOn->prefab.c_str(), at, roomObject->GetOrientation(), roomObject);
  if (!addOnObject) return;
  // The spawn placed it in the world; under the room it keeps that place.
  addOnObject->SetPosition(at);
  applyAddOnVisibility();
  for (int i = 0; i < 2; ++i) {
    if (addOn->childKeys[i].empty()) continue;
    VisBaseEntity_cl* child = findChildByKey<VisBaseEntity_cl>(addOnObject, addOn->childKeys[i].c_str());
    addOnChildren[i] = child;
    if (!child || kind != AddOnKind::AnyRow) continue;
    hkvVec3 local = child->GetLocalPosition();
    if (addOn->childKeys[i] == "gunL")
      local.y = addOn->offset.y;
    else if (addOn->childKeys[i] == "gunR")
      local.y = -addOn->offset.y;
    child->SetLocalPosition(local);
  }
}

void RoomSlot::applyAddOnVisibility() {
  if (!addOnObject) return;
  // An add-on is hidden only in ShipView and only when its definition set shown=0.
  const bool hidden = owner && owner->mScene.hasState(QuillBase::GameState::ShipView) && !addOnShownInShipView;
  setVisibleBitmaskRecursive(addOnObject, hidden ? 0u : visibleMask);
}

// Linear search of the active slots; rooms without a slot give null.
RoomSlot* PlayerShip::slotOf(const Room* room) {
  for (RoomSlot* slot : mActiveSlots)
    if (slot->room == room) return slot;
  return nullptr;
}

void PlayerShip::requestRoomPrefab(RoomSlot& slot) {
  if (!slot.room || !mScene.loader) return;
  mScene.loader->requestPrefab(slot.room->mPrefab, hkvVec3(), hkvVec3(), &RoomSlot::onRoomPrefabLoaded, &slot, -1);
  // The flag stops loadRoomPrefabs from requesting the same slot again.
  slot.prefabRequested = 1;
}

void PlayerShip::loadRoomPrefabs() {
  for (RoomSlot* slot : mActiveSlots)
    if (!slot->prefabRequested) requestRoomPrefab(*slot);
}

void PlayerShip::onRoomAdded(Room* room) {
  if (!room) return;
  // Slots come from the fixed pool in mSlots, and the first unused slot is taken.
  auto free = std::find_if(mSlots.begin(), mSlots.end(), [](const RoomSlot& s) { return s.inUse == 0; });
  if (free == mSlots.end()) {
    hkvLog::Warning("No room slot left for room %s at (%d, %d): it is not shown", room->mName, room->mColumn,
                    room->mRow);
    return;
  }
  RoomSlot& slot = *free;
  slot.room = room;
  slot.owner = this;
  slot.prefabLoaded = 0;
  slot.prefabRequested = 0;
  slot.visibleMask = mVisibleMask;
  slot.localPosition = cellLocal(room->mColumn, room->mRow);
  slot.parent = mModel;
  if (mScene.shipScreenOpen && mScene.shipScreenOpen()) {
    char path[64];
    // The placeholder prefab path is formatted with the room's width into a 64-character buffer.
    std::snprintf(path, sizeof path, PlaceholderPrefab, static_cast<int>(room->mWidth));
    slot.placeholder = spawnUnderModel(path, slot.localPosition, slot.visibleMask);
  }
  mActiveSlots.push_back(&slot);
  slot.inUse = 1;
  // A room added while no rooms are being placed (by the game itself) loads at once when the ship's
  // model is there; otherwise the model's arrival loads it, or the end of the placement.
  const bool placing =
      mScene.hasState(QuillBase::GameState::BuyRooms) || mScene.hasState(QuillBase::GameState::EditRooms);
  if (!placing && mModel) requestRoomPrefab(slot);
  // A cargo room re-lays the cargo cells. Any other room with storage joins mAmmoRooms and
  // redistributes the ammunition boxes.
  if (isCargoRoom(*room)) {
    collectMarkedRoomCells();
    placeCargoBoxes();
  } else if (storageOf(*room) != 0) {
    mAmmoRooms.push_back(room);
    updateAmmoBoxes();
  }
}

void PlayerShip::onRoomRemoved(Room* room) {
  RoomSlot* slot = slotOf(room);
  if (!slot) return;
  // Pending loads are cancelled so onRoomPrefabLoaded never fires for this slot once it is
  // cleared.
  if (slot->prefabRequested && mScene.loader) mScene.loader->cancelRequests(slot);
  // The room component's robot figure is removed and forgotten before the room object itself goes.
  if (slot->component && slot->component->robotFigure()) {
    slot->component->robotFigure()->Remove();
    slot->component->forgetRobotFigure();
  }
  if (slot->roomObject) slot->roomObject->Remove();
  if (slot->placeholder) slot->placeholder->Remove();
  auto boxes = mAmmoBoxes.find(room);
  if (boxes != mAmmoBoxes.end()) mAmmoBoxes.erase(boxes);  // they hung under the room object
  slot->clear();
  // The slot came from slotOf, so it is in mActiveSlots and the find cannot miss.
  mActiveSlots.erase(std::find(mActiveSlots.begin(), mActiveSlots.end(), slot));
  // Sockets under the removed room are shown again. The Room's own fields are still read after the
  // slot is cleared.
  if (!mSockets.empty()) setSocketsOfRoom(*room, mVisibleMask);
  if (isCargoRoom(*room)) {
    collectMarkedRoomCells();
    placeCargoBoxes();
  } else if (storageOf(*room) != 0) {
    mAmmoRooms.erase(std::remove(mAmmoRooms.begin(), mAmmoRooms.end(), room), mAmmoRooms.end());
    updateAmmoBoxes();
  }
}

void PlayerShip::onRoomReplaced(Room* oldRoom, Room* newRoom) {
  // The new room takes a slot while the old one still holds its own, so the pool needs one spare.
  // loadRoomPrefabs then requests the new room's prefab if onRoomAdded did not, for example during
  // placement.
  onRoomAdded(newRoom);
  onRoomRemoved(oldRoom);
  loadRoomPrefabs();
}

void PlayerShip::onRoomMoved(Room* room) {
  RoomSlot* slot = slotOf(room);
  if (!slot) return;
  slot->localPosition = cellLocal(room->mColumn, room->mRow);
  if (slot->roomObject) slot->roomObject->SetLocalPosition(slot->localPosition);
  if (slot->placeholder) slot->placeholder->SetLocalPosition(slot->localPosition);
  const std::int32_t lastRow = mShip ? mShip->interior().rows() - 1 : -1;
  // A LastRow add-on moved to row 0 becomes FirstRow, and a FirstRow add-on moved to the last row
  // becomes LastRow. A LastRow add-on moved anywhere else becomes AnyRow, which leaves no add-on
  // when the kind has no AnyRow prefab.
  if (slot->addOnKind == RoomSlot::AddOnKind::LastRow && room->mRow == 0)
    slot->attachAddOn(RoomSlot::AddOnKind::FirstRow);
  else if (slot->addOnKind == RoomSlot::AddOnKind::FirstRow && room->mRow == lastRow)
    slot->attachAddOn(RoomSlot::AddOnKind::LastRow);
  else if (slot->addOnKind == RoomSlot::AddOnKind::LastRow && room->mRow != lastRow)
    slot->attachAddOn(RoomSlot::AddOnKind::AnyRow);
  refreshSocketVisibility(mVisibleMask);
  // Rooms without a share skip the cargo and ammo refresh, unlike storageOf, which falls back to
  // the room's storage capacity.
  if (!room->share()) return;
  if (isCargoRoom(*room)) {
    collectMarkedRoomCells();
    placeCargoBoxes();
  } else if (room->share()->storage() != 0) {
    updateAmmoBoxes();
  }
}

bool PlayerShip::isCargoRoom(const Room& room) const {
  // Any non-zero product counts here, whereas collectMarkedRoomCells takes only positive ones, so
  // a negative product makes a cargo room with no cell.
  return room.share() && room.share()->mContributions.mCargoCapacity * room.share()->factor() != 0.0f;
}

std::int32_t PlayerShip::storageOf(const Room& room) const {
  return room.share() ? room.share()->storage() : room.getStorageCapacity();
}

// Spawns at the origin, then attaches, resets and positions the entity, so local is relative to
// the model when there is one.
VisBaseEntity_cl* PlayerShip::spawnUnderModel(const char* prefab, const hkvVec3& local, unsigned int mask) {
  VisBaseEntity_cl* entity = Game::spawnPrefab(prefab, hkvVec3(), hkvVec3(), nullptr);
  if (!entity) return nullptr;
  if (mModel) entity->AttachToParent(mModel);
  entity->ResetLocalTransformation();
  entity->SetLocalPosition(local);
  reapplyVisibleBitmaskRecursive(entity, mask);
  return entity;
}

// ---- sockets and lifts ----

void PlayerShip::buildSockets() {
  // Needs mShip. Builds one vector per interior row with a socket per column, hiding sockets on
  // cells with flags 0 or with a room.
  const FarlaneBase::ShipInterior& interior = mShip->interior();
  mSockets.assign(static_cast<std::size_t>(interior.rows()), {});
  for (std::int32_t r = 0; r < interior.rows(); ++r)
    for (std::int32_t c = 0; c < interior.columns(); ++c) {
      VisBaseEntity_cl* socket = spawnUnderModel(SocketPrefab, cellLocal(c, r), ShownMask);
      if (!socket) continue;
      auto* component =
          static_cast<SpaceShipRoomComponent*>(socket->GetComponentOfType(SpaceShipRoomComponent::GetClassTypeId()));
      if (!component) {
        component = new SpaceShipRoomComponent();
        socket->AddComponent(component);
      }
      component->setScene(&mScene);
      component->setRoom(nullptr);
      mSockets[static_cast<std::size_t>(r)].push_back({socket, component, c, r});
      const FarlaneBase::InteriorCell& cell = interior.cell(c, r);
      if (cell.mFlags == 0 || cell.mRoom) setVisibleBitmaskRecursive(socket, 0);
    }
}

void PlayerShip::setSocketsOfRoom(const Room& room, unsigned int mask) {
  // Covers the columns mColumn to mColumn + mWidth - 1 in the room's row; column 2 with width 3
  // gives columns 2, 3 and 4.
  if (room.mRow < 0 || static_cast<std::size_t>(room.mRow) >= mSockets.size()) return;
  for (Socket& s : mSockets[static_cast<std::size_t>(room.mRow)])
    if (s.column >= room.mColumn && s.column < room.mColumn + room.mWidth) setVisibleBitmaskRecursive(s.object, mask);
}

void PlayerShip::refreshSocketVisibility(unsigned int mask) {
  if (!mShip) return;
  const FarlaneBase::ShipInterior& interior = mShip->interior();
  for (auto& row : mSockets)
    for (Socket& s : row) {
      // Sockets outside the current interior bounds are skipped, as are cells with flags 0 in the
      // next check.
      if (s.column >= interior.columns() || s.row >= interior.rows()) continue;
      const FarlaneBase::InteriorCell& cell = interior.cell(s.column, s.row);
      if (cell.mFlags == 0) continue;
      setVisibleBitmaskRecursive(s.object, cell.mRoom ? 0u : mask);
    }
}

void PlayerShip::placeLift(const FarlaneBase::ShipLift& lift) {
  // A lift whose prefab fails to spawn is not recorded.
  if (VisBaseEntity_cl* entity = spawnUnderModel(lift.mPrefab.c_str(), cellLocal(lift.mColumn, lift.mRow), ShownMask))
    mLifts.push_back(entity);
}

// ---- the configurator's highlights ----

void PlayerShip::markRoomSelected(Room* room) {
  RoomSlot* slot = slotOf(room);
  if (!slot || !slot->component) return;
  slot->component->mHighlight = SpaceShipRoomComponent::Highlight::Selected;
  slot->component->refreshLightMode();
}

void PlayerShip::markPlacementCells(std::int32_t bit) {
  if (!mShip) return;
  const FarlaneBase::ShipInterior& interior = mShip->interior();
  // The component's light mode is refreshed only when its highlight actually changes.
  auto mark = [](SpaceShipRoomComponent* component, bool placeable) {
    const std::int32_t value =
        placeable ? SpaceShipRoomComponent::Highlight::Placeable : SpaceShipRoomComponent::Highlight::NotPlaceable;
    if (component->mHighlight == value) return;
    component->mHighlight = value;
    component->refreshLightMode();
  };
  for (RoomSlot* slot : mActiveSlots) {
    if (!slot->component) continue;
    const Room& room = *slot->room;
    bool anyColumn = false;
    // A room counts as placeable if any one of its columns passes canPlaceRoom at width 1 with the
    // room itself passed in. Fixed rooms are never placeable.
    for (std::int32_t c = room.mColumn; c < room.mColumn + room.mWidth && !anyColumn; ++c)
      anyColumn = interior.canPlaceRoom(c, bit, room.mRow, 1, &room);
    mark(slot->component, !room.mFixed && anyColumn);
  }
  for (auto& row : mSockets)
    for (Socket& s : row) mark(s.component, interior.canPlaceRoom(s.column, bit, s.row, 1, nullptr));
}

void PlayerShip::clearRoomHighlights() {
  // Unlike mark, this refreshes every component unconditionally.
  auto clear = [](SpaceShipRoomComponent* component) {
    component->mHighlight = SpaceShipRoomComponent::Highlight::None;
    component->refreshLightMode();
  };
  for (RoomSlot* slot : mActiveSlots)
    if (slot->component) clear(slot->component);
  for (auto& row : mSockets)
    for (Socket& s : row) clear(s.component);
}

// ---- figures and their light ----

void PlayerShip::registerCharacter(ShipLitFigure* figure) {
  if (!figure) return;
  // The figure's destroyed signal is connected to mCharacterRemovedCallback, and its sample is
  // then marked placed.
  mCharacterRemovedCallback.connect(figure->destroyedSignal());
  mCharacters.push_back(figure);
  characterPlaced(figure);
}

void PlayerShip::unregisterCharacter(ShipLitFigure* figure) {
  auto it = std::find(mCharacters.begin(), mCharacters.end(), figure);
  if (it == mCharacters.end()) return;
  // The figures behind it move up a sample.
  for (auto i = static_cast<std::size_t>(it - mCharacters.begin()); i < mLitSamples.size(); ++i)
    mLitSamples[i].placed = true;
  mCharacters.erase(it);
}

void PlayerShip::characterPlaced(const ShipLitFigure* figure) {
  // Grows the samples to match the figures; new samples start default-constructed.
  if (mLitSamples.size() < mCharacters.size()) mLitSamples.resize(mCharacters.size());
  for (std::size_t i = 0; i < mCharacters.size(); ++i)
    if (mCharacters[i] == figure) mLitSamples[i].placed = true;
}

void PlayerShip::highlightCharacter(std::int32_t crewSlot) {
  mHighlightedCharacter = crewSlot;
  for (ShipLitFigure* figure : mCharacters) {
    // Only the first figure with that crew slot is highlighted. mHighlightedCharacter is stored
    // even when none matches.
    if (figure->crewSlotIndex() != crewSlot) continue;
    figure->highlight();
    return;
  }
}

void PlayerShip::rebuildLightGrids() {
  // Snapshots each loaded room's column, row, width and applied colours. The grids are refilled
  // only when this differs from the last snapshot or nothing has been filled yet.
  mLitRoomsNow.clear();
  for (RoomSlot* slot : mActiveSlots) {
    if (!slot->component) continue;
    const Room& room = *slot->room;
    mLitRoomsNow.push_back({room.mColumn, room.mRow, room.mWidth, slot->component->appliedDiffuse(),
                            slot->component->appliedLightmap()});
  }
  if (mGridsFilled && mLitRoomsNow == mLitRooms) return;
  mLitRooms.swap(mLitRoomsNow);
  mGridsFilled = true;
  // The version bump makes updateCharacterLightColours re-check every figure against the new
  // grids.
  ++mGridVersion;
  // Every cell gets its fill value before the rooms are written, so cells without a room keep it.
  mGridA.fill(0xFFFFFFFFu);
  mGridB.fill(0x00FFFFFFu);
  for (const LitRoom& lit : mLitRooms) {
    // Every cell in the room's width takes its colours, and a later room overwrites an earlier one
    // on shared cells.
    for (std::int32_t k = lit.column; k < lit.column + lit.width; ++k) {
      mGridA.set(k, lit.row, lit.diffuse);
      mGridB.set(k, lit.row, lit.lightmap);
    }
  }
}

void PlayerShip::updateCharacterLightColours() {
  if (mLitSamples.size() < mCharacters.size()) mLitSamples.resize(mCharacters.size());
  for (std::size_t i = 0; i < mCharacters.size(); ++i) {
    LitSample& sample = mLitSamples[i];
    // Not placed anew in grids as they were: its light stands, and the figure is not read at all.
    if (!sample.placed && sample.gridVersion == mGridVersion && sample.geometry == mGridGeometry) continue;
    ShipLitFigure* figure = mCharacters[i];
    VisObject3D_cl* object = figure->litObject();
    if (!object) continue;
    sample.placed = false;
    const hkvVec3& p = object->GetLocalPosition();
    // Exact float comparison: any change in x or z, or in grid geometry, counts as a move.
    const bool moved = sample.geometry != mGridGeometry || sample.x != p.x || sample.z != p.z;
    if (moved || sample.gridVersion != mGridVersion) {
      if (moved) {
        sample.x = p.x;
        sample.z = p.z;
        sample.geometry = mGridGeometry;
        // Footprints are recomputed only on a move; otherwise the cached cells are reused.
        sample.cellsA = mGridA.footprint(p.x, p.z);
        sample.cellsB = mGridB.footprint(p.x, p.z);
      }
      sample.gridVersion = mGridVersion;
      // Most refills change other rooms' cells than the ones under a standing figure.
      const std::array<std::uint32_t, 4> readA = mGridA.read(sample.cellsA), readB = mGridB.read(sample.cellsB);
      // The grids are resampled only on a move or when the cells under the figure changed value,
      // so refills elsewhere leave the light as it was.
      if (moved || readA != sample.readA || readB != sample.readB) {
        sample.readA = readA;
        sample.readB = readB;
        sample.diffuse = mGridA.sample(p.x, p.z);
        sample.lightmap = mGridB.sample(p.x, p.z);
      }
    }
    // Every figure that gets this far receives its light, even when the values did not change.
    figure->setShipLight(sample.diffuse, sample.lightmap);
  }
}

}  // namespace Quill::Farlane
