// Every scenario in tests/scenarios/ runs the launcher on its script and checks the recorded movie calls.
#include "support/Scenario.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using namespace OrvantaTest;

namespace {

const std::string kFolder = std::string(ORVANTA_SOURCE_DIR) + "/tests/scenarios";

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, RecordsTheExpectedMovieCalls) {
  ScenarioResult result = runScenario(kFolder, GetParam());
  std::string problems;
  for (const std::string& problem : result.problems) problems += problem + "\n";
  EXPECT_TRUE(result.problems.empty()) << problems << "output:\n" << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, Scenario, ::testing::ValuesIn(scenarioNames(kFolder)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace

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
    SCOPED_TRACE(c.expected + std::string(" / ") + c.recorded);
    EXPECT_EQ(movieValueMatches(c.expected, c.recorded), c.match);
  }
}

TEST(ScenarioRunner, ReportsMissingExtraAndWrongCallsAndMissingOutput) {
  TestHome folder;
  // Compared first, updated at the end; a run that updates the shipped scenarios updates on after.
  OrvantaTest::KeptEnvironment environment{"ORVANTA_UPDATE_SCENARIOS"};
  unsetenv("ORVANTA_UPDATE_SCENARIOS");
  const std::string script = "1 call guiLoaded_base\n";
  const std::string first =
      R"({"args":[],"frame":1,"kind":"call","method":"guiLoaded_base","movie":"scaleform/GUIManager.gfx"})";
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
    writeFile(folder.path() + c.name + ".movie", c.movie);
    if (!c.output.empty()) writeFile(folder.path() + c.name + ".output", c.output);
    ScenarioResult result = runScenario(folder.path(), c.name);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    bool found = false;
    for (const std::string& problem : result.problems) found = found || problem.rfind(c.problem, 0) == 0;
    EXPECT_TRUE(found) << ::testing::PrintToString(result.problems);
  }
  writeFile(folder.path() + "none.script", script);
  ScenarioResult missing = runScenario(folder.path(), "none");
  EXPECT_EQ(missing.problems, std::vector<std::string>{"no none.movie beside the script"});

  // Update mode writes what was recorded, which then matches.
  setenv("ORVANTA_UPDATE_SCENARIOS", "1", 1);
  ScenarioResult updated = runScenario(folder.path(), "none");
  unsetenv("ORVANTA_UPDATE_SCENARIOS");
  EXPECT_TRUE(updated.problems.empty());
  std::vector<std::string> written = readLines(folder.path() + "none.movie");
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(movieValueMatches(first, written[0]));
}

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
  EXPECT_TRUE(problems.empty()) << problems.front();
  compareScene({"count socket 3", "near hull icon 1", "near hull nothing 1", "tally x 1"}, dump, problems);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0], "scene check \"count socket 3\": found 2");
  EXPECT_NE(problems[1].find("1.5"), std::string::npos);
  EXPECT_NE(problems[2].find("no object"), std::string::npos);
  EXPECT_NE(problems[3].find("unknown check"), std::string::npos);
  problems.clear();
  compareScene({"count a 1"}, "no json", problems);
  EXPECT_EQ(problems, std::vector<std::string>{"the scene dump is no scene"});
}
