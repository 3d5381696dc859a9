#pragma once
// Message boxes, headless: one line "MessageBox [<caption>] <text>" on stderr and in the log,
// caption and text exactly as given. Safe to call from a crash handler.

constexpr unsigned int MB_OK = 0x0;
constexpr unsigned int MB_ICONWARNING = 0x30;
constexpr int IDOK = 1;

int MessageBoxA(void* owner, const char* text, const char* caption, unsigned int type);
