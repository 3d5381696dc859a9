#pragma once
// Connects to one signal for its lifetime and keeps every emission's arguments in order; an optional
// hook also sees each emission, for tests that merge several signals into one timeline.

#include "framework/Signal.h"

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace OrvantaTest {

template <class... Args> class SignalRecorder {
public:
  using Hook = std::function<void(Args...)>;

  template <class S> explicit SignalRecorder(S& signal, Hook hook = {}) : mHook(std::move(hook)) {
    mCallback.template bind<&SignalRecorder::hit>(this);
    mCallback.connect(signal);
  }
  SignalRecorder(const SignalRecorder&) = delete;
  SignalRecorder& operator=(const SignalRecorder&) = delete;

  std::size_t count() const { return seen.size(); }

  std::vector<std::tuple<Args...>> seen;

private:
  void hit(Args... args) {
    seen.emplace_back(args...);
    if (mHook) mHook(args...);
  }

  Hook mHook;
  Quill::QuillBase::Callback<void (*)(Args...)> mCallback;
};

}  // namespace OrvantaTest
