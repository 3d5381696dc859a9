// A crew member's frame only has work while the member waits at its activity for the leader to
// start it. Otherwise the frame's callback parks, and a wait (arriving at an activity) brings it
// back before the frame ends. Checked after every frame of a running game, docked and in flight.
#include "support/RunningGame.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;

class CrewFrame : public OrvantaTest::RunningGame {};

TEST_F(CrewFrame, AParkedMemberNeverWaitsAndAnArrivalWakesIt) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& game = world();
  const std::int32_t skills[] = {TempSkills::PilotingSkill, TempSkills::CleaningSkill, TempSkills::RepairingSkill,
                                 TempSkills::CookingSkill};
  std::vector<CrewMember*> crew;
  for (std::uint32_t i = 0; i < 4; ++i) {
    CrewMember* member = hireCrewMember(skills[i], 31 + i);
    ASSERT_NE(member, nullptr);
    crew.push_back(member);
  }
  manager.setTimeSpeed(1, false);

  int parked = 0, woken = 0;
  std::map<const CrewMember*, bool> wasParked;
  const auto framesChecked = [&](int n) {
    for (int i = 0; i < n; ++i) {
      frames(1);
      for (const CrewMember* member : crew) {
        const bool now = member->frameParked();
        // A waiting member's frame starts the activity it leads: parked, it would wait forever.
        if (now) {
          ASSERT_NE(member->needSystem().approachState(), ActivityState::Waiting) << "frame " << i;
        }
        parked += now ? 1 : 0;
        woken += wasParked[member] && !now ? 1 : 0;
        wasParked[member] = now;
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(framesChecked(100));
  ASSERT_EQ(game.mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceStation);
  game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));
  ASSERT_NO_FATAL_FAILURE(framesChecked(600));
  ASSERT_EQ(game.mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceFlight);

  EXPECT_GT(parked, 0);
  EXPECT_GT(woken, 0) << "in flight the members walk to activities, and each arrival wakes a frame";
}

}  // namespace
