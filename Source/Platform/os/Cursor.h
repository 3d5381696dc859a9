#pragma once
// The system cursor, headless: only its display counter. Showing adds one, hiding takes one; the
// cursor is visible while the counter is 0 or more, as on the desktop.

int ShowCursor(bool show);
bool IsSystemCursorVisible();
