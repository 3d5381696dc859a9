// One empty headless frame: engine clock, both timers, the update-scene callbacks through the
// game plug-in's bridge to its (unconnected) frame signals.
#include "Platform/engine/Vision.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EmptyHeadlessFrame(benchmark::State& state) {
  VEngineClock::SetFixedStep(0.016);
  VEngineClock::Reset();
  if (!Vision::Plugins.LoadEnginePlugin("OrvantaEnginePlugin")) {
    state.SkipWithError("game plug-in not found");
    return;
  }
  for (auto _ : state) VisionRunFrame();
  Vision::Plugins.UnloadAllEnginePlugins();
  VEngineClock::SetFixedStep(0.0);
}
BENCHMARK(BM_EmptyHeadlessFrame);

}  // namespace
