#pragma once
// The requirement side shared by both script hosts (quests and random events): what a script has
// picked while stating its requirements (solar systems, planets) under small ids, the script's
// solar travellers, the popups it posted, and the script instance through which every script
// function is called. It reaches its owner only through five virtual operations.
//
// Bodies: the script-call plumbing, the id look-ups and the travellers' life cycle (spawn from the
// world's pool, hand back, arrival) are in LuaHelper.cpp; the requirement picks and queries and
// the travellers' script setters are in the script-facing sources beside it.

#include "Platform/engine/ScriptManager.h"
#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/world/LuaBase.h"
#include "simulation/world/SolarSystemCoordinate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VTypedObject;

namespace OrvantaPB {
class QuestSolarTraveller;
}

namespace Quill::FarlaneBase {

class GameWorld;
class PlanetaryObject;
class SolarTraveller;
struct Popup;
class Trajectory;

struct SolarSystemRequirement {
  std::int32_t id = 0;
  SolarSystemCoordinate solarSystem;
};

struct PlanetRequirement {
  std::int32_t id = 0;
  std::int32_t planetIndex = 0;  // in the planet list of its system; 0 carries the cataport
  SolarSystemCoordinate solarSystem;
};

class LuaHelper;

// One live traveller of the script. The traveller is borrowed from the world's pool.
struct SolarTravellerEntry {
  std::int32_t id = 0;
  SolarTraveller* traveller = nullptr;
  std::int32_t shipTemplate = 0;
  float factors[5] = {};  // turret, cannon, torpedo, hacking, shield
  QuillBase::Callback<void (*)(Trajectory*)> arrivalCallback;
  QuillBase::Delegate<void (*)(SolarTravellerEntry*)> arrivalHandler;
};

class LuaHelper {
public:
  static constexpr std::int32_t NoId = -1;
  static constexpr std::int32_t NoPopup = -1;
  // "The first solar-system requirement of the current system", for InitSolarRequirements.
  static constexpr std::int32_t CurrentSystemRequirement = -2;

  virtual LuaBaseContext& getContext() = 0;
  virtual QuillBase::QuillRandom& getRandom() = 0;
  virtual void setRequirementsInvalid(bool invalid) { (void)invalid; }
  virtual bool canCallScriptFunction(const char* name) = 0;
  virtual VTypedObject* getScriptObject() = 0;

  // Script calls with self first and up to two integers; nothing happens without the function.
  bool hasScriptFunction(const char* name) const;
  void callScript(const char* name);
  void callScript(const char* name, std::int32_t a);
  void callScript(const char* name, std::int32_t a, std::int32_t b);
  // The same for a game event: only while canCallScriptFunction holds.
  template <class... Ints> void callScriptEvent(const char* name, Ints... arguments) {
    if (canCallScriptFunction(name)) callScript(name, arguments...);
  }
  // Takes a reference and releases the previous instance.
  void setScriptInstance(IVScriptInstance* instance);
  IVScriptInstance* getScriptInstance() const { return mScriptInstance; }
  void disposeScriptInstance();

  // The loaders' shared steps: the script instance of a path (null and "<kind> <path> could not be
  // loaded!" when there is none), and the owner's start filled in from the world.
  static IVScriptInstance* LoadScriptInstance(const std::string& path, const char* kind);
  static void AdoptContext(LuaBase& owner, LuaBaseContext& context, std::uint32_t seed);

  // Popups the script posts; their ids are remembered for the answers.
  std::int32_t showMessage(const char* title, const char* text, const char* button1 = nullptr,
                           const char* button2 = nullptr, const char* button3 = nullptr,
                           const char* button4 = nullptr);
  std::int32_t showGameOver(const char* title, const char* text, const char* button);
  // A closed game-over popup returns to the main menu; true when the id was the game-over one.
  bool closeGameOver(std::int32_t popupId);

  const SolarSystemRequirement* findSolarSystemRequirement(std::int32_t id) const;
  const PlanetRequirement* findPlanetRequirement(std::int32_t id) const;
  // The first requirement of that system; null when none.
  const SolarSystemRequirement* findSolarSystemRequirementAt(const SolarSystemCoordinate& system) const;
  // The id of the planet requirement of the current system with that planet's index; -1 when
  // there is none or no planet.
  std::int32_t planetRequirementIdOf(const PlanetaryObject* planet) const;
  void clearRequirements();

  // Requirements.
  void requireTraitOnStartPlanet(std::int32_t trait);
  void requireStartPlanetIsNotOnRing(std::int32_t ring);
  std::int32_t requireRandomPlanet(std::int32_t minSolarRing, std::int32_t maxSolarRing, std::int32_t requiredTrait,
                                   std::int32_t excludedTrait, bool onlySpawnIfRingResearched, bool allowCataport);
  std::int32_t requireSolarSystem(std::int32_t solarSystemType, std::int32_t minRing, std::int32_t maxRing);
  std::int32_t requireCataport();
  void requireCrewMemberCount(std::uint32_t count);
  std::uint32_t requireRandomCrewMember(std::int32_t skill);
  std::int32_t requireRoomOnShip(bool includeDestroyed, std::int32_t roomKind, std::int32_t alternativeRoomKind,
                                 std::int32_t secondAlternativeRoomKind);
  std::string getPlanetName(std::int32_t planetRequirementId);
  // The name of the planet requirement at that place of the picks, from the active system when
  // the requirement lies there, else as kept; empty when it is not known.
  std::string planetNameAt(std::size_t pick, const LuaBaseContext& context) const;
  bool isCurrentSolarSystem(std::int32_t solarSystemRequirementId);
  std::string getSolarSystemName(std::int32_t solarSystemRequirementId);
  std::int32_t getSectorCordX(std::int32_t solarSystemRequirementId);
  std::int32_t getSectorCordY(std::int32_t solarSystemRequirementId);
  bool hasSolarSystemResearched(std::int32_t solarSystemRequirementId);
  void bannPlayerFromPlanet(double duration, std::int32_t planetRequirementId);
  void removeBannFromPlanet(std::int32_t planetRequirementId);
  // Days left of the player's ban from the planet: 0 when there is none or the planet is not of
  // the current system, 9999 for a ban without end.
  double getPlanetBanDays(std::int32_t planetRequirementId);
  bool isPlanetAlreadyRequired(const PlanetaryObject* planet, const SolarSystemCoordinate& solarSystem) const;

  // Solar travellers. Spawning takes a traveller from the world's pool (-1 and an error line when
  // the pool is empty); removing hands it back.
  std::int32_t spawnSolarTraveller(std::int32_t shipTemplate, float turretFactor, float cannonFactor,
                                   float torpedoFactor, float hackingFactor, float shieldFactor);
  void removeSolarTraveller(std::int32_t solarTravellerId);
  void removeAllSolarTravelers();
  // The entry of that id; logs the missing id (unless told not to) and answers null.
  SolarTravellerEntry* findSolarTravellerEntry(std::int32_t solarTravellerId, bool reportMissing = true);
  void solarTravellerSetRandomSeed(std::int32_t solarTravellerId, std::int32_t seed);
  void solarTravellerSetGender(std::int32_t solarTravellerId, std::int32_t gender);
  void solarTravellerSetRace(std::int32_t solarTravellerId, std::int32_t race);
  void solarTravellerSetName(std::int32_t solarTravellerId, const char* name);
  void solarTravellerSetQuoteType(std::int32_t solarTravellerId, std::int32_t type);
  void solarTravellerOverrideQuote(std::int32_t solarTravellerId, const char* quote);
  void solarTravellerSetEnemyAIType(std::int32_t solarTravellerId, std::int32_t type);
  void solarTravellerSetNoDiplomacy(std::int32_t solarTravellerId);
  void solarTravellerSetNoFlee(std::int32_t solarTravellerId);
  // The ship keeps its first `stores` ammunition stores and loses the others: a fight that is
  // decided by rounds arms the enemy with the store a player's ship carries.
  void solarTravellerKeepAmmunitionStores(std::int32_t solarTravellerId, std::int32_t stores);
  void solarTravellerSetInvincible(std::int32_t solarTravellerId, bool invincible);
  void solarTravellerSetToOrbit(std::int32_t solarTravellerId, std::int32_t planetRequirementId);
  void solarTravellerOffsetPosition(std::int32_t solarTravellerId, float radiusOffset, float angleOffset);
  void solarTravellerTravelToPlanet(std::int32_t solarTravellerId, std::int32_t planetRequirementId);
  void solarTravellerAddLoot(std::int32_t solarTravellerId, std::int32_t good, std::int32_t amount);
  void triggerFightWithSolarTraveller(std::int32_t solarTravellerId);
  std::int32_t getSolarTraveller(std::int32_t index);
  std::string getSolarTravellerName(std::int32_t solarTravellerId);
  void onPlayerArrivedAtObject(SolarTraveller* object);
  void onSolarTravellerArrived(SolarTravellerEntry* entry);
  static void invokeArrivalHandler(void* entry, Trajectory* trajectory);

  IVScriptInstance* mScriptInstance = nullptr;
  std::vector<SolarSystemRequirement> mSolarSystemRequirements;
  std::int32_t mNextSolarSystemRequirementId = 0;
  std::vector<PlanetRequirement> mPlanetRequirements;
  // The planet requirements' names in pick order, as their own system named them: away from it
  // (also after a load there) no planet of the active system is theirs. A save carries them.
  std::vector<std::string> mKeptPlanetNames;
  std::vector<std::unique_ptr<SolarTravellerEntry>> mSolarTravellers;
  std::vector<OrvantaPB::QuestSolarTraveller> mStoredSolarTravellers;
  std::int32_t mNextId = 0;
  QuillBase::Callback<void (*)(SolarTraveller*)> mObjectArrivalCallback;
  QuillBase::Callback<void (*)(const Popup*, std::int32_t)> mPopupClosedCallback;
  std::int32_t mMessagePopupId = NoPopup;
  std::int32_t mGameOverPopupId = NoPopup;

protected:
  LuaHelper();
  // Destroyed only as part of its owner.
  ~LuaHelper();
  LuaHelper(const LuaHelper&) = delete;
  LuaHelper& operator=(const LuaHelper&) = delete;

  GameWorld* helperWorld() { return getContext().world; }
};

}  // namespace Quill::FarlaneBase
