/*
 * Checks and repairs UTF-8 by walking the text one character at a time with characterLength. That
 * function picks a length from the lead byte and narrows the range allowed for the second byte.
 * IsValid fails at the first position where no whole character starts. Mended copies the whole
 * characters and writes U+FFFD for each byte that does not start one.
 */
#include "Platform/engine/Utf8.h"

namespace VUtf8 {

namespace {
// Length of the whole character starting at text[at], 0 when none starts there: no overlong
// forms, no surrogates, nothing above U+10FFFF.
std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // E0 and F0 raise the lower bound to reject overlong forms, ED lowers the upper bound to exclude
  // surrogates, and F4 caps code points at U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is checked before the second byte is read, so a lone E2 at the end of the text
  // returns 0.
  if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  return length;
}
}  // namespace

bool IsValid(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = characterLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Mended(std::string_view text) {
  if (IsValid(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = characterLength(text, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is replaced each time. E2 82 followed by "A" becomes U+FFFD, U+FFFD, "A",
      // because 82 is then tried as a lead byte.
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

}  // namespace VUtf8
