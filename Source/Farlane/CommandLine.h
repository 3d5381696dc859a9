#pragma once
// The launcher's headless command line.

#include <string>

namespace Quill::Farlane {

struct LaunchOptions {
  int frames = 0;            // 0: until the script ends, or until SIGINT / SIGTERM / SIGHUP
  double fixedStep = 0.0;    // seconds per frame; 0: real time
  std::string scriptFile;    // "-" reads standard input
  std::string movieLog;
  std::string sceneDump;     // the scene tree as JSON when the run ends
  std::string dataDirectory;
  std::string language = "en";
  bool summary = false;      // print the running game's day, money, cargo and crew when the run ends
  bool help = false;
  // Not an argument: ORVANTA_REPORT_PEAK_MEMORY=1 asks for the peak memory and the frames' CPU time.
  bool reportPeakMemory = false;
};

// False with a message naming the bad argument.
bool parseCommandLine(int argc, char** argv, LaunchOptions& options, std::string& error);
const char* usageText();

// A whole decimal number from 1 to INT_MAX, nothing else on the text.
bool parsePositiveInt(const std::string& text, int& out);

}  // namespace Quill::Farlane
