#pragma once
// The localisation database the build ships (build/Data/locadb), for tests of interface texts, and
// the guard that fails a test on data the game asked for and did not find.
#include "Platform/engine/Log.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OrvantaTest {

// The file's bytes; empty when the build has not made it.
std::vector<char> shippedLocadb();
// Puts the shipped texts, in English, into the synchroniser registry (which owns them from then
// on); false when the file is missing.
bool installShippedTexts();

// One piece of data the game asked for and did not find, as the log line that reports it names it:
// "text 3267", "sound event station/shipyard/select_room", "sequence activity1 of
// models/characters/robot.model", "prefab prefabs/x.vprefab". Nothing for every other line, and
// nothing for a look-up of text id 0, the empty text by convention.
std::optional<std::string> missingDataIn(const std::string& logLine);

// What the game asked for and did not find while it lives: the text ids looked up (id 0
// included), read from the text database's log lines, and every missing piece of data the engine
// log reports (missingDataIn). Every line goes on where it went before.
class MissingTexts {
public:
  MissingTexts();
  ~MissingTexts();
  MissingTexts(const MissingTexts&) = delete;
  MissingTexts& operator=(const MissingTexts&) = delete;

  std::set<int> ids;
  std::set<std::string> data;  // as missingDataIn names them, texts other than 0 included

  // One missing piece a line; empty when nothing was missing but text id 0.
  std::string report() const;
  // Forgets what was missing so far (a test that asks for missing data on purpose).
  void clear();

private:
  void take(int level, const char* text);
  void takeEngineLine(const std::string& line);
  mutable std::mutex mMutex;  // look-ups come from worker threads too
  hkvLog::Listener mPrevious;
};

}  // namespace OrvantaTest
