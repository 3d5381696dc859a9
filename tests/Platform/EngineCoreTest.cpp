// Callbacks, timers, console actions and the log of the engine layer.
#include "Platform/engine/Utf8.h"
#include "Platform/engine/Vision.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Handler appends its name to a shared log each time it is called, then runs its optional action,
// so a test can read the call order and change the registration from inside a call.
struct Handler : IVisCallbackHandler_cl {
  // Points at the test's own vector, which must outlive the handler.
  std::vector<std::string>* log;
  std::string name;
  int64_t key;
  std::function<void()> action;
  Handler(std::vector<std::string>& l, std::string n, int64_t k = 0) : log(&l), name(std::move(n)), key(k) {}
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    log->push_back(name);
    if (action) action();
  }
  // The key returned here orders the calls; in these tests lower keys run first, as b at -5 runs
  // before a and c at 0.
  int64_t GetCallbackSortingKey(VCallback*) override { return key; }
};

}  // namespace

// Keys are a = 0, b = -5, c = 0, so b runs first. a and c tie at 0 and keep their registration
// order. The second registration of a adds nothing, so a is logged once.
TEST(EngineCallback, CallsBySortingKeyThenRegistrationAndIgnoresDuplicates) {
  std::vector<std::string> log;
  VCallback callback;
  Handler a(log, "a"), b(log, "b", -5), c(log, "c");
  callback.RegisterCallback(&a);
  callback.RegisterCallback(&b);
  callback.RegisterCallback(&c);
  callback.RegisterCallback(&a);
  callback.TriggerCallbacks();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

// Inside the first trigger, second is dropped before its turn, so only "first" is logged. late
// sorts in front with key -10 but is not called in the trigger that added it. It runs first in the
// next trigger, which leaves two handlers: first and late.
TEST(EngineCallback, ChangesDuringATriggerApplyFromTheRightPoint) {
  std::vector<std::string> log;
  VCallback callback;
  Handler first(log, "first"), second(log, "second"), late(log, "late", -10);
  // first drops second before its turn and adds a handler that sorts in front of everyone.
  first.action = [&] {
    callback.DeregisterCallback(&second);
    callback.RegisterCallback(&late);
  };
  callback.RegisterCallback(&first);
  callback.RegisterCallback(&second);
  callback.TriggerCallbacks();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  log.clear();
  // Cleared so the second trigger does not deregister and register again; a repeat
  // RegisterCallback of late would be ignored as a duplicate anyway.
  first.action = nullptr;
  callback.TriggerCallbacks();
  EXPECT_EQ(log, (std::vector<std::string>{"late", "first"}));
  EXPECT_EQ(callback.GetCallbackCount(), 2);
}

// The trigger fills the data object's m_pSender with the address of the callback that fired, and
// the probe copies it out.
TEST(EngineCallback, DataNamesTheSender) {
  struct Probe : IVisCallbackHandler_cl {
    VCallback* seen = nullptr;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override { seen = data->m_pSender; }
  } probe;
  Vision::Callbacks.OnVideoChanged.RegisterCallback(&probe);
  Vision::Callbacks.OnVideoChanged.TriggerCallbacks();
  // Deregistered at once because OnVideoChanged is process-wide and would otherwise keep a pointer
  // to this stack-local probe after the test ends.
  Vision::Callbacks.OnVideoChanged.DeregisterCallback(&probe);
  EXPECT_EQ(probe.seen, &Vision::Callbacks.OnVideoChanged);
}

TEST(EngineTimer, FollowsTheFixedStepWithFreezeScaleAndLimit) {
  // Worked cases: "scaled" gives 0.016 * 16 = 0.256. "scale off" ignores the scale of 16.
  // "limited" clamps the 0.5 step to maxStep 0.2 and then scales it by 2 to get 0.4; scaling first
  // would give 1.0, clamped to 0.2. A maxStep of 0 leaves the step unclamped.
  struct Case {
    const char* name;
    bool frozen;
    bool scaling;
    float scale;
    float maxStep;
    double fixedStep;
    float expected;
  } cases[] = {
      {"plain", false, false, 16.0f, 0.0f, 0.016, 0.016f},
      {"frozen", true, true, 16.0f, 0.0f, 0.016, 0.0f},
      {"scaled", false, true, 16.0f, 0.0f, 0.016, 0.256f},
      {"scale off", false, false, 16.0f, 0.0f, 0.016, 0.016f},
      {"limited before scaling", false, true, 2.0f, 0.2f, 0.5, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixed step is set and the clock reset before the timer is built, so GetTime starts at
    // zero and reaches exactly three steps.
    VEngineClock::SetFixedStep(c.fixedStep);
    VEngineClock::Reset();
    VDefaultTimer timer(true);
    timer.Freeze(c.frozen);
    timer.EnableTimeScaling(c.scaling);
    timer.SetTimeScale(c.scale);
    timer.SetMaxTimeDifference(c.maxStep);
    for (int frame = 0; frame < 3; ++frame) {
      VEngineClock::AdvanceFrame();
      timer.Update();
      EXPECT_NEAR(timer.GetTimeDifference(), c.expected, 1e-6);
    }
    // Looser tolerance because three float steps are summed.
    EXPECT_NEAR(timer.GetTime(), 3.0 * c.expected, 1e-5);
  }
  // Puts the fixed step back to 0.0 so tests run later in the process do not inherit the last
  // case's 0.5 step.
  VEngineClock::SetFixedStep(0.0);
}

// SetUITimer(nullptr) makes GetUITimer fall back to the engine's own UI timer, which is a
// different object from the main timer.
TEST(EngineTimer, UiTimerFallsBackToTheEnginesOwn) {
  // A game run earlier in this process keeps its own timer installed; it goes back at the end.
  IVTimer* installed = Vision::GetUITimer();
  Vision::SetUITimer(nullptr);
  IVTimer* engineOwn = Vision::GetUITimer();
  VDefaultTimer custom;
  Vision::SetUITimer(&custom);
  EXPECT_EQ(Vision::GetUITimer(), &custom);
  Vision::SetUITimer(nullptr);
  EXPECT_EQ(Vision::GetUITimer(), engineOwn);
  EXPECT_NE(engineOwn, Vision::GetTimer());
  // If the timer found at the start was the engine's own, nullptr reinstates it; otherwise the
  // game's timer is installed again.
  Vision::SetUITimer(installed == engineOwn ? nullptr : installed);
}

// Arguments split on whitespace, double quotes group words into one argument, and indexes start at
// 1. An integer also reads as a float, but 1.5 is not an int and "7x" is neither. Index 0 and
// index 6 lie outside 1..5 and read as "".
TEST(ConsoleArgs, AreNumberedFromOneAndReadByKind) {
  VArgList args = VArgList::Parse("  500 1.5 \"two words\" text 7x ");
  ASSERT_EQ(args.GetArgCount(), 5);
  EXPECT_TRUE(args.IsInt(1));
  EXPECT_EQ(args.GetInt(1), 500);
  EXPECT_TRUE(args.IsFloat(1));
  EXPECT_FALSE(args.IsInt(2));
  EXPECT_FLOAT_EQ(args.GetFloat(2), 1.5f);
  EXPECT_STREQ(args.GetString(3), "two words");
  EXPECT_FALSE(args.IsInt(3));
  EXPECT_EQ(args.GetInt(4), 0);  // wrong kind reads as 0
  EXPECT_FALSE(args.IsFloat(5));
  EXPECT_STREQ(args.GetString(0), "");  // out of range
  EXPECT_STREQ(args.GetString(6), "");
  EXPECT_EQ(VArgList::Parse("").GetArgCount(), 0);
}

namespace {
// Global because the manager builds the action through the type's factory, so the test holds no
// instance to read from.
std::string gLastArgs;
struct EchoAction : VAction {
  int Do(const VArgList& args) override {
    // With no arguments GetString(1) is out of range and gives "", so a bare "echo" records "0:".
    gLastArgs = std::to_string(args.GetArgCount()) + ":" + args.GetString(1);
    return args.GetArgCount() > 0 ? 1 : 0;
  }
};
}  // namespace

// Actions are found only through modules registered with the manager. Before RegisterModule,
// Execute returns 0 and logs the unknown-command line. "echo hello world" passes two arguments
// after the command name, so gLastArgs becomes "2:hello". After UnregisterModule, the lookup fails
// again.
TEST(ConsoleActions, RunThroughTheirModuleOnlyWhileItIsRegistered) {
  VModule module("TestModule", "test", "test module", nullptr);
  // "echo" is the command typed on the console, and "text" is the help string that GetHelp returns
  // below.
  VActionType type(&module, "EchoAction", "echo", "text", &VActionType::Create<EchoAction>);
  module.RegisterScriptAction(&type);
  VActionManager manager;
  EXPECT_EQ(manager.Execute("echo hello"), 0);  // module not registered yet
  EXPECT_EQ(manager.GetConsoleLines().back(), "Unknown command: echo");
  manager.RegisterModule(&module);
  EXPECT_EQ(manager.Execute("echo hello world"), 1);
  EXPECT_EQ(gLastArgs, "2:hello");
  EXPECT_EQ(manager.Execute("echo"), 0);
  ASSERT_NE(manager.FindAction("echo"), nullptr);
  EXPECT_STREQ(manager.FindAction("echo")->GetHelp(), "text");
  manager.UnregisterModule(&module);
  EXPECT_EQ(manager.FindAction("echo"), nullptr);
}

// A VType adds itself to its module's list when built and removes itself when destroyed. b is
// destroyed at the closing brace, which leaves only a.
TEST(EngineTypes, UnlinkFromTheirModuleWhenDestroyed) {
  VModule module("TestModule", "test", "test module", nullptr);
  VType a(&module, "A", "VTypedObject");
  {
    VType b(&module, "B", "IVObjectComponent");
    ASSERT_EQ(module.GetTypes().size(), 2u);
    // Index 1 because a was built first and sits at index 0.
    EXPECT_STREQ(module.GetTypes()[1]->GetClassName(), "B");
  }
  ASSERT_EQ(module.GetTypes().size(), 1u);
  EXPECT_EQ(module.FindType("B"), nullptr);
  EXPECT_STREQ(module.FindType("A")->GetBaseClassName(), "VTypedObject");
}

// Each level writes one line with its own prefix, and only FatalError raises the count. The count
// is reset before and after so that other tests always see zero.
TEST(EngineLog, WritesEveryLevelToTheLogFileAndCountsFatalErrors) {
  OrvantaTest::TestHome home;
  ASSERT_TRUE(hkvLog::OpenLogFile(home.path() + "test.log"));
  hkvLog::ResetFatalErrors();
  hkvLog::Info("one %d", 1);
  hkvLog::Warning("two");
  hkvLog::Error("three");
  hkvLog::FatalError("four");
  // Closed before reading, so every line is in the file when it is compared.
  hkvLog::CloseLogFile();
  EXPECT_EQ(OrvantaTest::readLines(home.path() + "test.log"),
            (std::vector<std::string>{"Info: one 1", "Warning: two", "Error: three", "Fatal: four"}));
  EXPECT_EQ(hkvLog::FatalErrorCount(), 1);
  hkvLog::ResetFatalErrors();
}

// Whatever bytes a save, a script or a backend put into a log line, the log stays UTF-8: each byte
// that is not part of a whole character becomes U+FFFD, whole characters stay as they are.
TEST(EngineLog, KeepsTheLogUtf8WhateverBytesALineHolds) {
  // R is the replacement character. Each byte that is not part of a whole character yields one R,
  // so each expected output has as many R as the bad sequence has bytes.
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"whole characters", "Kr\xC3\xA4he \xE2\x82\xAC \xF0\x9F\x9A\x80", "Kr\xC3\xA4he \xE2\x82\xAC \xF0\x9F\x9A\x80"},
      {"stray bytes", "Lark\xff\xfe", "Lark" + R + R},
      {"a character cut short", "a\xE2\x82", "a" + R + R},
      {"an overlong slash", "\xC0\xAF/", R + R + "/"},
      {"a surrogate", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
  };
  OrvantaTest::TestHome home;
  ASSERT_TRUE(hkvLog::OpenLogFile(home.path() + "test.log"));
  std::vector<std::string> heard;
  // The listener receives each line as it is written. It must be cleared before `heard` goes out
  // of scope.
  hkvLog::SetListener([&heard](hkvLog::Level, const std::string& line) { heard.push_back(line); });
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VUtf8::Mended(c.in), c.out);
    // IsValid holds exactly when mending changes nothing.
    EXPECT_EQ(VUtf8::IsValid(c.in), c.in == c.out);
    hkvLog::Info("%s", c.in.c_str());
    expected.push_back("Info: " + c.out);
  }
  // A line cut at the log's own length limit may end inside a character.
  hkvLog::Info("%s", (std::string(2046, 'x') + "\xE2\x82\xAC").c_str());
  hkvLog::SetListener(nullptr);
  hkvLog::CloseLogFile();
  // The expected line keeps the 2046 x's and a single R. The cut therefore leaves one byte of the
  // three-byte character, and that byte is mended.
  expected.push_back("Info: " + std::string(2046, 'x') + R);
  EXPECT_EQ(OrvantaTest::readLines(home.path() + "test.log"), expected);
  ASSERT_EQ(heard.size(), expected.size());
  // The listener also gets the mended text, without the "Info: " prefix the file line has.
  EXPECT_EQ(heard.front(), "Kr\xC3\xA4he \xE2\x82\xAC \xF0\x9F\x9A\x80");
}
