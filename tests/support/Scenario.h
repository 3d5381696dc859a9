#pragma once
// End-to-end scenarios kept as files in tests/scenarios/:
//   NAME.script   the launcher's script (see Source/Farlane/HeadlessScript.h)
//   NAME.movie    the movie calls the run must record (optional when NAME.scene checks the run), one JSON object a line in the order recorded;
//                 blank lines and lines starting with '#' are notes; the text "<any>" in place of a
//                 value matches every value (for texts the game picks at random); a line starting
//                 with '~' is a call that may be recorded at any point or not at all (one that
//                 follows a background load)
//   NAME.output   optional: lines the console output must hold, in this order (others may come between)
//   NAME.scene    optional: checks of the scene dump the run writes when it ends, one a line:
//                   count KEY N               N objects carry the key, anywhere in the trees
//                   shown KEY N               N of them have a visible bitmask other than 0
//                   component TYPE N [except KEY]   N objects carry a component of the type
//                   near KEY KEY DISTANCE     the first objects with the keys stand within DISTANCE
//                   mask KEY N VALUE          N objects carry exactly the visible bitmask VALUE (0x.. allowed)
//                   scaled KEY N MINIMUM      N objects have an x scaling of at least MINIMUM
//                 a KEY ending in '*' stands for every key beginning with the rest; "all" in place
//                 of N in count, shown, mask and scaled: every object with the key
// A run fails on every text, sound event, model sequence or prefab the game asked for and did not
// find (read from its log). The launcher runs the script with its own storage folder and a fixed
// 0.016 s step; the storage folder's path reads "<home>/" in both files. With ORVANTA_UPDATE_SCENARIOS=1 the runner writes
// the recorded calls into NAME.movie instead of comparing, for a new scenario or a deliberate change.

#include <string>
#include <vector>

namespace OrvantaTest {

// The names (without extension) of every scenario in the folder, sorted.
std::vector<std::string> scenarioNames(const std::string& folder);

struct ScenarioResult {
  int exitCode = -1;
  std::string output;
  std::vector<std::string> problems;  // empty when the run matched its files
};

ScenarioResult runScenario(const std::string& folder, const std::string& name);

// The problems of a scene dump (SceneDump.h) against the checks of a NAME.scene file.
void compareScene(const std::vector<std::string>& checks, const std::string& dumpJson, std::vector<std::string>& problems);

// True when the recorded JSON value matches the expected one, "<any>" matching anything.
bool movieValueMatches(const std::string& expectedJson, const std::string& recordedJson);

}  // namespace OrvantaTest
