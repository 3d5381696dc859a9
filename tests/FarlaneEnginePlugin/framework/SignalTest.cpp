/*
 * Exercises Signal and Callback. A Callback carries a Delegate and a priority and links itself to
 * each signal it is connected to. emit calls the connected, unparked callbacks in descending
 * priority, and by connection order within a priority. Listener binds a Recorder's onValue to its
 * callback, so the shared log shows who was called with which value. Most tests change the list
 * from inside a running callback: they connect, disconnect, park, resume, or destroy a listener or
 * the signal itself. They then check which callbacks the running emission still reaches; the
 * cursor is the place of the callback being called.
 */
#include "framework/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Quill::QuillBase::Callback;
using Quill::QuillBase::Delegate;
using Quill::QuillBase::Signal;

namespace {

using IntSignal = Signal<void (*)(int)>;
using IntCallback = Callback<void (*)(int)>;

// Appends "name:value" to the log it points at; log must be set before onValue runs.
struct Recorder {
  std::vector<std::string>* log = nullptr;
  std::string name;
  void onValue(int v) { log->push_back(name + ":" + std::to_string(v)); }
};

// The Recorder lives inside the Listener, so the bound pointer stays valid exactly as long as the
// callback that calls it.
struct Listener {
  Recorder recorder;
  IntCallback callback;
  Listener(std::vector<std::string>& log, std::string name, std::int8_t priority)
      : recorder{&log, std::move(name)}, callback(priority) {
    // Binds after recorder is built; members are constructed in declaration order, recorder first.
    callback.bind<&Recorder::onValue>(&recorder);
  }
};

}  // namespace

// Priorities 2, 2, 0, 0, -1: equal priorities keep connection order, so b comes before e and a
// before c.
TEST(Signal, CallsInDescendingPriorityThenConnectionOrder) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener a(log, "a0", 0), b(log, "b2", 2), c(log, "c0", 0), d(log, "d-1", -1), e(log, "e2", 2);
  for (Listener* l : {&a, &b, &c, &d, &e}) ASSERT_TRUE(signal.connect(l->callback));
  signal.emit(7);
  EXPECT_EQ(log, (std::vector<std::string>{"b2:7", "e2:7", "a0:7", "c0:7", "d-1:7"}));
}

// Connecting from the callback's side counts as the same link and is refused, so the callback
// keeps one connection and is called once.
TEST(Signal, RefusesDuplicatesFromEitherSide) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener a(log, "a", 0);
  EXPECT_TRUE(signal.connect(a.callback));
  EXPECT_FALSE(signal.connect(a.callback));
  EXPECT_FALSE(a.callback.connect(signal));
  signal.emit(1);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(a.callback.connectionCount(), 1u);
}

// Duplicates are judged by callback object, not by bound target, so two callbacks on the same
// member and object both stay.
TEST(Signal, TwoCallbacksOnTheSameMemberAreBothCalled) {
  std::vector<std::string> log;
  Recorder r{&log, "r"};
  IntCallback one, two;
  one.bind<&Recorder::onValue>(&r);
  two.bind<&Recorder::onValue>(&r);
  IntSignal signal;
  EXPECT_TRUE(signal.connect(one));
  EXPECT_TRUE(signal.connect(two));
  signal.emit(3);
  EXPECT_EQ(log.size(), 2u);
}

// connector (priority 1) connects low (0) and high (5). high lands ahead of connector, behind the
// cursor, so emit(1) reaches only low. In emit(2) connector's connects are refused as duplicates,
// and the full list runs as high, connector, low.
TEST(Signal, ConnectDuringEmissionReachesOnlyCallbacksBehindTheCursor) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener low(log, "low", 0), high(log, "high", 5);
  IntCallback connector(1);
  struct Ctx {
    IntSignal* s;
    Listener* low;
    Listener* high;
  } ctx{&signal, &low, &high};
  // A captureless lambda taking the context pointer first stands in for a bound member.
  connector.delegate = Delegate<void (*)(int)>(
      [](void* c, int) {
        auto* x = static_cast<Ctx*>(c);
        x->s->connect(x->low->callback);
        x->s->connect(x->high->callback);
      },
      &ctx);
  signal.connect(connector);
  signal.emit(1);
  EXPECT_EQ(log, (std::vector<std::string>{"low:1"}));
  log.clear();
  signal.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"high:2", "low:2"}));
}

// killer (priority 1) runs first and destroys victim's Listener, and with it victim's callback.
// The emission goes on to after, and the signal is left with killer and after, 2 entries.
TEST(Signal, DisconnectOrDestroyDuringEmissionIsSafe) {
  std::vector<std::string> log;
  IntSignal signal;
  auto victim = std::make_unique<Listener>(log, "victim", 0);
  Listener after(log, "after", -1);
  IntCallback killer(1);
  struct Ctx {
    std::unique_ptr<Listener>* victim;
  } ctx{&victim};
  killer.delegate = Delegate<void (*)(int)>([](void* c, int) { static_cast<Ctx*>(c)->victim->reset(); }, &ctx);
  signal.connect(killer);
  signal.connect(victim->callback);
  signal.connect(after.callback);
  signal.emit(4);
  EXPECT_EQ(log, (std::vector<std::string>{"after:4"}));
  EXPECT_EQ(signal.size(), 2u);
}

TEST(Signal, CallbackThatDisconnectsItselfKeepsTheRestInOrder) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener first(log, "first", 0), last(log, "last", 0);
  IntCallback self(0);
  struct Ctx {
    IntSignal* s;
    IntCallback* self;
  } ctx{&signal, &self};
  self.delegate = Delegate<void (*)(int)>(
      [](void* c, int) {
        auto* x = static_cast<Ctx*>(c);
        // Removing the callback at the cursor must not skip last, the next one.
        x->s->disconnect(*x->self);
      },
      &ctx);
  signal.connect(first.callback);
  signal.connect(self);
  signal.connect(last.callback);
  signal.emit(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first:1", "last:1"}));
  EXPECT_FALSE(signal.isConnected(self));
}

// Entries removed or added before the running callback, by it or by an emission nested in it,
// leave every later callback called once, in order, in every running emission.
TEST(Signal, ChangesBeforeTheCursorLeaveEveryLaterCallbackCalledOnce) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener first(log, "first", 0), second(log, "second", 0), late(log, "late", 9), third(log, "third", 0),
      fourth(log, "fourth", 0);
  IntCallback middle(0);
  struct Ctx {
    IntSignal* s;
    Listener* first;
    Listener* second;
    Listener* late;
    std::vector<std::string>* log;
  } ctx{&signal, &first, &second, &late, &log};
  middle.delegate = Delegate<void (*)(int)>(
      [](void* c, int v) {
        auto* x = static_cast<Ctx*>(c);
        x->log->push_back("middle:" + std::to_string(v));
        // Only the outer emission changes the list; the nested emit(2) call of middle just logs.
        if (v != 1) return;
        x->s->disconnect(x->first->callback);
        x->s->connect(x->late->callback);  // goes to the front: not reached by this emission
        x->s->emit(2);                      // nested: runs the whole list as it stands now
        x->s->disconnect(x->second->callback);
      },
      &ctx);
  // All priority 0, so the list runs first, second, middle, third, fourth. In emit(1) middle drops
  // first, puts late (9) at the front, emits 2 over late, second, middle, third, fourth, then
  // drops second. The outer emission resumes with third and fourth, and emit(3) runs late, middle,
  // third, fourth.
  for (IntCallback* cb : {&first.callback, &second.callback, &middle, &third.callback, &fourth.callback})
    signal.connect(*cb);
  signal.emit(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first:1", "second:1", "middle:1", "late:2", "second:2", "middle:2",
                                           "third:2", "fourth:2", "third:1", "fourth:1"}));
  log.clear();
  signal.emit(3);
  EXPECT_EQ(log, (std::vector<std::string>{"late:3", "middle:3", "third:3", "fourth:3"}));
}

TEST(Signal, HandlerMayDestroyTheSignal) {
  std::vector<std::string> log;
  auto signal = std::make_unique<IntSignal>();
  // destroyer (priority 1) runs first and resets the signal inside emit. later is never called,
  // and both callbacks end with no connection.
  IntCallback destroyer(1);
  Listener later(log, "later", 0);
  destroyer.delegate =
      Delegate<void (*)(int)>([](void* c, int) { static_cast<std::unique_ptr<IntSignal>*>(c)->reset(); }, &signal);
  signal->connect(destroyer);
  signal->connect(later.callback);
  signal->emit(1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(destroyer.connectionCount(), 0u);
  EXPECT_EQ(later.callback.connectionCount(), 0u);
}

TEST(Signal, EitherSideMayBeDestroyedFirst) {
  std::vector<std::string> log;
  IntSignal kept;
  {
    Listener gone(log, "gone", 0);
    kept.connect(gone.callback);
  }
  kept.emit(1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(kept.empty());

  Listener survivor(log, "survivor", 0);
  {
    IntSignal temporary;
    temporary.connect(survivor.callback);
    EXPECT_EQ(survivor.callback.connectionCount(), 1u);
  }
  EXPECT_EQ(survivor.callback.connectionCount(), 0u);
}

TEST(Signal, DisconnectAllLeavesCallbacksReconnectable) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener a(log, "a", 0);
  signal.connect(a.callback);
  signal.emit(1);
  // disconnectAll also unlinks on the callback's side, so a later connect succeeds.
  signal.disconnectAll();
  EXPECT_EQ(a.callback.connectionCount(), 0u);
  EXPECT_FALSE(signal.disconnect(a.callback));
  EXPECT_TRUE(signal.connect(a.callback));
  signal.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2"}));
}

TEST(Signal, EmptyDelegateIsSkipped) {
  IntSignal signal;
  IntCallback empty;
  // A callback with no bound delegate stays connected, and emit passes over it.
  signal.connect(empty);
  signal.emit(1);
  EXPECT_TRUE(signal.isConnected(empty));
}

TEST(Signal, LinkThenInsertIsATwoStepConnect) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener a(log, "a", 0);
  // link records the signal on the callback only, and refuses a second time; insertByPriority then
  // puts the entry in the list, and together they act like connect.
  EXPECT_TRUE(a.callback.link(signal));
  EXPECT_FALSE(a.callback.link(signal));
  signal.insertByPriority(a.callback);
  signal.emit(9);
  EXPECT_EQ(log, (std::vector<std::string>{"a:9"}));
  EXPECT_TRUE(signal.disconnect(a.callback));
  EXPECT_EQ(a.callback.connectionCount(), 0u);
}

// A parked callback is skipped until resumed, and comes back where it stood: behind what was
// connected before it and ahead of what was connected after, by priority first; a callback
// disconnected meanwhile and connected again counts as new.
TEST(Signal, AResumedCallbackTakesBackItsPlace) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener a(log, "a0", 0), b(log, "b0", 0), c(log, "c2", 2), d(log, "d0", 0), e(log, "e0", 0), f(log, "f2", 2);
  // The list runs c2, a0, b0, d0; with b and c parked, emit(1) reaches a0 and d0.
  for (Listener* l : {&a, &b, &c, &d}) ASSERT_TRUE(signal.connect(l->callback));
  ASSERT_TRUE(signal.park(b.callback));
  ASSERT_TRUE(signal.park(c.callback));
  EXPECT_FALSE(signal.park(b.callback));
  EXPECT_TRUE(signal.isParked(b.callback));
  EXPECT_FALSE(signal.isConnected(b.callback));
  EXPECT_TRUE(b.callback.isLinked(signal)) << "still connected, only not called";
  EXPECT_FALSE(signal.connect(b.callback)) << "no second entry";
  signal.emit(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a0:1", "d0:1"}));

  signal.disconnect(a.callback);
  // a reconnected counts as new and goes behind d0; e0 and f2 follow. Resumed, c2 sits before f2
  // and b0 before d0, giving c2, f2, b0, d0, a0, e0.
  ASSERT_TRUE(signal.connect(a.callback));
  for (Listener* l : {&e, &f}) ASSERT_TRUE(signal.connect(l->callback));
  EXPECT_TRUE(signal.resume(b.callback));
  EXPECT_TRUE(signal.resume(c.callback));
  EXPECT_FALSE(signal.resume(c.callback));
  log.clear();
  signal.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"c2:2", "f2:2", "b0:2", "d0:2", "a0:2", "e0:2"}));
}

TEST(Signal, AParkedCallbackMayBeDisconnectedOrDestroyedFromEitherSide) {
  std::vector<std::string> log;
  auto signal = std::make_unique<IntSignal>();
  Listener kept(log, "kept", 0), dropped(log, "dropped", 0);
  auto gone = std::make_unique<Listener>(log, "gone", 0);
  for (Listener* l : {&kept, &dropped, gone.get()}) ASSERT_TRUE(signal->connect(l->callback));
  for (Listener* l : {&kept, &dropped, gone.get()}) ASSERT_TRUE(signal->park(l->callback));
  // Disconnecting a parked callback drops it altogether, so resume finds nothing.
  EXPECT_TRUE(signal->disconnect(dropped.callback));
  EXPECT_EQ(dropped.callback.connectionCount(), 0u);
  EXPECT_FALSE(signal->resume(dropped.callback));
  // Destroying a parked callback leaves the signal with nothing to call for it.
  gone.reset();
  EXPECT_TRUE(signal->resume(kept.callback));
  signal->emit(3);
  EXPECT_EQ(log, (std::vector<std::string>{"kept:3"}));
  ASSERT_TRUE(signal->park(kept.callback));
  EXPECT_TRUE(kept.callback.isParked());
  signal.reset();
  EXPECT_EQ(kept.callback.connectionCount(), 0u) << "the signal's end unlinks its parked callbacks too";
  EXPECT_FALSE(kept.callback.isParked()) << "an owner's wake must not reach for the signal that went";
}

// Parking the callback being called, from inside it, and resuming it in the same handler: the
// emission goes on with the next callback and does not call it twice.
TEST(Signal, ACallbackMayParkAndResumeItselfWhileCalled) {
  // In emit(1) self parks and resumes itself and is still called once. In emit(2) it only parks,
  // so emit(3) passes over it.
  std::vector<std::string> log;
  IntSignal signal;
  Listener a(log, "a", 0), c(log, "c", 0);
  struct Self {
    IntSignal* signal;
    IntCallback callback;
    std::vector<std::string>* log;
    void onValue(int v) {
      log->push_back("self:" + std::to_string(v));
      signal->park(callback);
      if (v == 1) signal->resume(callback);
    }
  } self{&signal, IntCallback(), &log};
  self.callback.bind<&Self::onValue>(&self);
  for (IntCallback* cb : {&a.callback, &self.callback, &c.callback}) ASSERT_TRUE(signal.connect(*cb));
  signal.emit(1);
  signal.emit(2);
  signal.emit(3);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "self:1", "c:1", "a:2", "self:2", "c:2", "a:3", "c:3"}));
}

// Resumed during an emission, a callback is called in it when its place is still ahead, also
// when the callback calling resume has just parked itself (its place was the cursor's).
TEST(Signal, AResumedCallbackWhosePlaceIsAheadIsCalledInTheSameEmission) {
  std::vector<std::string> log;
  IntSignal signal;
  Listener before(log, "before", 0), after(log, "after", 0), last(log, "last", 0);
  struct Waker {
    IntSignal* signal;
    IntCallback callback;
    std::vector<IntCallback*> wake;
    std::vector<std::string>* log;
    void onValue(int v) {
      log->push_back("waker:" + std::to_string(v));
      signal->park(callback);
      for (IntCallback* c : wake) signal->resume(*c);
    }
  } waker{&signal, IntCallback(), {&before.callback, &after.callback}, &log};
  waker.callback.bind<&Waker::onValue>(&waker);
  for (IntCallback* cb : {&before.callback, &waker.callback, &after.callback, &last.callback})
    ASSERT_TRUE(signal.connect(*cb));
  for (Listener* l : {&before, &after}) ASSERT_TRUE(signal.park(l->callback));
  // size counts only unparked entries: of four connected, waker and last remain.
  EXPECT_EQ(signal.size(), 2u);
  signal.emit(1);
  EXPECT_EQ(log, (std::vector<std::string>{"waker:1", "after:1", "last:1"})) << "the one behind is not reached";
  log.clear();
  signal.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"before:2", "after:2", "last:2"}));
}
