#pragma once
// A small solar system (a sun, three planets, a moon at the second) with the player's start ship
// built in it, and a log of every movement signal the ship raises, in order.

#include "RoomFixture.h"
#include "orvanta.pb.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FlightTest {

using namespace Quill::FarlaneBase;

struct SystemHost : ShipHost {
  double getGameTime() const override { return gameTime; }
  void raiseAchievementEvent(std::int32_t) override {}
  float getCargoValue() const override { return 0.0f; }
  bool hasMedicOnBoard() const override { return false; }
  const PlanetaryObject* getSystemCentre() const override { return sun.get(); }
  MovingSolarObject* findSolarTraveller(std::uint32_t id, std::int32_t) override {
    auto it = travellers.find(id);
    return it == travellers.end() ? nullptr : it->second;
  }

  double gameTime = 0.0;
  std::unique_ptr<PlanetaryObject> sun =
      std::make_unique<PlanetaryObject>(nullptr, 0.0f, 0.0f, 0.0f, "Sun", "Solar Center", 1.0f, 0.0f, 42u);
  PlanetaryObject* inner = sun->createChild(5.0f, 30.0f, 0.0f, "Inner", "", 1, 0, 1);
  PlanetaryObject* middle = sun->createChild(9.0f, 50.0f, 1.0f, "Middle", "", 1, 0, 2);
  PlanetaryObject* outer = sun->createChild(40.0f, 400.0f, 2.0f, "Outer", "", 1, 0, 3);
  // Far enough that even a full-power flight of the start ship takes days.
  PlanetaryObject* far = sun->createChild(100000.0f, 40000.0f, 3.0f, "Far", "", 1, 0, 5);
  PlanetaryObject* moon = middle->createChild(1.0f, 3.0f, 0.0f, "Moon", "", 1, 0, 4);
  std::map<std::uint32_t, MovingSolarObject*> travellers;
};

// Every movement signal of one ship as a line of text, in the order raised.
class SignalLog {
public:
  explicit SignalLog(SpaceShip& ship) {
    mState.bind<&SignalLog::state>(this);
    mEntered.bind<&SignalLog::entered>(this);
    mLeft.bind<&SignalLog::left>(this);
    mStarted.bind<&SignalLog::started>(this);
    mEnded.bind<&SignalLog::ended>(this);
    mState.connect(ship.mMovementStateSignal);
    mEntered.connect(ship.mOrbitEnteredSignal);
    mLeft.connect(ship.mOrbitLeftSignal);
    mStarted.connect(ship.mTrajectoryStartedSignal);
    mEnded.connect(ship.mTrajectoryEndSignal);
  }
  std::vector<std::string> take() { return std::exchange(lines, {}); }

  std::vector<std::string> lines;

private:
  static std::string name(PlanetaryObject* p) { return p ? p->getName() : "none"; }
  void state(std::int32_t s, Trajectory*) { lines.push_back("state " + std::to_string(s)); }
  void entered(PlanetaryObject* p) { lines.push_back("entered " + name(p)); }
  void left(PlanetaryObject* from, PlanetaryObject* to) { lines.push_back("left " + name(from) + " for " + name(to)); }
  void started(Trajectory*) { lines.push_back("started"); }
  void ended(Trajectory*) { lines.push_back("ended"); }

  Quill::QuillBase::Callback<void (*)(std::int32_t, Trajectory*)> mState;
  Quill::QuillBase::Callback<void (*)(PlanetaryObject*)> mEntered;
  Quill::QuillBase::Callback<void (*)(PlanetaryObject*, PlanetaryObject*)> mLeft;
  Quill::QuillBase::Callback<void (*)(Trajectory*)> mStarted;
  Quill::QuillBase::Callback<void (*)(Trajectory*)> mEnded;
};

struct FlightFixture : ::testing::Test {
  FlightFixture() {
    advancePlanets(0.0);
    build(ship);
  }
  // What the world does for a new game: the model, then its start rooms.
  void build(SpaceShip& target) {
    const ShipModel& model = *world.ships.getShipModel(TempShips::EntryShip);
    target.initFromShipModel(model, world.context, &host);
    for (int slot = 0; slot < SpaceShipCatalogue::StartRoomSlots; ++slot) {
      const StartRoomPlacement& start = world.ships.startRoom(model.mId, slot);
      if (start.empty()) continue;
      target.interior().addRoom(start.mColumn, start.mRow, world.type(start.mKind, start.mVariant), true);
    }
  }
  void advancePlanets(double time) {
    host.gameTime = time;
    host.sun->update(time);
    for (PlanetaryObject* p : {host.inner, host.middle, host.outer, host.far, host.moon}) p->update(time);
  }
  // The clock's step: the bodies first, then the ship.
  void advance(double time) {
    advancePlanets(time);
    ship.onGameTime(time);
  }
  // A hand-made flight of one phase, so its end time is exact.
  static Trajectory straightFlight(MovingSolarObject* target, double start, float duration) {
    Trajectory t;
    t.mPhases.push_back({duration, {0.5f, 0.01f}});
    t.mTotalDuration = duration;
    t.mStartTime = start;
    t.mStartPosition = {5.0f, 0.0f};
    t.mStartVelocity = {0.0f, 0.0f};
    t.mTarget = target;
    t.mConverged = true;
    return t;
  }

  RoomTest::RoomWorld world;
  SystemHost host;
  SpaceShip ship{world.services(), &world.ships};
};

}  // namespace FlightTest
