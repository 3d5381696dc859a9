/*
 * Answers the achievement tracker's questions by reading GameWorld members directly: crew slots,
 * the player's ship and its rooms, research, cargo, quest goods, the finance statistics and the
 * orbited planet's market. Profile access goes through free functions that forward to ProfileHooks
 * and are bound into delegates with no context. The market queries share marketEntry. Without an
 * orbited planet, a trading station or a valid good, they give false, or 1 for the stock ratio.
 */
#include "simulation/world/WorldAchievements.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/ProfileHooks.h"
#include "simulation/world/ResearchTables.h"
#include "framework/Statistics.h"

namespace Quill::FarlaneBase {

namespace {

// The void* receives the null context these functions are bound with in ProfileHooks below, and it
// is ignored.
bool IsUnlocked(void*, std::int32_t id) { return ProfileHooks::IsAchievementUnlockedCallback(id); }
void Unlock(void*, std::int32_t id) { ProfileHooks::UnlockAchievementCallback(id); }
std::int32_t AddProgress(void*, std::int32_t id, std::int32_t amount) {
  return ProfileHooks::AddAchievementProgressCallback(id, amount);
}
std::int32_t AddUniqueValue(void*, std::int32_t id, std::int32_t value) {
  // The value is handed on as unsigned, so a negative value becomes a large unsigned one.
  return ProfileHooks::AddUniqueAchievementValueCallback(id, static_cast<std::uint32_t>(value));
}
void ResetProgress(void*, std::int32_t id) { ProfileHooks::ResetAchievementProgressCallback(id); }

float SkillOrNone(const CrewMember& member, std::int32_t skill) {
  // A skill that is found gives its value; a missing one gives -1, whatever findSkillValue left in
  // value.
  float value = -1.0f;
  return member.findSkillValue(skill, value) ? value : -1.0f;
}

}  // namespace

AchievementProfileHooks WorldAchievements::ProfileHooks() {
  AchievementProfileHooks hooks;
  // Each hook binds a free function with a null context, so ProfileHooks is consulted on every
  // call, not once here.
  hooks.isUnlocked = decltype(hooks.isUnlocked)(&IsUnlocked, nullptr);
  hooks.unlock = decltype(hooks.unlock)(&Unlock, nullptr);
  hooks.addProgress = decltype(hooks.addProgress)(&AddProgress, nullptr);
  hooks.addUniqueValue = decltype(hooks.addUniqueValue)(&AddUniqueValue, nullptr);
  hooks.resetProgress = decltype(hooks.resetProgress)(&ResetProgress, nullptr);
  return hooks;
}

void WorldAchievements::fillCrewSlots(AchievementCrewSlot (&slots)[AchievementCrewSlots]) const {
  for (int slot = 0; slot < AchievementCrewSlots; ++slot) {
    AchievementCrewSlot& out = slots[slot];
    // Reset first, so the slot of an unemployed member reports inactive with default fields, not
    // values left from an earlier fill.
    out = AchievementCrewSlot{};
    // Slot i reads mCrewMembers[i] directly, so the world has to hold at least
    // AchievementCrewSlots members.
    const CrewMember& member = mWorld.mCrewMembers[static_cast<std::size_t>(slot)];
    if (!member.isEmployed()) continue;
    out.active = true;
    out.race = static_cast<std::int32_t>(member.identity().mRace.mId);
    out.level = member.level();
    out.crewState = member.getCrewState();
    out.hasGamerMod = member.hasModificator(ModificatorType::GamerMod);
    out.turretSkill = SkillOrNone(member, TempSkills::ManTurretSkill);
    out.pilotingSkill = SkillOrNone(member, TempSkills::PilotingSkill);
    out.diet = member.identity().mDiet;
    out.hobby = member.identity().mHobby;
    out.belief = member.identity().mBelief;
  }
}

std::vector<std::string> WorldAchievements::employedCrewNames() const {
  std::vector<std::string> names;
  // Slots for which getCrewMember returns null are skipped, so the list can be shorter than the
  // employed slots.
  for (std::int32_t slot : mWorld.mPlayer.getEmployedSlots())
    if (const PlayerCrewMember* member = mWorld.mPlayer.getCrewMember(slot)) names.push_back(member->getName());
  return names;
}

AchievementShipRooms WorldAchievements::shipRooms() const {
  const SpaceShip& ship = mWorld.mPlayerShip;
  // Model id, then the torpedo bay, turret and cannon counts, in this order of brace
  // initialisation.
  return {ship.getShipModel().mId, ship.countRoomsOfKind(TempRooms::TorpedoBay), ship.countRoomsOfKind(TempRooms::Turret),
          ship.countRoomsOfKind(TempRooms::Cannon)};
}

AchievementRobotRooms WorldAchievements::robotRooms() const {
  const SpaceShip& ship = mWorld.mPlayerShip;
  // Level of the catalogue's current room type for the kind, or 0 when the catalogue has none.
  const auto typeLevel = [this](std::int32_t kind) {
    const RoomType* type = mWorld.mShipCatalogue.getCurrentRoomType(kind);
    return type ? type->mLevel : 0;
  };
  return {ship.countRoomsOfKind(TempRooms::RobobayClean), ship.countRoomsOfKind(TempRooms::RobobayRepair),
          ship.countRoomsOfKind(TempRooms::Kitchen),      typeLevel(TempRooms::Kitchen),
          ship.countRoomsOfKind(TempRooms::Medic),        typeLevel(TempRooms::Medic)};
}

std::string WorldAchievements::shipName() const { return mWorld.mPlayerShip.getShipName(); }

void WorldAchievements::shipColours(std::uint32_t (&colours)[3]) const {
  for (int i = 0; i < 3; ++i) colours[i] = mWorld.mPlayerShip.getColours()[static_cast<std::size_t>(i)];
}

std::vector<bool> WorldAchievements::materialsResearched() const {
  std::vector<bool> researched;
  for (const ResearchMaterial& material : mWorld.mResearchTables.materials()) researched.push_back(material.researched);
  return researched;
}

SolarSystemCoordinate WorldAchievements::currentSolarSystem() const { return mWorld.mCurrentSolarSystem; }

std::int32_t WorldAchievements::orbitedPlanetIndex() const {
  const PlanetaryObject* planet = mWorld.mPlayerShip.getOrbitedPlanet();
  // NoId when the ship orbits nothing.
  return planet ? planet->getIndex() : NoId;
}

std::int32_t WorldAchievements::planetaryObjectCount() const {
  return static_cast<std::int32_t>(mWorld.mPlanetaryObjects.size());
}

double WorldAchievements::gameTime() const { return mWorld.getGameTime(); }

double WorldAchievements::transactionSum(std::int32_t type, bool positive, double from, double to) const {
  Statistics& log = mWorld.mStatistics;
  // A closed statistics log counts as no transactions, giving 0 for income and expenses alike.
  if (!log.isOpen()) return 0.0;
  return positive ? log.getIncome(from, to, type) : log.getExpenses(from, to, type);
}

std::vector<AchievementCargo> WorldAchievements::cargo() const {
  std::vector<AchievementCargo> cargo;
  for (const CargoPacket& packet : mWorld.mPlayer.getCargo()) cargo.push_back({packet.good, packet.amount});
  return cargo;
}

std::int32_t WorldAchievements::questGoodUnits() const {
  std::int32_t units = 0;
  for (const QuestGoodsEntry& entry : mWorld.mPlayer.mQuestGoods) units += entry.amount;
  return units;
}

const MarketEntry* WorldAchievements::marketEntry(std::int32_t good) const {
  PlanetaryObject* planet = mWorld.mPlayerShip.getOrbitedPlanet();
  const TradingStation* market = planet ? planet->tradingStation() : nullptr;
  // Negative and out-of-range goods are turned away before entry(good), so callers may pass any
  // id.
  if (!market || good < 0 || good >= market->entryCount()) return nullptr;
  return &market->entry(good);
}

bool WorldAchievements::isProducerGood(std::int32_t good) const {
  const MarketEntry* entry = marketEntry(good);
  return entry && entry->stockType == StockType::Producer;
}

bool WorldAchievements::isIllegalGood(std::int32_t good) const {
  const MarketEntry* entry = marketEntry(good);
  return entry && entry->stockType == StockType::Illegal;
}

float WorldAchievements::stockRatio(std::int32_t good) const {
  const MarketEntry* entry = marketEntry(good);
  // A market with a maximum stock of zero or less, or none at all, counts as full (1); stock 30 of
  // 120 gives 0.25.
  return entry && entry->maxStock > 0.0f ? entry->stock / entry->maxStock : 1.0f;
}

}  // namespace Quill::FarlaneBase
