// Pursuits of other ships in a running campaign game, played through the launcher's system manager
// as a player plays them: a click on a ship's marker on the solar map, the travel panel's start
// button, the fast speed. A trader the panel says can be intercepted is reached in the time it
// promised and its fight starts; the panel then refuses a second pursuit of it. A roaming pirate
// flown at is met by the time the flight arrives, also when it turns to pursue the ship itself. A
// pursuit a pirate interrupts goes on after the fight, and a pursuit goes on after a Continue. A
// quest whose ship the player reaches hears of it.
#include "framework/GameState.h"
#include "host/UISync.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/Trader.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/Quest.h"
#include "simulation/world/QuestScriptDatabase.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "support/MenuStartedGame.h"

#include "Platform/engine/Input.h"
#include "Platform/engine/MeshDrawing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

namespace Base = Quill::FarlaneBase;

constexpr int PursuitSlot = 1;
constexpr int AlreadyPursuingText = 3604;
// Longer than any of these pursuits may take.
constexpr double ChaseLimitDays = 30.0;

class TravellerPursuit : public OrvantaTest::MenuStartedGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(startFromMenu(PursuitSlot, 1));
    game = &world();
    uncoverMap();
    hirePilot();
  }
  // The first trader whose marker offers an interception that its present course leaves time
  // for: the panel's promise must then hold. Null when none does.
  Base::SolarTraveller* pickTrader(float& promised) {
    for (std::size_t slot = 0; slot < Base::EconomySimulation::TraderCount; ++slot) {
      Base::Trader& trader = game->mEconomy.trader(slot);
      Base::SolarTraveller* traveller = trader.traveller();
      if (trader.state() == Base::Trader::State::Inactive || !traveller) continue;
      const std::vector<VScaleformValue> go = clickOn(*traveller);
      if (go.size() < 3 || go[1].GetInt() != TravelPanelReady) continue;
      promised = go[2].GetNumber();
      if (traveller->remainingFlightTime() > promised + 0.1) return traveller;
    }
    return nullptr;
  }
  void startFlight() {
    call("flightPlanStartFlightButtonPressed");
    frames(1);
    call("SetSpeed", {VScaleformValue(1)});
  }
  bool untilFight() {
    const double start = game->getGameTime();
    return framesUntil(
               [&] { return game->mSpacefightArena.hasFight() || game->getGameTime() - start > ChaseLimitDays; },
               400000) &&
           game->mSpacefightArena.hasFight();
  }
  const Base::ContactInfo* enemy() const { return game->mSpaceFightOpponent.mContact; }

  Base::GameWorld* game = nullptr;
};

TEST_F(TravellerPursuit, ATraderThePanelSaysCanBeInterceptedIsReachedInTimeAndFought) {
  openSolarMap();
  float promised = 0.0f;
  Base::SolarTraveller* trader = pickTrader(promised);
  ASSERT_NE(trader, nullptr) << "no trader of the first system can be intercepted on its course";
  startFlight();
  const double departure = game->getGameTime();

  // Pursued, the trader is not offered a second time.
  const std::vector<VScaleformValue> again = clickOn(*trader);
  ASSERT_GE(again.size(), 4u);
  EXPECT_EQ(again[1].GetInt(), TravelPanelRefused);
  EXPECT_EQ(std::string(again[3].GetString()), UISync::LocalizedText(AlreadyPursuingText));

  ASSERT_TRUE(untilFight()) << "the trader was never reached";
  EXPECT_EQ(enemy(), trader);
  EXPECT_LE(game->getGameTime() - departure, promised + 0.05) << "promised " << promised << " days";
  const std::int32_t selected = game->mEconomy.selectedTrader();
  ASSERT_GE(selected, 0);
  EXPECT_EQ(game->mEconomy.trader(static_cast<std::size_t>(selected)).traveller(), trader);
}

TEST_F(TravellerPursuit, ARoamingPirateFlownAtIsMetByTheTimeTheFlightArrives) {
  openSolarMap();
  // The pirate met soonest, so that no other comes for the ship first.
  Base::SolarTraveller* pirate = nullptr;
  std::size_t slot = 0;
  float soonest = 0.0f;
  for (std::size_t i = 0; i < Base::PirateManager::PirateCount; ++i) {
    Base::SolarTraveller* traveller = game->mPirates.pirate(i).traveller();
    if (!traveller || !traveller->isActive()) continue;
    const std::vector<VScaleformValue> go = clickOn(*traveller);
    if (go.size() < 3 || go[1].GetInt() != TravelPanelReady || (pirate && go[2].GetNumber() >= soonest)) continue;
    pirate = traveller;
    slot = i;
    soonest = go[2].GetNumber();
  }
  ASSERT_NE(pirate, nullptr) << "no pirate of the first system can be flown at";
  ASSERT_FALSE(clickOn(*pirate).empty());
  startFlight();
  // Where the flight ends; the pirate may come for the ship meanwhile.
  double arrival = 0.0;
  const double start = game->getGameTime();
  ASSERT_TRUE(framesUntil(
      [&] {
        if (game->mSpacefightArena.hasFight()) return true;
        const Base::Trajectory& flight = game->mPlayerShip.getTrajectory();
        arrival = flight.mStartTime + static_cast<double>(flight.mTotalDuration);
        return game->getGameTime() - start > ChaseLimitDays;
      },
      400000));
  ASSERT_TRUE(game->mSpacefightArena.hasFight()) << "the pirate was never met";
  EXPECT_EQ(enemy(), pirate);
  EXPECT_EQ(game->mPirates.pirate(slot).state(), Base::Pirate::State::Engaged);
  // Turned to meet the ship or met where the flight ends: no later than the flight arrives.
  EXPECT_LE(game->getGameTime(), arrival + 0.01);
}

TEST_F(TravellerPursuit, APursuitAPirateInterruptsGoesOnAfterTheFight) {
  openSolarMap();
  float promised = 0.0f;
  Base::SolarTraveller* trader = pickTrader(promised);
  ASSERT_NE(trader, nullptr);
  startFlight();
  frames(20);
  game->spawnPirateShip();
  frames(10);
  ASSERT_TRUE(game->mSpacefightArena.hasFight());
  game->mSpacefightArena.decide(Base::SpaceFightResult::PlayerFled);
  ASSERT_TRUE(framesUntil([&] { return !game->mSpacefightArena.hasFight(); }, 600));

  const Base::Trajectory& resumed = game->mPlayerShip.getTrajectory();
  EXPECT_EQ(game->mPlayerShip.getMovementState(), Base::SpaceShip::MovementState::OnTrajectory);
  EXPECT_EQ(resumed.mTargetTravellerId, trader->getRandomSeed());
  call("SetSpeed", {VScaleformValue(1)});
  ASSERT_TRUE(untilFight()) << "the pursuit was not taken up again";
  EXPECT_EQ(enemy(), trader);
}

TEST_F(TravellerPursuit, APursuitGoesOnAfterAContinue) {
  openSolarMap();
  float promised = 0.0f;
  Base::SolarTraveller* trader = pickTrader(promised);
  ASSERT_NE(trader, nullptr);
  const std::uint32_t pursued = trader->getRandomSeed();
  startFlight();
  frames(20);
  // Quit and continued as the menu continues a slot.
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  SystemManager::Get().startGame(GameMode::LoadGame, PursuitSlot);
  ASSERT_NO_FATAL_FAILURE(untilPlaying());
  game = &world();
  Base::SolarTraveller* loaded = game->findSolarTraveller(pursued);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(game->mPlayerShip.getTrajectory().mTarget, static_cast<Base::MovingSolarObject*>(loaded));
  EXPECT_EQ(game->mPlayer.getDestinationTraveller(), loaded);
  call("SetSpeed", {VScaleformValue(1)});
  ASSERT_TRUE(untilFight()) << "the pursuit ended with the quit";
  EXPECT_EQ(enemy(), loaded);
}

// A courier job: its ship leaves the first stop for the second, and the job is done when the
// player's ship reaches the courier in flight.
const char* const CourierQuest = R"(local quest = require "lib.quest"
local q
q = quest.journey{ key = "RETROTHIEF", types = { Quill.Fight }, reward = 100, days = 30, stops = 2,
  start = function(self)
    local id = self:spawnSolarTraveller(3, 0.5, 0.3, 0.2, 0.1, 0.2)
    if id < 0 then return false end
    self:solarTravellerSetName(id, "Courier")
    self:solarTravellerSetRandomSeed(id, 4242)
    self:solarTravellerSetToOrbit(id, q.stop(self, 1))
    self:solarTravellerTravelToPlanet(id, q.stop(self, 2))
    return true
  end,
  cleanUp = function(self) self:removeAllSolarTravelers() end }
function q.PlayerArrivedAtObject(self, object)
  if object == self:getSolarTraveller(0) then q.complete(self) end
end
InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
)";

TEST_F(TravellerPursuit, AQuestHearsThatThePlayerReachedItsShip) {
  const std::string folder = ::testing::TempDir() + "orvanta-pursuit-scripts/";
  const std::string path = "scripts/quests/test/courier.lua";
  std::filesystem::create_directories(folder + "scripts/quests/test");
  std::ofstream(folder + path) << CourierQuest;
  std::vector<std::string> paths = Vision::File.GetSearchPaths();
  Vision::File.RemoveAllSearchPaths();
  Vision::File.AddSearchPath(folder.c_str());
  for (const std::string& kept : paths) Vision::File.AddSearchPath(kept.c_str());
  game->mQuestScripts = Base::QuestScriptDatabase{};
  game->mQuestScripts.addRegularScript(path, Base::GameWorld::QuestScriptLoader);
  // Taken from the board's screen.
  Base::BulletinBoard& board = game->mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
  board.clearOffers();
  board.createOffers(1);
  ASSERT_EQ(board.getOfferCount(), 1);
  const Base::Quest* job = board.getOffer(0);
  auto& states = manager->getStateMachine();
  states.setState(Quill::QuillBase::GameState::BulletinBoard);
  states.commit();
  call("MissionAccepted", {VScaleformValue(0)});
  states.clearState(Quill::QuillBase::GameState::BulletinBoard);
  states.commit();
  Base::SolarTraveller* courier = game->findSolarTraveller(4242);
  ASSERT_NE(courier, nullptr) << "the job sent out its ship";
  // Clear of the planets, where a click picks the ship rather than a planet.
  openSolarMap();
  call("SetSpeed", {VScaleformValue(1)});
  ASSERT_TRUE(framesUntil(
      [&] {
        for (std::size_t i = 0; i < game->mActiveSolarSystem.getPlanetCount(); ++i) {
          const hkvVec2 d = game->mActiveSolarSystem.getPlanet(i)->getPosition(0.0f) - courier->getPosition(0.0f);
          if (d.getLength() < 2600.0f) return false;
        }
        return true;
      },
      20000));
  call("SetSpeed", {VScaleformValue(0)});
  const std::vector<VScaleformValue> go = clickOn(*courier);
  ASSERT_GE(go.size(), 2u);
  ASSERT_EQ(go[1].GetInt(), TravelPanelReady);
  startFlight();

  const auto state = [&] {
    for (const auto& quest : game->mPlayer.getQuests())
      if (quest.get() == job) return job->getQuestState();
    return static_cast<std::int32_t>(Base::Quest::State::Finished);
  };
  const double start = game->getGameTime();
  ASSERT_TRUE(framesUntil(
      [&] { return state() != Base::Quest::State::Accepted || game->getGameTime() - start > ChaseLimitDays; }, 400000));
  EXPECT_EQ(state(), Base::Quest::State::Succeeded);
  Vision::File.RemoveAllSearchPaths();
  for (const std::string& kept : paths) Vision::File.AddSearchPath(kept.c_str());
  std::filesystem::remove_all(folder);
}

}  // namespace
