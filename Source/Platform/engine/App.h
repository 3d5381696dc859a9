#pragma once
// Application shell: VAppWin runs a VAppImpl through start-up, the frame loop and shut-down.

#include "Platform/engine/Scene.h"

#include <csignal>
#include <string>

struct VisAppConfig {
  unsigned int m_flags = 0;   // first word: the application's answer to configurationWord()
  bool m_bStartupFlag = false;
  std::string m_windowTitle;
};

class VAppImpl {
public:
  VAppImpl();
  virtual ~VAppImpl();

  virtual void setupConfig(VisAppConfig& config) {}
  virtual void loadPlugins() {}
  virtual int GetThreadingModel() { return 0; }
  virtual void onInitFailed() {}
  virtual void init() {}
  virtual bool loadStartScene() { return false; }
  virtual void afterSceneLoaded(bool success) {}
  // Asked once per frame before it runs; false ends the application.
  virtual bool run() { return true; }
  virtual void deInit() {}
  // Engine shut-down: unloads the scene and the plug-ins, stops the workers.
  virtual void EngineDeInit();
  virtual unsigned int configurationWord() { return 0; }

  // Loads a scene (replacing the current one), raises the scene callbacks and then calls
  // afterSceneLoaded with the result.
  bool LoadScene(const VisAppLoadSettings& settings);

  // The two-letter language code of this run.
  const char* GetLanguage() const { return m_szLanguage; }
  void SetLanguage(const char* code);

private:
  char m_szLanguage[8] = "en";
};

struct VAppStartup {
  int maxFrames = 0;          // 0 = until quit is requested or the application answers false
  double fixedStep = 0.0;     // seconds per frame; 0 = real time
  std::string dataDirectory;  // first search path for data files
  std::string outputDirectory;
  std::string language = "en";
  // Written with the scene as JSON (SceneDump.h) when the frame loop ends, before shut-down.
  std::string sceneDumpFile;
  // Measures each frame's main-thread CPU time for VisionFrameCosts. The thread's CPU clock is a
  // system call (two a frame, a sixth of a headless run's CPU), so only a run that reports asks.
  bool measureFrameCosts = false;
};

class VAppWin {
public:
  explicit VAppWin(const VAppStartup& startup);
  void AddRef() { ++mRefs; }
  // Destroys the shell when the last reference goes.
  void Release();

  void PlatformInit();
  // Runs the application to its end; 0 on an orderly run, 1 after a fatal error or failed init.
  int Run(VAppImpl* app);
  void PlatformDeInit();

  // Async-signal-safe: the frame loop stops at the next frame boundary.
  static void RequestQuit();
  static bool IsQuitRequested();
  static void ResetQuitRequest();

private:
  VAppStartup mStartup;
  int mRefs = 0;
};

// One frame of the engine: clock, timers, update-scene callbacks. Public for benchmarks.
void VisionRunFrame();

// Main-thread CPU time of the frames VAppWin::Run has run since frame FrameCostFromFrame (the
// start and the first screens come before it), so a long headless run shows stalls that grow
// with play time. Only filled when VAppStartup::measureFrameCosts is set.
struct VFrameCosts {
  static constexpr unsigned FrameCostFromFrame = 120;
  static constexpr double SlowFrameMs = 2.0;
  double longestMs = 0.0;
  unsigned longestFrame = 0;
  unsigned slowFrames = 0;  // above SlowFrameMs
  // The first slow frames in order, so that the kinds of stall can be told apart by when they fall.
  static constexpr unsigned ListedSlowFrames = 64;
  unsigned listedFrames[ListedSlowFrames] = {};
  double listedMs[ListedSlowFrames] = {};
};
const VFrameCosts& VisionFrameCosts();
