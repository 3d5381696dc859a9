#pragma once
// Signals, callbacks and delegates: how every part of the game announces and hears changes.
//
// A connection is kept on both sides (the signal lists its callbacks, each callback lists its
// signals), so either side may be destroyed first. Emission tolerates handlers that connect,
// disconnect or destroy callbacks, or destroy the signal itself, while it runs. A connected
// callback may be parked: the signal stops calling it (and walking past it) until it is resumed
// at the place it had among the callbacks.

#include <algorithm>
#include <cstdint>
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
  // Parked in a signal it is linked to (a callback parks in one signal at a time). Answered
  // without a search: an owner that parks its callback while idle asks it whenever it gets work.
  bool isParked() const { return parked; }

  Delegate<F> delegate;
  std::int8_t priority = 0;

private:
  friend class Signal<F>;
  // Kept by the signal: set and cleared by its park and resume, cleared when the entry goes.
  bool parked = false;
  void unlink(const Signal<F>& signal) {
    auto it = std::find(signals.begin(), signals.end(), &signal);
    if (it != signals.end()) signals.erase(it);
  }

  std::vector<Signal<F>*> signals;
};

template <class R, class... Args> class Signal<R (*)(Args...)> {
  using F = R (*)(Args...);
  // The order of connection, and whether the callback is parked: a parked one keeps its place and
  // is passed over, so that parking and resuming cost a look for the entry and nothing more.
  struct Entry {
    Callback<F>* callback;
    std::uint64_t order : 63;
    std::uint64_t parked : 1;
  };
  // Side by side rather than in list nodes: an emission reads its entries in one run of memory,
  // and a frame signal with a few dozen callbacks walks them every frame.
  using List = std::vector<Entry>;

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
  void insertByPriority(Callback<F>& callback) { insertInOrder({&callback, mNextOrder++, 0}); }

  bool disconnect(Callback<F>& callback, bool alreadyLinked = false) {
    const std::size_t at = find(callback);
    if (at == mCallbacks.size()) return false;
    erase(at);
    if (!alreadyLinked) callback.unlink(*this);
    return true;
  }

  void disconnectAll() {
    while (!mCallbacks.empty()) {
      mCallbacks.front().callback->unlink(*this);
      erase(0);
    }
  }

  // Stops calling a connected callback, which stays connected; false if it is not called now.
  bool park(Callback<F>& callback) {
    const std::size_t at = find(callback);
    if (at == mCallbacks.size() || mCallbacks[at].parked) return false;
    mCallbacks[at].parked = 1;
    mCallbacks[at].callback->parked = true;
    ++mParkedCount;
    return true;
  }
  // Calls a parked callback again, in the place its connection gave it (a running emission reaches
  // it when that place is still ahead); false if it is not parked.
  bool resume(Callback<F>& callback) {
    const std::size_t at = find(callback);
    if (at == mCallbacks.size() || !mCallbacks[at].parked) return false;
    mCallbacks[at].parked = 0;
    mCallbacks[at].callback->parked = false;
    --mParkedCount;
    return true;
  }
  bool isParked(const Callback<F>& callback) const {
    const std::size_t at = find(callback);
    return at != mCallbacks.size() && mCallbacks[at].parked;
  }

  void emit(Args... args) {
    EmitFrame frame;
    frame.outer = mFrames;
    mFrames = &frame;
    // A handler may connect or disconnect (the list may move), so the cursor is an index that
    // insertions and erasures before it keep pointing at the same entry.
    while (frame.current < mCallbacks.size()) {
      const Entry& entry = mCallbacks[frame.current];
      Callback<F>* cb = entry.callback;
      frame.advanced = false;
      if (!entry.parked && cb->delegate.function) {
        cb->delegate.function(cb->delegate.context, static_cast<Args>(args)...);
        if (frame.signalGone) return;  // the signal was destroyed by the handler
      }
      // The successor is taken after the call; an erase of the current entry already moved on.
      if (!frame.advanced) ++frame.current;
    }
    mFrames = frame.outer;
  }

  void operator()(Args... args) { emit(static_cast<Args>(args)...); }

  // The callbacks called, parked ones aside.
  std::size_t size() const { return mCallbacks.size() - mParkedCount; }
  bool empty() const { return size() == 0; }
  // Connected and not parked.
  bool isConnected(const Callback<F>& callback) const {
    const std::size_t at = find(callback);
    return at != mCallbacks.size() && !mCallbacks[at].parked;
  }
  // Called callbacks in call order (for inspection).
  std::vector<const Callback<F>*> callbacks() const {
    std::vector<const Callback<F>*> list;
    list.reserve(size());
    for (const Entry& e : mCallbacks)
      if (!e.parked) list.push_back(e.callback);
    return list;
  }

private:
  friend class Callback<F>;

  struct EmitFrame {
    std::size_t current = 0;
    EmitFrame* outer = nullptr;
    bool advanced = false;
    bool signalGone = false;
  };

  // Called from the callback's side when it goes away or disconnects everything.
  void eraseEntry(Callback<F>& callback) {
    const std::size_t at = find(callback);
    if (at != mCallbacks.size()) erase(at);
  }

  static auto holding(const Callback<F>& callback) {
    return [&callback](const Entry& e) { return e.callback == &callback; };
  }
  // The callback's index, parked or not, or size() when it is not in the list.
  std::size_t find(const Callback<F>& callback) const {
    return static_cast<std::size_t>(
        std::find_if(mCallbacks.begin(), mCallbacks.end(), holding(callback)) - mCallbacks.begin());
  }
  // Higher priority first, then the order of connection: a new callback lands at the end of its
  // priority.
  void insertInOrder(const Entry& entry) {
    std::size_t pos = mCallbacks.size();
    while (pos > 0) {
      const Entry& prev = mCallbacks[pos - 1];
      const std::int8_t before = prev.callback->priority, own = entry.callback->priority;
      if (own > before || (own == before && entry.order < prev.order)) --pos;
      else break;
    }
    mCallbacks.insert(mCallbacks.begin() + static_cast<std::ptrdiff_t>(pos), entry);
    // Running emissions keep their cursor on the entry it was on: one inserted at or before it
    // is not reached by them, one behind it is.
    for (EmitFrame* f = mFrames; f; f = f->outer)
      if (pos <= f->current) ++f->current;
  }

  void erase(std::size_t at) {
    // Running emissions whose cursor sits on this entry step past it (their cursor now names the
    // successor); those behind it move back with the entries.
    for (EmitFrame* f = mFrames; f; f = f->outer) {
      if (f->current == at) f->advanced = true;
      else if (f->current > at) --f->current;
    }
    if (mCallbacks[at].parked) {
      mCallbacks[at].callback->parked = false;
      --mParkedCount;
    }
    mCallbacks.erase(mCallbacks.begin() + static_cast<std::ptrdiff_t>(at));
  }

  List mCallbacks;
  std::size_t mParkedCount = 0;
  std::uint64_t mNextOrder = 0;
  EmitFrame* mFrames = nullptr;
};

}  // namespace Quill::QuillBase
