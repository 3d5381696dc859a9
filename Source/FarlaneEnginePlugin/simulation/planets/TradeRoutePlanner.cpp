#include "simulation/planets/TradeRoutePlanner.h"

#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/world/SavedValues.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

namespace {
constexpr double FullFleetPlanets = 20.0;
constexpr double MaxTraderCount = 32.0;
constexpr double MaxPirateCount = 16.0;
constexpr double PirateBaseShare = 0.2;  // even the smallest system has pirates
constexpr float FarDistanceSquared = 1e10f;
constexpr float ProducerStockWeight = 5.0f;
constexpr float RouteShareOfStock = 0.5f;
constexpr float DemandWeight = 20.0f;
constexpr float PovertyWeight = 2.0f;

double fleetShare(std::size_t planetCount) { return std::min(static_cast<double>(planetCount) / FullFleetPlanets, 1.0); }

float distanceSquared(const PlanetaryObject& a, const PlanetaryObject& b) {
  const hkvVec2 d = a.getPosition() - b.getPosition();
  return d.x * d.x + d.y * d.y;
}

// What traders given a route from `planet` have yet to buy there of `good`: the route a trader
// flies to the start of, and every route given for afterwards. A trader's hold caps its purchase.
float promisedStock(std::span<const Trader> traders, const PlanetaryObject* planet, std::int32_t good) {
  float promised = 0.0f;
  const auto count = [&](const TradeRoute& route) {
    if (route.start == planet && route.good == good) promised += std::min(route.amount, Trader::Capacity);
  };
  for (const Trader& t : traders) {
    if (t.state() == Trader::State::Inactive) continue;
    if (t.state() == Trader::State::FlyingToStart) count(t.currentRoute());
    count(t.nextRoute());
  }
  return promised;
}
}  // namespace

std::int32_t traderCountForPlanets(std::size_t planetCount) {
  return static_cast<std::int32_t>(std::floor(fleetShare(planetCount) * MaxTraderCount));
}

std::int32_t pirateCountForPlanets(std::size_t planetCount) {
  return static_cast<std::int32_t>(std::floor((fleetShare(planetCount) * (1.0 - PirateBaseShare) + PirateBaseShare) * MaxPirateCount));
}

TradeRoutePlanner::TradeRoutePlanner() { clearCandidates(); }

void TradeRoutePlanner::clearCandidates() {
  for (auto& slot : mPicker.slots) slot = {0.0f, 0.0f};
  mPicker.count = 0;
  mPicker.total = 0.0f;
  mPicker.dirty = false;
  mCandidates.fill({});
}

void TradeRoutePlanner::rebuildCandidates(std::span<const EconomyStation> stations, std::span<const Trader> traders) {
  clearCandidates();
  for (const EconomyStation& s : stations) {
    for (std::int32_t good = 0; good < s.station->entryCount(); ++good) {
      if (s.station->entry(good).stockType != StockType::Consumer) continue;
      if (mPicker.count >= MaxCandidates) return;
      RouteCandidate& c = mCandidates[static_cast<std::size_t>(mPicker.count)];
      c = {good, s.planet, 0.0f, s.station};
      c.score = scoreCandidate(c, traders);
      mPicker.addWeight(c.score);
    }
  }
}

float TradeRoutePlanner::scoreCandidate(const RouteCandidate& candidate, std::span<const Trader> traders) {
  const TradingStation& station = *candidate.station;
  float expected = station.getStock(candidate.good);
  for (const Trader& t : traders) {
    const TradeRoute& route = t.currentRoute();
    if (route.target == candidate.planet && route.good == candidate.good) expected += route.amount;
  }
  const auto maxStock = static_cast<float>(station.getMaxStock(candidate.good));
  const float missing = maxStock > 0.0f ? 1.0f - expected / maxStock : 0.0f;
  const float s = DemandWeight * missing * missing + PovertyWeight * (1.0f - candidate.planet->mEconomyValue);
  return s * s;
}

void TradeRoutePlanner::assignRoutes(std::span<const EconomyStation> stations, std::span<Trader> traders,
                                     QuillBase::QuillRandom& random) {
  if (stations.empty() || traders.empty()) return;
  const std::size_t traderCount = std::min<std::size_t>(traders.size(), MaxTraders);
  const std::uint32_t everyone = traderCount == 32 ? 0xffffffffu : (1u << traderCount) - 1u;
  std::uint32_t assigned = 0;
  int tries = ProducerSearchRetries;
  while (assigned != everyone) {
    const int k = mPicker.pick(static_cast<float>(random.nextFloat()));
    if (k < 0) return;
    const RouteCandidate& c = mCandidates[static_cast<std::size_t>(k)];

    // Stock another trader is on its way to buy is not there for this route: counted, its trader
    // would find the market emptied and wait, wherever a pursuer was told it goes.
    const EconomyStation* producer = nullptr;
    float producerStock = 0.0f;
    float best = 0.0f;
    for (const EconomyStation& s : stations) {
      const MarketEntry& e = s.station->entry(c.good);
      if (e.stockType != StockType::Producer) continue;
      const float unpromised = e.stock - promisedStock(traders, s.planet, c.good);
      // Less than a trader buys at once would leave it waiting at the route's start.
      if (unpromised < static_cast<float>(Trader::LeastPurchase)) continue;
      const float ratio = e.maxStock > 0.0f ? unpromised / e.maxStock : 0.0f;
      const float value = (1.0f - distanceSquared(*c.planet, *s.planet) / FarDistanceSquared) + ratio * ratio * ProducerStockWeight;
      if (value > best) {
        best = value;
        producer = &s;
        producerStock = unpromised;
      }
    }
    if (!producer) {
      if (tries == 0) return;
      --tries;
      continue;
    }

    Trader* chosen = nullptr;
    std::size_t chosenIndex = 0;
    float bestDistance = FarDistanceSquared;
    for (std::size_t t = 0; t < traderCount; ++t) {
      const std::uint32_t bit = 1u << t;
      if (traders[t].state() == Trader::State::Inactive) {
        assigned |= bit;
        continue;
      }
      if (assigned & bit) continue;
      // A flying trader keeps the route it was given for its arrival: who plans to meet it there
      // must be able to rely on where it goes next. One that waits, its purchase at the start
      // failed, is sent off anew.
      if (traders[t].state() != Trader::State::Waiting && traders[t].nextRoute().hasGood()) {
        assigned |= bit;
        continue;
      }
      // A trader goes on from where its current route ends.
      const PlanetaryObject* from = traders[t].currentRoute().target;
      if (!from) continue;
      const float d = from == producer->planet ? 0.0f : distanceSquared(*producer->planet, *from);
      if (d < bestDistance) {
        bestDistance = d;
        chosen = &traders[t];
        chosenIndex = t;
      }
    }
    if (!chosen) return;

    // Half the stock, but never less than a trader buys at once: a smaller route would fail its
    // purchase and keep the trader waiting at its start, wherever a pursuer was told it goes next.
    // No route plans more than a hold can be saved with.
    const float half = std::floor(producerStock * RouteShareOfStock);
    const float amount = std::min(std::max(half, static_cast<float>(Trader::LeastPurchase)),
                                  static_cast<float>(SavedValueLimits::CargoUnits));
    const TradeRoute route{producer->planet, c.planet, c.good, amount};
    bool settled = true;
    if (chosen->state() == Trader::State::Waiting) {
      chosen->startRoute(route);
      TradeRoute none = chosen->nextRoute();
      none.good = QuillBase::None;
      chosen->setNextRoute(none);
      // Sent off, it is given its route after this one in the same search: who plans to meet it
      // must know where it goes on. Once flying it can only be given that one.
      settled = chosen->state() == Trader::State::Waiting;
    } else {
      chosen->setNextRoute(route);
    }
    if (settled) assigned |= 1u << chosenIndex;
    mCandidates[static_cast<std::size_t>(k)].score = scoreCandidate(c, traders);
    mPicker.setWeight(k, mCandidates[static_cast<std::size_t>(k)].score);
  }
}

std::vector<std::size_t> TradeRoutePlanner::placeTraders(std::span<const EconomyStation> stations, std::span<Trader> traders,
                                                         std::int32_t count, const TaskOwnerContext& context,
                                                         const ShipModel& model, TravellerTimeSignal& gameTime,
                                                         QuillBase::QuillRandom& economyRandom) {
  const std::size_t placed = std::min(static_cast<std::size_t>(std::max(count, 0)), traders.size());
  QuillBase::QuillRandom placement(PlacementSeed);
  // Stations beyond the first thirty are never a first destination.
  QuillBase::WeightedRandomPicker<MaxPlacementStations> picker(0);
  const std::size_t pickable = std::min<std::size_t>(stations.size(), MaxPlacementStations);
  for (std::size_t i = 0; i < pickable; ++i) {
    const float w = 1.0f - static_cast<float>(i) / static_cast<float>(MaxPlacementStations);
    picker.addWeight(w * w);
  }
  for (std::size_t k = 0; k < placed; ++k) {
    const int e = picker.pick(static_cast<float>(placement.nextFloat()));
    PlanetaryObject* target = e >= 0 ? stations[static_cast<std::size_t>(e)].planet : nullptr;
    traders[k].beginPlacement(TradeRoute{nullptr, target, 1, 0.0f});
  }
  assignRoutes(stations, traders, economyRandom);
  std::vector<std::size_t> started;
  for (std::size_t k = 0; k < placed; ++k) {
    Trader& trader = traders[k];
    if (!trader.nextRoute().hasPlanets()) {
      trader.retire();
      continue;
    }
    const std::uint32_t seed = placement.nextUInt();
    const double t = placement.nextFloat();
    const TradeRoute route = trader.nextRoute();
    trader.startTrader(seed, context, model, route, t, gameTime);
    started.push_back(k);
  }
  return started;
}

}  // namespace Quill::FarlaneBase
