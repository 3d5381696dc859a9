#include "framework/QuillLog.h"

#include "Platform/engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Quill::QuillBase {

namespace {
std::mutex gSinkMutex;
LogSink gSink;

bool debugLinesShown() {
#ifdef NDEBUG
  static const bool shown = [] {
    const char* asked = std::getenv("ORVANTA_DEBUG_LOG");
    return asked && std::strcmp(asked, "1") == 0;
  }();
  return shown;
#else
  return true;
#endif
}
}  // namespace

void setLogSink(LogSink sink) {
  std::lock_guard lock(gSinkMutex);
  gSink = sink;
}

void quillLog(LogLevel::Enum level, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogSink sink;
  {
    std::lock_guard lock(gSinkMutex);
    sink = gSink;
  }
  if (sink) {
    sink(level, text);
    return;
  }
  switch (level) {
    case LogLevel::Warning: hkvLog::Warning("%s", text); return;
    case LogLevel::Error: hkvLog::Error("%s", text); return;
    case LogLevel::Debug:
      // The engine log has no debug level: debug lines go in as information, in debug builds or
      // when asked for (the scenario runner reads the texts looked up and not found from them).
      if (debugLinesShown()) hkvLog::Info("%s", text);
      return;
    case LogLevel::Info: break;
  }
  hkvLog::Info("%s", text);
}

}  // namespace Quill::QuillBase
