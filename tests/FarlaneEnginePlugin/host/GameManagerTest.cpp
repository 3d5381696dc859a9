// The game manager: the start on the second frame, the load phases up to the running game, travel
// through the hyper tunnel, the speed of game time in each situation, pausing, and the save slot.
#include "host/GameManager.h"

#include "host/Game.h"
#include "host/UISync.h"
#include "host/VisionSignals.h"

#include "online/PlayerProfileImpl.h"
#include "support/TestHome.h"
#include "RunningGameTest.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Quill::Farlane;
using OrvantaTest::WorldDouble;
using OrvantaTest::WorldDoubleFactory;
using Quill::QuillBase::GameState;

namespace {

using GameManagerTest = OrvantaTest::RunningGameTest;

// ---- the start ----

TEST_F(GameManagerTest, TheGameStartsOnTheSecondFrameWithTheModesSeed) {
  // The seed is checked only after releaseGeneration(), so the factory has already been called
  // with it.
  struct Case {
    GameMode::Enum mode;
    std::uint32_t seed;  // 0: from the clock
  } cases[] = {
      {GameMode::NewCampaignGame, 0x556afe71u}, {GameMode::NewEpicQuestGame, 13541846u}, {GameMode::NewGame, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Clearing last and holding the generation lets the test catch the exact frame on which the
    // factory is called and read the seed before the world is generated.
    mFactory.last = nullptr;
    mFactory.holdGeneration = true;
    GameManager& manager = create(c.mode);
    EXPECT_TRUE(manager.getStateMachine().isSet(GameState::LoadingScreen));
    // The first frame must not create the world. The second creates it and leaves the manager in
    // load phase 2.
    VisionRunFrame();
    EXPECT_EQ(mFactory.last, nullptr);
    VisionRunFrame();
    ASSERT_NE(mFactory.last, nullptr);
    EXPECT_EQ(manager.getLoadPhase(), 2);
    world().releaseGeneration();
    // For NewGame the seed only has to differ from both fixed seeds.
    if (c.seed)
      EXPECT_EQ(mFactory.seed, c.seed);
    else
      EXPECT_TRUE(mFactory.seed != 0x556afe71u && mFactory.seed != 13541846u);
    untilGenerated(manager);
    EXPECT_EQ(world().startedMode, static_cast<int>(c.mode));
    // Generation must run on a thread other than the test's.
    EXPECT_NE(world().generatorThread, std::this_thread::get_id());
    EXPECT_TRUE(logged("SolarSystemGenerationTask finished!"));
    // The manager is destroyed in each round, so the next case creates a fresh one.
    GameManager::DestroyGameManager();
  }
}

TEST_F(GameManagerTest, TheWorldIsLeftAloneWhileItIsGenerated) {
  mFactory.holdGeneration = true;
  GameManager& manager = create();
  for (int i = 0; i < 7; ++i) VisionRunFrame();
  WorldDouble& generating = world();
  EXPECT_EQ(manager.getLoadPhase(), 2);
  EXPECT_FALSE(manager.isWorldAvailable());
  // While the world is being generated, nothing may touch it. There are no updates and no saves,
  // and the start mode stays -1 until the generation is released.
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(generating.updates, 0);
  EXPECT_EQ(generating.saves, 0);
  EXPECT_EQ(generating.startedMode, -1);
  generating.releaseGeneration();
  untilGenerated(manager);
  // After generation the manager is back in phase 1, and the world has been started with
  // create()'s default mode.
  EXPECT_EQ(manager.getLoadPhase(), 1);
  EXPECT_EQ(generating.startedMode, 0);
}

TEST_F(GameManagerTest, LoadingEndsOnlyWhenTheMovieTheStartAndThePresentationAreReady) {
  GameManager& manager = create();
  mMovie->ExternalCall("guiLoaded_main");  // before the start: remembered, not enough
  untilGenerated(manager);
  EXPECT_EQ(manager.getLoadPhase(), 1);
  frames(1);
  // Phase 7 comes one frame after generation because the earlier guiLoaded_main was kept. By then
  // the loading screen is gone, the ready flags read 0, and the game-time screen is registered.
  EXPECT_EQ(manager.getLoadPhase(), 7);
  EXPECT_FALSE(manager.getStateMachine().isSet(GameState::LoadingScreen));
  EXPECT_EQ(manager.getReadyFlags(), 0);
  EXPECT_NE(UISync::mRegistry[UISyncType::GameTime], nullptr);
  EXPECT_EQ(world().guidesShown, 1);
  EXPECT_TRUE(world().popupQueue.isHeldBack() == false);
}

TEST_F(GameManagerTest, WithoutTheMoviesWordTheLoadingScreenStays) {
  GameManager& manager = create();
  untilGenerated(manager);
  // Without guiLoaded_main, ten frames still leave phase 1, the loading screen, and no world
  // updates.
  frames(10);
  EXPECT_EQ(manager.getLoadPhase(), 1);
  EXPECT_TRUE(manager.getStateMachine().isSet(GameState::LoadingScreen));
  EXPECT_EQ(world().updates, 0);
}

TEST_F(GameManagerTest, ALoadReadsTheSlotAndAnUnusableSlotStartsANewFreeGame) {
  struct Case {
    const char* name;
    const char* fileContent;  // null: no file
    bool loads;
    const char* logLine;
  } cases[] = {{"a save", "save:3.5:0,0,1", true, nullptr},
               {"no file", nullptr, false, "Save slot 2 could not be read; a new game starts instead"},
               {"not a save", "garbage", false, "Save slot 2 is not a loadable game; a new game starts instead"}};
  // The player profile is created once, before the loop, and destroyed after it.
  PlayerProfileImpl::CreatePlayerProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slot file is removed first, so every case starts without one. The no-file case then
    // writes nothing.
    std::filesystem::remove(slotFile(2));
    if (c.fileContent) OrvantaTest::writeFile(slotFile(2), c.fileContent);
    mLog.clear();
    mFactory.holdGeneration = true;
    GameManager& manager = create(GameMode::LoadGame, 2);
    VisionRunFrame();
    VisionRunFrame();
    // A readable save moves to phase 3. The other cases stay at 2 and fall back to generating a
    // new world.
    EXPECT_EQ(manager.getLoadPhase(), c.loads ? 3 : 2);
    world().releaseGeneration();
    EXPECT_EQ(mFactory.loaded, c.loads);
    if (c.logLine) {
      EXPECT_TRUE(logged(c.logLine));
    }
    untilGenerated(manager);
    EXPECT_EQ(world().savesApplied, c.loads ? 1 : 0);
    // A loaded game is not started anew, so its start mode stays -1. A fallback game starts with
    // LoadGame's mode.
    EXPECT_EQ(world().startedMode, c.loads ? -1 : static_cast<int>(GameMode::LoadGame));
    GameManager::DestroyGameManager();
  }
  PlayerProfileImpl::DestroyPlayerProfile();
}

TEST_F(GameManagerTest, WithoutAWorldTheStartIsRefusedWithAReason) {
  // With no installed factory the manager never gets a world, and three frames are enough for the
  // refusal to be logged.
  GameSessionFactory::Installed = nullptr;
  GameManager& manager = create();
  frames(3);
  EXPECT_EQ(manager.getWorld(), nullptr);
  EXPECT_TRUE(logged("Cannot start a game: this build has no world to run it in"));
}

// The time factor and the clock speed are both the situation factor times 500. Docked gives 0.01 ×
// 500 = 5, and flying gives 1.0 × 500 = 500.
TEST_F(GameManagerTest, TheShipsPlaceAtTheEndOfLoadingSetsStatesAndSpeed) {
  struct Case {
    const char* name;
    std::int32_t movement;
    DockPlace::Enum place;
    int shipState;
    int viewState;
    float situation;
  } cases[] = {
      {"docked", 0, DockPlace::TradingStation, GameState::PlayerShipDocked, GameState::ShipView, 0.01f},
      {"cataport", 0, DockPlace::Cataport, GameState::PlayerShipDockedAtCataport, GameState::CataportView, 0.01f},
      {"flying", 1, DockPlace::None, GameState::PlayerShipFlying, GameState::ShipView, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The factory's start movement and place decide the ship state, the view and the situation
    // factor at the end of loading.
    mFactory.startMovement = c.movement;
    mFactory.startPlace = c.place;
    GameManager& manager = running();
    auto& states = manager.getStateMachine();
    EXPECT_TRUE(states.isSet(c.shipState));
    EXPECT_TRUE(states.isSet(c.viewState));
    EXPECT_FALSE(states.isSet(GameState::MainMenu));
    EXPECT_FLOAT_EQ(manager.getSituationFactor(), c.situation);
    EXPECT_FLOAT_EQ(manager.getTimeFactor(), c.situation * 500.0f);
    EXPECT_FLOAT_EQ(world().clockKeeper.mSpeed, c.situation * 500.0f);
    GameManager::DestroyGameManager();
  }
}

// ---- speed ----

TEST_F(GameManagerTest, EachSituationSetsItsGameSpeed) {
  GameManager& manager = running();
  WorldDouble& w = world();
  // The steps run in order, and each expects the state left by the ones before it. Docking turns
  // speed-up off until it is asked for again. With speed-up on, the time factor is 8000 and the
  // timer scale 16. Without it, the time factor is situation × 500, for example 0.5 × 500 = 250 in
  // a fight.
  struct Step {
    const char* name;
    std::function<void()> act;
    float situation;
    float timeFactor;
    int speedUp;
    float timerScale;
  } steps[] = {
      {"speed-up", [&] { manager.setTimeSpeed(1, true); }, 0.01f, 8000.0f, 1, 16.0f},
      {"docking", [&] { w.docked.emit(DockPlace::TradingStation); }, 0.02f, 10.0f, 0, 1.0f},
      {"speed-up again", [&] { manager.setTimeSpeed(1, false); }, 0.02f, 8000.0f, 1, 16.0f},
      {"undocking", [&] { w.undocked.emit(); }, 1.0f, 500.0f, 0, 1.0f},
      {"fight", [&] { w.fightStarted.emit(); }, 0.5f, 250.0f, 0, 1.0f},
      {"normal speed in the fight", [&] { manager.setTimeSpeed(0, true); }, 0.5f, 250.0f, 0, 1.0f},
      {"fight over", [&] { w.fightEnded.emit(); }, 1.0f, 500.0f, 0, 1.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_FLOAT_EQ(manager.getSituationFactor(), s.situation);
    EXPECT_FLOAT_EQ(manager.getTimeFactor(), s.timeFactor);
    EXPECT_EQ(manager.getSpeedUpMode(), s.speedUp);
    EXPECT_FLOAT_EQ(w.clockKeeper.mSpeed, s.timeFactor);
    EXPECT_FLOAT_EQ(Vision::GetTimer()->GetTimeScale(), s.timerScale);
    // Timer scaling must be enabled exactly when the expected scale is not 1.
    EXPECT_EQ(Vision::GetTimer()->IsTimeScalingEnabled(), s.timerScale != 1.0f);
  }
  // The movie hears about speed-up only when asked to be told.
  const auto& last = mMovie->GetInvokes().back();
  // The latest movie invoke must be setDisplayTimeSpeed with 0, matching the normal-speed step
  // that asked to be told.
  EXPECT_EQ(last.path, "_root.guiManager.setDisplayTimeSpeed");
  EXPECT_EQ(last.args, std::vector<VScaleformValue>{VScaleformValue(0.0f)});
}

TEST_F(GameManagerTest, TheFightsEndClearsItsStatesAndTheUndockingIsCommittedAtOnce) {
  GameManager& manager = running();
  auto& states = manager.getStateMachine();
  states.setState(GameState::SpaceFight);
  states.setState(GameState::Intercom);
  world().fightEnded.emit();
  EXPECT_FALSE(states.isSet(GameState::SpaceFight));
  EXPECT_FALSE(states.isSet(GameState::Intercom));
  int told = 0;
  // The callback bound to Counter::bump counts emissions of mStatesChangedSignal. Exactly one
  // count after undocking shows the state change was committed at once, not on a later frame.
  Quill::QuillBase::Callback<void (*)()> listener{0};
  struct Counter {
    int* n;
    void bump() { ++*n; }
  } counter{&told};
  listener.bind<&Counter::bump>(&counter);
  listener.connect(manager.mStatesChangedSignal);
  world().undocked.emit();
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(states.isSet(GameState::PlayerShipFlying));
  EXPECT_FALSE(states.isSet(GameState::PlayerShipDocked));
}

TEST_F(GameManagerTest, PausingStopsTheClockAndResumingRestoresTheSpeedUp) {
  GameManager& manager = running();
  WorldDouble& w = world();
  // Undocking first puts the ship in flight before the speed-up is asked for.
  w.undocked.emit();
  manager.setTimeSpeed(1, true);
  mMovie->ExternalCall("PauseMenuButtonPressed");
  EXPECT_TRUE(manager.isPaused());
  EXPECT_TRUE(manager.getStateMachine().isSet(GameState::PauseMenu));
  // A pause sets the clock speed to 0, stops the world and freezes the engine timer.
  EXPECT_FLOAT_EQ(w.clockKeeper.mSpeed, 0.0f);
  EXPECT_FALSE(w.running);
  EXPECT_TRUE(Vision::GetTimer()->IsFrozen());
  const int updates = w.updates;
  frames(3);
  // Three paused frames bring no world update, while the state machine still commits.
  EXPECT_EQ(w.updates, updates);
  EXPECT_TRUE(manager.getStateMachine().isCommitted(GameState::PauseMenu));  // states still commit

  // A speed change while paused waits for the resume.
  manager.setTimeSpeed(1, false);
  EXPECT_FLOAT_EQ(w.clockKeeper.mSpeed, 0.0f);
  mMovie->ExternalCall("PauseMenuButtonPressed");
  EXPECT_FALSE(manager.isPaused());
  EXPECT_FALSE(manager.getStateMachine().isSet(GameState::PauseMenu));
  // Resuming applies the speed-up asked for while paused: speed 8000 and timer scale 16.
  EXPECT_FLOAT_EQ(w.clockKeeper.mSpeed, 8000.0f);
  EXPECT_TRUE(w.running);
  EXPECT_FALSE(Vision::GetTimer()->IsFrozen());
  EXPECT_FLOAT_EQ(Vision::GetTimer()->GetTimeScale(), 16.0f);
  EXPECT_TRUE(Vision::GetTimer()->IsTimeScalingEnabled());
  frames(1);
  // Once running again, each frame brings exactly one world update.
  EXPECT_EQ(w.updates, updates + 1);
}

TEST_F(GameManagerTest, OnlyThePauseMenusResumeButtonResumes) {
  GameManager& manager = running();
  manager.pauseGame(false);
  // The arguments 2, 1 and the string "0" all leave the game paused. Only the number 0 resumes it.
  for (VScaleformValue argument : {VScaleformValue(2), VScaleformValue(1), VScaleformValue("0")}) {
    mMovie->ExternalCall("PauseMainButtonPressed", &argument, 1);
    EXPECT_TRUE(manager.isPaused());
  }
  VScaleformValue resume(0);
  mMovie->ExternalCall("PauseMainButtonPressed", &resume, 1);
  EXPECT_FALSE(manager.isPaused());
}

// ---- travel ----

TEST_F(GameManagerTest, ATripThroughTheHyperTunnelGeneratesTheDestinationAndTakesTwoDays) {
  GameManager& manager = running();
  WorldDouble& w = world();
  const int generationsBefore = w.generations;
  Quill::FarlaneBase::SolarSystemRecord settings;
  settings.seed = 4242;
  const Quill::FarlaneBase::SolarSystemCoordinate destination{1, -2, 3};
  // Departure enters phase 4 in the cataport view and records one departure.
  manager.departToSolarSystem(settings, destination);
  EXPECT_EQ(manager.getLoadPhase(), 4);
  EXPECT_EQ(w.departures, 1);
  EXPECT_TRUE(manager.getStateMachine().isSet(GameState::CataportView));

  frames(1);  // no departure animation is shown: it has finished
  EXPECT_EQ(manager.getLoadPhase(), 5);
  auto& states = manager.getStateMachine();
  EXPECT_TRUE(states.isSet(GameState::PlayerShipHyperTunnel));
  EXPECT_FALSE(states.isSet(GameState::CataportView));
  // In the tunnel the situation factor is 10, giving 10 × 500 = 5000. Arrival is set two game days
  // from now.
  EXPECT_FLOAT_EQ(manager.getSituationFactor(), 10.0f);
  EXPECT_FLOAT_EQ(manager.getTimeFactor(), 5000.0f);
  const double arrival = manager.getArrivalTime();
  EXPECT_DOUBLE_EQ(arrival, w.getGameTime() + 2.0);

  // No save in the tunnel.
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(w.saves, 0);

  // Runs at most 5000 frames, waiting for phase 5 to end. The generation must then have used the
  // settings' seed 4242 and index 3, and the world must sit at the destination.
  for (int i = 0; i < 5000 && manager.getLoadPhase() == 5; ++i) frames(1);
  EXPECT_EQ(w.generations, generationsBefore + 1);
  EXPECT_EQ(w.generatedSeed, 4242u);
  EXPECT_EQ(w.generatedIndex, 3);
  EXPECT_GE(w.getGameTime(), arrival);
  EXPECT_EQ(w.coordinate, destination);
  frames(1);
  // Phase 7 is reached one frame after the generation ends.
  EXPECT_EQ(manager.getLoadPhase(), 7);
  // The arrival docked the ship: docked speed, and saving is allowed again.
  EXPECT_TRUE(states.isSet(GameState::PlayerShipDocked));
  EXPECT_FALSE(states.isSet(GameState::PlayerShipHyperTunnel));
  // The arrival docks the ship, giving the docked situation factor of 0.02.
  EXPECT_FLOAT_EQ(manager.getSituationFactor(), 0.02f);
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(w.saves, 1);
}

TEST_F(GameManagerTest, APauseDuringTheTunnelsGenerationHoldsTheClockOnceItIsOver) {
  GameManager& manager = running();
  WorldDouble& w = world();
  w.holdGeneration = true;
  manager.departToSolarSystem({}, {0, 0, 1});
  VisionRunFrame();
  ASSERT_EQ(manager.getLoadPhase(), 5);
  manager.pauseGame(true);
  EXPECT_FLOAT_EQ(w.clockKeeper.mSpeed, 5000.0f);  // not touched while the worker has the world
  w.releaseGeneration();
  frames(3);
  // Once the worker is done, the pause takes effect within three frames: the clock speed is 0, the
  // world is stopped and game time is held.
  EXPECT_FLOAT_EQ(w.clockKeeper.mSpeed, 0.0f);
  EXPECT_FALSE(w.running);
  const double time = w.getGameTime();
  frames(3);
  EXPECT_DOUBLE_EQ(w.getGameTime(), time);
  manager.resumeGame();
  // Resuming brings back the tunnel's speed of 5000.
  EXPECT_FLOAT_EQ(w.clockKeeper.mSpeed, 5000.0f);
}

// A presenter double that records each animation by name. It reports the docking animation
// finished only once finished is set, and its other hooks do nothing.
class HeldAnimation : public PlayerShipPresenter {
public:
  void playDockingAnimation(const char* sequence) override { played.push_back(sequence); }
  bool isDockingAnimationFinished() const override { return finished; }
  void enterHyperTube() override { played.push_back("tube in"); }
  void leaveHyperTube() override { played.push_back("tube out"); }
  void dockAtSpaceStation() override {}
  void updateThrusterEffects(bool) override {}
  void refreshProps() override {}
  bool finished = false;
  std::vector<std::string> played;
};

TEST_F(GameManagerTest, TheDepartureWaitsForItsAnimationAndTheWorldRunsOnEvenWhilePaused) {
  GameManager& manager = running();
  auto animation = std::make_unique<HeldAnimation>();
  HeldAnimation* ship = animation.get();
  // Puts the double in place of the presentation's ship, so the departure can be held on its
  // animation.
  manager.getPresentation().playerShip = std::move(animation);
  WorldDouble& w = world();
  w.undocked.emit();
  manager.departToSolarSystem({}, {0, 0, 2});
  manager.pauseGame(true);
  const int updates = w.updates;
  frames(3);
  EXPECT_EQ(manager.getLoadPhase(), 4);
  // While paused and waiting for the animation, the world still updates once per frame: three
  // frames give three updates.
  EXPECT_EQ(w.updates, updates + 3);
  ship->finished = true;
  frames(1);
  EXPECT_EQ(manager.getLoadPhase(), 5);
  // The departure sequence plays first, and the tube entry follows only after the animation has
  // finished.
  EXPECT_EQ(ship->played, (std::vector<std::string>{"departure", "tube in"}));
}

// ---- saving ----

TEST_F(GameManagerTest, SavesGoIntoTheSlotExceptInAFightOrTheTunnel) {
  GameManager& manager = create(GameMode::NewGame, 4);
  untilGenerated(manager);
  WorldDouble& w = world();
  struct Case {
    const char* name;
    int state;  // -1: none
    bool saves;
  } cases[] = {{"fight", GameState::SpaceFight, false},
               {"tunnel", GameState::PlayerShipHyperTunnel, false},
               {"docked", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(slotFile(4));
    // Each state is set only for its own case and cleared afterwards, so the docked case saves
    // with neither state set.
    if (c.state >= 0) manager.getStateMachine().setState(c.state);
    GameManager::TryToSaveContinueFile();
    EXPECT_EQ(std::filesystem::exists(slotFile(4)), c.saves);
    if (c.state >= 0) manager.getStateMachine().clearState(c.state);
  }
  // The file left by the docked case must hold exactly the world's save text.
  EXPECT_EQ(OrvantaTest::readFile(slotFile(4)), w.saveText());
}

TEST_F(GameManagerTest, AFailedSlotWriteKeepsThePreviousSaveAndIsLogged) {
  GameManager& manager = create(GameMode::NewGame, 1);
  untilGenerated(manager);
  OrvantaTest::writeFile(slotFile(1), "save:previous");
  // A folder where the temporary file would go makes every write fail.
  std::filesystem::create_directory(slotFile(1) + ".partial");
  GameManager::TryToSaveContinueFile();
  // The previous save is untouched, and the failure is logged with the slot's file name.
  EXPECT_EQ(OrvantaTest::readFile(slotFile(1)), "save:previous");
  EXPECT_TRUE(logged("Could not save the game into saveslot1.sav"));

  // No slot, or nothing to write: no file and no complaint.
  mLog.clear();
  // A zero length writes no file and logs nothing.
  manager.writeSaveSlot(reinterpret_cast<const std::uint8_t*>("x"), 0);
  EXPECT_TRUE(mLog.empty());
}

TEST_F(GameManagerTest, ASlotlessGameWritesNothing) {
  // With slot -1 the world still produces one save, but the remote storage folder stays empty.
  GameManager& manager = create(GameMode::NewGame, -1);
  untilGenerated(manager);
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(world().saves, 1);
  EXPECT_TRUE(std::filesystem::is_empty(SteamRemoteStorage()->GetFolder()));
}

// ---- the end ----

TEST_F(GameManagerTest, ShutDownEmptiesTheScreensAndTheWorldEvenDuringAGeneration) {
  GameManager& running_ = running();
  EXPECT_NE(UISync::mRegistry.game.states, nullptr);
  // shutdown drops the world and clears both the GameTime screen and the registry's game states.
  running_.shutdown();
  EXPECT_EQ(running_.getWorld(), nullptr);
  EXPECT_EQ(UISync::mRegistry[UISyncType::GameTime], nullptr);
  EXPECT_EQ(UISync::mRegistry.game.states, nullptr);
  GameManager::DestroyGameManager();

  mFactory.holdGeneration = true;
  create();
  VisionRunFrame();
  VisionRunFrame();
  WorldDouble& generating = world();
  // The generation is released from another thread 20 ms later. DestroyGameManager must wait for
  // that worker before the world is freed.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    generating.releaseGeneration();
  });
  GameManager::DestroyGameManager();  // waits for the worker before the world goes
  release.join();
  EXPECT_FALSE(GameManager::GameManagerAvailable());
}

// ---- developer dump ----

TEST_F(GameManagerTest, HoldingTheDumpKeyWritesTheWorldReportOnce) {
  running();
  const std::string file = Vision::File.GetOutputDirectory() + "solarsystem.txt";
  std::filesystem::remove(file);
  VInputEvent down;
  std::string error;
  // A press writes a report that starts with "Gametime: " on the next frame. Further frames with
  // the key held write nothing. A release followed by a new press writes the report again.
  ASSERT_TRUE(VInputEvent::Parse("key-down 110", down, error)) << error;
  VInputManager::Apply(down);
  frames(1);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(OrvantaTest::readFile(file).rfind("Gametime: ", 0), 0u);
  std::filesystem::remove(file);
  frames(3);  // still held
  EXPECT_FALSE(std::filesystem::exists(file));
  VInputEvent up;
  ASSERT_TRUE(VInputEvent::Parse("key-up 110", up, error)) << error;
  VInputManager::Apply(up);
  frames(1);
  VInputManager::Apply(down);
  frames(1);
  EXPECT_TRUE(std::filesystem::exists(file));
  VInputManager::Apply(up);
  std::filesystem::remove(file);
}

// format prints the game time with six decimals, the three ring counts and the planet blocks. It
// then prints a trait line with its unmet requirements, goods padded to 20 columns with stock and
// P/C/I counts, and each trader by index, an inactive one as INACTIVE!.
TEST(WorldReportTest, TheDumpLaysOutPlanetsTraitsGoodsAndTraders) {
  WorldReport report;
  report.gameTime = 1.5;
  report.ringPlanets[0] = 1;
  report.ringPlanets[1] = 2;
  report.ringPlanets[2] = 3;
  report.planetBlocks = {"planet A\n"};
  report.traits = {{"Ocean", 2, 1}};
  report.goods = {{"Water", 120.0f, 1, 2, 3}};
  report.traders = {{true, "trader block\n"}, {false, ""}};
  EXPECT_EQ(report.format(),
            "Gametime: 1.500000\n"
            "Planets: Ring 1: 1 Ring 2: 2 Ring 3: 3\n\n"
            "planet A\n"
            "\n------------ TraitOverview ------------\n"
            "                    Ocean2 (1 requirements not met!)\n"
            "\n------------ GoodOverview ------------\n"
            "Water               Total Stock:    120  P: 1  C: 2  I: 3\n"
            "\n----------- TraderOverview -----------\n"
            "---- Trader 0 ----\ntrader block\n"
            "---- Trader 1 ----\n  INACTIVE!\n");
}

}  // namespace
