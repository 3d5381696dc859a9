#pragma once
// A planet's market: a stock and a price for every trade good. A good's price falls as its stock
// fills and rises as it empties, inside a band set by the good's role at this station.

#include "simulation/planets/EconomyTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace OrvantaPB {
class TradingStation;
}

namespace Quill::FarlaneBase {

class PlanetEconomyHost;

struct MarketEntry {
  float price = 0.0f;
  float basePrice = 0.0f;
  float emptyStockFactor = 1.0f;  // price factor at stock 0
  float fullStockFactor = 0.8f;   // price factor at stock == maxStock
  float stock = 0.0f;
  float maxStock = 0.0f;
  float dayCountdown = 0.0f;  // days; the daily update counts it down to 0
  float referenceFactor = 1.0f;
  std::int32_t stockType = StockType::Neutral;

  // Unit price at a fill level (stock units); the line is extended beyond [0, maxStock].
  float priceAtLevel(std::int32_t level) const;
  // The stock a station can hold: 0 to maxStock.
  float held(float wanted) const;
  void recomputePrice();
};

// A lot of the player's cargo as the merchant list needs it.
struct CargoLotView {
  std::int32_t good = TempTradingGood::None;
  std::int32_t amount = 0;
};

class TradingStation {
public:
  explicit TradingStation(PlanetEconomyHost* planet = nullptr, std::string name = {});

  // A new Neutral entry with stock 0 and capacity `quantity`; the goods are registered in id order.
  void addMarketEntry(float basePrice, std::int32_t quantity, float goodFactor);
  // Types 0 to 3 set the price band; any other value is stored and keeps the band.
  void setStockType(std::int32_t good, std::int32_t type);
  // The solar-system type's price multiplier, applied once during generation.
  void multiplyBasePrice(std::int32_t good, float multiplier);

  float getStock(std::int32_t good) const;
  std::int32_t getMaxStock(std::int32_t good) const;
  void addStock(std::int32_t good, float amount);
  void removeStock(std::int32_t good, float amount);
  void setStock(std::int32_t good, float value);
  void addStockFraction(std::int32_t good, float fraction);

  // Mean unit price of trading n units: n > 0 delivered to the station, n < 0 taken from it.
  float getAveragePrice(std::int32_t good, std::int32_t n) const;
  // Where `price` lies in the good's band: 0 at the full-stock price, 1 at the empty-stock price
  // (reversed when inverted).
  float getPriceLevel(std::int32_t good, float price, bool inverted) const;
  // Goods 0 .. goodCount - 1 that the player carries (first lot of a good above 0) or the station stocks.
  std::vector<std::int32_t> listTradeableGoods(std::int32_t goodCount, std::span<const CargoLotView> cargo) const;

  // Once per game day: counts the entries' days down and, after a whole-number stock change,
  // lets the planet's traits start production.
  void dailyUpdate();

  // Whole-number stocks in entry order, as saved.
  std::vector<std::uint32_t> wholeStocks() const;
  // Sets the stocks of the first entries (surplus values are ignored) and their prices.
  void loadWholeStocks(std::span<const std::uint32_t> stocks);
  // The save record: floor(stock) of every entry in entry order, each entry's fraction beside it
  // and the `changed` mark. A record without fractions or mark (older saves) loads floored stocks
  // and leaves `changed` alone.
  void saveStocks(OrvantaPB::TradingStation& message) const;
  void loadStocks(const OrvantaPB::TradingStation& message);

  const MarketEntry& entry(std::int32_t good) const { return mEntries[static_cast<std::size_t>(good)]; }
  std::int32_t entryCount() const { return static_cast<std::int32_t>(mEntries.size()); }
  bool changed() const { return mChanged; }
  PlanetEconomyHost* planet() const { return mPlanet; }
  void setPlanet(PlanetEconomyHost* planet) { mPlanet = planet; }
  const std::string& name() const { return mName; }

private:
  MarketEntry& at(std::int32_t good) { return mEntries[static_cast<std::size_t>(good)]; }
  void changeStock(std::int32_t good, float newStock);

  std::vector<MarketEntry> mEntries;
  bool mChanged = false;
  PlanetEconomyHost* mPlanet = nullptr;
  std::string mName;
};

}  // namespace Quill::FarlaneBase
