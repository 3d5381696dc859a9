// The enemy AI's view of a random pirate's shield station in the running game: only a ready
// station counts as ready, a raised one as raised; a recharging one is neither.

#include "support/RunningGame.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/CrewFightTask.h"

#include <gtest/gtest.h>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

class EnemyShieldInGame : public OrvantaTest::RunningGame {};

TEST_F(EnemyShieldInGame, OnlyAReadyStationIsOfferedToTheAIAsReady) {
  running(GameMode::NewGame);
  Base::GameWorld& game = world();
  game.spawnPirateShip();
  ASSERT_TRUE(game.mPirateShip);
  Base::ActivateShieldTask* shield = nullptr;
  for (const auto& room : game.mPirateShip->interior().rooms())
    for (int slot = 0; slot < Base::Room::TaskSlots && !shield; ++slot)
      shield = dynamic_cast<Base::ActivateShieldTask*>(room->task(slot));
  ASSERT_NE(shield, nullptr) << "a random pirate has a shield room";
  Base::CrewFightTask view(*shield);

  ASSERT_EQ(shield->stationState(), Base::ShieldStationState::Ready);
  EXPECT_EQ(view.shieldState(), 0);
  view.executeCommand(0);
  ASSERT_EQ(shield->stationState(), Base::ShieldStationState::ShieldUp);
  EXPECT_EQ(view.shieldState(), 1);
  // A station taken up again recharges first.
  view.crewMemberStartedWork(1.0f, 0);
  ASSERT_EQ(shield->stationState(), Base::ShieldStationState::Recharging);
  EXPECT_NE(view.shieldState(), 0) << "a recharging shield is not ready";
  EXPECT_NE(view.shieldState(), 1);
}

}  // namespace
