/*
 * Keeps a station's market: one entry per good with stock, capacity and a price that runs linearly
 * from the empty-stock factor down to the full-stock factor times the base price. Adds, removes,
 * sets and fractions all go through changeStock, which clamps to zero and capacity, recomputes the
 * price and marks the station changed when the whole-unit count moves. dailyUpdate then asks the
 * planet for trait production once and clears the mark. Stock types reset the two factors around
 * the good's reference factor, and stocks are saved as whole units plus fractions and reloaded
 * through the same clamp.
 */
#include "simulation/planets/TradingStation.h"

#include "simulation/planets/PlanetEconomyHost.h"

#include "orvanta.pb.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

namespace {

// Fill ratio, rounded to single precision before it enters the price line.
float fillRatio(long double level, float maxStock) {
  if (maxStock <= 0.0f) return 0.0f;  // an entry without capacity stays at its empty-stock price
  return static_cast<float>(level / static_cast<long double>(maxStock));
}

// Example: base 100, empty factor 1.0, full 0.8 and half full give 90. A ratio outside 0..1, as
// for levels beyond capacity, extrapolates the line past its ends.
float priceAt(const MarketEntry& e, float ratio) {
  const long double empty = e.emptyStockFactor;
  const long double full = e.fullStockFactor;
  return static_cast<float>((empty + (full - empty) * ratio) * static_cast<long double>(e.basePrice));
}

}  // namespace

float MarketEntry::priceAtLevel(std::int32_t level) const { return priceAt(*this, fillRatio(level, maxStock)); }

void MarketEntry::recomputePrice() { price = priceAt(*this, fillRatio(stock, maxStock)); }

TradingStation::TradingStation(PlanetEconomyHost* planet, std::string name) : mPlanet(planet), mName(std::move(name)) {}

void TradingStation::addMarketEntry(float basePrice, std::int32_t quantity, float goodFactor) {
  MarketEntry e;
  e.price = basePrice;
  e.basePrice = basePrice;
  e.stock = 0.0f;
  e.maxStock = static_cast<float>(quantity);
  e.dayCountdown = 0.0f;
  // goodFactor 1.8 gives reference 1.2, so a new neutral entry runs from 1.2 down to 0.96 times
  // base, and at zero stock a base of 50 prices at 60.
  e.referenceFactor = (goodFactor - 1.0f) * 0.25f + 1.0f;
  e.stockType = StockType::Neutral;
  e.emptyStockFactor = e.referenceFactor;
  e.fullStockFactor = 0.8f * e.referenceFactor;
  e.recomputePrice();
  mEntries.push_back(e);
}

void TradingStation::setStockType(std::int32_t good, std::int32_t type) {
  MarketEntry& e = at(good);
  e.stockType = type;
  const float ref = e.referenceFactor;
  // Producers divide by the reference factor: a good that spreads widely is cheap at its source.
  switch (type) {
    // With reference 1.2: producer from 0.75 down to 0.5 of base, consumer from 1.44 down to 1.08.
    case StockType::Producer:
      e.emptyStockFactor = 0.9f / ref;
      e.fullStockFactor = 0.6f / ref;
      break;
    case StockType::Consumer:
      e.emptyStockFactor = 1.2f * ref;
      e.fullStockFactor = 0.9f * ref;
      break;
    case StockType::Neutral:
      e.emptyStockFactor = ref;
      e.fullStockFactor = 0.8f * ref;
      break;
    case StockType::Illegal:
      e.emptyStockFactor = 1.5f * ref;
      e.fullStockFactor = 1.3f * ref;
      break;
    // An unknown type is stored but leaves both factors as they were.
    default:
      break;
  }
  e.recomputePrice();
}

void TradingStation::multiplyBasePrice(std::int32_t good, float multiplier) {
  MarketEntry& e = at(good);
  e.basePrice *= multiplier;
  // Recomputed at once so the price follows the new base.
  e.recomputePrice();
}

float TradingStation::getStock(std::int32_t good) const { return entry(good).stock; }

std::int32_t TradingStation::getMaxStock(std::int32_t good) const { return static_cast<std::int32_t>(entry(good).maxStock); }

// A negative capacity holds nothing: the upper bound is then zero.
float MarketEntry::held(float wanted) const { return std::clamp(wanted, 0.0f, std::max(maxStock, 0.0f)); }

void TradingStation::changeStock(std::int32_t good, float newStock) {
  MarketEntry& e = at(good);
  // Whole parts compared: 3.4 to 3.9 leaves the mark alone, 3.9 to 4.1 sets it.
  const float oldWhole = std::trunc(e.stock);
  e.stock = e.held(newStock);
  e.recomputePrice();
  // Only whole units count as a change: a fraction moving is no news for the traits.
  if (std::trunc(e.stock) != oldWhole) mChanged = true;
}

void TradingStation::addStock(std::int32_t good, float amount) { changeStock(good, entry(good).stock + amount); }

void TradingStation::removeStock(std::int32_t good, float amount) { changeStock(good, entry(good).stock - amount); }

void TradingStation::setStock(std::int32_t good, float value) { changeStock(good, value); }

void TradingStation::addStockFraction(std::int32_t good, float fraction) {
  const MarketEntry& e = entry(good);
  // Fraction of capacity: 0.05 of a 40-unit entry adds 2.
  changeStock(good, e.stock + e.maxStock * fraction);
}

float TradingStation::getAveragePrice(std::int32_t good, std::int32_t n) const {
  const MarketEntry& e = entry(good);
  // The current price for zero units, which also keeps the division below off zero.
  if (n == 0) return e.price;
  // Example: stock 5.7 gives s0 = 5; n = 3 averages levels 6, 7 and 8, n = -2 levels 5 and 4.
  const auto s0 = static_cast<std::int32_t>(std::floor(e.stock));
  float sum = 0.0f;
  if (n > 0) {
    // Each delivered unit is priced at the level it creates.
    for (std::int32_t i = 1; i <= n; ++i) sum += e.priceAtLevel(s0 + i);
  } else {
    // Each taken unit is priced at the level before it leaves.
    for (std::int32_t i = 0; i < -static_cast<std::int64_t>(n); ++i) sum += e.priceAtLevel(s0 - i);
  }
  const double count = std::abs(static_cast<double>(n));
  return static_cast<float>(static_cast<double>(sum) / count);
}

float TradingStation::getPriceLevel(std::int32_t good, float price, bool inverted) const {
  const MarketEntry& e = entry(good);
  const float full = e.fullStockFactor * e.basePrice;
  const float empty = e.emptyStockFactor * e.basePrice;
  // The inverse of the price line: the full-stock price gives 0, the empty-stock price 1; inverted
  // swaps them.
  const float level = (price - full) / (empty - full);
  return inverted ? 1.0f - level : level;
}

std::vector<std::int32_t> TradingStation::listTradeableGoods(std::int32_t goodCount,
                                                             std::span<const CargoLotView> cargo) const {
  std::vector<std::int32_t> goods;
  // Goods past either the given count or the station's entries are not offered.
  const std::int32_t count = std::min(goodCount, entryCount());
  for (std::int32_t good = 0; good < count; ++good) {
    // Only the first lot of a good counts; a good is listed if carried or in stock.
    auto lot = std::find_if(cargo.begin(), cargo.end(), [good](const CargoLotView& c) { return c.good == good; });
    const bool carried = lot != cargo.end() && lot->amount > 0;
    if (carried || entry(good).stock > 0.0f) goods.push_back(good);
  }
  return goods;
}

void TradingStation::dailyUpdate() {
  // Countdowns run down for every entry each day, floored at zero, whether or not anything
  // changed.
  for (MarketEntry& e : mEntries) e.dayCountdown = std::max(0.0f, e.dayCountdown - 1.0f);
  if (!mChanged) return;
  // Without a planet the mark is still cleared.
  if (mPlanet) mPlanet->startTraitProduction();
  mChanged = false;
}

std::vector<std::uint32_t> TradingStation::wholeStocks() const {
  std::vector<std::uint32_t> stocks;
  stocks.reserve(mEntries.size());
  // Fractions are dropped, and a negative stock would be written as zero.
  for (const MarketEntry& e : mEntries) stocks.push_back(static_cast<std::uint32_t>(std::floor(std::max(e.stock, 0.0f))));
  return stocks;
}

void TradingStation::loadWholeStocks(std::span<const std::uint32_t> stocks) {
  // Only the shorter of the two lengths is read; entries past it keep their stock.
  const std::size_t count = std::min(stocks.size(), mEntries.size());
  for (std::size_t i = 0; i < count; ++i) {
    // A save may hold more than the station takes; the market would plan trades on it.
    mEntries[i].stock = mEntries[i].held(static_cast<float>(stocks[i]));
    mEntries[i].recomputePrice();
  }
}

void TradingStation::saveStocks(OrvantaPB::TradingStation& message) const {
  // Cleared first, so a reused message holds one list per save rather than appended ones.
  message.clear_stock();
  message.clear_stock_fraction();
  for (const MarketEntry& e : mEntries) {
    const float whole = std::floor(std::max(e.stock, 0.0f));
    message.add_stock(static_cast<std::uint32_t>(whole));
    // Exact: a float's fraction needs no more bits than the float itself.
    message.add_stock_fraction(std::max(e.stock, 0.0f) - whole);
  }
  message.set_changed(mChanged);
}

void TradingStation::loadStocks(const OrvantaPB::TradingStation& message) {
  const auto& stored = message.stock();
  loadWholeStocks(std::span<const std::uint32_t>(stored.data(), static_cast<std::size_t>(stored.size())));
  // Older saves hold whole units only: their stocks stay floored and the mark stays as it is.
  const std::size_t count = std::min({mEntries.size(), static_cast<std::size_t>(stored.size()),
                                      static_cast<std::size_t>(message.stock_fraction_size())});
  for (std::size_t i = 0; i < count; ++i) {
    const float fraction = message.stock_fraction(static_cast<int>(i));
    if (!(fraction > 0.0f && fraction < 1.0f)) continue;  // also refuses NaN from a damaged file
    // Clamped again: a whole stock already at capacity stays there and the fraction is lost.
    mEntries[i].stock = mEntries[i].held(mEntries[i].stock + fraction);
    mEntries[i].recomputePrice();
  }
  // A record without the mark leaves the station's own as it is.
  if (message.has_changed()) mChanged = message.changed();
}

}  // namespace Quill::FarlaneBase
