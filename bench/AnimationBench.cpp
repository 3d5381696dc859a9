#include "host/Game.h"
#include "presentation/AnimationComponents.h"
#include "presentation/AnimationSetPlayer.h"

#include <benchmark/benchmark.h>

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

}  // namespace
