#pragma once
// The localisation database the build ships (build/Data/locadb), for tests of interface texts.
#include <set>
#include <vector>

namespace OrvantaTest {

// The file's bytes; empty when the build has not made it.
std::vector<char> shippedLocadb();
// Puts the shipped texts, in English, into the synchroniser registry (which owns them from then
// on); false when the file is missing.
bool installShippedTexts();

// The text ids looked up and not found (id 0 included) while it lives, read from the database's
// log lines; every other line goes on to the engine log.
class MissingTexts {
public:
  MissingTexts();
  ~MissingTexts();
  MissingTexts(const MissingTexts&) = delete;
  MissingTexts& operator=(const MissingTexts&) = delete;

  std::set<int> ids;

private:
  void take(int level, const char* text);
};

}  // namespace OrvantaTest
