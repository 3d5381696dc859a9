// What a script picks while it states its requirements: a planet of the active system, a solar
// system around its start, the cataport, a crew member, a room; and the queries and bans on
// what it picked. Unmet requirements mark the owner invalid and answer -1 (0 for a crew member).

#include "scripting/LuaHelper.h"

#include "framework/QuillLog.h"
#include "framework/WeightedRandomPicker.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchProject.h"

#include <algorithm>
#include <vector>

namespace Quill::FarlaneBase {

namespace {

// Answered by the name getters in place of an empty string, both for an unknown id and for a pick
// whose name cannot be found.
constexpr const char* RequirementNotFound = "RequirementIDNotFound!";
// Answered by getSectorCordX and getSectorCordY for an id that has no solar system requirement.
constexpr std::int32_t NoSectorCoordinate = QuillBase::None;

// Linear scan over the planet's traits by trait index; a planet without traits answers false.
bool hasTrait(const PlanetaryObject& planet, std::int32_t trait) {
  for (std::size_t t = 0; t < planet.getTraitCount(); ++t)
    if (planet.getTrait(t)->traitIndex == trait) return true;
  return false;
}

// A uniform pick among n candidates: the next raw draw modulo n.
std::size_t uniformPick(QuillBase::QuillRandom& random, std::size_t n) {
  // n must not be zero; each caller returns early on an empty candidate list before it draws.
  return static_cast<std::size_t>(random.nextUInt() % static_cast<std::uint32_t>(n));
}

}  // namespace

// A missing starting planet fails just as a planet without the trait does; nothing is recorded.
void LuaHelper::requireTraitOnStartPlanet(std::int32_t trait) {
  const PlanetaryObject* start = getContext().getStartingPlanet();
  if (!start || !hasTrait(*start, trait)) setRequirementsInvalid(true);
}

// With no starting planet the requirement fails too, whatever ring is passed.
void LuaHelper::requireStartPlanetIsNotOnRing(std::int32_t ring) {
  const PlanetaryObject* start = getContext().getStartingPlanet();
  if (!start || start->mRingIndex == ring) setRequirementsInvalid(true);
}

// Records (id, planet index, current system) in mPlanetRequirements and answers the new id. A
// trait of -1 means no constraint. Every failure marks the requirements invalid and answers NoId.
std::int32_t LuaHelper::requireRandomPlanet(std::int32_t minSolarRing, std::int32_t maxSolarRing,
                                            std::int32_t requiredTrait, std::int32_t excludedTrait,
                                            bool onlySpawnIfRingResearched, bool allowCataport) {
  LuaBaseContext& context = getContext();
  GameWorld* world = context.world;
  // The mismatch is only logged; the pick goes on with the arguments as given.
  if (context.interSolar && onlySpawnIfRingResearched && minSolarRing != maxSolarRing)
    QuillBase::quillLog(QuillBase::LogLevel::Error,
                        "In interSolar Quests sollte onlySpawnIfRingResearched niemals true sein außer wenn "
                        "maxSolarRing == minSolarRing ist sonsts kann in intersolar quests nicht garantiert werden das "
                        "die random planeten die selben bleiben sobald ein ring fertig gereseachched wird.");
  if (!world) {
    setRequirementsInvalid(true);
    return NoId;
  }
  const ActiveSolarSystem& system = world->mActiveSolarSystem;
  // Example: min 3 and max 5 first become max 2, and since min then exceeds max both widen to
  // 0..2; min -1 and max 1 give 0..1.
  if (minSolarRing < 0) minSolarRing = 0;
  if (maxSolarRing < 0 || maxSolarRing > 2) maxSolarRing = 2;
  if (minSolarRing > maxSolarRing) {
    minSolarRing = 0;
    maxSolarRing = 2;
  } else if (minSolarRing > 0 && onlySpawnIfRingResearched &&
             !system.mRingResearched[static_cast<std::size_t>(minSolarRing)]) {
    setRequirementsInvalid(true);
    return NoId;
  }
  // A non-inter-solar script keeps the rings open at its start, so its picks survive research.
  auto ringOpen = [&](std::int32_t ring) {
    if (!onlySpawnIfRingResearched) return true;
    return context.interSolar ? system.mRingResearched[static_cast<std::size_t>(ring)] : ring <= context.startRingLevel;
  };
  // Planets whose ring lies outside 0..2 are not counted and so never widen the range.
  std::array<std::size_t, 3> ringCounts{};
  for (std::size_t i = 0; i < system.getPlanetCount(); ++i) {
    std::int32_t ring = system.getPlanet(i)->mRingIndex;
    if (ring >= 0 && ring <= 2) ++ringCounts[static_cast<std::size_t>(ring)];
  }
  // The scan covers the indices from the planets on rings below minSolarRing up to the planets on
  // open rings through maxSolarRing, so it reads the system's planet list ring by ring. Example:
  // counts {3, 4, 5}, min 1, max 2, all rings open: low 3, high 12, indices 3..11.
  std::size_t low = 0, high = 0;
  for (std::int32_t ring = 0; ring < minSolarRing; ++ring) low += ringCounts[static_cast<std::size_t>(ring)];
  for (std::int32_t ring = 0; ring <= maxSolarRing; ++ring)
    if (ringOpen(ring)) high += ringCounts[static_cast<std::size_t>(ring)];

  const PlanetaryObject* start = context.getStartingPlanet();
  std::vector<std::int32_t> candidates;
  // The second bound keeps i inside the planet list even when high exceeds it.
  for (std::size_t i = low; i < high && i < system.getPlanetCount(); ++i) {
    const PlanetaryObject* planet = system.getPlanet(i);
    if (requiredTrait != -1 && !hasTrait(*planet, requiredTrait)) continue;
    if (excludedTrait != -1 && hasTrait(*planet, excludedTrait)) continue;
    // A random pick never repeats the starting planet or a planet that a recorded requirement
    // already names in this system.
    if (planet == start || isPlanetAlreadyRequired(planet, world->mCurrentSolarSystem)) continue;
    if (!allowCataport && planet->isCataport()) continue;
    candidates.push_back(static_cast<std::int32_t>(i));
  }
  if (candidates.empty()) {
    setRequirementsInvalid(true);
    return NoId;
  }
  // The draw happens only after filtering, so the number of candidates decides which planet a
  // given draw picks.
  std::int32_t index = candidates[uniformPick(getRandom(), candidates.size())];
  // mNextId is shared with requireCataport; solar system requirements take their ids from a
  // separate counter.
  std::int32_t id = mNextId++;
  mPlanetRequirements.push_back({id, index, world->mCurrentSolarSystem});
  return id;
}

// True when a recorded requirement names the same planet index in the same system; a null planet
// answers false.
bool LuaHelper::isPlanetAlreadyRequired(const PlanetaryObject* planet, const SolarSystemCoordinate& solarSystem) const {
  return std::any_of(mPlanetRequirements.begin(), mPlanetRequirements.end(), [&](const PlanetRequirement& r) {
    return r.solarSystem == solarSystem && planet && r.planetIndex == planet->getIndex();
  });
}

// interSolar is set before any check, so even a call that fails leaves the context inter-solar.
// The pick is recorded with an id from mNextSolarSystemRequirementId.
std::int32_t LuaHelper::requireSolarSystem(std::int32_t solarSystemType, std::int32_t minRing, std::int32_t maxRing) {
  LuaBaseContext& context = getContext();
  context.interSolar = true;
  // Example: min -2 and max -5 become min 0 and then max 0.
  if (minRing < 0) minRing = 0;
  if (maxRing < minRing) maxRing = minRing;
  GameWorld* world = context.world;
  if (!world) {
    setRequirementsInvalid(true);
    return NoId;
  }
  const SolarSystemCoordinate& start = context.startSolarSystem;
  std::vector<GalaxySector*> sectors;
  world->collectSectorsInRings(sectors, start.sectorX, start.sectorY, minRing, maxRing);
  std::vector<SolarSystemCoordinate> candidates;
  for (const GalaxySector* sector : sectors) {
    // At most MaxSystems systems of a sector are read even if its count is higher; type -1 accepts
    // every system.
    for (std::int32_t s = 0; s < sector->count && s < GalaxySector::MaxSystems; ++s) {
      if (solarSystemType == -1 || sector->systems[static_cast<std::size_t>(s)].type == solarSystemType)
        candidates.push_back({sector->x, sector->y, s});
    }
  }
  if (candidates.empty()) {
    setRequirementsInvalid(true);
    return NoId;
  }
  std::int32_t id = mNextSolarSystemRequirementId++;
  mSolarSystemRequirements.push_back({id, candidates[uniformPick(getRandom(), candidates.size())]});
  return id;
}

// Records planet index 0 of the current system. A second call for the same system finds that
// record and returns its id instead of adding another. With no world, a default-constructed
// coordinate is used.
std::int32_t LuaHelper::requireCataport() {
  GameWorld* world = getContext().world;
  SolarSystemCoordinate here = world ? world->mCurrentSolarSystem : SolarSystemCoordinate{};
  for (const PlanetRequirement& r : mPlanetRequirements)
    if (r.planetIndex == 0 && r.solarSystem == here) return r.id;
  std::int32_t id = mNextId++;
  mPlanetRequirements.push_back({id, 0, here});
  return id;
}

void LuaHelper::requireCrewMemberCount(std::uint32_t count) {
  GameWorld* world = getContext().world;
  // No world counts as no crew, so only a count of 0 passes then.
  auto employed = static_cast<std::uint32_t>(world ? world->mPlayer.getNumberOfCrewMembers() : 0);
  if (employed < count) setRequirementsInvalid(true);
}

// Answers the picked member's unique id and adds it to affectedCrewMembers. Failure answers 0
// rather than NoId, because the return type is unsigned.
std::uint32_t LuaHelper::requireRandomCrewMember(std::int32_t skill) {
  GameWorld* world = getContext().world;
  if (!world) {
    setRequirementsInvalid(true);
    return 0;
  }
  Player& player = world->mPlayer;
  QuillBase::WeightedRandomPicker<Player::CrewSlotCount> picker(0);
  // members holds one entry per picker slot in the same order, so the picked slot index also
  // indexes members.
  std::vector<PlayerCrewMember*> members;
  for (std::int32_t slot : player.getEmployedSlots()) {
    PlayerCrewMember* member = player.getCrewMember(slot);
    float level = 0.0f;
    // Weight 1 for a living member with the skill (any living member when skill is -1); empty
    // slots and everyone else get 0.
    bool fits = member && member->getCrewState() != CrewState::Dead &&
                (skill == -1 || member->findSkillValue(skill, level));
    members.push_back(member);
    picker.addWeight(fits ? 1.0f : 0.0f);
  }
  // The raw draw is scaled by 2^32 into the fraction the picker expects.
  int index = picker.pick(static_cast<float>(getRandom().nextUInt() / 4294967296.0));
  // Nobody fitting: the picker would still answer a slot, dead or unskilled; that is no pick.
  if (index < 0 || picker.slots[index].weight == 0.0f || !members[static_cast<std::size_t>(index)]) {
    setRequirementsInvalid(true);
    return 0;
  }
  std::uint32_t id = members[static_cast<std::size_t>(index)]->getUniqueId();
  getContext().affectedCrewMembers.push_back(static_cast<std::int32_t>(id));
  return id;
}

// Tries the three kinds in order and takes the first with at least one room, counting destroyed
// rooms only if includeDestroyed; -1 skips a slot. The picked room's unique id is answered and
// added to affectedRooms.
std::int32_t LuaHelper::requireRoomOnShip(bool includeDestroyed, std::int32_t roomKind, std::int32_t alternativeRoomKind,
                                          std::int32_t secondAlternativeRoomKind) {
  GameWorld* world = getContext().world;
  if (!world) {
    setRequirementsInvalid(true);
    return NoId;
  }
  const ShipInterior& interior = world->mPlayerShip.interior();
  std::int32_t kind = NoId;
  for (std::int32_t k : {roomKind, alternativeRoomKind, secondAlternativeRoomKind}) {
    if (k != -1 && interior.hasRoomsOfKind(k, 1, includeDestroyed)) {
      kind = k;
      break;
    }
  }
  if (kind == NoId) {
    setRequirementsInvalid(true);
    return NoId;
  }
  std::vector<const Room*> candidates;
  for (const auto& room : interior.rooms())
    if (room->mKind == kind && (includeDestroyed || !room->destroyed())) candidates.push_back(room.get());
  if (candidates.empty()) {
    setRequirementsInvalid(true);
    return NoId;
  }
  // A lone candidate is taken without a draw, so the random sequence advances only when there is a
  // real choice.
  const Room* room = candidates.size() == 1 ? candidates.front() : candidates[uniformPick(getRandom(), candidates.size())];
  getContext().affectedRooms.push_back(static_cast<std::int32_t>(room->mUniqueId));
  return static_cast<std::int32_t>(room->mUniqueId);
}

// Answers the live name when the pick lies in the current system, otherwise the name kept at the
// same position, and an empty string when neither exists.
std::string LuaHelper::planetNameAt(std::size_t pick, const LuaBaseContext& context) const {
  const GameWorld* world = context.world;
  if (pick < mPlanetRequirements.size() && world) {
    const PlanetRequirement& requirement = mPlanetRequirements[pick];
    // A quest of one system loaded away from it picks where it is loaded only so that its ids come
    // out the same: such a pick is no planet of its own.
    const bool ownPick = context.interSolar || requirement.solarSystem == context.startSolarSystem;
    if (ownPick && requirement.solarSystem == world->mCurrentSolarSystem)
      if (const PlanetaryObject* planet =
              world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(requirement.planetIndex)))
        return planet->getName();
  }
  return pick < mKeptPlanetNames.size() ? mKeptPlanetNames[pick] : std::string();
}

// Each name found is kept at the pick's position in mKeptPlanetNames, growing the list as needed,
// so planetNameAt and save can still answer it once that system is no longer active. Example: pick
// 3 with a kept list of size 1 resizes it to 4, leaving entries 1 and 2 empty.
std::string LuaHelper::getPlanetName(std::int32_t planetRequirementId) {
  const auto found = std::find_if(mPlanetRequirements.begin(), mPlanetRequirements.end(),
                                  [&](const PlanetRequirement& r) { return r.id == planetRequirementId; });
  if (found == mPlanetRequirements.end()) return RequirementNotFound;
  const auto pick = static_cast<std::size_t>(found - mPlanetRequirements.begin());
  std::string name = planetNameAt(pick, getContext());
  if (name.empty()) return RequirementNotFound;
  if (mKeptPlanetNames.size() <= pick) mKeptPlanetNames.resize(pick + 1);
  mKeptPlanetNames[pick] = name;
  return name;
}

double LuaHelper::getPlanetBanDays(std::int32_t planetRequirementId) {
  const PlanetRequirement* requirement = findPlanetRequirement(planetRequirementId);
  GameWorld* world = getContext().world;
  // Only a requirement recorded in the current system can report a ban; anything else answers 0.
  if (!requirement || !world || !(requirement->solarSystem == world->mCurrentSolarSystem)) return 0.0;
  const PlanetaryObject* planet =
      world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(requirement->planetIndex));
  return planet ? planet->getRemainingBan() : 0.0;
}

bool LuaHelper::isCurrentSolarSystem(std::int32_t solarSystemRequirementId) {
  const SolarSystemRequirement* requirement = findSolarSystemRequirement(solarSystemRequirementId);
  GameWorld* world = getContext().world;
  return requirement && world && requirement->solarSystem == world->mCurrentSolarSystem;
}

std::string LuaHelper::getSolarSystemName(std::int32_t solarSystemRequirementId) {
  const SolarSystemRequirement* requirement = findSolarSystemRequirement(solarSystemRequirementId);
  GameWorld* world = getContext().world;
  // Both an unknown id and a missing world answer the not-found text.
  if (!requirement || !world) return RequirementNotFound;
  const SolarSystemCoordinate& at = requirement->solarSystem;
  const SolarSystemRecord* record = world->getSolarSystemName(at.sectorX, at.sectorY, at.systemIndex);
  return record ? record->name : RequirementNotFound;
}

std::int32_t LuaHelper::getSectorCordX(std::int32_t solarSystemRequirementId) {
  const SolarSystemRequirement* requirement = findSolarSystemRequirement(solarSystemRequirementId);
  return requirement ? requirement->solarSystem.sectorX : NoSectorCoordinate;
}

std::int32_t LuaHelper::getSectorCordY(std::int32_t solarSystemRequirementId) {
  const SolarSystemRequirement* requirement = findSolarSystemRequirement(solarSystemRequirementId);
  return requirement ? requirement->solarSystem.sectorY : NoSectorCoordinate;
}

bool LuaHelper::hasSolarSystemResearched(std::int32_t solarSystemRequirementId) {
  const SolarSystemRequirement* requirement = findSolarSystemRequirement(solarSystemRequirementId);
  GameWorld* world = getContext().world;
  if (!requirement || !world) return false;
  const SolarSystemCoordinate& at = requirement->solarSystem;
  // Research is looked up per sector, so every system in one sector answers alike; a sector
  // without a project counts as not researched.
  const ResearchProject* project = world->research().findSectorProject(at.sectorX, at.sectorY);
  return project && project->isFinished();
}

namespace {
// The planet a requirement names in the active system, whichever system it was recorded in;
// null when the active system has no planet at that index.
PlanetaryObject* bannablePlanet(const LuaHelper& helper, GameWorld* world, std::int32_t planetRequirementId) {
  const PlanetRequirement* requirement = helper.findPlanetRequirement(planetRequirementId);
  if (!requirement || !world || requirement->planetIndex < 0) return nullptr;
  return world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(requirement->planetIndex));
}
}  // namespace

void LuaHelper::bannPlayerFromPlanet(double duration, std::int32_t planetRequirementId) {
  if (PlanetaryObject* planet = bannablePlanet(*this, getContext().world, planetRequirementId))
    planet->setRemainingBan(duration);
}

void LuaHelper::removeBannFromPlanet(std::int32_t planetRequirementId) {
  if (PlanetaryObject* planet = bannablePlanet(*this, getContext().world, planetRequirementId)) {
    // The ban is zeroed first and mBanEndedSignal emitted after, so listeners see no remaining
    // ban; bannPlayerFromPlanet emits nothing.
    planet->setRemainingBan(0.0);
    planet->mBanEndedSignal.emit();
  }
}

}  // namespace Quill::FarlaneBase
