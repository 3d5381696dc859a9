// Every scenario in tests/scenarios/ runs the launcher on its script and checks the recorded movie calls.
#include "support/Scenario.h"
#include "support/TestHome.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace OrvantaTest;

namespace {

// The shipped scenarios are read from the source tree, so an update run writes its recordings back
// beside the scripts it ran.
const std::string kFolder = std::string(ORVANTA_SOURCE_DIR) + "/tests/scenarios";

// Each instance of this suite takes one scenario name as its parameter; runScenario finds that
// name's files in kFolder.
class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, RecordsTheExpectedMovieCalls) {
  // All problems of the run are joined into one failure message along with the launcher's output,
  // so a broken scenario shows every problem at once rather than only the first.
  ScenarioResult result = runScenario(kFolder, GetParam());
  std::string problems;
  for (const std::string& problem : result.problems) problems += problem + "\n";
  EXPECT_TRUE(result.problems.empty()) << problems << "output:\n" << result.output;
}

// Test names must be letters, digits and underscores, so every other character of a scenario name
// becomes '_'; "main-menu" gives "main_menu". Two scenarios whose names differ only in such
// characters would get the same test name.
INSTANTIATE_TEST_SUITE_P(Files, Scenario, ::testing::ValuesIn(scenarioNames(kFolder)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace

// Cases, in order: key order does not matter; a different value does; "<any>" as a text value
// matches any text; "<any>" as a whole argument matches any one argument but not two; a key the
// expected line lacks fails; a recording that is no JSON fails.
TEST(ScenarioRunner, MovieValuesMatchExactlyOrByPlaceholder) {
  struct Case {
    const char* expected;
    const char* recorded;
    bool match;
  } cases[] = {
      {R"({"args":[{"int":1}],"path":"a"})", R"({"path":"a","args":[{"int":1}]})", true},
      {R"({"args":[{"int":1}],"path":"a"})", R"({"args":[{"int":2}],"path":"a"})", false},
      {R"({"args":[{"text":"<any>"}],"path":"a"})", R"({"args":[{"text":"a tip"}],"path":"a"})", true},
      {R"({"args":["<any>"],"path":"a"})", R"({"args":[{"int":1}],"path":"a"})", true},
      {R"({"args":["<any>"],"path":"a"})", R"({"args":[{"int":1},{"int":2}],"path":"a"})", false},
      {R"({"args":[],"path":"a"})", R"({"args":[],"path":"a","frame":1})", false},
      {R"({"args":[],"path":"a"})", "not json", false},
  };
  for (const Case& c : cases) {
    // The trace names the pair, so a failing case can be told from the others.
    SCOPED_TRACE(c.expected + std::string(" / ") + c.recorded);
    EXPECT_EQ(movieValueMatches(c.expected, c.recorded), c.match);
  }
}

TEST(ScenarioRunner, ReportsMissingExtraAndWrongCallsAndMissingOutput) {
  TestHome folder;
  // Compared first, updated at the end; a run that updates the shipped scenarios updates on after.
  OrvantaTest::KeptEnvironment environment{"ORVANTA_UPDATE_SCENARIOS"};
  // Without this, a suite started in update mode would overwrite these deliberately wrong .movie
  // files instead of reporting them.
  unsetenv("ORVANTA_UPDATE_SCENARIOS");
  const std::string script = "1 call guiLoaded_base\n";
  // The one call the script makes at frame 1, as the launcher records it for the GUI manager
  // movie.
  const std::string first =
      R"({"args":[],"frame":1,"kind":"call","method":"guiLoaded_base","movie":"scaleform/GUIManager.gfx"})";
  // Each case writes a .movie that differs from the run in one way: a wrong frame (2 instead of
  // 1), too few lines (a '#' comment line plus the first call, while the run records more), or an
  // .output line the launcher never prints.
  struct Case {
    const char* name;
    std::string movie;
    std::string output;
    std::string problem;  // the start of one of the problems
  } cases[] = {
      {"wrong", R"({"args":[],"frame":2,"kind":"call","method":"guiLoaded_base","movie":"scaleform/GUIManager.gfx"})",
       "", "movie line 1 expected"},
      {"extra", "# only the first call\n" + first + "\n", "", "recorded more calls than expected"},
      {"output", first + "\n", "Info: Movie loaded: scaleform/GUIManager.gfx\nInfo: Movie loaded: nothing.gfx\n",
       "output has no line \"Info: Movie loaded: nothing.gfx\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(folder.path() + c.name + ".script", script);
    writeFile(folder.path() + c.name + ".expect", "by frame 1: call guiLoaded_base\n");
    writeFile(folder.path() + c.name + ".movie", c.movie);
    // An empty .output case writes no file, so only the "output" case checks printed lines; its
    // first line is printed, only the second is missing.
    if (!c.output.empty()) writeFile(folder.path() + c.name + ".output", c.output);
    ScenarioResult result = runScenario(folder.path(), c.name);
    // Problems found while comparing do not make the launcher fail; its exit code stays 0.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    bool found = false;
    // rfind(prefix, 0) == 0 tests for a prefix; found stays true once any problem starts with the
    // expected text.
    for (const std::string& problem : result.problems) found = found || problem.rfind(c.problem, 0) == 0;
    EXPECT_TRUE(found) << ::testing::PrintToString(result.problems);
  }
  writeFile(folder.path() + "none.script", script);
  // A script with neither .movie nor .expect yields exactly these two problems, the recording
  // first and the claims second.
  ScenarioResult missing = runScenario(folder.path(), "none");
  EXPECT_EQ(missing.problems, (std::vector<std::string>{"no none.movie beside the script",
                                                        "no claims in none.expect beside the script"}));
  // Update mode still needs claims that hold, so the scenario gets one before it is recorded.
  writeFile(folder.path() + "none.expect", "# the menu comes up\nby frame 1: call guiLoaded_base\n");

  // Update mode writes what was recorded, which then matches.
  setenv("ORVANTA_UPDATE_SCENARIOS", "1", 1);
  // With claims that hold, update mode writes the recording and reports no problem; its first line
  // is the frame 1 call in `first`.
  ScenarioResult updated = runScenario(folder.path(), "none");
  unsetenv("ORVANTA_UPDATE_SCENARIOS");
  EXPECT_TRUE(updated.problems.empty());
  std::vector<std::string> written = readLines(folder.path() + "none.movie");
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(movieValueMatches(first, written[0]));

  // A call the old file lets come at any point ('~') is not written as an expected one.
  const std::string anyTime =
      R"({"args":"<any>","frame":"<any>","kind":"invoke","movie":"<any>","path":"_root.guiManager.scanlinesSetVisibility"})";
  writeFile(folder.path() + "none.movie", "~" + anyTime + "\n");
  setenv("ORVANTA_UPDATE_SCENARIOS", "1", 1);
  EXPECT_TRUE(runScenario(folder.path(), "none").problems.empty());
  unsetenv("ORVANTA_UPDATE_SCENARIOS");
  written = readLines(folder.path() + "none.movie");
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written[0], "~" + anyTime);
  // None of the lines written after the kept '~' line matches it: the calls it covers are left to
  // it rather than recorded one by one.
  for (std::size_t i = 1; i < written.size(); ++i) EXPECT_FALSE(movieValueMatches(anyTime, written[i])) << written[i];
}

// Checks, in order: count finds keys at any depth (two sockets); shown counts the socket with mask
// 5 but not the one with mask 0; except leaves out sockets, so of three RoomPart objects only the
// cabin counts; near compares positions, hull (10,0,0) to icon (10,1.5,0) is 1.5, within 2.
TEST(ScenarioRunner, SceneChecksCountKeysShownObjectsComponentsAndDistances) {
  const std::string dump = R"({"objects":[
    {"key":"hull","position":[10,0,0],"mask":1,"children":[
      {"key":"socket","position":[0,0,0],"mask":0,"components":["RoomPart"]},
      {"key":"socket","position":[0,0,0],"mask":5,"components":["RoomPart"]},
      {"key":"cabin","position":[0,0,0],"mask":5,"components":["RoomPart"]}]},
    {"key":"icon","position":[10,1.5,0],"mask":0}]})";
  std::vector<std::string> problems;
  compareScene({"# a note", "count socket 2", "shown socket 1", "component RoomPart 1 except socket",
                "component RoomPart 3", "near hull icon 2"},
               dump, problems);
  // The message is built only when the check fails, so front() is read only from a non-empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // compareScene appends, so with the first call clean these four problems are the only ones: 2
  // sockets, not 3; 1.5 is beyond 1; no object keyed nothing; tally is no check.
  compareScene({"count socket 3", "near hull icon 1", "near hull nothing 1", "tally x 1"}, dump, problems);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0], "scene check \"count socket 3\": found 2");
  EXPECT_NE(problems[1].find("1.5"), std::string::npos);
  EXPECT_NE(problems[2].find("no object"), std::string::npos);
  EXPECT_NE(problems[3].find("unknown check"), std::string::npos);
  // Cleared because compareScene appends to what the list already holds.
  problems.clear();
  // A dump that does not parse gives one problem and no check is tried.
  compareScene({"count a 1"}, "no json", problems);
  EXPECT_EQ(problems, std::vector<std::string>{"the scene dump is no scene"});
}

// Frames in claims are inclusive: "after frame 4" holds for a call at frame 4, "between frames 2
// and 3" for one at frame 2. Names match whole path parts, so "Version" misses setVersion. Text
// claims see text inside arrays and variable values, matching parts of a text: "5.0" is found in
// "5.07". End claims read the output's Game day, Money (20,150 read as 20150) and Crew lines; crew
// takes "=" but not ">=".
TEST(ScenarioRunner, ClaimsHoldOrNameTheirLineAndWhy) {
  const std::vector<std::string> recorded = {
      R"({"args":[],"frame":1,"kind":"call","method":"guiLoaded_base","movie":"m"})",
      R"({"args":[{"text":"Version 1.1"}],"frame":1,"kind":"invoke","movie":"m","path":"_root.gui.setVersion"})",
      R"({"args":[{"int":2},{"array":[{"text":"Empty slot"}]}],"frame":2,"kind":"invoke","movie":"m","path":"_root.gui.slots"})",
      R"({"args":[{"float":1.5}],"frame":2,"kind":"invoke","movie":"m","path":"_root.gui.tick"})",
      R"({"args":[{"float":1.5}],"frame":3,"kind":"invoke","movie":"m","path":"_root.gui.tick"})",
      R"({"args":[{"text":"5.07"}],"frame":3,"kind":"variable","movie":"m","path":"_root.gui.eta"})",
      R"({"args":[{"int":0}],"frame":4,"kind":"call","method":"PopupButtonClicked","movie":"m"})",
  };
  const std::string output = "Info: Movie loaded: m\nGame day 3.5\nMoney: 20,150 credits\nCargo: none\nCrew: 2 (A, B)\n";
  struct Case {
    const char* claim;
    const char* problem;  // a part of the one problem, empty when the claim holds
  } cases[] = {
      {"by frame 1: call guiLoaded_base", ""},
      {"by frame 1: call guiLoaded_base []   # a note", ""},
      {"by frame 1: call guiLoaded_base [{\"int\":1}]", "never recorded"},
      {"by frame 3: call PopupButtonClicked", "recorded only from frame 4 to frame 4"},
      {"after frame 2: call guiLoaded_base", "recorded only from frame 1 to frame 1"},
      {"after frame 4: call PopupButtonClicked [{\"int\":0}]", ""},
      {"between frames 2 and 3: invoke slots [{\"int\":2},\"<any>\"]", ""},
      {"between frames 3 and 4: invoke slots", "recorded only from frame 2 to frame 2"},
      {"by frame 1: invoke Version", "never recorded"},  // a name matches whole path parts only
      {"by frame 1: invoke _root.gui.setVersion", ""},
      {"every frame between frames 2 and 3: invoke tick [{\"float\":1.5}]", ""},
      {"every frame between frames 1 and 3: invoke tick", "not recorded in frame 1"},
      {"never: invoke slots [{\"int\":3},\"<any>\"]", ""},
      {"never: variable eta", "recorded at frame 3"},
      {"never after frame 2: call guiLoaded_base", ""},
      {"never after frame 4: call PopupButtonClicked", "recorded at frame 4"},
      {"never by frame 3: call PopupButtonClicked", ""},
      {"never between frames 2 and 3: invoke tick [{\"float\":1.5}]", "recorded at frame 2"},
      {"never between frames 4 and 9: invoke tick", ""},
      {"text by frame 1: Version", ""},
      {"text by frame 2: Empty slot", ""},
      {"text by frame 2: 5.07", "no text sent in those frames"},
      {"text after frame 2: 5.07", ""},
      {"text between frames 2 and 2: Version", "no text sent in those frames"},
      {"never text: $", ""},
      {"never text: 5.0", "sent at frame 3: \"5.07\""},
      {"at the end: day >= 3.5", ""},
      {"at the end: day <= 3", "ended with day 3.5"},
      {"at the end: money >= 20150", ""},
      {"at the end: money <= 20000", "ended with money 20150"},
      {"at the end: crew = 2", ""},
      {"at the end: crew = 3", "ended with crew 2"},
      {"output: Movie loaded: m", ""},
      {"output: Movie loaded: n", "no output line"},
      {"stream: invoke tick", ""},
      {"by frame x: call a", "is no claim (cannot read the frames)"},
      {"between frames 3 and 2: call a", "is no claim (the frames run backwards)"},
      {"by frame 2 and 3: call a", "is no claim (cannot read the frames)"},
      {"text: a", "is no claim (unknown claim \"text\")"},
      {"every frame by frame 3: call a", "is no claim (expected every frame between frames F and G)"},
      {"sometime: call a", "is no claim (unknown claim"},
      {"by frame 1: ring a", "is no claim (expected call, invoke, variable or image)"},
      {"by frame 1: call a [1,", "is no claim (the arguments are no JSON array)"},
      {"by frame 1: call a [] extra", "is no claim (unexpected \"extra\")"},
      {"at the end: crew >= 1", "is no claim"},
      {"stream: invoke tick []", "is no claim (a stream takes no arguments)"},
      {"never text:", "is no claim (no text)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claim);
    std::vector<std::string> problems;
    checkClaims({"# a note", c.claim}, "t.expect", recorded, output, problems);
    // An empty problem text marks a claim that must hold.
    if (*c.problem == '\0') {
      EXPECT_TRUE(problems.empty()) << problems.front();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    // Named by file and line, a claim that fails as well as one that does not read.
    EXPECT_TRUE(problems[0].starts_with("claim t.expect:2 fails") || problems[0].starts_with("t.expect line 2 is no"))
        << problems[0];
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    // Each problem quotes the claim it is about, so a maintainer can find it in the .expect file.
    EXPECT_NE(problems[0].find(c.claim), std::string::npos) << problems[0];
  }
  std::vector<std::string> problems;
  // With the no-game line appended, the end claim still yields exactly one problem.
  checkClaims({"at the end: crew = 0"}, "t.expect", recorded, output + "No game was running when the run ended.\n", problems);
  EXPECT_EQ(problems.size(), 1u);
}

// Tick calls fall in frames 1, 2, 2, 3 and 5. Frames 1 to 3 are consecutive, so they become one
// line with frame 1, until 3, calls 4 and the last call's arguments (4); frame 4 has none, so
// frame 5 starts a second line with calls 1.
TEST(ScenarioRunner, StreamsAreOneLineForEachRunOfConsecutiveFrames) {
  const std::vector<std::string> recorded = {
      R"({"args":[{"float":1}],"frame":1,"kind":"invoke","movie":"m","path":"_root.gui.tick"})",
      R"({"args":[],"frame":1,"kind":"call","method":"a","movie":"m"})",
      R"({"args":[{"float":2}],"frame":2,"kind":"invoke","movie":"m","path":"_root.gui.tick"})",
      R"({"args":[{"float":3}],"frame":2,"kind":"invoke","movie":"m","path":"_root.gui.tick"})",
      R"({"args":[],"frame":2,"kind":"invoke","movie":"m","path":"_root.gui.other"})",
      R"({"args":[{"float":4}],"frame":3,"kind":"invoke","movie":"m","path":"_root.gui.tick"})",
      R"({"args":[{"float":5}],"frame":5,"kind":"invoke","movie":"m","path":"_root.gui.tick"})",
  };
  // Only a stream claim collapses anything; other claims leave the recording as it is.
  EXPECT_EQ(withStreamsCollapsed({"by frame 1: invoke tick"}, recorded), recorded);
  const std::vector<std::string> collapsed = withStreamsCollapsed({"stream: invoke tick"}, recorded);
  ASSERT_EQ(collapsed.size(), 4u);
  EXPECT_TRUE(movieValueMatches(
      R"({"args":[{"float":4}],"calls":4,"frame":1,"kind":"invoke","movie":"m","path":"_root.gui.tick","until":3})",
      collapsed[0]))
      << collapsed[0];
  // The collapsed line takes the place of its run's first call, and other calls keep their order
  // around it: a at frame 1, then other at frame 2.
  EXPECT_EQ(collapsed[1], recorded[1]);
  EXPECT_EQ(collapsed[2], recorded[4]);
  EXPECT_TRUE(movieValueMatches(
      R"({"args":[{"float":5}],"calls":1,"frame":5,"kind":"invoke","movie":"m","path":"_root.gui.tick","until":5})",
      collapsed[3]))
      << collapsed[3];
}

TEST(ScenarioRunner, ARunThatBreaksAClaimIsReportedAndItsRecordingNotWritten) {
  TestHome folder;
  OrvantaTest::KeptEnvironment environment{"ORVANTA_UPDATE_SCENARIOS"};
  writeFile(folder.path() + "broken.script", "1 call guiLoaded_base\n");
  writeFile(folder.path() + "broken.expect",
            "# the main menu shows at once\n"
            "by frame 1: call guiLoaded_base\n"
            "never: invoke mainmenuSetVersion\n");
  setenv("ORVANTA_UPDATE_SCENARIOS", "1", 1);
  // In update mode a broken claim stops the recording from being written; the refusal comes first,
  // then the claim's own problem.
  ScenarioResult refused = runScenario(folder.path(), "broken");
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "broken.movie"));
  ASSERT_EQ(refused.problems.size(), 2u) << ::testing::PrintToString(refused.problems);
  EXPECT_EQ(refused.problems[0], "broken.movie not written: the run breaks 1 line(s) of broken.expect");
  EXPECT_EQ(refused.problems[1].rfind("claim broken.expect:3 fails, recorded at frame 1: ", 0), 0u) << refused.problems[1];

  // Mended, the claims hold and the recording is written; comparing it then reports a broken claim.
  writeFile(folder.path() + "broken.expect", "by frame 1: invoke mainmenuSetVersion\n");
  EXPECT_TRUE(runScenario(folder.path(), "broken").problems.empty());
  EXPECT_TRUE(std::filesystem::exists(folder.path() + "broken.movie"));
  unsetenv("ORVANTA_UPDATE_SCENARIOS");
  // Now comparing, not updating: the claim's problem is reported against the recording just
  // written.
  writeFile(folder.path() + "broken.expect", "after frame 2: call guiLoaded_base\n");
  ScenarioResult compared = runScenario(folder.path(), "broken");
  // The loading screen's tip is drawn at random, so the fresh recording may differ there too: only
  // the claim's problem is this test's concern.
  const auto claim = std::find_if(compared.problems.begin(), compared.problems.end(), [](const std::string& p) {
    return p.rfind("claim broken.expect:1 fails, recorded only from frame 1 to frame 1", 0) == 0;
  });
  EXPECT_NE(claim, compared.problems.end()) << ::testing::PrintToString(compared.problems);
  // Problems other than claims may only be differences in the random tip.
  for (const std::string& p : compared.problems)
    EXPECT_TRUE(p.rfind("claim ", 0) == 0 || p.find("loadingScreenSetTip") != std::string::npos) << p;
}

TEST(ScenarioRunner, AScenarioGoesOnFromTheGameItsPredecessorLeavesAndOnlyFromThat) {
  TestHome folder;
  OrvantaTest::KeptEnvironment environment{"ORVANTA_UPDATE_SCENARIOS"};
  // The .next file names the scenario that continues this one's game, so recording first writes
  // second.save with the game first ends with.
  writeFile(folder.path() + "first.script",
            "1 call guiLoaded_base\n2 call MainMenu_GameSlotNew 0 1\n60 call guiLoaded_main\n61 call PopupButtonClicked 0\n"
            "62 call SetSpeed 1\n200 call SetSpeed 1\n");
  writeFile(folder.path() + "first.expect", "at the end: day >= 0\n");
  writeFile(folder.path() + "first.next", "second\n");
  // The second script loads slot 0 and its output shows a game day, so it continues the game
  // handed on in second.save.
  writeFile(folder.path() + "second.script", "1 call guiLoaded_base\n2 call MainMenu_GameSlotLoad 0\n60 call guiLoaded_main\n");
  writeFile(folder.path() + "second.expect", "at the end: day >= 0\n");

  // Recorded in order, the first hands its game on and the second continues it.
  setenv("ORVANTA_UPDATE_SCENARIOS", "1", 1);
  ASSERT_TRUE(runScenario(folder.path(), "first").problems.empty());
  ASSERT_TRUE(std::filesystem::exists(folder.path() + "second.save"));
  ScenarioResult second = runScenario(folder.path(), "second");
  EXPECT_TRUE(second.problems.empty()) << ::testing::PrintToString(second.problems);
  EXPECT_NE(second.output.find("Game day"), std::string::npos) << second.output;
  unsetenv("ORVANTA_UPDATE_SCENARIOS");
  // Another game where the second starts (the first was changed, the second not recorded again).
  // The loading screen's tip is drawn at random, so a fresh run may differ from the recording there.
  for (const std::string& p : runScenario(folder.path(), "first").problems)
    EXPECT_NE(p.find("loadingScreenSetTip"), std::string::npos) << p;
  // Cut to 100 bytes, second.save is no longer the game first ends with, so comparing first must
  // report that second needs recording again.
  writeFile(folder.path() + "second.save", readFile(folder.path() + "second.save").substr(0, 100));
  const std::vector<std::string> problems = runScenario(folder.path(), "first").problems;
  EXPECT_NE(std::find(problems.begin(), problems.end(),
                      "second.save is not the game this run ends with: record first, then second"),
            problems.end())
      << ::testing::PrintToString(problems);
  // Apart from that report and tip differences, no other problem may appear.
  for (const std::string& p : problems)
    EXPECT_TRUE(p.rfind("second.save ", 0) == 0 || p.find("loadingScreenSetTip") != std::string::npos) << p;
}
