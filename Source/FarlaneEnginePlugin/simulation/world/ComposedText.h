#pragma once
// A text written from the game's texts, kept as it was made (which texts, which values in their
// markers) so that it can be written again in another language: a script's message that waits
// across a save comes back in the language the game is continued in.

#include "framework/Signal.h"
#include "framework/TextFormatter.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvantaPB {
class ComposedText;
}

namespace Quill::FarlaneBase {

// The text of an identifier in the shown language; null or "" when it has none.
using IdentifierTextLookup = Quill::QuillBase::Delegate<const char* (*)(const char*)>;

struct ComposedTextLimits {
  // Texts within texts: a planet's words within a sentence is two.
  static constexpr unsigned Depth = 4;
  // Texts and words of one title or text, at every depth together.
  static constexpr unsigned Parts = 64;
  // Bytes one written text may reach: a marker a text names twice, at every depth, doubles it.
  static constexpr std::size_t Length = 16384;
};

using MarkerValues = std::vector<std::pair<std::string, std::string>>;

// `text` with each marker ("%PLANET%": capital letters between two signs) that `values` names
// replaced by its value; a marker it does not name stays as it is.
std::string fillMarkers(const std::string& text, const MarkerValues& values);

// What a text that has no words in the shown language is written as.
enum class MissingText {
  // Nothing: the whole text is not written (a load shows the words it saved instead).
  Refused,
  // No words, as a script's own look-up gives it: the rest is written.
  Empty,
};

// The text written in the language `texts` answers in, its numbers as `numbers` writes them; nothing
// when it goes past the limits, or names a text without words there that `missing` refuses.
std::optional<std::string> writeComposedText(const OrvantaPB::ComposedText& composed, IdentifierTextLookup texts,
                                             const QuillBase::NumberStyle& numbers, MissingText missing);

}  // namespace Quill::FarlaneBase
