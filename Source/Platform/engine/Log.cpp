#include "Platform/engine/Log.h"

#include "Platform/engine/Utf8.h"

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex gMutex;
std::atomic<int> gLogFd{-1};
std::atomic<int> gFatalCount{0};
std::string gLogPath;
hkvLog::Listener gListener;

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}
}  // namespace

const char* hkvLog::LevelName(Level level) {
  switch (level) {
    case Level::Info: return "Info";
    case Level::Warning: return "Warning";
    case Level::Error: return "Error";
    case Level::FatalError: return "Fatal";
  }
  return "Info";
}

void hkvLog::WriteRawLine(const char* text) {
  size_t len = std::strlen(text);
  writeAll(2, text, len);
  writeAll(2, "\n", 1);
  int fd = gLogFd.load();
  if (fd >= 0) {
    writeAll(fd, text, len);
    writeAll(fd, "\n", 1);
  }
}

void hkvLog::Write(Level level, const char* format, va_list args) {
  char buffer[2048];
  vsnprintf(buffer, sizeof buffer, format, args);
  // Names and texts from saves, scripts and the backend may hold any bytes; the log stays UTF-8
  // (a line cut at the buffer's end may also end inside a character).
  const std::string text = VUtf8::Mended(buffer);
  std::string line = std::string(LevelName(level)) + ": " + text;
  if (level == Level::FatalError) ++gFatalCount;
  Listener listener;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    WriteRawLine(line.c_str());
    listener = gListener;
  }
  if (listener) listener(level, text);
}

#define ORVANTA_LOG_LEVEL(NAME, LEVEL)   \
  void hkvLog::NAME(const char* format, ...) { \
    va_list args;                        \
    va_start(args, format);              \
    Write(LEVEL, format, args);          \
    va_end(args);                        \
  }
ORVANTA_LOG_LEVEL(Info, Level::Info)
ORVANTA_LOG_LEVEL(Warning, Level::Warning)
ORVANTA_LOG_LEVEL(Error, Level::Error)
ORVANTA_LOG_LEVEL(FatalError, Level::FatalError)
#undef ORVANTA_LOG_LEVEL

bool hkvLog::OpenLogFile(const std::string& path, std::string* why) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Never through a link: a log planted as one would write wherever it points. Opened without
  // waiting and truncated only once known to be a plain file: a pipe in its place would hold the
  // start until something read it, and every line after.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    // A pipe or socket that nobody reads refuses a writer that does not wait.
    if (why) *why = errno == ENXIO ? "not a regular file" : std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0 ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    if (why) *why = S_ISREG(info.st_mode) ? std::strerror(errno) : "not a regular file";
    ::close(fd);
    return false;
  }
  int old = gLogFd.exchange(fd);
  if (old >= 0) ::close(old);
  gLogPath = path;
  return true;
}

void hkvLog::CloseLogFile() {
  std::lock_guard<std::mutex> lock(gMutex);
  int old = gLogFd.exchange(-1);
  if (old >= 0) ::close(old);
  gLogPath.clear();
}

std::string hkvLog::LogFilePath() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gLogPath;
}

int hkvLog::FatalErrorCount() { return gFatalCount.load(); }
void hkvLog::ResetFatalErrors() { gFatalCount = 0; }

void hkvLog::SetListener(Listener listener) {
  std::lock_guard<std::mutex> lock(gMutex);
  gListener = std::move(listener);
}

hkvLog::Listener hkvLog::GetListener() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gListener;
}
