/*
 * Runs the NPC trade of the active system. Goods and stations are registered into two lists kept
 * in step, so each station holds one market entry per good in mGoods order. Pool travellers are
 * paired with the fixed trader slots, and initialize hooks up the day signal and the ships' clock.
 * Each day, and whenever a flying trader has nothing planned after its route, fresh station views
 * go to the TradeRoutePlanner, which scores demands and assigns routes using the shared generator.
 * Fights against a trader's ship end in sendOffAfterFight, and reset retires the traders and drops
 * the stations.
 */
#include "simulation/planets/EconomySimulation.h"

#include "framework/QuillLog.h"
#include "simulation/planets/CombatOutfit.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ActiveSolarSystem.h"

#include <algorithm>

namespace Quill::FarlaneBase {

EconomySimulation::EconomySimulation() : mRandom(Seed) {
  // All three callbacks call back into this object. The destructor disconnects them so that no
  // signal reaches a destroyed economy.
  mSelectionCallback.bind<&EconomySimulation::selectTrader>(this);
  mDayCallback.bind<&EconomySimulation::onDay>(this);
  mArrivalCallback.bind<&EconomySimulation::onTraderArrived>(this);
}

EconomySimulation::~EconomySimulation() {
  mSelectionCallback.disconnectAll();
  mDayCallback.disconnectAll();
  mArrivalCallback.disconnectAll();
}

std::int32_t EconomySimulation::addGood(const GoodDefinition& good) {
  mGoods.push_back(good);
  // Stations registered earlier get the new good appended, so their entries stay index-aligned
  // with mGoods.
  for (const auto& entry : mStations) entry->station.addMarketEntry(good.basePrice, good.quantity, good.factor);
  return static_cast<std::int32_t>(mGoods.size()) - 1;
}

void EconomySimulation::addGoods(const EconomyTables& tables) {
  for (const GoodDefinition& good : tables.goods()) addGood(good);
}

TradingStation& EconomySimulation::registerStation(const std::string& keeperName, PlanetaryObject& planet) {
  // The station sits behind a unique_ptr so its address survives growth of mStations, because the
  // planet keeps that address.
  auto record = std::make_unique<Station>(Station{TradingStation(&planet, keeperName), &planet});
  for (const GoodDefinition& good : mGoods) record->station.addMarketEntry(good.basePrice, good.quantity, good.factor);
  mStations.push_back(std::move(record));
  TradingStation& station = mStations.back()->station;
  planet.setTradingStation(&station);
  return station;
}

void EconomySimulation::assignTravellers(SolarTravellerPool& pool) {
  for (std::size_t i = 0; i < TraderCount; ++i) {
    // When the pool hands out null, the slot keeps a null traveller and no arrival callback is
    // connected for it.
    mTravellers[i] = pool.acquire(SolarTravellerPool::Holding::ForTheGame);
    mTraders[i].setTraveller(mTravellers[i]);
    if (mTravellers[i]) mArrivalCallback.connect(mTravellers[i]->orbitEnteredSignal());
  }
}

void EconomySimulation::initialize(const TaskOwnerContext& context, DaySignal& daySignal,
                                   TravellerTimeSignal& timeSignal) {
  mContext = context;
  mDayCallback.connect(daySignal);
  mTimeSignal = &timeSignal;
  // Reseeding here makes every system entry draw the same sequence, starting again from 42.
  mRandom.seed(Seed);
  rebuildCandidates();
  for (std::size_t i = 0; i < TraderCount; ++i) {
    mTraders[i].setOwnerContext(context);
    if (mTravellers[i]) mTravellers[i]->setOwnerContext(context);
  }
}

std::vector<EconomyStation> EconomySimulation::stationViews() const {
  std::vector<EconomyStation> views;
  views.reserve(mStations.size());
  for (const auto& s : mStations) views.push_back({&s->station, s->planet});
  return views;
}

void EconomySimulation::startTraders(std::int32_t count, std::int32_t shipModel) {
  const ShipModel* model = mWorld.catalogue ? mWorld.catalogue->getShipModel(shipModel) : nullptr;
  // Without a catalogue the model lookup is skipped and the model is null, so no trader is placed.
  if (!model || !mTimeSignal) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Traders cannot start: ship model %d or the clock is missing",
                        shipModel);
    return;
  }
  const std::vector<EconomyStation> stations = stationViews();
  const std::vector<std::size_t> started =
      mPlanner.placeTraders(stations, mTraders, count, mContext, *model, *mTimeSignal, mRandom);
  // Outfits come from their own generator seeded with the planner's seed, so drawing them takes
  // nothing from mRandom.
  QuillBase::QuillRandom outfits(TradeRoutePlanner::PlacementSeed);
  for (std::size_t slot : started) {
    const CombatOutfit outfit = drawTraderOutfit(outfits);
    mTravellers[slot]->installStartRooms(*mWorld.catalogue, shipModel,
                                         {outfit.turret, outfit.cannon, outfit.torpedo, outfit.hacking, outfit.shield});
  }
  planOnwardRoutes();
}

void EconomySimulation::rebuildCandidates() {
  const std::vector<EconomyStation> stations = stationViews();
  mPlanner.rebuildCandidates(stations, mTraders);
}

void EconomySimulation::findNextTradeRouteForTraders() {
  const std::vector<EconomyStation> stations = stationViews();
  mPlanner.assignRoutes(stations, mTraders, mRandom);
}

void EconomySimulation::onDay(double) {
  // Markets update first, so the demands and routes computed next see the day's new state.
  for (const auto& s : mStations) s->station.dailyUpdate();
  rebuildCandidates();
  findNextTradeRouteForTraders();
}

void EconomySimulation::onTraderArrived(PlanetaryObject*) { planOnwardRoutes(); }

void EconomySimulation::planOnwardRoutes() {
  const auto unplanned = [](const Trader& t) {
    return (t.state() == Trader::State::Flying || t.state() == Trader::State::FlyingToStart) && !t.nextRoute().hasGood();
  };
  // With nothing to plan, the rescoring of every station is skipped.
  if (std::none_of(mTraders.begin(), mTraders.end(), unplanned)) return;
  rebuildCandidates();
  findNextTradeRouteForTraders();
}

void EconomySimulation::selectTrader(SolarTraveller* traveller) {
  for (std::size_t i = 0; i < TraderCount; ++i) {
    // A null traveller never matches, so the selection and the signal are left untouched.
    if (!traveller || mTravellers[i] != traveller) continue;
    mSelected = static_cast<std::int32_t>(i);
    mTraderSelectedSignal.emit(traveller);
    return;
  }
}

std::size_t EconomySimulation::slotOf(const ContactInfo* opponent) const {
  for (std::size_t i = 0; i < TraderCount; ++i)
    if (opponent && mTravellers[i] == opponent) return i;
  return TraderCount;
}

// Only the trader fought loses its cargo or goes on, not one selected whose fight never began.
void EconomySimulation::onSpaceFightFinished(std::int32_t result, const ContactInfo* opponent) {
  // The selection is cleared before the slot lookup, so a fight against any opponent ends it.
  mSelected = -1;
  const std::size_t slot = slotOf(opponent);
  if (slot == TraderCount) return;
  sendOffAfterFight(slot, result);
  // Only the two player wins report the trader as defeated; by this point sendOffAfterFight has
  // already emptied and moved it.
  if (result == SpaceFightResult::PlayerWonByDiplomacy || result == SpaceFightResult::EnemyShipDestroyed)
    mTraderDefeatedSignal.emit(&mTraders[slot]);
}

void EconomySimulation::sendOffAfterFight(std::size_t slot, std::int32_t result) {
  Trader& trader = mTraders[slot];
  SolarTraveller& traveller = *mTravellers[slot];
  traveller.restoreAfterFight();
  // Any other result puts the ship back in orbit at its current route's target. If that route has
  // no target, the ship is left where it is.
  if (result != SpaceFightResult::PlayerWonByDiplomacy && result != SpaceFightResult::EnemyShipDestroyed) {
    if (PlanetaryObject* target = trader.currentRoute().target) traveller.ship().enterOrbit(target);
    return;
  }
  trader.clearCargo();
  PlanetaryObject* target = trader.nextRoute().start;
  if (!trader.nextRoute().hasGood()) {
    // With no next route a planet is drawn; for example, 5 planets and a draw of 12 give planet 12
    // % 5 = 2.
    const std::size_t planets = mWorld.system ? mWorld.system->getPlanetCount() : 0;
    // A system without planets has nowhere to put the ship.
    target = planets > 0 ? mWorld.system->getPlanet(mRandom.nextUInt() % planets) : nullptr;
  }
  traveller.ship().enterOrbit(target);
}

void EconomySimulation::reset() {
  for (std::size_t i = 0; i < TraderCount; ++i) {
    // A trader whose state is Inactive is still retired when its traveller is active, so no ship
    // is left flying without a trader.
    const bool flying = mTravellers[i] && mTravellers[i]->isActive();
    if (mTraders[i].state() != Trader::State::Inactive || flying) mTraders[i].retire();
  }
  mSelected = -1;
  // Destroys every station, so the planets that point at them have to be cleared along with the
  // active system.
  mStations.clear();
  mPlanner.clearCandidates();
}

}  // namespace Quill::FarlaneBase
