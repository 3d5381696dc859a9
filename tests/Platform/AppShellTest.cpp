// The application shell's lifecycle, the frame loop and the plug-in manager.
#include "Platform/engine/Vision.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include <filesystem>
#include <string>
#include <vector>

using OrvantaTest::TestHome;
using OrvantaTest::writeFile;

namespace {

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Spins instead of sleeping: a sleep would not move this thread's CPU clock, and spinning for ms
// of CPU time also takes at least ms of wall time, so the frame cannot come out shorter than ms by
// either measure.
void spendThreadCpu(double ms) {
  const double until = threadCpuMs() + ms;
  while (threadCpuMs() < until) {
  }
}

// Logs each lifecycle hook and each engine callback into calls in the order they arrive, so a test
// can compare the whole sequence at once.
struct RecordingApp : VAppImpl, IVisCallbackHandler_cl {
  std::vector<std::string> calls;
  bool failPlugins = false;
  // Zero leaves the stop to the shell's own frame limit; otherwise run() ends the loop at this
  // frame count.
  int stopAfterFrames = 0;
  // The UI timer's difference as seen at each frame's start, which the fixed step should make
  // constant.
  std::vector<float> frameTimes;
  // This frame spends busyMs of the thread's CPU time.
  unsigned busyFrame = 0;
  double busyMs = 0.0;

  RecordingApp() {
    Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
    Vision::Callbacks.OnAfterSceneLoaded.RegisterCallback(this);
    Vision::Callbacks.OnAfterSceneUnloaded.RegisterCallback(this);
    Vision::Callbacks.OnVideoInitialized.RegisterCallback(this);
  }
  // The engine's callback lists outlive each app, so it must take itself off all four before it is
  // destroyed.
  ~RecordingApp() override {
    for (VCallback* cb : {&Vision::Callbacks.OnUpdateSceneBegin, &Vision::Callbacks.OnAfterSceneLoaded,
                          &Vision::Callbacks.OnAfterSceneUnloaded, &Vision::Callbacks.OnVideoInitialized})
      cb->DeregisterCallback(this);
  }
  // Tells the senders apart by address; the last branch stands for the video callback only because
  // the constructor registers just these four.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    if (data->m_pSender == &Vision::Callbacks.OnUpdateSceneBegin) {
      calls.push_back("frame " + std::to_string(Vision::GetFrameCount()));
      frameTimes.push_back(Vision::GetUITimer()->GetTimeDifference());
      // Frames are counted from 1, so the default busyFrame of 0 never spends anything.
      if (Vision::GetFrameCount() == busyFrame) spendThreadCpu(busyMs);
    } else if (data->m_pSender == &Vision::Callbacks.OnAfterSceneLoaded) {
      calls.push_back("callback scene loaded");
    } else if (data->m_pSender == &Vision::Callbacks.OnAfterSceneUnloaded) {
      calls.push_back("callback scene unloaded");
    } else {
      calls.push_back("callback video initialised");
    }
  }
  void setupConfig(VisAppConfig& config) override {
    calls.push_back(std::string("setupConfig ") + GetLanguage());
  }
  void loadPlugins() override {
    calls.push_back("loadPlugins");
    // A fatal error raised here makes the shell skip the start and return 1, as the plug-in
    // failure test expects.
    if (failPlugins) hkvLog::FatalError("Could not load Missing.vPlugin(D)");
  }
  void onInitFailed() override { calls.push_back("onInitFailed"); }
  void init() override { calls.push_back("init"); }
  bool loadStartScene() override {
    calls.push_back("loadStartScene");
    // The scene's load result is passed on, so a missing scene file makes this return false.
    return LoadScene(VisAppLoadSettings("scenes/test.vscene"));
  }
  void afterSceneLoaded(bool success) override { calls.push_back(std::string("afterSceneLoaded ") + (success ? "1" : "0")); }
  // With stopAfterFrames 3 this returns true while 0, 1 or 2 frames have run and false once 3
  // have, so exactly three frames run.
  bool run() override { return stopAfterFrames == 0 || static_cast<int>(Vision::GetFrameCount()) < stopAfterFrames; }
  void deInit() override { calls.push_back("deInit"); }
  void EngineDeInit() override {
    calls.push_back("EngineDeInit");
    // The base shut-down is still needed: it unloads the scene, which is why "callback scene
    // unloaded" comes after this entry.
    VAppImpl::EngineDeInit();
  }
};

// A fixed step of 0.025 makes every frame's time difference exactly 0.025, and the language "de"
// shows up in the first log entry.
struct AppShellFixture : ::testing::Test {
  TestHome home;
  VAppStartup startup;
  void SetUp() override {
    writeFile(home.path() + "data/scenes/test.vscene", "vscene 1\nname test\n");
    startup.dataDirectory = home.path() + "data";
    startup.outputDirectory = home.path();
    startup.fixedStep = 0.025;
    startup.language = "de";
    // Fatal errors and the quit request are process-wide, so one left over from an earlier test
    // would end this run early.
    hkvLog::ResetFatalErrors();
    VAppWin::ResetQuitRequest();
    // The shell starts the engine's video itself; one an earlier test left running would keep it
    // from raising its start callback.
    videoWasUp = Vision::Video.IsInitialized();
    Vision::Video.DeInit();
  }
  void TearDown() override {
    hkvLog::ResetFatalErrors();
    Vision::Video.DeInit();
    // Puts the video back the way the earlier test had it.
    if (videoWasUp) Vision::Video.Init();
  }
  bool videoWasUp = false;
  // The shell is reference-counted: the AddRef keeps it alive through PlatformInit, Run and
  // PlatformDeInit, and the Release ends it. Run's exit code is returned.
  int runApp(RecordingApp& app) {
    VAppWin* shell = new VAppWin(startup);
    shell->AddRef();
    shell->PlatformInit();
    int result = shell->Run(&app);
    shell->PlatformDeInit();
    shell->Release();
    return result;
  }
};

TEST_F(AppShellFixture, RunsTheApplicationThroughItsLifecycleInOrder) {
  startup.maxFrames = 2;
  RecordingApp app;
  EXPECT_EQ(runApp(app), 0);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"setupConfig de", "loadPlugins", "callback video initialised", "init",
                                                 "loadStartScene", "callback scene loaded", "afterSceneLoaded 1",
                                                 "frame 1", "frame 2", "deInit", "EngineDeInit",
                                                 "callback scene unloaded"}));
  EXPECT_EQ(app.frameTimes, (std::vector<float>{0.025f, 0.025f}));
  // Shut-down unloads the scene, so none is current afterwards.
  EXPECT_EQ(Vision::GetCurrentScene(), nullptr);
  // The shell's end leaves the engine as before its start, for the next run in this process.
  EXPECT_TRUE(Vision::File.GetSearchPaths().empty());
  EXPECT_EQ(Vision::File.GetOutputDirectory(), "");
  EXPECT_EQ(VEngineClock::GetFixedStep(), 0.0);
}

// A slow frame after the start shows in the frame costs only when the run asked to measure them,
// and a run starts its figures afresh.
TEST_F(AppShellFixture, FrameCostsAreMeasuredOnlyWhenAsked) {
  // The slow frame falls five frames inside the range that frame costs cover, and maxFrames runs
  // three past it so the loop reaches it.
  const unsigned slow = VFrameCosts::FrameCostFromFrame + 5;
  startup.maxFrames = static_cast<int>(slow) + 3;
  for (const bool measured : {true, false}) {
    SCOPED_TRACE(measured ? "measured" : "not measured");
    startup.measureFrameCosts = measured;
    RecordingApp app;
    app.busyFrame = slow;
    // Two and a half times the slow-frame threshold keeps the spent frame above it even if timing
    // is rough.
    app.busyMs = 2.5 * VFrameCosts::SlowFrameMs;
    ASSERT_EQ(runApp(app), 0);
    const VFrameCosts& costs = VisionFrameCosts();
    if (measured) {
      // A busy machine may make another frame slow too; the spent frame must be among them.
      EXPECT_GE(costs.longestMs, app.busyMs);
      ASSERT_GE(costs.slowFrames, 1u);
      // Only the first ListedSlowFrames slow frames carry details, so the search stops at
      // whichever is smaller.
      const unsigned listed = std::min<unsigned>(costs.slowFrames, VFrameCosts::ListedSlowFrames);
      const auto at = std::find(costs.listedFrames, costs.listedFrames + listed, slow);
      ASSERT_NE(at, costs.listedFrames + listed);
      EXPECT_GE(costs.listedMs[at - costs.listedFrames], app.busyMs);
    } else {
      EXPECT_EQ(costs.longestFrame, 0u);
      EXPECT_EQ(costs.longestMs, 0.0);
      EXPECT_EQ(costs.slowFrames, 0u);
    }
  }
}

TEST_F(AppShellFixture, FatalErrorWhileLoadingPluginsSkipsStartButShutsDown) {
  startup.maxFrames = 5;
  RecordingApp app;
  app.failPlugins = true;
  EXPECT_EQ(runApp(app), 1);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"setupConfig de", "loadPlugins", "onInitFailed", "deInit",
                                                 "EngineDeInit"}));
}

// Without its start scene the game has nothing to run: no frame runs, shut-down still does, and the
// exit code says it failed.
TEST_F(AppShellFixture, MissingStartSceneEndsTheRunWithFailure) {
  // Removes the scene that SetUp wrote, so LoadScene fails.
  std::filesystem::remove(home.path() + "data/scenes/test.vscene");
  startup.maxFrames = 1;
  RecordingApp app;
  EXPECT_EQ(runApp(app), 1);
  // Which engine callbacks come before depends on what earlier runs in this process set up.
  const auto load = std::find(app.calls.begin(), app.calls.end(), "loadStartScene");
  ASSERT_TRUE(load != app.calls.end() && load + 1 != app.calls.end());
  EXPECT_EQ(*(load + 1), "afterSceneLoaded 0");
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "frame 1"), 0);
  // A run that never reaches its loop ends with a frame count of 0.
  EXPECT_EQ(Vision::GetFrameCount(), 0u);
}

TEST_F(AppShellFixture, StopsWhenTheApplicationOrAQuitRequestSaysSo) {
  RecordingApp app;
  app.stopAfterFrames = 3;
  EXPECT_EQ(runApp(app), 0);
  EXPECT_EQ(Vision::GetFrameCount(), 3u);

  VAppWin::RequestQuit();  // e.g. SIGTERM before the loop: no frame runs, shut-down still does
  RecordingApp quitting;
  EXPECT_EQ(runApp(quitting), 0);
  // The pending quit is seen before the first frame, yet the shut-down still unloads the scene as
  // the last callback.
  EXPECT_EQ(Vision::GetFrameCount(), 0u);
  EXPECT_EQ(quitting.calls.back(), "callback scene unloaded");
  VAppWin::ResetQuitRequest();
}

TEST_F(AppShellFixture, ReloadingASceneUnloadsTheOldOneFirst) {
  startup.maxFrames = 1;
  // Loads the scene again from inside afterSceneLoaded. The size guard ends the chain: the log
  // holds 7 entries after the first load and 10 after the second, and both reload; it holds 13
  // after the third, which does not.
  struct ReloadingApp : RecordingApp {
    void afterSceneLoaded(bool success) override {
      RecordingApp::afterSceneLoaded(success);
      if (calls.size() < 12) LoadScene(VisAppLoadSettings("scenes/test.vscene"));
    }
  } app;
  runApp(app);
  EXPECT_EQ(std::vector<std::string>(app.calls.begin() + 5, app.calls.begin() + 10),
            (std::vector<std::string>{"callback scene loaded", "afterSceneLoaded 1", "callback scene unloaded",
                                      "callback scene loaded", "afterSceneLoaded 1"}));
}

TEST(VideoStandIn, FixedModesAndChangeCallback) {
  VVideo video;
  // Before Init the resolution is 0 and no mode can be set.
  EXPECT_EQ(video.GetXRes(), 0);
  EXPECT_FALSE(video.SetMode(0));
  int changes = 0;
  struct Counter : IVisCallbackHandler_cl {
    int* n;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++*n; }
  } counter;
  counter.n = &changes;
  Vision::Callbacks.OnVideoChanged.RegisterCallback(&counter);
  video.Init();
  EXPECT_EQ(video.GetXRes(), 1280);
  EXPECT_EQ(video.GetYRes(), 720);
  EXPECT_TRUE(video.SetMode(3));
  // A mode equal to the mode count is out of range and is refused.
  EXPECT_FALSE(video.SetMode(static_cast<int>(VVideo::GetModes().size())));
  Vision::Callbacks.OnVideoChanged.DeregisterCallback(&counter);
  EXPECT_EQ(video.GetXRes(), 1920);
  // Only the successful SetMode raises OnVideoChanged; Init does not, and the refused call does
  // not either.
  EXPECT_EQ(changes, 1);
}

namespace {
struct CountingPlugin : IVisPlugin_cl {
  std::vector<std::string>* log;
  const char* name;
  void OnInit() override { log->push_back(std::string("init ") + name); }
  void OnDeInit() override { log->push_back(std::string("deinit ") + name); }
  const char* GetName() override { return name; }
};
}  // namespace

TEST(PluginManager, LoadsOnceByNameAndDeInitialisesInReverse) {
  std::vector<std::string> log;
  // The objects are static because the built-in registry keeps their addresses past this test;
  // assigning fresh values clears what a repeated run left in them.
  static CountingPlugin first, second;
  first = CountingPlugin();
  second = CountingPlugin();
  first.log = second.log = &log;
  first.name = "TestFirst";
  second.name = "TestSecond";
  VPluginManager::RegisterBuiltInPlugin("TestFirst", &first);
  VPluginManager::RegisterBuiltInPlugin("TestSecond", &second);
  VPluginManager plugins;
  EXPECT_TRUE(plugins.LoadEnginePlugin("TestFirst"));
  EXPECT_TRUE(plugins.LoadEnginePlugin("TestSecond"));
  // Loading a name that is already loaded succeeds without a second OnInit, as the log shows.
  EXPECT_TRUE(plugins.LoadEnginePlugin("TestFirst"));
  EXPECT_FALSE(plugins.LoadEnginePlugin("NoSuchPlugin"));
  EXPECT_FALSE(plugins.LoadEnginePlugin(""));
  // Plug-ins are deinitialised in the reverse of their load order.
  plugins.UnloadAllEnginePlugins();
  EXPECT_EQ(log, (std::vector<std::string>{"init TestFirst", "init TestSecond", "deinit TestSecond", "deinit TestFirst"}));
}

TEST(PluginManager, LoadsTheGamePluginFromTheProgramFolder) {
  VPluginManager plugins;
  // By default plug-ins are looked up in the program's own folder, with a trailing slash.
  EXPECT_EQ(plugins.GetPluginDirectory(), std::string(ORVANTA_BIN_DIR) + "/");
  ASSERT_TRUE(plugins.LoadEnginePlugin("OrvantaEnginePlugin"));
  EXPECT_EQ(plugins.GetLoadedPluginNames(), (std::vector<std::string>{"OrvantaEnginePlugin"}));
  plugins.UnloadAllEnginePlugins();
  // Once the directory points nowhere the same name fails to load, so this plug-in comes from the
  // folder and not from the built-in registry.
  plugins.SetPluginDirectory("/nonexistent");
  EXPECT_FALSE(plugins.LoadEnginePlugin("OrvantaEnginePlugin"));
}

}  // namespace
