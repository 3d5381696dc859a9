/*
 * Times a day of trade planning over FullSystem's 20 trading-station planets: each round places 32
 * traders back on a start route, rebuilds the planner's demand candidates and assigns every trader
 * a route. The generated world only lends the traders their travellers.
 */
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/planets/TradeRoutePlanner.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"

#include "BenchEconomyTables.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

// The full-fleet system: 20 station planets, every good produced at a few and wanted at others.
struct FullSystem {
  FullSystem() {
    const auto& goods = OrvantaBench::economyTables().goods();
    for (int i = 0; i < 20; ++i) {
      PlanetaryObject* p = system.mSun.createChild(2000.0f * static_cast<float>(i + 1), 50.0f + static_cast<float>(i), 0.3f * static_cast<float>(i),
                                                   "P", "", 1.0f, 1.0f, static_cast<std::uint32_t>(i));
      p->mEconomyValue = 0.1f * static_cast<float>(i % 10);
      auto station = std::make_unique<TradingStation>(p, "S");
      for (const auto& good : goods) station->addMarketEntry(good.basePrice, good.quantity, good.factor);
      for (std::int32_t g = 0; g < kGoodCount; ++g) {
        // Role (g + i) % 6 makes one planet in six a producer of each good at 70% of max stock and
        // two in six consumers at 20%; the other three are left as the station set them. Good 4 on
        // planet 2 gives role 0, a producer.
        const int role = (g + i) % 6;
        if (role == 0) {
          station->setStockType(g, StockType::Producer);
          station->setStock(g, static_cast<float>(station->getMaxStock(g)) * 0.7f);
        } else if (role < 3) {
          station->setStockType(g, StockType::Consumer);
          station->setStock(g, static_cast<float>(station->getMaxStock(g)) * 0.2f);
        }
      }
      p->setTradingStation(station.get());
      stations.push_back({station.get(), p});
      // The planet and the EconomyStation hold raw pointers; owned keeps each station alive as
      // long as the FullSystem.
      owned.push_back(std::move(station));
    }
    // The traders fly free travellers of a generated world's pool; the planning only reads routes.
    GalaxySettings settings;
    settings.mSeed = 7;
    world = GameWorld::CreateNew(settings);
    world->generateCurrentSolarSystem();
    for (Trader& trader : traders) trader.setTraveller(world->mTravellerPool.acquire());
  }

  ActiveSolarSystem system;
  std::vector<std::unique_ptr<TradingStation>> owned;
  std::vector<EconomyStation> stations;
  std::unique_ptr<GameWorld> world;
  std::array<Trader, 32> traders;
};

// The economy's daily planning: demand candidates rebuilt, then a route for each of 32 traders.
void BM_DailyTradePlanning(benchmark::State& state) {
  FullSystem system;
  TradeRoutePlanner planner;
  // Seeded once outside the loop, so each round draws further along the same sequence rather than
  // repeating it.
  Quill::QuillBase::QuillRandom random(42);
  for (auto _ : state) {
    for (std::size_t t = 0; t < system.traders.size(); ++t)
      system.traders[t].beginPlacement(TradeRoute{nullptr, system.stations[t % system.stations.size()].planet, 1, 0.0f});
    planner.rebuildCandidates(system.stations, system.traders);
    planner.assignRoutes(system.stations, system.traders, random);
    benchmark::DoNotOptimize(system.traders[31].nextRoute().amount);
  }
}
BENCHMARK(BM_DailyTradePlanning);

}  // namespace
