#pragma once
// The economy's filled tables and a planet with a market, for the economy's tests.

#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/TradingStation.h"

#include <memory>

namespace OrvantaTest {

// Filled once; the tables are read-only after their fill.
inline const Quill::FarlaneBase::EconomyTables& filledEconomyTables() {
  static Quill::FarlaneBase::EconomyTables::TooltipSignal requests;
  static const std::unique_ptr<Quill::FarlaneBase::EconomyTables> tables = [] {
    auto t = std::make_unique<Quill::FarlaneBase::EconomyTables>();
    std::int32_t counter = 1;
    t->fill(requests, counter);
    return t;
  }();
  return *tables;
}

// A sun to hang planets on.
inline std::unique_ptr<Quill::FarlaneBase::PlanetaryObject> makeSun() {
  return std::make_unique<Quill::FarlaneBase::PlanetaryObject>(nullptr, 0.0f, 0.0f, 0.0f, "Sun", "Solar Center", 1.0f,
                                                              0.0f, 42u);
}

// One entry per good of the tables, in id order, as the economy registers them.
inline void registerGoods(Quill::FarlaneBase::TradingStation& station) {
  for (const auto& good : filledEconomyTables().goods()) station.addMarketEntry(good.basePrice, good.quantity, good.factor);
}

// A planet of a sun, built as the generator builds one: the economy registers its market with
// every good of the tables, and traits are added to the body itself.
struct StationPlanet {
  enum Market { WithMarket, WithoutMarket };
  explicit StationPlanet(Market market = WithMarket) {
    economy.addGoods(filledEconomyTables());
    planet = sun->createChild(6.0f, 40.0f, 1.0f, "Vell", "", 1.0f, 0.0f, 7u);
    if (market == WithMarket) openMarket();
  }
  Quill::FarlaneBase::TradingStation& openMarket() { return economy.registerStation("Keeper", *planet); }
  Quill::FarlaneBase::TradingStation& station() const { return *planet->tradingStation(); }
  Quill::FarlaneBase::PlanetTrait* addTrait(std::int32_t trait) { return planet->addTrait(filledEconomyTables(), trait); }

  Quill::FarlaneBase::EconomySimulation economy;
  std::unique_ptr<Quill::FarlaneBase::PlanetaryObject> sun = makeSun();
  Quill::FarlaneBase::PlanetaryObject* planet = nullptr;
};

}  // namespace OrvantaTest
