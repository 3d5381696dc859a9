#pragma once
// The world's model of the trade of the active solar system. It holds the registered trade goods,
// the trading station of every planet of the system and the 32 NPC traders. Once a game day the
// markets update, the demands are scored and idle traders get routes from a producer to a
// consumer. The generator registers the stations when the player enters a system, and `reset`
// empties the list and sends the traders away when the player leaves.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/TradeRoutePlanner.h"
#include "simulation/planets/Trader.h"
#include "simulation/planets/TradingStation.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvantaPB {
class EconomySimulation;
}

namespace Quill::FarlaneBase {

class ActiveSolarSystem;
class ContactInfo;
class PlanetaryObject;
class SolarTraveller;
class SolarTravellerPool;
class SpaceShipCatalogue;

// What the traders read of their world: the system whose planets routes name, and the ship
// catalogue they are outfitted from.
struct EconomyWorld {
  ActiveSolarSystem* system = nullptr;
  const SpaceShipCatalogue* catalogue = nullptr;
};

class EconomySimulation {
public:
  // One planet's market. The economy owns the station; the planet points to it.
  struct Station {
    TradingStation station;
    PlanetaryObject* planet = nullptr;
  };

  static constexpr std::size_t TraderCount = TradeRoutePlanner::MaxTraders;
  static constexpr std::uint32_t Seed = 42;

  using TravellerSignal = QuillBase::Signal<void (*)(SolarTraveller*)>;
  using TraderSignal = QuillBase::Signal<void (*)(Trader*)>;
  using DaySignal = QuillBase::Signal<void (*)(double)>;

  EconomySimulation();
  ~EconomySimulation();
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

  // Once, at world construction: one traveller of the pool per trader, kept for the game.
  void assignTravellers(SolarTravellerPool& pool);
  void setWorld(const EconomyWorld& world) { mWorld = world; }

  // Entering a system or after a load: the context, the day and the ships' clock; the generator
  // starts again from 42 and the demands are scored anew.
  void initialize(const TaskOwnerContext& context, DaySignal& daySignal, TravellerTimeSignal& timeSignal);
  // Places `count` traders mid-flight on their first routes, outfitted for `shipModel`.
  void startTraders(std::int32_t count, std::int32_t shipModel);
  void rebuildCandidates();
  void findNextTradeRouteForTraders();
  // Daily: markets, demands, routes.
  void onDay(double gameTime);
  // After a trader's own arrival handling: when one set out with nothing planned after its route,
  // demands are scored anew and routes searched, so that where it goes on is known while it flies.
  void onTraderArrived(PlanetaryObject* planet);
  // The player's ship reached a traveller: when it is a trader's, that trader is selected.
  void selectTrader(SolarTraveller* traveller);
  // A fight ended with a SpaceFightResult against `opponent`: a trader of this economy when it is
  // one's traveller. The selection ends either way.
  void onSpaceFightFinished(std::int32_t result, const ContactInfo* opponent);

  // Leaving a system: the traders go inactive and the stations go. The world clears the active
  // system with them, so no planet is left pointing at a station.
  void reset();

  const std::vector<GoodDefinition>& goods() const { return mGoods; }
  std::size_t stationCount() const { return mStations.size(); }
  // In registration order.
  const Station& station(std::size_t n) const { return *mStations[n]; }
  Station& station(std::size_t n) { return *mStations[n]; }
  QuillBase::QuillRandom& random() { return mRandom; }
  Trader& trader(std::size_t slot) { return mTraders[slot]; }
  const Trader& trader(std::size_t slot) const { return mTraders[slot]; }
  std::int32_t selectedTrader() const { return mSelected; }
  const TradeRoutePlanner& planner() const { return mPlanner; }

  // The generator state and the active traders with their routes. `fought` is the opponent of a
  // fight decided with `result` but not over yet (its loot on screen): when that is the selected
  // trader, its record keeps the result, and the load sends it on as the fight's end does.
  void save(OrvantaPB::EconomySimulation& message, const ContactInfo* fought = nullptr, std::int32_t result = 0) const;
  void load(const OrvantaPB::EconomySimulation& message);

  TravellerSignal mTraderSelectedSignal;
  TraderSignal mTraderDefeatedSignal;
  // Connected by the world to the player's traveller-reached signal.
  QuillBase::Callback<void (*)(SolarTraveller*)> mSelectionCallback;

private:
  std::vector<EconomyStation> stationViews() const;
  // The slot whose traveller the opponent is; TraderCount for none.
  std::size_t slotOf(const ContactInfo* opponent) const;
  // After its fight: mended; won by the player, emptied and put at its next route's start or a
  // drawn planet, else at its current route's target.
  void sendOffAfterFight(std::size_t slot, std::int32_t result);
  // Demands and routes for the flying traders that have no route after their present one.
  void planOnwardRoutes();

  std::vector<GoodDefinition> mGoods;
  // Stations stay where they are: planets and traits keep pointers to them.
  std::vector<std::unique_ptr<Station>> mStations;
  QuillBase::QuillRandom mRandom;
  EconomyWorld mWorld;
  TaskOwnerContext mContext;
  std::array<Trader, TraderCount> mTraders;
  std::array<SolarTraveller*, TraderCount> mTravellers{};
  std::int32_t mSelected = -1;
  TradeRoutePlanner mPlanner;
  TravellerTimeSignal* mTimeSignal = nullptr;
  QuillBase::Callback<void (*)(double)> mDayCallback;
  // Below the trader's own arrival callback, so it runs once the trader has set out again.
  QuillBase::Callback<void (*)(PlanetaryObject*)> mArrivalCallback{-1};
};

}  // namespace Quill::FarlaneBase
