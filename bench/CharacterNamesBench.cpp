#include "simulation/crew/CharacterNames.h"

#include <benchmark/benchmark.h>

namespace {

using Quill::FarlaneBase::CharacterNameGenerator;

// 10,000 seeded draws as a job board, the traders and the system generator make them.
void BM_SeededNameDraws(benchmark::State& state) {
  const auto kind = static_cast<CharacterNameGenerator::Kind>(state.range(0));
  CharacterNameGenerator::Get(kind);
  std::size_t length = 0;
  for (auto _ : state) {
    for (std::uint32_t seed = 0; seed < 10000; ++seed) length += CharacterNameGenerator::FromSeed(kind, seed).size();
    benchmark::DoNotOptimize(length);
  }
}
BENCHMARK(BM_SeededNameDraws)
    ->Arg(CharacterNameGenerator::HumanMale)
    ->Arg(CharacterNameGenerator::SolarSystem)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
