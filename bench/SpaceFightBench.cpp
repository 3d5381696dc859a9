#include "../tests/FarlaneEnginePlugin/simulation/spacefight/ArenaFixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ArenaTest;

// One frame of a fight at the fixed step: the enemy AI's frame (hit prediction over every live
// shot with a shield and a pilot to decide for), one physics step, both arena ships, and the
// projectile update. The enemy circles the player; the shots fly clear of both ships so that
// every one stays alive, half of them the enemy's so the prediction weighs them.
void BM_FightStep(benchmark::State& state) {
  ArenaWorld w;
  TestTask shield(FightTask::Kind::Shield);
  TestTask pilot(FightTask::Kind::Pilot);
  shield.shieldValue = 0;  // ready: the AI scans every shot for one due within 0.8 s
  pilot.state = 2;
  w.enemy.tasks[FightTask::Kind::Shield] = {&shield};
  w.enemy.tasks[FightTask::Kind::Pilot] = {&pilot};
  w.start({0.0f, 100.0f});
  ProjectileDefinition shot;
  shot.mKind = ProjectileKind::TurretBullet;
  shot.mLifetime = 1.0e9f;
  ProjectileDefinition torpedo;
  torpedo.mKind = ProjectileKind::Torpedo;
  torpedo.mLifetime = 1.0e9f;
  torpedo.mHitPoints = 20.0f;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    const float x = -400.0f + 800.0f * static_cast<float>(i) / static_cast<float>(count);
    const std::int32_t side = i % 2;
    // Player shots and the enemy's torpedoes never meet; both drift slowly far below the ships.
    w.arena.fireProjectile(side == 0 ? shot : torpedo, b2Vec2(x, -400.0f - 3.0f * static_cast<float>(i % 7)),
                           b2Vec2(0.5f, side == 0 ? -0.5f : 0.5f), side, nullptr);
  }
  for (auto _ : state) {
    w.frame.emit(SpacefightArena::StepSeconds);
    benchmark::DoNotOptimize(w.arena.mFightTime);
  }
  if (!w.arena.isRunning()) state.SkipWithError("the fight ended during the benchmark");
}
BENCHMARK(BM_FightStep)->Arg(0)->Arg(50)->Arg(200);

}  // namespace
