#include "../tests/FarlaneEnginePlugin/simulation/crew/CrewShipFixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace CrewTest;

// One ten-minute crew tick on the largest ship with 40 rooms and a full crew of eight: the
// interior rates and sorts its tasks, then each crew member runs its tree. Between ticks the
// frames of ten game minutes move the walkers and start activities, untimed.
void BM_CrewTickFortyRooms(benchmark::State& state) {
  CrewShip world(TempShips::CargoFreighterLvl3);
  for (int kind : {Kind::Cabin, Kind::Cabin, Kind::Kitchen, Kind::Fitness}) world.place(kind);
  const int smallKinds[] = {Kind::Toilet, Kind::Canteen, Kind::Turret, Kind::RobobayClean, 15, 16, 17, 22, 24, 25};
  auto rooms = [&world] { return world.ship.interior().rooms().size(); };
  for (bool placed = true; placed && rooms() < 40;) {
    placed = false;
    for (int kind : smallKinds) placed = (rooms() < 40 && world.place(kind) != nullptr) || placed;
  }
  const std::uint32_t skills[][3] = {{0, 7, 1}, {7, 0, 2}, {1, 0, 3}, {2, 1, 0}, {0, 1, 7}, {7, 1, 0}, {3, 0, 1}, {1, 7, 0}};
  for (std::uint32_t i = 0; i < 8; ++i)
    world.hire(world.profile(100 + i, 2 + i, skills[i][0], skills[i][1], skills[i][2]));
  world.run(1.3);  // the crew settles into its routine
  world.clock.mTenMinutesSignal.disconnectAll();  // the benchmark raises the ticks itself
  for (auto _ : state) {
    state.PauseTiming();
    for (int frame = 0; frame < 10; ++frame) world.clock.update(60.0f);
    state.ResumeTiming();
    world.player->mCrewTickSignal.emit(world.clock.getGameTime());
  }
  state.counters["rooms"] = static_cast<double>(rooms());
}
BENCHMARK(BM_CrewTickFortyRooms)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
