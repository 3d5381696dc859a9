// The plug-in's entry, its load-time registration and the system manager's exports.
#include "control/ConsoleActions.h"
#include "control/FarlaneEnginePlugin.h"
#include "host/Game.h"
#include "control/SystemManager.h"
#include "host/VisionSignals.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Quill::Farlane;

// Both exported entry names must return the same global plug-in object. Its name, description and
// module link can be read before OnInit has run.
TEST(PluginEntry, BothEntryNamesGiveThePluginObjectBeforeInit) {
  EXPECT_EQ(GetEnginePlugin(), GetEnginePlugin_OrvantaEnginePlugin());
  EXPECT_EQ(GetEnginePlugin(), &gFarlaneEnginePlugin);
  EXPECT_STREQ(GetEnginePlugin()->GetName(), "OrvantaEnginePlugin");
  EXPECT_STREQ(gFarlaneModule.GetName(), "OrvantaEnginePlugin");
  EXPECT_STREQ(gFarlaneModule.GetDescription(), "Engine Plugin for Farlane");
  EXPECT_EQ(gFarlaneModule.GetPlugin(), GetEnginePlugin());
}

// This test needs no bridge left over from an earlier test. OnInit registers the module, creates
// the bridge hooked to the scene-begin callback and adds the console actions. OnDeInit undoes all
// three. A second OnDeInit, with nothing left to undo, must still leave the bridge pointer null.
TEST(PluginEntry, InitRegistersModuleAndBridgeAndDeInitTwiceIsHarmless) {
  ASSERT_EQ(gVisionSignals, nullptr);
  GetEnginePlugin()->OnInit();
  EXPECT_TRUE(Vision::IsModuleRegistered(&gFarlaneModule));
  ASSERT_NE(gVisionSignals, nullptr);
  EXPECT_TRUE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(gVisionSignals));
  EXPECT_NE(Vision::GetActionManager()->FindAction("givemoney"), nullptr);
  GetEnginePlugin()->OnDeInit();
  EXPECT_EQ(gVisionSignals, nullptr);
  EXPECT_FALSE(Vision::IsModuleRegistered(&gFarlaneModule));
  EXPECT_EQ(Vision::GetActionManager()->FindAction("givemoney"), nullptr);
  GetEnginePlugin()->OnDeInit();
  EXPECT_EQ(gVisionSignals, nullptr);
}

TEST(LoadTimeRegistration, RegistersTheThirteenConsoleActionsInTableOrder) {
  // Each row holds the class name, the console command and the help text. The rows are compared as
  // whole strings, so any change of order or of any field fails the test.
  const std::vector<std::vector<std::string>> expected = {
      {"MoneyCheat", "givemoney", "amount"},
      {"TimeCheat", "fastforward", "factor"},
      {"SetStateCheat", "setstate", "state"},
      {"UnSetStateCheat", "unsetstate", "state"},
      {"MusicCheat", "playmusic", "musicname"},
      {"QuestCheat", "spawnquest", ""},
      {"CrewStateCheat", "setcrewstate", ""},
      {"TestSolarSystemGeneration", "solsystest", ""},
      {"ShipStateCheat", "chaos", ""},
      {"TestStartConfigGeneratorCheat", "teststartconfig", ""},
      {"LanguageCheat", "setlanguage", ""},
      {"RegisterGameSparksCheat", "registerGamesparks", "register and connect with steam (username, displayname, password)"},
      {"StartupGameSparksCheat", "startupgamesparks", "needs to be called before any other gamesparks functions"},
  };
  std::vector<std::vector<std::string>> actual;
  // The module's script-action list is read exactly as stored. The comparison therefore pins the
  // registration order, not just which actions exist.
  for (VActionType* t : gFarlaneModule.GetScriptActions()) actual.push_back({t->GetClassName(), t->GetCommand(), t->GetHelp()});
  EXPECT_EQ(actual, expected);
  // Engine types in table order: the animation components (rows 1-2), the bubble (row 3), the
  // actions with the character component and the script object types (rows 15-17) after the
  // eleventh, then the random and robot animation components (rows 22-23), the model preview (row 24)
  // and the room component (row 31).
  std::vector<std::string> types;
  for (const VType* t : gFarlaneModule.GetTypes()) types.push_back(t->GetClassName());
  std::vector<std::string> expectedTypes{"AnimationComponentHelper", "AnimationManagementComponent", "BubbleComponent"};
  // The expected type list is rebuilt from the action table. Each action class keeps its place,
  // and the character component and the two script-object types go right after LanguageCheat,
  // matching the row positions in the comment above.
  for (const auto& row : expected) {
    expectedTypes.push_back(row[0]);
    if (row[0] == "LanguageCheat")
      expectedTypes.insert(expectedTypes.end(), {"CharacterComponent", "LuaQuest", "LuaRandomEvent"});
  }
  // These five types close the list after the last action row.
  expectedTypes.insert(expectedTypes.end(),
                       {"RandomAnimationComponent", "RobotAnimationComponent", "ModelPreviewComponent", "Planet",
                        "SpaceShipRoomComponent"});
  EXPECT_EQ(types, expectedTypes);
  // These are spot checks of the base classes: the first type derives from the component
  // interface, and a console action derives from VAction.
  EXPECT_STREQ(gFarlaneModule.GetTypes()[0]->GetBaseClassName(), "IVObjectComponent");
  EXPECT_STREQ(gFarlaneModule.FindType("MoneyCheat")->GetBaseClassName(), "VAction");
}

// Every game command, run with an argument while no game exists, must return 0 and leave the same
// refusal as its last console line. SCOPED_TRACE names the command that failed.
TEST(ConsoleActions, GameCommandsNeedARunningGame) {
  GetEnginePlugin()->OnInit();
  VActionManager* console = Vision::GetActionManager();
  for (const char* command : {"givemoney", "fastforward", "setstate", "unsetstate", "playmusic", "spawnquest",
                              "setcrewstate", "chaos", "teststartconfig"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(console->Execute(std::string(command) + " 500"), 0);
    EXPECT_EQ(console->GetConsoleLines().back(), "game is not yet started!?");
  }
  // OnDeInit removes the actions again, as the earlier test shows, so later tests do not find them
  // registered.
  GetEnginePlugin()->OnDeInit();
}

TEST(GameGlobals, ConstantsAndTheUnraisedSignalsExist) {
  EXPECT_FLOAT_EQ(Game::NormalGameTimeFactor, 500.0f);
  EXPECT_FLOAT_EQ(Game::SpeedUpFactor, 16.0f);
  EXPECT_EQ(Game::PortraitWidth, 120);
  EXPECT_EQ(Game::PortraitHeight, 150);
  EXPECT_EQ(Game::PassPhotoWidth, 180);
  EXPECT_EQ(Game::PassphotoHeight, 220);
  EXPECT_FLOAT_EQ(Game::PortraitFOV, 10.286f);
  // The pass-photo camera uses exactly the portrait field of view, not a value of its own.
  EXPECT_FLOAT_EQ(Game::PassphotoFOV, Game::PortraitFOV);
  EXPECT_FLOAT_EQ(Game::PortraitCamPosition.y, 2.4868f);
  EXPECT_FLOAT_EQ(Game::PortraitCamPosition.z, 2.2068f);
  EXPECT_FLOAT_EQ(Game::PortraitCamOrientation.x, -90.0f);
  EXPECT_STREQ(Game::FMOD_PROJECT_PATH, "audio/audio");

  // Probe counts calls made through a callback bound to one of its member functions.
  struct Probe {
    int calls = 0;
    void on() { ++calls; }
  } probe;
  Quill::QuillBase::Callback<void (*)(void)> cb;
  cb.bind<&Probe::on>(&probe);
  // connect reports true when the callback is attached to the signal.
  EXPECT_TRUE(Game::BeforDeInitEngineSignal.connect(cb));
  EXPECT_TRUE(Game::FetchPhysicsResultsSignal.connect(cb));
  // A live bridge, a full frame and a scene-loaded trigger must raise neither signal. Because
  // probe.calls stays 0, these paths never emit the de-init or the physics-results signal.
  VisionSignals bridge;
  VisionRunFrame();
  Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks();
  EXPECT_EQ(probe.calls, 0);
}

TEST(SystemManagerExports, CreateKeepsOneAndDestroyIsSafeWithoutOne) {
  OrvantaTest::TestHome home;
  OrvantaTest::LogCapture log;
  // Nothing exists yet, so this destroy does nothing and logs nothing.
  SystemManager::DestroySystemManager();  // none yet: nothing
  SystemManager::CreateSystemManager("fr");
  SystemManager* first = &SystemManager::Get();
  // The second create keeps the first instance, so the log names only the first language.
  SystemManager::CreateSystemManager("de");  // every later scene load: nothing
  EXPECT_EQ(&SystemManager::Get(), first);
  SystemManager::DestroySystemManager();
  // The second destroy finds no manager, so the log holds exactly one destroyed line.
  SystemManager::DestroySystemManager();
  std::vector<std::string> lines;
  for (const std::string& text : log.texts())
    if (text.rfind("SystemManager", 0) == 0) lines.push_back(text);
  EXPECT_EQ(lines, (std::vector<std::string>{"SystemManager created (language fr)", "SystemManager destroyed"}));
}

// The launcher-written callback starts with a null function, a null context and no connections,
// and calling it empty returns false. Once a captureless lambda and a context pointer are written
// into it, one call runs the lambda once with that context.
TEST(SystemManagerExports, EmptySceneCallbackStartsEmptyAndCallsWhatTheLauncherWrites) {
  auto& callback = SystemManager::LoadEmptySceneCallback;
  EXPECT_EQ(callback.delegate.function, nullptr);
  EXPECT_EQ(callback.delegate.context, nullptr);
  EXPECT_EQ(callback.connectionCount(), 0u);
  EXPECT_FALSE(callback.delegate());  // empty: does nothing
  int loads = 0;
  callback.delegate = {[](void* ctx) {
                         ++*static_cast<int*>(ctx);
                         return true;
                       },
                       &loads};
  EXPECT_TRUE(callback.delegate());
  EXPECT_EQ(loads, 1);
  // The delegate is reset so that later tests again see the empty callback.
  callback.delegate = {};
}
