/*
 * Engine globals and the frame loop: timers, modules, video modes, the one current scene and the
 * application shell. VAppWin::Run drives a VAppImpl through setupConfig, loadPlugins, init,
 * loadStartScene, the frame loop, deInit and EngineDeInit. VisionRunFrame advances the clock, the
 * timers, animation, the update callbacks, rendering and input, in that order. LoadScene parses a
 * scene text and swaps it into gScene only on success. Frame costs are reset for each run and are
 * gathered only when asked for.
 */
#include "Platform/engine/Renderer.h"
#include "Platform/engine/ResourceSnapshot.h"
#include "Platform/engine/SceneDump.h"
#include "Platform/engine/Vision.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <ctime>
#include <memory>

namespace Vision {
VisCallbackManager_cl Callbacks;
VPluginManager Plugins;
VisFile_cl File;
VVideo Video;
}  // namespace Vision

namespace {
VDefaultTimer gMainTimer(false);
VDefaultTimer gDefaultUITimer(false);
IVTimer* gUITimer = nullptr;
VThreadManager gThreadManager(2);
VActionManager gActionManager;
std::vector<VModule*> gModules;
VAppImpl* gApplication = nullptr;
unsigned int gFrameCount = 0;
std::unique_ptr<VSceneInfo> gScene;
// RequestQuit sets this flag and may run in a signal handler, hence volatile sig_atomic_t. Run
// never clears it, so ResetQuitRequest is needed before a later run.
volatile std::sig_atomic_t gQuitRequested = 0;

// Does nothing without a scene. Otherwise it drops the scene, removes every game object, and only
// then tells the unload listeners, so they see an empty game.
void unloadScene() {
  if (!gScene) return;
  gScene.reset();
  Vision::Game.RemoveAllObjects();
  Vision::Callbacks.OnAfterSceneUnloaded.TriggerCallbacks();
}
}  // namespace

// ---- globals ----

VDefaultTimer* Vision::GetTimer() { return &gMainTimer; }
IVTimer* Vision::GetUITimer() { return gUITimer ? gUITimer : &gDefaultUITimer; }
void Vision::SetUITimer(IVTimer* timer) { gUITimer = timer; }
VThreadManager* Vision::GetThreadManager() { return &gThreadManager; }
VActionManager* Vision::GetActionManager() { return &gActionManager; }

void Vision::RegisterModule(VModule* module) {
  if (module && !IsModuleRegistered(module)) gModules.push_back(module);
}
void Vision::UnregisterModule(VModule* module) {
  // The action manager forgets the module before the module leaves the list. Removing a module
  // that was never registered leaves the list unchanged.
  gActionManager.UnregisterModule(module);
  gModules.erase(std::remove(gModules.begin(), gModules.end(), module), gModules.end());
}
bool Vision::IsModuleRegistered(const VModule* module) {
  return std::find(gModules.begin(), gModules.end(), module) != gModules.end();
}

void Vision::SetApplication(VAppImpl* app) { gApplication = app; }
VAppImpl* Vision::GetApplication() { return gApplication; }
unsigned int Vision::GetFrameCount() { return gFrameCount; }
const VSceneInfo* Vision::GetCurrentScene() { return gScene.get(); }

// ---- video ----

const std::vector<VVideoMode>& VVideo::GetModes() {
  static const std::vector<VVideoMode> modes = {{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};
  return modes;
}

bool VVideo::SetMode(int index) {
  // Fails before Init and for an index outside the mode table; for example, index 4 selects
  // 2560x1440 and raises OnVideoChanged.
  if (!mInitialized || index < 0 || index >= static_cast<int>(GetModes().size())) return false;
  mWidth = GetModes()[static_cast<size_t>(index)].width;
  mHeight = GetModes()[static_cast<size_t>(index)].height;
  mConfig.width = mWidth;
  mConfig.height = mHeight;
  Vision::Callbacks.OnVideoChanged.TriggerCallbacks();
  return true;
}

void VVideo::Init() {
  if (mInitialized) return;
  mInitialized = true;
  Vision::Callbacks.OnVideoInitialized.TriggerCallbacks();
}

void VVideo::DeInit() { mInitialized = false; }

// ---- scenes ----

bool VSceneLoader::Parse(const std::string& text, const std::string& fileName, VSceneInfo& scene, std::string& error) {
  scene = VSceneInfo{fileName, {}};
  bool header = false, named = false;
  size_t start = 0;
  // The condition start <= size lets a last line without a newline, or an empty text, still be
  // read. The loop ends once a line reaches the end of the text.
  for (int lineNo = 1; start <= text.size(); ++lineNo) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    // Blank lines and lines whose first non-blank character is '#' are skipped but still counted,
    // so error line numbers match the file.
    if (first == std::string::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    line = line.substr(first);
    size_t blank = line.find_first_of(" \t");
    std::string keyword = line.substr(0, blank);
    // Blanks alone after the keyword are no value.
    const size_t valueAt = blank == std::string::npos ? blank : line.find_first_not_of(" \t", blank);
    // The value keeps trailing blanks, so "vscene 1 " fails the header check while "  vscene   1"
    // passes.
    std::string value = valueAt == std::string::npos ? "" : line.substr(valueAt);
    auto fail = [&](const std::string& why) {
      error = fileName + ":" + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (!header) {
      if (keyword != "vscene" || value != "1") return fail("expected \"vscene 1\"");
      header = true;
    } else if (keyword == "name") {
      if (named) return fail("second name line");
      if (value.empty()) return fail("name without a text");
      scene.name = value;
      named = true;
    } else {
      return fail("unknown keyword \"" + keyword + "\"");
    }
    if (end == text.size()) break;
  }
  // Reached for a text holding only blanks and comments; a header with no name line still
  // succeeds.
  if (!header) {
    error = fileName + ": not a scene file (no \"vscene 1\" line)";
    return false;
  }
  return true;
}

// ---- application ----

VAppImpl::VAppImpl() = default;
VAppImpl::~VAppImpl() {
  if (gApplication == this) gApplication = nullptr;
}

void VAppImpl::SetLanguage(const char* code) {
  // At most seven characters are kept and the buffer is always terminated; a null code gives an
  // empty one.
  std::strncpy(m_szLanguage, code ? code : "", sizeof m_szLanguage - 1);
  m_szLanguage[sizeof m_szLanguage - 1] = '\0';
}

bool VAppImpl::LoadScene(const VisAppLoadSettings& settings) {
  bool success = false;
  std::string error;
  IVFileInStream* in = Vision::File.Open(settings.m_sSceneName.c_str(), settings.m_customSearchPaths);
  VSceneInfo scene;
  if (!in) {
    error = "file not found";
  } else if (in->GetSize() > VSceneLoader::MaxSceneBytes) {
    in->Close();
    error = "larger than a scene may be (" + std::to_string(VSceneLoader::MaxSceneBytes) + " bytes)";
  } else {
    std::string text(in->GetSize(), '\0');
    // Read may return fewer bytes than GetSize reported, and the text is cut to what was actually
    // read.
    text.resize(in->Read(text.data(), text.size()));
    in->Close();
    success = VSceneLoader::Parse(text, settings.m_sSceneName, scene, error);
  }
  // The current scene is unloaded only after a successful parse, so a failed load leaves it in
  // place. afterSceneLoaded runs in both cases.
  if (success) {
    unloadScene();
    gScene = std::make_unique<VSceneInfo>(scene);
    hkvLog::Info("Scene loaded: %s", settings.m_sSceneName.c_str());
    Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks();
  } else {
    hkvLog::Error("Scene %s could not be loaded: %s", settings.m_sSceneName.c_str(), error.c_str());
  }
  afterSceneLoaded(success);
  return success;
}

// The order is: the scene (raising the unload callback), then the plug-ins, the worker threads and
// the video. Clearing gUITimer makes GetUITimer fall back to the default timer.
void VAppImpl::EngineDeInit() {
  unloadScene();
  Vision::Plugins.UnloadAllEnginePlugins();
  gThreadManager.Shutdown();
  Vision::Video.DeInit();
  gUITimer = nullptr;
}

// ---- shell and frame loop ----

namespace {

VFrameCosts gFrameCosts;

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void noteFrameCost(double ms) {
  // VisionRunFrame has already counted the frame being measured, so frames numbered 120 and later
  // are recorded.
  if (gFrameCount < VFrameCosts::FrameCostFromFrame) return;
  if (ms > VFrameCosts::SlowFrameMs) {
    // Only the first 64 slow frames are listed, but slowFrames keeps counting past them. A frame
    // that ties the longest keeps the earlier frame's number.
    if (gFrameCosts.slowFrames < VFrameCosts::ListedSlowFrames) {
      gFrameCosts.listedFrames[gFrameCosts.slowFrames] = gFrameCount;
      gFrameCosts.listedMs[gFrameCosts.slowFrames] = ms;
    }
    ++gFrameCosts.slowFrames;
  }
  if (ms > gFrameCosts.longestMs) {
    gFrameCosts.longestMs = ms;
    gFrameCosts.longestFrame = gFrameCount;
  }
}

}  // namespace

const VFrameCosts& VisionFrameCosts() { return gFrameCosts; }

void VisionRunFrame() {
  VEngineClock::AdvanceFrame();
  ++gFrameCount;
  gMainTimer.Update();
  IVTimer* ui = Vision::GetUITimer();
  // A UI timer that is the main timer itself is not updated twice in one frame.
  if (ui != &gMainTimer) ui->Update();
  Vision::Animation.Update(gMainTimer.GetTimeDifference());
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  Vision::Callbacks.OnUpdateSceneFinished.TriggerCallbacks();
  VisRenderer_cl::RenderContexts();
  Vision::Renderer2D.RenderFrame();
  VInputManager::EndFrame();
}

VAppWin::VAppWin(const VAppStartup& startup) : mStartup(startup) {}

void VAppWin::Release() {
  if (--mRefs <= 0) delete this;
}

void VAppWin::PlatformInit() {
  VEngineClock::SetFixedStep(mStartup.fixedStep);
  VEngineClock::Reset();
  if (!mStartup.dataDirectory.empty()) Vision::File.AddSearchPath(mStartup.dataDirectory.c_str());
  Vision::File.SetOutputDirectory(mStartup.outputDirectory);
}

// Undoes what PlatformInit set: a later run in the same process starts from the engine's defaults.
void VAppWin::PlatformDeInit() {
  Vision::File.RemoveAllSearchPaths();
  VFileAccessManager::GetInstance()->ClearRoots();
  Vision::File.SetOutputDirectory("");
  VEngineClock::SetFixedStep(0.0);
}

int VAppWin::Run(VAppImpl* app) {
  Vision::SetApplication(app);
  app->SetLanguage(mStartup.language.c_str());
  gFrameCount = 0;
  // The frame count and the costs restart for each run, so maxFrames and the cost figures count
  // this run only.
  gFrameCosts = VFrameCosts{};
  VisAppConfig config;
  app->setupConfig(config);
  app->loadPlugins();
  // Engine start: a plug-in that failed fatally ends it before anything runs.
  bool started = hkvLog::FatalErrorCount() == 0;
  int result = 0;
  if (!started) {
    // Even a failed start still goes through deInit and EngineDeInit below.
    app->onInitFailed();
    result = 1;
  } else {
    gMainTimer.Init();
    gDefaultUITimer.Init();
    if (gUITimer) gUITimer->Init();
    Vision::Video.Init();
    app->init();
    // Without its start scene the game has nothing to run: end now and say so in the exit code.
    const bool sceneLoaded = app->loadStartScene();
    if (!sceneLoaded) {
      hkvLog::Error("The start scene could not be loaded: shutting down");
      result = 1;
    }
    // Real-time runs are paced like a 60 Hz display instead of spinning a core; fixed-step runs go flat out.
    const auto framePeriod = std::chrono::microseconds(16667);
    auto nextFrame = std::chrono::steady_clock::now();
    // Without a start scene the loop never runs, but the scene dump below is still attempted.
    while (sceneLoaded && !IsQuitRequested() && app->run()) {
      if (mStartup.fixedStep <= 0.0) {
        std::this_thread::sleep_until(nextFrame);
        // The next target is one period later, or now if the sleep ended late. So the target never
        // falls behind the clock, and a slow frame is not followed by a burst of catch-up frames.
        nextFrame = std::max(nextFrame + framePeriod, std::chrono::steady_clock::now());
      } else {
        // A fixed step stands for a reproducible run: background loads and worker tasks (such as a
        // solar system's generation) finish at the frame boundary, however busy the machine is.
        if (!Vision::GetSceneManager()->WaitForScheduledSnapshots(10.0))
          hkvLog::Warning("Resource loads still running after 10 s");
        Vision::GetThreadManager()->WaitForAllThreads();
      }
      if (mStartup.measureFrameCosts) {
        const double before = threadCpuMs();
        VisionRunFrame();
        noteFrameCost(threadCpuMs() - before);
      } else {
        VisionRunFrame();
      }
      // Checked after the frame, so maxFrames 3 ends the loop once the third frame has run.
      if (mStartup.maxFrames > 0 && gFrameCount >= static_cast<unsigned>(mStartup.maxFrames)) break;
    }
    if (IsQuitRequested()) hkvLog::Info("Quit requested, shutting down");
    std::string dumpError;
    if (!mStartup.sceneDumpFile.empty() && !VSceneDump::WriteToFile(mStartup.sceneDumpFile, dumpError))
      hkvLog::Error("Scene dump not written: %s", dumpError.c_str());
  }
  app->deInit();
  app->EngineDeInit();
  Vision::SetApplication(nullptr);
  return result;
}

void VAppWin::RequestQuit() { gQuitRequested = 1; }
bool VAppWin::IsQuitRequested() { return gQuitRequested != 0; }
void VAppWin::ResetQuitRequest() { gQuitRequested = 0; }
