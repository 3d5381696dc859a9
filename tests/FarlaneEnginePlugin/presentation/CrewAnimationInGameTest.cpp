// The crew figures' animation players in a running game: what a player takes as known about its
// targets without looking is what looking finds, frame after frame, with eight figures walking,
// working and idling at speed-up; a crew member at work, on each kind of task under way and at
// each fight station, plays its task's animations.
#include "interface/PlayerShipUISync.h"
#include "presentation/AnimationComponents.h"
#include "presentation/AnimationSetPlayer.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CrewCharacterManager.h"
#include "presentation/CrewPresentation.h"

#include "support/RunningGame.h"

#include "framework/TransactionType.h"
#include "simulation/crew/Task.h"
#include "simulation/planets/Planet.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/Research.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Quill::Farlane;

class CrewAnimationInGameTest : public OrvantaTest::RunningGame {
protected:
  using Standing = AnimationSetPlayer::Standing;
};

// What a fresh look at the targets finds.
AnimationSetPlayer::Standing lookedAtTargets(const AnimationSetPlayer& player) {
  std::size_t animated = 0;
  bool allPlay = true;
  for (const AnimationManagementComponent* target : player.targets()) {
    const VisSkeletalAnimControl_cl* control = target->currentControl();
    animated += control ? 1 : 0;
    allPlay = allPlay && control && !control->IsFinished();
  }
  using Standing = AnimationSetPlayer::Standing;
  if (animated == 0) return Standing::NoneAnimated;
  return allPlay ? Standing::AllPlaying : Standing::Unknown;
}

TEST_F(CrewAnimationInGameTest, WhatEachPlayerKnowsOfItsTargetsWithoutLookingIsWhatLookingFinds) {
  GameManager& manager = running(GameMode::NewCampaignGame, 5);
  for (std::uint32_t seed = 1; seed <= CrewCharacterManager::SlotCount; ++seed)
    ASSERT_NE(hireCrewMember(0, 100 + seed), nullptr);
  auto* crew = dynamic_cast<CrewPresentation*>(manager.getPresentation().crewFigures.get());
  ASSERT_NE(crew, nullptr);
  ASSERT_TRUE(framesUntil([&] { return crew->kit().slotsInUse() + crew->manager()->pendingIds().size() == 0; }));
  manager.setTimeSpeed(1, false);

  int known[3] = {};
  int parked = 0, countingDown = 0;
  // The repetitions left of each player whose empty set shows nothing, after the frame before.
  std::map<const AnimationSetPlayer*, std::int32_t> left;
  std::uint64_t stops = Vision::Animation.GetStopCount();
  for (int frame = 0; frame < 1500; ++frame) {
    frames(1);
    const bool stoppedInFrame = Vision::Animation.GetStopCount() != stops;
    stops = Vision::Animation.GetStopCount();
    for (int slot = 0; slot < CrewCharacterManager::SlotCount; ++slot) {
      CharacterComponent* figure = crew->manager()->figure(slot);
      if (!figure) continue;
      for (const AnimationSetPlayer* player : {&figure->bodyPlayer(), &figure->portraitPlayer()}) {
        const Standing standing = player->standing();
        ++known[static_cast<int>(standing)];
        // A parked player must still know that every target plays, or that none shows anything of
        // its empty set: whatever changed that woke it. A control stopped from outside after the
        // frame's first look is seen at the start of the next frame.
        if (player->isParked()) {
          ++parked;
          if (standing == Standing::Unknown) {
            ASSERT_TRUE(stoppedInFrame) << "frame " << frame << ", crew slot " << slot;
          } else if (standing != Standing::AllPlaying) {
            ASSERT_EQ(standing, Standing::NoneAnimated) << "frame " << frame << ", crew slot " << slot;
            ASSERT_EQ(player->filledEntries(), 0) << "frame " << frame << ", crew slot " << slot;
            ++countingDown;
          }
        }
        // Such a set still counts a repetition off every frame, parked or not (or starts afresh).
        const bool empty = standing == Standing::NoneAnimated && player->filledEntries() == 0;
        const auto before = left.find(player);
        if (empty && before != left.end()) {
          const std::int32_t next = before->second > 1 ? before->second - 1 : AnimationSetPlayer::Forever;
          const std::int32_t now = player->remainingRepetitions();
          ASSERT_TRUE(now == next || now == AnimationSetPlayer::Forever)
              << now << " after " << before->second << ", frame " << frame << ", crew slot " << slot;
        }
        if (empty) left[player] = player->remainingRepetitions();
        else left.erase(player);
        if (standing != Standing::Unknown) {
          ASSERT_EQ(standing, lookedAtTargets(*player)) << "frame " << frame << ", crew slot " << slot;
        }
      }
    }
  }
  // Both kinds of knowledge were put to the test, many times.
  EXPECT_GT(known[static_cast<int>(Standing::AllPlaying)], 1000);
  EXPECT_GT(known[static_cast<int>(Standing::NoneAnimated)], 1000);
  EXPECT_GT(parked, known[static_cast<int>(Standing::AllPlaying)] / 2) << "players that know all play mostly wait parked";
  EXPECT_GT(countingDown, 1000) << "the docked crew's body players have an empty set";
}

// ---- crew at work ----

namespace Base = Quill::FarlaneBase;
using Base::TempRooms;
using Base::TempSkills;
using Base::TempTask;

// A kind of task, the room that offers it, who can do it and the animations a worker plays there
// (start animation and entries of its activity's set).
struct WorkCase {
  TempTask::Enum task;
  TempRooms::Enum room;
  TempSkills::Enum skill;
  std::set<std::string> animations;
};

const std::set<std::string> Piloting = {"piloting_start", "piloting0", "piloting1", "piloting2", "piloting3", "piloting4"};

const std::vector<WorkCase> FlightWork = {
    {TempTask::CleanRoomTask, TempRooms::Cargo, TempSkills::CleaningSkill, {"clean_start", "clean1", "clean2"}},
    {TempTask::RepairRoomTask, TempRooms::Cargo, TempSkills::RepairingSkill, {"repairing_start", "repairing1", "repairing2"}},
    {TempTask::PilotShipTask, TempRooms::Cockpit, TempSkills::PilotingSkill, Piloting},
    {TempTask::DoingScienceTask, TempRooms::ScienceLab, TempSkills::DoScienceSkill, {"work"}},
    {TempTask::CalibratingSickbayTask, TempRooms::Medic, TempSkills::MedicSkill, {"work"}},
    {TempTask::CookingTask, TempRooms::Kitchen, TempSkills::CookingSkill, {"kitchen1", "kitchen2"}},
};
const std::vector<WorkCase> FightWork = {
    {TempTask::PilotShipSpaceFightTask, TempRooms::Cockpit, TempSkills::PilotingSkill, Piloting},
    {TempTask::ManGunTurretTask, TempRooms::Turret, TempSkills::ManTurretSkill, {"work_turret"}},
    {TempTask::ManTorpedoTurretTask, TempRooms::TorpedoBay, TempSkills::ManTurretSkill, {"work_torpedo"}},
    {TempTask::ManCannonTask, TempRooms::Cannon, TempSkills::ManTurretSkill, {"work_turret"}},
    {TempTask::HackingTask, TempRooms::HackingRoom, TempSkills::HackingSkill, {"work_torpedo"}},
    {TempTask::ActivateShieldTask, TempRooms::ShieldRoom, TempSkills::DoScienceSkill, {"work_torpedo"}},
};

class CrewAtWorkInGameTest : public OrvantaTest::RunningGame, public ::testing::WithParamInterface<bool> {
protected:
  // A room of that kind aboard, installed when the ship has none (cockpits come with the ship).
  Base::Room* roomOfKind(TempRooms::Enum kind) {
    for (const auto& room : world().mPlayerShip.interior().rooms())
      if (room->mKind == kind || (kind == TempRooms::Cockpit && room->mKind == TempRooms::CockpitSmall)) return room.get();
    return installRoom([kind](const Base::RoomType& type) { return type.mKind == kind; });
  }
  // A ship with cells for every weapon room, bought in the yard of the start planet as a player buys it.
  void buyShipForAllWeapons() {
    auto* screen = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip);
    Base::PlanetaryObject* planet = world().mPlayerShip.getOrbitedPlanet();
    ASSERT_TRUE(screen && planet && planet->getShipyard());
    for (const Base::Shipyard::ShipOffer& offer : planet->getShipyard()->shipOffers()) {
      const Base::ShipModel& model = *offer.shipModel;
      if (model.mTurretSlots == 0 || model.mCannonSlots == 0 || model.mTorpedoSlots == 0) continue;
      world().mPlayer.addMoney(world().mPlayer.getShipModelValue(model), Base::TransactionType::Trade);
      const VScaleformValue item(screen->shipOffset() + model.mId);
      mMovie->ExternalCall("BoughtShip", &item, 1);
      frames(1);
      ASSERT_EQ(world().mPlayerShip.getShipModel().mId, model.mId);
      return;
    }
    FAIL() << "the yard sells no ship with cells for every weapon";
  }
  // The crew slot of a member, -1 when it has none.
  int slotOf(const Base::CrewMember* member) {
    for (int slot = 0; slot < Base::Player::CrewSlotCount; ++slot)
      if (world().mPlayer.getCrewMember(slot) == member) return slot;
    return -1;
  }
};

// Every crew member doing a task, from the frame after it began, shows one of the task's
// animations on its body, never the walk that brought it there; each kind of task is seen worked.
TEST_P(CrewAtWorkInGameTest, ACrewMemberAtEachKindOfTaskPlaysItsTasksAnimations) {
  const bool fight = GetParam();
  const std::vector<WorkCase>& cases = fight ? FightWork : FlightWork;
  GameManager& manager = running(GameMode::NewGame, 3);
  Base::GameWorld& game = world();
  auto* crew = dynamic_cast<CrewPresentation*>(manager.getPresentation().crewFigures.get());
  ASSERT_NE(crew, nullptr);
  if (fight) {
    ASSERT_NO_FATAL_FAILURE(buyShipForAllWeapons());
  }
  // Only the members hired here work: the crew the game starts with keep to their free time.
  for (int slot = 0; slot < Base::Player::CrewSlotCount; ++slot)
    if (auto* member = dynamic_cast<Base::CrewMember*>(game.mPlayer.getCrewMember(slot)))
      for (auto environment : {Base::TaskEnvironments::SpaceFlight, Base::TaskEnvironments::SpaceFight})
        member->setShiftPlan(environment, std::vector<std::uint32_t>(4, static_cast<std::uint32_t>(Base::NoId)));
  std::map<const Base::CrewMember*, const WorkCase*> workers;
  std::uint32_t seed = 300;
  for (const WorkCase& c : cases) {
    SCOPED_TRACE(c.task);
    ASSERT_NE(roomOfKind(c.room), nullptr) << "no room for the task";
    Base::CrewMember* worker = hireCrewMember(c.skill, ++seed);
    ASSERT_NE(worker, nullptr);
    const std::vector<std::uint32_t> allDay(4, static_cast<std::uint32_t>(c.task));
    worker->setShiftPlan(fight ? Base::TaskEnvironments::SpaceFight : Base::TaskEnvironments::SpaceFlight, allDay);
    workers[worker] = &c;
  }
  // Work for everyone: a dirty and damaged hold, a research project, empty sickbay and kitchen.
  Base::Room* hold = roomOfKind(TempRooms::Cargo);
  hold->changeDirt(0.6f, true);
  hold->repair(-0.6f, true);
  for (const Base::ResearchProject& project : game.research().projects(Base::ResearchType::Rooms))
    if (!project.isFinished() && game.research().currentType() == Base::ResearchType::InvalidResearch)
      game.research().startProject(project);
  ASSERT_TRUE(framesUntil([&] { return crew->kit().slotsInUse() + crew->manager()->pendingIds().size() == 0; }));

  game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(game.mPlanetaryObjects[1], 1.0f, 0.0f));
  if (fight) {
    game.spawnPirateShip();
    ASSERT_TRUE(game.mSpacefightArena.isRunning());
  }

  std::set<std::int32_t> seen;
  std::map<const Base::CrewMember*, const Base::Task*> doingBefore;
  for (int frame = 0; frame < 3000 && seen.size() < cases.size(); ++frame) {
    frames(1);
    for (const auto& [member, work] : workers) {
      const Base::Task* task = member->currentTask();
      const bool doing = task && member->needSystem().approachState() == Base::ActivityState::Doing &&
                         member->needSystem().currentActivity() == task->mActivity.get();
      const bool wasDoing = doing && doingBefore[member] == task;
      doingBefore[member] = doing ? task : nullptr;
      if (!wasDoing) continue;
      SCOPED_TRACE(testing::Message() << "task " << task->mTaskType << ", frame " << frame);
      ASSERT_EQ(task->mTaskType, work->task);
      CharacterComponent* figure = crew->manager()->figure(slotOf(member));
      ASSERT_NE(figure, nullptr);
      ASSERT_FALSE(figure->bodyPlayer().targets().empty());
      const VisSkeletalAnimControl_cl* body = figure->bodyPlayer().targets().front()->currentControl();
      const std::string playing = body ? body->GetAnimSequence()->GetName() : "nothing";
      EXPECT_TRUE(work->animations.count(playing))
          << "the body plays " << playing << (body && body->IsFinished() ? ", finished" : "");
      seen.insert(task->mTaskType);
    }
    if (HasFailure()) return;
  }
  for (const WorkCase& c : cases) EXPECT_TRUE(seen.count(c.task)) << "nobody was seen at task " << c.task;
}

INSTANTIATE_TEST_SUITE_P(UnderWayAndAtFightStations, CrewAtWorkInGameTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AtFightStations" : "UnderWay"; });

}  // namespace
