/*
 * Runs the program's life around the engine shell and sets up its signal handling. run needs the
 * Steam API, copies the launch options into the shell's startup settings and creates the script
 * runner and optional crash trigger. It then runs the frame loop and tears everything down. Crash
 * signals reach onCrashSignal on an alternate stack, which writes a minidump and exits with 255.
 * Quit signals stay blocked until installQuitHandlers, whose handler only asks the shell to quit.
 */
#include "Launcher.h"

#include "QuillAnarchyApp.h"

#include "Platform/os/MessageBox.h"
#include "Platform/os/StorageFolder.h"
#include "Platform/storefront/Storefront.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace Quill::Farlane {

namespace {

// Test hook: ORVANTA_TEST_CRASH=<SIGSEGV|SIGBUS|SIGFPE|SIGILL|SIGABRT> crashes at the first frame.
class CrashTrigger : public IVisCallbackHandler_cl {
public:
  explicit CrashTrigger(int signal) : mSignal(signal) { Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this); }
  ~CrashTrigger() override { Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this); }
  // raise runs the handler synchronously, so the crash comes from inside the first frame's update,
  // as a real one would.
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { std::raise(mSignal); }

  // An unset or unrecognised name gives 0, which run treats as no trigger.
  static int requestedSignal() {
    const char* name = std::getenv("ORVANTA_TEST_CRASH");
    if (!name) return 0;
    static const struct {
      const char* name;
      int signal;
    } table[] = {{"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE}, {"SIGILL", SIGILL}, {"SIGABRT", SIGABRT}};
    for (const auto& row : table)
      if (std::strcmp(name, row.name) == 0) return row.signal;
    return 0;
  }

private:
  int mSignal;
};

void onCrashSignal(int signal, siginfo_t* info, void*) {
  Launcher::translateCrash(signal, info);
  // _exit skips atexit handlers and static destructors, which could touch the state that crashed;
  // 255 is the status the header promises for a crash.
  _exit(255);
}

// Only the request is recorded here; the frame loop ends on its own and the normal shut-down, save
// included, follows.
void onQuitSignal(int) { VAppWin::RequestQuit(); }

}  // namespace

int Launcher::run(const LaunchOptions& options, std::vector<ScriptEntry> script) {
  if (!SteamAPI_Init()) {
    MessageBoxA(nullptr,
                "Couldn't connect to the Steam API. Please launch\t\t\t\t\t\t\t \t\t\t\t\t\t\t\t  Orvanta via Steam.",
                "Couldn't init Steam API", MB_ICONWARNING);
    return 0;
  }
  VAppStartup startup;
  startup.maxFrames = options.frames;
  startup.fixedStep = options.fixedStep;
  startup.dataDirectory = options.dataDirectory;
  startup.outputDirectory = Platform::OS::userStorageFolder();
  startup.language = options.language;
  startup.sceneDumpFile = options.sceneDump;
  startup.measureFrameCosts = options.reportPeakMemory;

  auto runner = std::make_unique<HeadlessScriptRunner>(std::move(script));
  // Without --frames the script's last frame becomes the limit: a script ending at frame 40 stops
  // the run after frame 40. An empty script leaves 0, which runs until a quit signal. With
  // --frames 20 and that script, only the warning says that later lines are skipped.
  if (startup.maxFrames == 0) startup.maxFrames = static_cast<int>(runner->lastFrame());
  else if (runner->lastFrame() > static_cast<unsigned>(startup.maxFrames))
    hkvLog::Warning("Script lines after frame %d do not run", startup.maxFrames);
  std::unique_ptr<CrashTrigger> crashTrigger;
  if (int signal = CrashTrigger::requestedSignal()) crashTrigger = std::make_unique<CrashTrigger>(signal);

  VAppWin* shell = new VAppWin(startup);
  shell->AddRef();
  shell->PlatformInit();
  auto app = std::make_unique<QuillAnarchyApp>();
  app->printSummary = options.summary;
  int result = shell->Run(app.get());
  // The app goes while the shell still exists. The trigger and runner deregister from the engine's
  // callbacks in their destructors, so they are released before the shell is deinitialised.
  app.reset();
  crashTrigger.reset();
  runner.reset();
  shell->PlatformDeInit();
  shell->Release();
  SteamAPI_Shutdown();
  return result;
}

void Launcher::translateCrash(int signal, siginfo_t* info) {
  SteamAPI_SetMiniDumpComment("Orvanta version1.1.9.355\n");
  SteamAPI_WriteMiniDump(static_cast<uint32_t>(signal), info, 0);
  MessageBoxA(nullptr,
              "Unfortunately Orvanta seems to have crashed, we're very sorry for that. A minidump has been written "
              "and should reach us via Steam. It would be very helpful if you could leave a message in our Community "
              "Hub on Steam, especially if the crash is reproducible. Thanks!",
              "Woah! Orvanta vanished in space! :(", MB_ICONWARNING);
}

void Launcher::installCrashHandlers() {
  // The first backtrace loads its unwinder (and allocates); do it now, not inside a crashed heap.
  void* frame = nullptr;
  backtrace(&frame, 1);
  // Own stack, so a stack overflow still reaches the handler.
  static char alternateStack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = &onCrashSignal;
  // SA_SIGINFO selects the three-argument handler, SA_ONSTACK uses the stack above, and
  // SA_RESETHAND restores the default action. A fault inside the handler therefore ends the
  // process instead of re-entering it.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}

void Launcher::holdQuitSignals() {
  sigset_t quit;
  sigemptyset(&quit);
  for (int signal : QuitSignals) sigaddset(&quit, signal);
  // The blocked mask is inherited by threads created afterwards and kept across exec.
  sigprocmask(SIG_BLOCK, &quit, nullptr);
}

void Launcher::installQuitHandlers() {
  struct sigaction action {};
  action.sa_handler = &onQuitSignal;
  sigemptyset(&action.sa_mask);
  sigset_t quit;
  sigemptyset(&quit);
  for (int signal : QuitSignals) {
    sigaction(signal, &action, nullptr);
    sigaddset(&quit, signal);
  }
  // A closed terminal also takes the reader of a piped log with it: the shut-down's log lines
  // must not end the program half-way through its save.
  signal(SIGPIPE, SIG_IGN);
  // Whatever came while they were held (or was held by the program that started this one) is
  // taken now.
  sigprocmask(SIG_UNBLOCK, &quit, nullptr);
}

bool Launcher::isDebuggerPresent() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind at position 0 tests the prefix; +10 skips "TracerPid:" and atoi skips the blank after
    // it. Any nonzero pid means a tracer is attached, and an unreadable file gives false.
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  }
  return false;
}

}  // namespace Quill::Farlane
