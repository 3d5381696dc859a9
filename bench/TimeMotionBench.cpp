/*
 * Times the game clock and flight planning. BM_ClockGameDay drives a TimeKeeper through one game
 * day with 100 ListenerSets, each binding one Callback per signal to a Listener that only sums
 * values and counts shifts. The two planning benchmarks share SmallSystem's fixed pair of orbits:
 * one plans a full flight from the inner planet to the moving outer one, the other only the phases
 * towards the outer planet's state at one arrival time.
 */
#include "simulation/planets/Planet.h"
#include "simulation/ships/TrajectoryPlanner.h"
#include "simulation/world/TimeKeeper.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

struct Listener {
  double sum = 0.0;
  int shifts = 0;
  void onFloat(float v) { sum += v; }
  void onTime(double t) { sum += t; }
  void onShift(std::int32_t s, double) { shifts += s; }
  void onPlain() { ++shifts; }
};

// Binds every callback to the one target; connect leaves next unconnected, since BM_ClockGameDay
// connects it again before each frame.
struct ListenerSet {
  Listener target;
  Quill::QuillBase::Callback<void (*)(float)> real, late, delta, fight;
  Quill::QuillBase::Callback<void (*)(double)> game, hour, day, ten;
  Quill::QuillBase::Callback<void (*)(std::int32_t, double)> shift;
  Quill::QuillBase::Callback<void (*)()> next;

  void connect(TimeKeeper& clock) {
    real.bind<&Listener::onFloat>(&target);
    late.bind<&Listener::onFloat>(&target);
    delta.bind<&Listener::onFloat>(&target);
    fight.bind<&Listener::onFloat>(&target);
    game.bind<&Listener::onTime>(&target);
    hour.bind<&Listener::onTime>(&target);
    day.bind<&Listener::onTime>(&target);
    ten.bind<&Listener::onTime>(&target);
    shift.bind<&Listener::onShift>(&target);
    next.bind<&Listener::onPlain>(&target);
    clock.mRealTimeSignal.connect(real);
    clock.mLateRealTimeSignal.connect(late);
    clock.mGameDeltaSignal.connect(delta);
    clock.mSpaceFightStepSignal.connect(fight);
    clock.mGameTimeSignal.connect(game);
    clock.mHourSignal.connect(hour);
    clock.mDaySignal.connect(day);
    clock.mTenMinutesSignal.connect(ten);
    clock.mShiftChangedSignal.connect(shift);
  }
};

// One game day at 60 frames per game minute, 100 listeners on every signal; the one-shot
// next-update listeners are re-armed before every frame, as their users do.
void BM_ClockGameDay(benchmark::State& state) {
  constexpr int listeners = 100;
  // 86,400 frames at one game second each make 24 game hours.
  constexpr int frames = 24 * 60 * 60;
  for (auto _ : state) {
    state.PauseTiming();
    auto clock = std::make_unique<TimeKeeper>();
    // Sets live behind unique_ptr so their callbacks keep their addresses while the vector grows.
    std::vector<std::unique_ptr<ListenerSet>> sets;
    for (int i = 0; i < listeners; ++i) {
      sets.push_back(std::make_unique<ListenerSet>());
      sets.back()->connect(*clock);
    }
    clock->mSpeed = 60.0f;  // 1/60 s of real time per frame is one game second
    state.ResumeTiming();
    for (int f = 0; f < frames; ++f) {
      for (auto& s : sets) clock->mNextUpdateSignal.connect(s->next);
      clock->update(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(sets.front()->target.sum);
    state.PauseTiming();
    // The listener sets go first while the clock still exists, then the clock, both outside
    // timing.
    sets.clear();
    clock.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClockGameDay)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The sun is declared first, so it is built before inner and outer call createChild on it; both
// planets are then updated with 3.0 in the constructor.
struct SmallSystem {
  PlanetaryObject sun{nullptr, 0.0f, 0.0f, 0.0f, "Sun", "Solar Center", 1.0f, 0.0f, 42u};
  PlanetaryObject* inner = sun.createChild(5.0f, 30.0f, 0.0f, "Inner", "", 1, 0, 1);
  PlanetaryObject* outer = sun.createChild(12.0f, 80.0f, 2.0f, "Outer", "", 1, 0, 2);
  SmallSystem() {
    inner->update(3.0);
    outer->update(3.0);
  }
};

// A full flight plan (all lead angles and arrival-time passes) to a moving planet.
void BM_PlanToMovingPlanet(benchmark::State& state) {
  SmallSystem system;
  // Computed once outside timing; every round plans from the same start and target, so rounds
  // repeat identical work.
  const PolarMotion start = system.inner->getPolarPositionAndVelocity(0.0f);
  for (auto _ : state) {
    Trajectory plan = TrajectoryPlanner::planToPlanet(system.outer, 2000.0f, 0.0f, start.position,
                                                      start.velocity);
    benchmark::DoNotOptimize(plan.mTotalDuration);
  }
}
BENCHMARK(BM_PlanToMovingPlanet)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One candidate: the phases towards the planet's state at one arrival time.
void BM_PlanPhasesToMovingPlanet(benchmark::State& state) {
  SmallSystem system;
  const PolarMotion start = system.inner->getPolarPositionAndVelocity(0.0f);
  // Target state taken from the outer planet at 5.0, the single arrival time this benchmark plans
  // for.
  const PolarMotion target = system.outer->getPolarPositionAndVelocity(5.0f);
  for (auto _ : state) {
    Trajectory t;
    float d = TrajectoryPlanner::planPhases(t, 2000.0f, target.position, target.velocity,
                                            start.position, start.velocity);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_PlanPhasesToMovingPlanet)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
