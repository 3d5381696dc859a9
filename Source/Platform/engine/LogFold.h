#pragma once
// Folds a log line that repeats: an unreachable service fails every second, a hostile one can
// repeat a fault with every message. A line is written the first time; its repeats within a minute
// are only counted, and its first repeat after the minute is written with their count. The fold
// keeps MaxTexts texts apart; a text it has no room for takes the place of the one seen longest
// ago once that one has not come for a minute. Until then (a source cycling through more texts
// than that, or writing a new one each time) the texts it has no room for are folded together as
// one: the first is written, the rest within its minute only counted. It takes no lock: the log's
// own (hkvLogFolded) serves every source on every thread; a source that must not even pass its
// repeats on (the backend connection to the game thread) keeps one of its own.

#include "Platform/engine/Log.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

class hkvLogFold {
public:
  static constexpr std::chrono::minutes Period{1};

  // The line to write for this occurrence of text, nothing while it is folded.
  std::optional<std::string> Pass(const std::string& text);

  // Texts of a service's own making could otherwise grow the record without end.
  static constexpr std::size_t MaxTexts = 64;

private:
  struct Seen {
    std::chrono::steady_clock::time_point written;
    std::chrono::steady_clock::time_point last;  // its latest occurrence
    unsigned folded = 0;
  };
  // Notes an occurrence; whether it is to be written (its minute is over), else it is counted.
  static bool Due(Seen& seen, std::chrono::steady_clock::time_point now);
  std::map<std::string, Seen> mSeen;
  // The texts there was no room for, folded together (none yet while empty).
  std::optional<Seen> mOthers;
};

// Logs a line from a source that can repeat it without end (a script's print, a service's message):
// what is written goes through the log's fold, one for every such source and thread; the log's
// listener hears every line.
void hkvLogFolded(hkvLog::Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));
