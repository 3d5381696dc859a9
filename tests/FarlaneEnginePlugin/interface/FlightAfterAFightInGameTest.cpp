// A campaign flight in a running game, flown by a hired pilot and started on the navigation screen:
// a pirate meets it late in the flight and the player flees; the flight is taken up again where the
// fight left the ship. A flight the travel panel planned before a pirate came is not started in the
// fight. In a fight's dialogue, the demand shown is the money that changes hands.
// A crew that falls behind under way is re-planned no slower than its lost piloting explains.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "interface/SolarSystemUISync.h"

#include "framework/TransactionType.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/TrajectoryPlanner.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <cmath>
#include <cstdint>

using namespace Quill::Farlane;

using Quill::FarlaneBase::SpaceFightResult;

namespace {

constexpr int FlightGameSlot = 4;
// The start planet's longest leg (almost six days), to the planet of the map's first label.
constexpr int FarLabel = 0;

class RunningFlight : public OrvantaTest::RunningScreens {
protected:
  RunningFlight() : RunningScreens(FlightGameSlot) {}

  // A pilot at the helm on every shift of a flight.
  void hirePilot() {
    using namespace Quill::FarlaneBase;
    CrewMember* pilot = hireCrewMember(TempSkills::PilotingSkill);
    ASSERT_NE(pilot, nullptr);
    const std::uint32_t helm = TempTask::PilotShipTask;
    pilot->setShiftPlan(TaskEnvironments::SpaceFlight, {helm, helm, helm, helm});
  }
  // On the navigation screen to the planet of the label, at fast speed.
  Quill::FarlaneBase::PlanetaryObject* flyTo(int label) {
    call("solarMapNavigation_pressed", {VScaleformValue(2)});
    frames(1);
    call("solarMapPlanetLabel_pressed", {VScaleformValue(label)});
    frames(1);
    call("flightPlanStartFlightButtonPressed");
    frames(1);
    call("SetSpeed", {VScaleformValue(1)});
    return ship().getTargetPlanet();
  }
  Quill::FarlaneBase::SpaceShip& ship() { return world->mPlayerShip; }
  // Days to the arrival of the flight the time bar counts down.
  double eta() {
    const Quill::FarlaneBase::Trajectory& flight = ship().getTrajectory();
    return flight.mStartTime + flight.mTotalDuration - world->getGameTime();
  }
  bool flying() { return ship().getMovementState() == Quill::FarlaneBase::SpaceShip::MovementState::OnTrajectory; }
  void untilDay(double day) {
    ASSERT_TRUE(framesUntil([&] { return world->getGameTime() >= day; }, 20000));
  }
  // A pirate attacks; a few moments later the player flees.
  void fleeFromAPirate() {
    world->spawnPirateShip();
    frames(10);
    ASSERT_TRUE(world->mSpacefightArena.hasFight());
    world->mSpacefightArena.decide(SpaceFightResult::PlayerFled);
    ASSERT_TRUE(framesUntil([&] { return !world->mSpacefightArena.hasFight(); }, 600));
  }
};

TEST_F(RunningFlight, TheFlightTakenUpAgainTakesNoLongerThanAFreshStartFromWhereTheShipIs) {
  hirePilot();
  Quill::FarlaneBase::PlanetaryObject* target = flyTo(FarLabel);
  ASSERT_NE(target, nullptr);
  const double departure = world->getGameTime();
  const double arrival = departure + eta();
  ASSERT_GT(arrival - departure, 4.0);
  // Late in the flight, moving fast towards the planet.
  untilDay(departure + 0.7 * (arrival - departure));
  fleeFromAPirate();

  ASSERT_TRUE(flying()) << "the flight goes on without the player's word";
  EXPECT_EQ(ship().getTargetPlanet(), target);
  const Quill::FarlaneBase::Trajectory& resumed = ship().getTrajectory();
  // What the ship would take setting out at the crew's piloting from where the flight was taken up.
  const Quill::FarlaneBase::Trajectory fresh = Quill::FarlaneBase::TrajectoryPlanner::planToPlanet(
      target, ship().getAcceleration() * world->mPlayer.getFlightPilotingEfficiency(),
      static_cast<float>(resumed.mStartTime - world->getGameTime()), resumed.mStartPosition, {0.0f, 0.0f});
  ASSERT_TRUE(fresh.mConverged);
  EXPECT_LE(resumed.mTotalDuration, fresh.mTotalDuration + 0.01f);

  // And it ends where it was going.
  ASSERT_TRUE(framesUntil([&] { return !flying(); }, 20000));
  EXPECT_EQ(ship().getOrbitedPlanet(), target);
}

// ---- a flight chosen as a pirate attacks ----

class FlightChosenBeforeAFight : public RunningFlight {};

// Without a pilot the flight costs a fee. The panel was filled before the pirate came: its start
// button, pressed in the fight, neither moves the ship nor charges, and the panel says why; fled,
// the ship drifts where the fight left it.
TEST_F(FlightChosenBeforeAFight, TheStartButtonInTheFightNeitherStartsNorChargesTheFlight) {
  using Quill::FarlaneBase::SpaceShip;
  call("solarMapNavigation_pressed", {VScaleformValue(2)});
  frames(1);
  mMovie->ClearInvokes();
  call("solarMapPlanetLabel_pressed", {VScaleformValue(FarLabel)});
  frames(1);
  const auto chosen = invokes("_root.guiManager.setTravelInfoGoButton");
  ASSERT_FALSE(chosen.empty());
  ASSERT_EQ(chosen.back()[1].GetInt(), FlightPlanStatus::RequirementsMissing);
  ASSERT_GT(chosen.back()[4].GetInt(), 0);

  world->spawnPirateShip();
  frames(10);
  ASSERT_TRUE(world->mSpacefightArena.hasFight());
  const float money = world->mPlayer.getMoney();
  mMovie->ClearInvokes();
  call("flightPlanStartFlightButtonPressed");
  frames(1);
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money);
  EXPECT_EQ(ship().getMovementState(), SpaceShip::MovementState::SavedDrift) << "the ship stays in the fight";
  const auto refused = invokes("_root.guiManager.setTravelInfoGoButton");
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back()[1].GetInt(), FlightPlanStatus::Refused);
  EXPECT_EQ(refused.back()[3].GetString(), std::string(UISync::LocalizedText(SolarSystemUISync::Text::NotInFight)));

  world->mSpacefightArena.decide(SpaceFightResult::PlayerFled);
  ASSERT_TRUE(framesUntil([&] { return !world->mSpacefightArena.hasFight(); }, 600));
  EXPECT_EQ(ship().getMovementState(), SpaceShip::MovementState::Drift);
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money);
}

// ---- the fight's dialogue ----

class DemandInTheFight : public RunningFlight {};

// The money of a list of the dialogue: the amount of its group with key 0 (money), 0 without one.
std::int32_t moneyIn(const VScaleformValue& groups) {
  for (unsigned i = 0; i + 3 < groups.GetArraySize(); i += 4)
    if (groups.GetArrayElement(i).GetInt() == 0) return groups.GetArrayElement(i + 3).GetInt();
  return 0;
}

TEST_F(DemandInTheFight, ThePlayerPaysTheDemandTheDialogueShows) {
  hirePilot();
  ASSERT_NE(flyTo(FarLabel), nullptr);
  frames(20);
  world->spawnPirateShip();
  frames(10);
  ASSERT_TRUE(world->mSpacefightArena.hasFight());
  // Enough to pay whatever the pirate asks, as the console's money gives it.
  world->mPlayer.addMoney(100000.0f, Quill::FarlaneBase::TransactionType::Missions);
  world->mSpaceFightDiplomacy.mHailSignal.emit();
  frames(2);
  call("CallAnswered");
  call("diplomacy_respond");
  const auto lists = invokes("_root.guiManager.diplomacy_fillList");
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0][0].GetInt(), 1);
  // List 1 holds what the player gives, list 2 what the player gets.
  const std::int32_t paid = moneyIn(lists[0][1]);
  const std::int32_t received = moneyIn(lists[1][1]);
  ASSERT_NE(paid + received, 0) << "the enemy named a sum";
  const float before = world->mPlayer.getMoney();
  call("diplomacy_accept");
  call("diplomacy_close");
  frames(2);
  EXPECT_EQ(world->mPlayer.getMoney() - before, static_cast<float>(received - paid));
}

// ---- a crew falling behind ----

class CrewFallingBehind : public RunningFlight {};

// Halfway out the pilot falls sick and a scientist is left at the helm: the crew falls behind. A
// re-plan for the slower crew may stretch the arrival only as far as the lost efficiency explains;
// re-planned from the fast-moving ship, the planner can offer a far longer route, which is refused.
TEST_F(CrewFallingBehind, ASlowerPlanStretchesTheArrivalNoFurtherThanTheLostEfficiency) {
  using namespace Quill::FarlaneBase;
  const std::uint32_t helm = TempTask::PilotShipTask;
  CrewMember* pilot = hireCrewMember(TempSkills::PilotingSkill);
  ASSERT_NE(pilot, nullptr);
  pilot->setShiftPlan(TaskEnvironments::SpaceFlight, {helm, helm, helm, helm});
  CrewMember* relief = hireCrewMember(TempSkills::DoScienceSkill);
  ASSERT_NE(relief, nullptr);
  relief->setShiftPlan(TaskEnvironments::SpaceFlight, {helm, helm, helm, helm});
  PlanetaryObject* target = flyTo(FarLabel);
  ASSERT_NE(target, nullptr);
  const double departure = world->getGameTime();
  untilDay(departure + 0.5 * eta());
  pilot->setCrewState(CrewState::Sick);

  double start = ship().getTrajectory().mStartTime;
  float efficiency = world->mPlayer.getFlightPilotingEfficiency();
  double left = eta();
  int replans = 0;
  ASSERT_TRUE(framesUntil(
      [&] {
        if (!flying()) return true;
        const Trajectory& flight = ship().getTrajectory();
        if (flight.mStartTime != start) {
          ++replans;
          const float now = world->mPlayer.getFlightPilotingEfficiency();
          if (now < efficiency) {
            EXPECT_LE(flight.mTotalDuration, left * efficiency / now + 0.01) << "re-plan " << replans;
          }
          start = flight.mStartTime;
          efficiency = now;
        }
        left = eta();
        return false;
      },
      20000));
  EXPECT_EQ(ship().getOrbitedPlanet(), target);
}

}  // namespace
