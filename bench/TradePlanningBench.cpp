#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/TradeRoutePlanner.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/world/ActiveSolarSystem.h"

#include "BenchEconomyTables.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

// A ship that goes nowhere: the planning only reads the traders' routes.
class IdleTraveller : public NpcTraveller {
public:
  void setCaptain(const TravellerCaptain&) override {}
  void setLoot(std::span<const LootEntry>) override {}
  void setIntercepting(bool) override {}
  void initShip(const ShipModel&, const TaskOwnerContext&) override {}
  void activate(TimeSignal&) override {}
  void deactivate() override {}
  void placeOnCourse(PlanetaryObject*, PlanetaryObject*, float, double) override {}
  void travelToPlanet(PlanetaryObject*, float) override {}
  PlanetaryObject* orbitedPlanet() override { return nullptr; }
  double remainingFlightTime() override { return 0.0; }
  OrbitSignal& orbitEnteredSignal() override { return orbit; }
  TrajectorySignal& trajectoryEndSignal() override { return end; }
  void saveShip(OrvantaPB::SpaceShip&) const override {}
  void loadShip(const OrvantaPB::SpaceShip&) override {}

  OrbitSignal orbit;
  TrajectorySignal end;
};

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
      owned.push_back(std::move(station));
    }
    for (std::size_t t = 0; t < traders.size(); ++t) traders[t].setTraveller(&ships[t]);
  }

  ActiveSolarSystem system;
  std::vector<std::unique_ptr<TradingStation>> owned;
  std::vector<EconomyStation> stations;
  std::array<IdleTraveller, 32> ships;
  std::array<Trader, 32> traders;
};

// The economy's daily planning: demand candidates rebuilt, then a route for each of 32 traders.
void BM_DailyTradePlanning(benchmark::State& state) {
  FullSystem world;
  TradeRoutePlanner planner;
  Quill::QuillBase::QuillRandom random(42);
  for (auto _ : state) {
    for (std::size_t t = 0; t < world.traders.size(); ++t)
      world.traders[t].beginPlacement(TradeRoute{nullptr, world.stations[t % world.stations.size()].planet, 1, 0.0f});
    planner.rebuildCandidates(world.stations, world.traders);
    planner.assignRoutes(world.stations, world.traders, random);
    benchmark::DoNotOptimize(world.traders[31].nextRoute().amount);
  }
}
BENCHMARK(BM_DailyTradePlanning);

}  // namespace
