#include "framework/GameState.h"
#include "presentation/GameStateCamera.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Quill::Farlane;
using namespace Quill::QuillBase;

// One frame of the game-state camera: the hero orbit spinning down and the ship view following
// its anchor on the ship model. Blending: a blend from the ship view to the solar view that never
// ends (each iteration starts it again at progress 0.5).
void cameraFrames(benchmark::State& state, bool blending) {
  GameStateMachine machine;
  defineGameStates(machine);
  Signal<void (*)(float)> frameEnd;
  GameStateCamera camera(machine, nullptr, nullptr, &frameEnd);
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(40, 10, 0));
  VisBaseEntity_cl* anchor = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(40, 10, 5));
  anchor->SetObjectKey(GameStateCamera::ShipAnchorKey);
  anchor->AttachToParent(ship);
  camera.setShipAnchor(ship);
  machine.current = GameStateBits::Of({GameState::ShipView});
  machine.commit();
  if (blending) {
    machine.current = GameStateBits::Of({GameState::SolarView});
    machine.commit();
  }
  camera.orbitController().mEnabled = true;
  for (auto _ : state) {
    camera.update(1.0f / 60.0f);
    if (blending && camera.progress() >= 1.0f) {
      state.PauseTiming();
      machine.current = GameStateBits::Of({GameState::ShipView});
      machine.commit();
      machine.current = GameStateBits::Of({GameState::SolarView});
      machine.commit();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(camera.rigEntity());
  }
  Vision::Game.RemoveAllObjects();
}

void BM_CameraUpdateFollowingAnchor(benchmark::State& state) { cameraFrames(state, false); }
void BM_CameraUpdateBlending(benchmark::State& state) { cameraFrames(state, true); }

BENCHMARK(BM_CameraUpdateFollowingAnchor)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CameraUpdateBlending)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
