// The input manager's per-frame update with a moving, pressed mouse (drag and move signals to one
// listener each) and the interface hit test answered by a movie function.
#include "host/InputManager.h"

#include <benchmark/benchmark.h>

namespace {

struct Sink {
  float sum = 0.0f;
  void onEvent(Quill::Farlane::InputEvent* e) { sum += e->dx; }
};

void BM_InputUpdateDragging(benchmark::State& state) {
  Vision::Video.Init();
  Quill::Farlane::InputManager input;
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("bench.gfx", 1280, 720));
  movie->SetFunctionAnswer("_root.guiManager.isGUIElementAtPos",
                           [](const VScaleformValue*, unsigned) { return VScaleformValue(false); });
  input.setMovie(movie.get());
  Sink sink;
  Quill::QuillBase::Callback<void (*)(Quill::Farlane::InputEvent*)> drag, move;
  drag.bind<&Sink::onEvent>(&sink);
  move.bind<&Sink::onEvent>(&sink);
  input.mDragSignal.connect(drag);
  input.mMoveSignal.connect(move);
  VMouse& mouse = VInputManager::GetMouse();
  mouse.SetButton(0, true);
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 1000.0f ? 0.0f : x + 1.0f;
    mouse.SetPosition(x, 300.0f);
    input.update(0.016f);
    mouse.EndFrame();
  }
  benchmark::DoNotOptimize(sink.sum);
  VInputManager::ResetAll();
}
BENCHMARK(BM_InputUpdateDragging);

}  // namespace
