/*
 * Script functions are called through the held instance only when it has them, with the owner's
 * script object as the first argument. Popups and travellers go to the owner's world, reached
 * through getContext. A spawned traveller is taken from the world's pool and gets a fresh id and
 * an entry owned by mSolarTravellers. The entry's arrival callback carries the entry itself, so
 * invokeArrivalHandler can route the pool's arrival back through the entry's handler to
 * onSolarTravellerArrived and the script event.
 */
#include "scripting/LuaHelper.h"

#include "framework/QuillLog.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Research.h"

#include "Platform/engine/LogFold.h"
#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

LuaHelper::LuaHelper() = default;

LuaHelper::~LuaHelper() {
  mSolarTravellers.clear();
  if (mScriptInstance) mScriptInstance->Release();
  mScriptInstance = nullptr;
}

bool LuaHelper::hasScriptFunction(const char* name) const {
  return mScriptInstance && mScriptInstance->HasFunction(name);
}

void LuaHelper::callScript(const char* name) {
  // Each letter of the format matches one argument in order: t for the script object, i for each
  // integer.
  if (hasScriptFunction(name)) mScriptInstance->ExecuteFunctionArg(name, "t", getScriptObject());
}

void LuaHelper::callScript(const char* name, std::int32_t a) {
  if (hasScriptFunction(name)) mScriptInstance->ExecuteFunctionArg(name, "ti", getScriptObject(), a);
}

void LuaHelper::callScript(const char* name, std::int32_t a, std::int32_t b) {
  if (hasScriptFunction(name)) mScriptInstance->ExecuteFunctionArg(name, "tii", getScriptObject(), a, b);
}

void LuaHelper::setScriptInstance(IVScriptInstance* instance) {
  // Setting the instance already held returns before any reference count is touched.
  if (instance == mScriptInstance) return;
  if (instance) instance->AddRef();
  if (mScriptInstance) mScriptInstance->Release();
  mScriptInstance = instance;
}

void LuaHelper::disposeScriptInstance() {
  if (!mScriptInstance) return;
  // The script object is disposed first, then the helper's own reference is dropped and the
  // pointer cleared.
  mScriptInstance->DisposeObject();
  mScriptInstance->Release();
  mScriptInstance = nullptr;
}

IVScriptInstance* LuaHelper::LoadScriptInstance(const std::string& path, const char* kind) {
  IVScriptManager* manager = Vision::GetScriptManager();
  // Without a script manager the instance is null, which leads to the same error line as a failed
  // load.
  IVScriptInstance* instance = manager ? manager->CreateScriptInstanceFromFile(path.c_str()) : nullptr;
  // A board asks for its scripts again at every refresh, and a broken one fails each time.
  if (!instance) hkvLogFolded(hkvLog::Level::Error, "%s %s could not be loaded!", kind, path.c_str());
  return instance;
}

void LuaHelper::AdoptContext(LuaBase& owner, LuaBaseContext& context, std::uint32_t seed) {
  GameWorld* world = context.world;
  // An all-default start coordinate counts as none given; the world's current system fills it in
  // before the context is copied into the owner.
  if (context.startSolarSystem == SolarSystemCoordinate{} && world) context.startSolarSystem = world->mCurrentSolarSystem;
  owner.mRandom.seed(seed);
  owner.mContext = context;
  const SolarSystemCoordinate& start = owner.mContext.startSolarSystem;
  // A saved ring level is kept as loaded; otherwise it is the researched ring level of the start
  // system, or 0 without a world.
  if (!owner.mContext.savedStartRingLevel)
    owner.mContext.startRingLevel =
        world ? world->research().getResearchedRingLevel(start.sectorX, start.sectorY, start.systemIndex) : 0;
  owner.mSeed = seed;
}

std::int32_t LuaHelper::showMessage(const char* title, const char* text, const char* button1, const char* button2,
                                    const char* button3, const char* button4) {
  GameWorld* world = helperWorld();
  // Without a world nothing is posted and mMessagePopupId keeps its previous value.
  if (!world) return NoPopup;
  mMessagePopupId = world->mPopupQueue.postPopup("", title, text, button1, button2, button3, button4);
  return mMessagePopupId;
}

std::int32_t LuaHelper::showGameOver(const char* title, const char* text, const char* button) {
  constexpr std::int32_t kGameOverPopupKind = 5;
  GameWorld* world = helperWorld();
  if (!world) return NoPopup;
  // Null texts become empty strings, and the popup gets exactly one button.
  mGameOverPopupId =
      world->mPopupQueue.addPopup(kGameOverPopupKind, title ? title : "", text ? text : "", {button ? button : ""}, "");
  return mGameOverPopupId;
}

bool LuaHelper::closeGameOver(std::int32_t popupId) {
  // Only the id of the latest game-over popup counts; the answer is true even without a world,
  // when nothing further happens.
  if (popupId != mGameOverPopupId) return false;
  if (GameWorld* world = helperWorld()) world->mScriptServices.returnToMainMenu();
  return true;
}

const SolarSystemRequirement* LuaHelper::findSolarSystemRequirement(std::int32_t id) const {
  for (const SolarSystemRequirement& requirement : mSolarSystemRequirements) {
    if (requirement.id == id) return &requirement;
  }
  return nullptr;
}

const PlanetRequirement* LuaHelper::findPlanetRequirement(std::int32_t id) const {
  for (const PlanetRequirement& requirement : mPlanetRequirements) {
    if (requirement.id == id) return &requirement;
  }
  return nullptr;
}

// When several requirements name the same system, the first one in pick order wins.
const SolarSystemRequirement* LuaHelper::findSolarSystemRequirementAt(const SolarSystemCoordinate& system) const {
  for (const SolarSystemRequirement& requirement : mSolarSystemRequirements) {
    if (requirement.solarSystem == system) return &requirement;
  }
  return nullptr;
}

std::int32_t LuaHelper::planetRequirementIdOf(const PlanetaryObject* planet) const {
  // getContext is a non-const virtual, so the const method casts its constness away to reach the
  // world.
  LuaHelper& self = const_cast<LuaHelper&>(*this);
  const GameWorld* world = self.getContext().world;
  if (!planet || !world) return NoId;
  for (const PlanetRequirement& requirement : mPlanetRequirements) {
    // Both the current system and the index must match, so a requirement for the same planet index
    // in another system is not found.
    if (requirement.solarSystem == world->mCurrentSolarSystem && requirement.planetIndex == planet->getIndex()) {
      return requirement.id;
    }
  }
  return NoId;
}

void LuaHelper::clearRequirements() {
  mSolarSystemRequirements.clear();
  mPlanetRequirements.clear();
}

std::int32_t LuaHelper::spawnSolarTraveller(std::int32_t shipTemplate, float turretFactor, float cannonFactor,
                                            float torpedoFactor, float hackingFactor, float shieldFactor) {
  GameWorld* world = helperWorld();
  const float factors[5] = {turretFactor, cannonFactor, torpedoFactor, hackingFactor, shieldFactor};
  // Without a world, or with no free traveller in the pool, the call logs an error and returns
  // NoId without using up an id.
  SolarTraveller* traveller = world ? world->mScriptServices.travellers.acquire(shipTemplate, factors) : nullptr;
  if (!traveller) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "LuaQuest error: no free solar traveller for ship template %i",
                        shipTemplate);
    return NoId;
  }
  auto entry = std::make_unique<SolarTravellerEntry>();
  // Ids only grow, one per successful spawn, and are not reused after removal.
  entry->id = mNextId++;
  entry->traveller = traveller;
  entry->shipTemplate = shipTemplate;
  std::copy(std::begin(factors), std::end(factors), std::begin(entry->factors));
  // The callback's user data is the entry itself; the unique_ptr keeps that address stable while
  // the vector grows.
  entry->arrivalCallback.delegate = {&LuaHelper::invokeArrivalHandler, entry.get()};
  entry->arrivalHandler = QuillBase::Delegate<void (*)(SolarTravellerEntry*)>::bind<&LuaHelper::onSolarTravellerArrived>(this);
  world->mScriptServices.travellers.connectArrival(traveller, &entry->arrivalCallback);
  const std::int32_t id = entry->id;
  mSolarTravellers.push_back(std::move(entry));
  return id;
}

SolarTravellerEntry* LuaHelper::findSolarTravellerEntry(std::int32_t solarTravellerId, bool reportMissing) {
  for (const auto& entry : mSolarTravellers) {
    if (entry->id == solarTravellerId) return entry.get();
  }
  if (reportMissing)
    QuillBase::quillLog(QuillBase::LogLevel::Error, "LuaQuest error: solarTravellerID %i nicht gefunden!!!",
                        solarTravellerId);
  return nullptr;
}

void LuaHelper::removeSolarTraveller(std::int32_t solarTravellerId) {
  // Scripts remove travellers a fight may already have taken: an unknown id is no error.
  SolarTravellerEntry* entry = findSolarTravellerEntry(solarTravellerId, false);
  if (!entry) return;
  // Without a world the traveller is not handed back, but the entry is still dropped.
  if (GameWorld* world = helperWorld()) world->mScriptServices.travellers.release(entry->traveller);
  // Erasing the owning pointer destroys the entry, so entry must not be used after this line.
  std::erase_if(mSolarTravellers, [entry](const auto& owned) { return owned.get() == entry; });
}

// Every live traveller goes back to the pool in list order; stored records stay.
void LuaHelper::removeAllSolarTravelers() {
  // The world is looked up once; without one the entries are cleared without handing any traveller
  // back.
  GameWorld* world = helperWorld();
  for (const auto& entry : mSolarTravellers) {
    if (world) world->mScriptServices.travellers.release(entry->traveller);
  }
  mSolarTravellers.clear();
}

// A static trampoline for the pool's callback: the void pointer is the entry bound at spawn, and
// the trajectory is ignored.
void LuaHelper::invokeArrivalHandler(void* entry, Trajectory*) {
  auto* arrived = static_cast<SolarTravellerEntry*>(entry);
  arrived->arrivalHandler(arrived);
}

void LuaHelper::onSolarTravellerArrived(SolarTravellerEntry* entry) {
  callScriptEvent("SolarTravellerArrivedAtTarget", entry->id);
}

// Only the first entry holding that traveller raises the event; a traveller that is not this
// script's raises nothing.
void LuaHelper::onPlayerArrivedAtObject(SolarTraveller* object) {
  for (const auto& entry : mSolarTravellers) {
    if (entry->traveller != object) continue;
    callScriptEvent("PlayerArrivedAtObject", entry->id);
    return;
  }
}

}  // namespace Quill::FarlaneBase
