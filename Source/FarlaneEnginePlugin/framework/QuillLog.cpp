#include "framework/QuillLog.h"

#include <atomic>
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
  std::lock_guard lock(gSinkMutex);
  if (gSink) {
    gSink(level, text);
    return;
  }
#ifdef NDEBUG
  if (level == LogLevel::Debug) return;
#endif
  static const char* const Labels[] = {"debug", "info", "warning", "error"};
  std::fprintf(stderr, "[%s] %s\n", Labels[level < 0 || level > 3 ? 0 : level], text);
}

}  // namespace Quill::QuillBase
