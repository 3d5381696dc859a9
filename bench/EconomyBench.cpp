/*
 * Measures a planet's market as the game runs it, with no planet scene. BenchPlanet is the economy
 * host: its trading station gets one market entry per good from the shared economy tables, in the
 * tables' order. Five traits are created from their definitions and applied to the planet, and
 * startTraitProduction starts each trait at the planet's fixed time. Three cases are timed: a
 * daily update after every stock has moved, a daily update with nothing changed, and the
 * average-price queries of a dragged slider.
 */
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/PlanetEconomyHost.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/TradingStation.h"

#include "BenchEconomyTables.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

// The tables are filled once, on the first call, and every planet in these benchmarks reads the
// same set.
const EconomyTables& tables() { return OrvantaBench::economyTables(); }

// A planet with a full market and five traits that starts their production like the game's planet.
class BenchPlanet : public PlanetEconomyHost {
public:
  // Every trait is pushed into the vector before it is applied, so the vector already holds it
  // when startTraitProduction walks the traits.
  BenchPlanet() : station(this, "Keeper") {
    for (const auto& good : tables().goods()) station.addMarketEntry(good.basePrice, good.quantity, good.factor);
    for (auto trait : {PlanetTraits::FarmingGroundsTrait, PlanetTraits::IndustrialEngineeringTrait,
                       PlanetTraits::HighPopulationTrait, PlanetTraits::LiquorMegastoreTrait, PlanetTraits::WaterSpringTrait}) {
      traits.emplace_back(tables().traitDefinition(trait).creator());
      traits.back()->applyToPlanet(*this);
    }
  }
  TradingStation* tradingStation() override { return &station; }
  // The host calls that no market work needs do nothing, so the timings hold only the station's
  // and the traits' work.
  void addMusicType(std::int32_t) override {}
  std::int32_t applicantCount() const override { return applicants; }
  void setApplicantCount(std::int32_t count) override { applicants = count; }
  void setSkillWeight(std::int32_t, float) override {}
  void createShipyard() override {}
  // Each trait starts at the same fixed time, 1.0, because the planet's time is never advanced.
  void startTraitProduction() override {
    for (auto& trait : traits) trait->startProduction(time, *this);
  }

  TradingStation station;
  std::vector<std::unique_ptr<PlanetTrait>> traits;
  std::int32_t applicants = 6;
  double time = 1.0;
};

// The day after a whole-unit change: every trait starts a production cycle.
void BM_MarketDailyUpdate(benchmark::State& state) {
  BenchPlanet planet;
  float delta = 1.0f;
  for (auto _ : state) {
    // Setting every trait back to "not started" makes each iteration's daily update start a new
    // production cycle for all five traits.
    for (auto& trait : planet.traits) trait->nextProductionTime = kProductionNotStarted;
    // The change switches between +1 and -1, so each stock returns to its first value every two
    // iterations: +1, then -1, then +1. The market does not drift over the run.
    for (std::int32_t good = 0; good < planet.station.entryCount(); ++good) planet.station.addStock(good, delta);
    delta = -delta;
    planet.station.dailyUpdate();
    benchmark::DoNotOptimize(planet.station.entry(TempTradingGood::Water).price);
  }
}
BENCHMARK(BM_MarketDailyUpdate);

// A quiet day: only the countdowns move.
void BM_MarketDailyUpdateUnchanged(benchmark::State& state) {
  BenchPlanet planet;
  // One untimed update runs first, so the timed days start from a market that has already been
  // updated once.
  planet.station.dailyUpdate();
  for (auto _ : state) {
    planet.station.dailyUpdate();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MarketDailyUpdateUnchanged);

// What the merchant screen asks while the player drags the amount slider.
void BM_AveragePrice10000(benchmark::State& state) {
  BenchPlanet planet;
  for (auto _ : state) {
    float total = 0.0f;
    int queries = 0;
    // Each good is asked for 11 amounts, from -20 to 20 in steps of 4. The goods are swept again
    // until exactly 10,000 queries are made. Every loop condition checks the count, so the last
    // sweep may stop partway through a good.
    while (queries < 10000) {
      for (std::int32_t good = 0; good < planet.station.entryCount() && queries < 10000; ++good) {
        for (std::int32_t n = -20; n <= 20 && queries < 10000; n += 4, ++queries) {
          total += planet.station.getAveragePrice(good, n);
        }
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_AveragePrice10000)->Unit(benchmark::kMicrosecond);

}  // namespace
