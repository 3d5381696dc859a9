// A full crew in a running game, docked and then in flight at speed-up, checked after every frame.
// A composite passes over a subtree that rests (reset, and nothing below it ran since): each node
// that claims rest must be one a reset would leave unchanged. A member's frame has work only while
// the member waits at an activity it leads: otherwise it parks, and an arrival wakes it.
#include "support/RunningGame.h"

#include "simulation/crew/BehaviourTree.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using Quill::QuillBase::BTCompositionNode;
using Quill::QuillBase::BTNode;
using Quill::QuillBase::BTStatus;

class CrewTrees : public OrvantaTest::RunningGame {
protected:
  // Hires the crew, runs 150 frames docked and `flightFrames` in flight at speed-up, and calls
  // `check` after each; the game time they covered.
  double docksThenFlies(int members, std::uint32_t firstSeed, int flightFrames, const std::function<void()>& check) {
    GameManager& manager = running(GameMode::NewCampaignGame);
    GameWorld& game = world();
    const std::int32_t skills[] = {TempSkills::PilotingSkill, TempSkills::CleaningSkill, TempSkills::RepairingSkill,
                                   TempSkills::CookingSkill,  TempSkills::ManTurretSkill, TempSkills::DoScienceSkill};
    for (int i = 0; i < members; ++i) {
      CrewMember* member = hireCrewMember(skills[i % 6], firstSeed + static_cast<std::uint32_t>(i));
      EXPECT_NE(member, nullptr);
      if (member) crew.push_back(member);
    }
    manager.setTimeSpeed(1, false);
    const double start = game.getGameTime();
    const auto checked = [&](int n) {
      for (int i = 0; i < n && !HasFatalFailure(); ++i) {
        frames(1);
        check();
      }
    };
    checked(150);
    EXPECT_EQ(game.mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceStation);
    game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));
    checked(flightFrames);
    EXPECT_EQ(game.mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceFlight);
    return game.getGameTime() - start;
  }
  std::vector<CrewMember*> crew;
};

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
  RestCount count;
  const double days = docksThenFlies(6, 11, 150, [&] {
    for (CrewMember* member : crew) checkRest(member->behaviourRoot(), count);
  });
  EXPECT_GT(days, 1.0) << "the crew should have lived through a day or more";
  EXPECT_EQ(count.wrong, 0);
  EXPECT_GT(count.resting, 0);
}

TEST_F(CrewTrees, AParkedMemberFrameNeverWaitsAndAnArrivalWakesIt) {
  int parked = 0, woken = 0;
  std::map<const CrewMember*, bool> wasParked;
  docksThenFlies(4, 31, 600, [&] {
    for (const CrewMember* member : crew) {
      const bool now = member->frameParked();
      // A waiting member's frame starts the activity it leads: parked, it would wait forever.
      if (now) {
        ASSERT_NE(member->needSystem().approachState(), ActivityState::Waiting);
      }
      parked += now ? 1 : 0;
      woken += wasParked[member] && !now ? 1 : 0;
      wasParked[member] = now;
    }
  });
  EXPECT_GT(parked, 0);
  EXPECT_GT(woken, 0) << "in flight the members walk to activities, and each arrival wakes a frame";
}

}  // namespace
