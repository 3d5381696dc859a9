// Saving and loading the world of a started game (the start system with its planets and markets,
// the entry ship with its rooms, the start capital in the finance log, the galaxy around the start
// sector).

#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include "orvanta.pb.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

std::unique_ptr<GameWorld> StartedWorld() {
  GalaxySettings settings;
  settings.mSeed = 13541846u;
  auto world = GameWorld::CreateNew(settings);
  world->generateCurrentSolarSystem();
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(0), false);
  world->installShipModelRooms(0);
  world->startNewGame(WorldStartMode::NewGame);
  return world;
}

struct Catcher {
  void store(const std::uint8_t* data, std::size_t size) { bytes.assign(data, data + size); }
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> SaveBytes(GameWorld& world) {
  Catcher catcher;
  Quill::QuillBase::Callback<void (*)(const std::uint8_t*, std::size_t)> listener;
  listener.bind<&Catcher::store>(&catcher);
  listener.connect(world.mGameSavedSignal);
  world.save();
  return catcher.bytes;
}

// GameWorld::save: fill the record from every member and serialise it.
void BM_WorldSave(benchmark::State& state) {
  auto world = StartedWorld();
  Catcher catcher;
  Quill::QuillBase::Callback<void (*)(const std::uint8_t*, std::size_t)> listener;
  listener.bind<&Catcher::store>(&catcher);
  listener.connect(world->mGameSavedSignal);
  for (auto _ : state) {
    world->save();
    benchmark::DoNotOptimize(catcher.bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(catcher.bytes.size());
}

// Parsing the bytes and applying them to a world that was rebuilt from the same seed (the part of a
// load after the solar system has been generated).
void BM_WorldApplySave(benchmark::State& state) {
  auto world = StartedWorld();
  const std::vector<std::uint8_t> bytes = SaveBytes(*world);
  GalaxySettings settings;
  auto loaded = GameWorld::Load(bytes.data(), bytes.size(), settings);
  loaded->generateCurrentSolarSystem();
  for (auto _ : state) {
    OrvantaPB::Game game;
    game.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    if (!loaded->applySave(game)) state.SkipWithError("apply refused");
  }
}

// The whole load: parse, rebuild the world from the seed (every table filled, the start
// neighbourhood of the galaxy generated), generate the saved solar system, apply.
void BM_WorldLoadFromScratch(benchmark::State& state) {
  auto world = StartedWorld();
  const std::vector<std::uint8_t> bytes = SaveBytes(*world);
  for (auto _ : state) {
    auto loaded = GameWorld::Load(bytes.data(), bytes.size(), GalaxySettings{});
    if (!loaded || !loaded->generateCurrentSolarSystem() || !loaded->applySave()) state.SkipWithError("load refused");
    benchmark::DoNotOptimize(loaded.get());
  }
}

}  // namespace

BENCHMARK(BM_WorldSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldApplySave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldLoadFromScratch)->Unit(benchmark::kMillisecond);
