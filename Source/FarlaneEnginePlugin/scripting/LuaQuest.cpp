/*
 * Runs a quest whose logic lives in a Lua script. CreateFromScript loads the script and has it
 * pick its requirements, and the quest then turns world signals (orbits, smuggling, fights, cargo,
 * crew, rooms, research, system changes) into named script events. A single-system quest can be
 * suspended: it drops the suspendable connections, shows an away text and keeps its travellers as
 * save records, and it resumes when the player is back in its start system. An inter-solar quest
 * re-runs InitSolarRequirements with its seed on every system change. Save writes the travellers,
 * planet names and random state, and load re-runs the script's setup before restoring the
 * generator last.
 */
#include "scripting/LuaQuest.h"

#include "framework/QuillLog.h"
#include "scripting/QuillModule.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/QuestScriptDatabase.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>

#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

namespace {

// A null text from the localization lookup becomes an empty string.
std::string localized(std::int32_t id) {
  const char* text = GameWorld::LocalizedText(id);
  return text ? text : "";
}

// Campaign chapters whose saves hold states the scripts cannot go on from.
constexpr std::uint32_t kChapterTwo = 2;
constexpr std::uint32_t kChapterFive = 5;
constexpr std::uint32_t kChapterSix = 6;

}  // namespace

// A null entry or a script that fails to load answers nullptr. The script id is set before
// InitScriptRequirements runs, so the script sees it.
std::unique_ptr<Quest> LuaQuest::CreateFromScript(const QuestScriptEntry* entry, std::uint32_t seed,
                                                  LuaBaseContext* context) {
  if (!entry) return nullptr;
  auto quest = LoadHost<LuaQuest>(entry->scriptPath, "QuestScript", seed, context);
  if (!quest) return nullptr;
  quest->mQuestScriptId = entry->id;
  quest->initScriptRequirements();
  return quest;
}

LuaQuest::LuaQuest() {
  // Binding only ties each callback to its handler; connectSignals and connectSuspendable attach
  // them to world signals later.
  mOrbitLeftCallback.bind<&LuaQuest::onOrbitLeft>(this);
  mCargoChangedCallback.bind<&LuaQuest::onCargoChanged>(this);
  mPassengersChangedCallback.bind<&LuaQuest::onPassengersChanged>(this);
  mRoomChangedCallback.bind<&LuaQuest::onRoomChanged>(this);
  mRoomUpgradedCallback.bind<&LuaQuest::onRoomUpgraded>(this);
  mInteriorChangedCallback.bind<&LuaQuest::onInteriorChanged>(this);
  mCrewChangedCallback.bind<&LuaQuest::onCrewChanged>(this);
  mResearchFinishedCallback.bind<&LuaQuest::onResearchFinished>(this);
  mSpaceFightFinishedCallback.bind<&LuaQuest::onSpaceFightFinished>(this);
  mSmuggleFailedCallback.bind<&LuaQuest::onSmuggleFailed>(this);
  mSmuggleSucceededCallback.bind<&LuaQuest::onSmuggleSucceeded>(this);
  mPirateDefeatedCallback.bind<&LuaQuest::onPirateDefeated>(this);
  mTraderDefeatedCallback.bind<&LuaQuest::onTraderDefeated>(this);
  mLeavingCallback.bind<&LuaQuest::parkSolarTravellers>(this);
  // Object arrival is handled by the LuaHelper base, hence the cast to bind its member.
  mObjectArrivalCallback.bind<&LuaHelper::onPlayerArrivedAtObject>(static_cast<LuaHelper*>(this));
}

const VType* LuaQuest::GetTypeId() const { return &Quill::Farlane::gLuaQuestEngineType; }

// Outside the Accepted state no script function may be called, whether it exists or not.
bool LuaQuest::canCallScriptFunction(const char* name) {
  return mState == State::Accepted && hasScriptFunction(name);
}

void LuaQuest::initScriptRequirements() {
  // Without that script function, earlier picks stay as they are; with it, they are cleared first
  // so a rerun does not add to them.
  if (!hasScriptFunction("InitScriptRequirements")) return;
  clearRequirements();
  callScript("InitScriptRequirements");
}

void LuaQuest::initScriptBaseValues() {
  // The unique id is taken before the script runs, so InitScriptBaseValues already sees it.
  takeUniqueScriptId();
  callScript("InitScriptBaseValues");
  updateInterstellarDescription();
}

void LuaQuest::kickOffScript() {
  connectSignals();
  callScript("KickOffScript");
}

void LuaQuest::reloadScript() {
  // Everything is connected first; a suspended quest then drops its suspendable connections again
  // through the matching suspend path and skips ReloadScript.
  connectSignals();
  if (isSuspended()) {
    if (isInterSolar()) suspendIntersolarScript();
    else suspend();
    return;
  }
  callScript("ReloadScript");
}

void LuaQuest::questFailed() { callScript("QuestFailed"); }

void LuaQuest::timedEventRemainingChanged() {
  if (isSuspended()) {
    // While suspended, only the away text is refreshed and the base handling is skipped.
    showAwayText();
    return;
  }
  LuaScriptHost::timedEventRemainingChanged();
}

void LuaQuest::realTimedEvent() {
  if (isSuspended()) {
    // While suspended, the event is only flagged in mPendingRealTimedEvent instead of running.
    mPendingRealTimedEvent = true;
    return;
  }
  LuaScriptHost::realTimedEvent();
}

// The ten-minute deadline tick is connected only with withDeadline; the departure signal is
// connected either way.
void LuaQuest::connectSuspendable(bool withDeadline) {
  GameWorld* world = mContext.world;
  if (!world) return;
  if (withDeadline) mDeadlineCallback.connect(world->mClock.mTenMinutesSignal);
  mOrbitEnteredCallback.connect(world->mPlayerShip.mOrbitEnteredSignal);
  mDepartureCallback.connect(world->mDepartureSignal);
  mOrbitLeftCallback.connect(world->mPlayerShip.mOrbitLeftSignal);
  mSpaceFightFinishedCallback.connect(world->mScriptServices.mSpaceFightFinishedSignal);
  mSmuggleFailedCallback.connect(world->mPlayer.mCustomsCaughtSignal);
  mSmuggleSucceededCallback.connect(world->mPlayer.mSmuggleSucceededSignal);
  mPirateDefeatedCallback.connect(world->mScriptServices.mPirateDefeatedSignal);
  mTraderDefeatedCallback.connect(world->mScriptServices.mTraderDefeatedSignal);
  mObjectArrivalCallback.connect(world->mPlayer.mTravellerReachedSignal);
}

void LuaQuest::disconnectSuspendable(bool withDeadline) {
  // Only withDeadline also drops the deadline tick and the departure connection, so a
  // single-system suspend keeps both.
  if (withDeadline) {
    mDeadlineCallback.disconnectAll();
    mDepartureCallback.disconnectAll();
  }
  mOrbitEnteredCallback.disconnectAll();
  mOrbitLeftCallback.disconnectAll();
  mSpaceFightFinishedCallback.disconnectAll();
  mSmuggleFailedCallback.disconnectAll();
  mSmuggleSucceededCallback.disconnectAll();
  mPirateDefeatedCallback.disconnectAll();
  mTraderDefeatedCallback.disconnectAll();
  mObjectArrivalCallback.disconnectAll();
}

void LuaQuest::connectSignals() {
  GameWorld* world = mContext.world;
  if (!world) return;
  connectHostSignals();
  // Passing false leaves the ten-minute deadline tick unconnected here.
  connectSuspendable(false);
  Player& player = world->mPlayer;
  mCargoChangedCallback.connect(player.mCargoChangedSignal);
  mPassengersChangedCallback.connect(player.mPassengerAddedSignal);
  mPassengersChangedCallback.connect(player.mPassengerRemovedSignal);
  ShipInterior& interior = world->mPlayerShip.interior();
  mRoomChangedCallback.connect(interior.mRoomAddedSignal);
  mRoomChangedCallback.connect(interior.mRoomDestroyedSignal);
  mRoomChangedCallback.connect(interior.mRoomRepairedSignal);
  mRoomChangedCallback.connect(interior.mRoomRemovedSignal);
  mRoomChangedCallback.connect(interior.mRoomMovedSignal);
  mInteriorChangedCallback.connect(interior.mRoomSoldSignal);
  mRoomUpgradedCallback.connect(interior.mRoomReplacedSignal);
  mCrewChangedCallback.connect(player.mCrewMemberHiredSignal);
  mCrewChangedCallback.connect(player.mCrewMemberFiredSignal);
  mCrewChangedCallback.connect(player.mCrewMemberDiedSignal);
  mCrewChangedCallback.connect(player.mCrewMemberPromotedSignal);
  mResearchFinishedCallback.connect(world->mResearchFinishedSignal);
  // Departure reaches both mDepartureCallback and mLeavingCallback, the latter parking the
  // travellers.
  mLeavingCallback.connect(world->mDepartureSignal);
}

void LuaQuest::disconnectAll() {
  disconnectHostSignals();
  disconnectSuspendable(false);
  mCargoChangedCallback.disconnectAll();
  mPassengersChangedCallback.disconnectAll();
  mRoomChangedCallback.disconnectAll();
  mRoomUpgradedCallback.disconnectAll();
  mInteriorChangedCallback.disconnectAll();
  mCrewChangedCallback.disconnectAll();
  mResearchFinishedCallback.disconnectAll();
  mLeavingCallback.disconnectAll();
}

void LuaQuest::suspend() {
  // The flag is set before the away text is shown, so the description is built for the suspended
  // state.
  mContext.suspended = true;
  disconnectSuspendable(false);
  showAwayText();
}

void LuaQuest::suspendIntersolarScript() {
  mContext.suspended = true;
  disconnectSuspendable(true);
  showAwayText();
}

// Away from its system the mission list shows the away text; its time left is the deadline's as it
// stands, not as it stood when the quest was made.
void LuaQuest::showAwayText() {
  updateInterstellarDescription();
  notifyQuestsChanged();
}

void LuaQuest::resumeIntersolarScript() {
  if (!isSuspended()) return;
  mContext.suspended = false;
  // Reconnects with the deadline tick, which suspendIntersolarScript had dropped.
  connectSuspendable(true);
  recheckPendingConditions();
}

// Rebuilds the quest's view of the system the player came back to while keeping its progress:
// the script picks its requirements again with the same seed, and the saved values go back on.
void LuaQuest::resume() {
  mContext.suspended = false;
  connectSuspendable(false);
  pickRequirementsAgain();
  recheckPendingConditions();
}

// The travellers belong to the system being left: the quest hands them back to the pool itself,
// before the world's leaving would take them from under it, and keeps them as the records a save
// would hold, as a quest loaded away from its system does, until it spawns them again where it
// runs (resume, rebuild or load).
void LuaQuest::parkSolarTravellers() {
  if (mSolarTravellers.empty()) return;
  OrvantaPB::Quest scratch;
  // Saving into a scratch message also copies records already stored, so assigning them back keeps
  // earlier parked travellers alongside the new ones.
  saveSolarTravellers(scratch);
  removeAllSolarTravelers();
  mStoredSolarTravellers.assign(scratch.quest_solar_traveller().begin(), scratch.quest_solar_traveller().end());
}

// The saved travellers come back with the load.
void LuaQuest::dropRequirements() {
  clearRequirements();
  removeAllSolarTravelers();
  mStoredSolarTravellers.clear();
}

void LuaQuest::onSolarSystemChanged(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) {
  const SolarSystemCoordinate coordinate{sectorX, sectorY, systemIndex};
  if (isSuspended() && !isInterSolar()) {
    // A suspended single-system quest stops listening for departures; it resumes only in its start
    // system.
    mDepartureCallback.disconnectAll();
    if (coordinate == mContext.startSolarSystem) resume();
  }
  if (isInterSolar()) {
    // Suspension is read before InitSolarRequirements runs, so a script call that resumes the
    // quest there is detected and its travellers respawned in this system.
    const bool wasSuspended = isSuspended();
    const SolarSystemRequirement* requirement = findSolarSystemRequirementAt(coordinate);
    const std::int32_t id = requirement ? requirement->id : NoId;
    // With no requirement for this system the script is called with NoId.
    initSolarRequirements(id);
    if (!isSuspended() && wasSuspended) rebuildSolarTravellers();
    if (requirement) {
      if (mConditionalEventActive &&
          std::find(mSolarSystemConditions.begin(), mSolarSystemConditions.end(), id) != mSolarSystemConditions.end()) {
        // The solar system bit is set only when this requirement is one of the active condition's
        // systems.
        mConditionMask |= Condition::SolarSystem;
        checkAndTriggerConditionalEvent();
      }
      callScriptEvent("ArrivedAtRequiredSolarsystem", id);
      return;
    }
  }
  callScriptEvent("ArrivedAtSolarsystem");
}

void LuaQuest::initSolarRequirements(std::int32_t requirementId) {
  if (!hasScriptFunction("InitSolarRequirements")) return;
  // Only planet picks are cleared; solar system requirements are kept across systems.
  mPlanetRequirements.clear();
  if (mLuaStep == 0) {
    QuillBase::quillLog(QuillBase::LogLevel::Error,
                        "LuaStep = 0 darf nur beim start einer es neuen campaign abschnittes passieren.");
  }
  // CurrentSystemRequirement resolves to the id of the requirement recorded for the current
  // system, if there is one.
  if (requirementId == CurrentSystemRequirement && mContext.world) {
    if (const SolarSystemRequirement* here = findSolarSystemRequirementAt(mContext.world->mCurrentSolarSystem)) {
      requirementId = here->id;
    }
  }
  // The script draws the same numbers for one system every time it enters it.
  const QuillBase::QuillRandom saved = mRandom;
  mRandom.seed(mSeed);
  callScript("InitSolarRequirements", requirementId);
  if (mRequirementsInvalid) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "LUA Error: Invalid requiremens at InitSolarRequirements in Quest %s",
                        mName.c_str());
    // Invalid requirements end the quest on the next update rather than at once.
    finishOnNextUpdate();
  }
  // Restoring the saved generator keeps the re-seeded draws from changing the quest's own random
  // sequence.
  mRandom = saved;
}

void LuaQuest::onOrbitEntered(PlanetaryObject* planet) {
  if (!planet) return;
  // A required planet sets the planet bit when it is a condition and reports the requirement id
  // with the planet's index; any other planet reports only its index.
  const std::int32_t id = planetRequirementIdOf(planet);
  if (id != NoId) {
    if (mConditionalEventActive &&
        std::find(mPlanetConditions.begin(), mPlanetConditions.end(), id) != mPlanetConditions.end()) {
      mConditionMask |= Condition::AtPlanet;
      checkAndTriggerConditionalEvent();
    }
    callScriptEvent("PlayerArrivedAtObject", id, planet->getIndex());
    return;
  }
  callScriptEvent("PlayerArrivedInOrbit", planet->getIndex());
}

void LuaQuest::onOrbitLeft(PlanetaryObject* left, PlanetaryObject* destination) {
  if (mConditionalEventActive) {
    // Leaving an orbit undoes being at a planet and any smuggle done there, so both condition bits
    // are cleared.
    if (!mPlanetConditions.empty()) mConditionMask &= ~static_cast<std::uint32_t>(Condition::AtPlanet);
    if (!mSmuggleConditions.empty()) mConditionMask &= ~static_cast<std::uint32_t>(Condition::Smuggle);
  }
  const std::int32_t travelledTo = planetRequirementIdOf(destination);
  const std::int32_t leftId = planetRequirementIdOf(left);
  callScriptEvent("PlayerLeftOrbit", travelledTo, leftId);
}

std::int32_t LuaQuest::smuggleRequirementHere() const {
  // The smuggle requirement is the requirement of the planet currently orbited.
  return mContext.world ? planetRequirementIdOf(mContext.world->mPlayerShip.getOrbitedPlanet()) : NoId;
}

void LuaQuest::onSmuggleSucceeded() {
  // The condition is checked once before and, at a required planet, again after the smuggle bit is
  // set.
  checkAndTriggerConditionalEvent();
  const std::int32_t id = smuggleRequirementHere();
  if (id != NoId) {
    if (mConditionalEventActive &&
        std::find(mSmuggleConditions.begin(), mSmuggleConditions.end(), id) != mSmuggleConditions.end()) {
      mConditionMask |= Condition::Smuggle;
      checkAndTriggerConditionalEvent();
    }
    callScriptEvent("SmuggleSucceededAtObject", id);
    return;
  }
  callScriptEvent("SmuggleSucceeded");
}

void LuaQuest::onSmuggleFailed() {
  const std::int32_t id = smuggleRequirementHere();
  // The at-object event is sent only while a conditional event is active and lists this planet;
  // every other failure sends the plain event.
  if (id != NoId && mConditionalEventActive &&
      std::find(mSmuggleConditions.begin(), mSmuggleConditions.end(), id) != mSmuggleConditions.end()) {
    callScriptEvent("SmuggleFailedAtObject", id);
    return;
  }
  callScriptEvent("SmuggleFailed");
}

// The script hears the result and which of the quest's own travellers was the enemy: NoId for any
// other ship (a pirate met on the way, another quest's enemy). The world relays the result as the
// arena announces it, while the arena still holds the fight's ships.
void LuaQuest::onSpaceFightFinished(std::int32_t result) {
  const FightShip* enemy = mContext.world ? mContext.world->mSpacefightArena.mEnemyFightShip : nullptr;
  std::int32_t own = NoId;
  for (const auto& entry : mSolarTravellers)
    if (enemy && static_cast<const FightShip*>(&entry->traveller->ship()) == enemy) own = entry->id;
  callScriptEvent("SpaceFightFinished", result, own);
}

void LuaQuest::onPirateDefeated() {
  callScriptEvent("PirateWasDefeated");
}

void LuaQuest::onTraderDefeated() {
  callScriptEvent("TraderWasDefeated");
}

bool LuaQuest::answerOwnPopup(std::int32_t popupId, std::int32_t button) {
  // Only the cancel popup's first button confirms; true tells the caller the popup was handled.
  if (popupId != mCancelPopupId || button != 0) return false;
  confirmQuestCanceled();
  return true;
}

void LuaQuest::questCanceled() {
  // Without a QuestCanceled script function or a world, no popup is posted.
  if (!hasScriptFunction("QuestCanceled") || !mContext.world) return;
  const std::string title = localized(CancelTitleText);
  const std::string text = localized(CancelText);
  const std::string confirm = localized(CancelConfirmText);
  const std::string keep = localized(CancelKeepText);
  mMessagePopupId =
      mContext.world->mPopupQueue.postPopup("", title.c_str(), text.c_str(), confirm.c_str(), keep.c_str());
  // The id is stored as the cancel popup so answerOwnPopup can recognise the answer; the script's
  // QuestCanceled runs only after confirmation.
  mCancelPopupId = mMessagePopupId;
}

void LuaQuest::confirmQuestCanceled() { callScript("QuestCanceled"); }

void LuaQuest::questSuccess() {
  if (GameWorld* world = mContext.world) {
    world->mScriptServices.achievements.questSucceeded();
    world->mScriptServices.achievements.questPassengers(mAddedPassengers);
  }
  cleanUp();
  // The state is Succeeded before finish runs on the next update, so finish raises no failure
  // event.
  setQuestState(State::Succeeded);
  finishOnNextUpdate();
}

// Only a quest that ends without success breaks the achievements' run of successes.
void LuaQuest::finish() {
  // The failure event is checked before the state becomes Finished, while the old state is still
  // readable.
  if (mContext.world && mState != State::Succeeded) mContext.world->raiseAchievementEvent(ScriptFinishedEvent);
  setQuestState(State::Finished);
  cleanUp();
  disconnectAll();
  removeAllSolarTravelers();
  mRealTimer = NoRealTimer;
}

void LuaQuest::save(OrvantaPB::Quest& message) const {
  Quest::save(message);
  saveSolarTravellers(message);
  message.clear_planet_names();
  // Writing up to the larger of the two lists keeps the kept names of picks that are no longer
  // recorded; an unknown name is written as an empty string.
  const std::size_t picks = std::max(mPlanetRequirements.size(), mKeptPlanetNames.size());
  for (std::size_t pick = 0; pick < picks; ++pick) message.add_planet_names(planetNameAt(pick, mContext));
}

void LuaQuest::saveSolarTravellers(OrvantaPB::Quest& message) const {
  message.clear_quest_solar_traveller();
  const SolarTravellerHooks* hooks = mContext.world ? &mContext.world->mScriptServices.travellers : nullptr;
  for (const auto& entry : mSolarTravellers) {
    OrvantaPB::QuestSolarTraveller* record = message.add_quest_solar_traveller();
    if (hooks) hooks->write(entry->traveller, record);
    record->set_ship_model(static_cast<std::uint32_t>(entry->shipTemplate));
    // The five factors are written in the order turret, cannon, torpedo, hacking, shield, the same
    // order loadSolarTravellers passes them back to spawnSolarTraveller.
    record->set_turret_factor(entry->factors[0]);
    record->set_cannon_factor(entry->factors[1]);
    record->set_torpedo_factor(entry->factors[2]);
    record->set_hacking_factor(entry->factors[3]);
    record->set_shield_factor(entry->factors[4]);
  }
  // Stored records follow the live travellers, so parked travellers survive a save.
  for (const OrvantaPB::QuestSolarTraveller& stored : mStoredSolarTravellers) *message.add_quest_solar_traveller() = stored;
}

// The script functions run during the load draw from the generator; the saved state goes back on
// last, so the quest continues its sequence.
void LuaQuest::load(const OrvantaPB::Quest& message) {
  Quest::load(message);
  // The kept names go back before the script runs, so planetNameAt can answer picks away from the
  // current system.
  mKeptPlanetNames.assign(message.planet_names().begin(), message.planet_names().end());
  // Campaign repairs run before the script's setup, so the script starts from the repaired step.
  repairCampaignState(message);
  initSolarRequirements(CurrentSystemRequirement);
  initScriptBaseValues();
  loadSolarTravellers(message);
  repairCampaignTravellers();
  reloadScript();
  mRandom.load(message.random());
}

void LuaQuest::loadSolarTravellers(const OrvantaPB::Quest& message) {
  for (const OrvantaPB::QuestSolarTraveller& record : message.quest_solar_traveller()) {
    if (isSuspended()) {
      // A traveller carries ten loot entries: a record's further ones would only be kept and
      // written again with every save.
      OrvantaPB::QuestSolarTraveller& kept = mStoredSolarTravellers.emplace_back(record);
      constexpr int MaxLoot = static_cast<int>(MaxTravellerLoot);
      if (kept.loot_size() > MaxLoot) kept.mutable_loot()->DeleteSubrange(MaxLoot, kept.loot_size() - MaxLoot);
      continue;
    }
    const std::int32_t id =
        spawnSolarTraveller(static_cast<std::int32_t>(record.ship_model()), record.turret_factor(),
                            record.cannon_factor(), record.torpedo_factor(), record.hacking_factor(),
                            record.shield_factor());
    if (id == NoId || !mContext.world) continue;
    // The restore targets the last spawned traveller, the one this record just produced; a failed
    // spawn drops the record.
    mContext.world->mScriptServices.travellers.restore(mSolarTravellers.back()->traveller, &record);
  }
}

void LuaQuest::repairCampaignState(const OrvantaPB::Quest& message) {
  // Each check tests the campaign part, the script step and custom values exactly as saved;
  // matching states are reset to the values set here.
  if (mCampaignPart == kChapterTwo && mLuaStep == 8 && mCustomInt1 == 2) mCustomInt1 = 0;
  // A step-5 save counting more than the traveller records it holds goes back to step 4 with both
  // counters cleared.
  if (mCampaignPart == kChapterTwo && mLuaStep == 5 && mCustomInt2 > message.quest_solar_traveller_size()) {
    mLuaStep = 4;
    mCustomInt1 = 0;
    mCustomInt2 = 0;
  }
  // A step-13 save with every custom value zero completes the campaign on load: it is marked as
  // campaign, the reward unlocked and success reported.
  if (mCampaignPart == kChapterSix && mLuaStep == 13 && mCustomDouble1 == 0.0 && mCustomDouble2 == 0.0 &&
      mCustomDouble3 == 0.0 && mCustomInt1 == 0 && mCustomInt2 == 0) {
    mTypes.set(QuestTypes::Campaign);
    if (mContext.world) mContext.world->unlockReward(FinishedCampaignReward);
    questSuccess();
  }
  // This and the previous step-13 check cannot both match: that one needs mCustomDouble1 at 0.0,
  // this one needs it nonzero and other than 4.0.
  if (mCampaignPart == kChapterSix && ((mLuaStep == 13 && mCustomDouble1 != 4.0 && mCustomDouble1 != 0.0) ||
                                       (mLuaStep == 12 && mCustomInt2 == 1))) {
    mRealTimer = NoRealTimer;
    mDeadline = NoDeadline;
    mLuaStep = 12;
    mCustomInt1 = 0;
    mCustomInt2 = 0;
    mRemainingTimeToEvent = 0.0f;
  }
}

void LuaQuest::repairCampaignTravellers() {
  if (mCampaignPart == kChapterFive && mLuaStep == 8 && mContext.world) {
    // These run after the travellers are loaded, since they act on the spawned ships.
    for (const auto& entry : mSolarTravellers) mContext.world->mScriptServices.travellers.allowDiplomacy(entry->traveller);
  }
  // Matches the state reset to step 12 above by removing that step's travellers.
  if (mCampaignPart == kChapterSix && mLuaStep == 12) removeAllSolarTravelers();
}

void LuaQuest::rebuildSolarTravellers() {
  OrvantaPB::Quest scratch;
  // A round trip through a scratch message: live and stored travellers are written out, both lists
  // cleared, and all records loaded again, spawning each one in the current system unless the
  // quest is suspended.
  saveSolarTravellers(scratch);
  removeAllSolarTravelers();
  mStoredSolarTravellers.clear();
  loadSolarTravellers(scratch);
  reloadScript();
}

}  // namespace Quill::FarlaneBase
