/*
 * Times one emit of a float signal to 1, 10 or 100 connected callbacks, each bound to its own
 * Sink, which adds the step to its total.
 */
#include "framework/Signal.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Sink {
  float total = 0.0f;
  void onFrame(float dt) { total += dt; }
};

void BM_SignalEmit(benchmark::State& state) {
  using Sig = Quill::QuillBase::Signal<void (*)(float)>;
  using Cb = Quill::QuillBase::Callback<void (*)(float)>;
  Sig signal;
  std::vector<Sink> sinks(static_cast<size_t>(state.range(0)));
  // Each callback sits behind a unique_ptr so its address holds while the vector grows.
  std::vector<std::unique_ptr<Cb>> callbacks;
  for (Sink& s : sinks) {
    callbacks.push_back(std::make_unique<Cb>());
    callbacks.back()->bind<&Sink::onFrame>(&s);
    signal.connect(*callbacks.back());
  }
  for (auto _ : state) {
    signal.emit(0.016f);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sinks.front().total);
}
BENCHMARK(BM_SignalEmit)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
