/*
 * Writes a composed text by recursion. Each node gives the words of its identifier, with their
 * markers filled from the node's values, or else its number in the given style, or else its
 * literal words. Its pieces are then appended in order. The depth, the part counter shared across
 * the whole write, and the length limit can each stop the write, and then writeComposedText
 * returns nothing.
 */
#include "simulation/world/ComposedText.h"

#include "orvanta.pb.h"

#include <algorithm>

namespace Quill::FarlaneBase {

namespace {

// Only ASCII capitals count, so a sign followed by a digit, a lowercase letter or an underscore
// never starts a marker.
bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Written into `out`; false past the limits or at a text without words.
bool write(const OrvantaPB::ComposedText& composed, IdentifierTextLookup texts, const QuillBase::NumberStyle& numbers,
           MissingText missing, unsigned depth, unsigned& parts, std::string& out) {
  // The depth starts at 1, so nodes down to depth 4 pass. The counter grows before the compare and
  // counts values and pieces alike, so the 65th node of one text fails the whole write.
  if (depth > ComposedTextLimits::Depth || ++parts > ComposedTextLimits::Parts) return false;
  if (!composed.identifier().empty()) {
    const char* text = texts.empty() ? nullptr : texts(composed.identifier().c_str());
    // Under Empty, a null or empty answer is written as no words, and the node's values and pieces
    // are still written.
    if ((!text || !*text) && missing == MissingText::Refused) return false;
    // Copied before the values are written: their look-ups may reuse the answer's storage.
    const std::string words(text ? text : "");
    MarkerValues values;
    for (const OrvantaPB::ComposedValue& value : composed.values()) {
      std::string written;
      // Each value is written into its own string one level deeper, then stored under its marker;
      // a value that fails fails the whole text.
      if (!write(value.text(), texts, numbers, missing, depth + 1, parts, written)) return false;
      values.emplace_back(value.marker(), std::move(written));
    }
    out += fillMarkers(words, values);
  } else if (composed.has_number()) {
    out += QuillBase::formatDecimal(composed.number(), 0, numbers);
  } else {
    out += composed.words();
  }
  // Checked before the pieces, so an oversized node stops the write before any piece is appended;
  // pieces write straight into the same `out`.
  if (out.size() > ComposedTextLimits::Length) return false;
  for (const OrvantaPB::ComposedText& piece : composed.pieces())
    if (!write(piece, texts, numbers, missing, depth + 1, parts, out)) return false;
  return out.size() <= ComposedTextLimits::Length;
}

}  // namespace

// Copies the text byte by byte and replaces a marker only when a sign, one or more capitals and a
// closing sign follow one another. For example, "Land on %PLANET% now" with PLANET = "Ares" gives
// "Land on Ares now", while "100% sure" stays as it is.
std::string fillMarkers(const std::string& text, const MarkerValues& values) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at + 1;
    if (text[at] == '%')
      while (end < text.size() && isCapital(text[end])) ++end;
    // A sign not followed by capitals ("%%", "%a"), capitals that run to the end of the text, or
    // capitals ended by anything but a sign leave the first byte literal, and the scan resumes at
    // the next byte.
    if (end == at + 1 || end == text.size() || text[end] != '%') {
      out += text[at++];
      continue;
    }
    const std::string marker = text.substr(at + 1, end - at - 1);
    // When `values` names a marker twice, the first entry wins.
    const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == marker; });
    if (value != values.end()) out += value->second;
    else out.append(text, at, end + 1 - at);
    // The scan resumes after the closing sign, so that sign never opens the next marker: "%A%B%"
    // fills A and keeps "B%" as written.
    at = end + 1;
  }
  return out;
}

// Each call starts a fresh part counter at depth 1, so separate texts never share the 64-part
// budget.
std::optional<std::string> writeComposedText(const OrvantaPB::ComposedText& composed, IdentifierTextLookup texts,
                                             const QuillBase::NumberStyle& numbers, MissingText missing) {
  unsigned parts = 0;
  std::string out;
  if (!write(composed, texts, numbers, missing, 1, parts, out)) return std::nullopt;
  return out;
}

}  // namespace Quill::FarlaneBase
