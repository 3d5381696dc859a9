#pragma once

#include "CommandLine.h"
#include "HeadlessScript.h"

#include <csignal>
#include <vector>

namespace Quill::Farlane {

class Launcher {
public:
  // The program's life from the storefront's start to its shut-down; the shell's result
  // (0, or 1 when the engine did not start).
  static int run(const LaunchOptions& options, std::vector<ScriptEntry> script);
  // Crash report and apology box. Called from the crash signal handler.
  static void translateCrash(int signal, siginfo_t* info);
  // Crash handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; a crash then exits with 255.
  static void installCrashHandlers();
  // A debugger is a tracer attached to this process.
  static bool isDebuggerPresent();
  // SIGINT, SIGTERM and SIGHUP (a closed terminal) end the frame loop, so the program shuts down in
  // order and saves the game.
  static constexpr int QuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
  // Blocks the quit signals, so that one sent before the handlers are installed waits for them
  // instead of ending the program at once.
  static void holdQuitSignals();
  // Installs the quit handlers and takes the signals held until now.
  static void installQuitHandlers();
};

}  // namespace Quill::Farlane
