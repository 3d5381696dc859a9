#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/SpaceStationEnvironment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

const char* noText(void*, std::int32_t) { return ""; }

// One crew tick over the 400 activities of a large ship: each leader's place reports its wear to
// its room and counts down.
void BM_ActivityCrewTick(benchmark::State& state) {
  ActivityDefinition definition;
  definition.mWearRate = 0.14f;
  definition.mDirtRate = 0.2f;
  definition.mNeedEffects[0] = {TempNeeds::NeedForFood, -4.0f};
  struct Room {
    float damage = 0, dirt = 0;
    void onWear(float a, float b) { damage += a, dirt += b; }
  } room;
  Quill::QuillBase::Callback<void (*)(float, float)> wear;
  wear.bind<&Room::onWear>(&room);
  std::vector<std::unique_ptr<CharacterActivity>> places;
  for (int i = 0; i < 400; ++i) {
    places.push_back(std::make_unique<CharacterActivity>());
    places.back()->initFromDefinition(definition);
    wear.connect(places.back()->mWearSignal);
  }
  for (auto _ : state) {
    for (auto& place : places) place->update(1.0f / 144.0f, 1.0f, 2.0f);
    benchmark::DoNotOptimize(room.damage);
  }
}
BENCHMARK(BM_ActivityCrewTick)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The 128 places of one station, as the system generator builds them for every body.
void BM_StationActivitiesBuild(benchmark::State& state) {
  std::int32_t keys = 0;
  CrewDataServices services;
  services.tooltipKeyCounter = &keys;
  services.texts = TextLookup(&noText, nullptr);
  ActivityCatalogue catalogue;
  catalogue.fill(services);
  for (auto _ : state) {
    SpaceStationEnvironment station;
    station.mCatalogue = &catalogue;
    station.createActivities();
    benchmark::DoNotOptimize(station.placeCount());
  }
}
BENCHMARK(BM_StationActivitiesBuild)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
