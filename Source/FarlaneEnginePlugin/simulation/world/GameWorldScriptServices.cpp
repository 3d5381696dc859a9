// The hooks the quest and event scripts reach the world through: the traveller pool, the fights'
// and the fleets' relays, and the achievement counters.

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/planets/TravellerTypes.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/AchievementTracker.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>

namespace Quill::FarlaneBase {

namespace {

// The two late encounters fly upgraded combat rooms.
std::int32_t questCombatLevel(std::int32_t shipTemplate) {
  // Only these two templates get a raised level: FenrizeAISecondEncounter gets 1, PunkkoreAI gets
  // 3, and any other template gets 0. acquireQuestTraveller passes this value to
  // installStartRooms.
  if (shipTemplate == TempShips::FenrizeAISecondEncounter) return 1;
  if (shipTemplate == TempShips::PunkkoreAI) return 3;
  return 0;
}

// The void* context is never read. The loot list is cleared first, so writing into a record that
// already holds loot replaces it instead of appending to it. Only the first lootCount() entries of
// loot() are written; anything stored after them is ignored.
void writeQuestTraveller(void*, const SolarTraveller* traveller, OrvantaPB::QuestSolarTraveller* record) {
  traveller->saveShip(*record->mutable_ship());
  record->set_seed(traveller->getRandomSeed());
  record->set_name(traveller->getName());
  record->set_race(static_cast<std::uint32_t>(traveller->getRace()));
  record->set_gender(static_cast<std::uint32_t>(traveller->getGender()));
  record->clear_loot();
  for (std::int32_t slot = 0; slot < traveller->lootCount(); ++slot) {
    const LootEntry& entry = traveller->loot()[static_cast<std::size_t>(slot)];
    OrvantaPB::LootObject* loot = record->add_loot();
    loot->set_good(static_cast<std::uint32_t>(entry.good));
    loot->set_amount(static_cast<std::uint32_t>(entry.amount));
  }
  record->set_no_diplomacy(traveller->isDiplomacyBlocked());
}

// The ship comes first. The captain is then rebuilt from the saved name, gender, race and seed.
// Contact kind, AI type and quote source are copied from the traveller itself, because the record
// does not hold them.
void restoreQuestTraveller(void*, SolarTraveller* traveller, const OrvantaPB::QuestSolarTraveller* record) {
  traveller->loadShip(record->ship());
  // Lines and temperament stay as the spawn left them; the record holds the person.
  TravellerCaptain captain;
  captain.name = record->name();
  captain.gender = static_cast<std::int32_t>(record->gender());
  captain.race = static_cast<std::int32_t>(record->race());
  captain.seed = record->seed();
  captain.contactKind = traveller->contactKind();
  captain.aiType = traveller->getEnemyAIType();
  captain.quotes = traveller->quoteSource();
  traveller->setCaptain(captain);
  // Saved loot is added after the loot the traveller already holds, and only until MaxLoot entries
  // are reached. For example, a traveller holding MaxLoot - 1 entries takes just the first saved
  // entry.
  std::vector<LootEntry> loot(traveller->loot().begin(), traveller->loot().begin() + traveller->lootCount());
  for (const OrvantaPB::LootObject& entry : record->loot()) {
    if (loot.size() >= SolarTraveller::MaxLoot) break;
    loot.push_back({static_cast<std::int32_t>(entry.good()), static_cast<std::int32_t>(entry.amount())});
  }
  traveller->setLoot(loot);
  // When the flag is absent, both settings stay as they are. When it is present, the one value
  // sets both no-diplomacy and no-flee.
  if (record->has_no_diplomacy()) {
    traveller->setNoDiplomacy(record->no_diplomacy());
    traveller->setNoFlee(record->no_diplomacy());
  }
}

// The script's arrival callback fires when this traveller's trajectory-end signal is emitted.
void connectQuestArrival(void*, SolarTraveller* traveller, QuillBase::Callback<void (*)(Trajectory*)>* arrival) {
  arrival->connect(traveller->trajectoryEndSignal());
}

// Returns whether diplomacy was blocked before the call, and unblocks it in every case. The
// no-flee setting is left as it is.
bool allowQuestDiplomacy(void*, SolarTraveller* traveller) {
  const bool blocked = traveller->isDiplomacyBlocked();
  traveller->setNoDiplomacy(false);
  return blocked;
}

}  // namespace

// Acquire and release are bound to this world. The four free functions are plain function/context
// pairs with a null context, which none of them reads.
void GameWorld::bindScriptServices() {
  SolarTravellerHooks& travellers = mScriptServices.travellers;
  travellers.acquire = decltype(travellers.acquire)::bind<&GameWorld::acquireQuestTraveller>(this);
  travellers.release = decltype(travellers.release)::bind<&GameWorld::releaseQuestTraveller>(this);
  travellers.write = {&writeQuestTraveller, nullptr};
  travellers.restore = {&restoreQuestTraveller, nullptr};
  travellers.connectArrival = {&connectQuestArrival, nullptr};
  travellers.allowDiplomacy = {&allowQuestDiplomacy, nullptr};

  ScriptAchievementHooks& achievements = mScriptServices.achievements;
  achievements.questSucceeded = decltype(achievements.questSucceeded)::bind<&AchievementTracker::onQuestSucceeded>(
      &mAchievementTracker);
  achievements.questPassengers =
      decltype(achievements.questPassengers)::bind<&AchievementTracker::addQuestPassengers>(&mAchievementTracker);
  // This is the same counter that crewServices hands to the crew members, so ids from scripts and
  // ids from crew come from one sequence.
  mScriptServices.characterIdCounter = &mCharacterIds;

  // After the world's own handling of each: the scripts see a world that already moved on.
  mScriptFightRelay.bind<&GameWorld::relayFightFinished>(this);
  mSpacefightArena.mSpaceFightFinishedSignal.connect(mScriptFightRelay);
  mScriptPirateRelay.bind<&GameWorld::relayPirateDefeated>(this);
  mPirates.mPirateDefeatedSignal.connect(mScriptPirateRelay);
  mScriptTraderRelay.bind<&GameWorld::relayTraderDefeated>(this);
  mEconomy.mTraderDefeatedSignal.connect(mScriptTraderRelay);
}

// factors must point to at least five floats. They fill StartRoomFactors in its member order, and
// the log below prints them as turret, cannon, torpedo, hacking and shield. The function returns
// nullptr for an unknown model, which is logged as an error, or when the pool has no traveller
// left, which is not logged.
SolarTraveller* GameWorld::acquireQuestTraveller(std::int32_t shipTemplate, const float* factors) {
  const ShipModel* model = mShipCatalogue.getShipModel(shipTemplate);
  if (!model) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "LuaQuest error: no ship model %i for a solar traveller",
                        shipTemplate);
    return nullptr;
  }
  SolarTraveller* traveller = mTravellerPool.acquire(SolarTravellerPool::Holding::ForTheSystem);
  if (!traveller) return nullptr;
  const StartRoomFactors combat{factors[0], factors[1], factors[2], factors[3], factors[4]};
  traveller->setContactKind(ContactKind::QuestTraveller);
  // The contact kind and the quest parameters are set before initShip builds the ship from the
  // model.
  traveller->setQuestParameters(shipTemplate, combat);
  traveller->initShip(*model, npcContext());
  QuillBase::quillLog(QuillBase::LogLevel::Info,
                      "Startroom Config (turretFactor: %.2f, cannonFactor: %.2f, torpedoFactor: %.2f, "
                      "hackingFactor: %.2f, shieldFactor: %.2f)",
                      static_cast<double>(combat.turret), static_cast<double>(combat.cannon),
                      static_cast<double>(combat.torpedo), static_cast<double>(combat.hacking),
                      static_cast<double>(combat.shield));
  // The placements returned here are used only for the room counts in the log below.
  const std::vector<StartRoomPlacement> rooms =
      traveller->installStartRooms(mShipCatalogue, shipTemplate, combat, questCombatLevel(shipTemplate));
  // Counts the placements of one room kind. For example, placements of two turrets and one shield
  // log "turretRooms: 2" and "shieldRooms: 1".
  const auto count = [&rooms](std::int32_t kind) {
    return static_cast<int>(std::count_if(rooms.begin(), rooms.end(), [kind](const StartRoomPlacement& room) {
      return room.mKind == kind;
    }));
  };
  QuillBase::quillLog(QuillBase::LogLevel::Info,
                      "   turretRooms: %i, cannonRooms: %i, torpedoRooms: %i, hackingRooms: %i, shieldRooms: %i)",
                      count(TempRooms::Turret), count(TempRooms::Cannon), count(TempRooms::TorpedoBay),
                      count(TempRooms::HackingRoom), count(TempRooms::ShieldRoom));
  // A quest traveller starts with empty loot and is only activated, with the game-time signal,
  // once its ship and rooms are set up.
  traveller->clearLoot();
  traveller->activate(mClock.mGameTimeSignal);
  return traveller;
}

// GameWorld::releaseQuestTraveller is with the fights in line (GameWorld.cpp).

}  // namespace Quill::FarlaneBase
