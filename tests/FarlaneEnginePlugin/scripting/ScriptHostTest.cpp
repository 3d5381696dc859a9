// The quest and random-event hosts on Lua: which script functions run when, the life of a quest
// from offer to end, popups, absence from the quest's system, the conditional event, and a save
// made half-way. The scripts only note what reaches them.

#include "scripting/LuaQuest.h"
#include "scripting/LuaRandomEvent.h"

#include "../simulation/world/ScriptlessScripts.h"
#include "Platform/engine/FileSystem.h"
#include "Platform/engine/Vision.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/RandomEventManager.h"
#include "simulation/world/TimeKeeper.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;

// Writes three Lua scripts into a test home, installs its own script manager and the Lua loaders,
// and builds a started world whose quest board offers only two of the scripts. The tests then
// drive quests and random events through world signals and direct calls. Every callback in kNotes
// appends its name and arguments to a Lua global `log`. `notes` reads that log and empties it, so
// each check sees only what arrived since the last one. quest.lua differs from plain.lua only by
// defining QuestCanceled, and event.lua serves the random events.
constexpr const char* kNotes = R"(
log = ''
local function note(text) log = log .. text .. ';' end
function InitScriptRequirements(self) note('req') end
function InitScriptBaseValues(self) note('base') end
function KickOffScript(self) note('kick') end
function ReloadScript(self) note('reload') end
function PlayerArrivedInOrbit(self, planet) note('orbit' .. planet) end
function PlayerLeftOrbit(self, to, from) note('left' .. to .. ',' .. from) end
function MessageAccepted(self, id, button) note('answer' .. button) end
function TimedEvent(self) note('timed') end
function ArrivedAtSolarsystem(self) note('system') end
function ConditionalEvent(self) note('conditional') end
)";

// Appended only to quest.lua, so the quest at board index 1 has no cancel handler.
constexpr const char* kCancelable = "function QuestCanceled(self) note('canceled') end\n";

struct ScriptHostTest : ::testing::Test {
  TestHome home;
  IVScriptManager manager;
  // Read at member initialization, before the constructor body replaces it, so the destructor can
  // restore it.
  IVScriptManager* previous = Vision::GetScriptManager();
  std::unique_ptr<GameWorld> world;
  int returnsToMenu = 0;

  ScriptHostTest() {
    writeFile(home.path() + "data/scripts/tests/quest.lua", std::string(kNotes) + kCancelable);
    writeFile(home.path() + "data/scripts/tests/plain.lua", kNotes);
    writeFile(home.path() + "data/scripts/tests/event.lua", kNotes);
    Vision::File.AddSearchPath((home.path() + "data").c_str());
    Vision::SetScriptManager(&manager);
    // Set before ScriptWorldWith, because addRegularScript takes the loader held at that moment.
    GameWorld::QuestScriptLoader = {&LuaQuest::Loader, nullptr};
    GameWorld::RandomEventScriptLoader = {&LuaRandomEvent::Loader, nullptr};
    world = ScriptWorldWith({"scripts/tests/quest.lua", "scripts/tests/plain.lua"});
    // The counter is passed as the callback's void* argument, so each return to the menu raises
    // returnsToMenu.
    world->mScriptServices.returnToMainMenu = {[](void* count) { ++*static_cast<int*>(count); }, &returnsToMenu};
  }
  ~ScriptHostTest() override {
    // The world goes first, while its loaders and script manager are still installed.
    world.reset();
    GameWorld::QuestScriptLoader = {};
    GameWorld::RandomEventScriptLoader = {};
    Vision::SetScriptManager(previous);
    Vision::File.RemoveAllSearchPaths();
  }

  // A started world whose boards offer only the given scripts.
  static std::unique_ptr<GameWorld> ScriptWorldWith(const std::vector<std::string>& paths) {
    // The fixed seed gives the same world each time one is built here.
    auto made = GameWorld::CreateNew(ScriptWorldSettings(13541846u));
    // The board is emptied so that entry 0 is the first given path and entry 1 the second.
    made->mQuestScripts = QuestScriptDatabase{};
    for (const std::string& path : paths) made->mQuestScripts.addRegularScript(path, GameWorld::QuestScriptLoader);
    made->generateCurrentSolarSystem();
    made->mPlayer.buyShip(*made->mShipCatalogue.getShipModel(0), false);
    made->installShipModelRooms(0);
    made->startNewGame(WorldStartMode::NewGame);
    // Planet 1 is also the start planet acceptOffer gives its context.
    made->mPlayerShip.enterOrbit(made->mActiveSolarSystem.getPlanet(1));
    return made;
  }

  std::string notes(LuaHelper& host) {
    lua_State* L = manager.GetMasterState();
    host.getScriptInstance()->PushEnvironment(L);
    lua_getfield(L, -1, "log");
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
    lua_pop(L, 2);
    // This nil is popped together with the environment after the setfield below, so the stack ends
    // as it began.
    lua_pushnil(L);
    host.getScriptInstance()->PushEnvironment(L);
    lua_pushstring(L, "");
    lua_setfield(L, -2, "log");
    lua_pop(L, 2);
    return text;
  }

  // An offer of the script as a board makes it, then accepted as "MissionAccepted" does.
  LuaQuest& acceptOffer(std::int32_t entry = 0, std::uint32_t seed = 31) {
    LuaBaseContext context;
    context.world = world.get();
    context.startPlanet = 1;
    // Creating the quest runs InitScriptRequirements, the base values add "base", and
    // kickOffScript adds "kick". The `notes` call below discards all of that, so a test starts
    // with an empty log.
    std::unique_ptr<Quest> offer = world->mQuestScripts.regular()[static_cast<std::size_t>(entry)].create(seed, context);
    EXPECT_NE(offer, nullptr);
    offer->initScriptBaseValues();
    auto& quest = static_cast<LuaQuest&>(*offer);
    world->mPlayer.addQuest(std::move(offer));
    quest.kickOffScript();
    notes(quest);
    return quest;
  }
  // A zero-length step, used to let the world act on state set during the test, such as a
  // succeeded quest becoming finished.
  void nextUpdate() { world->update(0.0f); }
};

TEST_F(ScriptHostTest, AQuestFromOfferToEnd) {
  LuaBaseContext context;
  context.world = world.get();
  std::unique_ptr<Quest> made = world->mQuestScripts.regular()[0].create(5, context);
  ASSERT_NE(made, nullptr);
  auto& quest = static_cast<LuaQuest&>(*made);
  // Creating an offer runs only InitScriptRequirements.
  EXPECT_EQ(notes(quest), "req;");
  EXPECT_EQ(quest.mState, Quest::State::Offered);
  EXPECT_EQ(quest.mContext.startSolarSystem, world->mCurrentSolarSystem);
  const std::uint32_t lastId = world->mPlayer.getLastUniqueScriptId();
  quest.initScriptBaseValues();
  // The id is one past the player's last unique script id at the moment the base values are set.
  EXPECT_EQ(quest.getUniqueLuaScriptID(), static_cast<std::int32_t>(lastId + 1));
  EXPECT_EQ(notes(quest), "base;");
  world->mPlayerShip.mOrbitEnteredSignal.emit(world->mActiveSolarSystem.getPlanet(2));
  // The offer has not been handed to the player yet, so world signals do not reach it.
  EXPECT_EQ(notes(quest), "") << "an offer is deaf";

  world->mPlayer.addQuest(std::move(made));
  quest.kickOffScript();
  EXPECT_EQ(notes(quest), "kick;");
  world->mPlayerShip.mOrbitEnteredSignal.emit(world->mActiveSolarSystem.getPlanet(2));
  world->mPlayerShip.mOrbitLeftSignal.emit(world->mActiveSolarSystem.getPlanet(2), world->mActiveSolarSystem.getPlanet(3));
  // PlayerLeftOrbit receives -1 for both of its planet arguments, though two planets were emitted.
  EXPECT_EQ(notes(quest), "orbit2;left-1,-1;");

  int succeeded = 0;
  world->mScriptServices.achievements.questSucceeded = {[](void* c) { ++*static_cast<int*>(c); }, &succeeded};
  quest.requireFreeCargoSpace(0);
  quest.questSuccess();
  // Once the quest has succeeded, a later failure changes neither the state nor the achievement
  // count.
  quest.questFail();
  EXPECT_EQ(quest.mState, Quest::State::Succeeded);
  EXPECT_EQ(succeeded, 1);
  // Finished is only reached on the next world update, which also resets the real timer.
  nextUpdate();
  EXPECT_EQ(quest.mState, Quest::State::Finished);
  EXPECT_EQ(quest.mRealTimer, LuaBase::NoRealTimer);
  world->mPlayerShip.mOrbitEnteredSignal.emit(world->mActiveSolarSystem.getPlanet(2));
  world->mClock.mTenMinutesSignal.emit(world->getGameTime() + 10.0);
  EXPECT_EQ(notes(quest), "") << "a finished quest hears nothing";
  // Finishing disconnects the orbit callback, not just silences it.
  EXPECT_EQ(world->mPlayerShip.mOrbitEnteredSignal.isConnected(quest.mOrbitEnteredCallback), false);
}

TEST_F(ScriptHostTest, AScriptThatCannotBeLoadedGivesNoQuestAndAnErrorLine) {
  LogCapture log;
  QuestScriptEntry entry{4, "scripts/tests/missing.lua", GameWorld::QuestScriptLoader};
  LuaBaseContext context;
  context.world = world.get();
  // A missing script gives no quest, and the only report is the log line checked below.
  EXPECT_EQ(entry.create(1, context), nullptr);
  EXPECT_EQ(log.texts().back(), "QuestScript scripts/tests/missing.lua could not be loaded!");
}

TEST_F(ScriptHostTest, PopupAnswersReachTheScriptThatPostedThem) {
  LuaQuest& quest = acceptOffer();
  const std::int32_t id = quest.showMessage("t", "x", "a", "b");
  Popup closed;
  closed.id = id + 100;
  // A closing whose id differs from the posted popup's is ignored.
  world->mPopupQueue.mPopupClosedSignal.emit(&closed, 1);
  EXPECT_EQ(notes(quest), "") << "not its popup";
  closed.id = id;
  world->mPopupQueue.mPopupClosedSignal.emit(&closed, 1);
  EXPECT_EQ(notes(quest), "answer1;");

  // Cancelling: confirm calls QuestCanceled, the other button is an ordinary answer.
  quest.questCanceled();
  // The cancel confirmation is posted as an ordinary message popup, so both ids name it.
  EXPECT_EQ(quest.mCancelPopupId, quest.mMessagePopupId);
  closed.id = quest.mCancelPopupId;
  world->mPopupQueue.mPopupClosedSignal.emit(&closed, 1);
  world->mPopupQueue.mPopupClosedSignal.emit(&closed, 0);
  // Button 1 arrives as a normal answer and button 0 runs QuestCanceled, in the order emitted.
  EXPECT_EQ(notes(quest), "answer1;canceled;");

  closed.id = quest.showGameOver("over", "x", "ok");
  world->mPopupQueue.mPopupClosedSignal.emit(&closed, 0);
  // Closing a game-over popup returns to the main menu once and sends nothing to the script.
  EXPECT_EQ(returnsToMenu, 1);
  EXPECT_EQ(notes(quest), "");
}

TEST_F(ScriptHostTest, AQuestWithoutQuestCanceledCannotBeCancelled) {
  LuaQuest& quest = acceptOffer(1);
  const std::size_t popups = world->mPopupQueue.getPopups().size();
  quest.questCanceled();
  // Without QuestCanceled no confirmation is posted and the cancel id stays NoPopup.
  EXPECT_EQ(world->mPopupQueue.getPopups().size(), popups);
  EXPECT_EQ(quest.mCancelPopupId, LuaHelper::NoPopup);
}

TEST_F(ScriptHostTest, AwayFromItsSystemAQuestIsSuspendedAndResumesOnReturn) {
  LuaQuest& quest = acceptOffer();
  const SolarSystemCoordinate home = world->mCurrentSolarSystem;
  quest.setTimer(0.5);
  // The departure is judged against mCurrentSolarSystem, which must already name the other system.
  world->mCurrentSolarSystem = {0, 0, 1};
  world->mDepartureSignal.emit();
  EXPECT_TRUE(quest.isSuspended());
  world->mPlayerShip.mOrbitEnteredSignal.emit(world->mActiveSolarSystem.getPlanet(2));
  world->mClock.mTenMinutesSignal.emit(world->getGameTime() + 1.0);
  world->mSolarSystemChangedSignal.emit(0, 0, 1);
  // While suspended, the half-unit deadline passed by the one-unit clock step and the arrival
  // still reach the script. The orbit does not.
  EXPECT_EQ(notes(quest), "timed;system;") << "orbits are not heard; the deadline and arrivals are";
  world->mCurrentSolarSystem = home;
  world->mSolarSystemChangedSignal.emit(home.sectorX, home.sectorY, home.systemIndex);
  EXPECT_FALSE(quest.isSuspended());
  // The re-check after a resumption ends with the trigger, which does not ask whether a
  // condition was ever added: a script that defines ConditionalEvent hears it here.
  EXPECT_EQ(notes(quest), "req;base;reload;conditional;system;");
  world->mPlayerShip.mOrbitEnteredSignal.emit(world->mActiveSolarSystem.getPlanet(2));
  EXPECT_EQ(notes(quest), "orbit2;");
}

TEST_F(ScriptHostTest, TheConditionalEventFiresWhenAllItsConditionsHoldAndOnlyWhenAccepted) {
  AddRoom(*world, TempRooms::Cargo);
  LuaQuest& quest = acceptOffer();
  quest.addEventConditionGood(3, 2);
  quest.addEventConditionFreeCargo(1);
  quest.checkAndTriggerConditionalEvent();
  EXPECT_EQ(notes(quest), "") << "the goods are missing";
  // Adding cargo runs the condition check on its own: two of good 3 meet the condition and fire
  // the event.
  world->mPlayer.addCargo(3, 2, 0.0f, true);
  EXPECT_EQ(notes(quest), "conditional;");
  world->mPlayer.addCargo(3, 1, 0.0f, true);
  EXPECT_EQ(notes(quest), "conditional;") << "again while they hold, until the script clears them";
  quest.clearConditionalEvent();
  world->mPlayer.addCargo(3, 1, 0.0f, true);
  EXPECT_EQ(notes(quest), "");

  quest.addEventConditionFreeCargo(5);
  quest.addEventConditionFreeCargo(3);
  // Free-cargo conditions add up: 5 and 3 give 8.
  EXPECT_EQ(quest.mRequiredFreeCargo, 8);
  quest.clearConditionalEvent();
  quest.addEventConditionPlayerOnPlanet(12345);
  // The planet condition is not kept active when no planet requirement has that id.
  EXPECT_FALSE(quest.mConditionalEventActive) << "no planet requirement has that id";

  // Back in the Offered state, the check fires nothing even with conditions set.
  quest.setQuestState(Quest::State::Offered);
  quest.checkAndTriggerConditionalEvent();
  EXPECT_EQ(notes(quest), "");
}

// Every change of the interior runs the checks: while the conditions hold, each one fires the event.
TEST_F(ScriptHostTest, RemovingMovingAndSellingARoomRunTheConditionalChecks) {
  AddRoom(*world, TempRooms::Cargo);
  Room* spare = AddRoom(*world, TempRooms::Cargo);
  ASSERT_NE(spare, nullptr);
  LuaQuest& quest = acceptOffer();
  quest.addEventConditionGood(3, 2);
  world->mPlayer.addCargo(3, 2, 0.0f, true);
  ASSERT_EQ(notes(quest), "conditional;");
  ShipInterior& interior = world->mPlayerShip.interior();
  bool moved = false;
  for (int column = 0; column < 20 && !moved; ++column)
    for (int row = 0; row < 10 && !moved; ++row) moved = interior.moveRoom(spare, column, row);
  ASSERT_TRUE(moved);
  EXPECT_EQ(notes(quest), "conditional;") << "moved";
  interior.removeRoom(spare);
  EXPECT_EQ(notes(quest), "conditional;") << "removed";
  interior.mRoomSoldSignal.emit();
  EXPECT_EQ(notes(quest), "conditional;") << "sold";
}

// Saved half-way and loaded, the quest goes on as if nothing happened: same values, the same
// random numbers next, the script reloaded.
TEST_F(ScriptHostTest, ASaveHalfWayGoesOnIdentically) {
  LuaQuest& quest = acceptOffer(0, 4711);
  quest.mLuaStep = 3;
  quest.mCustomInt1 = 8;
  // One draw before saving, so the saved generator is not at its start.
  quest.getRandomNumber(1, 100);
  OrvantaPB::Game game;
  world->writeSave(game);
  std::vector<std::int32_t> expected;
  // The three draws after the save are what the loaded quest must repeat.
  for (int i = 0; i < 3; ++i) expected.push_back(quest.getRandomNumber(1, 1000000));

  auto loaded = ScriptWorldWith({"scripts/tests/quest.lua", "scripts/tests/plain.lua"});
  ASSERT_TRUE(loaded->applySave(game));
  ASSERT_EQ(loaded->mPlayer.getQuests().size(), 1u);
  // getQuests gives const entries, so the cast drops const to compare the quest's state directly.
  auto& again = static_cast<LuaQuest&>(const_cast<PlayerQuest&>(*loaded->mPlayer.getQuests()[0]));
  // Loading reruns requirements, base values and ReloadScript, but not KickOffScript.
  EXPECT_EQ(notes(again), "req;base;reload;");
  EXPECT_EQ(again.mState, Quest::State::Accepted);
  EXPECT_EQ(again.mLuaStep, 3u);
  EXPECT_EQ(again.mCustomInt1, 8);
  EXPECT_EQ(again.getUniqueLuaScriptID(), quest.getUniqueLuaScriptID());
  std::vector<std::int32_t> drawn;
  for (int i = 0; i < 3; ++i) drawn.push_back(again.getRandomNumber(1, 1000000));
  EXPECT_EQ(drawn, expected);
  loaded->mPlayerShip.mOrbitEnteredSignal.emit(loaded->mActiveSolarSystem.getPlanet(2));
  EXPECT_EQ(notes(again), "orbit2;");
}

TEST_F(ScriptHostTest, ARandomEventStartsInFlightAnswersItsPopupAndEndsOnTheNextUpdate) {
  world->mRandomEventScripts = RandomEventDatabase{};
  world->mRandomEventScripts.addScript("scripts/tests/event.lua", RandomEventTypes::DuringFlight, 1.0f,
                                       GameWorld::RandomEventScriptLoader);
  // Raises the pool's probability far above one, so the next check starts the event.
  world->mRandomEventScripts.pool(RandomEventTypes::DuringFlight).mProbability = 1e6f;
  world->mPlayer.setTaskEnvironment(TaskEnvironments::SpaceFlight);
  world->mRandomEventManager.connectSignals();
  // The ten-minute signal with a slightly later game time runs the random-event check once.
  world->mClock.mTenMinutesSignal.emit(world->getGameTime() + 1.0 / 144.0);
  ASSERT_EQ(world->mPlayer.getRandomEvents().size(), 1u);
  auto& event = static_cast<LuaRandomEvent&>(*world->mPlayer.getRandomEvents()[0]);
  // A started event runs all three startup functions at once, unlike a quest offer.
  EXPECT_EQ(notes(event), "req;base;kick;");
  EXPECT_EQ(event.mEventState, RandomEvent::State::Running);
  EXPECT_NE(event.getUniqueLuaScriptID(), 0);

  Popup closed;
  closed.id = event.showMessage("t", "x", "yes", "no");
  world->mPopupQueue.mPopupClosedSignal.emit(&closed, 0);
  EXPECT_EQ(notes(event), "answer0;");
  event.eventFinished();
  EXPECT_EQ(event.mEventState, RandomEvent::State::Finished);
  // After eventFinished, a late answer to its popup reaches the script no more.
  world->mPopupQueue.mPopupClosedSignal.emit(&closed, 1);
  nextUpdate();
  world->mPlayerShip.mOrbitEnteredSignal.emit(world->mActiveSolarSystem.getPlanet(2));
  EXPECT_EQ(notes(event), "");
  // The next update disconnects the event's deadline callback.
  EXPECT_FALSE(world->mClock.mTenMinutesSignal.isConnected(event.mDeadlineCallback));
}

TEST_F(ScriptHostTest, ARandomEventAwayFromItsSystemIsSuspendedUnlessInterSolar) {
  LuaBaseContext context;
  context.world = world.get();
  RandomEventScriptEntry entry{"scripts/tests/event.lua", 0, RandomEventTypes::LeftOrbit, 1.0f,
                               GameWorld::RandomEventScriptLoader};
  std::unique_ptr<RandomEvent> made = entry.create(3, context);
  ASSERT_NE(made, nullptr);
  auto& event = static_cast<LuaRandomEvent&>(*made);
  world->mPlayer.addRandomEvent(std::move(made));
  event.kickOffScript();
  const SolarSystemCoordinate home = world->mCurrentSolarSystem;
  world->mCurrentSolarSystem = {0, 0, 2};
  world->mDepartureSignal.emit();
  EXPECT_TRUE(event.isSuspended());
  world->mSolarSystemChangedSignal.emit(0, 0, 2);
  // Arriving in a system that is not its own keeps the event suspended.
  EXPECT_TRUE(event.isSuspended());
  world->mCurrentSolarSystem = home;
  world->mSolarSystemChangedSignal.emit(home.sectorX, home.sectorY, home.systemIndex);
  EXPECT_FALSE(event.isSuspended());
  // Discards what the resumption logged, so the next check sees only the orbit.
  notes(event);
  world->mPlayerShip.mOrbitEnteredSignal.emit(world->mActiveSolarSystem.getPlanet(2));
  EXPECT_EQ(notes(event), "orbit2;");
  event.setInterSolar(true);
  world->mCurrentSolarSystem = {0, 0, 2};
  world->mDepartureSignal.emit();
  // An inter-solar event stays active when the ship departs its system.
  EXPECT_FALSE(event.isSuspended());
}

}  // namespace
}  // namespace OrvantaTest
