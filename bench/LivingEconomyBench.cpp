// One game day of a full-fleet system (32 traders, 16 pirates, 21 planets) at speed-up: clock
// speed 8000 on 1/60 s frames is 648 frames a day. The player's ship stays docked.
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Log.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Quill::FarlaneBase;

void BM_FullFleetGameDay(benchmark::State& state) {
  // Discards log output so it is not part of the timed frames.
  hkvLog::SetListener([](hkvLog::Level, const std::string&) {});
  GalaxySettings settings;
  settings.mSeed = 7;
  // The generation version is set before the world is created, so generation follows the current
  // rules.
  GameWorld::WorldGenerationVersion = GameWorld::CurrentGenerationVersion;
  auto world = GameWorld::Create(settings, SolarSystemCoordinate{16, 5, 2});
  if (!world->generateCurrentSolarSystem()) {
    state.SkipWithError("the system did not generate");
    hkvLog::SetListener(nullptr);
    return;
  }
  // The ship is bought and its rooms installed before it enters orbit and the game starts.
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(TempShips::EntryShip), false);
  world->installShipModelRooms(TempShips::EntryShip);
  world->mPlayerShip.enterOrbit(world->mActiveSolarSystem.getPlanet(0));
  world->startNewGame(WorldStartMode::NewGame);
  world->enterSolarSystem();
  // The clock speed scales each frame's game time.
  world->mClock.mSpeed = 8000.0f;
  for (auto _ : state)
    for (int frame = 0; frame < 648; ++frame) world->update(1.0f / 60.0f);
  hkvLog::SetListener(nullptr);
}
BENCHMARK(BM_FullFleetGameDay)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
