#pragma once
// The world's model of the trade of the active solar system. It holds the registered trade goods
// and the trading station of every planet of the system; the generator registers the stations
// when the player enters a system, and `reset` empties the list when the player leaves.

#include "framework/QuillRandom.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/TradingStation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvantaPB {
class EconomySimulation;
}

namespace Quill::FarlaneBase {

class PlanetaryObject;

class EconomySimulation {
public:
  // One planet's market. The economy owns the station; the planet points to it.
  struct Station {
    TradingStation station;
    PlanetaryObject* planet = nullptr;
  };

  EconomySimulation();
  EconomySimulation(const EconomySimulation&) = delete;
  EconomySimulation& operator=(const EconomySimulation&) = delete;

  // Appends the good and gives every existing station an entry for it; returns its index, which
  // is the good's TempTradingGood value when the goods are added in id order.
  std::int32_t addGood(const GoodDefinition& good);
  // Every good of the tables, in id order.
  void addGoods(const EconomyTables& tables);

  // Creates the planet's station with one entry per registered good, keeps it and points the
  // planet's market at it.
  TradingStation& registerStation(const std::string& keeperName, PlanetaryObject& planet);

  // Leaving a system: the stations go. The world clears the active system with them, so no
  // planet is left pointing at a station.
  void reset();

  const std::vector<GoodDefinition>& goods() const { return mGoods; }
  std::size_t stationCount() const { return mStations.size(); }
  // In registration order.
  const Station& station(std::size_t n) const { return *mStations[n]; }
  Station& station(std::size_t n) { return *mStations[n]; }
  QuillBase::QuillRandom& random() { return mRandom; }

  // The economy's generator state; the traders join the record with the trade routes.
  void save(OrvantaPB::EconomySimulation& message) const;
  void load(const OrvantaPB::EconomySimulation& message);

private:
  std::vector<GoodDefinition> mGoods;
  // Stations stay where they are: planets and traits keep pointers to them.
  std::vector<std::unique_ptr<Station>> mStations;
  QuillBase::QuillRandom mRandom;
};

}  // namespace Quill::FarlaneBase
