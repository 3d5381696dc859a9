// The game manager on the game's world: the start on the second frame, the load phases up to the
// running game, travel through the hyper tunnel, the speed of game time in each situation,
// pausing, and the save slot.
#include "control/GameManager.h"

#include "host/Game.h"
#include "host/UISync.h"

#include "support/RunningGame.h"
#include "support/SignalRecorder.h"

#include "framework/QuillSQLiteDatabase.h"
#include "framework/Statistics.h"
#include "framework/TransactionType.h"
#include "orvanta.pb.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"
#include "simulation/world/TipQueue.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::QuillBase::GameState;
using OrvantaTest::HeldWorkers;
using Quill::FarlaneBase::Statistics;
using Quill::FarlaneBase::TransactionType;

namespace {

// The saved game with its finance log replaced by the database the SQL makes.
std::string WithFinanceLog(const std::string& save, const char* sql) {
  // The save is parsed as the game's message so that only its statistics image changes. A parse
  // failure fails the test through EXPECT_TRUE, but the function still goes on and returns
  // whatever the message then holds.
  OrvantaPB::Game game;
  EXPECT_TRUE(game.ParseFromString(save));
  // The SQL runs on a new, empty in-memory database. The image handed back therefore holds exactly
  // the tables, rows and triggers the caller's SQL creates. A failing statement fails the
  // expectation rather than stopping the test.
  Quill::QuillBase::QuillSQLiteDatabase log;
  EXPECT_TRUE(log.createEmptyDatabaseToMemory());
  EXPECT_EQ(sqlite3_exec(log.db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  // The new image replaces the saved finance log as a whole. A later load meets the caller's
  // database in place of the one the game wrote.
  game.mutable_statistics()->set_database_image(log.imageData(), log.imageSize());
  return game.SerializeAsString();
}

// The helpers build on RunningGame's create, running, untilGenerated and frames. Each test drives
// the frames itself, so the order of frames, worker releases and calls decides what state it sees.
class GameManagerTest : public OrvantaTest::RunningGame {
protected:
  void waitForGeneration(GameManager& manager) {
    // Blocks the test's thread until the manager's generation task is done. The task is handed out
    // as const, and the thread manager's wait takes a plain pointer, hence the const_cast.
    Vision::GetThreadManager()->WaitForTask(const_cast<SolarSystemGenerationTask*>(&manager.getGenerationTask()));
  }
  // Undocks for the planet: the ship is on its way there.
  static void undockFor(GameWorld& world, std::size_t planet) {
    // The course is computed first and then handed to startFlight. The whole departure, with its
    // change of states, happens inside this one call, so tests can read the states right after it
    // without running a frame.
    world.mPlayer.startFlight(false,
                              world.mPlayerShip.calculateTrajectoryToPlanet(world.mPlanetaryObjects[planet], 1.0f, 0.0f));
  }
  // A fight against the first traveller of the system's pool that is under way.
  static void startFight(GameWorld& world) {
    // Scans the pool in index order and fights the first active traveller. The return inside the
    // loop skips the FAIL.
    for (std::size_t i = 0; i < Quill::FarlaneBase::SolarTravellerPool::Size; ++i)
      if (world.mTravellerPool.at(i).isActive()) return world.startTravellerFight(&world.mTravellerPool.at(i));
    // FAIL records a fatal failure and returns from this helper only. A caller goes on with no
    // fight started.
    FAIL() << "no traveller to fight";
  }
  // A game (a campaign game unless told) is started in the slot, changed, saved and closed.
  void saveChangedGame(int slot, const std::function<void(GameWorld&)>& change,
                       GameMode::Enum mode = GameMode::NewCampaignGame) {
    // The old file is removed first. The existence check below then proves that this save wrote
    // the slot, and that it is not a leftover of an earlier case.
    std::filesystem::remove(slotFile(slot));
    GameManager& manager = create(mode, slot);
    untilGenerated(manager);
    // The change runs on the fully generated world and before the save, so whatever it sets up is
    // part of the slot's bytes.
    change(world());
    // The save must come before the destroy: once the manager is gone there is no world left to
    // save.
    GameManager::TryToSaveContinueFile();
    GameManager::DestroyGameManager();
    ASSERT_TRUE(std::filesystem::exists(slotFile(slot)));
  }
  double gameTime() { return world().getGameTime(); }
  // The slot continued up to the running game.
  GameWorld& continued(int slot) {
    // Goes through every load phase up to the running game. The world is read only afterwards,
    // because the load puts a new world in place.
    running(GameMode::LoadGame, slot);
    return world();
  }
  // The world clock's speed is what tests compare with the manager's time factor. Both must agree
  // in every situation.
  float clockSpeed() { return world().mClock.mSpeed; }
  // The record of the system the game runs in, as the galaxy map hands one to a departure.
  Quill::FarlaneBase::SolarSystemRecord currentSystemRecord(GameManager& manager) {
    Quill::FarlaneBase::SolarSystemRecord settings;
    // systemSettings reports whether it found the record. A false only fails the expectation, and
    // the record returned then stays default-constructed.
    EXPECT_TRUE(manager.getWorld()->systemSettings(GameSession::CurrentSystem, settings));
    return settings;
  }
};

// ---- the start ----

TEST_F(GameManagerTest, TheGameStartsOnTheSecondFrameWithTheModesSeedAndGeneratesOnAWorker) {
  // Each mode pairs with the seed its world must carry; a zero seed stands for a clock-chosen one.
  struct Case {
    GameMode::Enum mode;
    std::uint32_t seed;  // 0: from the clock
  } cases[] = {{GameMode::NewCampaignGame, GameManager::CampaignSeed},
               {GameMode::NewEpicQuestGame, GameManager::EpicQuestSeed},
               {GameMode::NewGame, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The workers are held so that generation cannot finish before the test has looked at the
    // world while it is still empty.
    HeldWorkers workers;
    GameManager& manager = create(c.mode);
    // The loading screen is set by create itself, before any frame has run.
    EXPECT_TRUE(manager.getStateMachine().isSet(GameState::LoadingScreen));
    // The first frame creates no world; it appears only on the second, already in load phase 2.
    VisionRunFrame();
    EXPECT_EQ(manager.getWorld(), nullptr);
    VisionRunFrame();
    ASSERT_NE(manager.getWorld(), nullptr);
    EXPECT_EQ(manager.getLoadPhase(), 2);
    GameWorld& generating = world();
    EXPECT_TRUE(generating.mPlanetaryObjects.empty());
    // A clock seed cannot be predicted. The only check is that it differs from both fixed seeds.
    if (c.seed) {
      EXPECT_EQ(generating.mGameSeed, c.seed);
    } else {
      EXPECT_TRUE(generating.mGameSeed != GameManager::CampaignSeed && generating.mGameSeed != GameManager::EpicQuestSeed);
    }
    // The main thread only waits: the system comes from a worker.
    workers.release();
    waitForGeneration(manager);
    EXPECT_FALSE(generating.mPlanetaryObjects.empty());
    untilGenerated(manager);
    // 20000 is the money of a started game. The next test shows 0 while generation is still held,
    // so the player is set up only after the system exists.
    EXPECT_FLOAT_EQ(generating.mPlayer.getMoney(), 20000.0f) << "the new game was started";
    EXPECT_TRUE(logged("SolarSystemGenerationTask finished!"));
    // Each case destroys its manager, so the next create begins from no game at all.
    GameManager::DestroyGameManager();
  }
}

TEST_F(GameManagerTest, TheWorldIsLeftAloneWhileItIsGenerated) {
  HeldWorkers workers;
  GameManager& manager = create();
  // Seven frames with the workers held: the phase must stay at 2 however many frames pass.
  for (int i = 0; i < 7; ++i) VisionRunFrame();
  GameWorld& generating = world();
  EXPECT_EQ(manager.getLoadPhase(), 2);
  EXPECT_FALSE(manager.isWorldAvailable());
  // A save attempt during generation writes no slot file, since the world is not available yet.
  GameManager::TryToSaveContinueFile();
  EXPECT_FALSE(std::filesystem::exists(slotFile(0)));
  EXPECT_EQ(generating.getGameTime(), 0.0);
  EXPECT_EQ(generating.mPlayer.getMoney(), 0.0f) << "not started yet";
  workers.release();
  untilGenerated(manager);
  // Phase 1 follows generation: the game has started and waits for the rest of loading.
  EXPECT_EQ(manager.getLoadPhase(), 1);
  EXPECT_FLOAT_EQ(generating.mPlayer.getMoney(), 20000.0f);
}

TEST_F(GameManagerTest, LoadingEndsOnlyWhenTheMovieTheStartAndThePresentationAreReady) {
  GameManager& manager = create();
  // The movie's word arrives before the world exists. The phase still stops at 1 after generation,
  // so the word alone does not end loading.
  mMovie->ExternalCall("guiLoaded_main");  // before the start: remembered, not enough
  untilGenerated(manager);
  EXPECT_EQ(manager.getLoadPhase(), 1);
  EXPECT_EQ(world().mTipQueue.queuedTips(), 0u);
  untilReady(manager);
  // Phase 7 is the running game. Once every readiness has arrived, the ready flags are back to 0
  // and the game-time sync is registered.
  EXPECT_EQ(manager.getLoadPhase(), 7);
  EXPECT_FALSE(manager.getStateMachine().isSet(GameState::LoadingScreen));
  EXPECT_EQ(manager.getReadyFlags(), 0);
  EXPECT_NE(UISync::mRegistry[UISyncType::GameTime], nullptr);
  EXPECT_EQ(world().mTipQueue.queuedTips(), 2u) << "the guide's first two topics";
  EXPECT_FALSE(world().mPopupQueue.isHeldBack());
}

TEST_F(GameManagerTest, WithoutTheMoviesWordTheLoadingScreenStays) {
  GameManager& manager = create();
  untilGenerated(manager);
  const double time = gameTime();
  // Ten frames without guiLoaded_main leave phase 1 and the game time unchanged. The world is not
  // updated while the loading screen stays.
  frames(10);
  EXPECT_EQ(manager.getLoadPhase(), 1);
  EXPECT_TRUE(manager.getStateMachine().isSet(GameState::LoadingScreen));
  EXPECT_EQ(gameTime(), time) << "the world does not run behind the loading screen";
}

TEST_F(GameManagerTest, ALoadReadsTheSlot) {
  // 1234 on top of the 20000 a new campaign starts with is the 21234 the load must read back.
  saveChangedGame(2, [](GameWorld& world) { world.mPlayer.addMoney(1234.0f, Quill::FarlaneBase::TransactionType::Missions); });
  HeldWorkers workers;
  GameManager& manager = create(GameMode::LoadGame, 2);
  VisionRunFrame();
  VisionRunFrame();
  // With the workers held, a load sits in phase 3, where a new game sat in phase 2.
  EXPECT_EQ(manager.getLoadPhase(), 3);
  workers.release();
  untilGenerated(manager);
  EXPECT_FLOAT_EQ(world().mPlayer.getMoney(), 21234.0f);
  // After the slot is applied the world keeps no copy of the save and is no longer busy.
  EXPECT_EQ(world().keptSave(), nullptr);
  EXPECT_FALSE(world().isBusy());
}

// A slot that does not load is still the player's game: nothing starts in it, nothing overwrites
// it, and the log says why. A save refused while it is applied goes the same way.
TEST_F(GameManagerTest, AnUnusableSlotStartsNothingAndKeepsItsFile) {
  saveChangedGame(2, [](GameWorld&) {});
  // Each insert makes the trigger copy the whole table into itself again. The case checks that a
  // log carrying it is refused by name.
  const std::string trigger = WithFinanceLog(OrvantaTest::readFile(slotFile(2)),
                                             "CREATE TABLE Transactions (GameTime FLOAT, Amount FLOAT, Type TINYINT);"
                                             "CREATE TRIGGER grow AFTER INSERT ON Transactions BEGIN "
                                             "INSERT INTO Transactions SELECT * FROM Transactions; END;");
  const std::string garbage = "garbage";
  const struct Case {
    const char* name;
    const std::string* fileContent;  // null: no file
    const char* logLine;
  } cases[] = {
      {"no file", nullptr, "Save slot 2 is refused (it could not be read); its file is kept and no game starts"},
      {"not a save", &garbage, "Save slot 2 is refused (it is not a loadable game)"},
      {"a finance log with a trigger", &trigger, "Save slot 2 is refused (the finance log holds a trigger \"grow\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(slotFile(2));
    if (c.fileContent) OrvantaTest::writeFile(slotFile(2), *c.fileContent);
    // The log is cleared per case, so logged() only finds lines this load wrote.
    mLog.clear();
    GameManager& manager = create(GameMode::LoadGame, 2);
    untilGenerated(manager);
    // Three frames beyond generation give the refusal time to settle. The manager then sits in
    // RefusedPhase with no world.
    frames(3);
    EXPECT_EQ(manager.getLoadPhase(), GameManager::RefusedPhase);
    EXPECT_EQ(manager.getWorld(), nullptr);
    // With the slot dropped to -1, the save attempt below has no file to write to. The player's
    // file survives whatever it held.
    EXPECT_EQ(manager.getSaveSlot(), -1);
    EXPECT_TRUE(logged(c.logLine));
    GameManager::TryToSaveContinueFile();
    GameManager::DestroyGameManager();
    // The file exists afterwards exactly when the case wrote one, and then with the very same
    // bytes.
    EXPECT_EQ(std::filesystem::exists(slotFile(2)), c.fileContent != nullptr);
    if (c.fileContent) {
      EXPECT_EQ(OrvantaTest::readFile(slotFile(2)), *c.fileContent);
    }
  }
}

// Each case saves the ship somewhere else, loads the slot, and checks the states and speeds the
// load leaves behind.
TEST_F(GameManagerTest, TheShipsPlaceAtTheEndOfLoadingSetsStatesAndSpeed) {
  struct Case {
    const char* name;
    std::function<void(GameWorld&)> place;
    int shipState;
    int viewState;
    float situation;
  } cases[] = {
      {"docked", [](GameWorld&) {}, GameState::PlayerShipDocked, GameState::ShipView, 0.01f},
      {"cataport", [](GameWorld& w) { w.mPlayerShip.enterOrbit(w.mPlanetaryObjects[0]); },
       GameState::PlayerShipDockedAtCataport, GameState::CataportView, 0.01f},
      {"flying", [](GameWorld& w) { undockFor(w, 1); }, GameState::PlayerShipFlying, GameState::ShipView, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Slot 3 is rewritten for every case, so each load sees only that case's place.
    saveChangedGame(3, c.place);
    GameManager& manager = running(GameMode::LoadGame, 3);
    ASSERT_EQ(manager.getLoadPhase(), 7);
    // A question the undocking asked is asked again, and holds the clock until it is answered.
    answerPopups();
    auto& states = manager.getStateMachine();
    EXPECT_TRUE(states.isSet(c.shipState));
    EXPECT_TRUE(states.isSet(c.viewState));
    EXPECT_FALSE(states.isSet(GameState::MainMenu));
    // The time factor is the situation factor times 500. Docked, 0.01 gives 5; flying, 1.0 gives
    // 500; the clock must run at the same factor.
    EXPECT_FLOAT_EQ(manager.getSituationFactor(), c.situation);
    EXPECT_FLOAT_EQ(manager.getTimeFactor(), c.situation * 500.0f);
    EXPECT_FLOAT_EQ(clockSpeed(), c.situation * 500.0f);
    GameManager::DestroyGameManager();
  }
}

// ---- speed ----

TEST_F(GameManagerTest, EachSituationSetsItsGameSpeed) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& w = world();
  // A step's expectations: the situation factor, the clock's time factor, the speed-up mode and
  // the engine timer's scale.
  struct Step {
    const char* name;
    std::function<void()> act;
    float situation;
    float timeFactor;
    int speedUp;
    float timerScale;
  } steps[] = {
      {"speed-up", [&] { manager.setTimeSpeed(1, true); }, 0.01f, 8000.0f, 1, 16.0f},
      {"undocking", [&] { undockFor(w, 1); }, 1.0f, 500.0f, 0, 1.0f},
      {"speed-up in flight", [&] { manager.setTimeSpeed(1, false); }, 1.0f, 8000.0f, 1, 16.0f},
      {"docking", [&] { w.mPlayerShip.enterOrbit(w.mPlanetaryObjects[1]); }, 0.02f, 10.0f, 0, 1.0f},
      {"speed-up again", [&] { manager.setTimeSpeed(1, false); }, 0.02f, 8000.0f, 1, 16.0f},
      {"undocking again", [&] { undockFor(w, 2); }, 1.0f, 500.0f, 0, 1.0f},
      {"fight", [&] { startFight(w); }, 0.5f, 250.0f, 0, 1.0f},
      {"normal speed in the fight", [&] { manager.setTimeSpeed(0, true); }, 0.5f, 250.0f, 0, 1.0f},
      {"fight over", [&] { w.mSpacefightArena.decide(0); }, 1.0f, 500.0f, 0, 1.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    answerPopups();  // a flight's random event stops the clock until it is answered
    EXPECT_FLOAT_EQ(manager.getSituationFactor(), s.situation);
    EXPECT_FLOAT_EQ(manager.getTimeFactor(), s.timeFactor);
    EXPECT_EQ(manager.getSpeedUpMode(), s.speedUp);
    EXPECT_FLOAT_EQ(w.mClock.mSpeed, s.timeFactor);
    EXPECT_FLOAT_EQ(Vision::GetTimer()->GetTimeScale(), s.timerScale);
    // Time scaling is switched on exactly when the scale differs from 1. Normal speed leaves the
    // engine timer unscaled.
    EXPECT_EQ(Vision::GetTimer()->IsTimeScalingEnabled(), s.timerScale != 1.0f);
  }
  // The movie hears about speed-up only when asked to be told: the last word was the fight's end.
  std::vector<VScaleformValue> lastShown;
  // Only the last setDisplayTimeSpeed invoke counts. After these steps it must carry the 0 of
  // normal speed.
  for (const auto& invoke : mMovie->GetInvokes())
    if (invoke.path == "_root.guiManager.setDisplayTimeSpeed") lastShown = invoke.args;
  EXPECT_EQ(lastShown, std::vector<VScaleformValue>{VScaleformValue(0.0f)});
}

TEST_F(GameManagerTest, TheFightsEndClearsItsStatesAndTheUndockingIsCommittedAtOnce) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& w = world();
  auto& states = manager.getStateMachine();
  startFight(w);
  // The fight's two states are set by hand, so the check below shows that deciding the fight
  // clears them itself.
  states.setState(GameState::SpaceFight);
  states.setState(GameState::Intercom);
  w.mSpacefightArena.decide(0);
  EXPECT_FALSE(states.isSet(GameState::SpaceFight));
  EXPECT_FALSE(states.isSet(GameState::Intercom));

  // Orbiting planet 3 docks the ship. That is the starting point for counting the signals of one
  // undocking.
  w.mPlayerShip.enterOrbit(w.mPlanetaryObjects[3]);
  ASSERT_TRUE(states.isSet(GameState::PlayerShipDocked));
  OrvantaTest::SignalRecorder<> told(manager.mStatesChangedSignal);
  undockFor(w, 1);
  // Exactly one states-changed signal, with no frame run: the undocking's states are committed
  // inside undockFor itself.
  EXPECT_EQ(told.count(), 1u);
  EXPECT_TRUE(states.isSet(GameState::PlayerShipFlying));
  EXPECT_FALSE(states.isSet(GameState::PlayerShipDocked));
}

TEST_F(GameManagerTest, PausingStopsTheClockAndResumingRestoresTheSpeedUp) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& w = world();
  undockFor(w, 1);
  // Speed-up is chosen in flight before the pause, so the resume has something to restore.
  manager.setTimeSpeed(1, true);
  mMovie->ExternalCall("PauseMenuButtonPressed");
  EXPECT_TRUE(manager.isPaused());
  EXPECT_TRUE(manager.getStateMachine().isSet(GameState::PauseMenu));
  // Pausing sets the clock to 0 and freezes the engine timer.
  EXPECT_FLOAT_EQ(w.mClock.mSpeed, 0.0f);
  EXPECT_TRUE(Vision::GetTimer()->IsFrozen());
  const double time = w.getGameTime();
  // Three frames pass, yet the game time must not move. The state machine still commits, as the
  // PauseMenu check shows.
  frames(3);
  EXPECT_EQ(w.getGameTime(), time);
  EXPECT_TRUE(manager.getStateMachine().isCommitted(GameState::PauseMenu));  // states still commit

  // A speed change while paused waits for the resume.
  manager.setTimeSpeed(1, false);
  EXPECT_FLOAT_EQ(w.mClock.mSpeed, 0.0f);
  mMovie->ExternalCall("PauseMenuButtonPressed");
  EXPECT_FALSE(manager.isPaused());
  EXPECT_FALSE(manager.getStateMachine().isSet(GameState::PauseMenu));
  EXPECT_FLOAT_EQ(w.mClock.mSpeed, 8000.0f);
  EXPECT_FALSE(Vision::GetTimer()->IsFrozen());
  EXPECT_FLOAT_EQ(Vision::GetTimer()->GetTimeScale(), 16.0f);
  EXPECT_TRUE(Vision::GetTimer()->IsTimeScalingEnabled());
  // One frame after the resume the game time has moved past the value it held during the pause.
  frames(1);
  EXPECT_GT(w.getGameTime(), time);
}

TEST_F(GameManagerTest, APauseHoldsARunningFightAndTheResumeLetsItGoOn) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& w = world();
  undockFor(w, 1);
  startFight(w);
  ASSERT_TRUE(w.mSpacefightArena.isRunning());
  // pauseGame stops the running fight; resumeGame starts it again on the same arena.
  manager.pauseGame(true);
  EXPECT_FALSE(w.mSpacefightArena.isRunning());
  manager.resumeGame();
  EXPECT_TRUE(w.mSpacefightArena.isRunning());
}

TEST_F(GameManagerTest, OnlyThePauseMenusResumeButtonResumes) {
  GameManager& manager = running();
  manager.pauseGame(false);
  // Arguments 2 and 1 and the string "0" all leave the game paused. Only an integer 0 resumes it.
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
  GameManager& manager = running(GameMode::NewCampaignGame, 4);
  GameWorld& w = world();
  Quill::FarlaneBase::SolarSystemRecord settings;
  ASSERT_TRUE(manager.getWorld()->systemSettings(GameSession::CurrentSystem, settings));
  // The record's seed is changed to 4242, so the generated destination can be recognised by its
  // system value.
  settings.seed = 4242;
  const Quill::FarlaneBase::SolarSystemCoordinate destination{1, -2, 3};
  manager.departToSolarSystem(settings, destination);
  // The departure takes effect at once: phase 4, the world already on the destination's
  // coordinate, and the cataport view set.
  EXPECT_EQ(manager.getLoadPhase(), 4);
  EXPECT_EQ(w.mCurrentSolarSystem, destination);
  EXPECT_TRUE(manager.getStateMachine().isSet(GameState::CataportView));

  auto& states = manager.getStateMachine();
  // Frames are capped at 1000, so a phase that never ends fails the check below instead of hanging
  // the test.
  for (int i = 0; i < 1000 && manager.getLoadPhase() == 4; ++i) frames(1);
  EXPECT_EQ(manager.getLoadPhase(), 5);
  EXPECT_TRUE(states.isSet(GameState::PlayerShipHyperTunnel));
  EXPECT_FALSE(states.isSet(GameState::CataportView));
  // In the tunnel the situation is 10, and so the factor is 10 × 500 = 5000.
  EXPECT_FLOAT_EQ(manager.getSituationFactor(), 10.0f);
  EXPECT_FLOAT_EQ(manager.getTimeFactor(), 5000.0f);
  const double arrival = manager.getArrivalTime();
  // The arrival lies two game days after the tunnel's start.
  EXPECT_DOUBLE_EQ(arrival, w.getGameTime() + 2.0);

  // No save in the tunnel.
  std::filesystem::remove(slotFile(4));
  GameManager::TryToSaveContinueFile();
  EXPECT_FALSE(std::filesystem::exists(slotFile(4)));

  // Phase 5 ends once the arrival time is reached and the destination has been generated from the
  // edited record.
  for (int i = 0; i < 5000 && manager.getLoadPhase() == 5; ++i) frames(1);
  EXPECT_EQ(w.mActiveSolarSystem.mSystemValue, 4242) << "the destination was generated from its record";
  EXPECT_GE(w.getGameTime(), arrival);
  EXPECT_EQ(manager.getWorld()->currentCoordinate(), destination);
  // Phase 6 plays the arrival, and then the running game's phase 7 follows.
  for (int i = 0; i < 1000 && manager.getLoadPhase() == 6; ++i) frames(1);
  EXPECT_EQ(manager.getLoadPhase(), 7);
  // The arrival is at the system's cataport: docked speed, and saving is allowed again.
  EXPECT_EQ(w.mPlayerShip.getOrbitedPlanet(), w.mPlanetaryObjects[0]);
  EXPECT_TRUE(states.isSet(GameState::PlayerShipDockedAtCataport));
  EXPECT_FALSE(states.isSet(GameState::PlayerShipHyperTunnel));
  // Docked at a cataport the situation is 0.02, and saving works again.
  EXPECT_FLOAT_EQ(manager.getSituationFactor(), 0.02f);
  GameManager::TryToSaveContinueFile();
  EXPECT_TRUE(std::filesystem::exists(slotFile(4)));
}

TEST_F(GameManagerTest, ADepartureAskedForWhileTheArrivalPlaysLeavesOnceItIsOver) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& w = world();
  const Quill::FarlaneBase::SolarSystemRecord settings = currentSystemRecord(manager);
  answerPopups();
  const Quill::FarlaneBase::SolarSystemCoordinate there{0, 0, 1}, back{0, 0, 0};
  manager.departToSolarSystem(settings, there);
  // Up to 6000 frames reach phase 6, when the ship is at the new system and its arrival is
  // playing.
  for (int i = 0; i < 6000 && manager.getLoadPhase() != 6; ++i) frames(1);
  ASSERT_EQ(manager.getLoadPhase(), 6) << "the arrival plays";
  ASSERT_EQ(manager.getWorld()->currentCoordinate(), there);

  // A departure asked for during the arrival is stored as pending. The arrival runs on to its end.
  manager.departToSolarSystem(settings, back);
  EXPECT_TRUE(manager.isDeparturePending());
  EXPECT_EQ(manager.getLoadPhase(), 6) << "the arrival is not cut short";
  int waited = 0;
  // More than one frame must pass before phase 4. The ship leaves only once the arrival has played
  // out, and the pending request is then used up.
  for (; waited < 1000 && manager.getLoadPhase() == 6; ++waited) frames(1);
  EXPECT_GT(waited, 1);
  EXPECT_EQ(manager.getLoadPhase(), 4) << "the ship left as soon as it had arrived";
  EXPECT_FALSE(manager.isDeparturePending());
  EXPECT_EQ(manager.getDestination(), back);
  EXPECT_EQ(w.mCurrentSolarSystem, back);

  // In the tunnel itself there is nothing to press: a call then is refused and not kept.
  for (int i = 0; i < 1000 && manager.getLoadPhase() == 4; ++i) frames(1);
  ASSERT_EQ(manager.getLoadPhase(), 5);
  // In phase 5 a departure call is refused and not stored, so nothing is pending.
  manager.departToSolarSystem(settings, there);
  EXPECT_FALSE(manager.isDeparturePending());
}

TEST_F(GameManagerTest, APauseDuringTheTunnelsGenerationHoldsTheClockOnceItIsOver) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& w = world();
  Quill::FarlaneBase::SolarSystemRecord settings;
  ASSERT_TRUE(manager.getWorld()->systemSettings(GameSession::CurrentSystem, settings));
  answerPopups();
  HeldWorkers workers;
  manager.departToSolarSystem(settings, {0, 0, 1});
  // The held workers would block a wait for background work: a moment of sleep lets the departure
  // end, however long a busy machine takes.
  while (manager.getLoadPhase() == 4) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(manager.getLoadPhase(), 5);
  // The worker holds the world during the tunnel's generation, so the manager may not touch it.
  ASSERT_FALSE(manager.isWorldAvailable()) << "the worker has the world";
  manager.pauseGame(true);
  // The pause cannot reach the clock yet, so the tunnel's 5000 stays until the worker hands the
  // world back.
  EXPECT_FLOAT_EQ(w.mClock.mSpeed, 5000.0f);  // not touched while the worker has the world
  workers.release();
  // After the release, the pause delayed until then sets the clock to 0. Three more frames leave
  // the game time where it was.
  frames(3);
  EXPECT_FLOAT_EQ(w.mClock.mSpeed, 0.0f);
  const double time = w.getGameTime();
  frames(3);
  EXPECT_DOUBLE_EQ(w.getGameTime(), time);
  manager.resumeGame();
  // The resume puts back the tunnel's 5000, the speed from before the pause.
  EXPECT_FLOAT_EQ(w.mClock.mSpeed, 5000.0f);
}

TEST_F(GameManagerTest, TheDepartureWaitsForItsAnimationAndTheWorldIsUpdatedEvenWhilePaused) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  PlayerShipPresenter* ship = manager.getPresentation().playerShip.get();
  ASSERT_NE(ship, nullptr);
  GameWorld& w = world();
  Quill::FarlaneBase::SolarSystemRecord settings;
  ASSERT_TRUE(manager.getWorld()->systemSettings(GameSession::CurrentSystem, settings));
  manager.departToSolarSystem(settings, {0, 0, 2});
  // Paused right after the departure, while the station plays its animation.
  manager.pauseGame(true);
  ASSERT_FALSE(ship->isDockingAnimationFinished()) << "the station plays the departure";
  // The pause holds the engine's timer and with it the animation; the world is updated meanwhile.
  OrvantaTest::SignalRecorder<float> updates(w.mUpdateSignal);
  frames(5);
  EXPECT_EQ(manager.getLoadPhase(), 4);
  // Five frames give five world updates, although the pause holds the engine timer and with it the
  // animation. Phase 4 stays.
  EXPECT_EQ(updates.count(), 5u);
  manager.resumeGame();
  int waited = 0;
  for (; waited < 1000 && manager.getLoadPhase() == 4; ++waited) frames(1);
  // More than one frame after the resume passes before phase 5: the tunnel starts only when the
  // animation is finished.
  EXPECT_GT(waited, 1) << "the tunnel waited for the animation's end";
  EXPECT_EQ(manager.getLoadPhase(), 5);
  EXPECT_TRUE(ship->isDockingAnimationFinished());
}

// ---- saving ----

TEST_F(GameManagerTest, SavesGoIntoTheSlotExceptInAFightOrTheTunnel) {
  GameManager& manager = create(GameMode::NewGame, 4);
  untilGenerated(manager);
  std::string lastSave;
  // The recorder keeps the bytes of the last save signal. They are compared with the file written
  // to the slot.
  OrvantaTest::SignalRecorder<const std::uint8_t*, std::size_t> saves(
      world().mGameSavedSignal,
      [&](const std::uint8_t* bytes, std::size_t size) { lastSave.assign(reinterpret_cast<const char*>(bytes), size); });
  struct Case {
    const char* name;
    // A state of -1 sets nothing, which stands for the plain docked ship.
    int state;  // -1: none
    bool saves;
  } cases[] = {{"fight", GameState::SpaceFight, false},
               {"tunnel", GameState::PlayerShipHyperTunnel, false},
               {"docked", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(slotFile(4));
    // The state is set directly on the state machine and cleared after the save. The next case
    // then starts without it.
    if (c.state >= 0) manager.getStateMachine().setState(c.state);
    GameManager::TryToSaveContinueFile();
    EXPECT_EQ(std::filesystem::exists(slotFile(4)), c.saves);
    if (c.state >= 0) manager.getStateMachine().clearState(c.state);
  }
  // One signal for three attempts: a save refused in a fight or in the tunnel does not even
  // produce the save's bytes.
  ASSERT_EQ(saves.count(), 1u);
  EXPECT_FALSE(lastSave.empty());
  EXPECT_EQ(OrvantaTest::readFile(slotFile(4)), lastSave) << "the world's save as it stands";
}

TEST_F(GameManagerTest, AFailedSlotWriteKeepsThePreviousSaveAndIsLogged) {
  GameManager& manager = create(GameMode::NewGame, 1);
  untilGenerated(manager);
  // The slot holds a known previous save. Its bytes must survive a failed write.
  OrvantaTest::writeFile(slotFile(1), "save:previous");
  // A folder where the temporary file would go makes every write fail.
  std::filesystem::create_directory(slotFile(1) + ".partial");
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(OrvantaTest::readFile(slotFile(1)), "save:previous");
  EXPECT_TRUE(logged("Could not save the game into saveslot1.sav"));

  // No slot, or nothing to write: no file and no complaint.
  mLog.clear();
  // A size of 0 writes nothing and logs nothing.
  manager.writeSaveSlot(reinterpret_cast<const std::uint8_t*>("x"), 0);
  EXPECT_TRUE(mLog.empty());
}

TEST_F(GameManagerTest, ASlotlessGameWritesNothing) {
  GameManager& manager = create(GameMode::NewGame, -1);
  untilGenerated(manager);
  // A game without a slot still produces its save, as the one signal shows. The storage folder
  // stays empty, so no file is written.
  OrvantaTest::SignalRecorder<const std::uint8_t*, std::size_t> saves(world().mGameSavedSignal);
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(saves.count(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(SteamRemoteStorage()->GetFolder()));
}

// ---- the end ----

TEST_F(GameManagerTest, ShutDownEmptiesTheScreensAndTheWorldEvenDuringAGeneration) {
  GameManager& running_ = running();
  EXPECT_NE(UISync::mRegistry.game.states, nullptr);
  // Shutdown empties the world and the registered screens, the game time and the states, while the
  // manager object itself still exists.
  running_.shutdown();
  EXPECT_EQ(running_.getWorld(), nullptr);
  EXPECT_EQ(UISync::mRegistry[UISyncType::GameTime], nullptr);
  EXPECT_EQ(UISync::mRegistry.game.states, nullptr);
  GameManager::DestroyGameManager();

  HeldWorkers workers;
  create();
  VisionRunFrame();
  VisionRunFrame();
  // The worker is released from another thread after 20 ms. The destroy on this thread must block
  // until then instead of freeing the world under the worker.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    workers.release();
  });
  GameManager::DestroyGameManager();  // waits for the worker before the world goes
  // Joined before the checks, so the release has happened whatever the timing was.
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
  // The raw key code is sent through the input manager as a real key press would be.
  ASSERT_TRUE(VInputEvent::Parse("key-down 110", down, error)) << error;
  VInputManager::Apply(down);
  frames(1);
  ASSERT_TRUE(std::filesystem::exists(file));
  // The report starts with its game-time line, the first line format() writes.
  EXPECT_EQ(OrvantaTest::readFile(file).rfind("Gametime: ", 0), 0u);
  std::filesystem::remove(file);
  // Frames with the key still held write no second report; only a new press does.
  frames(3);  // still held
  EXPECT_FALSE(std::filesystem::exists(file));
  VInputEvent up;
  ASSERT_TRUE(VInputEvent::Parse("key-up 110", up, error)) << error;
  VInputManager::Apply(up);
  frames(1);
  // Released and pressed again, the key writes the report once more.
  VInputManager::Apply(down);
  frames(1);
  EXPECT_TRUE(std::filesystem::exists(file));
  VInputManager::Apply(up);
  std::filesystem::remove(file);
}

// Fills every part of the report by hand, so the layout can be compared as one string.
TEST(WorldReportTest, TheDumpLaysOutPlanetsTraitsGoodsAndTraders) {
  WorldReport report;
  // 1.5 is printed with six decimals, as "1.500000".
  report.gameTime = 1.5;
  report.ringPlanets[0] = 1;
  report.ringPlanets[1] = 2;
  report.ringPlanets[2] = 3;
  report.planetBlocks = {"planet A\n"};
  report.traits = {{"Ocean", 2, 1}};
  report.goods = {{"Water", 120.0f, 1, 2, 3}};
  // An inactive trader prints only its header and "INACTIVE!", and its empty block is not printed.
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

// ---- a long game's finance log through the slot ----

constexpr int LongGameSlot = 3;

// Every answer the finance screen and the achievements take from the log, and its rows.
struct FinanceAnswers {
  // The defaulted == compares every float exactly. A continued log must give bit-identical
  // answers, not merely close ones.
  std::vector<float> sums;
  std::vector<std::tuple<double, double, int>> rows;
  bool operator==(const FinanceAnswers&) const = default;
};

FinanceAnswers AnswersOf(Statistics& log) {
  FinanceAnswers answers;
  // The periods include an empty one (49 to 49), a reversed one (30 to 10) and the whole game. The
  // reversed and empty cases must also come out the same after a continue.
  const double periods[][2] = {{0, 1}, {0, 50}, {10.5, 20.25}, {49, 49}, {30, 10}, {0, Statistics::WholeGameTo}};
  // Types 0 to 6, the start capital and all types together. With six periods and two sums each,
  // that is 6 × 9 × 2 = 108 sums.
  const int types[] = {0, 1, 2, 3, 4, 5, 6, TransactionType::StartCapital, TransactionType::AllTypes};
  for (const auto& period : periods)
    for (int type : types) {
      answers.sums.push_back(log.getIncome(period[0], period[1], type));
      answers.sums.push_back(log.getExpenses(period[0], period[1], type));
    }
  // Five balances, from the first day to far past the log's end, then the highest and lowest
  // balance: 115 sums in all.
  for (double time : {0.0, 0.5, 7.25, 33.0, 1000.0}) answers.sums.push_back(log.getBalanceUntil(time));
  answers.sums.push_back(log.getMaximumBalance());
  answers.sums.push_back(log.getMinimumBalance());
  sqlite3_stmt* rows = log.rowsStatement();
  // The log's own statement is reset before binding and after stepping, so the log can use it
  // again afterwards.
  sqlite3_reset(rows);
  sqlite3_bind_double(rows, 1, Statistics::WholeGameFrom);
  sqlite3_bind_double(rows, 2, Statistics::WholeGameTo);
  while (sqlite3_step(rows) == SQLITE_ROW)
    answers.rows.emplace_back(sqlite3_column_double(rows, 0), sqlite3_column_double(rows, 1), sqlite3_column_int(rows, 2));
  sqlite3_reset(rows);
  return answers;
}

OrvantaPB::Game SavedGame(const std::string& file) {
  OrvantaPB::Game game;
  // A file that does not parse only fails the expectation; an empty message is returned then.
  EXPECT_TRUE(game.ParseFromString(OrvantaTest::readFile(file)));
  return game;
}

// Thousands of money changes over fifty days: several to a game time, every reason, the balance
// falling for the first half and rising after, so the lowest balance lies inside the log.
void PlayLongGame(GameWorld& world, FinanceAnswers& answers) {
  // 20000 changes. Dividing i by 3 as integers gives three changes to each game time: the first
  // three fall on day 1.0, and the last on 1 + 6666 × 0.0075 = 50.995.
  constexpr int Changes = 20000;
  for (int i = 0; i < Changes; ++i) {
    world.mClock.setGameTime(1.0 + (i / 3) * 0.0075);
    // Amounts run from 40 to 939: i = 0 gives 40, and i = 1 gives 40 + 37 = 77.
    const float size = static_cast<float>(40 + (i * 37) % 900);
    // In the first half one change in three is income, in the second two in three. The balance
    // therefore falls and then rises, and its lowest point lies in the middle of the log.
    const bool income = i < Changes / 2 ? i % 3 == 0 : i % 3 != 0;
    // i % 7 cycles through types 0 to 6, so every one of them has rows.
    world.mPlayer.addMoney(income ? size : -size, static_cast<TransactionType::Enum>(i % 7));
  }
  answers = AnswersOf(world.mStatistics);
}

TEST_F(GameManagerTest, ALongGamesFinanceLogContinuesWithItsRowsAndEveryAnswer) {
  FinanceAnswers saved;
  saveChangedGame(LongGameSlot, [&](GameWorld& world) { PlayLongGame(world, saved); }, GameMode::NewGame);
  // 20001 rows: the 20000 changes plus one row the game held before them.
  ASSERT_EQ(saved.rows.size(), 20001u);
  const std::string savedImage = SavedGame(slotFile(LongGameSlot)).statistics().database_image();

  GameWorld& game = continued(LongGameSlot);
  // Every one of the 115 sums and all the rows must match what the log gave before the save.
  EXPECT_EQ(AnswersOf(game.mStatistics), saved);
  // Saved again without play, the log is the one that was continued, byte for byte.
  GameManager::TryToSaveContinueFile();
  // Saved again without play, the log's image is the same byte for byte as the continued one.
  EXPECT_EQ(SavedGame(slotFile(LongGameSlot)).statistics().database_image(), savedImage);

  // The log goes on from its last row: a new lowest balance, and the totals carried on.
  const double end = game.getGameTime();
  const float balance = game.mStatistics.getBalanceUntil(end);
  const float lowest = game.mStatistics.getMinimumBalance();
  const float expenses = game.mStatistics.getExpenses(0, end + 1, TransactionType::Ship);
  // The expense is the gap to the lowest balance plus 5000. With a balance of 30000 and a lowest
  // of 12000 it is -23000, which leaves 7000 = 12000 - 5000.
  game.mPlayer.addMoney(-(balance - lowest) - 5000.0f, TransactionType::Ship);
  EXPECT_FLOAT_EQ(game.mStatistics.getBalanceUntil(end + 1), lowest - 5000.0f);
  EXPECT_FLOAT_EQ(game.mStatistics.getMinimumBalance(), lowest - 5000.0f);
  // The ship expenses grow by the same negative amount, so the totals carry on from the log's last
  // row.
  EXPECT_FLOAT_EQ(game.mStatistics.getExpenses(0, end + 1, TransactionType::Ship), expenses - (balance - lowest) - 5000.0f);
}

// A slot written before the log kept its running totals: three columns, no indexes, one row dated
// before the one written ahead of it.
TEST_F(GameManagerTest, ASlotSavedBeforeTheRunningTotalsContinuesAndIsSavedInTodaysForm) {
  // The slot's finance log is replaced by three columns without indexes. The last row, at day 1,
  // comes after a row dated 2.
  saveChangedGame(LongGameSlot, [](GameWorld&) {}, GameMode::NewGame);
  OrvantaTest::writeFile(slotFile(LongGameSlot),
                         WithFinanceLog(OrvantaTest::readFile(slotFile(LongGameSlot)),
                                        "CREATE TABLE Transactions (GameTime FLOAT, Amount FLOAT, Type TINYINT);"
                                        "INSERT INTO Transactions VALUES (0, 20000, 126), (1.5, -300, 3), (2, 700, 0), "
                                        "(2, -50, 1), (1, 50, 0);"));

  // Balances by day: 20000 at 0, 20050 at 1, 19750 at 1.5, 20400 at 2.
  const auto expectOldRows = [](Statistics& log) {
    // Up to 1.9 the balance is 20000 + 50 - 300 = 19750. The late-inserted row at day 1 counts by
    // its date.
    EXPECT_FLOAT_EQ(log.getBalanceUntil(1.9), 19750.0f);
    EXPECT_FLOAT_EQ(log.getIncome(0, 5, TransactionType::Trade), 750.0f);
    // Expenses are returned as negative sums: -300 + -50 = -350.
    EXPECT_FLOAT_EQ(log.getExpenses(0, 5, TransactionType::AllTypes), -350.0f);
    // From 1.2 to 2 only the 700 of day 2 counts. The bound at 2 is included, and the 50 of day 1
    // falls outside.
    EXPECT_FLOAT_EQ(log.getIncome(1.2, 2, TransactionType::AllTypes), 700.0f);
    // The highest balance is 19750 + 700 - 50 = 20400 on day 2; the lowest is 19750 on day 1.5.
    EXPECT_FLOAT_EQ(log.getMaximumBalance(), 20400.0f);
    EXPECT_FLOAT_EQ(log.getMinimumBalance(), 19750.0f);
  };
  {
    SCOPED_TRACE("continued from the old slot");
    expectOldRows(continued(LongGameSlot).mStatistics);
  }
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();

  Quill::QuillBase::QuillSQLiteDatabase written;
  const std::string image = SavedGame(slotFile(LongGameSlot)).statistics().database_image();
  ASSERT_TRUE(written.createEmptyDatabaseToMemory(image.data(), image.size()));
  // Counts the Balance column in the re-saved table, so the test reads the format the next save
  // wrote.
  sqlite3_stmt* columns = written.prepareStatement("SELECT COUNT(*) FROM pragma_table_info('Transactions') WHERE name = 'Balance'");
  ASSERT_NE(columns, nullptr);
  ASSERT_EQ(sqlite3_step(columns), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(columns, 0), 1) << "the next save keeps the running totals with the rows";
  sqlite3_finalize(columns);
  {
    SCOPED_TRACE("continued from its next save");
    // The re-saved slot must give the same answers as the old one it came from.
    expectOldRows(continued(LongGameSlot).mStatistics);
  }
}

// ---- a jump and the save ----

// The jump gives the world the destination's coordinate at once, while the ship still orbits the
// cataport of the system it leaves.
TEST_F(GameManagerTest, AQuitWhileTheShipLeavesTheCataportContinuesInTheSystemItLeft) {
  GameManager& manager = running(GameMode::NewCampaignGame, 4);
  GameWorld& w = world();
  answerPopups();
  // Docking at the cataport plus one frame produces the save this test later expects to find
  // unchanged.
  w.mPlayerShip.enterOrbit(w.mPlanetaryObjects[0]);
  frames(1);
  const std::string docked = OrvantaTest::readFile(slotFile(4));
  ASSERT_FALSE(docked.empty()) << "the docking at the cataport was saved";
  const Quill::FarlaneBase::SolarSystemCoordinate left = w.mCurrentSolarSystem, destination{0, 0, 1};
  const std::size_t planets = w.mActiveSolarSystem.getPlanetCount();
  // The departure goes to the named system at 0, 0, 1. After eight frames it is still in phase 4,
  // with the animation playing.
  manager.departToSolarSystem(*w.getSolarSystemName(0, 0, 1), destination);
  frames(8);
  ASSERT_EQ(manager.getLoadPhase(), 4) << "the departure animation plays";
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  // A save attempted between the systems left the slot as it was after the docking.
  EXPECT_EQ(OrvantaTest::readFile(slotFile(4)), docked) << "nothing was saved between the systems";

  GameWorld& again = continued(4);
  // The continue is back in the system left, with its planet count, orbiting its cataport and in
  // the docked-at-cataport state.
  EXPECT_EQ(again.mCurrentSolarSystem, left);
  EXPECT_EQ(again.mActiveSolarSystem.getPlanetCount(), planets);
  EXPECT_EQ(again.mPlayerShip.getOrbitedPlanet(), again.mPlanetaryObjects[0]);
  EXPECT_TRUE(GameManager::GlobalManager().getStateMachine().isSet(GameState::PlayerShipDockedAtCataport));
  EXPECT_FALSE(logged("saved planets")) << "every saved planet found its own";
}

// What one game leaves behind must not reach the next one the same program plays: the slot
// continued after a game was left from the pause menu (the menu's main-menu button saves and
// ends it) plays as the first Continue of the slot did. Days docked at the cataport and the jump
// from there are the measure: the boards refresh on their days, the departure animation runs on
// the engine's clock, the tunnel on the game's.
TEST_F(GameManagerTest, AGameLeftFromThePauseMenuLeavesNothingToTheNextContinue) {
  constexpr int Slot = 4;
  saveChangedGame(Slot, [](GameWorld& w) { w.mPlayerShip.enterOrbit(w.mPlanetaryObjects[0]); });
  struct Jump {
    std::vector<std::int32_t> offers;
    int departureFrames = 0;
    double tunnelDays = 0.0;
    float clockSpeed = 0.0f;
  };
  // Measures one jump from the cataport: the clock speed on arrival at the running game, the offer
  // counts after 13 days, the frames of the departure, and the days of the tunnel.
  const auto jumpFromTheCataport = [this] {
    GameManager& manager = GameManager::GlobalManager();
    GameWorld& w = world();
    Jump jump;
    jump.clockSpeed = w.mClock.mSpeed;
    // Days enough for every board to refresh twice.
    manager.setTimeSpeed(1, true);
    const double docked = w.getGameTime();
    while (w.getGameTime() < docked + 13.0 && manager.getLoadPhase() == 7) frames(1);
    for (Quill::FarlaneBase::PlanetaryObject* planet : w.mPlanetaryObjects)
      if (planet && !planet->isCataport()) jump.offers.push_back(planet->getBulletinBoard().getOfferCount());
    manager.departToSolarSystem(*w.getSolarSystemName(0, 0, 1), {0, 0, 1});
    const double left = w.getGameTime();
    for (; jump.departureFrames < 1000 && manager.getLoadPhase() == 4; ++jump.departureFrames) frames(1);
    for (int i = 0; i < 5000 && manager.getLoadPhase() == 5; ++i) frames(1);
    jump.tunnelDays = w.getGameTime() - left;
    return jump;
  };
  // The game's own saves (the arrival's among them) go into the slot: each Continue starts from
  // the same save.
  const std::string saved = OrvantaTest::readFile(slotFile(Slot));
  continued(Slot);
  const Jump first = jumpFromTheCataport();
  ASSERT_EQ(GameManager::GlobalManager().getLoadPhase(), 6) << "the first Continue arrived";
  EXPECT_NEAR(first.tunnelDays, GameManager::HyperTunnelDays, 0.05);
  GameManager::DestroyGameManager();

  // The second game is left from the pause menu with speed-up on. Its save and its end are what
  // the third run must not inherit.
  OrvantaTest::writeFile(slotFile(Slot), saved);
  continued(Slot);
  GameManager::GlobalManager().setTimeSpeed(1, true);
  mMovie->ExternalCall("PauseMenuButtonPressed");
  ASSERT_TRUE(GameManager::GlobalManager().isPaused());
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();

  OrvantaTest::writeFile(slotFile(Slot), saved);
  continued(Slot);
  const Jump again = jumpFromTheCataport();
  EXPECT_EQ(GameManager::GlobalManager().getLoadPhase(), 6) << "arrived";
  // The same clock speed, offers, departure frames and tunnel length show that nothing from the
  // paused game reached the next continue.
  EXPECT_EQ(again.clockSpeed, first.clockSpeed);
  EXPECT_EQ(again.offers, first.offers) << "the boards refresh as they did";
  EXPECT_EQ(again.departureFrames, first.departureFrames) << "the departure plays as long";
  EXPECT_NEAR(again.tunnelDays, first.tunnelDays, 0.01) << "the tunnel lasts as long";
}

// Such a slot as an earlier version wrote it: docked at the cataport of the system left, with the
// destination's coordinate; its planets' markets and bans marked.
TEST_F(GameManagerTest, ASlotSavedDuringAJumpContinuesInTheDestinationAsOnArrival) {
  constexpr int Slot = 5;
  constexpr std::uint32_t MarkedStock = 7777;
  saveChangedGame(Slot, [](GameWorld& w) { w.mPlayerShip.enterOrbit(w.mPlanetaryObjects[0]); });
  OrvantaPB::Game game = SavedGame(slotFile(Slot));
  const Quill::FarlaneBase::SolarSystemCoordinate destination{0, 0, 1};
  // The destination's coordinate is written into a save that still docks at the cataport of the
  // system left.
  game.mutable_active_solar_system()->mutable_coordinate()->set_system_index(destination.systemIndex);
  for (OrvantaPB::Planet& planet : *game.mutable_active_solar_system()->mutable_planets()) {
    // The 30-day bans and the stock of 7777 mark what belongs to the system left. None of it may
    // survive the continue.
    planet.set_player_ban_time(30.0);
    if (planet.has_trading_station())
      for (std::uint32_t& stock : *planet.mutable_trading_station()->mutable_stock()) stock = MarkedStock;
  }
  OrvantaTest::writeFile(slotFile(Slot), game.SerializeAsString());

  GameWorld& w = continued(Slot);
  EXPECT_EQ(w.mCurrentSolarSystem, destination);
  EXPECT_TRUE(logged("it starts as on arrival"));
  for (std::size_t n = 0; n < w.mActiveSolarSystem.getPlanetCount(); ++n) {
    SCOPED_TRACE(n);
    Quill::FarlaneBase::PlanetaryObject* planet = w.mActiveSolarSystem.getPlanet(n);
    // A ban between 0 and 31 days would be the marked one of 30 days.
    EXPECT_FALSE(planet->getRemainingBan() > 0.0 && planet->getRemainingBan() < 31.0) << "no ban of the system left";
    if (Quill::FarlaneBase::TradingStation* station = planet->tradingStation()) {
      EXPECT_NE(station->getStock(0), static_cast<float>(MarkedStock)) << "no market of the system left";
    }
  }
  EXPECT_EQ(w.mPlayerShip.getOrbitedPlanet(), w.mPlanetaryObjects[0]) << "at the destination's cataport";
  EXPECT_TRUE(w.mPlanetaryObjects[0]->isCataport());
  std::size_t traders = 0;
  // Counts traders that are not inactive. The destination's economy is running on arrival.
  for (std::size_t t = 0; t < Quill::FarlaneBase::EconomySimulation::TraderCount; ++t)
    if (w.mEconomy.trader(t).state() != Quill::FarlaneBase::Trader::State::Inactive) ++traders;
  EXPECT_GT(traders, 0u) << "the destination's traders fly";
}

// One more phase of a saved course: `days` of a radial acceleration.
void AddPhase(OrvantaPB::Trajectory& course, float days, float radial) {
  OrvantaPB::ManouverPhase* phase = course.add_phases();
  // The push lies along x, with y at zero; the duration is in days.
  phase->mutable_acceleration()->set_x(radial);
  phase->mutable_acceleration()->set_y(0.0f);
  phase->set_duration(days);
}

// A course whose flight takes the ship farther out than a save of it is allowed, at its end or only
// on the way there, is refused by the load with its reason, whoever flies it: the game it started
// could never be saved again (every leave logged that its load would refuse it). The same slot's
// own course loads, flies on and is saved.
TEST_F(GameManagerTest, ASlotWhoseCourseFliesOutOfRangeIsRefusedAndASoundOneFliesOn) {
  constexpr int Slot = 4;
  saveChangedGame(Slot, [](GameWorld& w) { undockFor(w, 1); }, GameMode::NewGame);
  const std::string sound = OrvantaTest::readFile(slotFile(Slot));
  const OrvantaPB::Game original = SavedGame(slotFile(Slot));
  ASSERT_GT(original.player().ship().trajectory().phases_size(), 0) << "saved on the way";
  ASSERT_GT(original.economy_simulation().traders_size(), 0);
  // A day's push of Push covers half of it and leaves a speed of Push per day. The coast day then
  // adds a full Push: 4.95e9 + 9.9e9 = 14.85e9.
  constexpr float Push = 9.9e9f;  // inside the bound of any saved number
  // Out: a day's push, a day's coast (14.85e9 out) and a day's braking.
  const auto flownOut = [](OrvantaPB::Trajectory& course) {
    course.clear_phases();
    AddPhase(course, 1.0f, Push);
    AddPhase(course, 1.0f, 0.0f);
    AddPhase(course, 1.0f, -Push);
  };
  const struct Case {
    const char* name;
    std::function<void(OrvantaPB::Game&)> edit;
    const char* reason;
  } cases[] = {
      {"the player's course ends out of range",
       [&](OrvantaPB::Game& g) { flownOut(*g.mutable_player()->mutable_ship()->mutable_trajectory()); },
       "the save is refused: ship: trajectory position 1.48"},
      {"the player's course only passes out of range",
       [](OrvantaPB::Game& g) {
         // Out 10.9e9 while braking, back near the start, at rest, at the end.
         OrvantaPB::Trajectory& course = *g.mutable_player()->mutable_ship()->mutable_trajectory();
         // Push 1 day to 4.95e9, coast 0.1 to 5.94e9, then brake for 2 days: the first day peaks
         // at 10.89e9, and the second returns to 5.94e9 at -9.9e9 per day. The last push brings
         // the ship to rest at 0.99e9.
         course.clear_phases();
         AddPhase(course, 1.0f, Push);
         AddPhase(course, 0.1f, 0.0f);
         AddPhase(course, 2.0f, -Push);
         AddPhase(course, 1.0f, Push);
       },
       "the save is refused: ship: trajectory position 1.08"},
      {"the player's course in the older record",
       [](OrvantaPB::Game& g) {
         OrvantaPB::Trajectory& course = *g.mutable_player()->mutable_ship()->mutable_trajectory();
         course.clear_phases();
         // The same out-of-range flight written in the record's separate radial and angular
         // fields, with no phases.
         course.set_radial_duration_1(1.0f);
         course.set_radial_duration_2(1.0f);
         course.set_radial_acceleration_1(Push);
         course.set_radial_acceleration_2(Push);
         course.set_angular_duration_1(1.0f);
         course.set_angular_duration_2(1.0f);
         course.set_angular_acceleration_1(0.0f);
         course.set_angular_acceleration_2(0.0f);
       },
       "the save is refused: ship: trajectory position 1.98"},
      {"a trader's course",
       [&](OrvantaPB::Game& g) {
         flownOut(*g.mutable_economy_simulation()->mutable_traders(0)->mutable_ship()->mutable_trajectory());
       },
       "the save is refused: trader ship: trajectory position 1.48"},
      {"a pirate's course",
       [&](OrvantaPB::Game& g) {
         // The pirate manager gets a random record copied from the player's when it has none. The
         // pirate's course is then what the load judges.
         if (!g.pirate_manager().has_random()) *g.mutable_pirate_manager()->mutable_random() = g.player().random();
         OrvantaPB::Pirate* pirate = g.mutable_pirate_manager()->add_pirates();
         *pirate->mutable_ship() = g.economy_simulation().traders(0).ship();
         pirate->set_state(0);
         pirate->set_seed(5);
         flownOut(*pirate->mutable_ship()->mutable_trajectory());
       },
       "the save is refused: pirate ship: trajectory position 1.48"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits a fresh copy of the original save, so the edits never add up.
    OrvantaPB::Game game = original;
    c.edit(game);
    OrvantaTest::writeFile(slotFile(Slot), game.SerializeAsString());
    mLog.clear();
    GameManager& manager = create(GameMode::LoadGame, Slot);
    untilGenerated(manager);
    frames(3);
    EXPECT_EQ(manager.getLoadPhase(), GameManager::RefusedPhase);
    EXPECT_EQ(manager.getWorld(), nullptr);
    // On failure the last log line is printed, to show which refusal came instead.
    EXPECT_TRUE(logged(c.reason)) << (mLog.empty() ? "" : mLog.back());
    EXPECT_TRUE(logged("Save slot " + std::to_string(Slot) + " is refused"));
    GameManager::DestroyGameManager();
  }

  // The slot goes back to the sound save, which is still on its course to planet 1.
  OrvantaTest::writeFile(slotFile(Slot), sound);
  GameWorld& w = continued(Slot);
  ASSERT_FALSE(w.mPlayerShip.getOrbitedPlanet()) << "still on the way";
  GameManager::GlobalManager().setTimeSpeed(1, true);
  const double start = gameTime();
  // At least a day of flight at speed-up, capped at 3000 frames. The save afterwards is written
  // and logs no refusal.
  for (int i = 0; i < 3000 && gameTime() < start + 1.0; ++i) frames(1);
  ASSERT_GE(gameTime(), start + 1.0);
  mLog.clear();
  std::filesystem::remove(slotFile(Slot));
  GameManager::TryToSaveContinueFile();
  EXPECT_TRUE(std::filesystem::exists(slotFile(Slot)));
  EXPECT_FALSE(logged("its load would refuse it"));
}

// The load takes stocks up to its limit, more than any station holds; the traders plan their
// routes on what the stations hold, and every later save is written.
TEST_F(GameManagerTest, ASlotWhoseStationsHoldMoreThanTheyTakePlaysOnAndIsSavedAgain) {
  constexpr int Slot = 3;
  saveChangedGame(Slot, [](GameWorld&) {});
  OrvantaPB::Game game = SavedGame(slotFile(Slot));
  for (OrvantaPB::Planet& planet : *game.mutable_active_solar_system()->mutable_planets())
    if (planet.has_trading_station())
      for (std::uint32_t& stock : *planet.mutable_trading_station()->mutable_stock()) stock = 250000;
  OrvantaTest::writeFile(slotFile(Slot), game.SerializeAsString());

  GameManager& manager = running(GameMode::LoadGame, Slot);
  GameWorld& w = world();
  for (std::size_t s = 0; s < w.mEconomy.stationCount(); ++s)
    for (std::int32_t good = 0; good < Quill::FarlaneBase::kGoodCount; ++good)
      EXPECT_LE(w.mEconomy.station(s).station.getStock(good),
                static_cast<float>(w.mEconomy.station(s).station.getMaxStock(good)));
  manager.setTimeSpeed(1, false);
  const double start = gameTime();
  // Two days with speed-up on, capped at 2000 frames. After them the save must still be written
  // without a refusal.
  for (int i = 0; i < 2000 && gameTime() < start + 2.0; ++i) frames(1);
  ASSERT_GE(gameTime(), start + 2.0) << "the traders planned the routes of two days";
  std::filesystem::remove(slotFile(Slot));
  GameManager::TryToSaveContinueFile();
  EXPECT_TRUE(std::filesystem::exists(slotFile(Slot)));
  EXPECT_FALSE(logged("its load would refuse it"));
}

}  // namespace
