#include "framework/QuillLog.h"

#include "Platform/engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Quill::QuillBase {

namespace {
std::mutex gSinkMutex;
LogSink gSink;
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
      // The engine log has no debug level: debug lines go in as information, in debug builds only.
#ifdef NDEBUG
      return;
#else
      hkvLog::Info("%s", text);
      return;
#endif
    case LogLevel::Info: break;
  }
  hkvLog::Info("%s", text);
}

}  // namespace Quill::QuillBase
