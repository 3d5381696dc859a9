/*
 * Feeds game events into the achievement checks. Each handler reads a fresh snapshot from the
 * world interface at the moment of the event, such as crew slots, ship rooms, cargo, colours or
 * market data, and passes it to AchievementChecks, which owns the rules and writes through the
 * profile hooks. Checks that need repeated world queries instead receive delegates bound to
 * private forwarding members of this tracker. The tracker keeps a reference to the world, so the
 * world must outlive it.
 */
#include "simulation/world/AchievementTracker.h"

namespace Quill::FarlaneBase {

// mGoals is declared before mChecks, so the goal table already exists when mChecks is built from
// it; reordering those members would hand the checks an unconstructed table.
AchievementTracker::AchievementTracker(const AchievementWorld& world, const AchievementProfileHooks& hooks)
    : mWorld(world), mChecks(mGoals, hooks) {}

// The slots are filled again on every call, so each check sees the crew as it is after the event.
void AchievementTracker::checkCrew(std::int32_t code) {
  AchievementCrewSlot slots[AchievementCrewSlots];
  mWorld.fillCrewSlots(slots);
  // Family Reunion and Alienated are checked only on a hire; the three checks below run for both
  // hires and promotions.
  if (code == AchievementEvent::CrewMemberHired) {
    mChecks.checkFamilyReunion(mWorld.employedCrewNames());
    mChecks.checkAlienated(slots);
  }
  mChecks.checkLanparty(slots);
  mChecks.checkLeagueOfAces(slots);
  mChecks.checkPerfectHarmony(slots);
  // A promotion can change ship-wide crew requirements, so Lightspeed and Dreadnaught are checked
  // again as well.
  if (code == AchievementEvent::CrewMemberPromoted) checkShipCrew();
}

// Also run on departure with passengers, so ship and crew are rechecked whenever the ship leaves.
void AchievementTracker::checkShipCrew() {
  AchievementCrewSlot slots[AchievementCrewSlots];
  mWorld.fillCrewSlots(slots);
  const AchievementShipRooms ship = mWorld.shipRooms();
  mChecks.checkLightspeed(ship.model, slots);
  mChecks.checkDreadnaught(ship, slots);
}

void AchievementTracker::checkOutForAStroll() {
  const std::int32_t planet = mWorld.orbitedPlanetIndex();
  // Being at coordinate (0, 0, 0) is treated as the home system, and being in orbit means the
  // index is not NoId. The raw index and the object count are passed on as well.
  mChecks.checkOutForAStroll(mWorld.currentSolarSystem() == SolarSystemCoordinate{0, 0, 0}, planet != NoId, planet,
                             mWorld.planetaryObjectCount());
}

void AchievementTracker::onEvent(std::int32_t code) {
  // Each case reads only the world data its own check needs; unknown codes fall through to default
  // and do nothing.
  switch (code) {
    case AchievementEvent::CrewMemberHired:
    case AchievementEvent::CrewMemberPromoted:
      checkCrew(code);
      break;
    case AchievementEvent::CrewMemberElated: {
      AchievementCrewSlot slots[AchievementCrewSlots];
      mWorld.fillCrewSlots(slots);
      mChecks.checkBurn(slots);
      break;
    }
    case AchievementEvent::RoomsBought:
      mChecks.checkMyMetalFriends(mWorld.robotRooms());
      break;
    case AchievementEvent::ScriptFinished:
      mChecks.onQuestFailed();
      break;
    case AchievementEvent::ResearchFinished:
      mChecks.checkTolvenarsDelight(mWorld.materialsResearched());
      break;
    case AchievementEvent::ShipNamed:
      mChecks.checkCallMeNobody(mWorld.shipName());
      break;
    case AchievementEvent::ShipCustomized: {
      std::uint32_t colours[3] = {};
      mWorld.shipColours(colours);
      mChecks.checkBadTaste(colours);
      break;
    }
    case AchievementEvent::SolarSystemEntered: {
      const SolarSystemCoordinate at = mWorld.currentSolarSystem();
      mChecks.onSolarSystemEntered(at.sectorX, at.sectorY);
      break;
    }
    // The emptied-goods list belongs to one station, so it is reset on arrival before anything
    // else runs.
    case AchievementEvent::ArrivedAtPlanet:
      mChecks.clearEmptiedGoods();
      checkOutForAStroll();
      break;
    case AchievementEvent::MoneyChanged:
      // Game time marks the present moment, and the delegate lets the check ask for transaction
      // sums over any window it chooses.
      mChecks.checkMoneySum(mWorld.gameTime(),
                            TransactionSumQuery::bind<&AchievementTracker::transactionSum>(this));
      break;
    case AchievementEvent::SmuggleFinished:
      // Whether the ship is in orbit, the cargo snapshot, an illegality predicate bound to the
      // world and the quest-good units are all read at the moment the smuggling ends.
      mChecks.onSmuggleFinished(mWorld.orbitedPlanetIndex() != NoId, mWorld.cargo(),
                                GoodPredicate::bind<&AchievementTracker::isIllegal>(this), mWorld.questGoodUnits());
      break;
    default:
      break;
  }
}

void AchievementTracker::onEventWithValue(std::int32_t code, std::int32_t value) {
  switch (code) {
    case AchievementValueEvent::QuestMoney:
      mChecks.checkQuestMoney(value);
      break;
    // Leaving the station ends its emptied-goods list, after the crew and passenger checks have
    // run.
    case AchievementValueEvent::DepartedWithPassengers:
      checkShipCrew();
      mChecks.checkStampede(value);
      mChecks.clearEmptiedGoods();
      break;
    case AchievementValueEvent::ShipBought:
      mChecks.checkSlacker(value);
      break;
    // Here value is the traded good. Producer status is looked up once and shared by both checks;
    // Waste the Waste gets the stock ratio now, while onGoodsTraded gets a delegate so it can ask
    // for ratios of other goods.
    case AchievementValueEvent::GoodsTraded: {
      const bool producer = mWorld.isProducerGood(value);
      mChecks.checkWasteTheWaste(value, producer, mWorld.stockRatio(value));
      mChecks.onGoodsTraded(value, producer, StockRatioQuery::bind<&AchievementTracker::stockRatio>(this));
      break;
    }
    default:
      break;
  }
}

// Each won fight adds one step to two counters.
void AchievementTracker::onFightWon() {
  mChecks.addProgress(AchievementId::TheBrawler, 1);
  mChecks.addProgress(AchievementId::RestInPieces, 1);
}

void AchievementTracker::onEnemyRammed() { mChecks.addProgress(AchievementId::FatalSlaps, 1); }

void AchievementTracker::onDiplomaticWin() { mChecks.addProgress(AchievementId::MrNiceguy, 1); }

void AchievementTracker::onEnemyDestroyedAfter(float seconds) { mChecks.checkOverkill(seconds); }

// Reports with any other outcome count for nothing. Otherwise the calls run in a fixed order:
// fight won, then ram, then diplomatic win, then the Overkill time check.
void AchievementTracker::onEnemyShipDestroyed(std::int32_t outcome, bool diplomatic, bool rammed, float fightTime) {
  if (outcome != EnemyDestroyedOutcome) return;
  onFightWon();
  if (rammed) onEnemyRammed();
  if (diplomatic) onDiplomaticWin();
  onEnemyDestroyedAfter(fightTime);
}

void AchievementTracker::onQuestSucceeded() { mChecks.addProgress(AchievementId::TheHomerun, 1); }

// The same passenger number advances both counters; for example, 4 passengers add 4 to each.
void AchievementTracker::addQuestPassengers(std::int32_t passengers) {
  mChecks.addProgress(AchievementId::CallACab, passengers);
  mChecks.addProgress(AchievementId::MassesOnTheMove, passengers);
}

// Every reward other than 1 is ignored here.
void AchievementTracker::unlockReward(std::int32_t reward) {
  if (reward == FinishedCampaignReward) mChecks.onCampaignFinished();
}

}  // namespace Quill::FarlaneBase
