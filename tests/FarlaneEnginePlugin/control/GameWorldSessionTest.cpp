// A game in the real world: a new game starts, runs, saves into its slot, and a
// second game loads that slot back to the same save.
#include "control/GameWorldSession.h"
#include "host/UISync.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"

#include "support/ComparableSave.h"
#include "support/RunningGame.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;

using GameWorldSessionTest = OrvantaTest::RunningGame;

// Starts a campaign in slot 3, saves it and destroys the manager, then loads slot 3 into a fresh
// manager and saves again; ComparableSave must find the two saves equal.
TEST_F(GameWorldSessionTest, ANewGameRunsSavesAndLoadsBackIntoTheSameSave) {
  GameManager& manager = running(GameMode::NewCampaignGame, 3);
  ASSERT_EQ(manager.getLoadPhase(), 7);
  // getWorld returns a base pointer, so the dynamic_cast checks that the running game is a
  // GameWorldSession before its world is used.
  auto* session = dynamic_cast<GameWorldSession*>(manager.getWorld());
  ASSERT_NE(session, nullptr);
  Quill::FarlaneBase::GameWorld& world = session->world();
  EXPECT_EQ(world.mGameSeed, GameManager::CampaignSeed);
  EXPECT_FLOAT_EQ(world.mPlayer.getMoney(), 20000.0f);
  EXPECT_EQ(world.mPlayerShip.getMovementState(), 0);
  // Ten frames must move the clock forward, which shows the new game does not start paused.
  const double before = world.getGameTime();
  frames(10);
  EXPECT_GT(world.getGameTime(), before);

  GameManager::TryToSaveContinueFile();
  const std::string first = OrvantaTest::readFile(slotFile(3));
  ASSERT_FALSE(first.empty());
  // The first manager is destroyed before create builds the one that loads the slot.
  GameManager::DestroyGameManager();

  GameManager& loaded = create(GameMode::LoadGame, 3);
  untilGenerated(loaded);
  // The log line shows that the loaded game generated its solar system.
  EXPECT_TRUE(logged("SolarSystemGenerationTask finished!"));
  auto* again = dynamic_cast<GameWorldSession*>(loaded.getWorld());
  ASSERT_NE(again, nullptr);
  // After loading, the world must be idle and keep no save of its own.
  EXPECT_FALSE(again->world().isBusy());
  EXPECT_EQ(again->world().keptSave(), nullptr);
  // Removing the slot first means the next read can only see the new save, not the file left by
  // the first game.
  std::filesystem::remove(slotFile(3));
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(OrvantaTest::ComparableSave(OrvantaTest::readFile(slotFile(3))), OrvantaTest::ComparableSave(first));
}

TEST_F(GameWorldSessionTest, AVoyageUndocksFliesToAPlanetDocksAndCrossesToAnotherSystem) {
  GameManager& manager = running(GameMode::NewCampaignGame, 2);
  auto& world = dynamic_cast<GameWorldSession*>(manager.getWorld())->world();
  auto& states = manager.getStateMachine();
  // The ship starts at planet index 3, so at least four planetary objects must exist.
  ASSERT_GT(world.mPlanetaryObjects.size(), 3u);
  EXPECT_EQ(world.mPlayerShip.getOrbitedPlanet(), world.mPlanetaryObjects[3]);
  EXPECT_TRUE(states.isSet(GameState::PlayerShipDocked));
  // The situation factor follows the ship: 0.01 docked at the start, 1.0 in flight, 0.02 docked at
  // the target.
  EXPECT_FLOAT_EQ(manager.getSituationFactor(), 0.01f);

  // Undocking: flight speed, and the world's autosave writes the slot.
  Quill::FarlaneBase::PlanetaryObject* target = world.mPlanetaryObjects[1];
  world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(target, 1.0f, 0.0f));
  EXPECT_TRUE(states.isSet(GameState::PlayerShipFlying));
  EXPECT_FLOAT_EQ(manager.getSituationFactor(), 1.0f);
  ASSERT_TRUE(std::filesystem::exists(slotFile(2)));
  // Undocking already wrote the slot, so this copy is the reference that docking must change.
  const std::string undockedSave = OrvantaTest::readFile(slotFile(2));

  manager.setTimeSpeed(1, true);
  // The 20000-frame cap makes a flight that never ends fail the next assertion instead of hanging
  // the test.
  for (int i = 0; i < 20000 && world.mPlayerShip.getMovementState() != 0; ++i) frames(1);
  ASSERT_EQ(world.mPlayerShip.getMovementState(), 0);
  EXPECT_EQ(world.mPlayerShip.getOrbitedPlanet(), target);
  EXPECT_FLOAT_EQ(manager.getSituationFactor(), 0.02f);
  EXPECT_EQ(manager.getSpeedUpMode(), 0);
  const std::string dockedSave = OrvantaTest::readFile(slotFile(2));
  EXPECT_NE(dockedSave, undockedSave);

  // Through the hyper tunnel to the sector's second system.
  const Quill::FarlaneBase::SolarSystemRecord* next = world.getSolarSystemName(0, 0, 1);
  ASSERT_NE(next, nullptr);
  const double departure = world.getGameTime();
  manager.departToSolarSystem(*next, {0, 0, 1});
  bool sawTunnel = false;
  // The tunnel state is polled every frame because it is cleared again on arrival, when the load
  // phase returns to 7.
  for (int i = 0; i < 20000 && manager.getLoadPhase() != 7; ++i) {
    frames(1);
    sawTunnel = sawTunnel || states.isSet(GameState::PlayerShipHyperTunnel);
  }
  EXPECT_TRUE(sawTunnel);
  ASSERT_EQ(manager.getLoadPhase(), 7);
  EXPECT_EQ(world.mCurrentSolarSystem, (Quill::FarlaneBase::SolarSystemCoordinate{0, 0, 1}));
  // The crossing itself takes at least 2.0 units of game time.
  EXPECT_GE(world.getGameTime(), departure + 2.0);
  ASSERT_FALSE(world.mPlanetaryObjects.empty());
  EXPECT_EQ(world.mPlayerShip.getOrbitedPlanet(), world.mPlanetaryObjects[0]);
  EXPECT_FALSE(states.isSet(GameState::PlayerShipHyperTunnel));
  // Saving is allowed again at the arrival.
  std::filesystem::remove(slotFile(2));
  GameManager::TryToSaveContinueFile();
  OrvantaPB::Game save;
  ASSERT_TRUE(save.ParseFromString(OrvantaTest::readFile(slotFile(2))));
  EXPECT_GE(save.game_time(), departure + 2.0);
}

// Each fixed-seed mode is started twice in slot 0 and saved after five frames; with game_id
// cleared, both saves must serialize to the same bytes.
TEST_F(GameWorldSessionTest, TwoStartsOfAFixedSeedModeGiveTheSameSaveButTheGameId) {
  for (GameMode::Enum mode : {GameMode::NewCampaignGame, GameMode::NewEpicQuestGame}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::string saves[2];
    for (std::string& save : saves) {
      running(mode, 0);
      frames(5);
      GameManager::TryToSaveContinueFile();
      save = OrvantaTest::readFile(slotFile(0));
      ASSERT_FALSE(save.empty());
      // Destroying the manager lets the next running() start a clean game.
      GameManager::DestroyGameManager();
    }
    // The game id is the only value taken from the calendar.
    OrvantaPB::Game games[2];
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(games[i].ParseFromString(saves[i]));
      EXPECT_TRUE(games[i].has_game_id());
      // has_game_id shows the field is written; clearing it leaves the id out of the byte
      // comparison.
      games[i].clear_game_id();
    }
    EXPECT_EQ(games[0].SerializeAsString(), games[1].SerializeAsString());
  }
}

}  // namespace

namespace {

// The merchant screen of a running game opens on the station the ship starts docked at and sends
// that station's market.
TEST_F(GameWorldSessionTest, TheMerchantScreenOpensOnTheStartStationsMarket) {
  GameManager& manager = running(GameMode::NewCampaignGame, 4);
  // The economy screen's link must exist, or entering Trade has no screen to send the market to.
  ASSERT_NE(UISync::mRegistry[UISyncType::Economy], nullptr);
  Quill::FarlaneBase::GameWorld& world = dynamic_cast<GameWorldSession&>(*manager.getWorld()).world();
  // Null here would mean the ship does not start orbiting a trading station.
  Quill::FarlaneBase::TradingStation* station = world.orbitedTradingStation();
  ASSERT_NE(station, nullptr);

  // Clearing the recorded invokes means only calls made after entering Trade are searched.
  mMovie->ClearInvokes();
  manager.getStateMachine().setState(GameState::Trade);
  manager.getStateMachine().commit();
  // One frame runs after the committed state change so the screen can send its data.
  frames(1);
  const VScaleformValue* stock = nullptr;
  for (const auto& invoke : mMovie->GetInvokes())
    if (invoke.path == "_root.guiManager.setMerchantData_PlanetStock" && !invoke.args.empty()) stock = &invoke.args[0];
  ASSERT_NE(stock, nullptr);
  EXPECT_GT(stock->GetArraySize(), 0u);
  std::filesystem::remove(slotFile(4));
}

}  // namespace
