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
  // SIGINT and SIGTERM end the frame loop, so the program shuts down in order.
  static void installQuitHandlers();
};

}  // namespace Quill::Farlane
