/*
 * Turns the program's arguments into LaunchOptions and checks each value as it is read. Parsing
 * stops at the first bad argument and leaves a message for the caller. parseCommandLine walks argv
 * once, left to right, so a repeated option keeps its last value. Numbers go through strict
 * parsers that reject trailing text: "5x" for --frames fails. parsePositiveInt is exported because
 * the script parser also uses it for frame numbers. usageText holds the help printed for --help.
 */
#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Quill::Farlane {

bool parsePositiveInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // errno is cleared first because strtol only sets it on overflow; a stale ERANGE left by an
  // earlier call would otherwise reject a valid number.
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  // The end pointer must reach the terminator, so "12 " and "3a" fail, while strtol's skipping of
  // leading blanks and a sign lets " 12" and "+5" pass. The INT_MAX test matters where long is
  // wider than int: "3000000000" fits a 64-bit long but not int.
  if (*end != '\0' || errno == ERANGE || v < 1 || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

namespace {
bool readSeconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // isfinite rejects the "inf" and "nan" that strtod accepts; the range is above 0 and up to 10,
  // so "0.016" passes while "0" and "10.5" fail.
  if (*end != '\0' || !std::isfinite(v) || v <= 0.0 || v > 10.0) return false;
  out = v;
  return true;
}

bool isLanguageCode(const std::string& text) {
  // Exactly two ASCII letters a to z: "en" passes, "EN" and "eng" fail; whether texts exist for
  // the code is not checked here.
  return text.size() == 2 && text[0] >= 'a' && text[0] <= 'z' && text[1] >= 'a' && text[1] <= 'z';
}
}  // namespace

const char* usageText() {
  return "Usage: orvanta [options]\n"
         "  --frames N             stop after N frames\n"
         "  --fixed-step SECONDS   count every frame as SECONDS instead of real time\n"
         "  --script FILE          run the external-interface calls, console commands and input of FILE\n"
         "                         (\"-\" reads standard input); one per line:\n"
         "                           <frame> call <method> [values]   e.g. 3 call guiLoaded_base\n"
         "                           <frame> console <command line>   e.g. 5 console givemoney 500\n"
         "                           <frame> input <event>            e.g. 2 input mouse-move 640 360\n"
         "                         values: true false 12 1.5 \"text\" [1, [2]] undefined\n"
         "                         input events: mouse-move X Y, mouse-down [0|1], mouse-up [0|1], wheel STEPS,\n"
         "                           key-down CODE, key-up CODE, touch-down SLOT X Y, touch-move SLOT X Y,\n"
         "                           touch-up SLOT, touch-screen on|off\n"
         "  --movie-log FILE       write every movie call as a JSON line to FILE\n"
         "  --scene-dump FILE      write the scene's object trees as JSON to FILE when the run ends\n"
         "  --summary              print the game day, money, cargo and crew of the running game at the end\n"
         "  --data DIR             data folder (default: <program folder>/../Data)\n"
         "  --language CODE        two-letter language code (default: en)\n"
         "  --help                 show this text\n"
         "Without --frames or a script the game runs until SIGINT, SIGTERM or SIGHUP.\n";
}

// Options that are not given keep the values already in options. --help does not stop the loop, so
// a later bad argument still fails.
bool parseCommandLine(int argc, char** argv, LaunchOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--summary") {
      options.summary = true;
      continue;
    }
    // Anything else, including a bare value with no option before it, is reported as an unknown
    // option.
    bool takesValue = arg == "--frames" || arg == "--fixed-step" || arg == "--script" || arg == "--movie-log" ||
                      arg == "--scene-dump" || arg == "--data" || arg == "--language";
    if (!takesValue) {
      error = "unknown option \"" + arg + "\"";
      return false;
    }
    if (i + 1 >= argc) {
      error = "option " + arg + " needs a value";
      return false;
    }
    // The next argument is always taken as the value, even when it starts with "--": "--data
    // --help" names a data folder "--help".
    std::string value = argv[++i];
    if (arg == "--frames") {
      if (!parsePositiveInt(value, options.frames)) {
        error = "--frames needs a whole number of at least 1, not \"" + value + "\"";
        return false;
      }
    } else if (arg == "--fixed-step") {
      if (!readSeconds(value, options.fixedStep)) {
        error = "--fixed-step needs seconds above 0 and at most 10, not \"" + value + "\"";
        return false;
      }
    } else if (arg == "--language") {
      if (!isLanguageCode(value)) {
        error = "--language needs a two-letter lower-case code such as en, not \"" + value + "\"";
        return false;
      }
      options.language = value;
    } else if (value.empty()) {
      error = "option " + arg + " needs a non-empty value";
      return false;
    } else if (arg == "--script") {
      options.scriptFile = value;
    } else if (arg == "--movie-log") {
      options.movieLog = value;
    } else if (arg == "--scene-dump") {
      options.sceneDump = value;
    } else {
      options.dataDirectory = value;
    }
  }
  return true;
}

}  // namespace Quill::Farlane
