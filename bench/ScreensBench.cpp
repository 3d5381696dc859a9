// The interface screens' refreshes on a started game: the finance page over a long game's log.
#include "host/VisionSignals.h"
#include "interface/PlayerUISync.h"

#include "framework/Statistics.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include "StartedWorld.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;

using OrvantaBench::StartedWorld;

// 100,000 transactions over 1,000 game days; the page shows the 200-day window in the middle
// of the game (every point and table query covers 20,000 rows).
void BM_SendFinances(benchmark::State& state) {
  auto world = StartedWorld();
  const int rows = static_cast<int>(state.range(0));
  for (int i = 0; i < rows; ++i) {
    world->mClock.setGameTime(1000.0 * i / rows);
    world->mStatistics.addTransaction(static_cast<float>((i % 13) * 37 - 200), i % 7);
  }
  world->mClock.setGameTime(1000.0);
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  Quill::QuillBase::GameStateMachine states;
  Quill::QuillBase::defineGameStates(states);
  VisionSignals bridge;  // the movie calls below reach the synchroniser
  PlayerUISync sync(movie.get(), PlayerUISyncLinks{world.get(), &states, nullptr});
  for (int zoom = 0; zoom < 4; ++zoom) {
    const VScaleformValue wider(1);
    movie->ExternalCall("ClipboardZoomButton", &wider, 1);
  }
  const VScaleformValue middle(0.5f);
  movie->ExternalCall("ClipboardGraphScrolled", &middle, 1);
  for (auto _ : state) {
    sync.sendFinances();
    movie->ClearInvokes();
  }
}
BENCHMARK(BM_SendFinances)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
