// A quest script's own ships: naming and dressing them, placing them at or sending them to a
// required planet, loading them with loot and starting the fight against them. Every operation
// looks the traveller up first; an id the script never got is logged and changes nothing.

#include "scripting/LuaHelper.h"

#include "framework/QuillLog.h"
#include "scripting/ScriptGame.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/QuoteSources.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"

#include <cmath>
#include <vector>

namespace Quill::FarlaneBase {

namespace {

constexpr float DegreesToRadians = 0.017453292f;
constexpr std::int32_t NormalQuotesType = 1;  // SolarTravellerQuoteType::NormalQuotes

// The captain as it stands, so that one field can change.
TravellerCaptain captainOf(const SolarTraveller& traveller) {
  TravellerCaptain captain;
  captain.name = traveller.getName();
  captain.gender = traveller.getGender();
  captain.race = traveller.getRace();
  captain.seed = traveller.getRandomSeed();
  captain.contactKind = traveller.contactKind();
  captain.aiType = traveller.getEnemyAIType();
  captain.quotes = traveller.quoteSource();
  return captain;
}

// setCaptain takes the whole captain, so each setter reads it all, alters its one field through
// change, and writes all of it back. A null entry, i.e. an id the script never got, changes
// nothing.
template <class Change> void changeCaptain(SolarTravellerEntry* entry, Change change) {
  if (!entry) return;
  TravellerCaptain captain = captainOf(*entry->traveller);
  change(captain);
  entry->traveller->setCaptain(captain);
}

}  // namespace

void LuaHelper::solarTravellerSetRandomSeed(std::int32_t id, std::int32_t seed) {
  // The cast wraps a negative seed: -1 becomes 4294967295.
  changeCaptain(findSolarTravellerEntry(id), [seed](TravellerCaptain& c) { c.seed = static_cast<std::uint32_t>(seed); });
}

void LuaHelper::solarTravellerSetGender(std::int32_t id, std::int32_t gender) {
  changeCaptain(findSolarTravellerEntry(id), [gender](TravellerCaptain& c) { c.gender = gender; });
}

void LuaHelper::solarTravellerSetRace(std::int32_t id, std::int32_t race) {
  changeCaptain(findSolarTravellerEntry(id), [race](TravellerCaptain& c) { c.race = race; });
}

void LuaHelper::solarTravellerSetName(std::int32_t id, const char* name) {
  changeCaptain(findSolarTravellerEntry(id), [name](TravellerCaptain& c) { c.name = name ? name : ""; });
}

void LuaHelper::solarTravellerSetQuoteType(std::int32_t id, std::int32_t type) {
  changeCaptain(findSolarTravellerEntry(id), [type](TravellerCaptain& c) {
    // Only type 1 selects normal quotes; any other value, including unknown ones, selects pirate
    // quotes.
    c.quotes = type == NormalQuotesType ? makeNormalQuotesCallback() : makePirateQuotesCallback();
  });
}

void LuaHelper::solarTravellerOverrideQuote(std::int32_t id, const char* quote) {
  // The override is set directly on the traveller, outside the captain record; a null text becomes
  // an empty string.
  if (SolarTravellerEntry* entry = findSolarTravellerEntry(id)) entry->traveller->setQuoteOverride(quote ? quote : "");
}

void LuaHelper::solarTravellerSetEnemyAIType(std::int32_t id, std::int32_t type) {
  changeCaptain(findSolarTravellerEntry(id), [type](TravellerCaptain& c) { c.aiType = type; });
}

void LuaHelper::solarTravellerSetNoDiplomacy(std::int32_t id) {
  if (SolarTravellerEntry* entry = findSolarTravellerEntry(id)) entry->traveller->setNoDiplomacy(true);
}

void LuaHelper::solarTravellerSetNoFlee(std::int32_t id) {
  if (SolarTravellerEntry* entry = findSolarTravellerEntry(id)) entry->traveller->setNoFlee(true);
}

// Keeps the first `stores` small ammunition rooms in room order and removes the rest. stores is
// decremented only at ammunition rooms. Example: stores 2 with four such rooms keeps the first two
// (2, 1 > 0) and removes two (0, -1); stores 0 or less removes all.
void LuaHelper::solarTravellerKeepAmmunitionStores(std::int32_t id, std::int32_t stores) {
  SolarTravellerEntry* entry = findSolarTravellerEntry(id);
  if (!entry) return;
  ShipInterior& interior = entry->traveller->ship().interior();
  // Rooms are gathered first and removed after the loop, so the room list is not altered while it
  // is being iterated.
  std::vector<Room*> extra;
  for (const auto& room : interior.rooms())
    if (room->mKind == TempRooms::AmmunitionSmall && stores-- <= 0) extra.push_back(room.get());
  for (Room* room : extra) interior.removeRoom(room);
}

void LuaHelper::solarTravellerSetInvincible(std::int32_t id, bool invincible) {
  if (SolarTravellerEntry* entry = findSolarTravellerEntry(id)) entry->traveller->ship().setInvincible(invincible);
}

namespace {
// The planet of a requirement in the active system, after the traveller: a missing requirement is
// logged, one of another system is ignored silently.
PlanetaryObject* requiredPlanetHere(const LuaHelper& helper, GameWorld* world, std::int32_t planetRequirementId) {
  const PlanetRequirement* requirement = helper.findPlanetRequirement(planetRequirementId);
  if (!requirement) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "LuaQuest error: planetRequirementID %i nicht gefunden!!!",
                        planetRequirementId);
    return nullptr;
  }
  if (!world || !(requirement->solarSystem == world->mCurrentSolarSystem)) return nullptr;
  // The recorded index is used as is; a null answer leaves the caller doing nothing.
  return world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(requirement->planetIndex));
}
}  // namespace

void LuaHelper::solarTravellerSetToOrbit(std::int32_t id, std::int32_t planetRequirementId) {
  SolarTravellerEntry* entry = findSolarTravellerEntry(id);
  if (!entry) return;
  // A requirement recorded in another system yields no planet, and the traveller stays where it
  // is.
  PlanetaryObject* planet = requiredPlanetHere(*this, helperWorld(), planetRequirementId);
  if (!planet) return;
  SpaceShip& ship = entry->traveller->ship();
  // At the planet's place, but drifting: neither orbiting nor under way.
  ship.enterOrbit(planet);
  ship.leaveOrbit();
  ship.setMovementState(PlayerShip::MovementState::Drift);
}

// Offsets the ship's current polar position, sampled at time offset 0, and keeps its velocity. The
// angle is taken in degrees: 90 adds about 1.5708 radians.
void LuaHelper::solarTravellerOffsetPosition(std::int32_t id, float radiusOffset, float angleOffset) {
  SolarTravellerEntry* entry = findSolarTravellerEntry(id);
  if (!entry) return;
  SpaceShip& ship = entry->traveller->ship();
  PolarMotion motion = ship.getPolarPositionAndVelocity(0.0f);
  PolarCoordinate moved = motion.position;
  moved.radius += radiusOffset;
  moved.angle += angleOffset * DegreesToRadians;
  ship.setLinearMovement(moved, motion.velocity);
}

void LuaHelper::solarTravellerTravelToPlanet(std::int32_t id, std::int32_t planetRequirementId) {
  SolarTravellerEntry* entry = findSolarTravellerEntry(id);
  if (!entry) return;
  if (PlanetaryObject* planet = requiredPlanetHere(*this, helperWorld(), planetRequirementId))
    entry->traveller->travelToPlanet(planet, 1.0f);
}

void LuaHelper::solarTravellerAddLoot(std::int32_t id, std::int32_t good, std::int32_t amount) {
  SolarTravellerEntry* entry = findSolarTravellerEntry(id);
  if (!entry) return;
  SolarTraveller& traveller = *entry->traveller;
  // Once the traveller holds MaxTravellerLoot entries, further loot is dropped without a log.
  if (static_cast<std::size_t>(traveller.lootCount()) >= MaxTravellerLoot) return;
  // The live entries are copied, one is appended and the whole list is written back, because the
  // loot is set as a whole.
  std::vector<LootEntry> loot(traveller.loot().begin(), traveller.loot().begin() + traveller.lootCount());
  loot.push_back({good, amount});
  traveller.setLoot(loot);
}

void LuaHelper::triggerFightWithSolarTraveller(std::int32_t id) {
  SolarTravellerEntry* entry = findSolarTravellerEntry(id);
  if (!entry) return;
  // startFight is empty when no fight handler is registered; the call is then only logged.
  const auto& startFight = Scripting::scriptGame().startFightWithTraveller;
  if (startFight.empty()) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "LuaQuest error: no space fight can start against solarTravellerID %i",
                        id);
    return;
  }
  startFight(entry->traveller);
}

std::int32_t LuaHelper::getSolarTraveller(std::int32_t index) {
  // index is a position in the quest's current traveller list; anything outside it is logged and
  // answers NoId.
  if (index >= 0 && static_cast<std::size_t>(index) < mSolarTravellers.size())
    return mSolarTravellers[static_cast<std::size_t>(index)]->id;
  QuillBase::quillLog(QuillBase::LogLevel::Error,
                      "LuaQuest getSolarTraveller: es wurden kein solartraveller mit dem index %i gefunden "
                      "wahrscheinlich wurde dieser schon besiegt.",
                      index);
  return NoId;
}

std::string LuaHelper::getSolarTravellerName(std::int32_t id) {
  SolarTravellerEntry* entry = findSolarTravellerEntry(id);
  // An unknown id answers a fixed error text instead of an empty string.
  return entry ? entry->traveller->getName() : "Error name not found";
}

}  // namespace Quill::FarlaneBase
