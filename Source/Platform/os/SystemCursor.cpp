/*
 * Keeps the cursor display counter atomic, so every show or hide moves it by exactly one, even
 * across threads.
 */
#include "Platform/os/SystemCursor.h"

#include <atomic>

namespace {
std::atomic<int> gDisplayCount{0};
}

// Answers the new value: from 0, one hide answers -1.
int ShowCursor(int show) { return show ? ++gDisplayCount : --gDisplayCount; }
int GetCursorDisplayCount() { return gDisplayCount.load(); }
void ResetCursorDisplayCount() { gDisplayCount = 0; }
