// A game in the real world: a new game starts, runs, saves into its slot, and a
// second game loads that slot back to the same save.
#include "host/GameWorldSession.h"

#include "RunningGameTest.h"

#include "online/PlayerProfileImpl.h"
#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;

// Builds on RunningGameTest. Unlike fixtures that install their own factory, this one lets
// create() build real game world sessions and keeps a player profile for each test.
class GameWorldSessionTest : public OrvantaTest::RunningGameTest {
protected:
  // The factory saved in mPreviousFactory is put back only after the base set-up has run, so it is
  // the one create() finds.
  void SetUp() override {
    RunningGameTest::SetUp();
    GameSessionFactory::Installed = mPreviousFactory; // the GameWorld's
    // The profile is created for each test and destroyed in TearDown once the base tear-down has
    // finished.
    PlayerProfileImpl::CreatePlayerProfile();
  }
  void TearDown() override {
    RunningGameTest::TearDown();
    PlayerProfileImpl::DestroyPlayerProfile();
  }
  // Creates a game in the given save slot, waits until generation is done, tells the movie the
  // main interface is loaded, then runs one frame so the game is running.
  GameManager &runningGame(GameMode::Enum mode, int slot) {
    GameManager &manager = create(mode, slot);
    untilGenerated(manager);
    mMovie->ExternalCall("guiLoaded_main");
    frames(1);
    return manager;
  }
};

TEST_F(GameWorldSessionTest, ANewGameRunsSavesAndLoadsBackIntoTheSameSave) {
  GameManager &manager = runningGame(GameMode::NewCampaignGame, 3);
  ASSERT_EQ(manager.getLoadPhase(), 7);
  auto *session = dynamic_cast<GameWorldSession *>(manager.getWorld());
  ASSERT_NE(session, nullptr);
  Quill::FarlaneBase::GameWorld &world = session->world();
  // A new campaign always starts from the fixed campaign seed, which is what lets its save be
  // compared byte for byte.
  EXPECT_EQ(world.mGameSeed, GameManager::CampaignSeed);
  EXPECT_FLOAT_EQ(world.mPlayer.getMoney(), 20000.0f);
  EXPECT_EQ(world.mPlayerShip.getMovementState(), 0);
  const double before = world.getGameTime();
  frames(10);
  EXPECT_GT(world.getGameTime(), before);

  // The save goes into the slot the game was created with, so slotFile(3) holds the bytes.
  GameManager::TryToSaveContinueFile();
  const std::string first = OrvantaTest::readFile(slotFile(3));
  ASSERT_FALSE(first.empty());
  GameManager::DestroyGameManager();

  // Only after the first manager is destroyed does a LoadGame manager read the same slot back.
  GameManager &loaded = create(GameMode::LoadGame, 3);
  untilGenerated(loaded);
  EXPECT_TRUE(logged("SolarSystemGenerationTask finished!"));
  auto *again = dynamic_cast<GameWorldSession *>(loaded.getWorld());
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->world().isBusy());
  EXPECT_EQ(again->world().keptSave(), nullptr);
  // The file is removed before saving again, so the comparison cannot pass on the old bytes. The
  // loaded game must write exactly what the new one wrote.
  std::filesystem::remove(slotFile(3));
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(OrvantaTest::readFile(slotFile(3)), first);
}

// Each fixed-seed mode is started twice in slot 0 and saved after five frames. Once the game id is
// cleared, the two saves must serialize to the same bytes.
TEST_F(GameWorldSessionTest,
       TwoStartsOfAFixedSeedModeGiveTheSameSaveButTheGameId) {
  for (GameMode::Enum mode :
       {GameMode::NewCampaignGame, GameMode::NewEpicQuestGame}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::string saves[2];
    for (std::string &save : saves) {
      runningGame(mode, 0);
      frames(5);
      GameManager::TryToSaveContinueFile();
      save = OrvantaTest::readFile(slotFile(0));
      ASSERT_FALSE(save.empty());
      GameManager::DestroyGameManager();
    }
    // The game id is the only value taken from the calendar.
    OrvantaPB::Game games[2];
    for (int i = 0; i < 2; ++i) {
      // The slot file is a serialized Game message, so it parses without any header to strip.
      ASSERT_TRUE(games[i].ParseFromString(saves[i]));
      EXPECT_TRUE(games[i].has_game_id());
      games[i].clear_game_id();
    }
    EXPECT_EQ(games[0].SerializeAsString(), games[1].SerializeAsString());
  }
}

} // namespace
