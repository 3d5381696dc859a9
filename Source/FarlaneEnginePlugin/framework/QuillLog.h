#pragma once
// The framework's log line: printf-style, into the engine log (hkvLog) unless a sink has been
// set (tests use one to capture the lines). Debug lines are left out of release builds unless the
// environment holds ORVANTA_DEBUG_LOG=1.

#include "framework/Signal.h"

namespace Quill::QuillBase {

struct LogLevel {
  enum Enum { Debug = 0, Info = 1, Warning = 2, Error = 3 };
};

using LogSink = Delegate<void (*)(int level, const char* text)>;

// An empty sink restores the engine log.
void setLogSink(LogSink sink);
void quillLog(LogLevel::Enum level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace Quill::QuillBase
