#pragma once
// Folds a log line that repeats: an unreachable service fails every second, a hostile one can
// repeat a fault with every message. A line is written the first time; its repeats within a minute
// are only counted, and its first repeat after the minute is written with their count. One fold
// per writer (it takes no lock).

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

private:
  struct Seen {
    std::chrono::steady_clock::time_point written;
    unsigned folded = 0;
  };
  // Texts of a service's own making could otherwise grow the record without end.
  static constexpr std::size_t MaxTexts = 64;
  std::map<std::string, Seen> mSeen;
};
