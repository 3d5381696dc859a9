// Storing and reading a save game of a well-advanced play: a ship with 40 rooms, 8 crew and a solar
// system of 20 planets with markets, job and quest boards.

#include "../tests/Records/SampleRecords.h"

#include "framework/RecordFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using Quill::QuillBase::RecordFile;

// One shape for all three benchmarks: 40 rooms, 8 crew and 20 planets, as the header describes.
const OrvantaSamples::GameShape kSaveShape{40, 8, 20, 1, 1};

void BM_RecordsGameSerialize(benchmark::State& state) {
  const OrvantaPB::Game game = OrvantaSamples::makeGame(kSaveShape);
  // The byte buffer is reused across iterations.
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    if (!RecordFile::serialize(game, bytes)) state.SkipWithError("serialise failed");
    benchmark::DoNotOptimize(bytes.data());
  }
  // Reports the size of the last serialised image.
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_RecordsGameParse(benchmark::State& state) {
  std::vector<std::uint8_t> bytes;
  // Serialised once outside the loop, so only parsing is timed.
  RecordFile::serialize(OrvantaSamples::makeGame(kSaveShape), bytes);
  for (auto _ : state) {
    // A fresh game in each iteration, so every parse starts from an empty message.
    OrvantaPB::Game game;
    if (!RecordFile::parse(game, bytes.data(), bytes.size())) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(&game);
  }
}

void BM_RecordsGameRoundTrip(benchmark::State& state) {
  const OrvantaPB::Game game = OrvantaSamples::makeGame(kSaveShape);
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    // Each iteration times both directions: serialising into the reused buffer, then parsing into
    // a fresh game.
    RecordFile::serialize(game, bytes);
    OrvantaPB::Game back;
    if (!RecordFile::parse(back, bytes.data(), bytes.size())) state.SkipWithError("round trip failed");
    benchmark::DoNotOptimize(&back);
  }
}

// Nine repetitions of each, with only their aggregates reported.
BENCHMARK(BM_RecordsGameSerialize)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecordsGameParse)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecordsGameRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
