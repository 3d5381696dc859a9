// The title screen's handling of the movie's menu calls: starts, loads, deletions and popups.
#include "interface/MainMenu.h"

#include "host/Game.h"
#include "host/UISync.h"
#include "framework/LocaDatabase.h"

#include "Records/SampleRecords.h"
#include "online/PlayerProfileImpl.h"
#include "support/KeptSearchPaths.h"
#include "support/LocaTexts.h"
#include "support/ShippedTexts.h"
#include "support/TestHome.h"

#include "Platform/engine/App.h"
#include "Platform/storefront/Storefront.h"

#include "Platform/engine/Input.h"
#include "Platform/engine/Render.h"
#include "Platform/engine/Prefabs.h"
#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

using namespace Quill::Farlane;

namespace {

// Records every start the menu asks for as a (mode, slot) pair in call order; tests compare the
// whole vector, so an extra start fails as surely as a missing one.
struct StartProbe {
  std::vector<std::pair<int, int>> starts;
  void start(GameMode::Enum mode, int slot) { starts.emplace_back(mode, slot); }
};

// Each test gets its own test home, a Steam session, a player profile and a menu already loaded
// without its intro into a 1280x720 movie; calls reach the menu only through
// Game::ScaleformSignal, as if they came from the movie.
class MainMenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Steam comes up before the profile is made, and TearDown shuts it down only after the profile
    // is destroyed.
    ASSERT_TRUE(SteamAPI_Init());
    mProfile = PlayerProfileImpl::CreatePlayerProfile();
    mMovie = new VScaleformMovieInstance("menu.gfx", 1280, 720);
    // The menu's starts go to mProbe instead of starting a game, so a test can read mode and slot
    // without leaving the menu.
    mMenu.mStartGameDelegate = Quill::QuillBase::Delegate<void (*)(GameMode::Enum, int)>::bind<&StartProbe::start>(&mProbe);
    // false loads the menu as when coming back from a game, with no intro; the intro and scene
    // tests reload it with true.
    mMenu.loadScene(mMovie.get(), false);
  }
  void TearDown() override {
    // The reverse of SetUp: the scene goes before the profile and Steam do.
    mMenu.unloadScene();
    // One-time handlers a test left connected are dropped so they cannot fire in the next test.
    Game::UpdateSceneEndOneTimeSignal.disconnectAll();
    PlayerProfileImpl::DestroyPlayerProfile();
    SteamAPI_Shutdown();
    // Button 4 of the menu requests quitting; without this reset the request would carry into
    // later tests.
    VAppWin::ResetQuitRequest();
  }

  // Builds the record the movie would send for an external call and emits it on the signal, so
  // every connected handler, the menu's included, sees it; args is held by value so its data lives
  // through the emit, and no args gives a count of 0.
  void call(const char* method, std::vector<VScaleformValue> args = {}) {
    VOnExternalInterfaceCall record(mMovie.get(), method, args.data(), static_cast<unsigned>(args.size()));
    Game::ScaleformSignal.emit(record);
  }
  // Writes the save through Steam remote storage under the profile's file name for that slot; an
  // ASSERT failing here ends only this helper, not the calling test.
  void putSlot(int slot, const OrvantaPB::Game& game) {
    const std::string bytes = game.SerializeAsString();
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite(PlayerProfileImpl::SlotFileName(slot).c_str(), bytes.data(),
                                                static_cast<int32_t>(bytes.size())));
  }
  // A sample game at save version 20 by default; the load-error test takes 21 as newer than that
  // and 8 as outdated.
  static OrvantaPB::Game game(std::uint32_t saveVersion = 20) {
    OrvantaPB::Game g = OrvantaSamples::makeGame({1, 1, 1, 0, 0});
    g.set_save_version(saveVersion);
    // Not a campaign game unless a test makes it one.
    for (auto& quest : *g.mutable_player()->mutable_quests()) quest.set_script_id(12);
    return g;
  }
  // The most recent invoke of that path since the movie's invokes were last cleared, or nullptr;
  // the loop keeps overwriting, so the last match wins.
  const VScaleformMovieInstance::InvokeRecord* last(const std::string& path) const {
    const VScaleformMovieInstance::InvokeRecord* found = nullptr;
    for (const auto& record : mMovie->GetInvokes())
      if (record.path == path) found = &record;
    return found;
  }
  // Runs the start delay out and the frame after it.
  void runStartDelay() {
    // This 0.45 s step uses the delay up; NewGameChoicesStartTheirModeAfterTheDelay shows that it
    // and a scene end start nothing by themselves, so the 0.1 s frame after it is needed before
    // the emitted scene end reaches the probe.
    mMenu.update(0.45f);
    mMenu.update(0.1f);
    Game::UpdateSceneEndOneTimeSignal.emit();
    // Whatever is still connected is dropped, so a later run cannot fire it a second time.
    Game::UpdateSceneEndOneTimeSignal.disconnectAll();
  }

  // Declared first, so it is made before and destroyed after the profile, movie and menu; files
  // written under its path plus "remote/" are what SteamRemoteStorage reads.
  OrvantaTest::TestHome mHome;
  PlayerProfileImpl* mProfile = nullptr;
  VScaleformMovieInstancePtr mMovie;
  StartProbe mProbe;
  // Declared last, so it is destroyed first, before the probe its start delegate points at.
  MainMenu mMenu;
};

TEST_F(MainMenuTest, NewGameChoicesStartTheirModeAfterTheDelay) {
  struct Case {
    int choice;
    int mode;
  } cases[] = {{0, GameMode::NewGame}, {1, GameMode::NewCampaignGame}, {2, GameMode::NewEpicQuestGame}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    // The probe is shared by all cases; clearing it leaves only this choice's start to compare.
    mProbe.starts.clear();
    // Slot 4 with choice 0, 1 or 2; the choice picks the mode as the case table maps it.
    call("MainMenu_GameSlotNew", {VScaleformValue(4), VScaleformValue(c.choice)});
    EXPECT_EQ(last("_root.guiManager.mainmenuCloseMenu"), nullptr);  // the menu does not close itself
    // A 0.45 s step and a scene end alone start nothing: the start waits for the frame after the
    // delay.
    mMenu.update(0.45f);
    Game::UpdateSceneEndOneTimeSignal.emit();
    EXPECT_TRUE(mProbe.starts.empty());
    // With 1.0 s run in all, exactly one start comes, with the chosen mode and slot 4.
    runStartDelay();
    EXPECT_EQ(mProbe.starts, (std::vector<std::pair<int, int>>{{c.mode, 4}}));
  }
}

TEST_F(MainMenuTest, BadNewGameCallsAreIgnored) {
  // Choices 3 and -1 lie outside 0 to 2, and a text "1" is not a number slot: each call is dropped
  // without setting a timer.
  call("MainMenu_GameSlotNew", {VScaleformValue(1), VScaleformValue(3)});
  call("MainMenu_GameSlotNew", {VScaleformValue(1), VScaleformValue(-1)});
  call("MainMenu_GameSlotNew", {VScaleformValue("1"), VScaleformValue(0)});
  EXPECT_EQ(mMenu.getStartTimer(), MainMenu::NoTimer);
  // Running the delay out anyway proves that nothing was queued behind the timer check.
  runStartDelay();
  EXPECT_TRUE(mProbe.starts.empty());
}

TEST_F(MainMenuTest, LoadingAGoodSlotClosesTheMenuAndStarts) {
  putSlot(2, game());
  call("MainMenu_GameSlotLoad", {VScaleformValue(2)});
  // Unlike a new game, a good load closes the menu at the call, before the delay.
  EXPECT_NE(last("_root.guiManager.mainmenuCloseMenu"), nullptr);
  runStartDelay();
  EXPECT_EQ(mProbe.starts, (std::vector<std::pair<int, int>>{{GameMode::LoadGame, 2}}));
}

TEST_F(MainMenuTest, SlotsThatCannotLoadShowWhy) {
  // The expected messages are shipped texts; the loca database this sets up is destroyed at the
  // test's end.
  ASSERT_TRUE(OrvantaTest::installShippedTexts());
  struct Case {
    const char* name;
    int version;  // 0: no file
    std::string message;
  } cases[] = {
      {"newer", 21, OrvantaTest::shippedText(MainMenu::CouldNotLoadTextId)},
      {"outdated", 8, OrvantaTest::shippedText(MainMenu::OutdatedSaveTextId)},
      {"empty", 0, OrvantaTest::shippedText(MainMenu::NoSaveTextId)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty slot 1; version 0 leaves it that way.
    SteamRemoteStorage()->FileDelete(PlayerProfileImpl::SlotFileName(1).c_str());
    if (c.version) putSlot(1, game(static_cast<std::uint32_t>(c.version)));
    // The menu reads a slot once a visit: each slot as the menu finds it when it comes up.
    mMenu.loadScene(mMovie.get(), false);
    // The check both answers false and opens the error popup with the reason: its text at element
    // 2 and a single button in element 3.
    EXPECT_FALSE(mMenu.checkSlotLoadable(1));
    EXPECT_EQ(mMenu.getPopupState(), MainMenu::PopupState::LoadError);
    const auto* popup = last("_root.guiManager.showPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->args[0].GetArrayElement(2), VScaleformValue(c.message.c_str()));
    EXPECT_EQ(popup->args[0].GetArrayElement(3).GetArraySize(), 1u);
  }
  // Only the last case's popup is still open; its one button closes it, and nothing starts.
  call("PopupButtonClicked", {VScaleformValue(0)});
  EXPECT_EQ(mMenu.getPopupState(), MainMenu::PopupState::None);
  runStartDelay();
  EXPECT_TRUE(mProbe.starts.empty());
  UISync::DestroyUISync(UISyncType::LocaDatabase);
}

// The game refused the slot after the menu had closed: the menu, once back, says so.
TEST_F(MainMenuTest, ARefusedSaveIsReportedWhenTheMenuIsBack) {
  ASSERT_TRUE(OrvantaTest::installShippedTexts());
  call("guiLoaded_base");
  // With no failure pending, the movie's loaded report shows no popup.
  EXPECT_EQ(last("_root.guiManager.showPopup"), nullptr);
  mMenu.reportLoadFailureWhenShown();
  // The next report, after a failure was noted, shows it with the could-not-load text.
  call("guiLoaded_base");
  const auto* popup = last("_root.guiManager.showPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->args[0].GetArrayElement(2),
            VScaleformValue(OrvantaTest::shippedText(MainMenu::CouldNotLoadTextId).c_str()));
  EXPECT_EQ(mMenu.getPopupState(), MainMenu::PopupState::LoadError);
  UISync::DestroyUISync(UISyncType::LocaDatabase);
}

TEST_F(MainMenuTest, OldCampaignSavesAskFirstAndContinueAnywayLoads) {
  ASSERT_TRUE(OrvantaTest::installShippedTexts());
  OrvantaPB::Game campaign = game();
  // A quest with a script id other than the fixture's 12 makes this a campaign game.
  campaign.mutable_player()->mutable_quests(0)->set_script_id(77777);
  campaign.set_game_seed(MainMenu::CampaignSeed);
  putSlot(0, campaign);
  // With the campaign seed the save loads without a question.
  EXPECT_TRUE(mMenu.checkSlotLoadable(0));
  // Any other seed marks an old campaign save: loading asks first and keeps the menu open.
  campaign.set_game_seed(12);
  putSlot(0, campaign);
  call("MainMenu_GameSlotLoad", {VScaleformValue(0)});
  EXPECT_EQ(mMenu.getPopupState(), MainMenu::PopupState::OldCampaignSave);
  const auto* popup = last("_root.guiManager.showPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->args[0].GetArrayElement(1), VScaleformValue("old campaign savegame"));
  EXPECT_EQ(popup->args[0].GetArrayElement(2),
            VScaleformValue(OrvantaTest::shippedText(MainMenu::OldCampaignSaveTextId).c_str()));
  EXPECT_EQ(last("_root.guiManager.mainmenuCloseMenu"), nullptr);
  // Button 0, continue anyway, loads slot 0 after the delay.
  call("PopupButtonClicked", {VScaleformValue(0)});
  runStartDelay();
  EXPECT_EQ(mProbe.starts, (std::vector<std::pair<int, int>>{{GameMode::LoadGame, 0}}));
  UISync::DestroyUISync(UISyncType::LocaDatabase);
}

TEST_F(MainMenuTest, DeletingAsksAndOnlyTheConfirmButtonDeletes) {
  putSlot(3, game());
  call("MainMenu_GameSlotDelete", {VScaleformValue(3)});
  EXPECT_EQ(mMenu.getPopupState(), MainMenu::PopupState::DeleteConfirmation);
  ASSERT_NE(last("_root.guiManager.showPopup"), nullptr);
  // Button 1 cancels: the file stays and the popup is hidden.
  call("PopupButtonClicked", {VScaleformValue(1)});
  // Slot 3's file, as the profile names it; texts call this slot 4.
  EXPECT_TRUE(SteamRemoteStorage()->FileExists("saveslot3.sav"));
  ASSERT_NE(last("_root.guiManager.setPopupVisibility"), nullptr);

  call("PopupButtonClicked", {VScaleformValue(0)});  // no popup open: ignored
  EXPECT_TRUE(SteamRemoteStorage()->FileExists("saveslot3.sav"));

  call("MainMenu_GameSlotDelete", {VScaleformValue(3)});
  // Button 0 of a fresh question confirms, and only then is the file removed.
  call("PopupButtonClicked", {VScaleformValue(0)});
  EXPECT_FALSE(SteamRemoteStorage()->FileExists("saveslot3.sav"));
  const auto* slots = last("_root.guiManager.mainmenuSetSlotData");
  ASSERT_NE(slots, nullptr);
  EXPECT_EQ(slots->args[0].GetArrayElement(7), VScaleformValue(false));
}

// The question names what the slot holds: the ship and the day of a save that reads, the damage of
// one that does not (nothing to name), and a slot without a file has nothing to delete.
TEST_F(MainMenuTest, DeletingAsksAboutWhatTheSlotHolds) {
  ASSERT_TRUE(OrvantaTest::installShippedTexts());
  OrvantaPB::Game named = game();
  // Worked name: the ship Kestrel at game time 7.5 is named "Kestrel, day 7" in slot 4, the slot
  // index 3 plus one.
  named.mutable_player()->mutable_ship()->set_name("Kestrel");
  named.set_game_time(7.5);
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
    std::string question;
    MainMenu::PopupState::Enum state;
    unsigned buttons;
  } cases[] = {
      {"readable", named.SerializeAsString(), "Delete the savegame in slot 4 (Kestrel, day 7)? This cannot be undone.",
       MainMenu::PopupState::DeleteConfirmation, 2},
      {"damaged", std::string("\xff\xff\xff\xffnot a save"), "Delete the damaged savegame in slot 4? This cannot be undone.",
       MainMenu::PopupState::DeleteConfirmation, 2},
      {"no bytes", std::string(), "Delete the damaged savegame in slot 4? This cannot be undone.",
       MainMenu::PopupState::DeleteConfirmation, 2},
      {"no file", std::nullopt, OrvantaTest::shippedText(MainMenu::NoSaveTextId), MainMenu::PopupState::LoadError, 1},
  };
  const std::string file = PlayerProfileImpl::SlotFileName(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SteamRemoteStorage()->FileDelete(file.c_str());
    // Writes the bytes as they stand straight into the test home's remote folder; the next line
    // checks that Steam storage sees a file exactly when the case has bytes.
    if (c.bytes) std::ofstream(mHome.path() + "remote/" + file, std::ios::binary) << *c.bytes;
    ASSERT_EQ(SteamRemoteStorage()->FileExists(file.c_str()), c.bytes.has_value());
    // A new visit, so the menu reads the slot as this case left it.
    mMenu.loadScene(mMovie.get(), false);
    call("MainMenu_GameSlotDelete", {VScaleformValue(3)});
    EXPECT_EQ(mMenu.getPopupState(), c.state);
    const auto* popup = last("_root.guiManager.showPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->args[0].GetArrayElement(2).GetString(), c.question);
    EXPECT_EQ(popup->args[0].GetArrayElement(3).GetArraySize(), c.buttons);
    // Button 0 confirms in the three delete cases and closes the no-save popup in the last, so the
    // file is absent either way.
    call("PopupButtonClicked", {VScaleformValue(0)});
    EXPECT_FALSE(SteamRemoteStorage()->FileExists(file.c_str())) << "confirmed: the slot is free";
  }
  // The slot list names the damage the question names.
  std::ofstream(mHome.path() + "remote/" + file, std::ios::binary) << "";
  mMenu.loadScene(mMovie.get(), false);
  mMenu.sendSlotData();
  // Element 6 carries slot 3's text, and it is the damaged-slot text.
  EXPECT_EQ(last("_root.guiManager.mainmenuSetSlotData")->args[0].GetArrayElement(6).GetString(),
            OrvantaTest::shippedText(MainMenu::DamagedSlotTextId));
  UISync::DestroyUISync(UISyncType::LocaDatabase);
}

// The program's first menu plays the intro: the movie's report reveals nothing, the timer does at
// 23 s, or a click after the first second does at once (and then the timer no longer does).
TEST_F(MainMenuTest, IntroRevealsTheMenuByItsTimerOrASkip) {
  struct Case {
    const char* what;
    float clickAt;  // seconds after the start; negative: no click
    float revealAt;
    bool revealedBySkip;
  } cases[] = {{"no skip", -1.0f, 23.0f, false},
               {"a click in the first second does nothing", 0.5f, 23.0f, false},
               {"a click after it reveals at once", 1.5f, 1.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mMenu.unloadScene();
    // A new menu, because the first second is counted from its construction; the fixture's menu
    // was unloaded first so it does not answer the movie too.
    MainMenu menu;  // the first second counts from the menu's making
    menu.loadScene(mMovie.get(), true);
    // Only this menu's invokes count from here.
    mMovie->ClearInvokes();
    call("guiLoaded_base");
    EXPECT_EQ(last("_root.guiManager.mainmenuStart"), nullptr);
    // 0.05 s frames up to 30 s, about 600 updates, past the 23 s timer and the end of the intro.
    const float step = 0.05f;
    float revealed = -1.0f;
    int reveals = 0;
    for (float t = step; t < 30.0f; t += step) {
      // The button is held for one frame only, the first whose time reaches clickAt; at 0.5 s that
      // falls in the first second and is ignored.
      const bool click = c.clickAt >= 0.0f && t >= c.clickAt && t < c.clickAt + step;
      VInputManager::GetMouse().SetButton(0, click);
      menu.update(step);
      for (const auto& record : mMovie->GetInvokes())
        if (record.path == "_root.guiManager.mainmenuStart") {
          ++reveals;
          if (revealed < 0.0f) revealed = t;
          // The reveal passes true when the timer brought it and false after a skip.
          EXPECT_EQ(record.args, std::vector<VScaleformValue>{VScaleformValue(!c.revealedBySkip)});
        }
      mMovie->ClearInvokes();
      // Between the reveal and the camera's arrival the intro still runs, unless it was skipped.
      if (std::fabs(t - 25.0f) < step / 2) { EXPECT_EQ(menu.isIntroRunning(), !c.revealedBySkip); }
    }
    // Released so no later test starts with the button down.
    VInputManager::GetMouse().SetButton(0, false);
    // After a skip the timer at 23 s must not reveal a second time.
    EXPECT_EQ(reveals, 1);
    // Two frames of slack, as summing 0.05 s in floats drifts from exact times.
    EXPECT_NEAR(revealed, c.revealAt, 2 * step);
    EXPECT_FALSE(menu.isIntroRunning());
  }
}

TEST_F(MainMenuTest, MenuButtonsAndTheMovieLoadedReveal) {
  // Without the intro, the movie's loaded report reveals the menu at once, passing false.
  call("guiLoaded_base");
  const auto* reveal = last("_root.guiManager.mainmenuStart");
  ASSERT_NE(reveal, nullptr);
  EXPECT_EQ(reveal->args, std::vector<VScaleformValue>{VScaleformValue(false)});
  mMovie->ClearInvokes();
  call("guiLoaded_base");  // only once
  EXPECT_EQ(last("_root.guiManager.mainmenuStart"), nullptr);

  // Button 3 opens the movie popup.
  call("MainMenuButtonPressed", {VScaleformValue(3)});
  EXPECT_EQ(mMenu.getPopupState(), MainMenu::PopupState::MoviePopup);
  call("MainMenuButtonPressed", {VScaleformValue("4")});  // untyped: ignored
  EXPECT_FALSE(VAppWin::IsQuitRequested());
  // Button 4 asks the application to quit; TearDown resets the request.
  call("MainMenuButtonPressed", {VScaleformValue(4)});
  EXPECT_TRUE(VAppWin::IsQuitRequested());

  // Continue uses the chosen slot.
  putSlot(5, game());
  // Set directly: Continue loads whatever slot is chosen, here 5.
  mMenu.mChosenSlot = 5;
  call("MainMenuButtonPressed", {VScaleformValue(5)});
  runStartDelay();
  EXPECT_EQ(mProbe.starts, (std::vector<std::pair<int, int>>{{GameMode::LoadGame, 5}}));
}

TEST_F(MainMenuTest, UnloadedMenuIgnoresTheMovie) {
  // After unloading, the signal still carries the call but the menu no longer acts on it.
  mMenu.unloadScene();
  call("MainMenu_GameSlotNew", {VScaleformValue(1), VScaleformValue(0)});
  EXPECT_EQ(mMenu.getStartTimer(), MainMenu::NoTimer);
}

// Texts come from a database a player can replace: conversions printf would act on must stay text.
TEST_F(MainMenuTest, SlotTextsAreNeverFormats) {
  // An in-memory database with only the three tables the loca database reads, English as language
  // 2, and three texts full of printf conversions.
  Quill::QuillBase::QuillSQLiteDatabase db;
  ASSERT_TRUE(db.createEmptyDatabaseToMemory());
  const std::string sql =
      "CREATE TABLE loca_language (id INTEGER PRIMARY KEY, code TEXT, name TEXT);"
      "CREATE TABLE loca_stringidentifier (id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
      "CREATE TABLE loca_localizedstring (language_id INTEGER, stringIdentifier_id INTEGER, localizedString TEXT);"
      "INSERT INTO loca_language VALUES (2, 'en', 'English');"
      "INSERT INTO loca_stringidentifier VALUES (3259, 'SLOT'), (3256, 'DELETE'), (90011, 'DAMAGED');"
      "INSERT INTO loca_localizedstring VALUES (2, 3259, '%s %n%s%s%s%s day %i'), (2, 3256, '%i %s %i %s %n %p'),"
      " (2, 90011, 'Damaged %s %n');";
  ASSERT_EQ(sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // Built from the in-memory image, then put in the registry for the menu to use; the earlier
  // database is put back at the end.
  Quill::QuillBase::LocaDatabase loca(db.imageData(), static_cast<std::uint32_t>(db.imageSize()));
  loca.setLanguage(Quill::QuillBase::Language::English);
  Quill::QuillBase::LocaDatabase* previous = UISync::mRegistry.locaDatabase;
  UISync::mRegistry.locaDatabase = &loca;

  OrvantaPB::Game named = game();
  named.mutable_player()->mutable_ship()->set_name("Kestrel");
  named.set_game_time(7);
  putSlot(3, named);
  putSlot(5, game());
  const char damaged[] = "\xff\xff\xff\xffnot a save";
  // Bytes that do not parse, for slot 1's damaged text.
  ASSERT_TRUE(SteamRemoteStorage()->FileWrite(PlayerProfileImpl::SlotFileName(1).c_str(), damaged, sizeof damaged));
  call("MainMenu_GameSlotDelete", {VScaleformValue(3)});
  const auto* popup = last("_root.guiManager.showPopup");
  ASSERT_NE(popup, nullptr);
  // The values fill the question's first three conversions in order, slot 4, Kestrel and day 7;
  // the "%s %n %p" after them stays as written.
  EXPECT_EQ(popup->args[0].GetArrayElement(2).GetString(), std::string("4 Kestrel 7 %s %n %p"));
  call("PopupButtonClicked", {VScaleformValue(1)});  // keep it
  call("MainMenu_GameSlotDelete", {VScaleformValue(5)});
  call("PopupButtonClicked", {VScaleformValue(0)});
  const auto* slots = last("_root.guiManager.mainmenuSetSlotData");
  ASSERT_NE(slots, nullptr);
  // Kestrel fills the first %s and day 7 the next %s after the untouched %n; the conversions left
  // over stay as text.
  EXPECT_EQ(slots->args[0].GetArrayElement(6).GetString(), std::string("Kestrel %n7%s%s%s day %i"));
  // The damaged text takes no values here, so its %s and %n print as written.
  EXPECT_EQ(slots->args[0].GetArrayElement(2).GetString(), std::string("Damaged %s %n"));

  // A slot is read once a visit of the menu; the next visit reads what the slot holds by then.
  named.mutable_player()->mutable_ship()->set_name("Osprey!");
  putSlot(3, named);
  // Same visit: the slot was read already, so it still shows Kestrel.
  mMenu.sendSlotData();
  EXPECT_EQ(last("_root.guiManager.mainmenuSetSlotData")->args[0].GetArrayElement(6).GetString(),
            std::string("Kestrel %n7%s%s%s day %i"));
  mMenu.loadScene(mMovie.get(), false);
  mMenu.sendSlotData();
  EXPECT_EQ(last("_root.guiManager.mainmenuSetSlotData")->args[0].GetArrayElement(6).GetString(),
            std::string("Osprey! %n7%s%s%s day %i"));

  // The test's database goes out of scope at the end, so the registry gets the earlier one back
  // before that.
  UISync::mRegistry.locaDatabase = previous;
}

// The scene behind the menu from the game's data: the still scene, the intro's part and sound
// while the intro plays, and the camera at the scene's end point once the intro is over.
TEST_F(MainMenuTest, TheSceneAndTheIntroComeAndGoWithTheMenu) {
  const OrvantaTest::KeptSearchPaths previousPaths;
  Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
  VPrefabManager::GlobalManager().PurgeAll();  // the fixture's menu found no data files
  // Loads the sound project the intro's sound event is taken from.
  ASSERT_TRUE(VFmodManager::GlobalManager().LoadEventProject(Game::FMOD_PROJECT_PATH));
  VisContextCamera_cl* camera = Vision::Camera.GetMainCamera();
  ASSERT_NE(camera, nullptr);

  // With the intro: the static scene, the intro's part and its playing sound are all made.
  mMenu.loadScene(mMovie.get(), true);
  ASSERT_NE(mMenu.getStaticScene(), nullptr);
  EXPECT_STREQ(mMenu.getStaticScene()->GetObjectKey(), "mainmenu_static");
  ASSERT_NE(mMenu.getIntroScene(), nullptr);
  ASSERT_NE(mMenu.getIntroSound(), nullptr);
  EXPECT_EQ(mMenu.getIntroSound()->GetEventName(), MainMenu::IntroSoundEvent);
  EXPECT_TRUE(mMenu.getIntroSound()->IsPlaying());
  ASSERT_NE(mMenu.getCameraEntity(), nullptr);
  // The static scene's first child is the end point the camera entity is placed at.
  const VisObject3D_cl* end = mMenu.getStaticScene()->GetChild(0);
  ASSERT_NE(end, nullptr);
  EXPECT_STREQ(end->GetObjectKey(), MainMenu::CameraEndKey);
  const hkvVec3 at = mMenu.getCameraEntity()->GetPosition();
  const hkvVec3 want = end->GetPosition();
  EXPECT_NEAR(at.x, want.x, 0.001f);
  EXPECT_NEAR(at.y, want.y, 0.001f);
  EXPECT_NEAR(at.z, want.z, 0.001f);
  EXPECT_NE(want.x, 0.0f) << "the end point lies away from the scene's origin";
  EXPECT_NE(camera->GetParentEntity(), mMenu.getCameraEntity()) << "the intro has the camera";

  // The intro ends by its timer: its part and sound go, the camera reaches the menu view.
  VFmodEvent* sound = mMenu.getIntroSound();
  // Just past the intro's duration, its timer ends it.
  mMenu.update(MainMenu::IntroDuration + 0.1f);
  EXPECT_EQ(mMenu.getIntroScene(), nullptr);
  EXPECT_EQ(mMenu.getIntroSound(), nullptr);
  // The event is either gone from the manager or no longer playing.
  EXPECT_FALSE(VFmodManager::GlobalManager().Holds(sound) && sound->IsPlaying());
  EXPECT_EQ(camera->GetParentEntity(), mMenu.getCameraEntity());

  // Back from a game: no intro, the camera at the menu view at once; unloading lets go of it.
  mMenu.unloadScene();
  // Unloading detaches the camera and drops the static scene.
  EXPECT_EQ(camera->GetParentEntity(), nullptr);
  EXPECT_EQ(mMenu.getStaticScene(), nullptr);
  // Loading without the intro parents the camera to the menu's entity at once.
  mMenu.loadScene(mMovie.get(), false);
  EXPECT_EQ(mMenu.getIntroScene(), nullptr);
  EXPECT_EQ(mMenu.getIntroSound(), nullptr);
  EXPECT_EQ(camera->GetParentEntity(), mMenu.getCameraEntity());

  mMenu.unloadScene();
  // The FMOD and prefab managers are global; resetting them keeps this test's data out of the
  // next.
  VFmodManager::GlobalManager().Reset();
  VPrefabManager::GlobalManager().PurgeAll();
}

TEST(MainMenuTexts, MenuTextsHaveEnglishTexts) {
  // Each delete and load text id listed must have an English text, so the list of ids without one
  // must be empty.
  EXPECT_TRUE(OrvantaTest::idsWithoutEnglishText({MainMenu::DeleteTitleTextId, MainMenu::DeleteQuestionTextId,
                                                  MainMenu::DeleteConfirmTextId, MainMenu::DeleteCancelTextId,
                                                  MainMenu::LoadErrorTitleTextId, MainMenu::OutdatedSaveTextId,
                                                  MainMenu::OccupiedSlotTextId, MainMenu::EmptySlotTextId,
                                                  MainMenu::DeleteDamagedQuestionTextId})
                  .empty());
}

}  // namespace
