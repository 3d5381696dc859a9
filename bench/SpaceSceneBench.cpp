// The space presentation's hot paths: a system's star sky, one galaxy sector's cloud, and the
// game-time tick of the solar map's planets and the traveller markers.

#include "presentation/AsyncPrefabLoader.h"
#include "presentation/GalaxyMap.h"
#include "presentation/Planet.h"
#include "presentation/SolarMap.h"
#include "presentation/SolarTravellerMarkerPool.h"
#include "presentation/StarBackground.h"

#include "framework/GameState.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GalaxyCache.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Vision.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace Quill::Farlane;

// Reports preset 1 and the origin as the camera position; BM_SpaceGameTimeTick emits its preset
// signal by hand.
struct Camera : ShipCameraView {
  PresetSignal signal;
  PresetSignal& presetTransitionSignal() override { return signal; }
  std::int32_t currentPreset() const override { return 1; }
  hkvVec3 cameraObjectPosition() const override { return {}; }
};

// A started world of a fixed seed with its solar map filled from the shipped data.
struct SpaceWorld {
  // Builds the same started world as the other benchmarks from seed 13541846 and points the scene
  // at this object's own state machine, world, loader and camera, so the scene is only valid while
  // this SpaceWorld lives and stays where it is.
  SpaceWorld() {
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    Quill::QuillBase::defineGameStates(states);
    Quill::FarlaneBase::GalaxySettings settings;
    settings.mSeed = 13541846u;
    world = Quill::FarlaneBase::GameWorld::CreateNew(settings);
    world->generateCurrentSolarSystem();
    world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(0), false);
    world->installShipModelRooms(0);
    world->startNewGame(Quill::FarlaneBase::WorldStartMode::NewGame);
    scene.world = world.get();
    scene.states = &states;
    scene.loader = &loader;
    scene.camera = &camera;
  }
  // Pumps the loader up to 2000 times with a 1 ms sleep between, about two seconds at most; it
  // returns only once nothing is loading and at least four updates have run (i > 2).
  void settle() {
    for (int i = 0; i < 2000; ++i) {
      loader.update();
      if (!loader.mLoading && i > 2) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  Quill::QuillBase::GameStateMachine states;
  std::unique_ptr<Quill::FarlaneBase::GameWorld> world;
  AsyncPrefabLoader loader;
  Camera camera;
  SpaceScene scene;
};

void BM_StarBackgroundGenerate(benchmark::State& state) {
  Quill::QuillBase::GameStateMachine states;
  StarBackground sky(&states);
  std::uint32_t seed = 1;
  for (auto _ : state) sky.generate(seed++, 6000, 40, 7, 0xFF336699u, 0xFF996633u);
}
BENCHMARK(BM_StarBackgroundGenerate)->Unit(benchmark::kMillisecond);

void BM_GalaxySectorCloud(benchmark::State& state) {
  SpaceWorld space;
  // One researched sector, built anew each round.
  const Quill::FarlaneBase::GalaxySector* researched = nullptr;
  // Overwrites researched on every match, so the last researched sector with at least one system
  // is chosen.
  for (const auto& sector : space.world->mGalaxyCache)
    if (sector.state == Quill::FarlaneBase::ResearchState::Researched && sector.count > 0) researched = &sector;
  if (!researched) {
    state.SkipWithError("no researched sector");
    return;
  }
  Quill::FarlaneBase::GalaxyCache single;
  single.append(*researched);
  // Puts a cache holding only that sector into the world so each map generates one sector's cloud;
  // the second swap at the end gives the world its full cache back.
  std::swap(single, space.world->mGalaxyCache);
  for (auto _ : state) {
    auto map = std::make_unique<GalaxyMap>(space.scene);
    map->generate();
    benchmark::DoNotOptimize(map->views().size());
    state.PauseTiming();
    // The hexagons outlive their map; the views' objects go with it.
    for (const GalaxyGridCell& cell : map->cells())
      if (cell.entity) cell.entity->Remove();
    map.reset();
    state.ResumeTiming();
  }
  std::swap(single, space.world->mGalaxyCache);
}
BENCHMARK(BM_GalaxySectorCloud)->Unit(benchmark::kMicrosecond);

// What the game-time tick runs of the space presentation: 20 planets and 100 markers.
void BM_SpaceGameTimeTick(benchmark::State& state) {
  SpaceWorld space;
  SolarMap map(space.scene);
  std::vector<Quill::FarlaneBase::PlanetaryObject*> planets = space.world->getPlanetaryObjects();
  while (planets.size() < 20) {
    // Copies the orbit of an existing planet, chosen by planets.size() modulo the world's planet
    // count: with 7 listed planets the eighth entry copies planets[0].
    auto* body = planets[planets.size() % space.world->getPlanetaryObjects().size()];
    planets.push_back(space.world->mActiveSolarSystem.mSun.createChild(
        body->getOrbitRadius(), body->getOrbitalPeriod(), body->getStartAngle(), "extra", "", body->getDisplaySize(),
        1.0f, static_cast<std::uint32_t>(planets.size())));
  }
  // Trims the list if the world already had more than 20 planets, then makes it the world's list
  // so createPlanets builds exactly 20.
  planets.resize(20);
  space.world->mPlanetaryObjects = planets;
  map.createPlanets();
  space.settle();
  SolarTravellerMarkerPool pool(space.scene);
  Quill::FarlaneBase::SolarTraveller* traveller = space.world->mTravellerPool.acquire();
  traveller->activate(space.world->mClock.mGameTimeSignal);
  // Starts at 1, so the one activated traveller is reported RecordCount − 1 times.
  for (int i = 1; i < SolarTravellerMarkerPool::RecordCount; ++i) pool.onTravellerActivated(traveller);
  space.camera.signal.emit(0, 1, 1.0f);
  // Advancing t by 0.001 each round gives every planet and marker a new time to update to.
  double t = space.world->getGameTime();
  std::vector<Planet*> components = map.planets();
  for (auto _ : state) {
    t += 0.001;
    for (Planet* planet : components) planet->update(t);
    pool.updateAll(t);
  }
  state.counters["planets"] = static_cast<double>(components.size());
  state.counters["markers"] = static_cast<double>(pool.active().size());
  // Torn down in this order before pool and map leave scope; space, declared first, is destroyed
  // last.
  traveller->deactivate();
  pool.clear();
  map.clear();
}
BENCHMARK(BM_SpaceGameTimeTick)->Unit(benchmark::kMicrosecond);

}  // namespace
