// The console's "setlanguage": switches the texts at once, the options keep theirs.
#include "control/ConsoleActions.h"
#include "control/FarlaneEnginePlugin.h"
#include "host/UISync.h"

#include "framework/LocaDatabase.h"

#include "Platform/engine/Vision.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::LocaDatabase;

namespace {

// Records each language id the signal passes, in order, so a single switch must show up as exactly
// one entry holding the new id.
struct LanguageProbe {
  std::vector<int> seen;
  void on(int id) { seen.push_back(id); }
};

class LanguageCheatTest : public ::testing::Test {
protected:
  void SetUp() override { GetEnginePlugin()->OnInit(); }
  // Destroys the test's registered texts before the plugin shuts down, undoing SetUp and the
  // test's registration in reverse order.
  void TearDown() override {
    UISync::DestroyUISync(UISyncType::LocaDatabase);
    GetEnginePlugin()->OnDeInit();
  }
  // Fetched when the fixture is built, before SetUp runs OnInit; the tests only use it after
  // SetUp.
  VActionManager* console = Vision::GetActionManager();
};

TEST_F(LanguageCheatTest, SwitchesTheTextsAndRaisesTheLanguageSignal) {
  std::ifstream in(ORVANTA_DATA_DIR "/locadb", std::ios::binary);
  const std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(image.empty());
  UISync::mRegistry.locaDatabase = new LocaDatabase(image.data(), static_cast<std::uint32_t>(image.size()));
  // Starting from 2 makes the switch to 4 an actual change, so the signal has something to report.
  UISync::mRegistry.locaDatabase->setLanguage(2);
  LanguageProbe probe;
  Quill::QuillBase::Callback<void (*)(int)> callback;
  callback.bind<&LanguageProbe::on>(&probe);
  callback.connect(UISync::mRegistry.locaDatabase->mLanguageChangedSignal);

  // Execute answers 1 when the command ran and 0 when it refused.
  EXPECT_EQ(console->Execute("setlanguage 4"), 1);
  EXPECT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), 4);
  EXPECT_EQ(probe.seen, std::vector<int>{4});

  EXPECT_EQ(console->Execute("setlanguage"), 0);
  EXPECT_EQ(console->GetConsoleLines().back(), "setlanguage needs 1 int argument: the languageid!");
  // A refused command leaves the language where the last switch put it.
  EXPECT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), 4);
}

TEST_F(LanguageCheatTest, WithoutTextsItRefusesInsteadOfCrashing) {
  // Texts an earlier test in this process left registered go first.
  UISync::DestroyUISync(UISyncType::LocaDatabase);
  ASSERT_EQ(UISync::mRegistry.locaDatabase, nullptr);
  EXPECT_EQ(console->Execute("setlanguage 3"), 0);
  EXPECT_EQ(console->GetConsoleLines().back(), "setlanguage: no texts are loaded");
}

}  // namespace
