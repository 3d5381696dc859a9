#pragma once
// Rooms built from the real catalogues and weapon table, belonging to a real player's ship built
// from the entry model, with the player's research as the game links it to the science tasks, the
// research tables the game fills, and bay robots walking on the world's clock.

#include "../crew/CrewDataFixture.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/RoomRobot.h"
#include "simulation/crew/Task.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchTables.h"
#include "simulation/world/ResearchTaskLink.h"
#include "simulation/world/TimeKeeper.h"
#include "support/ShipRooms.h"

#include <memory>
#include <vector>

#include "orvanta.pb.h"

namespace RoomTest {

using namespace Quill::FarlaneBase;

// The world's part of room building. Stays where it is: the look-ups point to it.
struct RoomWorld {
  RoomWorld() {
    crew.activities.fill(crew.services(), {}, activityCreators.creators());
    crew.tasks.fill(crew.services(), crew.activities, taskCreators.creators());
    weapons.fill();
    int keys = 500;
    researched.fill(keys, &shipRequests, {});
    ships.fill(keys, &shipRequests, &researched, {});
    ship = std::make_unique<SpaceShip>(services(), &ships);
    ship->initFromShipModel(*ships.getShipModel(TempShips::EntryShip), {}, nullptr);
    context.mShip = ship.get();
  }
  RoomWorld(const RoomWorld&) = delete;

  // The game's look-ups: a room's own ship supplies and hacks, and only the player's ship researches.
  ActivitySupplyShip* supplyShip(const TaskOwnerContext& c) { return c.mShip; }
  HackingShip* hackingShip(const TaskOwnerContext& c) { return c.mShip; }
  TaskResearch* playerResearch(const TaskOwnerContext& c) { return c.mShip && c.mShip == ship.get() ? &researchLink : nullptr; }
  bool hullResearched(const TaskOwnerContext&) { return researched.isResearched(Room::HullTechnology); }
  RoomRobotPart* makeRobot(const TaskOwnerContext& owner, std::int32_t kind) {
    return new RoomRobot(owner, kind, *robotClock);
  }

  RoomServices services() {
    RoomServices s;
    s.mTasks = &crew.tasks;
    s.mActivities = &crew.activities;
    s.mShips = &ships;
    s.mWeapons = &weapons;
    s.mRobots = RoomRobotFactory::bind<&RoomWorld::makeRobot>(this);
    s.mHullResearched = HullResearchLookup::bind<&RoomWorld::hullResearched>(this);
    return s;
  }
  const RoomType& type(int kind, int variant = 0) const { return *ships.getRoomType(kind, variant); }
  std::unique_ptr<Room> make(int kind, int variant = 0) {
    return std::make_unique<Room>(type(kind, variant), services(), context);
  }
  // Builds the room into the player's ship at the first place it fits, so it adds to the ship's
  // values (supply capacity, cargo, ...); null when it fits nowhere.
  Room* install(int kind) { return OrvantaTest::placeRoom(ship->interior(), type(kind)); }

  // A room project (key: its material) with the given work left becomes the current one.
  void startResearch(std::int32_t key, float work) {
    ResearchProject project;
    project.type = ResearchType::Rooms;
    project.key = key;
    project.initialTime = project.remainingTime = work;
    research.startProject(project);
  }
  float remainingResearch() const {
    const ResearchProject* project = research.currentProject();
    return project ? project->remainingTime : -1.0f;
  }

  Research research;
  ResearchTaskLink researchLink{research};
  TimeKeeper clock;
  // Bays' robots walk on this clock; a scene with its own clock points it there.
  TimeKeeper* robotClock = &clock;
  CrewTest::CrewData crew;
  CharacterActivityCreators activityCreators{SupplyShipLookup::bind<&RoomWorld::supplyShip>(this)};
  RoomTaskCreators taskCreators{SupplyShipLookup::bind<&RoomWorld::supplyShip>(this),
                                HackingShipLookup::bind<&RoomWorld::hackingShip>(this),
                                TaskResearchLookup::bind<&RoomWorld::playerResearch>(this),
                                TextLookup::bind<&CrewTest::FakeTexts::lookup>(&crew.texts)};
  ResearchTables researched;
  TooltipRequestSignal shipRequests;
  SpaceShipCatalogue ships;
  WeaponTable weapons;
  // The player's ship: the rooms made here belong to it (without standing in its interior).
  std::unique_ptr<SpaceShip> ship;
  TaskOwnerContext context;
};

// The first task slot of this type; null when the room has none.
inline Task* taskOf(const Room& room, std::int32_t type) {
  for (int slot = 0; slot < Room::TaskSlots; ++slot)
    if (room.task(slot) && room.task(slot)->mTaskType == type) return room.task(slot);
  return nullptr;
}

// A ship of side x side cargo holds: a model of plain floor that fits them, and their save record.
inline void cargoHoldShip(const RoomWorld& world, int side, ShipModel& model, OrvantaPB::SpaceShip& record) {
  const RoomType& cargo = world.type(TempRooms::Cargo);
  constexpr std::uint8_t Floor = 1u << CellFlag::Interior;
  model.mLayout.assign(static_cast<std::size_t>(side),
                       std::vector<std::uint8_t>(static_cast<std::size_t>(side * cargo.mWidth), Floor));
  for (int row = 0; row < side; ++row)
    for (int n = 0; n < side; ++n) {
      OrvantaPB::Room& room = *record.add_rooms();
      room.set_room_kind(TempRooms::Cargo);
      room.set_column(n * cargo.mWidth);
      room.set_row(row);
      room.set_damage(0.0f);
      room.set_dirt(0.0f);
    }
}

}  // namespace RoomTest
