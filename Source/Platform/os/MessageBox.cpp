/*
 * Writes a message box as one log line and answers IDOK at once, without waiting for input.
 */
#include "Platform/os/MessageBox.h"

#include "Platform/engine/Log.h"

#include <cstring>

namespace {
void append(char* buffer, size_t size, size_t& used, const char* text) {
  size_t len = text ? std::strlen(text) : 0;
  // Clips the text so the terminator always fits: with size 4096, used 4090 and a 10-character
  // text, only 5 characters are copied.
  if (used + len >= size) len = size - used - 1;
  std::memcpy(buffer + used, text, len);
  used += len;
  buffer[used] = '\0';
}
}  // namespace

int MessageBoxA(void*, const char* text, const char* caption, unsigned int) {
  char line[4096];
  size_t used = 0;
  line[0] = '\0';
  append(line, sizeof line, used, "MessageBox [");
  append(line, sizeof line, used, caption);
  append(line, sizeof line, used, "] ");
  append(line, sizeof line, used, text);
  hkvLog::WriteRawLine(line);
  return IDOK;
}
