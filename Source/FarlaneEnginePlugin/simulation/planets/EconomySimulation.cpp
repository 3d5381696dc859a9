#include "simulation/planets/EconomySimulation.h"

#include "simulation/planets/Planet.h"

namespace Quill::FarlaneBase {

EconomySimulation::EconomySimulation() : mRandom(42) {}

std::int32_t EconomySimulation::addGood(const GoodDefinition& good) {
  mGoods.push_back(good);
  for (const auto& entry : mStations) entry->station.addMarketEntry(good.basePrice, good.quantity, good.factor);
  return static_cast<std::int32_t>(mGoods.size()) - 1;
}

void EconomySimulation::addGoods(const EconomyTables& tables) {
  for (const GoodDefinition& good : tables.goods()) addGood(good);
}

TradingStation& EconomySimulation::registerStation(const std::string& keeperName, PlanetaryObject& planet) {
  auto record = std::make_unique<Station>(Station{TradingStation(&planet, keeperName), &planet});
  for (const GoodDefinition& good : mGoods) record->station.addMarketEntry(good.basePrice, good.quantity, good.factor);
  mStations.push_back(std::move(record));
  TradingStation& station = mStations.back()->station;
  planet.setTradingStation(&station);
  return station;
}

void EconomySimulation::reset() { mStations.clear(); }

}  // namespace Quill::FarlaneBase
