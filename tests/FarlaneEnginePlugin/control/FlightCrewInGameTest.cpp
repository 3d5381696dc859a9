// The crew that flies the ship, in a running game: a departure from a station is flown by the pilot
// on the flight plan and costs nothing, and only a ship without a cockpit, an engine or a pilot is
// towed for a fee; a pilot who dies under way stops the ship; a Continue in flight gives each
// member back the task it held.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "host/GameNotificationGroup.h"
#include "support/LocaTexts.h"

#include "interface/SolarSystemUISync.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <gtest/gtest.h>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::CellFlag;
using Quill::FarlaneBase::CrewMember;
using Quill::FarlaneBase::Room;
using Quill::FarlaneBase::TaskEnvironments;
using Quill::FarlaneBase::TempSkills;
using Quill::FarlaneBase::TempTask;
using MovementState = Quill::FarlaneBase::PlayerShip::MovementState;

constexpr const char* GoButton = "_root.guiManager.setTravelInfoGoButton";

class FlightCrewInGame : public OrvantaTest::RunningScreens {
protected:
  FlightCrewInGame() : RunningScreens(4) {}

  Room* roomOfClass(std::int32_t placementClass) const {
    for (const auto& room : world->mPlayerShip.interior().rooms())
      if (room->mPlacementClass == placementClass) return room.get();
    return nullptr;
  }
  struct Plan {
    std::int32_t status = -1;
    float days = 0.0f;
    std::int32_t fee = -1;
  };
  // The travel panel's go button for the Cataport, as the solar map's label shows it.
  Plan cataportPlan() {
    call("solarMapPlanetLabel_pressed", {VScaleformValue(0)});
    frames(1);
    const auto go = invokes(GoButton);
    if (go.empty() || go.back().size() != 5u) return {};
    return {go.back()[1].GetInt(), static_cast<float>(go.back()[2].GetNumber()), go.back()[4].GetInt()};
  }
};

TEST_F(FlightCrewInGame, ADepartureIsFlownByThePilotOnTheFlightPlanAndOnlyAShipLackingOneIsTowed) {
  CrewMember* pilot = hireCrewMember(TempSkills::PilotingSkill);
  ASSERT_NE(pilot, nullptr);
  frames(1);
  // Docked, the crew lives on the station's plan, where nobody pilots.
  ASSERT_EQ(pilot->taskEnvironment(), TaskEnvironments::SpaceStation);
  const std::vector<std::uint32_t> flightPlan = pilot->taskPlan(TaskEnvironments::SpaceFlight).mTaskTypes;
  ASSERT_FALSE(flightPlan.empty());
  ASSERT_EQ(flightPlan[0], static_cast<std::uint32_t>(TempTask::PilotShipTask));
  Room* cockpit = roomOfClass(CellFlag::Cockpit);
  Room* engine = roomOfClass(CellFlag::Engine);
  ASSERT_NE(cockpit, nullptr);
  ASSERT_NE(engine, nullptr);
  call("solarMapNavigation_pressed", {VScaleformValue(2)});
  frames(1);

  const std::vector<std::uint32_t> nobodyPilots(flightPlan.size(), TempTask::CleanRoomTask);
  const struct {
    const char* name;
    Room* destroyed;
    bool piloted;
  } towed[] = {{"no cockpit", cockpit, true}, {"no engine", engine, true}, {"no pilot on the flight plan", nullptr, false}};
  float towedDays = 0.0f;
  for (const auto& c : towed) {
    SCOPED_TRACE(c.name);
    if (c.destroyed) c.destroyed->repair(-1.0f, true);
    if (!c.piloted) pilot->setShiftPlan(TaskEnvironments::SpaceFlight, nobodyPilots);
    const Plan plan = cataportPlan();
    EXPECT_EQ(plan.status, FlightPlanStatus::RequirementsMissing);
    EXPECT_GT(plan.fee, 0);
    towedDays = plan.days;
    if (c.destroyed) c.destroyed->repair(1.0f, true);
    if (!c.piloted) pilot->setShiftPlan(TaskEnvironments::SpaceFlight, flightPlan);
  }

  const Plan flown = cataportPlan();
  EXPECT_EQ(flown.status, FlightPlanStatus::Ready);
  EXPECT_EQ(flown.fee, 0);
  // Planned on the pilot's skill, faster than the tow's share of the acceleration.
  EXPECT_LT(flown.days, towedDays);
  const float money = world->mPlayer.getMoney();
  call("flightPlanStartFlightButtonPressed");
  frames(1);
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money);
  EXPECT_EQ(world->mPlayerShip.getMovementState(), MovementState::OnTrajectory);
  EXPECT_EQ(pilot->taskEnvironment(), TaskEnvironments::SpaceFlight);
}

TEST_F(FlightCrewInGame, APilotWhoDiesUnderWayStopsTheShip) {
  CrewMember* pilot = hireCrewMember(TempSkills::PilotingSkill);
  ASSERT_NE(pilot, nullptr);
  frames(1);
  startFlight();
  ASSERT_EQ(world->mPlayerShip.getMovementState(), MovementState::OnTrajectory);
  const std::size_t popups = world->mPopupQueue.getPopups().size();

  pilot->die();
  EXPECT_EQ(world->mPlayerShip.getMovementState(), MovementState::Drift);
  // The stop is told with the reason: nobody pilots.
  ASSERT_GT(world->mPopupQueue.getPopups().size(), popups);
  const auto& stopped = world->mPopupQueue.getPopups().back();
  EXPECT_EQ(stopped.title, OrvantaTest::shippedText(3274));
  EXPECT_NE(stopped.text.find(OrvantaTest::shippedText(
                GameNotificationGroup::reasonText(Quill::FarlaneBase::Player::TravelRequirement::Pilot))),
            std::string::npos);
}

// Two pilots on the same plan: whoever holds the cockpit flies, the other waits. A save in flight
// and its Continue keep who flies, whatever the order the crew comes back in.
TEST_F(FlightCrewInGame, AContinueInFlightGivesTheCockpitBackToWhoeverFlew) {
  CrewMember* first = hireCrewMember(TempSkills::PilotingSkill, 79);
  CrewMember* second = hireCrewMember(TempSkills::PilotingSkill, 80);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::vector<std::uint32_t> flightPlan = first->taskPlan(TaskEnvironments::SpaceFlight).mTaskTypes;
  ASSERT_EQ(second->taskPlan(TaskEnvironments::SpaceFlight).mTaskTypes, flightPlan);
  ASSERT_EQ(flightPlan[0], static_cast<std::uint32_t>(TempTask::PilotShipTask));
  // The second takes the cockpit while the first is off it, and keeps it when the first comes back.
  first->setShiftPlan(TaskEnvironments::SpaceFlight,
                      std::vector<std::uint32_t>(flightPlan.size(), TempTask::CleanRoomTask));
  frames(1);
  startFlight();
  frames(5);
  first->setShiftPlan(TaskEnvironments::SpaceFlight, flightPlan);
  frames(5);
  ASSERT_EQ(world->mPlayerShip.getMovementState(), MovementState::OnTrajectory);
  const auto pilots = [this] {
    std::vector<std::uint32_t> flying;
    for (std::int32_t slot = 0; slot < Quill::FarlaneBase::CrewSlotCount; ++slot) {
      auto* member = dynamic_cast<CrewMember*>(world->mPlayer.getCrewMember(slot));
      if (member && member->isEmployed() && member->currentTask() &&
          member->currentTask()->mTaskType == TempTask::PilotShipTask)
        flying.push_back(member->getUniqueId());
    }
    return flying;
  };
  const std::vector<std::uint32_t> flew{second->getUniqueId()};
  ASSERT_EQ(pilots(), flew);

  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  manager = &running(GameMode::LoadGame, 4);
  world = &RunningGame::world();
  ASSERT_EQ(world->mPlayerShip.getMovementState(), MovementState::OnTrajectory);
  EXPECT_EQ(pilots(), flew) << "right after the Continue";
  frames(5);
  EXPECT_EQ(pilots(), flew) << "and on";
}

}  // namespace
