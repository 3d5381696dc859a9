#pragma once
// The economy's daily planning: which consumer planets want which goods (the demand candidates
// with their scores), which producer serves a drawn demand, and which free trader flies it.
// Also the draws that place the traders in a newly entered system. The economy owns one planner
// and hands it its stations and its traders.

#include "framework/NoneValue.h"
#include "framework/QuillRandom.h"
#include "framework/WeightedRandomPicker.h"
#include "simulation/planets/Trader.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Quill::FarlaneBase {

class PlanetaryObject;
class TradingStation;

struct EconomyStation {
  TradingStation* station = nullptr;
  PlanetaryObject* planet = nullptr;
};

struct RouteCandidate {
  std::int32_t good = QuillBase::None;
  PlanetaryObject* planet = nullptr;  // the consumer
  float score = 0.0f;
  TradingStation* station = nullptr;  // the consumer's market
};

// Traders and pirates in a system of `planetCount` planets (the cataport counted); systems of
// 20 planets and more get the full fleets.
std::int32_t traderCountForPlanets(std::size_t planetCount);
std::int32_t pirateCountForPlanets(std::size_t planetCount);

class TradeRoutePlanner {
public:
  static constexpr int MaxCandidates = 240;
  static constexpr int MaxPlacementStations = 30;
  static constexpr int MaxTraders = 32;
  static constexpr std::uint32_t PlacementSeed = 42;
  static constexpr int ProducerSearchRetries = 100;

  TradeRoutePlanner();

  void clearCandidates();
  // One candidate per (consumer station, good) in station and good order, at most 240.
  void rebuildCandidates(std::span<const EconomyStation> stations, std::span<const Trader> traders);
  // Demand left after the stock and the loads already flying there, plus the planet's poverty.
  static float scoreCandidate(const RouteCandidate& candidate, std::span<const Trader> traders);
  // Draws demands and sends the nearest free trader from the best producer; each trader gets at
  // most one route per call, besides the next one of a waiting trader the call sends off.
  void assignRoutes(std::span<const EconomyStation> stations, std::span<Trader> traders, QuillBase::QuillRandom& random);

  // Places `count` traders: each gets a destination station drawn by the fixed placement
  // generator, routes are assigned, and every trader with a route starts on it mid-flight; the
  // others retire. Returns the indices of the started traders, in order: each then gets its
  // combat outfit (drawTraderOutfit on a second generator seeded 42, in this order).
  std::vector<std::size_t> placeTraders(std::span<const EconomyStation> stations, std::span<Trader> traders,
                                        std::int32_t count, const TaskOwnerContext& context, const ShipModel& model,
                                        TravellerTimeSignal& gameTime, QuillBase::QuillRandom& economyRandom);

  const RouteCandidate& candidate(int k) const { return mCandidates[static_cast<std::size_t>(k)]; }
  int candidateCount() const { return mPicker.count; }

private:
  QuillBase::WeightedRandomPicker<MaxCandidates> mPicker;
  std::array<RouteCandidate, MaxCandidates> mCandidates{};
};

}  // namespace Quill::FarlaneBase
