// What a service flooding the backend client with megabyte frames costs the game's own thread:
// its processor time in the client's per-frame update, per frame delivered to a listener. And what
// a service sending frames the client ignores (empty, or 8 MiB of brackets) costs the whole
// program, the loopback service's side included, over seconds at the game's frame rate.
#include "online/NativePlatformDescription.h"

#include "LoopbackBackend.h"
#include "Platform/backend/GS.h"
#include "Platform/engine/Log.h"
#include "support/LoopbackSettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

namespace {

// The processor time of the calling thread or of the whole program.
double cpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
  timespec now{};
  clock_gettime(clock, &now);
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
      const double before = cpuSeconds();
      client.Update(0.016f);
      spent += cpuSeconds() - before;
      if (delivered < Frames) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetIterationTime(spent);
    state.counters["game_thread_us_per_frame"] = spent * 1e6 / delivered;
  }
  client.Disconnect();
  hkvLog::SetListener(nullptr);
}
BENCHMARK(BM_GameThreadPerFloodedFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Argument 0: endless empty frames; 1: frames of 8 MiB of brackets. Every connection the client
// makes gets the frames anew, as from a service that never stops.
void BM_ProcessorShareOfAnIgnoredFlood(benchmark::State& state) {
  hkvLog::SetListener([](hkvLog::Level, const std::string&) {});
  const bool brackets = state.range(0) == 1;
  const std::string frame = brackets ? std::string(GameSparks::Core::GS::MaxFrameBytes, '[') : std::string();
  const int times = brackets ? 5 : 20'000;
  OrvantaTools::LoopbackBackend backend;
  GameSparksConfiguration::NativePlatformDescription platform(OrvantaTest::loopbackSettings(backend));
  GameSparks::Core::GS client;
  int connections = 0;
  client.GameSparksAvailable = [&](GameSparks::Core::GS&, bool available) {
    if (!available) return;
    ++connections;
    backend.pushToClients(frame, times);
  };
  client.Initialise(&platform);
  constexpr double Seconds = 5.0;
  constexpr float FrameSeconds = 1.0f / 60.0f;
  for (auto _ : state) {
    const double cpuBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (std::chrono::steady_clock::now() < end) {
      client.Update(FrameSeconds);
      std::this_thread::sleep_for(std::chrono::duration<double>(FrameSeconds));
    }
    state.counters["cpu_share"] = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / Seconds;
    state.counters["connections"] = connections;
  }
  client.Disconnect();
  hkvLog::SetListener(nullptr);
}
BENCHMARK(BM_ProcessorShareOfAnIgnoredFlood)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
