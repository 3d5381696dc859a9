// What dresses the player ship's model: hull colours, the painted name, thrusters and shield,
// cargo and ammunition boxes, and the passengers' figures.
#include "presentation/PlayerShip.h"

#include "host/SceneTree.h"

#include "host/Game.h"

#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"

#include "Platform/movie/Scaleform.h"

#include <algorithm>
#include <cmath>

namespace Quill::Farlane {

using FarlaneBase::Room;

// ---- hull ----

void PlayerShip::copyHullShaderPasses(VisBaseEntity_cl* entity, int first) {
  // Works on a copy of the entity's active shader set. Matching hull draw calls get the passes
  // held in mHullPasses[first..first+2], and the copy is installed at the end. setHullColours
  // reads indices 0 to 5, so two groups of three passes can be kept.
  VisShaderSet_cl* active = entity->GetActiveShaderSet();
  if (!active) return;
  VSmartPtr<VisShaderSet_cl> set(active->Clone());
  // The index in this array is the slot offset added to first. It matches the colour order
  // primary, secondary, detail that setHullColours uses with i % 3.
  static const char* const Slots[3] = {"primary", "secondary", "detail"};
  for (int i = 0; i < set->GetDrawCallCount(); ++i) {
    const VisShaderSet_cl::DrawCall& call = set->GetDrawCall(i);
    // Only draw calls using the "ship_hull" effect with a non-empty surface name are replaced;
    // every other pass stays as the clone left it.
    if (!call.pass || call.pass->GetEffectName() != "ship_hull" || call.surfaceName.empty()) continue;
    for (int s = 0; s < 3; ++s) {
      if (call.surfaceName != Slots[s]) continue;
      VCompiledShaderPassPtr& pass = mHullPasses[static_cast<std::size_t>(first + s)];
      // A pass is cloned only the first time its slot is filled. Later draw calls, and later calls
      // with the same first, reuse it, so one SetPixelConstant recolours every surface that shares
      // the slot.
      if (!pass) pass = VCompiledShaderPassPtr(call.pass->Clone());
      set->SetPass(i, pass.get());
    }
  }
  entity->SetShaderSet(set.get());
  // Records the "Color" register of each slot's pass, or -1 when there is no pass or no such
  // constant; setHullColours skips slots that hold -1.
  for (int s = 0; s < 3; ++s) {
    const VCompiledShaderPass* pass = mHullPasses[static_cast<std::size_t>(first + s)].get();
    const VShaderConstantTable::Entry* entry = pass ? pass->GetPixelConstantTable().FindByName("Color") : nullptr;
    mColorRegisters[static_cast<std::size_t>(first + s)] = entry ? entry->m_iRegisterIndex : -1;
  }
}

// Writes colour i % 3 into each of the six passes, so i = 4 gets secondary. For 0x00FF8000 the
// red, green and blue bytes become 1.0, 128/255 ≈ 0.502 and 0.0, with alpha 1.0. The top byte is
// ignored.
void PlayerShip::setHullColours(std::uint32_t primary, std::uint32_t secondary, std::uint32_t detail) {
  const std::uint32_t colours[3] = {primary, secondary, detail};
  for (int i = 0; i < 6; ++i) {
    VCompiledShaderPass* pass = mHullPasses[static_cast<std::size_t>(i)].get();
    const std::int32_t reg = mColorRegisters[static_cast<std::size_t>(i)];
    if (!pass || reg < 0) continue;
    const std::uint32_t c = colours[i % 3];
    pass->SetPixelConstant(reg, static_cast<float>((c >> 16) & 0xFFu) / 255.0f,
                           static_cast<float>((c >> 8) & 0xFFu) / 255.0f, static_cast<float>(c & 0xFFu) / 255.0f, 1.0f);
  }
  // The three colours are kept even when no pass could take them.
  std::copy(colours, colours + 3, mHullColours);
}

// The name texture is loaded on the first call only and paused. Each later call just pushes the
// current name into its movie and binds it to both name parts.
void PlayerShip::updateShipNameTexture() {
  if (!mNameTexture) {
    mNameTexture = VTextureObjectPtr(Vision::TextureManager.Load2DTexture(NameTexture));
    if (!mNameTexture) return;
    mNameTexture->SetPaused(true);
  }
  if (VScaleformMovieInstance* movie = mNameTexture->GetMovie()) {
    // Without a ship the movie is given an empty name.
    VScaleformValue name(mShip ? mShip->getShipName().c_str() : "");
    movie->Invoke("_root.shipname.SetName", &name, 1);
  }
  for (VisBaseEntity_cl* part : {mNameA, mNameB}) {
    if (!part) continue;
    VisSurfaceTextureSet_cl* set = part->GetCustomTextureSet();
    // A part without its own texture set gets one with an entry per mesh surface, and at least one
    // entry when there is no mesh or it has no surfaces.
    if (!set) {
      VDynamicMesh* mesh = part->GetMesh();
      VSmartPtr<VisSurfaceTextureSet_cl> made(
          new VisSurfaceTextureSet_cl(std::max(mesh ? mesh->GetSurfaceCount() : 1, 1)));
      part->SetCustomTextureSet(made.get());
      set = made.get();
    }
    set->SetTexture(0, 0, mNameTexture.get());
  }
}

void PlayerShip::updateThrusterEffects(bool flying) {
  if (!mModel) return;
  // While flying, "thruster" and "stardust" take mVisibleMask and "thruster_idle" is hidden;
  // otherwise it is the other way round. Each child is optional.
  const unsigned int on = flying ? mVisibleMask : 0u, off = flying ? 0u : mVisibleMask;
  if (auto* thruster = findChildByKey<VisBaseEntity_cl>(mModel, "thruster")) setVisibleBitmaskRecursive(thruster, on);
  if (auto* idle = findChildByKey<VisBaseEntity_cl>(mModel, "thruster_idle")) setVisibleBitmaskRecursive(idle, off);
  if (auto* dust = findChildByKey<VisObject3D_cl>(mModel, "stardust")) setVisibleBitmaskRecursive(dust, on);
}

void PlayerShip::onShieldStatus(std::int32_t status) {
  // Visibility is set only when the status changes, so a change of mInteriorView alone does not
  // reach the shield here.
  if (status == mShieldStatus) return;
  mShieldStatus = status;
  // The shield is shown only for status 1 while mInteriorView is 0.
  if (mShield) setVisibleBitmaskRecursive(mShield, status == 1 && mInteriorView == 0 ? mVisibleMask : 0u);
}

// ---- cargo ----

void PlayerShip::collectMarkedRoomCells() {
  // Rebuilt from scratch with one cell per active room whose cargo capacity times factor is
  // positive. Each cell starts with a box count of 0.
  mCargoCells.clear();
  for (RoomSlot* slot : mActiveSlots) {
    const Room& room = *slot->room;
    if (!room.mRemoved && room.share() && room.share()->mContributions.mCargoCapacity * room.share()->factor() > 0.0f)
      mCargoCells.push_back({room.mColumn, room.mRow, 0});
  }
}

void PlayerShip::removeBoxes(std::vector<VisBaseEntity_cl*>& boxes) {
  // Boxes that are no longer in the game are skipped rather than removed twice; the list is
  // emptied either way.
  for (VisBaseEntity_cl* box : boxes)
    if (Vision::Game.Contains(box)) box->Remove();
  boxes.clear();
}

void PlayerShip::updateCargoBoxes() {
  // Every box is respawned on each call rather than adjusted.
  for (CargoBox& box : mCargoBoxes)
    if (Vision::Game.Contains(box.box)) box.box->Remove();
  mCargoBoxes.clear();
  if (!mScene.player) return;
  // One box per unit. For example, 2 blocked units plus packets of 3 and 4 give 9 boxes.
  std::int32_t n = mScene.player->getBlockedCargoSpace();
  for (const FarlaneBase::CargoPacket& packet : mScene.player->getCargo()) n += packet.amount;
  for (std::int32_t i = 0; i < n; ++i) {
    VisBaseEntity_cl* box = Game::spawnPrefab(CargoBoxPrefab, hkvVec3(), hkvVec3(), nullptr);
    // A failed spawn simply yields one box fewer.
    if (!box) continue;
    setVisibleBitmaskRecursive(box, mVisibleMask);
    if (mModel) box->AttachToParent(mModel);
    box->ResetLocalTransformation();
    mCargoBoxes.push_back({0, 0, 0, 0, box});
  }
  // Placement uses the cells that collectMarkedRoomCells gathered, so the cells must be current
  // first.
  placeCargoBoxes();
}

void PlayerShip::placeCargoBoxes() {
  // With no cargo cells, every box keeps the reset transform at the model's origin.
  if (mCargoCells.empty()) return;
  std::size_t cell = 0;
  // A cell's count is reset only when the first box enters it, so counts left over from an earlier
  // call in later cells never matter.
  mCargoCells[0].boxes = 0;
  for (CargoBox& box : mCargoBoxes) {
    CargoCell& c = mCargoCells[cell];
    const std::int32_t k = c.boxes;
    box.column = c.column;
    box.row = c.row;
    // k counts boxes already in the cell: column k % 2, layer k / 2. For k = 3, x moves by -0.62 -
    // 1.25 and z by 0.57 + 1.08 from the cell's corner.
    box.cellColumn = k % 2;
    box.cellRow = k / 2;
    box.box->SetLocalPosition(hkvVec3(
        static_cast<float>(c.column) * cellWidth() + originX() - 0.62f - static_cast<float>(k % 2) * 1.25f, -1.5f,
        static_cast<float>(c.row) * cellHeight() + originZ() + 0.57f + static_cast<float>(k / 2) * 1.08f));
    if (k == 5) {
      // Six boxes, three layers of two, fill a cell; what is left over stays at the model's origin.
      if (++cell >= mCargoCells.size()) return;
      mCargoCells[cell].boxes = 0;
    } else {
      c.boxes = k + 1;
    }
  }
}

// ---- ammunition ----

const std::vector<VisBaseEntity_cl*>& PlayerShip::ammunitionBoxes(Room* room) const {
  // Rooms without boxes get the shared empty mNoBoxes. A returned reference into the map stays
  // usable only until updateAmmoBoxes clears it.
  auto it = mAmmoBoxes.find(room);
  return it == mAmmoBoxes.end() ? mNoBoxes : it->second;
}

void PlayerShip::updateAmmoBoxes() {
  for (auto& entry : mAmmoBoxes) removeBoxes(entry.second);
  mAmmoBoxes.clear();
  if (!mShip) return;
  std::int32_t units = 0;
  for (std::int32_t type = 0; type < 3; ++type) units += mShip->getAmmunition(type);
  // One box per 60 units, rounded up: 125 units across the three types give 3 boxes.
  std::int32_t n = (units + 59) / 60;
  // Rooms are filled in mAmmoRooms order, each up to its storage / 60, and the remainder overflows
  // to the next room. With 5 boxes and capacities 2 and 4, the first room gets 2 and the second
  // gets 3.
  for (Room* room : mAmmoRooms) {
    if (n <= 0) break;
    RoomSlot* slot = slotOf(room);
    // Rooms whose prefab has not loaded are skipped without using up any boxes.
    if (!slot || !slot->roomObject) continue;
    const std::int32_t capacity = room->getStorageCapacity() / 60;
    // The map entry is created even when the room ends up with no boxes.
    std::vector<VisBaseEntity_cl*>& boxes = mAmmoBoxes[room];
    for (std::int32_t i = 0; i < n && i < capacity; ++i) {
      VisBaseEntity_cl* box = Game::spawnPrefab(AmmoBoxPrefab, hkvVec3(), hkvVec3(), slot->roomObject);
      if (!box) continue;
      box->ResetLocalTransformation();
      box->SetLocalPosition(
          hkvVec3(-0.417f - static_cast<float>(i % 3) * 0.833f, -1.25f, 0.4f + static_cast<float>(i / 3) * 0.827f));
      setVisibleBitmaskRecursive(box, mVisibleMask);
      boxes.push_back(box);
    }
    if (capacity >= n) break;
    n -= capacity;
  }
}

void PlayerShip::onRoomAmmoChanged(Room* room) {
  RoomSlot* slot = slotOf(room);
  if (!slot || !slot->roomObject) return;
  // One stored unit is enough to show the "ammo" child instead of "noammo".
  const bool stored = room->mWeapon.mStoredAmmunition >= 1;
  if (auto* ammo = findChildByKey<VisBaseEntity_cl>(slot->roomObject, "ammo"))
    setVisibleBitmaskRecursive(ammo, stored ? slot->visibleMask : 0u);
  if (auto* none = findChildByKey<VisBaseEntity_cl>(slot->roomObject, "noammo"))
    setVisibleBitmaskRecursive(none, stored ? 0u : slot->visibleMask);
}

// ---- passengers ----

void PlayerShip::onPassengerAdded(FarlaneBase::Passenger* passenger) {
  // Announced again when the ship is bound anew: one figure per passenger.
  if (!passenger || std::any_of(mPassengers.begin(), mPassengers.end(),
                                [&](const PassengerFigure& f) { return f.passenger == passenger; }))
    return;
  // A female figure is used only when the callback exists and returns true.
  const bool female = mScene.passengerIsFemale && mScene.passengerIsFemale(passenger);
  VisBaseEntity_cl* body =
      Game::spawnPrefab(female ? PassengerWomanPrefab : PassengerManPrefab, hkvVec3(), hkvVec3(), nullptr);
  // A passenger whose figure cannot be made travels without one.
  if (!body) {
    hkvLog::Warning("No figure for a passenger: %s cannot be spawned",
                    female ? PassengerWomanPrefab : PassengerManPrefab);
    return;
  }
  if (mModel) body->AttachToParent(mModel);
  // When the player's task environment kind is 2, the figure starts hidden with mask 0; otherwise
  // it uses ShownMask rather than mVisibleMask.
  const bool inStation = mScene.player && mScene.player->getTaskEnvironmentKind() == 2;
  const unsigned int mask = inStation ? 0u : ShownMask;
  setVisibleBitmaskRecursive(body, mask);
  if (mScene.passengerDresser) mScene.passengerDresser->dressPassenger(body, *passenger, mask);
  mPassengers.push_back({body, passenger});
}

void PlayerShip::onPassengerRemoved(FarlaneBase::Passenger* passenger) {
  auto it = std::find_if(mPassengers.begin(), mPassengers.end(),
                         [&](const PassengerFigure& f) { return f.passenger == passenger; });
  if (it == mPassengers.end()) return;
  // The dresser is told before the body is removed from the game.
  if (mScene.passengerDresser) mScene.passengerDresser->undressPassenger(it->body);
  if (Vision::Game.Contains(it->body)) it->body->Remove();
  mPassengers.erase(it);
}

void PlayerShip::setPassengersVisible(bool visible) {
  for (PassengerFigure& figure : mPassengers) {
    // ShownMask or 0 is applied to each body and passed to the dresser, so both stay in step.
    setVisibleBitmaskRecursive(figure.body, visible ? ShownMask : 0u);
    if (mScene.passengerDresser) mScene.passengerDresser->setPassengerMask(figure.body, visible ? ShownMask : 0u);
  }
}

}  // namespace Quill::Farlane
