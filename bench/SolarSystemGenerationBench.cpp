#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarSystemGenerator.h"
#include "simulation/ships/SpaceShipCatalogue.h"

#include "BenchEconomyTables.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

const SpaceShipCatalogue& shipCatalogue() {
  static TooltipRequestSignal requests;
  static const std::unique_ptr<SpaceShipCatalogue> filled = [] {
    auto c = std::make_unique<SpaceShipCatalogue>();
    int counter = 1;
    c->fill(counter, &requests, nullptr, {});
    return c;
  }();
  return *filled;
}

// An empty active system with the economy and catalogues generation fills.
struct System {
  System() {
    economy.addGoods(OrvantaBench::economyTables());
    target.sun = &sun;
    target.economy = &economy;
    target.shipCatalogue = &shipCatalogue();
    target.hourSignal = &hour;
    target.planetaryObjects = &bodies;
  }
  void generate(const SolarSystemRecord& record) {
    SolarSystemGenerator::generateSolarSystem(target, record,
                                              OrvantaBench::economyTables().solarSystemType(record.type));
  }
  // Leaving the system, as the world does before the next entry.
  void clear() {
    economy.reset();
    sun.destroyChildren();
    bodies.clear();
  }

  PlanetaryObject sun{nullptr, 0.0f, 0.0f, 0.0f, "Sun", "Solar Center", 1.0f, 0.0f, 42u};
  EconomySimulation economy;
  Quill::QuillBase::Signal<void (*)(double)> hour;
  std::vector<PlanetaryObject*> bodies;
  SolarSystemGenerationTarget target;
};

// Entering one large Universal system: 24 planets with their stations, boards and traits.
void BM_GenerateSolarSystem(benchmark::State& state) {
  SolarSystemRecord record;
  record.seed = 7;
  record.type = SolarSystemTraits::UniversalSystem;
  record.planetCounts = {6, 9, 8};
  System system;
  for (auto _ : state) {
    system.generate(record);
    benchmark::DoNotOptimize(system.sun.getChildCount());
    state.PauseTiming();
    system.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GenerateSolarSystem)->Unit(benchmark::kMillisecond);

// Entering the systems of a stretch of the galaxy in turn: the types and sizes players meet.
void BM_GenerateGalaxySystems(benchmark::State& state) {
  GalaxyGeneration galaxy;
  galaxy.seed = 12345;
  std::vector<SolarSystemRecord> records;
  for (std::int32_t x = 0; records.size() < 64; ++x) {
    GalaxySector sector;
    SolarSystemGenerator::createGalaxySector(galaxy, OrvantaBench::economyTables(), sector, x, 0);
    for (std::int32_t k = 0; k < sector.count; ++k) records.push_back(sector.systems[static_cast<std::size_t>(k)]);
  }
  System system;
  std::size_t next = 0;
  for (auto _ : state) {
    system.generate(records[next++ % records.size()]);
    benchmark::DoNotOptimize(system.sun.getChildCount());
    state.PauseTiming();
    system.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GenerateGalaxySystems)->Unit(benchmark::kMillisecond);

// The worst case: a system of the galaxy whose traits the search cannot assign within its budget.
void BM_GenerateOverConstrainedSystem(benchmark::State& state) {
  GalaxyGeneration galaxy;
  galaxy.seed = 12345;
  GalaxySector sector;
  SolarSystemGenerator::createGalaxySector(galaxy, OrvantaBench::economyTables(), sector, 19, -2);
  System system;
  for (auto _ : state) {
    system.generate(sector.systems[2]);
    benchmark::DoNotOptimize(system.sun.getChildCount());
    state.PauseTiming();
    system.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GenerateOverConstrainedSystem)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
