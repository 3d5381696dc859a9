#pragma once
// Signals, callbacks and delegates: how every part of the game announces and hears changes.
//
// A connection is kept on both sides (the signal lists its callbacks, each callback lists its
// signals), so either side may be destroyed first. Emission tolerates handlers that connect,
// disconnect or destroy callbacks, or destroy the signal itself, while it runs.

#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

namespace Quill::QuillBase {

template <class F> struct Delegate;

// A copyable {function, context} pair; the function takes the context first. Empty means "do nothing".
template <class R, class... Args> struct Delegate<R (*)(Args...)> {
  using Function = R (*)(void*, Args...);

  Function function = nullptr;
  void* context = nullptr;

  Delegate() = default;
  Delegate(Function f, void* c) : function(f), context(c) {}

  template <auto Member, class T> static Delegate bind(T* object) {
    return Delegate(
        [](void* ctx, Args... args) -> R {
          return (static_cast<T*>(ctx)->*Member)(static_cast<Args>(args)...);
        },
        object);
  }

  explicit operator bool() const { return function != nullptr; }
  bool empty() const { return function == nullptr; }

  R operator()(Args... args) const {
    if (!function) {
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
    return function(context, static_cast<Args>(args)...);
  }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.function == b.function && a.context == b.context;
  }
};

template <class F> class Signal;

template <class F> class Callback {
public:
  explicit Callback(std::int8_t priority = 0) : priority(priority) {}
  Callback(Delegate<F> d, std::int8_t priority = 0) : delegate(d), priority(priority) {}
  ~Callback() { disconnectAll(); }

  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;

  template <auto Member, class T> void bind(T* object) { delegate = Delegate<F>::template bind<Member>(object); }

  bool connect(Signal<F>& signal, bool alreadyLinked = false) {
    if (!link(signal)) return false;
    if (!alreadyLinked) signal.insertByPriority(*this);
    return true;
  }

  // Callback side only: remembers the signal unless it is already listed.
  bool link(Signal<F>& signal) {
    if (isLinked(signal)) return false;
    signals.push_back(&signal);
    return true;
  }

  bool isLinked(const Signal<F>& signal) const {
    return std::find(signals.begin(), signals.end(), &signal) != signals.end();
  }

  void disconnectAll() {
    // Take the list first: each signal's erase calls back into unlink().
    std::vector<Signal<F>*> current;
    current.swap(signals);
    for (Signal<F>* s : current) s->eraseEntry(*this);
  }

  std::size_t connectionCount() const { return signals.size(); }

  Delegate<F> delegate;
  std::int8_t priority = 0;

private:
  friend class Signal<F>;
  void unlink(const Signal<F>& signal) {
    auto it = std::find(signals.begin(), signals.end(), &signal);
    if (it != signals.end()) signals.erase(it);
  }

  std::vector<Signal<F>*> signals;
};

template <class R, class... Args> class Signal<R (*)(Args...)> {
  using F = R (*)(Args...);
  using List = std::list<Callback<F>*>;

public:
  Signal() = default;
  ~Signal() {
    disconnectAll();
    // An emission still running on this signal (a handler destroyed it) must stop touching it.
    for (EmitFrame* f = mFrames; f; f = f->outer) f->signalGone = true;
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  bool connect(Callback<F>& callback, bool alreadyLinked = false) {
    if (!alreadyLinked && !callback.link(*this)) return false;
    insertByPriority(callback);
    return true;
  }

  // Signal side only: behind every callback of equal or higher priority, no duplicate check.
  void insertByPriority(Callback<F>& callback) {
    auto pos = mCallbacks.end();
    while (pos != mCallbacks.begin()) {
      auto prev = std::prev(pos);
      if (callback.priority > (*prev)->priority) pos = prev;
      else break;
    }
    mCallbacks.insert(pos, &callback);
  }

  bool disconnect(Callback<F>& callback, bool alreadyLinked = false) {
    auto it = std::find(mCallbacks.begin(), mCallbacks.end(), &callback);
    if (it == mCallbacks.end()) return false;
    if (!alreadyLinked) callback.unlink(*this);
    erase(it);
    return true;
  }

  void disconnectAll() {
    while (!mCallbacks.empty()) {
      auto it = mCallbacks.begin();
      (*it)->unlink(*this);
      erase(it);
    }
  }

  void emit(Args... args) {
    EmitFrame frame;
    frame.outer = mFrames;
    frame.current = mCallbacks.begin();
    mFrames = &frame;
    while (frame.current != mCallbacks.end()) {
      Callback<F>* cb = *frame.current;
      frame.advanced = false;
      if (cb->delegate.function) {
        cb->delegate.function(cb->delegate.context, static_cast<Args>(args)...);
        if (frame.signalGone) return;  // the signal was destroyed by the handler
      }
      // The successor is read after the call; an erase of the current entry already moved on.
      if (!frame.advanced) ++frame.current;
    }
    mFrames = frame.outer;
  }

  void operator()(Args... args) { emit(static_cast<Args>(args)...); }

  std::size_t size() const { return mCallbacks.size(); }
  bool empty() const { return mCallbacks.empty(); }
  bool isConnected(const Callback<F>& callback) const {
    return std::find(mCallbacks.begin(), mCallbacks.end(), &callback) != mCallbacks.end();
  }
  // Connected callbacks in call order (for inspection).
  std::vector<const Callback<F>*> callbacks() const { return {mCallbacks.begin(), mCallbacks.end()}; }

private:
  friend class Callback<F>;

  struct EmitFrame {
    typename List::iterator current;
    EmitFrame* outer = nullptr;
    bool advanced = false;
    bool signalGone = false;
  };

  // Called from the callback's side when it goes away or disconnects everything.
  void eraseEntry(Callback<F>& callback) {
    auto it = std::find(mCallbacks.begin(), mCallbacks.end(), &callback);
    if (it != mCallbacks.end()) erase(it);
  }

  void erase(typename List::iterator it) {
    // Running emissions whose cursor sits on this entry step past it before it is freed.
    for (EmitFrame* f = mFrames; f; f = f->outer) {
      if (f->current == it) {
        ++f->current;
        f->advanced = true;
      }
    }
    mCallbacks.erase(it);
  }

  List mCallbacks;
  EmitFrame* mFrames = nullptr;
};

}  // namespace Quill::QuillBase
