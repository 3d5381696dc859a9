#include "simulation/ships/GridPathFinder.h"
#include "simulation/ships/SpaceShipCatalogue.h"

#include <benchmark/benchmark.h>

namespace {

using Quill::FarlaneBase::ShipModel;
using Quill::FarlaneBase::SpaceShipCatalogue;
using Quill::FarlaneBase::TempShips;
using Quill::QuillBase::GridPathFinder;
using Quill::QuillBase::GridPathPoint;

// A search across the largest interior (16 x 6 cells, eight lifts), sized and flagged the way a
// ship interior builds its path finder: from the cockpit to the lowest engine.
void BM_PathAcrossLargestShip(benchmark::State& state) {
  SpaceShipCatalogue catalogue;
  int keys = 1;
  catalogue.fill(keys, nullptr, nullptr, {});
  const ShipModel& model = *catalogue.getShipModel(TempShips::CargoFreighterLvl3);
  const int width = model.columns();
  GridPathFinder finder;
  finder.setGridSize(width, model.rows());
  for (const auto& lift : model.mLifts) {
    finder.setVerticalPassage(lift.mColumn + width * (lift.mRow - 1), true);
    finder.setVerticalPassage(lift.mColumn + width * lift.mRow, true);
  }
  const GridPathPoint from{0, 2};
  const GridPathPoint to{12, 5};
  for (auto _ : state) {
    const bool found = finder.findPath(from, to);
    benchmark::DoNotOptimize(found);
  }
  state.counters["steps"] = static_cast<double>(finder.result().size());
}
BENCHMARK(BM_PathAcrossLargestShip)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
