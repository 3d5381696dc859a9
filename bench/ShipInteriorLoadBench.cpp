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
  const RoomType& cargo = world.type(TempRooms::Cargo);
  constexpr int Side = 100;
  constexpr std::uint8_t Floor = 1u << CellFlag::Interior;
  ShipModel model;
  model.mLayout.assign(Side, std::vector<std::uint8_t>(static_cast<std::size_t>(Side * cargo.mWidth), Floor));
  OrvantaPB::SpaceShip record;
  for (int row = 0; row < Side; ++row)
    for (int n = 0; n < Side; ++n) {
      OrvantaPB::Room& room = *record.add_rooms();
      room.set_room_kind(TempRooms::Cargo);
      room.set_column(n * cargo.mWidth);
      room.set_row(row);
    }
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
