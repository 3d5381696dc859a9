/*
 * Keeps the system cursor's display counter, which starts at 0, so the cursor shows until the
 * first hide.
 */
#include "Platform/os/Cursor.h"

namespace {
int gDisplayCount = 0;
}

int ShowCursor(bool show) {
  gDisplayCount += show ? 1 : -1;
  return gDisplayCount;
}

bool IsSystemCursorVisible() { return gDisplayCount >= 0; }
