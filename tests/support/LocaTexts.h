#pragma once
// Lets tests check that the text ids a table or class uses have an English text in the sources.
#include "LocaSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvantaTest {

// The parsed Data/loca sources of this checkout (read once).
const Orvanta::Loca::SourceTable& locaSources();
// The ids among `ids` (0 and 9999 ignored) without an English row.
std::vector<int> idsWithoutEnglishText(const std::vector<int>& ids);
// The shipped English text of the id, for tests that compare what a screen shows with what the
// data holds (not with the look-up the screen makes itself); a failure naming the id when there
// is none.
std::string shippedText(int id);
// The same for the row of that identifier, for tests that see the game only from outside.
std::string shippedTextNamed(const std::string& identifier);
// A text look-up for the game's tables: the English text of the id, or null.
const char* englishLocaText(void* context, std::int32_t id);

}  // namespace OrvantaTest
