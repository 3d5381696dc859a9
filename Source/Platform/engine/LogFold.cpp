#include "Platform/engine/LogFold.h"

#include "Platform/engine/Utf8.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

std::optional<std::string> hkvLogFold::Pass(const std::string& text) {
  const auto now = std::chrono::steady_clock::now();
  auto [seen, fresh] = mSeen.try_emplace(text, Seen{now, 0});
  if (!fresh && now - seen->second.written < Period) {
    ++seen->second.folded;
    return std::nullopt;
  }
  const unsigned folded = fresh ? 0 : seen->second.folded;
  seen->second = {now, 0};
  if (mSeen.size() > MaxTexts) {
    std::erase_if(mSeen, [&](const auto& entry) { return entry.second.folded == 0 && now - entry.second.written >= Period; });
    if (mSeen.size() > MaxTexts) mSeen.clear();
  }
  if (folded == 0) return text;
  return text + " (" + std::to_string(folded + 1) + " times since the last report)";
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
      case hkvLog::Level::Info: hkvLog::Info("%s", line->c_str()); break;
      case hkvLog::Level::Warning: hkvLog::Warning("%s", line->c_str()); break;
      case hkvLog::Level::Error: hkvLog::Error("%s", line->c_str()); break;
      case hkvLog::Level::FatalError: hkvLog::FatalError("%s", line->c_str()); break;
    }
  } else if (const hkvLog::Listener listener = hkvLog::GetListener()) {
    listener(level, VUtf8::Mended(text));
  }
}
