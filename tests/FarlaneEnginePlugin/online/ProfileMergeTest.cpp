// Merging the backend's tutorial flags and achievements into the profile.
#include "online/PlayerProfileImpl.h"

#include "Platform/storefront/Storefront.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using Quill::Farlane::PlayerProfileImpl;

namespace {

// Each test gets a fresh profile, created after the storefront starts and destroyed before it
// shuts down.
class ProfileMergeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SteamAPI_Init());
    mProfile = PlayerProfileImpl::CreatePlayerProfile();
  }
  void TearDown() override {
    PlayerProfileImpl::DestroyPlayerProfile();
    SteamAPI_Shutdown();
  }
  // Builds a reply holding one achievement entry; remote(1, 0, 3) gives {"achievements": [{"ID":
  // 1, "unlocked": 0, "Value": 3, "UniqueValues": []}]}.
  static std::string remote(int id, int unlocked, int value, const std::string& uniques = "[]") {
    return R"({"achievements": [{"ID": )" + std::to_string(id) + R"(, "unlocked": )" + std::to_string(unlocked) +
           R"(, "Value": )" + std::to_string(value) + R"(, "UniqueValues": )" + uniques + "}]}";
  }

  OrvantaTest::TestHome mHome;
  PlayerProfileImpl* mProfile = nullptr;
};

TEST_F(ProfileMergeTest, RepeatedSyncsAddOnlyWhatOtherDevicesAdded) {
  mProfile->addAchievementProgress(1, 2);
  // The remote value counts only by how far it exceeds the last sent baseline, here 0: local 2
  // plus remote 3 gives 5.
  mProfile->mergeRemoteAchievements(remote(1, 0, 3));  // another device sent 3
  EXPECT_EQ(mProfile->achievementProgress(1), 5);
  auto sent = nlohmann::json::parse(mProfile->takeAchievementsJson());
  // The sent list has 31 entries and is indexed by achievement ID, so sent[1] is achievement 1;
  // sending also makes its value the new baseline.
  ASSERT_EQ(sent.size(), 31u);
  EXPECT_EQ(sent[1]["Value"], 5);
  EXPECT_EQ(mProfile->achievementBaseline(1), 5);

  // The backend now holds what was sent: merging it again adds nothing, however often.
  for (int sync = 0; sync < 3; ++sync) {
    // Remote 5 equals the baseline 5, so each merge adds 0.
    mProfile->mergeRemoteAchievements(remote(1, 0, 5));
    mProfile->takeAchievementsJson();
  }
  EXPECT_EQ(mProfile->achievementProgress(1), 5);

  // Progress on both sides since the last exchange: both count once.
  mProfile->addAchievementProgress(1, 1);
  // Local 5 + 1 = 6; remote 9 lies 4 above the baseline 5, so the total becomes 6 + 4 = 10.
  mProfile->mergeRemoteAchievements(remote(1, 0, 9));
  EXPECT_EQ(mProfile->achievementProgress(1), 10);
  EXPECT_EQ(nlohmann::json::parse(mProfile->takeAchievementsJson())[1]["Value"], 10);
}

TEST_F(ProfileMergeTest, UnlocksTutorialsAndUniqueValuesAreUnions) {
  mProfile->unlockAchievement(2);
  mProfile->addUniqueAchievementValue(5, 11);
  mProfile->setTutorialShown(4);
  // The local unlock of 2 survives the remote 0, and the remote unlock of 7 is taken. The unique
  // values of 5 add 12 and the largest 32-bit value to the local 11, and the repeated 11 is kept
  // once.
  mProfile->mergeRemoteAchievements(
      R"({"achievements": [{"ID": 2, "unlocked": 0, "Value": 0, "UniqueValues": []},
                           {"ID": 7, "unlocked": 1, "Value": 0, "UniqueValues": []},
                           {"ID": 5, "unlocked": 0, "Value": 0, "UniqueValues": [12, 11, 4294967295]}]})");
  mProfile->mergeShownTutorials(R"({"shownTutorials": [60, 0, 4]})");

  EXPECT_TRUE(mProfile->isAchievementUnlocked(2));
  EXPECT_TRUE(mProfile->isAchievementUnlocked(7));
  EXPECT_EQ(mProfile->uniqueAchievementValues(5), (std::vector<std::uint32_t>{11, 12, 4294967295u}));
  // Shown tutorials come back sorted and without repeats: local 4 plus remote 60, 0, 4 gives
  // [0,4,60].
  EXPECT_EQ(mProfile->shownTutorialsJson(), "[0,4,60]");
  const auto sent = nlohmann::json::parse(mProfile->takeAchievementsJson());
  // An achievement known only from the reply is sent on like any other entry.
  EXPECT_EQ(sent[7], nlohmann::json::parse(R"({"ID": 7, "unlocked": 1, "Value": 0, "UniqueValues": []})"));
  EXPECT_EQ(sent[5]["UniqueValues"], nlohmann::json::parse("[11, 12, 4294967295]"));
}

TEST_F(ProfileMergeTest, MalformedRemoteEntriesChangeNothing) {
  // Each reply is refused as a whole. The list covers unparsable text, a list that is no array,
  // IDs outside 0..30 or not integers, missing or mistyped fields, a Value of 1e12 and entries
  // that are no objects.
  const char* achievementReplies[] = {
      "not json",
      R"({"achievements": {"ID": 1}})",
      R"({"achievements": [{"ID": 31, "unlocked": 1, "Value": 5, "UniqueValues": [1]}]})",
      R"({"achievements": [{"ID": -1, "unlocked": 1, "Value": 5, "UniqueValues": [1]}]})",
      R"({"achievements": [{"ID": 1.5, "unlocked": 1, "Value": 5, "UniqueValues": [1]}]})",
      R"({"achievements": [{"ID": "1", "unlocked": 1, "Value": 5, "UniqueValues": [1]}]})",
      R"({"achievements": [{"ID": 1, "unlocked": 1, "Value": 5}]})",
      R"({"achievements": [{"ID": 1, "unlocked": 1, "Value": 5, "UniqueValues": 1}]})",
      R"({"achievements": [{"ID": 1, "unlocked": 1, "Value": "5", "UniqueValues": [1]}]})",
      R"({"achievements": [{"ID": 1, "unlocked": 1, "Value": 1e12, "UniqueValues": [1]}]})",
      R"({"achievements": [{"ID": 1, "Value": 5, "UniqueValues": [1]}]})",
      R"({"achievements": [7, null, "x"]})",
  };
  for (const char* reply : achievementReplies) {
    SCOPED_TRACE(reply);
    mProfile->mergeRemoteAchievements(reply);
    EXPECT_FALSE(mProfile->isAchievementUnlocked(1));
    EXPECT_EQ(mProfile->achievementProgress(1), 0);
    EXPECT_TRUE(mProfile->uniqueAchievementValues(1).empty());
  }
  // Unique values that are no unsigned 32-bit numbers are left out, the rest of the entry counts.
  mProfile->mergeRemoteAchievements(remote(1, 0, 0, R"([-1, 4294967296, "3", 2.5, 3])"));
  EXPECT_EQ(mProfile->uniqueAchievementValues(1), (std::vector<std::uint32_t>{3}));

  // Tutorial replies are refused likewise: truncated text, a list that is no array, and a list
  // whose every entry is outside 0..60 or no integer (60 itself was accepted above).
  for (const char* reply : {"[", R"({"shownTutorials": 5})", R"({"shownTutorials": [61, -1, "5", 2.5, 1e9, null]})"}) {
    SCOPED_TRACE(reply);
    mProfile->mergeShownTutorials(reply);
    EXPECT_FALSE(mProfile->anyTutorialShown());
  }
}

// Another device's backend list may be of any length: a list keeps its first values up to its cap,
// in the reply's order, repeats counted once, and the refused rest is said in the log.
TEST_F(ProfileMergeTest, AReplyOfMoreUniqueValuesThanAListHoldsKeepsItsFirstAndSaysSo) {
  const std::size_t most = PlayerProfileImpl::MaxUniqueAchievementValues;
  mProfile->addUniqueAchievementValue(4, 7);
  // The reply alternates 0, 7, 1, 7, 2, 7 and so on. Since 7 is already held, every 7 is a repeat
  // and the list fills as 7, 0..6, 8, 9 onward, which puts most - 1 at index most - 1.
  nlohmann::json values = nlohmann::json::array();
  for (std::size_t v = 0; v < most + 5; ++v) {
    values.push_back(v);
    values.push_back(7);
  }
  OrvantaTest::LogCapture log;
  mProfile->mergeRemoteAchievements(remote(4, 0, 0, values.dump()));
  const std::vector<std::uint32_t>& held = mProfile->uniqueAchievementValues(4);
  ASSERT_EQ(held.size(), most);
  EXPECT_EQ(held[0], 7u);
  EXPECT_EQ(held[1], 0u);
  EXPECT_EQ(held[most - 1], static_cast<std::uint32_t>(most - 1));
  // The refused remainder gives one warning, not one per value.
  EXPECT_EQ(log.texts(hkvLog::Level::Warning).size(), 1u);
  // At the cap a new value is not taken and the count stays at most.
  EXPECT_EQ(mProfile->addUniqueAchievementValue(4, 999999), static_cast<int>(most));
  // A reset achievement takes values again.
  mProfile->resetAchievementProgress(4);
  // After the reset the list is empty again, so the next values count 1 and 2, and 7 is new once
  // more.
  EXPECT_EQ(mProfile->addUniqueAchievementValue(4, 999999), 1);
  EXPECT_EQ(mProfile->addUniqueAchievementValue(4, 7), 2);
}

}  // namespace
