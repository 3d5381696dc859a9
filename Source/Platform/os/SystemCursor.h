#pragma once
// The system mouse cursor, headless: a display counter as the OS keeps it. The cursor shows
// while the counter is 0 or more; every call moves it by one and answers the new value.

int ShowCursor(int show);
// The current counter (for checks) and its reset to the start value 0.
int GetCursorDisplayCount();
void ResetCursorDisplayCount();
