#pragma once
// The framework's log line: printf-style, to a sink the host may replace (the engine log), else
// to standard error.

#include "framework/Signal.h"

namespace Quill::QuillBase {

struct LogLevel {
  enum Enum { Debug = 0, Info = 1, Warning = 2, Error = 3 };
};

using LogSink = Delegate<void (*)(int level, const char* text)>;

void setLogSink(LogSink sink);
void quillLog(LogLevel::Enum level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace Quill::QuillBase
