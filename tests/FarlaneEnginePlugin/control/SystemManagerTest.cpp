// The system manager: what it builds at start-up, what it tells the interface movie, the way back
// to the main menu and the order of the shut-down.
#include "control/SystemManager.h"

#include "host/Game.h"
#include "control/GameManager.h"
#include "host/InputManager.h"
#include "host/OptionsUISync.h"
#include "host/UISync.h"
#include "host/VisionSignals.h"

#include "framework/FrameworkTextIds.h"
#include "framework/LocaDatabase.h"
#include "online/PlayerProfileImpl.h"
#include "support/KeptSearchPaths.h"
#include "support/LocaTexts.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"
#include "Platform/storefront/Storefront.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::LoadingTips;

namespace {

// Tests create and destroy many system managers in one process; the real protobuf shut-down
// would leave later tests without the library, so the whole test program runs with a probe.
std::function<void()> gProtobufShutdownProbe;
// This counts every call to the replaced shut-down hook in the whole test program. A test compares
// it before and after a destroy to see whether the library shut-down was reached.
int gProtobufShutdowns = 0;
// The hook is installed during static initialisation, before any test runs, so no system manager
// ever calls the real protobuf shut-down. The optional probe lets a test look at the state at that
// exact moment.
const bool gProbeInstalled = [] {
  SystemManager::ShutdownProtobufLibrary = [] {
    ++gProtobufShutdowns;
    if (gProtobufShutdownProbe) gProtobufShutdownProbe();
  };
  return true;
}();

// Returns the paths of all recorded invokes, in the order they were called.
std::vector<std::string> invokePaths(VScaleformMovieInstance* movie) {
  std::vector<std::string> paths;
  for (const auto& record : movie->GetInvokes()) paths.push_back(record.path);
  return paths;
}

// Scans every invoke and keeps the last match, so a path invoked more than once yields its newest
// arguments. It returns null if the path was never invoked.
const VScaleformMovieInstance::InvokeRecord* lastInvoke(VScaleformMovieInstance* movie, const std::string& path) {
  const VScaleformMovieInstance::InvokeRecord* found = nullptr;
  for (const auto& record : movie->GetInvokes())
    if (record.path == path) found = &record;
  return found;
}

class SystemManagerTest : public ::testing::Test {
protected:
  // Every test starts with only the data directory as a search path and a 1280x720 screen. The
  // size checks later expect that same size from the movie.
  void SetUp() override {
    mSearchPaths.emplace();
    Vision::File.RemoveAllSearchPaths();
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    Vision::Video.Init();
    ASSERT_EQ(VisVideo_cl::ChangeScreenResolution(1280, 720, true, 0), 1);
  }
  void TearDown() override {
    // Destroy comes first and does nothing if the test already destroyed the manager. The probe
    // and the scene callback are then cleared so nothing carries into the next test.
    SystemManager::DestroySystemManager();
    gProtobufShutdownProbe = nullptr;
    SystemManager::LoadEmptySceneCallback.delegate = {};
    // What the engine's own end would unload: the sound project the program loaded at its start.
    VFmodManager::GlobalManager().Reset();
    Vision::Video.DeInit();
    mSearchPaths.reset();
  }

  // Creates the manager with the given code, "en" by default, and returns the instance that Get
  // now holds.
  SystemManager& create(const char* language = "en") {
    SystemManager::CreateSystemManager(language);
    return SystemManager::Get();
  }
  bool logged(const std::string& line) const { return mLog.contains(line); }

  OrvantaTest::TestHome mHome;
  VisionSignals mBridge;  // movie calls and frames reach the game's signals
  std::optional<OrvantaTest::KeptSearchPaths> mSearchPaths;
  OrvantaTest::LogCapture mLog;
};

// ---- construction ----

TEST_F(SystemManagerTest, StartUpBuildsTextsMovieOptionsScreenProfileAndMenu) {
  SystemManager& manager = create("en");
  // English gives database language 2, and the storage folder is the test home.
  ASSERT_NE(UISync::mRegistry.locaDatabase, nullptr);
  EXPECT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), 2);
  EXPECT_STRNE(UISync::LocalizedText(LoadingTips::FirstId), "");
  EXPECT_EQ(manager.getStorageFolder(), mHome.path());
  ASSERT_NE(manager.getMovie(), nullptr);
  EXPECT_EQ(manager.getMovie()->GetFileName(), SystemManager::InterfaceMovieFile);
  EXPECT_EQ(manager.getMovie()->GetWidth(), 1280);
  EXPECT_FALSE(VScaleformManager::GlobalManager().IsMultithreadedAdvanceEnabled());
  OptionsUISync* screen = UISync::mRegistry.get<OptionsUISync>(UISyncType::Options);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getMovie(), manager.getMovie());
  EXPECT_NE(PlayerProfileImpl::Get(), nullptr);
  EXPECT_EQ(manager.getMainMenu().getMovie(), manager.getMovie());
  EXPECT_TRUE(manager.getMainMenu().isIntroRequested());
  EXPECT_EQ(manager.getMainMenu().mChosenSlot, -1);
  // With the full data folder, no log line may begin with the missing-locadb message.
  for (const std::string& line : mLog.texts()) EXPECT_EQ(line.rfind("Could not load locadb", 0), std::string::npos) << line;
  // The intro plays first: the menu's music comes with the menu's reveal.
  bool menuMusic = false;
  // A cue without a prompt counts as inactive, and only the cue named "menu" sets the result.
  for (const SoundManager::MusicCue& cue : manager.getSoundManager().mCues) {
    bool active = false;
    if (cue.prompt) cue.prompt->isActive(&active);
    if (cue.name == "menu") menuMusic = active;
  }
  EXPECT_FALSE(menuMusic);
}

TEST_F(SystemManagerTest, WithoutTheTextFileItStartsWithoutTextsAndSaysSo) {
  // Only the movie is among the data files.
  const std::string data = mHome.path() + "data/";
  // Only the movie is copied, so the text database is not found on the search path.
  std::filesystem::create_directories(data + "scaleform");
  std::filesystem::copy_file(ORVANTA_DATA_DIR "/scaleform/GUIManager.gfx", data + "scaleform/GUIManager.gfx");
  Vision::File.RemoveAllSearchPaths();
  Vision::File.AddSearchPath(data.c_str());

  SystemManager& manager = create("de");
  EXPECT_TRUE(logged("Could not load locadb: the file locadb is missing from the data folder"));
  EXPECT_EQ(UISync::mRegistry.locaDatabase, nullptr);
  // Without texts, the language still comes from the code: "de" gives 1.
  EXPECT_EQ(manager.getOptions().mLanguage, 1);
  ASSERT_NE(manager.getMovie(), nullptr);
  manager.getMovie()->ExternalCall("guiLoaded_base");
  // A tip is still sent, as an empty string, because there is no text database to read tips from.
  const auto* tip = lastInvoke(manager.getMovie(), "_root.guiManager.loadingScreenSetTip");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->args[0], VScaleformValue(""));
}

// Codes are case-sensitive. "EN", the unmapped "it", the empty code and null all fall back to 2,
// the same as "en". Each case destroys its manager before the next create.
TEST_F(SystemManagerTest, LanguageCodesMapToTheOptionsLanguage) {
  struct Case {
    const char* code;
    int language;
  } cases[] = {{"en", 2}, {"es", 5}, {"ru", 3}, {"de", 1}, {"fr", 4}, {"it", 2}, {"", 2}, {"EN", 2}, {nullptr, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code ? c.code : "(null)");
    SystemManager& manager = create(c.code);
    EXPECT_EQ(manager.getOptions().mLanguage, c.language);
    ASSERT_NE(UISync::mRegistry.locaDatabase, nullptr);
    EXPECT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), c.language);
    SystemManager::DestroySystemManager();
  }
  // An unknown code returns the fallback passed in: "xx" with 3 gives 3.
  EXPECT_EQ(SystemManager::LanguageIdFromCode("xx", 3), 3);
}

TEST_F(SystemManagerTest, AnOptionsFileOverridesTheLauncherLanguageAndGivesTheLastSlot) {
  {
    OptionsManager saved;
    saved.mLanguage = 4;
    saved.mLastSaveSlot = 3;
    ASSERT_TRUE(saved.save(mHome.path()));
  }
  SystemManager& manager = create("de");
  EXPECT_EQ(manager.getOptions().mLanguage, 4);
  EXPECT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), 4);
  EXPECT_EQ(manager.getOptions().mLastSaveSlot, 3);
  EXPECT_EQ(manager.getMainMenu().mChosenSlot, 3);
}

// ---- the interface movie ----

TEST_F(SystemManagerTest, BaseMovieLoadedSendsVersionResumeSlotsTipAndSize) {
  SystemManager& manager = create("en");
  VScaleformMovieInstance* movie = manager.getMovie();
  // Invokes from construction are cleared so that only the sequence sent on base load is compared.
  movie->ClearInvokes();
  movie->ExternalCall("guiLoaded_base");
  EXPECT_EQ(invokePaths(movie), (std::vector<std::string>{
                                    "_root.guiManager.mainmenuSetVersion",
                                    "_root.guiManager.mainmenuSetResumeState",
                                    "_root.guiManager.mainmenuSetSlotData",
                                    "_root.guiManager.SetLanguage",
                                    "_root.guiManager.loadingScreenSetTip",
                                    "_root.guiManager.mainmenuSetSlotData",
                                    "_root.guiManager.resolutionChanged",
                                    "_root.guiManager.scanlinesSetVisibility",
                                    // no reveal: the intro plays, and its timer or a skip reveals the menu
                                }));
  const auto& invokes = movie->GetInvokes();
  // Only the end of the version label is pinned.
  const std::string label = invokes[0].args.at(0).GetString();
  EXPECT_TRUE(label.ends_with("_1.1.9.355 (git:develop none)")) << label;
  EXPECT_EQ(invokes[1].args, std::vector<VScaleformValue>{VScaleformValue(false)});
  ASSERT_EQ(invokes[2].args.size(), 1u);
  EXPECT_EQ(invokes[2].args[0].GetArraySize(), 12u);
  EXPECT_EQ(invokes[2].args[0].GetArrayElement(1), VScaleformValue(false));
  // The tip is one of the loading tips, with 0 as its second value.
  ASSERT_EQ(invokes[4].args.size(), 2u);
  EXPECT_EQ(invokes[4].args[1], VScaleformValue(0));
  bool known = false;
  for (int i = 0; i < LoadingTips::Count; ++i)
    known = known || std::string(UISync::LocalizedText(LoadingTips::Id(i))) == invokes[4].args[0].GetString();
  EXPECT_TRUE(known) << invokes[4].args[0].GetString();
  // This builds the two-element array [1280, 720] from the SetUp resolution.
  VScaleformValue size;
  size.SetEmptyArray();
  size.SetArraySize(2);
  size.SetArrayElement(0, VScaleformValue(1280));
  size.SetArrayElement(1, VScaleformValue(720));
  EXPECT_EQ(invokes[6].args, std::vector<VScaleformValue>{size});
}

// Remote storage holds only saveslot3.sav. Resume is true only when the last slot is set and its
// file exists: -1 gives false, 3 gives true, and 4 has no file so gives false. The slot data is
// checked in every case, since the file exists whatever the last slot is.
TEST_F(SystemManagerTest, ResumeStateNeedsALastSlotWhoseFileIsInRemoteStorage) {
  ASSERT_TRUE(SteamAPI_Init());
  const char bytes[] = "save";
  ASSERT_TRUE(SteamRemoteStorage()->FileWrite("saveslot3.sav", bytes, sizeof(bytes)));
  struct Case {
    int lastSlot;
    bool resume;
  } cases[] = {{-1, false}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastSlot);
    SystemManager& manager = create("en");
    // The last slot is set after create but before the base load, so the resume check reads the
    // changed value.
    manager.getOptions().mLastSaveSlot = c.lastSlot;
    manager.getMovie()->ExternalCall("guiLoaded_base");
    const auto* resume = lastInvoke(manager.getMovie(), "_root.guiManager.mainmenuSetResumeState");
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->args, std::vector<VScaleformValue>{VScaleformValue(c.resume)});
    const auto* slots = lastInvoke(manager.getMovie(), "_root.guiManager.mainmenuSetSlotData");
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->args[0].GetArrayElement(7), VScaleformValue(true));  // slot 3 is taken
    SystemManager::DestroySystemManager();
  }
  SteamAPI_Shutdown();
}

TEST_F(SystemManagerTest, LanguageChangesShowANewTipOnceTheBaseMovieIsLoaded) {
  SystemManager& manager = create("en");
  VScaleformMovieInstance* movie = manager.getMovie();
  auto tips = [&] {
    int n = 0;
    for (const auto& path : invokePaths(movie)) n += path == "_root.guiManager.loadingScreenSetTip";
    return n;
  };
  // A language change before the base movie has loaded sends no tip. Each base load sends one tip,
  // but the language handler is connected only once. The later change therefore adds one tip,
  // giving the counts 0, 2 and then 3.
  UISync::mRegistry.locaDatabase->setLanguage(4);
  EXPECT_EQ(tips(), 0);
  movie->ExternalCall("guiLoaded_base");
  movie->ExternalCall("guiLoaded_base");  // connected once only
  EXPECT_EQ(tips(), 2);
  UISync::mRegistry.locaDatabase->setLanguage(3);
  EXPECT_EQ(tips(), 3);
}

TEST_F(SystemManagerTest, LoadingScreenVisibilityAndResolutionGoToTheMovie) {
  SystemManager& manager = create("en");
  VScaleformMovieInstance* movie = manager.getMovie();
  manager.setLoadingScreenVisibility(true);
  const auto* visible = lastInvoke(movie, "_root.guiManager.loadingScreenSetVisibility");
  ASSERT_NE(visible, nullptr);
  EXPECT_EQ(visible->args, std::vector<VScaleformValue>{VScaleformValue(true)});
  // Emitting the options' resolution signal resizes the movie and tells it about the new size.
  manager.getOptions().mResolutionChangedSignal.emit(1024, 768);
  EXPECT_EQ(movie->GetWidth(), 1024);
  EXPECT_EQ(movie->GetHeight(), 768);
  EXPECT_NE(lastInvoke(movie, "_root.guiManager.resolutionChanged"), nullptr);
}

// ---- back to the main menu ----

struct EmptySceneLoader {
  // Counts empty-scene loads and always reports success.
  int calls = 0;
  bool load() {
    ++calls;
    return true;
  }
};

// The integer argument 2 schedules the return as a one-time scene-end handler. A second press in
// the same frame adds no second handler, so the signal holds exactly one.
TEST_F(SystemManagerTest, PauseMenuMainButtonReturnsAtTheNextFrameOnce) {
  EmptySceneLoader loader;
  SystemManager::LoadEmptySceneCallback.bind<&EmptySceneLoader::load>(&loader);
  SystemManager& manager = create("en");
  VScaleformMovieInstance* movie = manager.getMovie();
  const VScaleformValue two(2);
  movie->ExternalCall("PauseMainButtonPressed", &two, 1);
  movie->ExternalCall("PauseMainButtonPressed", &two, 1);  // same frame: scheduled once
  EXPECT_TRUE(manager.isReturnToMainMenuScheduled());
  EXPECT_EQ(Game::UpdateSceneEndOneTimeSignal.size(), 1u);
  // Nothing happens inside the movie's call.
  EXPECT_EQ(loader.calls, 0);
  EXPECT_EQ(manager.getMovie(), movie);

  // The frame's scene end runs the handler once. It calls the loader, unloads the movie and the
  // options screen, and clears the flag. A further frame does nothing, because the one-time
  // connection is gone.
  VisionRunFrame();
  EXPECT_EQ(loader.calls, 1);
  EXPECT_EQ(manager.getMovie(), nullptr);
  EXPECT_TRUE(VScaleformManager::GlobalManager().GetMovies().empty());
  EXPECT_EQ(UISync::mRegistry[UISyncType::Options], nullptr);
  EXPECT_FALSE(manager.isReturnToMainMenuScheduled());
  VisionRunFrame();
  EXPECT_EQ(loader.calls, 1);

  // The empty scene has loaded: movie, options screen and menu (without the intro) again.
  Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks();
  ASSERT_NE(manager.getMovie(), nullptr);
  EXPECT_NE(UISync::mRegistry[UISyncType::Options], nullptr);
  EXPECT_EQ(manager.getMainMenu().getMovie(), manager.getMovie());
  // The intro is requested only on the first start, not after a return to the menu.
  EXPECT_FALSE(manager.getMainMenu().isIntroRequested());
}

TEST_F(SystemManagerTest, OtherPauseButtonsAndArgumentsDoNotReturn) {
  SystemManager& manager = create("en");
  struct Case {
    const char* name;
    VScaleformValue argument;
  } cases[] = {{"button 0", VScaleformValue(0)},
               {"button 1", VScaleformValue(1)},
               {"text 2", VScaleformValue("2")},
               {"number 2", VScaleformValue(2.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.getMovie()->ExternalCall("PauseMainButtonPressed", &c.argument, 1);
    EXPECT_FALSE(manager.isReturnToMainMenuScheduled());
  }
  manager.getMovie()->ExternalCall("PauseMainButtonPressed");
  EXPECT_FALSE(manager.isReturnToMainMenuScheduled());
}

TEST_F(SystemManagerTest, AStartLeavesTheMenuRemembersTheSlotAndCreatesTheGame) {
  SystemManager& manager = create("en");
  MainMenu& menu = manager.getMainMenu();
  ASSERT_TRUE(menu.mStartGameDelegate);
  // Starting a campaign on slot 1 leaves the menu and stores slot 1 as the last slot in the
  // options file. It also loads the main interface and creates a game manager with that mode and
  // slot.
  menu.mStartGameDelegate(GameMode::NewCampaignGame, 1);
  EXPECT_FALSE(menu.isSceneLoaded());
  EXPECT_EQ(manager.getOptions().mLastSaveSlot, 1);
  EXPECT_TRUE(std::filesystem::exists(mHome.path() + "options"));
  EXPECT_NE(lastInvoke(manager.getMovie(), "_root.guiManager.guiLoad_main"), nullptr);
  ASSERT_TRUE(GameManager::GameManagerAvailable());
  EXPECT_EQ(GameManager::GlobalManager().getGameMode(), GameMode::NewCampaignGame);
  EXPECT_EQ(GameManager::GlobalManager().getSaveSlot(), 1);
  // The way back to the menu ends the game.
  VScaleformValue mainMenu(2);
  manager.getMovie()->ExternalCall("PauseMainButtonPressed", &mainMenu, 1);
  // The scheduled return runs in this frame and also removes the game manager.
  VisionRunFrame();
  EXPECT_FALSE(GameManager::GameManagerAvailable());
}

// ---- shut-down ----

TEST_F(SystemManagerTest, ShutDownUnloadsTheInterfaceBeforeTheLibrariesAndTheTextsLast) {
  create("en");
  struct Seen {
    bool called = false, managerAlive = false, optionsScreen = true, movies = true, texts = false, profile = false;
  } seen;
  // The probe records state at the moment of the library shut-down. The manager can still be found
  // and texts and profile still exist, but the options screen and every movie are already gone.
  // Once destroy returns, the manager, texts and profile are gone too.
  gProtobufShutdownProbe = [&] {
    seen.called = true;
    seen.managerAlive = SystemManager::Find() != nullptr;
    seen.optionsScreen = UISync::mRegistry[UISyncType::Options] != nullptr;
    seen.movies = !VScaleformManager::GlobalManager().GetMovies().empty();
    seen.texts = UISync::mRegistry.locaDatabase != nullptr;
    seen.profile = PlayerProfileImpl::Get() != nullptr;
  };
  SystemManager::DestroySystemManager();
  EXPECT_TRUE(seen.called);
  EXPECT_TRUE(seen.managerAlive);
  EXPECT_FALSE(seen.optionsScreen);
  EXPECT_FALSE(seen.movies);
  EXPECT_TRUE(seen.texts);
  EXPECT_TRUE(seen.profile);
  EXPECT_EQ(SystemManager::Find(), nullptr);
  EXPECT_EQ(UISync::mRegistry.locaDatabase, nullptr);
  EXPECT_EQ(PlayerProfileImpl::Get(), nullptr);
  EXPECT_EQ(mLog.texts().back(), "SystemManager destroyed");

  // Nothing to shut down: the libraries are left alone.
  const int shutdowns = gProtobufShutdowns;
  // With no manager, the shut-down hook is not called again.
  SystemManager::DestroySystemManager();
  EXPECT_EQ(gProtobufShutdowns, shutdowns);
  // The manager's handlers went with it.
  VScaleformValue two(2);
  // The pause call goes straight into the game's signal. Because destroy disconnected the
  // manager's handler, nothing gets scheduled.
  VOnExternalInterfaceCall call(nullptr, "PauseMainButtonPressed", &two, 1);
  Game::ScaleformSignal.emit(call);
  EXPECT_TRUE(Game::UpdateSceneEndOneTimeSignal.empty());
}

// The options' software cursor is the input manager's drawn one, from the options file on.
TEST_F(SystemManagerTest, TheSoftwareCursorIsDrawnWhileTheHardwareCursorIsOff) {
  // Runs one frame and looks for the input manager's cursor texture among the 2D quads drawn in
  // it.
  auto cursorDrawn = [] {
    VisionRunFrame();
    for (const VOverlayQuad& quad : Vision::Renderer2D.GetLastFrameQuads())
      if (quad.texture == InputManager::CursorTexturePath) return true;
    return false;
  };
  SystemManager& manager = create("en");
  EXPECT_FALSE(cursorDrawn());
  manager.getOptions().setHardwareCursor(false);
  EXPECT_TRUE(cursorDrawn());
  // The file is saved with the hardware cursor off and then turned back on only in memory. A new
  // manager reads the saved off state and draws the cursor.
  manager.getOptions().save(manager.getStorageFolder());
  manager.getOptions().setHardwareCursor(true);
  EXPECT_FALSE(cursorDrawn());

  SystemManager::DestroySystemManager();
  create("en");
  EXPECT_TRUE(cursorDrawn()) << "the options file turns it on at start";
}

TEST_F(SystemManagerTest, AMenuStartShowsTheLoadingScreenAndStartsTheGame) {
  SystemManager& manager = create("en");
  VScaleformMovieInstance* movie = manager.getMovie();
  // Slot 2 is chosen with a second argument of 0. The first menu update shows the loading screen.
  // The second update plus a frame creates the game with slot 2 in NewGame mode.
  const VScaleformValue args[] = {VScaleformValue(2), VScaleformValue(0)};
  movie->ExternalCall("MainMenu_GameSlotNew", args, 2);
  manager.getMainMenu().update(0.45f);
  const auto* shown = lastInvoke(movie, "_root.guiManager.loadingScreenSetVisibility");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->args, std::vector<VScaleformValue>{VScaleformValue(true)});
  manager.getMainMenu().update(0.1f);
  VisionRunFrame();
  ASSERT_TRUE(GameManager::GameManagerAvailable());
  EXPECT_EQ(GameManager::GlobalManager().getSaveSlot(), 2);
  EXPECT_EQ(GameManager::GlobalManager().getGameMode(), GameMode::NewGame);
}

}  // namespace
