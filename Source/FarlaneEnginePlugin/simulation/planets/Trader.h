#pragma once
// One NPC trade ship of the economy: it flies to its route's start planet, buys the route's good
// there, flies to the target and sells the whole hold. Traders pay and earn nothing: only the
// stations' stocks change. The captain follows from the seed, so it is never saved.

#include "framework/Signal.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/planets/TravellerTypes.h"
#include "simulation/planets/TradeRoute.h"
#include "simulation/planets/TravellerItinerary.h"

#include <array>
#include <cstdint>
#include <iosfwd>

namespace OrvantaPB {
class Trader;
}

namespace Quill::FarlaneBase {

class ActiveSolarSystem;
class SolarTraveller;
class TradingStation;
struct ShipModel;

struct TraderCargoSlot {
  std::int32_t good = QuillBase::None;
  std::int32_t amount = 0;
  float totalPaid = 0.0f;

  bool used() const { return good != QuillBase::None; }
};

class Trader final : public TravellerItinerary {
public:
  struct State {
    enum Enum : std::int32_t { Inactive = 0, Waiting = 1, FlyingToStart = 2, Flying = 3 };
  };
  static constexpr std::size_t CargoSlots = 8;
  static constexpr float Capacity = 24.0f;
  static constexpr float SpeedFactor = 0.6f;
  static constexpr float LoadFactor = 1.3f;   // what a loaded route's amount shows of the purchase
  static constexpr double MaxStartOffset = -5.0;  // days into the first flight at most
  static constexpr std::int32_t LootPerUnit = 3;
  static constexpr std::int32_t LeastPurchase = 2;  // fewer units are not worth the trip: the trader waits

  Trader();
  Trader(const Trader&) = delete;
  Trader& operator=(const Trader&) = delete;

  // Assigned once by the world from its traveller pool.
  void setTraveller(SolarTraveller* traveller);
  SolarTraveller* traveller() const { return mTraveller; }
  void setOwnerContext(const TaskOwnerContext& context) { mContext = context; }

  // Places the trader in a newly entered system up to five days (t x 5) into a flight along
  // `route`, its hold half full.
  void startTrader(std::uint32_t seed, const TaskOwnerContext& context, const ShipModel& model,
                   const TradeRoute& route, double t, TravellerTimeSignal& gameTime);
  // Before the first route search in a newly entered system: counted as flying to `route`'s
  // target, so the search sends it on from there.
  void beginPlacement(const TradeRoute& route) {
    mCurrentRoute = route;
    mNextRoute.clear();
    mState = State::Flying;
  }
  void startRoute(const TradeRoute& route);
  // The arrival handler. With no planet or a planet without station nothing is sold.
  void arrivedInOrbit(PlanetaryObject* planet);
  float buyGoodFromStation(TradingStation& station, std::int32_t good, float wanted);
  void sellCargoToStation(TradingStation& station);
  void clearCargo();
  void setupCaptain(std::uint32_t seed);
  // Leaves the system: ship deactivated, state inactive, both routes cleared.
  void retire();
  // The trader's block of the solar-system debug report.
  void describe(std::ostream& out) const;

  void save(OrvantaPB::Trader& message) const;
  // Routes are looked up in `system`; an index outside its planet list loads as no planet.
  void load(const OrvantaPB::Trader& message, const ActiveSolarSystem& system);

  // On arrival it leaves at once for the start of the route it is to fly next, then for its target.
  Stops onwardStops() const override;

  std::int32_t state() const { return mState; }
  std::uint32_t seed() const { return mSeed; }
  const TradeRoute& currentRoute() const { return mCurrentRoute; }
  const TradeRoute& nextRoute() const { return mNextRoute; }
  void setNextRoute(const TradeRoute& route) { mNextRoute = route; }
  const std::array<TraderCargoSlot, CargoSlots>& cargo() const { return mCargo; }
  float freeCapacity() const { return mFreeCapacity; }
  const TravellerCaptain& captain() const { return mCaptain; }

private:
  void rebuildLoot();
  void connectArrival();

  TaskOwnerContext mContext;
  SolarTraveller* mTraveller = nullptr;
  std::int32_t mState = State::Inactive;
  std::uint32_t mSeed = 0;
  TradeRoute mNextRoute;
  TradeRoute mCurrentRoute;
  std::array<TraderCargoSlot, CargoSlots> mCargo{};
  float mFreeCapacity = Capacity;
  TravellerCaptain mCaptain;  // what setupCaptain gave the traveller
  QuillBase::Callback<void (*)(PlanetaryObject*)> mArrivalCallback;
};

}  // namespace Quill::FarlaneBase
