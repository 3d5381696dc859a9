#pragma once
// Text the game did not make itself (a save, a script, a backend's reply) may hold bytes that are
// not UTF-8; where it is written out as text, each such byte becomes U+FFFD.
#include <string>
#include <string_view>

namespace VUtf8 {
bool IsValid(std::string_view text);
// text with every byte that does not belong to a whole UTF-8 character replaced by U+FFFD.
std::string Mended(std::string_view text);
}  // namespace VUtf8
