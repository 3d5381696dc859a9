// Rooms that leave the player's ship in a running game take nobody's hold with them: a seated
// passenger bay worn out in flight fails its mission and the clock runs on; rooms destroyed, sold,
// moved or lost with the ship traded in leave no passenger, crew member, robot or figure holding
// their seats, tasks, chats or model parts. Freed memory is scribbled over for these tests, so
// that a hold on a freed room crashes here as it does in the launcher.
#include "support/RunningGame.h"
#include "control/GameWorldSession.h"
#include "framework/GameState.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CrewCharacterManager.h"
#include "presentation/CrewPresentation.h"
#include "presentation/PlayerShip.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Passenger.h"
#include "simulation/crew/RoomRobot.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

class RoomHoldersInGame : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    mallopt(M_PERTURB, 0xA5);
    RunningGame::SetUp();
    manager = &running(GameMode::NewCampaignGame, 2);
    game = &world();
  }
  void TearDown() override {
    RunningGame::TearDown();
    mallopt(M_PERTURB, 0);
  }
  Base::Room* placeRoom(std::int32_t kind) {
    return installRoom([kind](const Base::RoomType& type) { return type.mKind == kind; });
  }
  Base::Room* placeBay() { return placeRoom(Base::TempRooms::PassengerBay); }
  // The board offers the passenger mission and the player takes it, as on the mission board.
  void takePassengerMission(const char* script) {
    auto* session = dynamic_cast<GameWorldSession*>(manager->getWorld());
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->spawnQuest(script, 1));
    manager->getStateMachine().setState(Quill::QuillBase::GameState::BulletinBoard);
    manager->getStateMachine().commit();
    const VScaleformValue first(0);
    mMovie->ExternalCall("MissionAccepted", &first, 1);
    frames(1);
    manager->getStateMachine().clearState(Quill::QuillBase::GameState::BulletinBoard);
    manager->getStateMachine().commit();
    frames(1);
  }
  // Towards the system's last planet: days of flight.
  void undock() {
    Base::PlanetaryObject* target = game->mActiveSolarSystem.getPlanet(game->mActiveSolarSystem.getPlanetCount() - 1);
    ASSERT_NE(target, nullptr);
    game->mPlayer.startFlight(false, game->mPlayerShip.calculateTrajectoryToPlanet(target, 1.0f, 0.0f));
    frames(2);
  }
  bool allSeated() const {
    for (const auto& passenger : game->mPlayer.getPassengers())
      if (passenger->state() != Base::PassengerState::AtActivity) return false;
    return !game->mPlayer.getPassengers().empty();
  }

  int slotOf(const Base::CrewMember* member) const {
    int slot = 0;
    while (slot < 8 && game->mPlayer.getCrewMember(slot) != member) ++slot;
    return slot;
  }
  // A crew member hired at the bar whose plan on the task page is one task in every flight shift.
  Base::CrewMember* hireFor(std::int32_t skill, std::int32_t task, std::uint32_t seed) {
    Base::CrewMember* member = hireCrewMember(skill, seed);
    if (!member) return nullptr;
    VScaleformValue plan;
    mMovie->createScaleformArray(plan);
    for (unsigned shift = 0; shift < 4; ++shift) plan.SetArrayElement(shift, VScaleformValue(static_cast<int>(task)));
    const VScaleformValue args[] = {VScaleformValue(slotOf(member)), VScaleformValue(0), plan};
    mMovie->ExternalCall("taskManagerArrayUpdate", args, 3);
    return member;
  }

  GameManager* manager = nullptr;
  Base::GameWorld* game = nullptr;
};

TEST_F(RoomHoldersInGame, ASeatedBayDestroyedInFlightFailsTheMissionAndTheClockRunsOn) {
  Base::Room* bay = placeBay();
  ASSERT_NE(bay, nullptr);
  takePassengerMission("scripts/quests/passengers/smartaleck.lua");
  ASSERT_EQ(game->mPlayer.getNumberOfPassengers(), 1);
  undock();
  ASSERT_TRUE(framesUntil([&] { return allSeated(); }, 200));
  // Worn to a hair's breadth: the passenger's own sitting finishes it.
  bay->repair(bay->damage() - 0.999f, true);
  manager->setTimeSpeed(3, true);
  frames(300);
  EXPECT_TRUE(bay->destroyed());
  EXPECT_EQ(game->mPlayer.getNumberOfPassengers(), 0);
}


// One way rooms leave the ship, as the game takes them: `gone` when the room objects go with it.
struct LeavingWay {
  const char* name;
  bool gone;
  bool reseats;  // a seat of the ship's other bay takes the passengers in
  std::function<void(Base::GameWorld&, const std::vector<Base::Room*>&)> apply;
};

const LeavingWay LeavingWays[] = {
    {"destroyed", false, false,
     [](Base::GameWorld& game, const std::vector<Base::Room*>& rooms) {
       for (Base::Room* room : rooms)
         ASSERT_TRUE(game.mPlayerShip.interior().increaseRoomDamage(room->mUniqueId, 1.0f, false));
     }},
    {"sold", true, true,
     [](Base::GameWorld& game, const std::vector<Base::Room*>& rooms) {
       Base::ShipInterior& interior = game.mPlayerShip.interior();
       for (Base::Room* room : rooms) {
         interior.removeRoom(room);
         interior.mRoomSoldSignal.emit();
       }
     }},
    {"moved", false, false,
     [](Base::GameWorld& game, const std::vector<Base::Room*>& rooms) {
       Base::ShipInterior& interior = game.mPlayerShip.interior();
       for (Base::Room* room : rooms)
         for (std::int32_t row = 0; row < interior.rows(); ++row)
           for (std::int32_t column = 0; column < interior.columns(); ++column)
             if ((column != room->mColumn || row != room->mRow) &&
                 interior.canPlaceRoom(column, room->mPlacementClass, row, room->mWidth, room)) {
               ASSERT_TRUE(interior.moveRoom(room, column, row));
               row = interior.rows();
               break;
             }
     }},
    {"traded in", true, false,
     [](Base::GameWorld& game, const std::vector<Base::Room*>&) {
       const std::int32_t model = game.mPlayerShip.getShipModel().mId;
       game.mPlayer.sellShip();
       game.mPlayer.buyShip(*game.mShipCatalogue.getShipModel(model), false);
       game.installShipModelRooms(model);
     }},
};

constexpr std::uint32_t SeatedQuest = 11;
constexpr std::uint32_t HungryQuest = 12;

// In flight: a passenger seated in a dirty, worn bay with a cleaning robot on its way to the
// bay's cleaning and a crew member to its repair; a hungry passenger eating at a canteen's vending
// machine; a cook at a kitchen's stove, its figure working the stove's model, and two crew members
// chatting in that kitchen; a second bay has free seats. Then the bay, the canteen and the
// kitchen leave the ship.
TEST_F(RoomHoldersInGame, EveryHolderLetsGoOfARoomThatLeaves) {
  for (const LeavingWay& way : LeavingWays) {
    SCOPED_TRACE(way.name);
    if (GameManager::Find()) GameManager::DestroyGameManager();
    manager = &running(GameMode::NewCampaignGame, 2);
    game = &world();
    Base::Room* bay = placeBay();
    ASSERT_NE(bay, nullptr);
    ASSERT_NE(placeBay(), nullptr);
    Base::Room* canteen = placeRoom(Base::TempRooms::Canteen);
    ASSERT_NE(canteen, nullptr);
    Base::Room* robotBay = placeRoom(Base::TempRooms::RobobayClean);
    ASSERT_NE(robotBay, nullptr);
    auto* robot = dynamic_cast<Base::RoomRobot*>(robotBay->robot());
    ASSERT_NE(robot, nullptr);
    bay->changeDirt(0.9f, true);
    bay->repair(-0.6f, true);
    Base::CrewMember* repairer = hireFor(Base::TempSkills::RepairingSkill, Base::TempTask::RepairRoomTask, 79);
    ASSERT_NE(repairer, nullptr);
    Base::Room* kitchen = placeRoom(Base::TempRooms::Kitchen);
    ASSERT_NE(kitchen, nullptr);
    Base::CrewMember* cook = hireFor(Base::TempSkills::CookingSkill, Base::TempTask::CookingTask, 80);
    ASSERT_NE(cook, nullptr);
    Base::CrewMember* talkers[] = {hireCrewMember(Base::TempSkills::CleaningSkill, 81),
                                   hireCrewMember(Base::TempSkills::CleaningSkill, 82)};
    ASSERT_NE(talkers[0], nullptr);
    ASSERT_NE(talkers[1], nullptr);
    auto* crew = dynamic_cast<Quill::Farlane::CrewPresentation*>(manager->getPresentation().crewFigures.get());
    ASSERT_NE(crew, nullptr);

    undock();
    manager->setTimeSpeed(3, true);
    ASSERT_TRUE(game->mPlayer.addPassengers(1, SeatedQuest));
    ASSERT_TRUE(game->mPlayer.addPassengers(1, HungryQuest));
    ASSERT_TRUE(game->mPlayer.increasePassengerNeed(HungryQuest, Base::TempNeeds::NeedForFood, 1.0f, 1.0f, 1));
    Base::Passenger* seated = nullptr;
    Base::Passenger* eater = nullptr;
    for (const auto& passenger : game->mPlayer.getPassengers())
      (passenger->questId() == SeatedQuest ? seated : eater) = passenger.get();
    ASSERT_NE(seated, nullptr);
    ASSERT_NE(eater, nullptr);
    std::set<const void*> held;
    const auto hold = [&](const Base::Room& room) {
      for (int slot = 0; slot < Base::Room::ActivitySlots; ++slot) held.insert(room.activity(slot));
      for (int slot = 0; slot < Base::Room::TaskSlots; ++slot) held.insert(room.task(slot));
      held.erase(nullptr);
    };
    hold(*bay);
    // The robot may first clean a room ahead of the bay in the registry.
    ASSERT_TRUE(framesUntil(
        [&] { return seated->state() == Base::PassengerState::AtActivity && held.count(robot->currentTask()); }, 3000));
    ASSERT_TRUE(framesUntil([&] { return held.count(repairer->currentTask()) > 0; }, 3000)) << "the repairer takes the bay";
    // The cook at the stove, its figure working the kitchen's model; two others chat there.
    CharacterComponent* cookFigure = nullptr;
    ASSERT_TRUE(framesUntil([&] {
      cookFigure = crew->manager() ? crew->manager()->figure(slotOf(cook)) : nullptr;
      return cookFigure && cookFigure->activityRoom() == kitchen;
    }, 3000)) << "the cook cooks";
    kitchen->startSocializing(game->mPlayer.getRelationship(slotOf(talkers[0]), slotOf(talkers[1])));
    ASSERT_NE(talkers[0]->socialActivity(), nullptr);
    hold(*kitchen);
    ASSERT_TRUE(framesUntil([&] { return eater->seat() && eater->seat()->mOwnerContext.mRoom == canteen; }, 3000))
        << "the hungry one eats";
    ASSERT_TRUE(held.count(seated->seat())) << "seated in the first bay";
    hold(*canteen);

    ASSERT_EQ(game->mPlayerShip.getOrbitedPlanet(), nullptr) << "still in flight";
    way.apply(*game, {bay, canteen, kitchen});
    frames(200);

    ASSERT_EQ(game->mPlayer.getNumberOfPassengers(), 2) << "nobody booked them: they travel on";
    if (way.gone) {
      for (const auto& passenger : game->mPlayer.getPassengers()) {
        EXPECT_FALSE(held.count(passenger->seat())) << "a passenger still holds a place in a room that left";
        EXPECT_FALSE(held.count(passenger->needSystem().targetActivity()));
        // Back to the second bay while it stands; with the whole ship gone there is no seat.
        EXPECT_EQ(passenger->seat() != nullptr, way.reseats);
      }
    }
    if (way.gone) {
      EXPECT_FALSE(held.count(repairer->currentTask())) << "the crew member still works the room";
      EXPECT_FALSE(held.count(repairer->needSystem().targetActivity()));
      EXPECT_NE(static_cast<const void*>(cookFigure->activityRoom()), static_cast<const void*>(kitchen))
          << "the cook's figure still works the model of a room that left";
      for (const Base::CrewMember* talker : talkers)
        EXPECT_FALSE(held.count(talker->socialActivity())) << "a crew member still chats in a room that left";
    }
    if (way.gone || bay->destroyed()) {
      // Cooking in a destroyed kitchen is blocked work, as cleaning a destroyed bay is.
      EXPECT_FALSE(held.count(cook->currentTask())) << "the cook still works the room";
      // The robot's hold: a removed task, or one whose room no longer asks for cleaning.
      const Base::RoomRobot* current = nullptr;
      for (const auto& room : game->mPlayerShip.interior().rooms())
        if (room->mKind == Base::TempRooms::RobobayClean) current = dynamic_cast<const Base::RoomRobot*>(room->robot());
      if (current) {
        EXPECT_FALSE(held.count(current->currentTask())) << "the robot still works the room";
      }
    } else {
      // Moved: the same seat, now at the room's new place, and the passenger sits there.
      ASSERT_TRUE(held.count(seated->seat()));
      EXPECT_EQ(seated->seat()->mGridPosition[0], static_cast<float>(bay->mColumn));
      EXPECT_EQ(seated->seat()->mGridPosition[1], static_cast<float>(bay->mRow));
      EXPECT_EQ(seated->state(), Base::PassengerState::AtActivity);
      const Base::MovementPath& path = seated->movement().mPath;
      ASSERT_FALSE(path.mNodes.empty());
      const Base::PathNode& at = path.mNodes[std::min<std::size_t>(path.mCurrentNode, path.mNodes.size() - 1)];
      EXPECT_EQ(at.mRow, bay->mRow) << "the passenger sits where the room was";
      EXPECT_GE(at.mColumn, bay->mColumn);
      EXPECT_LT(at.mColumn, bay->mColumn + bay->mWidth);
    }
  }
}

}  // namespace
