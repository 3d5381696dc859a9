#include "host/Game.h"
#include "presentation/Noise.h"
#include "host/SceneTree.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace Quill::Farlane;

void writeFile(const std::filesystem::path& path, const char* text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A beacon like the shipped sample (6 objects with the glow's groups) spawned shown and removed
// again, as the station builder and the markers place and drop their parts.
void BM_SpawnAndRemovePrefab(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "orvanta_scene_bench";
  writeFile(dir / "prefabs/beacon.vprefab",
            "vprefab 1\nentity key=beacon\n  object key=lamp position=0,0,4\n    entity key=housing scale=0.5\n"
            "    effect key=glow file=particles/glow.vpfx\n");
  writeFile(dir / "particles/glow.vpfx", "vparticles 1\ngroup core\ngroup halo\n");
  Vision::File.AddSearchPath(dir.string().c_str());
  for (auto _ : state) {
    VisBaseEntity_cl* beacon = Game::spawnPrefab("prefabs/beacon.vprefab", hkvVec3(), hkvVec3(), nullptr);
    if (!beacon) state.SkipWithError("the beacon did not spawn");
    benchmark::DoNotOptimize(beacon);
    if (beacon) beacon->Remove();
  }
  Vision::File.RemoveAllSearchPaths();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SpawnAndRemovePrefab)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A key search that misses through a tree of 1,000 objects (10 x 10 x 10).
void BM_FindChildByKeyMiss(benchmark::State& state) {
  auto* root = new VisObject3D_cl();
  for (int i = 0; i < 10; ++i) {
    auto* a = new VisObject3D_cl();
    a->AttachToParent(root);
    for (int j = 0; j < 10; ++j) {
      auto* b = new VisBaseEntity_cl();
      b->AttachToParent(a);
      for (int k = 0; k < 10; ++k) (new VisBaseEntity_cl())->AttachToParent(b);
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(findChildByKey<VisBaseEntity_cl>(root, "spaceStationDock"));
  root->Remove();
}
BENCHMARK(BM_FindChildByKeyMiss)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// 10,000 samples of each noise, as a star field or a galaxy map draws them.
void BM_Noise(benchmark::State& state) {
  GradientNoise gradient;
  gradient.initialise(42);
  const bool simplex = state.range(0) == 1;
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < 10000; ++i) {
      const float x = static_cast<float>(i) * 0.173f, y = static_cast<float>(i) * 0.071f;
      sum += simplex ? SimplexNoise::noise2(x, y) : gradient.noise3(x, y, 0.5f * x);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Noise)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
