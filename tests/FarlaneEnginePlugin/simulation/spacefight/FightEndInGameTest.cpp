// How a pirate fight ends once rounds run out, in the running game: a pirate with nothing left to
// fire turns tail within moments, and a player with nothing left to fire cannot hold it, however
// close his pilot keeps circling; a player with rounds keeps up the chase.

#include "support/RunningGame.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include <gtest/gtest.h>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

struct RoundsCase {
  const char* name;
  bool playerArmed;
  std::int32_t expected;  // the result within half an hour, or none
};

class FightEndInGame : public OrvantaTest::RunningGame, public ::testing::WithParamInterface<RoundsCase> {};

TEST_P(FightEndInGame, AnEnemyOutOfRoundsTurnsTailAndGetsAwayFromAPlayerOutOfRounds) {
  const RoundsCase& c = GetParam();
  running(GameMode::NewCampaignGame, 1);
  Base::GameWorld& game = world();
  game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));
  frames(1);
  // A pilot at the controls for every shift of a fight: he circles the pirate and follows it.
  Base::CrewMember* pilot = hireCrewMember(Base::TempSkills::PilotingSkill);
  ASSERT_NE(pilot, nullptr);
  const std::uint32_t fly = Base::TempTask::PilotShipSpaceFightTask;
  pilot->setShiftPlan(Base::TaskEnvironments::SpaceFight, {fly, fly, fly, fly});
  // A turret with its rounds in the store; the pirate's cannon is not what this is about.
  Base::SpaceShip& ship = game.mPlayerShip;
  const auto kind = [](std::int32_t wanted) {
    return [wanted](const Base::RoomType& type) { return type.mKind == wanted; };
  };
  Base::Room* turret = installRoom(kind(Base::TempRooms::Turret));
  ASSERT_NE(turret, nullptr);
  ASSERT_NE(installRoom(kind(Base::TempRooms::AmmunitionSmall)), nullptr);
  ship.addAmmunition(turret->mWeapon.mProjectile.mKind, 120);
  ship.setInvincible(true);
  game.spawnPirateShip();
  frames(2);
  Base::SpacefightArena& arena = game.mSpacefightArena;
  ASSERT_TRUE(arena.hasFight());
  const auto apart = [&] {
    return (arena.mPlayerShip->mBody->GetPosition() - arena.mEnemyShip->mBody->GetPosition()).Length();
  };
  ASSERT_TRUE(framesUntil(
      [&] { return arena.mPlayerShip->getManouverType() == Base::ManouverType::CircleManouver && apart() < 200.0f; },
      2000))
      << "the pilot circles the pirate at close range";
  ASSERT_FALSE(arena.isDecided());

  // The pirate's rounds run out, in its store and in its gun; the player's too, or not.
  game.mPirateShip->clearAmmunition();
  if (!c.playerArmed) ship.clearAmmunition();
  ASSERT_EQ(ship.ammunitionLeft() > 0, c.playerArmed);
  // Half an hour: the pirate's AI looks at the fight every ten game minutes.
  const double start = game.getGameTime();
  const double bound = start + 3.0 * Base::TimeKeeper::TenMinutesLength;
  while (!arena.isDecided() && game.getGameTime() < bound) frames(1);
  EXPECT_EQ(arena.result(), c.expected) << "after " << (game.getGameTime() - start) * 1440.0 << " game minutes";
  if (c.expected == Base::SpaceFightResult::InvalidSpaceFightResult) {
    EXPECT_EQ(arena.mEnemyShip->getManouverType(), Base::ManouverType::FleeManouver) << "the pirate turned tail";
    EXPECT_EQ(arena.mPlayerShip->getManouverType(), Base::ManouverType::CircleManouver) << "and is chased";
    EXPECT_LT(apart(), Base::SpacefightArena::FleeDistance);
  }
}

const RoundsCase RoundsCases[] = {
    {"player_out_of_rounds", false, Base::SpaceFightResult::EnemyFled},
    {"player_with_rounds", true, Base::SpaceFightResult::InvalidSpaceFightResult},
};

INSTANTIATE_TEST_SUITE_P(Rounds, FightEndInGame, ::testing::ValuesIn(RoundsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
