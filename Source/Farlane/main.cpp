// orvanta: starts the storefront and the engine, which runs the game plug-in headless.
#include "Launcher.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"
#include "Platform/os/MessageBox.h"
#include "Platform/os/StorageFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <fstream>
#include <sstream>

#include <malloc.h>
#include <sys/resource.h>

using namespace Quill::Farlane;

namespace {

// The exit status of a launcher that found its storage folder held by another one.
constexpr int ExitStorageInUse = 3;

int commandLineError(const std::string& message) {
  std::fprintf(stderr, "orvanta: %s\nTry 'orvanta --help'.\n", message.c_str());
  return 2;
}

bool readScript(const std::string& file, std::string& text) {
  if (file == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  // A folder opens as a stream but reads as nothing, which would pass for an empty script.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

std::string defaultDataDirectory() {
  char appDir[4096];
  if (!VBaseAppHelpers::GetApplicationDir(appDir, sizeof appDir)) return "Data";
  return std::string(appDir) + "../Data";
}

// The launcher's first code: it runs before the libraries' own initialisation (the game plug-in's
// load-time table among them), which a busy machine can stretch to seconds.
void holdQuitSignalsAtStart(int, char**, char**) { Launcher::holdQuitSignals(); }
[[gnu::section(".preinit_array"), gnu::used]] void (*const gHoldQuitSignals)(int, char**, char**) =
    &holdQuitSignalsAtStart;

}  // namespace

int main(int argc, char** argv) {
  // Before anything that takes time: a quit asked for from here on ends the game in order.
  Launcher::installQuitHandlers();
  // The worker threads' own allocator arenas each keep their freed memory, so that the peak grew
  // with play time by however the threads happened to meet (about 1 MiB over 1,000 game days);
  // one arena keeps a long game's peak flat.
  mallopt(M_ARENA_MAX, 1);
  LaunchOptions options;
  std::string error;
  if (!parseCommandLine(argc, argv, options, error)) return commandLineError(error);
  if (options.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  if (options.dataDirectory.empty()) options.dataDirectory = defaultDataDirectory();
  std::error_code ec;
  if (!std::filesystem::is_directory(options.dataDirectory, ec))
    return commandLineError("data folder \"" + options.dataDirectory + "\" does not exist");

  std::vector<ScriptEntry> script;
  if (!options.scriptFile.empty()) {
    std::string text;
    if (!readScript(options.scriptFile, text)) return commandLineError("cannot read script \"" + options.scriptFile + "\"");
    std::string source = options.scriptFile == "-" ? "<stdin>" : options.scriptFile;
    if (!parseScript(text, source, script, error)) return commandLineError(error);
    // The script's last frame ends the run; one without entries would never end.
    if (script.empty() && options.frames == 0)
      return commandLineError("script \"" + source + "\" has no calls or console commands; give --frames to run it");
  }
  if (!options.movieLog.empty() && !VScaleformManager::GlobalManager().SetRecordFile(options.movieLog))
    return commandLineError("cannot write movie log \"" + options.movieLog + "\"");

  // Without a storage folder there is no log, profile or save to keep: say so rather than let the
  // storefront fail later for a reason that is not its own.
  std::string storageError;
  std::string storage = Platform::OS::userStorageFolder(&storageError);
  if (storage.empty()) {
    std::fprintf(stderr, "orvanta: %s\n", storageError.c_str());
    return 1;
  }
  // A second launcher on the folder would remove the first one's unfinished writes, replace its
  // log and lose its saves: it says so and stops before touching anything.
  switch (Platform::OS::lockStorageFolder(storage, &storageError)) {
    case Platform::OS::StorageLock::Held: break;
    case Platform::OS::StorageLock::Busy:
      MessageBoxA(nullptr, ("Orvanta is already running with the storage folder \"" + storage +
                            "\". Close it before starting Orvanta again.").c_str(),
                  "Orvanta is already running", MB_ICONWARNING);
      hkvLog::Error("The storage folder %s is in use by another launcher: not started", storage.c_str());
      return ExitStorageInUse;
    case Platform::OS::StorageLock::Failed:
      std::fprintf(stderr, "orvanta: %s\n", storageError.c_str());
      return 1;
  }
  std::string logError;
  if (!hkvLog::OpenLogFile(storage + "orvanta.log", &logError))
    std::fprintf(stderr, "orvanta: cannot write the log file \"%sorvanta.log\": %s\n", storage.c_str(), logError.c_str());

  // ORVANTA_REPORT_PEAK_MEMORY=1: long headless runs are checked for flat memory and for stalls
  // by the lines printed at the end.
  const char* report = std::getenv("ORVANTA_REPORT_PEAK_MEMORY");
  options.reportPeakMemory = report && std::strcmp(report, "1") == 0;

  // Under a debugger the crash stays the debugger's to see.
  if (!Launcher::isDebuggerPresent()) Launcher::installCrashHandlers();
  int result = Launcher::run(options, std::move(script));
  struct rusage usage {};
  if (options.reportPeakMemory && getrusage(RUSAGE_SELF, &usage) == 0) {
    std::printf("Peak memory: %ld kB\n", usage.ru_maxrss);
    const VFrameCosts& costs = VisionFrameCosts();
    std::printf("Longest frame: %.2f ms CPU (frame %u), %u frames above %.0f ms\n", costs.longestMs, costs.longestFrame,
                costs.slowFrames, VFrameCosts::SlowFrameMs);
    if (costs.slowFrames > 0) {
      std::printf("Slow frames:");
      for (unsigned i = 0; i < std::min(costs.slowFrames, VFrameCosts::ListedSlowFrames); ++i)
        std::printf(" %u (%.2f ms)", costs.listedFrames[i], costs.listedMs[i]);
      std::printf("%s\n", costs.slowFrames > VFrameCosts::ListedSlowFrames ? " ..." : "");
    }
  }
  VScaleformManager::GlobalManager().SetRecordFile("");
  hkvLog::CloseLogFile();
  return result;
}
