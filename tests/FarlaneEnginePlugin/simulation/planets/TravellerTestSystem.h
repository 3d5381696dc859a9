#pragma once
// A small solar system of real planets with stations, and a traveller that records what its
// trader or pirate asks of it and arrives where it was sent when the test says so.

#include "EconomyTestPlanet.h"
#include "orvanta.pb.h"
#include "simulation/planets/NpcTraveller.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/world/ActiveSolarSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace OrvantaTest {

using namespace Quill::FarlaneBase;

class RecordingTraveller : public NpcTraveller {
public:
  struct Flight {
    PlanetaryObject* from;
    PlanetaryObject* to;
    float speedFactor;
    double offset;
  };

  void setCaptain(const TravellerCaptain& c) override { captain = c; }
  void setLoot(std::span<const LootEntry> entries) override {
    loot.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), MaxLoot)));
  }
  void setIntercepting(bool value) override { intercepting = value; }
  void initShip(const ShipModel&, const TaskOwnerContext&) override { ++shipInits; }
  void activate(TimeSignal& signal) override {
    active = true;
    timeSignal = &signal;
  }
  void deactivate() override {
    active = false;
    loot.clear();
    orbitEntered.disconnectAll();
    trajectoryEnd.disconnectAll();
  }
  void placeOnCourse(PlanetaryObject* from, PlanetaryObject* to, float speedFactor, double offset) override {
    orbited = nullptr;
    destination = to;
    flights.push_back({from, to, speedFactor, offset});
  }
  void travelToPlanet(PlanetaryObject* planet, float speedFactor) override {
    flights.push_back({orbited, planet, speedFactor, 0.0});
    orbited = nullptr;
    destination = planet;
  }
  PlanetaryObject* orbitedPlanet() override { return orbited; }
  double remainingFlightTime() override { return remaining; }
  OrbitSignal& orbitEnteredSignal() override { return orbitEntered; }
  TrajectorySignal& trajectoryEndSignal() override { return trajectoryEnd; }
  void saveShip(OrvantaPB::SpaceShip& message) const override { message.set_model_id(modelId); }
  void loadShip(const OrvantaPB::SpaceShip& message) override { loadedModelId = static_cast<int>(message.model_id()); }

  // The ship reaches the planet it was last sent to.
  void arrive() { enterOrbit(destination); }
  void enterOrbit(PlanetaryObject* planet) {
    orbited = planet;
    orbitEntered.emit(planet);
  }

  TravellerCaptain captain;
  std::vector<LootEntry> loot;
  bool intercepting = false;
  int shipInits = 0;
  bool active = false;
  TimeSignal* timeSignal = nullptr;
  PlanetaryObject* orbited = nullptr;
  PlanetaryObject* destination = nullptr;
  std::vector<Flight> flights;
  double remaining = 0.0;
  OrbitSignal orbitEntered;
  TrajectorySignal trajectoryEnd;
  std::uint32_t modelId = 3;
  int loadedModelId = -1;
};

// Planets on a line out from the sun, 1000 units apart, each with a station of the 37 goods
// (every good neutral until the test sets it).
struct StationSystem {
  explicit StationSystem(int planets) {
    for (int i = 0; i < planets; ++i) {
      PlanetaryObject* p = system.mSun.createChild(1000.0f * static_cast<float>(i + 1), 0.0f, 0.0f,
                                                   "P" + std::to_string(i), "", 1.0f, 0.0f, 100u + static_cast<std::uint32_t>(i));
      auto station = std::make_unique<TradingStation>(p, "S" + std::to_string(i));
      registerGoods(*station);
      p->setTradingStation(station.get());
      stations.push_back(std::move(station));
    }
  }
  PlanetaryObject* planet(int i) const { return system.getPlanet(static_cast<std::size_t>(i)); }
  TradingStation& station(int i) { return *stations[static_cast<std::size_t>(i)]; }

  ActiveSolarSystem system;
  std::vector<std::unique_ptr<TradingStation>> stations;
};

}  // namespace OrvantaTest
