// What a service flooding the backend client with megabyte frames costs the game's own thread:
// its processor time in the client's per-frame update, per frame delivered to a listener.
#include "online/NativePlatformDescription.h"

#include "LoopbackBackend.h"
#include "Platform/backend/GS.h"
#include "Platform/engine/Log.h"
#include "support/LoopbackSettings.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <thread>

namespace {

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_GameThreadPerFloodedFrame(benchmark::State& state) {
  hkvLog::SetListener([](hkvLog::Level, const std::string&) {});
  OrvantaTools::LoopbackBackend backend;
  backend.setFault(OrvantaTools::LoopbackBackend::Fault::Flood);
  GameSparksConfiguration::NativePlatformDescription platform(OrvantaTest::loopbackSettings(backend));
  GameSparks::Core::GS client;
  int delivered = 0;
  client.SetMessageListener(".FloodMessage", [&delivered](GameSparks::Core::GS&, const GameSparks::Core::GSMessage&) {
    ++delivered;
  });
  client.Initialise(&platform);
  // The service sends 256 frames a connection; the game reads them as they come, a frame's update
  // taking whatever has arrived.
  constexpr int Frames = 200;
  for (auto _ : state) {
    double spent = 0.0;
    while (delivered < Frames) {
      const double before = threadCpuSeconds();
      client.Update(0.016f);
      spent += threadCpuSeconds() - before;
      if (delivered < Frames) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetIterationTime(spent);
    state.counters["game_thread_us_per_frame"] = spent * 1e6 / delivered;
  }
  client.Disconnect();
  hkvLog::SetListener(nullptr);
}
BENCHMARK(BM_GameThreadPerFloodedFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
