// Whatever numbers a script hands the running game, the game it leaves behind is saved and its
// load takes it: no script can lock the player out of saving.

#include "support/RunningGame.h"

#include "scripting/LuaRandomEvent.h"
#include "simulation/world/Player.h"
#include "simulation/world/RandomEventDatabase.h"
#include "simulation/world/SavedValues.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

// Fixture that runs one-off random-event scripts inside a running game. The scripts are written to
// a temp folder that is searched ahead of the game's own scripts.
class ScriptValues : public OrvantaTest::RunningGame {
protected:
  // An event whose start runs `body`, written beside the game's scripts and started as the
  // scheduler starts one.
  void runEvent(const std::string& name, const std::string& body) {
    // The relative path serves both as the file written under mFolder and as the script path the
    // database resolves through the search paths.
    const std::string path = "scripts/valuetests/" + name + ".lua";
    OrvantaTest::writeFile(mFolder + path, "function KickOffScript(self)\n" + body + "\nend\n");
    Base::GameWorld& game = world();
    // Replaces the event database with an empty one, so the script just added is the last entry of
    // the during-flight pool.
    game.mRandomEventScripts = Base::RandomEventDatabase{};
    ASSERT_TRUE(game.mRandomEventScripts.addScript(path, Base::RandomEventTypes::DuringFlight, 1.0f,
                                                   Base::GameWorld::RandomEventScriptLoader));
    Base::LuaBaseContext context;
    context.world = &game;
    std::unique_ptr<Base::RandomEvent> event =
        game.mRandomEventScripts.pool(Base::RandomEventTypes::DuringFlight).mScripts.back().create(7, context);
    ASSERT_TRUE(event);
    // The reference is taken before the move, because event is empty once the player owns the
    // event.
    Base::RandomEvent& started = *event;
    game.mPlayer.addRandomEvent(std::move(event));
    started.kickOffScript();
  }
  void useScriptFolder() {
    // Puts mFolder first and re-adds the previous paths after it, so the temp scripts are found
    // first without losing the game's own.
    std::vector<std::string> paths = Vision::File.GetSearchPaths();
    Vision::File.RemoveAllSearchPaths();
    Vision::File.AddSearchPath(mFolder.c_str());
    for (const std::string& path : paths) Vision::File.AddSearchPath(path.c_str());
  }
  const std::string mFolder = ::testing::TempDir() + "orvanta-value-scripts/";
};

TEST_F(ScriptValues, WhateverAScriptPassesTheGameIsSavedAndLoadsAgain) {
  running(GameMode::NewCampaignGame);
  useScriptFolder();
  ASSERT_NE(hireCrewMember(0), nullptr);
  ASSERT_NE(installRoom([](const Base::RoomType& type) { return type.mKind == Base::TempRooms::PassengerCabin; }),
            nullptr);
  struct Case {
    const char* name;
    const char* body;
  } cases[] = {
      {"debt", "for i = 1, 2100 do self:givePlayerMoney(-2147483647) end"},
      {"fortune", "for i = 1, 2100 do self:givePlayerMoney(2147483647) end"},
      {"timer", "self:setTimer(1e300)"},
      {"backwards", "self:setTimer(-1e300)"},
      {"realtimer", "self:setRealTimer(3e38)"},
      {"morale", "Quill.DecreaseCrewMoral(8, -3e38)"},
      {"gloom", "Quill.DecreaseCrewMoral(8, 3e38)"},
      {"sickness", "Quill.MakeCrewSick(8, 3e38)"},
      {"need", "Quill.IncreaseCrewNeed(8, 0, 3e38)"},
      {"dirt", "Quill.IncreaseRoomTypeDirt(Quill.Cargo, 3e38, 1)"},
      {"damage", "Quill.IncreaseRoomTypeDamage(Quill.Cargo, -3e38, 1)"},
      {"hull", "for i = 1, 100 do Quill.DamageShipHull(-2147483647) end"},
      {"cargo", "Quill.AddCargoToPlayer(0, 2147483647)"},
      {"passenger", "local id = self:getUniqueLuaScriptID() assert(Quill.AddPassengers(id, 1))\n"
                    "Quill.IncreasePassengerNeed(id, 0, 3e38, 3e38, 1) Quill.RandomizePassengerNeeds(id, 3e38, 3e38, 1)\n"
                    "Quill.DecreasePassengerMood(id, 3e38, 3e38, 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.clear();
    runEvent(c.name, c.body);
    // Deletes the slot file first, so its existence afterwards proves this save wrote it.
    std::filesystem::remove(slotFile(0));
    GameManager::TryToSaveContinueFile();
    EXPECT_TRUE(std::filesystem::exists(slotFile(0))) << "saved";
    EXPECT_FALSE(logged("its load would refuse it"));
    EXPECT_FALSE(logged("LUA Error") || logged("Script ")) << "the script ran";
    // Clears the event just run, so the next case starts without it.
    world().mPlayer.clearQuestsAndEvents();
  }
  // The fortune case runs after debt and adds 2100 × 2147483647, far past the limit. Money must
  // end clamped at the saved-value limit.
  EXPECT_FLOAT_EQ(world().mPlayer.getMoney(), static_cast<float>(Base::SavedValueLimits::Money))
      << "the purse stops at its limit";
  GameManager::DestroyGameManager();
  running(GameMode::LoadGame);
  // The manager is torn down and restarted in load mode, so the game is rebuilt from the file just
  // saved.
  EXPECT_EQ(GameManager::GlobalManager().getLoadPhase(), 7) << "the last save continues";
}

}  // namespace
