#include "../tests/FarlaneEnginePlugin/simulation/crew/CrewShipFixture.h"

#include "presentation/AsyncPrefabLoader.h"
#include "presentation/PlayerShip.h"

#include "Platform/engine/Vision.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace CrewTest;

// A figure standing in the ship's light: a crew member or a passenger.
struct Figure : Quill::Farlane::ShipLitFigure {
  VisObject3D_cl* object = nullptr;
  std::uint32_t diffuse = 0, lightmap = 0;
  std::int32_t slot = -1;
  DestroyedSignal destroyed;
  VisObject3D_cl* litObject() const override { return object; }
  void setShipLight(std::uint32_t d, std::uint32_t l) override {
    diffuse = d;
    lightmap = l;
  }
  std::int32_t crewSlotIndex() const override { return slot; }
  void highlight() override {}
  DestroyedSignal& destroyedSignal() override { return destroyed; }
};

struct Camera : Quill::Farlane::ShipCameraView {
  PresetSignal signal;
  PresetSignal& presetTransitionSignal() override { return signal; }
  std::int32_t currentPreset() const override { return 0; }
  hkvVec3 cameraObjectPosition() const override { return hkvVec3(0, 40, 0); }
};

// The largest ship with 40 rooms (their prefabs and components loaded from the shipped data), the
// eight crew members and ten passengers standing in its light.
struct ShipScene {
  ShipScene() : world(TempShips::CargoFreighterLvl3) {
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    for (int kind : {Kind::Cabin, Kind::Cabin, Kind::Kitchen, Kind::Fitness}) world.place(kind);
    const int smallKinds[] = {Kind::Toilet, Kind::Canteen, Kind::Turret, Kind::RobobayClean, 15, 16, 17, 22, 24, 25};
    auto rooms = [this] { return world.ship.interior().rooms().size(); };
    for (bool placed = true; placed && rooms() < 40;) {
      placed = false;
      for (int kind : smallKinds) placed = (rooms() < 40 && world.place(kind) != nullptr) || placed;
    }
    Quill::Farlane::ShipScene scene;
    scene.clock = &world.clock;
    scene.player = world.player.get();
    scene.loader = &loader;
    scene.camera = &camera;
    view = std::make_unique<Quill::Farlane::PlayerShip>(scene);
    view->connectGame(nullptr, nullptr, nullptr);
    view->setShip(&world.ship);
    view->loadRoomPrefabs();
    for (int i = 0; i < 3000 && (loader.mLoading || i < 3); ++i) {
      loader.update();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < 18; ++i) {
      Figure& f = figures[static_cast<std::size_t>(i)];
      f.object = new VisObject3D_cl();
      Vision::Game.AddObject(f.object);
      if (view->shipModel()) f.object->AttachToParent(view->shipModel());
      f.object->SetLocalPosition(hkvVec3(-2.5f * static_cast<float>(i % 16), 0.0f, -4.0f * static_cast<float>(i % 6)));
      f.slot = i < 8 ? i : -1;
      view->registerCharacter(&f);
    }
  }
  ~ShipScene() {
    view.reset();
    Vision::Game.RemoveAllObjects();
    Vision::File.RemoveAllSearchPaths();
  }
  CrewShip world;
  Quill::Farlane::AsyncPrefabLoader loader;
  Camera camera;
  std::array<Figure, 18> figures;
  std::unique_ptr<Quill::Farlane::PlayerShip> view;
};

// The ship's own per-frame work: the trajectory fade, both light grids rebuilt from 40 rooms and
// 18 figures lit from them, the icon following the ship.
void BM_PlayerShipClockUpdate(benchmark::State& state) {
  ShipScene scene;
  for (auto _ : state) scene.view->onClockUpdate(0.016f);
  state.counters["rooms"] = static_cast<double>(scene.view->activeSlots().size());
  state.counters["figures"] = static_cast<double>(scene.view->characters().size());
}
BENCHMARK(BM_PlayerShipClockUpdate)->Repetitions(9)->ReportAggregatesOnly(true);

// The whole late clock tick of the ship's scene: the ship and the room components of its rooms
// and sockets (light modes, ambient volumes).
void BM_ShipSceneClockTick(benchmark::State& state) {
  ShipScene scene;
  for (auto _ : state) scene.world.clock.mLateRealTimeSignal.emit(0.016f);
  state.counters["listeners"] = static_cast<double>(scene.world.clock.mLateRealTimeSignal.size());
}
BENCHMARK(BM_ShipSceneClockTick)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
