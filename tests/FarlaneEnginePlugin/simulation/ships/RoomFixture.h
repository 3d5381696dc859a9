#pragma once
// Rooms built from the real catalogues and weapon table, with the player's research as the game
// links it to the science tasks, and a ship and robots that record what the rooms and their tasks
// ask of them.

#include "../crew/CrewDataFixture.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/RoomRobot.h"
#include "simulation/crew/Task.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchTaskLink.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace OrvantaPB {
class RoomRobot;
}

namespace RoomTest {

using namespace Quill::FarlaneBase;

struct FakeShip : ActivitySupplyShip, HackingShip {
  SupplySignal signals[2];
  float values[2] = {0.0f, 0.0f};
  float maximum = 100.0f;
  std::vector<std::pair<std::uint32_t, float>> added;
  std::vector<std::uint32_t> removed;
  struct Update {
    HackingMode::Enum mode;
    std::uint32_t worker;
    float efficiency, dt;
    TargetSystem::Enum target;
  };
  std::vector<Update> updates;

  SupplySignal& suppliesSignal(ShipSupply::Enum supply) override { return signals[supply]; }
  void changeSupplies(ShipSupply::Enum supply, float delta) override {
    values[supply] = std::clamp(values[supply] + delta, 0.0f, maximum);
    signals[supply].emit(values[supply], maximum);
  }
  void set(ShipSupply::Enum supply, float value) { changeSupplies(supply, value - values[supply]); }
  void addHacker(std::uint32_t worker, float skill) override { added.emplace_back(worker, skill); }
  void removeHacker(std::uint32_t worker) override { removed.push_back(worker); }
  void updateHacker(HackingMode::Enum mode, std::uint32_t worker, float e, float dt,
                    TargetSystem::Enum target) override {
    updates.push_back({mode, worker, e, dt, target});
  }
};

struct FakeRobot : RoomRobotPart {
  std::int32_t kind = 0;
  std::uint32_t state = 0;
  int resumes = 0;
  void resumeWorking() override {
    state = 5;
    ++resumes;
  }
  // In RoomFixture.cpp, so the fixture's users need not compile the records.
  void save(OrvantaPB::RoomRobot& record) const override;
  void load(const OrvantaPB::RoomRobot& record) override;
};

class Researched : public TechnologyResearchState {
public:
  bool isResearched(int id) const override { return ids.count(id) != 0; }
  std::set<int> ids;
};

// The world's part of room building. Stays where it is: the look-ups point to it.
struct RoomWorld {
  RoomWorld() {
    crew.activities.fill(crew.services(), {}, activityCreators.creators());
    crew.tasks.fill(crew.services(), crew.activities, taskCreators.creators());
    weapons.fill();
    int keys = 500;
    ships.fill(keys, &shipRequests, &researched, {});
    context.mShip = reinterpret_cast<SpaceShip*>(&ship);
    context.mPlayer = reinterpret_cast<Player*>(&researchLink);
  }
  RoomWorld(const RoomWorld&) = delete;

  ActivitySupplyShip* supplyShip(const TaskOwnerContext& c) { return c.mShip ? &ship : nullptr; }
  HackingShip* hackingShip(const TaskOwnerContext& c) { return c.mShip ? &ship : nullptr; }
  TaskResearch* playerResearch(const TaskOwnerContext& c) { return c.mPlayer ? &researchLink : nullptr; }
  bool hullResearched(const TaskOwnerContext&) { return hull; }
  RoomRobotPart* makeRobot(const TaskOwnerContext& owner, std::int32_t kind) {
    if (robotClock) return new RoomRobot(owner, kind, *robotClock);
    auto* r = new FakeRobot();
    r->kind = kind;
    return r;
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

  FakeShip ship;
  Research research;
  ResearchTaskLink researchLink{research};
  bool hull = false;
  // Set: bays get real robots that walk on this clock instead of recording stand-ins.
  TimeKeeper* robotClock = nullptr;
  CharacterActivityCreators activityCreators{SupplyShipLookup::bind<&RoomWorld::supplyShip>(this)};
  RoomTaskCreators taskCreators{SupplyShipLookup::bind<&RoomWorld::supplyShip>(this),
                                HackingShipLookup::bind<&RoomWorld::hackingShip>(this),
                                TaskResearchLookup::bind<&RoomWorld::playerResearch>(this),
                                TextLookup::bind<&CrewTest::FakeTexts::lookup>(&crew.texts)};
  CrewTest::CrewData crew;
  Researched researched;
  TooltipRequestSignal shipRequests;
  SpaceShipCatalogue ships;
  WeaponTable weapons;
  TaskOwnerContext context;
};

// The first task slot of this type; null when the room has none.
inline Task* taskOf(const Room& room, std::int32_t type) {
  for (int slot = 0; slot < Room::TaskSlots; ++slot)
    if (room.task(slot) && room.task(slot)->mTaskType == type) return room.task(slot);
  return nullptr;
}

}  // namespace RoomTest
