// The customs scan of a running game meets the station's own officer: docking with quest goods at
// another planet opens the customs office, the officer figure greets, reacts to the bribe and the
// scan, and is left alone once the screen is finished.
#include "interface/PlayerShipUISync.h"

#include "support/RunningGame.h"
#include "control/GameWorldSession.h"
#include "presentation/AnimationComponents.h"
#include "presentation/SpaceStationManager.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include "framework/GameState.h"
#include "framework/TransactionType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::QuillBase::GameState;

class CustomsOfficerInGame : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    manager = &running(GameMode::NewCampaignGame, 1);
    frames(1);
    world = &RunningGame::world();
    stations = dynamic_cast<SpaceStationManager*>(manager->getPresentation().stations.get());
    screen = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip);
  }
  // Another planet with a trading station than the one the game starts at.
  PlanetaryObject* otherStation() const {
    for (PlanetaryObject* body : world->getPlanetaryObjects())
      if (body->tradingStation() && !body->isCataport() && body != world->mPlayerShip.getOrbitedPlanet()) return body;
    return nullptr;
  }
  void dockWithQuestGoods() {
    world->mPlayer.mQuestGoods.push_back({1, "crate", 2, 300.0f, 50.0f, 5.0f});
    PlanetaryObject* planet = otherStation();
    ASSERT_NE(planet, nullptr);
    world->mPlayerShip.leaveOrbit();
    world->mPlayerShip.enterOrbit(planet);
  }
  AnimationManagementComponent* officerAnimation() const {
    VisObject3D_cl* cop = stations->customsOfficer();
    return cop ? static_cast<AnimationManagementComponent*>(
                     cop->GetComponentOfType(AnimationManagementComponent::GetClassTypeId()))
               : nullptr;
  }
  std::string officerSound() const {
    const char* sound = screen->officerPlayer().currentSoundEvent();
    return sound ? sound : "";
  }

  GameManager* manager = nullptr;
  GameWorld* world = nullptr;
  SpaceStationManager* stations = nullptr;
  PlayerShipUISync* screen = nullptr;
};

TEST_F(CustomsOfficerInGame, TheOfficeOpensAndTheStationsOfficerGreetsReactsAndStopsAtTheEnd) {
  ASSERT_NE(stations, nullptr);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(stations->customsOfficer(), nullptr) << "the customs office holds no officer";
  dockWithQuestGoods();
  // The figure of the office is the one animated, once, with the greeting first.
  AnimationManagementComponent* animation = officerAnimation();
  ASSERT_NE(animation, nullptr);
  const auto& targets = screen->officerPlayer().targets();
  EXPECT_EQ(std::count(targets.begin(), targets.end(), animation), 1);
  EXPECT_EQ(officerSound(), "station/copper/copper_greet");
  frames(2);
  ASSERT_TRUE(manager->getStateMachine().isSet(GameState::Smuggle));
  EXPECT_EQ(stations->lastValue(), 5);  // the customs office is shown
  // The greeting plays out its sequence first.
  EXPECT_TRUE(framesUntil([&] { return officerSound() == "station/copper/copper_idle"; }, 60))
      << "the greeting goes over into waiting";
  EXPECT_TRUE(screen->officerPlayer().isActive());

  // The bribe: the officer's hand first, then his answer to the offer.
  mMovie->ExternalCall("smuggle_startBribe");
  EXPECT_EQ(officerSound(), "station/copper/copper_bribepos");
  world->mPlayer.addMoney(1.0e6f, Quill::FarlaneBase::TransactionType::Trade);
  const float money = world->mPlayer.getMoney();
  const VScaleformValue option(0);
  mMovie->ExternalCall("smuggle_bribe", &option, 1);
  const bool refused = world->mPlayer.getMoney() == money;  // an accepted bribe is paid
  EXPECT_EQ(officerSound(), refused ? "station/copper/copper_bribeneg" : "station/copper/copper_bribepos");
  mMovie->ExternalCall("smuggle_scanFinished");
  const bool caught = world->mPlayerShip.getOrbitedPlanet()->mCustomsScan.isCaught();
  EXPECT_EQ(officerSound(), caught ? "station/copper/copper_caught" : "station/copper/copper_uncaught");

  mMovie->ExternalCall("smuggle_finish");
  frames(1);
  EXPECT_FALSE(screen->officerPlayer().isActive());
  EXPECT_FALSE(manager->getStateMachine().isSet(GameState::Smuggle));
}

}  // namespace
