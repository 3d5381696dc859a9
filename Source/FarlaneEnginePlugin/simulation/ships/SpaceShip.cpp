/*
 * Keeps one ship's derived values in step with its interior and saves and restores its state. The
 * constructor connects the interior's room signals to handlers that collect each room's stat block
 * and recalculate acceleration, capacities, maximum hull and supply limits, raising the value
 * signals each time. Ammunition is held in two places: per-type counters on the ship and the
 * magazines of weapon rooms. Adding fills magazines first and the counters take the rest, while
 * removing draws on the counters first. Research flags gate bonuses and unlimited supplies, and
 * load runs checkSave before it touches any state.
 */
#include "simulation/ships/SpaceShip.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/WeaponTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quill::FarlaneBase {

namespace {

void writeVector(OrvantaPB::Vector2& out, const hkvVec2& v) {
  out.set_x(v.x);
  out.set_y(v.y);
}

void writePolar(OrvantaPB::PolarCoordinate& out, const PolarCoordinate& p) {
  out.set_radius(p.radius);
  out.set_angle(p.angle);
}

}  // namespace

// mModel starts at the catalogue's default model, so getShipModel and getDefenceRating have a
// model to read before initFromShipModel runs.
SpaceShip::SpaceShip(const RoomServices& services, const SpaceShipCatalogue* catalogue)
    : mInterior(services, catalogue), mServices(services), mCatalogue(catalogue), mModel(&SpaceShipCatalogue::DefaultShipModel()) {
  // The array index order (navigation, shields, weapons) differs from the id order, so index 1
  // carries id 2 and index 2 carries id 1. Navigation recovers in 40 rather than the default 20.
  mSystems[0].mSystemId = 0;
  mSystems[0].mRecoveryTime = 40.0f;
  mSystems[1].mSystemId = 2;
  mSystems[2].mSystemId = 1;
  mRoomAddedCallback.bind<&SpaceShip::onRoomAdded>(this);
  mRoomRemovedCallback.bind<&SpaceShip::onRoomRemoved>(this);
  mRoomReplacedCallback.bind<&SpaceShip::onRoomReplaced>(this);
  // The stat-block callback is only bound here. onRoomAdded connects it to each block's changed
  // signal. The time callback is bound but left for the owner to connect to the clock.
  mStatBlockCallback.bind<&SpaceShip::recalculateShipValues>(this);
  mRoomAddedCallback.connect(mInterior.mRoomAddedSignal);
  mRoomRemovedCallback.connect(mInterior.mRoomRemovedSignal);
  mRoomReplacedCallback.connect(mInterior.mRoomReplacedSignal);
  mRoomDestroyedCallback.bind<&SpaceShip::onInteriorRoomDestroyed>(this);
  mRoomDestroyedCallback.connect(mInterior.mRoomDestroyedSignal);
  mTimeCallback.bind<&SpaceShip::onGameTime>(this);
}

SpaceShip::~SpaceShip() {
  // Every callback is cut before the members are destroyed, so no signal still connected (the
  // clock's, a room block's) can call into a ship that is being torn down.
  mRoomAddedCallback.disconnectAll();
  mRoomRemovedCallback.disconnectAll();
  mRoomReplacedCallback.disconnectAll();
  mStatBlockCallback.disconnectAll();
  mRoomDestroyedCallback.disconnectAll();
  mTimeCallback.disconnectAll();
}

void SpaceShip::onInteriorRoomDestroyed(Room* room) {
  // A null room is relayed as id -1.
  mRoomDestroyedRelay.emit(room ? static_cast<std::int32_t>(room->mUniqueId) : -1);
}

void SpaceShip::initFromShipModel(const ShipModel& model, const TaskOwnerContext& owner, ShipHost* host,
                                  InteriorOwner* crewOwner) {
  mOwnerContext = owner;
  // Overwritten whatever the caller passed, so the context always names this ship.
  mOwnerContext.mShip = this;
  mHost = host;
  mCrewOwner = crewOwner;
  mShipTime = host ? host->getGameTime() : 0.0;
  mModel = &model;
  mBaseAcceleration = model.mAcceleration;
  mModelId = static_cast<std::uint32_t>(model.mId);
  setShipName(model.mName ? model.mName : "");
  mColours = model.mColors;
  mModelInteger = model.mImageNumber;
  mBaseHull = model.mMaxHull;
  mPrice = model.mPrice;
  mModelValue = model.mShipValueA;
  mModelVector = model.mShipOffsetB;
  // A new or bought ship starts at full model hull with empty ammunition counters.
  mHull = model.mMaxHull;
  mAmmunition.fill(0);
  // A bought ship is rebuilt on the same object: the old rooms go first, and with them their
  // stat blocks.
  mInterior.removeAllRooms();
  mInterior.clearLifts();
  // Old blocks are dropped and disconnected before the build. Building raises room-added signals,
  // and onRoomAdded refills mStatBlocks and reconnects the callback for each new block.
  mStatBlockCallback.disconnectAll();
  mStatBlocks.clear();
  mInterior.buildFromShipModel(model, mOwnerContext, this);
  mInvincible = 0;
  // Covers a model whose rooms have no stat blocks. It also clamps the supplies into the new
  // limits.
  recalculateShipValues();
  // Set last, so setResearchFlag only starts recalculating once base values and rooms exist.
  mInitialised = 1;
}

void SpaceShip::recalculateShipValues() {
  // Starts from the base values and adds each block scaled by its factor. Example: base
  // acceleration 10 with the bonus flag gives 12. A block with factor 0.5 and cargo 40 then adds
  // 20 cargo. Integer fields are truncated per block, so factor 0.5 times 3 seats adds 1 seat.
  mAcceleration = hasResearchFlag(ResearchFlag::AccelerationBonus) ? mBaseAcceleration * 1.2f : mBaseAcceleration;
  mCargoCapacity = 0.0f;
  mPassengerSeats = 0;
  mAmmunitionCapacity = 0;
  mMaxHull = mBaseHull;
  mMaxMedicalSupplies = 0.0f;
  mMaxFoodSupplies = 0.0f;
  for (const RoomShare* block : mStatBlocks) {
    const float f = block->factor();
    const RoomStats& b = block->mContributions;
    mAcceleration += static_cast<float>(f * b.mAccelerationBonus);
    mCargoCapacity += static_cast<float>(f * b.mCargoCapacity);
    mPassengerSeats += static_cast<std::int32_t>(f * static_cast<float>(b.mPassengerSeats));
    mMaxHull += static_cast<float>(f * b.mHullBonus);
    mMaxMedicalSupplies += static_cast<float>(f * b.mMedicalCapacity);
    mMaxFoodSupplies += static_cast<float>(f * b.mFoodCapacity);
    mAmmunitionCapacity += static_cast<std::int32_t>(f * static_cast<float>(b.mAmmunitionCapacity));
  }
  // Supplies are clamped into the new maxima. With the unlimited flag they are filled to the
  // maximum instead.
  mFoodSupplies = hasResearchFlag(ResearchFlag::UnlimitedFood) ? mMaxFoodSupplies
                                                               : std::clamp(mFoodSupplies, 0.0f, mMaxFoodSupplies);
  mMedicalSupplies = hasResearchFlag(ResearchFlag::UnlimitedMedical)
                         ? mMaxMedicalSupplies
                         : std::clamp(mMedicalSupplies, 0.0f, mMaxMedicalSupplies);
  // All four signals fire even when nothing changed, because every stat-block change ends here.
  mMedicalSuppliesSignal.emit(mMedicalSupplies, mMaxMedicalSupplies);
  mFoodSuppliesSignal.emit(mFoodSupplies, mMaxFoodSupplies);
  mHullSignal.emit(mHull);
  mShipValuesSignal.emit();
}

void SpaceShip::setShipName(const std::string& name) {
  // A name over MaxNameLength is dropped silently. Any accepted name, including the model's own
  // during initialisation, raises the naming achievement event.
  if (name.size() > MaxNameLength) return;
  mName = name;
  if (mHost) mHost->raiseAchievementEvent(ShipHost::ShipNamedEvent);
}

void SpaceShip::changeHull(float delta) {
  // Invincibility blocks repair as well as damage.
  if (mInvincible) return;
  // Example: hull 900, maximum 1000, delta 300 gives 1000.
  mHull = std::clamp(mHull + delta, 0.0f, mMaxHull);
  mHullSignal.emit(mHull);
}

// The factor is relative to the current hull: -0.25 at hull 800 gives 600.
void SpaceShip::changeHullByFactor(float factor) { changeHull(factor * mHull); }

void SpaceShip::changeMedicalSupplies(float delta) {
  // The unlimited flags only block consumption; additions still clamp to the maximum.
  if (delta < 0.0f && hasResearchFlag(ResearchFlag::UnlimitedMedical)) return;
  mMedicalSupplies = std::clamp(mMedicalSupplies + delta, 0.0f, mMaxMedicalSupplies);
  mMedicalSuppliesSignal.emit(mMedicalSupplies, mMaxMedicalSupplies);
}

void SpaceShip::changeFoodSupplies(float delta) {
  if (delta < 0.0f && hasResearchFlag(ResearchFlag::UnlimitedFood)) return;
  mFoodSupplies = std::clamp(mFoodSupplies + delta, 0.0f, mMaxFoodSupplies);
  mFoodSuppliesSignal.emit(mFoodSupplies, mMaxFoodSupplies);
}

void SpaceShip::addAmmunition(std::int32_t type, std::int32_t amount) {
  // A negative amount becomes a removal. Note that removeAmmunition takes amount before type.
  if (amount < 0) {
    removeAmmunition(-amount, type);
    return;
  }
  if (type < 0 || type >= AmmunitionTypes) return;
  std::int32_t remaining = amount;
  // Rooms are filled in interior order, each up to its capacity. A room of another projectile kind
  // still takes ammunition when its share has storage.
  for (const auto& room : mInterior.rooms()) {
    if (remaining <= 0) break;
    if (!room->mWeapon.present()) continue;
    const bool ownType = room->mWeapon.mProjectile.mKind == type;
    const bool contributes = room->share() && room->share()->storage() > 0;
    const std::int32_t size = room->mWeapon.capacity();
    if (!(ownType && room->mWeapon.mStoredAmmunition <= size) && !contributes) continue;
    // Example: adding 30, a room with capacity 20 holding 15 takes 5, and an empty room with
    // capacity 10 takes 10, leaving 15 for the counter.
    const std::int32_t taken = std::min(remaining, size - room->mWeapon.mStoredAmmunition);
    if (taken <= 0) continue;
    room->addStoredAmount(taken);
    remaining -= taken;
  }
  const auto index = static_cast<std::size_t>(type);
  // The sum is widened to avoid int32 overflow. It is then clamped to [0, mAmmunitionCapacity], so
  // with counter 5 and capacity 12 the 15 left over gives 12 and the rest is lost.
  const long long counter = static_cast<long long>(mAmmunition[index]) + remaining;
  mAmmunition[index] = static_cast<std::int32_t>(std::clamp<long long>(counter, 0, std::max(mAmmunitionCapacity, 0)));
  mAmmunitionSignal.emit();
}

void SpaceShip::removeAmmunition(std::int32_t amount, std::int32_t type) {
  if (type < 0 || type >= AmmunitionTypes || amount <= 0) return;
  auto& counter = mAmmunition[static_cast<std::size_t>(type)];
  // The counter is drawn first; a negative counter counts as 0. Example: removing 10 with counter
  // 4 leaves the counter at 0 and takes 6 from magazines.
  const std::int32_t fromCounter = std::min(std::max(counter, 0), amount);
  counter -= fromCounter;
  std::int32_t needed = amount - fromCounter;
  // Only magazines of the matching type give ammunition. Whatever they cannot cover is taken from
  // nowhere.
  for (const auto& room : mInterior.rooms()) {
    if (needed <= 0) break;
    if (!storesType(*room, type)) continue;
    const std::int32_t given = std::min(room->mWeapon.mStoredAmmunition, needed);
    if (given <= 0) continue;
    room->removeStoredAmount(given);
    needed -= given;
  }
  mAmmunitionSignal.emit();
}

void SpaceShip::clearAmmunition() {
  // Magazines are zeroed directly, without removeStoredAmount or the ammunition signal.
  // emitAmmunitionChanged raises that signal separately.
  mAmmunition.fill(0);
  for (const auto& room : mInterior.rooms())
    if (room->mWeapon.present()) room->mWeapon.mStoredAmmunition = 0;
}

std::int32_t SpaceShip::getAmmunition(std::int32_t type) const {
  if (type < 0 || type >= AmmunitionTypes) return 0;
  return mAmmunition[static_cast<std::size_t>(type)];
}

std::int32_t SpaceShip::getStoredAmmunition(std::int32_t type) const {
  std::int32_t sum = 0;
  // Removed rooms are skipped. AllTypes matches every weapon room through storesType.
  for (const auto& room : mInterior.rooms())
    if (!room->mRemoved && storesType(*room, type)) sum += room->mWeapon.mStoredAmmunition;
  return sum;
}

std::int32_t SpaceShip::getAmmunitionCapacity(std::int32_t type) const {
  std::int32_t sum = 0;
  for (const auto& room : mInterior.rooms())
    if (!room->mRemoved && storesType(*room, type)) sum += room->mWeapon.capacity();
  return sum;
}

std::int32_t SpaceShip::getFreeAmmunitionCapacity(std::int32_t type) const {
  std::int32_t sum = 0;
  for (const auto& room : mInterior.rooms())
    if (!room->mRemoved && storesType(*room, type)) sum += room->mWeapon.capacity() - room->mWeapon.mStoredAmmunition;
  return sum;
}

float SpaceShip::getAmmunitionValue() const {
  if (!mServices.mWeapons) return 0.0f;
  float value = 0.0f;
  for (std::int32_t type = 0; type < AmmunitionTypes; ++type) {
    // A null weapon table gives 0, checked above.
    const ProjectileDefinition* base = mServices.mWeapons->getBaseProjectile(type);
    // A record without a shot size has no shots to price.
    if (!base || base->mAmmunitionPerShot <= 0) continue;
    const long long total =
        static_cast<long long>(getStoredAmmunition(type)) + mAmmunition[static_cast<std::size_t>(type)];
    // The long long division truncates to whole shots: 25 rounds at 10 per shot are priced as 2
    // shots.
    value += static_cast<float>(total / base->mAmmunitionPerShot * base->mListedValue);
  }
  return value;
}

std::int32_t SpaceShip::countRooms(std::int32_t kind) const {
  // Counts every entry of rooms() whose kind matches, without checking mRemoved.
  return static_cast<std::int32_t>(std::count_if(mInterior.rooms().begin(), mInterior.rooms().end(),
                                                 [kind](const auto& room) { return room->mKind == kind; }));
}

float SpaceShip::getAttackRating() const {
  // Example: 4 turrets, 3 cannons and 2 torpedo bays give 0.12 + 0.22 + 0.66 = 1.0.
  return static_cast<float>(countRooms(TempRooms::Turret)) / 4.0f * 0.12f +
         static_cast<float>(countRooms(TempRooms::Cannon)) / 3.0f * 0.22f +
         static_cast<float>(countRooms(TempRooms::TorpedoBay)) / 2.0f * 0.66f;
}

// Four hacking rooms give 1.0.
float SpaceShip::getHackingRating() const { return static_cast<float>(countRooms(TempRooms::HackingRoom)) / 4.0f; }

float SpaceShip::getDefenceRating() const {
  // Example: hull 8000, model value 8000 with factor 1, and 4 shield rooms give 0.4 + 0.2 + 0.4 =
  // 1.0. A hull under 1000 makes its term negative.
  return (mHull - 1000.0f) / 7000.0f * 0.4f +
         (mModel->mFightValueA * mFightValueFactors[0] - 1000.0f) / 7000.0f * 0.2f +
         static_cast<float>(countRooms(TempRooms::ShieldRoom)) / 4.0f * 0.4f;
}

float SpaceShip::getWeaponRoomsValue() const {
  float sum = 0.0f;
  for (const auto& room : mInterior.rooms()) {
    // Sums the price of the five fight room kinds only.
    switch (room->mKind) {
      case TempRooms::HackingRoom:
      case TempRooms::ShieldRoom:
      case TempRooms::TorpedoBay:
      case TempRooms::Turret:
      case TempRooms::Cannon: sum += room->getPrice(); break;
      default: break;
    }
  }
  return sum;
}

float SpaceShip::getHullRepairCost(float fraction) const {
  // Example: hull 750 of 1000 gives fraction 0.25. With price 2000 the cost is (1000 + 500) × 0.25
  // = 375. A maximum of 0 costs nothing.
  if (fraction <= 0.0f) fraction = mMaxHull > 0.0f ? 1.0f - mHull / mMaxHull : 0.0f;
  return (mMaxHull + 0.25f * mPrice) * fraction;
}

float SpaceShip::getShipValue() const {
  // The model price less the repair cost of the current damage, plus the rooms, the host's cargo
  // and the ammunition.
  float value = mModel->mPrice - getHullRepairCost(-1.0f);
  for (const auto& room : mInterior.rooms()) value += room->getValue();
  if (mHost) value += mHost->getCargoValue();
  return value + getAmmunitionValue();
}

float SpaceShip::getAverageRoomDirt() const {
  // Checked first so the division never runs on an empty list.
  if (mInterior.rooms().empty()) return 0.0f;
  float sum = 0.0f;
  for (const auto& room : mInterior.rooms()) sum += room->dirt();
  return sum / static_cast<float>(mInterior.rooms().size());
}

float SpaceShip::getAverageRoomDamage() const {
  if (mInterior.rooms().empty()) return 0.0f;
  float sum = 0.0f;
  for (const auto& room : mInterior.rooms()) sum += room->damage();
  return sum / static_cast<float>(mInterior.rooms().size());
}

float SpaceShip::getRepairAllRoomsCost() const {
  float sum = 0.0f;
  for (const auto& room : mInterior.rooms()) sum += room->getRepairCost(-1.0f);
  return sum;
}

float SpaceShip::getCleanAllRoomsCost() const {
  float sum = 0.0f;
  for (const auto& room : mInterior.rooms()) sum += room->getCleaningCost(-1.0f);
  return sum;
}

bool SpaceShip::canTreatSickCrew() const {
  // Needs the treatment research and at least one medic room. After that, either a medic aboard or
  // unlimited medical supplies is enough.
  if (!hasResearchFlag(ResearchFlag::Treatment)) return false;
  if (!mInterior.hasRoomsOfKind(TempRooms::Medic, 1, false)) return false;
  return (mHost && mHost->hasMedicOnBoard()) || hasResearchFlag(ResearchFlag::UnlimitedMedical);
}

bool SpaceShip::hasResearchFlag(std::int32_t researchId) const {
  // Out-of-range ids read as false; std::bitset::test would otherwise throw out_of_range.
  return researchId >= 0 && researchId < static_cast<std::int32_t>(mResearchFlags.size()) &&
         mResearchFlags.test(static_cast<std::size_t>(researchId));
}

void SpaceShip::setResearchFlag(std::int32_t researchId, bool value) {
  if (researchId < 0 || researchId >= static_cast<std::int32_t>(mResearchFlags.size())) return;
  mResearchFlags.set(static_cast<std::size_t>(researchId), value);
  // Only these three flags feed recalculateShipValues, so only they trigger it.
  const bool changesValues = researchId == ResearchFlag::AccelerationBonus ||
                             researchId == ResearchFlag::UnlimitedMedical || researchId == ResearchFlag::UnlimitedFood;
  if (changesValues && mInitialised) recalculateShipValues();
}

void SpaceShip::applyResearch(std::int32_t technology) {
  // Technologies that only give rooms leave the ship as it is.
  constexpr std::int32_t FlaggedTechnologies[] = {0, 1, 3, 4, 5, 8, 9, 11, 12, 15, 16, 29, 32, 48, 49, 55, 56};
  constexpr std::int32_t EvadeActualizer = 0, HullTechnology = 5, Bulletboost = 45, Burstboost = 46, Spreadbang = 48,
                         ShieldDisruptor = 49, QuickAndTurn = 51, DoublePack = 52;
  // Only the listed ids get a flag. The switch below applies its effects either way, and the flag
  // is already set when it runs.
  if (std::find(std::begin(FlaggedTechnologies), std::end(FlaggedTechnologies), technology) !=
      std::end(FlaggedTechnologies))
    setResearchFlag(technology, true);
  switch (technology) {
    // Replaces all five factors; getDefenceRating reads the first.
    case EvadeActualizer: mFightValueFactors = {1.2f, 1.2f, 1.1f, 1.2f, 1.2f}; break;
    case HullTechnology:
      for (const auto& room : mInterior.rooms()) room->applyHullResearch();
      break;
    case Bulletboost: mInterior.applyAmmunitionUpgrade(1, 1); break;
    case Burstboost: mInterior.applyWeaponDefinitionUpgrade(1, 1); break;
    // Spreadbang and ShieldDisruptor each check the other's flag, so whichever finishes second
    // applies 4. Example: Spreadbang first applies 2, then ShieldDisruptor applies 4.
    case Spreadbang: mInterior.applyAmmunitionUpgrade(hasResearchFlag(ShieldDisruptor) ? 4 : 2, 2); break;
    case ShieldDisruptor: mInterior.applyAmmunitionUpgrade(hasResearchFlag(Spreadbang) ? 4 : 3, 2); break;
    case QuickAndTurn: mInterior.applyAmmunitionUpgrade(0, 0); break;
    case DoublePack: mInterior.applyWeaponDefinitionUpgrade(0, 0); break;
    default: break;
  }
}

void SpaceShip::onRoomAdded(Room* room) {
  if (RoomShare* block = room->share()) {
    // Recalculates before connecting; later changes to the block recalculate through
    // mStatBlockCallback.
    mStatBlocks.push_back(block);
    recalculateShipValues();
    mStatBlockCallback.connect(block->mChangedSignal);
  }
  // Set for every room, whether or not it has a block.
  room->mStorageSignal = &mRoomStorageSignal;
}

void SpaceShip::onRoomRemoved(Room* room) {
  if (RoomShare* block = room->share()) {
    const auto it = std::find(mStatBlocks.begin(), mStatBlocks.end(), block);
    if (it != mStatBlocks.end()) mStatBlocks.erase(it);
    block->mChangedSignal.disconnect(mStatBlockCallback);
  }
  // Runs even for a room without a block.
  recalculateShipValues();
}

void SpaceShip::onRoomReplaced(Room* oldRoom, Room* newRoom) {
  // The new room is added before the old one is removed, so the ship never counts a gap between
  // them.
  onRoomAdded(newRoom);
  onRoomRemoved(oldRoom);
  recalculateShipValues();
}

float SpaceShip::supplyShare(ShipSupply::Enum supply) const {
  const float value = supply == ShipSupply::Medical ? mMedicalSupplies : mFoodSupplies;
  const float maximum = supply == ShipSupply::Medical ? mMaxMedicalSupplies : mMaxFoodSupplies;
  // A share from 0 to 1; 0 when the maximum is 0.
  return maximum > 0.0f ? value / maximum : 0.0f;
}

// Without a crew owner the ship answers as having no crew: no fight, slot -1, no pair, and the
// seat and move calls do nothing.
bool SpaceShip::inSpaceFight() const { return mCrewOwner && mCrewOwner->inSpaceFight(); }

std::int32_t SpaceShip::crewSlotOf(const SocialMember* member) const {
  return mCrewOwner ? mCrewOwner->crewSlotOf(member) : -1;
}

SocialPair* SpaceShip::socialPairOf(std::int32_t firstSlot, std::int32_t secondSlot) {
  return mCrewOwner ? mCrewOwner->socialPairOf(firstSlot, secondSlot) : nullptr;
}

void SpaceShip::unseatPassengers() {
  if (mCrewOwner) mCrewOwner->unseatPassengers();
}

void SpaceShip::reseatPassengers() {
  if (mCrewOwner) mCrewOwner->reseatPassengers();
}

void SpaceShip::moveCrew(Room& oldRoom, Room& newRoom) {
  if (mCrewOwner) mCrewOwner->moveCrew(oldRoom, newRoom);
}

void SpaceShip::save(OrvantaPB::SpaceShip& message) const {
  message.set_model_id(mModelId);
  mInterior.save(message);
  // Planets are stored as indices into the system's bodies, with -1 for none.
  message.set_orbit_planet(mOrbitedPlanet ? mOrbitedPlanet->getIndex() : -1);
  message.set_last_planet(mLastPlanet ? mLastPlanet->getIndex() : -1);
  mTrajectory.save(*message.mutable_trajectory());
  message.set_movement_state(mMovementState);
  writePolar(*message.mutable_polar_position(), mPolarPosition);
  writePolar(*message.mutable_polar_velocity(), mPolarVelocity);
  writeVector(*message.mutable_position(), mPosition);
  writeVector(*message.mutable_heading(), mHeading);
  message.set_medical_supplies(mMedicalSupplies);
  message.set_medical_supplies_max(mMaxMedicalSupplies);
  message.set_food_supplies(mFoodSupplies);
  message.set_food_supplies_max(mMaxFoodSupplies);
  message.set_movement_time(mShipTime);
  // Only the navigation system's value is saved.
  message.set_navigation_system_state(mSystems[0].mValue);
  message.set_hull(mHull);
  // Cleared first so repeated saves into the same message do not append counters twice.
  message.clear_ammunition();
  // Negative counters are written as 0 to fit the unsigned field.
  for (std::int32_t count : mAmmunition) message.add_ammunition(static_cast<std::uint32_t>(std::max(count, 0)));
  message.set_name(mName);
  message.set_hull_colour_primary(mColours[0]);
  message.set_hull_colour_secondary(mColours[1]);
  message.set_hull_colour_detail(mColours[2]);
  message.set_invincible(mInvincible != 0);
}

QuillBase::LoadResult SpaceShip::checkSave(const OrvantaPB::SpaceShip& message) const {
  using QuillBase::LoadResult;
  const std::int32_t state = message.movement_state();
  if (state < MovementState::Orbit || state > MovementState::HyperTube)
    return LoadResult::refused("ship: unknown movement state " + std::to_string(state));
  // The model is needed for its grid size; without a catalogue every record is refused.
  const ShipModel* model = mCatalogue ? mCatalogue->getShipModel(static_cast<int>(message.model_id())) : nullptr;
  if (!model) return LoadResult::refused("ship: unknown ship model " + std::to_string(message.model_id()));
  // Each grid cell holds one room at most.
  std::vector<bool> taken(static_cast<std::size_t>(std::max(0, model->rows()) * std::max(0, model->columns())), false);
  for (const OrvantaPB::Room& record : message.rooms()) {
    const std::int32_t level =
        record.has_upgrade_variant() && record.upgrade_variant() != CatalogueNone ? record.upgrade_variant() : 0;
    const RoomType* type = mCatalogue->getRoomType(record.room_kind(), level);
    const std::string where = " at (" + std::to_string(record.column()) + ", " + std::to_string(record.row()) + ")";
    if (!type || !type->used())
      return LoadResult::refused("ship: unknown room kind " + std::to_string(record.room_kind()) + " level " +
                                 std::to_string(level) + where);
    // Widened so a huge column plus the width cannot overflow. Example: width 3 at column 5 covers
    // columns 5 to 7, which fits in 8 columns.
    const long long lastColumn = static_cast<long long>(record.column()) + type->mWidth - 1;
    if (record.column() < 0 || record.row() < 0 || record.row() >= model->rows() || lastColumn >= model->columns())
      return LoadResult::refused("ship: room kind " + std::to_string(record.room_kind()) + where +
                                 " lies outside the ship's grid");
    for (std::int32_t column = record.column(); column <= lastColumn; ++column) {
      // Row-major cell index, matching the grid's sizing.
      const auto cell = static_cast<std::size_t>(record.row() * model->columns() + column);
      if (taken[cell])
        return LoadResult::refused("ship: room kind " + std::to_string(record.room_kind()) + where +
                                   " overlaps another room");
      taken[cell] = true;
    }
  }
  // More counters than types is refused; fewer is accepted and load fills the rest with zeros.
  if (message.ammunition_size() > AmmunitionTypes)
    return LoadResult::refused("ship: " + std::to_string(message.ammunition_size()) + " ammunition counters");
  return LoadResult::loaded();
}

QuillBase::LoadResult SpaceShip::load(const OrvantaPB::SpaceShip& message, bool roomFlag, bool reinitialise) {
  // Checked first, so the model lookup below always finds a model and a refused record changes
  // nothing.
  if (QuillBase::LoadResult checked = checkSave(message); !checked) return checked;
  // Without reinitialise the current rooms stay as they are and only the ship's state is restored.
  if (reinitialise) {
    initFromShipModel(*mCatalogue->getShipModel(static_cast<int>(message.model_id())), mOwnerContext, mHost,
                      mCrewOwner);
    mInterior.load(message, roomFlag);
  }
  if (message.orbit_planet() == -1) {
    leaveOrbit();
  } else {
    // An index past the system's bodies docks nowhere; the saved movement state below decides.
    enterOrbit(systemBody(message.orbit_planet()));
  }
  // A record without a last planet clears it.
  mLastPlanet = message.has_last_planet() ? systemBody(message.last_planet()) : nullptr;
  // The target traveller is resolved after the trajectory itself is loaded. If no traveller is
  // found, the target the course already names is kept.
  mTrajectory.load(message.trajectory(), mHost ? mHost->getSystemCentre() : nullptr);
  // A traveller not found (yet) takes no planet the course names away.
  if (mTrajectory.mTargetTravellerId != 0 && mHost)
    if (MovingSolarObject* traveller = mHost->findSolarTraveller(mTrajectory.mTargetTravellerId, mTrajectory.mTargetTravellerKind))
      mTrajectory.mTarget = traveller;
  mMovementState = message.movement_state();
  mPolarPosition = {message.polar_position().radius(), message.polar_position().angle()};
  mPolarVelocity = {message.polar_velocity().radius(), message.polar_velocity().angle()};
  mPosition = {message.position().x(), message.position().y()};
  mHeading = {message.heading().x(), message.heading().y()};
  mMedicalSupplies = message.medical_supplies();
  // The maxima come from the save rather than from the rooms.
  mMaxMedicalSupplies = message.medical_supplies_max();
  mFoodSupplies = message.food_supplies();
  mMaxFoodSupplies = message.food_supplies_max();
  mShipTime = message.movement_time();
  mFoodSuppliesSignal.emit(mFoodSupplies, mMaxFoodSupplies);
  mMedicalSuppliesSignal.emit(mMedicalSupplies, mMaxMedicalSupplies);
  // Without a saved hull, the hull from initialisation stays.
  if (message.has_hull()) mHull = message.hull();
  for (std::int32_t type = 0; type < AmmunitionTypes; ++type)
    mAmmunition[static_cast<std::size_t>(type)] =
        type < message.ammunition_size() ? static_cast<std::int32_t>(message.ammunition(type)) : 0;
  // Loading a name raises the naming event again through setShipName.
  if (message.has_name() && message.name().size() <= MaxNameLength) setShipName(message.name());
  if (message.has_hull_colour_primary() && message.has_hull_colour_secondary() && message.has_hull_colour_detail())
    mColours = {message.hull_colour_primary(), message.hull_colour_secondary(), message.hull_colour_detail()};
  if (message.has_invincible()) mInvincible = message.invincible() ? 1 : 0;
  return QuillBase::LoadResult::loaded();
}

void SpaceShip::setAmmunition(std::int32_t type, std::int32_t amount) {
  // Stores the amount as given, with no capacity clamp and no signal.
  if (type < 0 || type >= AmmunitionTypes) return;
  mAmmunition[static_cast<std::size_t>(type)] = amount;
}

}  // namespace Quill::FarlaneBase
