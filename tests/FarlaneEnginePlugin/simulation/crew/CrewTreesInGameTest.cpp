// The crew's behaviour trees in a running game: a full crew docked and then in flight at speed-up.
// A composite passes over a subtree that rests (reset, and nothing below it ran since); after every
// frame each node that claims rest must be one a reset would leave unchanged.
#include "support/RunningGame.h"

#include "simulation/crew/BehaviourTree.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using Quill::QuillBase::BTCompositionNode;
using Quill::QuillBase::BTNode;
using Quill::QuillBase::BTStatus;

class CrewTrees : public OrvantaTest::RunningGame {};

struct RestCount {
  int wrong = 0;
  int resting = 0;  // composites at rest, to show the check met some
};

void checkRest(const BTNode& node, RestCount& count) {
  const auto* composite = dynamic_cast<const BTCompositionNode*>(&node);
  if (node.isAtRest() && node.status() != BTStatus::Invalid) ++count.wrong;
  if (!composite) return;
  if (node.isAtRest()) ++count.resting;
  for (const BTNode* child : composite->children()) {
    if (node.isAtRest() && !child->isAtRest()) ++count.wrong;
    checkRest(*child, count);
  }
}

TEST_F(CrewTrees, NoSubtreeRestsThatAResetWouldChange) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& game = world();
  const std::int32_t skills[] = {TempSkills::PilotingSkill, TempSkills::CleaningSkill, TempSkills::RepairingSkill,
                                 TempSkills::CookingSkill,  TempSkills::ManTurretSkill, TempSkills::DoScienceSkill};
  std::vector<CrewMember*> crew;
  for (std::uint32_t i = 0; i < 6; ++i) {
    CrewMember* member = hireCrewMember(skills[i], 11 + i);
    ASSERT_NE(member, nullptr);
    crew.push_back(member);
  }
  manager.setTimeSpeed(1, false);

  RestCount count;
  const auto framesChecked = [&](int n) {
    for (int i = 0; i < n; ++i) {
      frames(1);
      for (CrewMember* member : crew) checkRest(member->behaviourRoot(), count);
    }
  };
  const double start = game.getGameTime();
  framesChecked(150);
  ASSERT_EQ(game.mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceStation);
  game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));
  framesChecked(150);
  EXPECT_EQ(game.mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceFlight);

  EXPECT_GT(game.getGameTime() - start, 1.0) << "the crew should have lived through a day or more";
  EXPECT_EQ(count.wrong, 0);
  EXPECT_GT(count.resting, 0);
}

}  // namespace
