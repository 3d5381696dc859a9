#include "simulation/planets/ConstraintSolver.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/SolarSystemGenerator.h"
#include "simulation/planets/TraitCompatibility.h"

#include "BenchEconomyTables.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using namespace Quill::QuillBase;

const EconomyTables& tables() { return OrvantaBench::economyTables(); }

// A trait assignment of ten planets with four slots each over the real ring masks and
// compatibility masks, every trait at most three times.
void BM_SolveSystemTraits(benchmark::State& state) {
  const TraitCompatibilityMasks masks = buildTraitCompatibilityMasks(tables());
  std::uint32_t seed = 1;
  for (auto _ : state) {
    ConstraintSolver<36> solver;
    std::vector<std::unique_ptr<CardinalityConstraint<36>>> limits;
    for (std::int32_t t = 0; t < kPlanetTraitCount; ++t) {
      limits.push_back(std::make_unique<CardinalityConstraint<36>>(t, 0, 3));
      limits.back()->setName("TotalNumberOfTrait " + std::to_string(t));
    }
    std::vector<std::unique_ptr<FunctionalConstraint<36>>> planets;
    for (int p = 0; p < 10; ++p) {
      planets.push_back(std::make_unique<FunctionalConstraint<36>>(
          [&masks](std::uint64_t domain) { return compatibleTraits(masks, domain); }));
      for (int s = 0; s < 4; ++s) {
        auto& v = solver.addVariable();
        v.restrict(tables().ringMask(p < 3 ? 0 : p < 7 ? 1 : 2).to_ullong());
        for (auto& limit : limits) limit->attach(v);
        planets.back()->attach(v);
      }
    }
    solver.random().seed(seed++);
    solver.shuffleVariables();
    benchmark::DoNotOptimize(solver.solve());
  }
}
BENCHMARK(BM_SolveSystemTraits);

void BM_CreateGalaxySector(benchmark::State& state) {
  GalaxyGeneration galaxy;
  galaxy.seed = 13541846u;
  std::int32_t x = 0;
  for (auto _ : state) {
    GalaxySector sector;
    SolarSystemGenerator::createGalaxySector(galaxy, tables(), sector, x++, 3);
    benchmark::DoNotOptimize(sector.count);
  }
}
BENCHMARK(BM_CreateGalaxySector);

}  // namespace
