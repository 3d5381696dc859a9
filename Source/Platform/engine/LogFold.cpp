/*
 * Decides which occurrences of a repeating log line reach the log: per text it keeps when it was
 * last written, when it was last seen and how many repeats were held back, plus one shared record
 * for texts that find the record full. hkvLogFolded formats the line, passes it through one
 * process-wide fold under its own mutex, then logs the result at the given level.
 */
#include "Platform/engine/LogFold.h"

#include "Platform/engine/Utf8.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

bool hkvLogFold::Due(Seen& seen, std::chrono::steady_clock::time_point now) {
  seen.last = now;
  // The last time is noted even when the line is folded, so a text that keeps coming is not the
  // one evicted.
  if (now - seen.written < Period) {
    ++seen.folded;
    return false;
  }
  seen.written = now;
  return true;
}

std::optional<std::string> hkvLogFold::Pass(const std::string& text) {
  const auto now = std::chrono::steady_clock::now();
  auto seen = mSeen.find(text);
  if (seen != mSeen.end()) {
    if (!Due(seen->second, now)) return std::nullopt;
    const unsigned folded = std::exchange(seen->second.folded, 0);
    if (folded == 0) return text;
    // One is added for this occurrence: written at 0 s, repeats at 10, 20 and 30 s, then due again
    // at 65 s gives "4 times".
    return text + " (" + std::to_string(folded + 1) + " times since the last report)";
  }
  if (mSeen.size() >= MaxTexts) {
    const auto oldest = std::min_element(mSeen.begin(), mSeen.end(),
                                         [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    // Pushing out a text that still comes would let a cycle of one text more than the record
    // holds meet each of its texts gone again.
    if (now - oldest->second.last < Period) {
      // The written time starts one Period back, so the first text to find the record full is
      // written at once.
      if (!mOthers) mOthers = Seen{now - Period, now, 0};
      if (!Due(*mOthers, now)) return std::nullopt;
      const unsigned folded = std::exchange(mOthers->folded, 0);
      if (folded == 0) return text;
      return text + " (" + std::to_string(folded) + " lines of other texts not written since the last report)";
    }
    mSeen.erase(oldest);
  }
  mSeen.emplace(text, Seen{now, now, 0});
  return text;
}

void hkvLogFolded(hkvLog::Level level, const char* format, ...) {
  static std::mutex mutex;
  static hkvLogFold fold;
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::optional<std::string> line;
  {
    std::lock_guard<std::mutex> lock(mutex);
    line = fold.Pass(text);
  }
  if (line) {
    switch (level) {
      // The text goes in as the argument to "%s", so a percent sign in it is not read as a format.
      case hkvLog::Level::Info: hkvLog::Info("%s", line->c_str()); break;
      case hkvLog::Level::Warning: hkvLog::Warning("%s", line->c_str()); break;
      case hkvLog::Level::Error: hkvLog::Error("%s", line->c_str()); break;
      case hkvLog::Level::FatalError: hkvLog::FatalError("%s", line->c_str()); break;
    }
  } else if (const hkvLog::Listener listener = hkvLog::GetListener()) {
    listener(level, VUtf8::Mended(text));
  }
}
