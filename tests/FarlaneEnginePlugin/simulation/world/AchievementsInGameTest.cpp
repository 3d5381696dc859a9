// The fight's and the campaign's achievements in the running game: the arena's report of a
// destroyed enemy and a script's campaign reward reach the player profile.

#include "support/RunningGame.h"
#include "Platform/engine/SmartPtr.h"
#include "online/PlayerProfileImpl.h"
#include "simulation/crew/AchievementGoals.h"
#include "simulation/spacefight/ArenaShip.h"
#include "simulation/spacefight/SpacefightArena.h"

#include <gtest/gtest.h>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;
using Base::AchievementId;

class AchievementsInGame : public OrvantaTest::RunningGame {
protected:
  static int progress(AchievementId::Enum id) { return PlayerProfileImpl::Get()->achievementProgress(id); }
  static bool unlocked(AchievementId::Enum id) { return PlayerProfileImpl::Get()->isAchievementUnlocked(id); }
};

TEST_F(AchievementsInGame, AnEnemyDestroyedInAFightCountsAsWonAndByRammingAsWell) {
  // Runs the same fight twice, once ended by a shot and once by a ram; each pass starts its own
  // new game and destroys the game manager at the end, so the second pass does not start inside
  // the first pass's world.
  for (const bool rammed : {false, true}) {
    SCOPED_TRACE(rammed ? "rammed" : "shot");
    running(GameMode::NewGame);
    Base::GameWorld& game = world();
    // Baselines are read after the game starts because the profile may already hold progress, so
    // the checks compare how much was added rather than absolute values.
    const int brawler = progress(AchievementId::TheBrawler);
    const int slaps = progress(AchievementId::FatalSlaps);
    const int nice = progress(AchievementId::MrNiceguy);
    game.spawnPirateShip();
    Base::SpacefightArena& arena = game.mSpacefightArena;
    ASSERT_TRUE(arena.hasFight());
    // Set before onShipDestroyed because the flag decides the kill's report: with rammed true
    // FatalSlaps rises by one alongside TheBrawler, and with false only TheBrawler does.
    arena.mLastHitByRamming = rammed;
    arena.onShipDestroyed(arena.mEnemyShip.get());
    EXPECT_EQ(progress(AchievementId::TheBrawler), brawler + 1);
    EXPECT_EQ(progress(AchievementId::FatalSlaps), slaps + (rammed ? 1 : 0));
    EXPECT_EQ(progress(AchievementId::MrNiceguy), nice) << "the arena reports no diplomacy";
    GameManager::DestroyGameManager();
  }
}

TEST_F(AchievementsInGame, TheCampaignsRewardUnlocksItsAchievement) {
  running(GameMode::NewCampaignGame);
  ASSERT_FALSE(unlocked(AchievementId::ATrueZeltonaut));
  // A null instance means the string did not load, and GetLastError gives the reason; otherwise
  // the call to the reward function has already run.
  VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString("Quill.UnlockReward(1)", "@reward.lua");
  ASSERT_TRUE(script) << mScripts->GetLastError();
  EXPECT_TRUE(unlocked(AchievementId::ATrueZeltonaut));
}

}  // namespace
