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
//   NAME.save     optional: a game the run starts with in slot 0 (the script continues it from the
//                 main menu), written by the scenario whose NAME.next names this one
//   NAME.next     optional: the name of the scenario that goes on from the game this run leaves in
//                 slot 0; its .save must be that game (compared with ComparableSave, the new game's
//                 id aside), and is written in update mode: re-record a chain in its order
//   NAME.expect   required: what the run must show, checked on every run and written from what a
//                 player should see, never copied from a run; one claim a line, '#' starts a note (a
//                 whole line, or the rest of a line after a claim's ARGS or an at-the-end condition):
//                   by frame F: KIND NAME [ARGS]       such a line was recorded at or before frame F
//                   after frame F: KIND NAME [ARGS]    ... at or after frame F
//                   between frames F and G: KIND NAME [ARGS]              ... within [F, G]
//                   every frame between frames F and G: KIND NAME [ARGS]  ... in each frame of [F, G]
//                   never: KIND NAME [ARGS]            no such line in the whole run
//                   never by frame F | never after frame F | never between frames F and G: ...
//                                                      none in those frames
//                   never text: SUBSTRING              no text the game sent to the interface (invoke
//                                                      and variable values) contains SUBSTRING
//                   text by frame F: SUBSTRING         some text sent at or before frame F contains it
//                                                      (also text after frame F, text between frames F and G)
//                   at the end: day >= D | day <= D | money >= M | money <= M | crew = N
//                                                      the launcher's summary of the game running at the end
//                   output: TEXT                       a line of the console output contains TEXT
//                   stream: KIND NAME                  a per-frame stream, kept out of NAME.movie (below)
//                 KIND is call (the interface called the game's METHOD), invoke (the game called a
//                 movie function whose path is NAME or ends in .NAME), variable (the game set a movie
//                 variable, named the same way) or image (the game sent a movie an image); ARGS is a
//                 JSON array in the movie's value form, where "<any>" matches any value; omitted ARGS
//                 match any arguments.
//                 A stream's calls are compared and recorded as one line per run of consecutive
//                 frames: {"args": the last call's, "calls": how many, "frame": first, "until": last};
//                 what the stream must show goes into claims (every frame between ...).
// A run fails on every text, sound event, model sequence or prefab the game asked for and did not
// find (read from its log). The launcher runs the script with its own storage folder and a fixed
// 0.016 s step; the storage folder's path reads "<home>/" in both files. With ORVANTA_UPDATE_SCENARIOS=1 the runner writes
// the recorded calls into NAME.movie instead of comparing, for a new scenario or a deliberate change,
// and refuses while a claim of NAME.expect fails.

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

// The problems of a run's recorded movie lines and console output against the claims of a NAME.expect
// file (named `file` in the problems).
void checkClaims(const std::vector<std::string>& claims, const std::string& file, const std::vector<std::string>& recorded,
                 const std::string& output, std::vector<std::string>& problems);

// The recorded movie lines with the streams that the claims declare collapsed, as compared and written.
std::vector<std::string> withStreamsCollapsed(const std::vector<std::string>& claims,
                                              const std::vector<std::string>& recorded);

// True when the recorded JSON value matches the expected one, "<any>" matching anything.
bool movieValueMatches(const std::string& expectedJson, const std::string& recordedJson);

}  // namespace OrvantaTest
