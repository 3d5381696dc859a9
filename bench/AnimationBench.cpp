#include "host/Game.h"
#include "presentation/AnimationComponents.h"
#include "presentation/AnimationSetPlayer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quill::Farlane;

// One frame of a crew figure: body, head and a held prop advance and the set player walks them,
// looping the short parts and moving to a new random entry whenever the body's animation ends.
void BM_AnimationSetFrame(benchmark::State& state) {
  const char* models[] = {"bench/body.model", "bench/head.model", "bench/prop.model"};
  const float lengths[] = {1.0f, 0.3f, 0.5f};
  VisBaseEntity_cl entities[3];
  AnimationSetPlayer player;
  for (int i = 0; i < 3; ++i) {
    auto* sequences = Vision::Animation.GetSequenceCollection(models[i]);
    sequences->AddSequence("idle", lengths[i]);
    sequences->AddSequence("wave", lengths[i]);
    entities[i].SetModelFile(models[i]);
    player.addTarget(AnimationManagementComponent::GetOrCreate(&entities[i]));
  }
  Quill::FarlaneBase::AnimationSet set;
  set.addAnimation("idle", 2.0f, 2);
  set.addAnimation("wave", 1.0f, 1);
  player.play(set);
  for (auto _ : state) {
    Vision::Animation.Update(1.0f / 60.0f);
    Game::UpdateSceneBeginSignal.emit(1.0f / 60.0f);
  }
  player.stop();
}
BENCHMARK(BM_AnimationSetFrame);

// One engine animation frame with N crew figures, each of four entities (ship body and head,
// portrait body and head) that have played ten sequences, so 40 controls a figure stay live.
// The cost per figure should not grow with the number of figures.
void BM_AnimatedFiguresFrame(benchmark::State& state) {
  const int figures = static_cast<int>(state.range(0));
  const char* model = "bench/figure.model";
  auto* sequences = Vision::Animation.GetSequenceCollection(model);
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    names.push_back("move" + std::to_string(i));
    sequences->AddSequence(names.back().c_str(), 3600.0f);
  }
  std::vector<std::unique_ptr<VisBaseEntity_cl>> entities;
  for (int i = 0; i < figures * 4; ++i) {
    entities.push_back(std::make_unique<VisBaseEntity_cl>());
    entities.back()->SetModelFile(model);
    AnimationManagementComponent* animation = AnimationManagementComponent::GetOrCreate(entities.back().get());
    for (const std::string& name : names) animation->playAnimation(name.c_str());
  }
  state.counters["controls"] = Vision::Animation.GetLiveControlCount();
  for (auto _ : state) Vision::Animation.Update(1.0f / 60.0f);
  // Seconds of update per figure.
  state.counters["per_figure"] = benchmark::Counter(
      static_cast<double>(figures) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  entities.clear();
  Vision::Animation.Reset();
}
BENCHMARK(BM_AnimatedFiguresFrame)->Arg(8)->Arg(16)->Arg(32)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
