/*
 * Builds a complete test world in its constructor: crew data, activity and combat creators, weapon
 * table, empty research tables and ship catalogue, then a default SpaceShip made from those
 * services. The creators are bound to this object's own look-ups, so the fixture cannot be copied.
 * Tests call build to find a ship model that fits the wanted rooms, reach rooms and tasks through
 * room and task, and advance time with frames and fightSteps, which emit on the shared TimeKeeper.
 */
#pragma once
// A real ship built from the real catalogues, with the world's clock driving its walkers, robots
// and fight stations.

#include "CrewDataFixture.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/MovementHelper.h"
#include "simulation/crew/RoomRobot.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ResearchTables.h"
#include "simulation/world/TimeKeeper.h"
#include "support/ShipRooms.h"

#include <memory>

namespace StationTest {

using namespace Quill::FarlaneBase;

struct StationShip {
  StationShip() {
    crew.activities.fill(crew.services(), {}, activityCreators.creators());
    // The tasks take the filled activities and the combat creators, which wrap the room creators.
    crew.tasks.fill(crew.services(), crew.activities, combatCreators.creators(roomCreators.creators()));
    weapons.fill();
    int keys = 500;
    researched.fill(keys, &shipRequests, {});
    ships.fill(keys, &shipRequests, &researched, {});
    // A default ship, so ship is set even before build is called.
    ship = std::make_unique<SpaceShip>(services(), &ships);
  }
  // Copying is deleted because the look-ups bound to this would still point at the original.
  StationShip(const StationShip&) = delete;

  // The game's look-ups: a room's own ship supplies and hacks.
  ActivitySupplyShip* supplyShip(const TaskOwnerContext& c) { return c.mShip; }
  HackingShip* hackingShip(const TaskOwnerContext& c) { return c.mShip; }
  // Relies on the implicit conversion from CrewMember to StationWorker.
  StationWorker* worker(CrewMember* member) { return member; }

  RoomServices services() {
    RoomServices s;
    s.mTasks = &crew.tasks;
    s.mActivities = &crew.activities;
    s.mShips = &ships;
    s.mWeapons = &weapons;
    s.mRobots = robots.factory();
    return s;
  }

  // A ship model on which all the given kinds find a place; the rooms are added in order.
  bool build(std::initializer_list<int> kinds) {
    // Tries model ids 0 to 14, skipping the missing ones. Each try starts a fresh ship, so rooms
    // from a failed try do not carry over.
    for (int model = 0; model < 15; ++model) {
      if (!ships.getShipModel(model)) continue;
      ship = std::make_unique<SpaceShip>(services(), &ships);
      ship->initFromShipModel(*ships.getShipModel(model), {}, nullptr);
      bool all = true;
      // The && stops placing at the first kind that does not fit.
      for (int kind : kinds) all = all && place(kind);
      if (all) return true;
    }
    // No model fits all kinds; ship is left holding the last model tried.
    return false;
  }
  Room* place(int kind) { return OrvantaTest::placeRoom(ship->interior(), *ships.getRoomType(kind, 0)); }
  // Returns the first room of that kind, or null if there is none.
  Room* room(int kind) const {
    for (const auto& r : ship->interior().rooms())
      if (r->mKind == kind) return r.get();
    return nullptr;
  }
  template <class T> T* task(int kind, std::int32_t type) const {
    Room* r = room(kind);
    for (int slot = 0; r && slot < Room::TaskSlots; ++slot)
      if (r->task(slot) && r->task(slot)->mTaskType == type) return dynamic_cast<T*>(r->task(slot));
    return nullptr;
  }
  // Advances walkers and robots by whole frames of game days.
  void frames(int count, float days) {
    for (int i = 0; i < count; ++i) clock.mGameDeltaSignal.emit(days);
  }
  void fightSteps(int count, float seconds = 1.0f / 30.0f) {
    for (int i = 0; i < count; ++i) clock.mSpaceFightStepSignal.emit(seconds);
  }

  TimeKeeper clock;
  CrewTest::CrewData crew;
  // Declared after clock and crew because member initialisers run in order and the creators use
  // them.
  CharacterActivityCreators activityCreators{SupplyShipLookup::bind<&StationShip::supplyShip>(this)};
  RoomTaskCreators roomCreators{SupplyShipLookup::bind<&StationShip::supplyShip>(this),
                                HackingShipLookup::bind<&StationShip::hackingShip>(this), {},
                                TextLookup::bind<&CrewTest::FakeTexts::lookup>(&crew.texts)};
  CombatTaskCreators combatCreators{&clock, StationWorkerLookup::bind<&StationShip::worker>(this),
                                    TextLookup::bind<&CrewTest::FakeTexts::lookup>(&crew.texts)};
  RoomRobotCreator robots{clock};
  ResearchTables researched;  // nothing researched
  TooltipRequestSignal shipRequests;
  SpaceShipCatalogue ships;
  WeaponTable weapons;
  std::unique_ptr<SpaceShip> ship;
};

}  // namespace StationTest
