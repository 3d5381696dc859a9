/*
 * Drives one economy trade ship through its states and keeps its hold in step with the stations. A
 * route reaches the trader through startTrader (mid-flight, half loaded) or startRoute. The
 * traveller's orbit signal then calls arrivedInOrbit, which sells the whole hold and either buys
 * at the route's start or moves on to the stored next route. Each change to the hold ends in
 * rebuildLoot, so the ship's loot follows the cargo slots. The captain is rebuilt from the seed on
 * start and on load, and save/load write routes as planet indices of the active system.
 */
#include "simulation/planets/Trader.h"

#include "framework/QuillLog.h"
#include "framework/QuillRandom.h"
#include "orvanta.pb.h"
#include "simulation/crew/CharacterNames.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/QuoteSources.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/world/ActiveSolarSystem.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace Quill::FarlaneBase {

namespace {

// Any value outside the known states, such as a state read from a damaged save, reads as
// "inactive".
const char* stateText(std::int32_t state) {
  switch (state) {
    case Trader::State::Flying: return "flying";
    case Trader::State::FlyingToStart: return "flying to start";
    case Trader::State::Waiting: return "waiting";
    default: return "inactive";
  }
}

// The index is the planet's place in the active system, which is what planetAt looks up on load; a
// missing planet is written as None.
std::uint32_t planetIndex(const PlanetaryObject* planet) {
  return planet ? static_cast<std::uint32_t>(planet->getIndex()) : static_cast<std::uint32_t>(QuillBase::None);
}

// An index at or past the planet count gives nullptr instead of reading past the list.
PlanetaryObject* planetAt(const ActiveSolarSystem& system, std::uint32_t index) {
  return index < system.getPlanetCount() ? system.getPlanet(index) : nullptr;
}

void saveRoute(const TradeRoute& route, OrvantaPB::TradeRoute& out) {
  out.set_start_planet(planetIndex(route.start));
  out.set_target_planet(planetIndex(route.target));
  out.set_good(static_cast<std::uint32_t>(route.good));
  out.set_amount(route.amount);
}

TradeRoute loadRoute(const OrvantaPB::TradeRoute& in, const ActiveSolarSystem& system) {
  return {planetAt(system, in.start_planet()), planetAt(system, in.target_planet()),
          static_cast<std::int32_t>(in.good()), in.amount()};
}

void describeRoute(std::ostream& out, const char* title, const TradeRoute& route) {
  out << title << "from " << (route.start ? route.start->getName() : "-") << " to "
      << (route.target ? route.target->getName() : "-") << " good " << route.good << " (" << route.amount << ")\n";
}
}  // namespace

// The callback stays bound to this object; copying is deleted, so the binding cannot end up naming
// a different trader.
Trader::Trader() { mArrivalCallback.bind<&Trader::arrivedInOrbit>(this); }

// Passing null only drops the ship; a non-null traveller is told to ask this trader for its onward
// stops.
void Trader::setTraveller(SolarTraveller* traveller) {
  mTraveller = traveller;
  if (mTraveller) mTraveller->setItinerary(this);
}

// Example: flying to the start with a next route set gives current target, next start, next
// target; while Flying only the next route's two planets. Waiting or inactive traders list none,
// and a next route missing its good or either planet adds nothing.
TravellerItinerary::Stops Trader::onwardStops() const {
  Stops stops;
  stops.speedFactor = SpeedFactor;
  if (mState == State::FlyingToStart) stops.add(mCurrentRoute.target);
  if ((mState == State::FlyingToStart || mState == State::Flying) && mNextRoute.hasGood() && mNextRoute.hasPlanets()) {
    stops.add(mNextRoute.start);
    stops.add(mNextRoute.target);
  }
  return stops;
}

void Trader::startTrader(std::uint32_t seed, const TaskOwnerContext& context, const ShipModel& model,
                         const TradeRoute& route, double t, TravellerTimeSignal& gameTime) {
  // t scales the negative maximum: t = 0.4 gives -2.0, two days already flown.
  const double offset = t * MaxStartOffset;
  mContext = context;
  // The arrival callback stays disconnected while the ship is set up and reconnects only at the
  // end, so no arrival reaches a half-started trader.
  mArrivalCallback.disconnectAll();
  mSeed = seed;
  setupCaptain(seed);
  mTraveller->initShip(model, context);
  mTraveller->activate(gameTime);
  mCurrentRoute = route;
  mTraveller->placeOnCourse(route.start, route.target, SpeedFactor, offset);
  mState = State::Flying;
  mNextRoute.good = QuillBase::None;
  // Half the amount, cut to whole units in the slot: amount 9 puts 4 units aboard while the route
  // shows 4.5.
  mCargo[0] = {route.good, static_cast<std::int32_t>(route.amount * 0.5f), 0.0f};
  mCurrentRoute.amount = route.amount * 0.5f;
  rebuildLoot();
  connectArrival();
}

void Trader::startRoute(const TradeRoute& route) {
  mCurrentRoute = route;
  if (!route.hasPlanets()) {
    // The economy only hands out routes between two station planets.
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "Trader %u: route without planets, waiting", mSeed);
    mState = State::Waiting;
    return;
  }
  // Already orbiting the start, so buy now; with no station, or fewer than LeastPurchase units to
  // buy, the trader waits instead of flying empty.
  if (route.start == mTraveller->orbitedPlanet()) {
    TradingStation* station = route.start->tradingStation();
    const float bought = station ? buyGoodFromStation(*station, route.good, route.amount) : 0.0f;
    if (bought > 0.0f) {
      // The route's amount shows the purchase times LoadFactor: 10 units bought show as 13.
      mCurrentRoute.amount = bought * LoadFactor;
      mTraveller->travelToPlanet(route.target, SpeedFactor);
      mState = State::Flying;
    } else {
      mState = State::Waiting;
    }
    return;
  }
  // Elsewhere it first flies to the start; arrivedInOrbit then calls startRoute again with this
  // route, and this time the orbit matches.
  mTraveller->travelToPlanet(route.start, SpeedFactor);
  mState = State::FlyingToStart;
}

void Trader::arrivedInOrbit(PlanetaryObject* planet) {
  // A fight may end with the ship put nowhere or at a planet without market: nothing to sell there.
  if (TradingStation* station = planet ? planet->tradingStation() : nullptr) sellCargoToStation(*station);
  // Selling comes first, so a route started below buys into an empty hold, also at the start
  // planet of a FlyingToStart leg. Flying ends a delivery: with no next route the trader waits.
  if (mState == State::Flying) {
    if (!mNextRoute.hasGood()) {
      mState = State::Waiting;
    } else {
      // Copied first, and the next route is cleared afterwards whether it started or the trader
      // went to waiting.
      const TradeRoute next = mNextRoute;
      startRoute(next);
      mNextRoute.good = QuillBase::None;
    }
  } else if (mState == State::FlyingToStart) {
    // At the start planet, running the current route again takes the buying branch of startRoute;
    // copied so startRoute does not read a member it assigns.
    const TradeRoute current = mCurrentRoute;
    startRoute(current);
  }
}

float Trader::buyGoodFromStation(TradingStation& station, std::int32_t good, float wanted) {
  const float stock = station.getStock(good);
  // Whole units only: stock 7.6, wanted 10 and 24 free give 7.
  const auto units = static_cast<std::int32_t>(std::min({stock, wanted, mFreeCapacity}));
  if (units < LeastPurchase) {
    QuillBase::quillLog(QuillBase::LogLevel::Debug, "buyGood failed: stock %.2f, free capacity %.2f, wanted %.2f",
                        stock, mFreeCapacity, wanted);
    return 0.0f;
  }
  // Priced as a delivery to the station; traders pay nothing, the total only marks the cargo.
  const float total = station.getAveragePrice(good, units) * static_cast<float>(units);
  // Free capacity is counted again from the slots before the new units are added; a slot already
  // holding this good is preferred over the first empty one.
  mFreeCapacity = Capacity;
  TraderCargoSlot* same = nullptr;
  TraderCargoSlot* empty = nullptr;
  for (TraderCargoSlot& slot : mCargo) {
    if (slot.used()) {
      mFreeCapacity -= static_cast<float>(slot.amount);
      if (!same && slot.good == good) same = &slot;
    } else if (!empty) {
      empty = &slot;
    }
  }
  if (same) {
    same->amount += units;
    same->totalPaid += total;
  } else if (empty) {
    *empty = {good, units, total};
  } else {
    // Every slot holds another good: nothing is bought and the station keeps its stock.
    return 0.0f;
  }
  mFreeCapacity -= static_cast<float>(units);
  station.removeStock(good, static_cast<float>(units));
  rebuildLoot();
  QuillBase::quillLog(QuillBase::LogLevel::Debug, "BOUGHT %d of good %d", units, good);
  return static_cast<float>(units);
}

void Trader::sellCargoToStation(TradingStation& station) {
  for (TraderCargoSlot& slot : mCargo) {
    if (!slot.used()) continue;
    // The station clamps its stock at the maximum, so units beyond it are not kept.
    station.addStock(slot.good, static_cast<float>(slot.amount));
    slot = {};
  }
  mFreeCapacity = Capacity;
  rebuildLoot();
}

void Trader::clearCargo() {
  mCargo.fill({});
  // An empty hold is a free hold, also when the trader next docks where nothing is sold.
  mFreeCapacity = Capacity;
  rebuildLoot();
}

void Trader::setupCaptain(std::uint32_t seed) {
  // Same seed, same captain: load relies on it, so the draw order (race, then gender and name for
  // humans, then completeCaptain) must stay as it is.
  QuillBase::QuillRandom random(seed);
  TravellerCaptain captain;
  if (random.nextUInt() % 2u == 0u) {
    captain.race = TempRace::HumanRace;
    const bool male = random.nextBool();
    captain.gender = male ? TempGender::Male : TempGender::Female;
    captain.name = CharacterNameGenerator::FromSeed(male ? CharacterNameGenerator::HumanMale : CharacterNameGenerator::HumanFemale,
                                                    random.nextUInt());
  } else {
    captain.race = TempRace::AlienRace;
    captain.gender = TempGender::Hybrid;
    captain.name = CharacterNameGenerator::FromSeed(CharacterNameGenerator::Alien, random.nextUInt());
  }
  completeCaptain(captain, random, makeNormalQuotesCallback(), seed, ContactKind::Trader);
  mCaptain = captain;
  if (mTraveller) mTraveller->setCaptain(mCaptain);
}

void Trader::retire() {
  // Disconnecting keeps later orbit signals of the ship from reaching this trader.
  if (mTraveller) mTraveller->deactivate();
  mArrivalCallback.disconnectAll();
  mState = State::Inactive;
  mCurrentRoute.clear();
  mNextRoute.clear();
}

void Trader::describe(std::ostream& out) const {
  out << "State: " << stateText(mState) << "\nCargo: ";
  const char* separator = "";
  for (const TraderCargoSlot& slot : mCargo) {
    if (!slot.used()) continue;
    out << separator << slot.good << ": " << slot.amount;
    separator = ", ";
  }
  out << "\n";
  if (mCurrentRoute.hasGood()) {
    describeRoute(out, "Current Traderoute: ", mCurrentRoute);
    out << "Arrives in " << (mTraveller ? mTraveller->remainingFlightTime() : 0.0) << "\n";
  }
  if (mNextRoute.hasGood()) describeRoute(out, "Next Traderoute: ", mNextRoute);
}

void Trader::save(OrvantaPB::Trader& message) const {
  // Needs a traveller: the ship is used unchecked here, as in load.
  mTraveller->saveShip(*message.mutable_ship());
  message.set_state(static_cast<std::uint32_t>(mState));
  saveRoute(mNextRoute, *message.mutable_next_route());
  saveRoute(mCurrentRoute, *message.mutable_current_route());
  // Every slot is written, empty ones too, so a record keeps the slot positions.
  for (const TraderCargoSlot& slot : mCargo) {
    OrvantaPB::CargoPacket* packet = message.add_cargo();
    packet->set_good(static_cast<std::uint32_t>(slot.good));
    packet->set_amount(static_cast<std::uint32_t>(slot.amount));
    packet->set_total_price(slot.totalPaid);
  }
  message.set_name_seed(mSeed);
}

void Trader::load(const OrvantaPB::Trader& message, const ActiveSolarSystem& system) {
  mTraveller->loadShip(message.ship());
  mState = static_cast<std::int32_t>(message.state());
  mSeed = message.name_seed();
  // The captain is not in the record; it is rebuilt from the seed.
  setupCaptain(mSeed);
  mNextRoute = loadRoute(message.next_route(), system);
  mCurrentRoute = loadRoute(message.current_route(), system);
  // A record may hold fewer packets than slots: the rest stay empty.
  mFreeCapacity = Capacity;
  for (std::size_t i = 0; i < mCargo.size(); ++i) {
    if (i >= static_cast<std::size_t>(message.cargo_size())) {
      mCargo[i] = {};
      continue;
    }
    const OrvantaPB::CargoPacket& packet = message.cargo(static_cast<int>(i));
    mCargo[i] = {static_cast<std::int32_t>(packet.good()), static_cast<std::int32_t>(packet.amount()), packet.total_price()};
    // Free capacity follows the loaded slots: 5 and 3 units leave 16.
    if (mCargo[i].used()) mFreeCapacity -= static_cast<float>(mCargo[i].amount);
  }
  rebuildLoot();
  connectArrival();
}

void Trader::rebuildLoot() {
  if (!mTraveller) return;
  std::vector<LootEntry> loot;
  for (const TraderCargoSlot& slot : mCargo) {
    // At most MaxTravellerLoot entries, in slot order; each unit is worth LootPerUnit, so 5 units
    // give 15.
    if (loot.size() >= MaxTravellerLoot) break;
    if (slot.used() && slot.amount > 0) loot.push_back({slot.good, slot.amount * LootPerUnit});
  }
  mTraveller->setLoot(loot);
}

// Needs a traveller; from here on each orbit entry of the ship runs arrivedInOrbit.
void Trader::connectArrival() { mArrivalCallback.connect(mTraveller->orbitEnteredSignal()); }

}  // namespace Quill::FarlaneBase
