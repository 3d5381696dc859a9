#include "../tests/FarlaneEnginePlugin/simulation/ships/RoomFixture.h"

#include "simulation/ships/ShipInterior.h"

#include <benchmark/benchmark.h>

#include "orvanta.pb.h"

namespace {

using namespace RoomTest;

// A ship of 10,000 rooms (100 x 100 cargo holds) loaded from its save record. Each registered
// task once re-sorted the whole task list, which made this grow with the square of the rooms.
void BM_ShipInteriorLoadTenThousandRooms(benchmark::State& state) {
  RoomWorld world;
  ShipModel model;
  OrvantaPB::SpaceShip record;
  cargoHoldShip(world, 100, model, record);
  std::size_t rooms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto interior = std::make_unique<ShipInterior>(world.services(), &world.ships);
    interior->buildFromShipModel(model, world.context, nullptr);
    state.ResumeTiming();
    interior->load(record, true);
    state.PauseTiming();
    rooms = interior->rooms().size();
    interior.reset();
    state.ResumeTiming();
  }
  state.counters["rooms"] = static_cast<double>(rooms);
}
BENCHMARK(BM_ShipInteriorLoadTenThousandRooms)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace
