// Achievements mirrored between the profile and the storefront's user statistics.
#include "online/PlayerProfileImpl.h"

#include "Platform/engine/Log.h"
#include "Platform/storefront/Storefront.h"
#include "Platform/storefront/UserStats.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include <sys/stat.h>

using Quill::Farlane::PlayerProfileImpl;

namespace {

class SteamAchievementsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SteamAPI_Init());
    hkvLog::SetListener([this](hkvLog::Level, const std::string& line) { mLog += line + "\n"; });
    mProfile = PlayerProfileImpl::CreatePlayerProfile();
  }
  void TearDown() override {
    PlayerProfileImpl::DestroyPlayerProfile();
    hkvLog::SetListener(nullptr);
    SteamAPI_Shutdown();
  }
  std::string statsPath() const { return mHome.path() + "remote/userstats.json"; }
  std::vector<std::string> achievedOnSteam() const {
    return nlohmann::json::parse(OrvantaTest::readFile(statsPath()))["achieved"].get<std::vector<std::string>>();
  }

  OrvantaTest::TestHome mHome;
  PlayerProfileImpl* mProfile = nullptr;
  std::string mLog;
};

TEST_F(SteamAchievementsTest, ReceivedStatisticsAreMergedBothWaysAndStored) {
  OrvantaTest::writeFile(statsPath(), R"({"achieved": ["Burn", "BreakingWorse"]})");
  mProfile->unlockAchievement(0);  // before the statistics arrived: only the profile knows
  mProfile->init(mHome.path());
  EXPECT_FALSE(mProfile->isAchievementUnlocked(4));

  SteamAPI_RunCallbacks();
  for (int achievement : {0, 4, 30}) EXPECT_TRUE(mProfile->isAchievementUnlocked(achievement)) << achievement;
  EXPECT_FALSE(mProfile->isAchievementUnlocked(1));
  EXPECT_EQ(achievedOnSteam(), (std::vector<std::string>{"Alienated", "BreakingWorse", "Burn"}));
  EXPECT_NE(mLog.find("Achievement Alienated was achieved externally, setting it to achieved on Steam!"),
            std::string::npos);
  EXPECT_NE(mLog.find("Checking achievement Burn on Steam: achieved  Local state: not achieved"), std::string::npos);

  // Once the statistics are known, an unlock reaches the storefront at once.
  mProfile->unlockAchievement(12);
  EXPECT_EQ(achievedOnSteam(), (std::vector<std::string>{"Alienated", "BreakingWorse", "Burn", "TheHomerun"}));
}

// The statistics are written as durably as the save slots: a write that cannot finish keeps the
// earlier file whole and says so.
TEST_F(SteamAchievementsTest, AStoreThatCannotFinishKeepsTheEarlierStatistics) {
  OrvantaTest::writeFile(statsPath(), R"({"achieved": ["Burn"]})");
  mProfile->init(mHome.path());
  SteamAPI_RunCallbacks();
  const std::string stored = OrvantaTest::readFile(statsPath());
  std::filesystem::create_directory(statsPath() + ".partial");
  mProfile->unlockAchievement(12);
  EXPECT_EQ(OrvantaTest::readFile(statsPath()), stored);
  EXPECT_NE(mLog.find("Remote storage: cannot write userstats.json"), std::string::npos) << mLog;
}

TEST_F(SteamAchievementsTest, UnreadableStatisticsCompareNothing) {
  OrvantaTest::writeFile(statsPath(), "{not json");
  mProfile->init(mHome.path());
  SteamAPI_RunCallbacks();
  EXPECT_NE(mLog.find("Problem while syncing steam achievements, returncode: 2"), std::string::npos) << mLog;
  mProfile->unlockAchievement(3);
  EXPECT_TRUE(mProfile->isAchievementUnlocked(3));
  EXPECT_EQ(OrvantaTest::readFile(statsPath()), "{not json");
}

// A pipe in the statistics' place would block the start on its first read: it is refused by its
// kind, like a file larger than any list of names.
TEST_F(SteamAchievementsTest, StatisticsThatAreNoPlainSmallFileAreNotRead) {
  ASSERT_EQ(::mkfifo(statsPath().c_str(), 0600), 0);
  mProfile->init(mHome.path());
  SteamAPI_RunCallbacks();
  EXPECT_NE(mLog.find("Storefront: userstats.json is no plain file of at most 1048576 bytes; not read"),
            std::string::npos) << mLog;
  EXPECT_NE(mLog.find("Problem while syncing steam achievements, returncode: 2"), std::string::npos) << mLog;
}

TEST_F(SteamAchievementsTest, ResultsAreDeliveredOnlyToARegisteredCallback) {
  struct Counter : CCallbackBase {
    int calls = 0;
    void Run(void*) override { ++calls; }
  } counter;
  PlayerProfileImpl::DestroyPlayerProfile();  // its callback goes with it
  mProfile = nullptr;
  ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
  SteamAPI_RunCallbacks();
  SteamAPI_RegisterCallback(&counter, UserStatsReceived_t::k_iCallback);
  ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
  ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
  SteamAPI_RunCallbacks();
  SteamAPI_RunCallbacks();
  EXPECT_EQ(counter.calls, 2);
  SteamAPI_UnregisterCallback(&counter);
}

}  // namespace
