/*
 * Times two parts of system generation against the shared bench economy tables: the trait
 * assignment of one Universal system, rebuilt and solved from scratch in each iteration, and the
 * creation of galaxy sectors. The solve makes one cardinality constraint per trait from the system
 * type's trait ranges and one functional constraint per planet. It attaches every slot variable to
 * all the trait limits and to its own planet's constraint, then seeds and shuffles the solver
 * before solving.
 */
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

// The trait assignment of a Universal system (the largest type: 101 slots on 21 planets here),
// building the constraints included.
void BM_SolveSystemTraits(benchmark::State& state) {
  // The masks are built once outside the loop, so they are not timed; the lambda below captures
  // them by reference.
  const TraitCompatibilityMasks masks = buildTraitCompatibilityMasks(tables());
  const SolarSystemType& type = tables().solarSystemType(SolarSystemTraits::UniversalSystem);
  for (auto _ : state) {
    // The same seed in each iteration gives the same planet and slot counts, so every iteration
    // solves the same problem.
    QuillRandom draws(1);
    ConstraintSolver<36> solver;
    std::vector<std::unique_ptr<CardinalityConstraint<36>>> limits;
    for (std::int32_t t = 0; t < kPlanetTraitCount; ++t) {
      const TraitRange& range = type.traitRanges[static_cast<std::size_t>(t)];
      limits.push_back(std::make_unique<CardinalityConstraint<36>>(t, range.minimum, range.maximum));
      limits.back()->setName("TotalNumberOfTrait " + std::to_string(t));
    }
    std::vector<std::unique_ptr<FunctionalConstraint<36>>> planets;
    for (int ring = 0; ring < 3; ++ring) {
      const RingRule& rule = type.ringRules[static_cast<std::size_t>(ring)];
      // The count is minimum + draw % (maximum - minimum + 1), both ends included: with minimum 2
      // and maximum 4 the draw modulo 3 gives 2, 3 or 4.
      const auto count = rule.planetMinimum + static_cast<int>(draws.nextUInt() % static_cast<std::uint32_t>(rule.planetMaximum - rule.planetMinimum + 1));
      for (int p = 0; p < count; ++p) {
        planets.push_back(std::make_unique<FunctionalConstraint<36>>(
            [&masks](std::uint64_t domain) { return compatibleTraits(masks, domain); }));
        const auto slots = rule.traitsMinimum + static_cast<int>(draws.nextUInt() % static_cast<std::uint32_t>(rule.traitsMaximum - rule.traitsMinimum + 1));
        for (int s = 0; s < slots; ++s) {
          auto& v = solver.addVariable();
          v.restrict(tables().ringMask(ring).to_ullong());
          for (auto& limit : limits) limit->attach(v);
          planets.back()->attach(v);
        }
      }
    }
    // The solver's seed comes from the same draw sequence, so the shuffle order also repeats
    // between iterations.
    solver.random().seed(draws.nextUInt());
    solver.shuffleVariables();
    benchmark::DoNotOptimize(solver.solve());
  }
}
BENCHMARK(BM_SolveSystemTraits);

void BM_CreateGalaxySector(benchmark::State& state) {
  GalaxyGeneration galaxy;
  galaxy.seed = 13541846u;
  // x goes up by one in each iteration, so each iteration creates a different sector.
  std::int32_t x = 0;
  for (auto _ : state) {
    GalaxySector sector;
    SolarSystemGenerator::createGalaxySector(galaxy, tables(), sector, x++, 3);
    benchmark::DoNotOptimize(sector.count);
  }
}
BENCHMARK(BM_CreateGalaxySector);

}  // namespace
