#pragma once
// The localisation database the build ships (build/Data/locadb), for tests of interface texts.
#include <vector>

namespace OrvantaTest {

// The file's bytes; empty when the build has not made it.
std::vector<char> shippedLocadb();
// Puts the shipped texts, in English, into the synchroniser registry (which owns them from then
// on); false when the file is missing.
bool installShippedTexts();

}  // namespace OrvantaTest
