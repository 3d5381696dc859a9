#pragma once
// Engine log: four levels, each line to stderr and to the log file (when one is open).

#include <cstdarg>
#include <functional>
#include <string>

class hkvLog {
public:
  enum class Level { Info, Warning, Error, FatalError };

  static void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // The log file is truncated when opened; lines before that go to stderr only. Only a regular
  // file is taken; why tells the reason of a refusal.
  static bool OpenLogFile(const std::string& path, std::string* why = nullptr);
  static void CloseLogFile();
  static std::string LogFilePath();

  // A fatal error does not stop the caller; the application shell checks this and shuts down.
  static int FatalErrorCount();
  static void ResetFatalErrors();

  // Writes one finished line to stderr and the log file without a level prefix; async-signal-safe
  // (plain write(2) on open descriptors), so the crash path may use it.
  static void WriteRawLine(const char* text);

  // Every formatted line is also handed to the listener (tests, the console).
  using Listener = std::function<void(Level, const std::string&)>;
  static void SetListener(Listener listener);
  // The listener set now (empty when none), so that another can pass lines on to it.
  static Listener GetListener();

  static const char* LevelName(Level level);
  static void Write(Level level, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
};
