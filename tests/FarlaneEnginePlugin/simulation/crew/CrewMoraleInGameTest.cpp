// A crew member keeps its morale sum until a modifier it lists changes or its list does. In a running
// game whose crew's modifiers all move (shifts, docking and leaving, relationships crossing their
// bounds, needs changing level, a promotion with a Special, members fired and hired), what it kept
// must be, after every frame, bit for bit what adding the modifiers afresh gives.
#include "support/RunningGame.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/NeedEffect.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/CrewRelationships.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

class CrewMorale : public OrvantaTest::RunningGame {};

struct SumCount {
  int wrong = 0;
  int kept = 0;  // sums answered from what was kept, to show the check met some
};

TEST_F(CrewMorale, AKeptSumIsTheFreshSumAfterEveryFrameWhateverChangedTheModifiers) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& game = world();
  Player& captain = game.mPlayer;
  const std::int32_t skills[] = {TempSkills::PilotingSkill, TempSkills::CleaningSkill, TempSkills::RepairingSkill,
                                 TempSkills::CookingSkill, TempSkills::ManTurretSkill};
  for (std::uint32_t i = 0; i < 5; ++i) ASSERT_NE(hireCrewMember(skills[i], 21 + i), nullptr);
  manager.setTimeSpeed(1, false);

  SumCount count;
  const auto framesChecked = [&](int n) {
    for (int i = 0; i < n; ++i) {
      frames(1);
      for (std::int32_t slot = 0; slot < 8; ++slot) {
        auto* member = dynamic_cast<const CrewMember*>(captain.getCrewMember(slot));
        if (!member) continue;
        if (member->moraleSumKept()) ++count.kept;
        if (std::bit_cast<std::uint32_t>(member->moraleSum()) != std::bit_cast<std::uint32_t>(member->freshMoraleSum()))
          ++count.wrong;
      }
    }
  };
  const std::uint64_t changesAtStart = MoodModifier::changes();
  const double start = game.getGameTime();
  framesChecked(100);
  ASSERT_EQ(captain.getTaskEnvironmentKind(), TaskEnvironments::SpaceStation);

  // A promotion that brings the Special whose bonus every other member lists.
  auto* entertainer = dynamic_cast<CrewMember*>(captain.getCrewMember(0));
  ASSERT_NE(entertainer, nullptr);
  entertainer->identity().mPromotionSpecials[entertainer->level()] = ModificatorType::EntertainerMod;
  ASSERT_TRUE(entertainer->levelUp(0));
  ASSERT_TRUE(entertainer->hasModificator(CrewMember::EntertainerSpecial));
  framesChecked(50);

  game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));
  // One pair falls below its bound, another rises above it, within hours of flight.
  CrewRelationship* falling = captain.getRelationship(0, 1);
  CrewRelationship* rising = captain.getRelationship(2, 3);
  ASSERT_NE(falling, nullptr);
  ASSERT_NE(rising, nullptr);
  falling->mRate = -4.0f;
  rising->mRate = 4.0f;
  framesChecked(150);
  EXPECT_EQ(captain.getTaskEnvironmentKind(), TaskEnvironments::SpaceFlight);
  EXPECT_EQ(falling->mFirstModifier.factor(), -1.0f);
  EXPECT_EQ(rising->mSecondModifier.factor(), 1.0f);

  // The entertainer's records and bonus leave the others' lists; a newcomer gets its own.
  captain.fireCrewMemberInSlot(0);
  framesChecked(50);
  ASSERT_NE(hireCrewMember(TempSkills::DoScienceSkill, 40), nullptr);
  framesChecked(250);

  EXPECT_GT(game.getGameTime() - start, 1.0) << "the crew should have lived through a day or more";
  EXPECT_EQ(count.wrong, 0);
  EXPECT_GT(count.kept, 0);
  EXPECT_GT(MoodModifier::changes() - changesAtStart, 10u) << "the game should have changed listed modifiers";
}

}  // namespace
