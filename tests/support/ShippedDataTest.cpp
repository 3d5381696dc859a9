// Every text id, sound event, model sequence and prefab the source names as a constant is shipped,
// and the guard that fails a running game on one it asks for and does not find.
// The table below says where the source names each kind and where the shipped data holds it; a
// new place that names data gets a row.
#include "support/LocaTexts.h"
#include "support/ShippedSound.h"
#include "support/ShippedTexts.h"

#include "framework/FrameworkTextIds.h"
#include "host/UISync.h"
#include "presentation/AnimationComponents.h"
#include "simulation/crew/Task.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/PlanetDescriptionTable.h"

#include "Platform/engine/Prefabs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSource = ORVANTA_SOURCE_DIR "/Source/";
const std::string kData = ORVANTA_SOURCE_DIR "/Data/";

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The source files (relative to Source/) whose path matches the filter, read once.
const std::map<std::string, std::string>& sourceFiles() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> read;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
        // Comments may name data by way of example: only the code counts.
        read[entry.path().lexically_relative(kSource).generic_string()] =
            std::regex_replace(readWhole(entry.path().string()), std::regex(R"((^|[ \t\n])//[^\n]*)"), "$1");
    }
    return read;
  }();
  return files;
}

// The first group of every match of the pattern in the files whose path ends with `file` ("" for all).
std::vector<std::string> namesIn(const std::string& file, const std::string& pattern) {
  const std::regex expression(pattern);
  std::vector<std::string> names;
  for (const auto& [path, text] : sourceFiles()) {
    if (!file.empty() && (path.size() < file.size() || path.compare(path.size() - file.size(), file.size(), file) != 0))
      continue;
    for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it)
      names.push_back((*it)[1].str());
  }
  return names;
}

std::vector<int> numbersIn(const std::string& text) {
  std::vector<int> numbers;
  const std::regex number("-?\\d+");
  for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
    numbers.push_back(std::stoi(it->str()));
  return numbers;
}

// The second word of every line of a data file that starts with `keyword` ("event x", "sequence x").
std::set<std::string> declared(const std::string& dataFile, const std::string& keyword) {
  std::set<std::string> names;
  std::istringstream lines(readWhole(kData + dataFile));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second;
    if (words >> first >> second && first == keyword) names.insert(second);
  }
  return names;
}

// The keys of a prefab's objects ("key=x").
std::set<std::string> prefabKeys(const std::string& prefab) {
  std::set<std::string> keys;
  const std::string text = readWhole(kData + prefab);
  const std::regex key("key=(\\S+)");
  for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) keys.insert((*it)[1].str());
  return keys;
}

// ---- where the source names each kind of shipped data ----

// Text ids: a row's pattern captures a list of ids (one number, or a braced list), or with
// `pairs` the second number of each {icon, text} pair, or with `range` {first, count}.
struct TextIdsIn {
  const char* file;  // "" for every file
  const char* pattern;
  enum { List, Pairs, Range } read = List;
};
const TextIdsIn kTextIds[] = {
    // constexpr ints whose name ends in Text, Texts, TextId or TextIds
    {"", R"(constexpr\s+(?:std::)?u?int(?:32_t)?\s+\w*Texts?(?:Ids?)?\s*(?:\[\w*\])?\s*=\s*(\{[^}]*\}|\d+))"},
    // catalogue rows' text fields (.mNameTextId = 813)
    {"", R"(\.m\w*Text(?:Id)?\s*=\s*(\d+))"},
    {"interface/CrewUISync.h", R"(StateLooks\[\d+\]\s*=\s*(\{.*\});)", TextIdsIn::Pairs},
    {"simulation/planets/QuoteSources.h", R"(QuoteTable\s+\w+\{(\d+,\s*\d+)\})", TextIdsIn::Range},
};

// Sound events of the project audio/audio: every literal of one of its groups.
const char* const kSoundEventPattern =
    R"re("((?:gui|ship|station|map|fight|rooms|ambient)/[A-Za-z0-9_/]*[A-Za-z0-9_])")re";

// Model sequences: the names a source file plays, and the model that must hold them.
const char* const kRobotModel = "models/characters/robot.model";
struct SequencesIn {
  const char* file;
  const char* pattern;
  const char* model;
};
const SequencesIn kSequences[] = {
    {"presentation/RobotAnimationComponent.cpp", R"re((?:addAnimation\(|\.name = )"(\w+)")re", kRobotModel},
    // the figure's body and head play the same sequences; the props an activity names play its own along
    {"presentation/CharacterComponent.cpp", R"re((?:single\(|\.name = |\{)"(\w+)")re",
     "models/characters/figure_body.model"},
    {"presentation/CharacterComponent.cpp", R"re((?:single\(|\.name = |\{)"(\w+)")re",
     "models/characters/figure_head.model"},
    {"simulation/crew/ActivityTable.cpp", R"re((?:addAnimation\(|start\(|add\()"(\w+)")re",
     "models/characters/figure_body.model"},
    {"simulation/crew/ActivityTable.cpp", R"re((?:addAnimation\(|start\(|add\()"(\w+)")re",
     "models/characters/figure_head.model"},
    {"simulation/crew/ActivityTable.cpp", R"re((?:addAnimation\(|start\(|add\()"(\w+)")re", "models/props/prop.model"},
    {"interface/PlayerShipUISync.cpp", R"re(\{"(\w+)", "station/copper/)re", "models/characters/customs_officer.model"},
    {"control/GameManager.cpp", R"re(playDockingAnimation\("(\w+)"\))re", "models/stations/dock_animation.model"},
};

// Prefabs: paths named whole, and room prefabs named by stem.
struct PrefabsIn {
  const char* file;
  const char* pattern;
  const char* path;  // %s is the captured name
};
const PrefabsIn kPrefabs[] = {
    {"", R"re("(prefabs/[A-Za-z0-9_/]+\.vprefab)")re", "%s"},
    {"simulation/ships/RoomTypeTable.cpp", R"re(\.mPrefab = "(\w+)")re", "prefabs/rooms/%s.vprefab"},
};

// Children the game looks up by key under a prefab's object, and the prefabs that must carry them.
struct ChildrenIn {
  const char* file;
  const char* pattern;
  std::vector<const char*> prefabs;
};
const ChildrenIn kChildren[] = {
    // the docking animations' camera and ship paths
    {"presentation/PlayerShip.cpp",
     R"re(findChildByKey<\w+>\(mStationObject, "(\w+_ani)"\))re",
     {"prefabs/spacestations/spacestation_middle_0.vprefab", "prefabs/cataport/cataport.vprefab"}},
};

// Text ids by role, as the game's tables compute them or the interface asks for them by number,
// with the identifier every shipped text of the role begins with. One id serves one role: a text
// written for one role must not sit where another role's number points.
struct TextRole {
  const char* role;
  std::vector<int> ids;
  const char* identifier;
};
// The navigation bar's header and button texts, from its rows in the source: a row is
// {header, {{text, button}, ...}}.
std::vector<int> navigationTextIds() {
  std::vector<int> ids;
  const std::regex row(R"(\{(\d+), \{((?:\{\d+, \d+\},? *)+)\}\})");
  for (const std::string& table : namesIn("interface/SolarSystemUISync.cpp", R"(NavigationRows\[\d+\] = \{([\s\S]*?)\n\};)"))
    for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it) {
      ids.push_back(std::stoi((*it)[1].str()));
      const std::vector<int> pairs = numbersIn((*it)[2].str());
      for (std::size_t i = 0; i < pairs.size(); i += 2) ids.push_back(pairs[i]);
    }
  return ids;
}

std::vector<TextRole> textRoles() {
  Quill::FarlaneBase::EconomyTables tables;
  Quill::FarlaneBase::EconomyTables::TooltipSignal requests;
  std::int32_t keys = 1;
  tables.fill(requests, keys);
  std::vector<TextRole> roles = {
      {"navigation bar", navigationTextIds(), "NAVIGATION_BAR_"},
      {"system descriptions", {tables.descriptionTextIds().begin(), tables.descriptionTextIds().end()},
       "SYSTEM_DESCRIPTION_"},
      {"lenders", {}, "LOAN_LENDER_"},
      {"goods", {}, "GOOD_"},
      {"system types", {}, "SYSTEM_"},
      {"planet descriptions", {}, "PLANET_DESCRIPTION_"},
      {"loading tips", {}, "LOADING_TIP_"},
  };
  for (const auto& offer : tables.loanOffers()) roles[2].ids.push_back(offer.lenderTextId);
  for (const auto& good : tables.goods()) roles[3].ids.push_back(good.nameTextId);
  for (const auto& type : tables.solarSystemTypes()) {
    roles[4].ids.push_back(type.nameTextId);
    roles[4].ids.push_back(type.descriptionTextId);
  }
  for (const auto& rule : Quill::FarlaneBase::buildPlanetDescriptionRules()) roles[5].ids.push_back(rule.textId);
  for (unsigned tip = 0; tip < Quill::QuillBase::LoadingTips::Count; ++tip)
    roles[6].ids.push_back(Quill::QuillBase::LoadingTips::Id(tip));
  return roles;
}

std::string withName(const char* path, const std::string& name) {
  std::string result = path;
  const std::size_t at = result.find("%s");
  if (at != std::string::npos) result.replace(at, 2, name);
  return result;
}

}  // namespace

TEST(ShippedData, EveryTextIdTheSourceNamesHasAnEnglishText) {
  std::set<int> named;
  for (const TextIdsIn& row : kTextIds) {
    std::size_t found = 0;
    for (const std::string& match : namesIn(row.file, row.pattern)) {
      const std::vector<int> numbers = numbersIn(match);
      ++found;
      if (row.read == TextIdsIn::List) named.insert(numbers.begin(), numbers.end());
      for (std::size_t i = 1; row.read == TextIdsIn::Pairs && i < numbers.size(); i += 2) named.insert(numbers[i]);
      if (row.read == TextIdsIn::Range && numbers.size() == 2)
        for (int id = numbers[0]; id < numbers[0] + numbers[1]; ++id) named.insert(id);
    }
    EXPECT_GT(found, 0u) << "no text ids where the table says: " << row.pattern;
  }
  // The fight commands' labels run from the first one over every command entry.
  for (const std::string& first : namesIn("", R"(First\w*Text\s*=\s*(\d+))"))
    for (int i = 0; i < Quill::FarlaneBase::Task::CommandCount; ++i) named.insert(std::stoi(first) + i);
  const std::vector<int> missing = OrvantaTest::idsWithoutEnglishText({named.begin(), named.end()});
  EXPECT_EQ(missing, std::vector<int>{}) << "text ids named in the source without an English text";
}

TEST(ShippedData, NoTextIdServesTwoRoles) {
  const std::vector<TextRole> roles = textRoles();
  std::map<int, const char*> roleOf;
  for (const TextRole& role : roles) {
    EXPECT_FALSE(role.ids.empty()) << role.role;
    for (int id : std::set<int>(role.ids.begin(), role.ids.end())) {
      const auto [it, fresh] = roleOf.emplace(id, role.role);
      EXPECT_TRUE(fresh) << "text id " << id << " serves the " << it->second << " and the " << role.role;
    }
  }
  const auto& rows = OrvantaTest::locaSources().rows;
  for (const TextRole& role : roles)
    for (int id : role.ids) {
      const auto row = rows.find(id);
      ASSERT_NE(row, rows.end()) << "no text " << id << " for the " << role.role;
      EXPECT_EQ(row->second.identifier.rfind(role.identifier, 0), 0u)
          << "text " << id << " of the " << role.role << " holds " << row->second.identifier << ": \""
          << row->second.english << "\"";
    }
}

TEST(ShippedData, EverySoundEventTheSourceNamesIsInTheProject) {
  const std::set<std::string> events = declared("audio/audio.fmodproject", "event");
  ASSERT_FALSE(events.empty());
  const std::vector<std::string> named = namesIn("", kSoundEventPattern);
  EXPECT_GT(named.size(), 10u);
  for (const std::string& name : named) EXPECT_TRUE(events.count(name)) << "sound event \"" << name << "\"";
}

TEST(ShippedData, EverySequenceTheSourcePlaysIsInItsModel) {
  for (const SequencesIn& row : kSequences) {
    const std::set<std::string> sequences = declared(row.model, "sequence");
    const std::vector<std::string> named = namesIn(row.file, row.pattern);
    EXPECT_FALSE(named.empty()) << "no sequences where the table says: " << row.file;
    for (const std::string& name : named)
      EXPECT_TRUE(sequences.count(name)) << "sequence " << name << " of " << row.model << " (" << row.file << ")";
  }
}

// The robot component plays its sequences on the robot figure of every robot bay.
TEST(ShippedData, EveryRobotBayCarriesTheRobotModel) {
  int bays = 0;
  const std::regex figure(R"(entity key=bot model=(\S+))");
  for (const auto& entry : std::filesystem::directory_iterator(kData + "prefabs/rooms")) {
    if (entry.path().filename().string().rfind("robobay_", 0) != 0) continue;
    ++bays;
    const std::string text = readWhole(entry.path().string());
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, figure)) << entry.path();
    EXPECT_EQ(match[1].str(), kRobotModel) << entry.path();
  }
  EXPECT_GT(bays, 0);
}

TEST(ShippedData, EveryPrefabAndChildTheSourceNamesIsShipped) {
  for (const PrefabsIn& row : kPrefabs) {
    const std::vector<std::string> named = namesIn(row.file, row.pattern);
    EXPECT_FALSE(named.empty()) << "no prefabs where the table says: " << row.pattern;
    for (const std::string& name : named)
      EXPECT_TRUE(std::filesystem::exists(kData + withName(row.path, name))) << "prefab " << withName(row.path, name);
  }
  for (const ChildrenIn& row : kChildren) {
    const std::vector<std::string> named = namesIn(row.file, row.pattern);
    EXPECT_FALSE(named.empty()) << "no children where the table says: " << row.file;
    for (const char* prefab : row.prefabs) {
      const std::set<std::string> keys = prefabKeys(prefab);
      for (const std::string& key : named) EXPECT_TRUE(keys.count(key)) << "child " << key << " of " << prefab;
    }
  }
}

// The running-game guard sees each kind of missing data where the game reports it: the text
// database, the sound plug-in, the animation components and the prefab loader.
TEST(MissingDataGuard, NamesEveryKindTheGameAsksForAndDoesNotFind) {
  OrvantaTest::MissingTexts missing;
  ASSERT_TRUE(OrvantaTest::installShippedTexts());
  OrvantaTest::ShippedSoundProject sound;
  ASSERT_TRUE(sound.loaded());
  Quill::Farlane::UISync::LocalizedText(0);  // the empty text by convention: not missing
  Quill::Farlane::UISync::LocalizedText(3267);
  Quill::Farlane::UISync::LocalizedText(999999);
  EXPECT_EQ(VFmodManager::GlobalManager().CreateEvent(OrvantaTest::ShippedSoundProject::Path, "gui/no_such_click", 0),
            nullptr);
  EXPECT_NE(Quill::Farlane::findSequence("models/stations/dock_animation.model", "departure"), nullptr);
  EXPECT_EQ(Quill::Farlane::findSequence("models/stations/dock_animation.model", "cartwheel"), nullptr);
  EXPECT_EQ(Quill::Farlane::findSequence("models/stations/dock_animation.model", ""), nullptr);
  VPrefabManager::GlobalManager().LoadPrefab("prefabs/no_such_thing.vprefab");
  Quill::Farlane::UISync::DestroyUISync(Quill::Farlane::UISyncType::LocaDatabase);

  EXPECT_EQ(missing.report(),
            "prefab prefabs/no_such_thing.vprefab\n"
            "sequence cartwheel of models/stations/dock_animation.model\n"
            "sound event gui/no_such_click\n"
            "text 999999\n");
  EXPECT_EQ(missing.ids, (std::set<int>{0, 999999}));
}

TEST(MissingDataGuard, ReadsTheLauncherLogLinesTheScenarioRunnerSees) {
  const struct {
    const char* line;
    const char* name;  // "" for none
  } cases[] = {
      {"Info: No text for id 3296 in language 1 (101)", "text 3296"},
      {"Info: No text for identifier OPTIONS_X in language 1 (101)", "text OPTIONS_X"},
      {"Info: Text id 0 asked for", ""},
      {"Warning: Sound event \"station/x\" not in project \"audio/audio\"", "sound event station/x"},
      {"Error: Missing FMOD Event: station/x", "sound event station/x"},
      {"Warning: Sequence walk not in model models/a.model", "sequence walk of models/a.model"},
      {"Warning: Prefab prefabs/a.vprefab not found", "prefab prefabs/a.vprefab"},
      {"Warning: Prefab prefabs/a.vprefab: resource models/b.model is missing", ""},
      {"Info: Movie loaded: scaleform/GUIManager.gfx", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OrvantaTest::missingDataIn(c.line).value_or(""), c.name) << c.line;
}
