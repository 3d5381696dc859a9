// The game's own quest and event scripts: each loads over the shared library, hands its host
// the functions its kind needs, and finds every text it asks for.

#include "Platform/engine/Vision.h"
#include "scripting/QuillModule.h"
#include "support/KeptSearchPaths.h"
#include "support/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using OrvantaTest::ScriptHost;

// Every script path the quest list and the event pools name.
std::vector<std::string> ShippedScriptPaths() {
  // Walks both folders on disk and keeps every .lua file, so adding or removing a script changes
  // all three tests below.
  std::vector<std::string> paths;
  std::string root = std::string(ORVANTA_DATA_DIR) + "/";
  // Paths are cut to be relative to the data directory, e.g. "scripts/quests/epic/x.lua", the form
  // the script manager and the prefix counts use.
  for (const char* folder : {"scripts/quests", "scripts/randomEvents"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + folder))
      if (entry.path().extension() == ".lua") paths.push_back(entry.path().string().substr(root.size()));
  // Directory iteration order is unspecified; sorting fixes the order in which failures appear.
  std::sort(paths.begin(), paths.end());
  return paths;
}

struct ShippedScripts : ::testing::Test {
  void SetUp() override {
    // Made before the data directory is added and released after the helper is destroyed, so it
    // brackets everything SetUp adds.
    previous.emplace();
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    QuillLUACallbackHelper::Create();
  }
  void TearDown() override {
    QuillLUACallbackHelper::Destroy();
    previous.reset();
  }
  std::optional<OrvantaTest::KeptSearchPaths> previous;
};

TEST_F(ShippedScripts, EveryQuestAndEventPathIsShipped) {
  std::vector<std::string> paths = ShippedScriptPaths();
  auto count = [&](const char* prefix) {
    return std::count_if(paths.begin(), paths.end(), [&](const std::string& p) { return p.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("scripts/quests/campaign/"), 7);
  EXPECT_EQ(count("scripts/quests/epic/"), 1);
  EXPECT_EQ(count("scripts/randomEvents/"), 25);
  // All events fall under the third prefix, so 63 of the 96 are quest scripts outside the campaign
  // and epic folders.
  EXPECT_EQ(paths.size(), 96u);
}

TEST_F(ShippedScripts, EachLoadsAndDefinesWhatItsHostCalls) {
  for (const std::string& path : ShippedScriptPaths()) {
    ScriptHost host;
    host.script = host.manager.CreateScriptInstanceFromFile(path.c_str());
    ASSERT_TRUE(host.script) << path << ": " << host.manager.GetLastError();
    // Events must define MessageAccepted; other scripts, except the campaign's opening file, must
    // define PlayerArrivedAtObject.
    bool event = path.find("randomEvents/") != std::string::npos;
    bool opening = path.find("campaign/campaign.lua") != std::string::npos;
    EXPECT_TRUE(host.script->HasFunction("KickOffScript")) << path;
    EXPECT_TRUE(host.script->HasFunction("InitScriptBaseValues")) << path;
    if (event) { EXPECT_TRUE(host.script->HasFunction("MessageAccepted")) << path; }
    else if (!opening) { EXPECT_TRUE(host.script->HasFunction("PlayerArrivedAtObject")) << path; }
  }
}

TEST_F(ShippedScripts, EveryTextTheScriptsAskForIsShipped) {
  std::set<std::string> identifiers;
  std::ifstream loca(std::string(ORVANTA_SOURCE_DIR) + "/Data/loca/scripts.tsv");
  std::string line;
  while (std::getline(loca, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The identifier is the second tab-separated column: for "x\tQST_A_TITLE\t..." a is 1, b is 13
    // and the 11 characters between are kept.
    size_t a = line.find('\t'), b = line.find('\t', a + 1);
    identifiers.insert(line.substr(a + 1, b - a - 1));
  }
  // A quest's key and its parts, as the library composes them.
  const std::regex key("key = \"([A-Z0-9]+)\"");
  for (const std::string& path : ShippedScriptPaths()) {
    std::ifstream in(std::string(ORVANTA_DATA_DIR) + "/" + path);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    // Only a file's first key counts; scripts without one get no text checks.
    if (!std::regex_search(source, m, key)) continue;
    bool event = path.find("randomEvents/") != std::string::npos;
    // A quest keyed MALT needs QST_MALT_TITLE, _TEXT, _DONE and _FAIL; an event with that key
    // needs EVT_MALT_TITLE, _TEXT, _A and _OUTA.
    std::string prefix = (event ? "EVT_" : "QST_") + m[1].str() + "_";
    for (const char* part : {"TITLE", "TEXT"}) EXPECT_TRUE(identifiers.count(prefix + part)) << path << " " << part;
    for (const char* part : event ? std::vector<const char*>{"A", "OUTA"} : std::vector<const char*>{"DONE", "FAIL"})
      EXPECT_TRUE(identifiers.count(prefix + part)) << path << " " << part;
  }
  // The six campaign parts are checked by fixed names, thirty identifiers from QST_CMP1_TITLE to
  // QST_CMP6_ENEMY.
  for (int part = 1; part <= 6; ++part)
    for (const char* text : {"TITLE", "TEXT", "LEG1", "DONE", "ENEMY"})
      EXPECT_TRUE(identifiers.count("QST_CMP" + std::to_string(part) + "_" + text)) << part << " " << text;
}

}  // namespace
