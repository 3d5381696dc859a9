/*
 * Tests TradingStation pricing and stock handling for single-entry stations and the fuller
 * StationPlanet fixture. Each entry's price moves linearly from an empty-stock factor to a
 * full-stock factor times the base price, with bands set by stock type and a spread factor.
 * Average prices are summed unit by unit from the current whole level. Stocks are clamped into
 * capacity, and a whole-unit change marks the station until `dailyUpdate` clears it. That mark,
 * the whole stocks and their fractions survive the protobuf save record, and the daily update also
 * starts a planet trait's production once the market has changed.
 */
#include "simulation/planets/TradingStation.h"

#include "EconomyTestPlanet.h"
#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Quill::FarlaneBase::CargoLotView;
using Quill::FarlaneBase::StockType;
using Quill::FarlaneBase::TempTradingGood;
using Quill::FarlaneBase::TradingStation;

// One good: base 100, capacity 10, given spread factor.
TradingStation stationWithOneGood(float goodFactor = 1.0f) {
  TradingStation station;
  station.addMarketEntry(100.0f, 10, goodFactor);
  return station;
}

TEST(TradingStationPrices, NewEntryIsNeutralAndCostsReferenceTimesBase) {
  // A spread factor of 2 gives a reference factor of 1.25, so an empty neutral entry costs 1.25 ×
  // 100.
  TradingStation station = stationWithOneGood(2.0f);
  const auto& e = station.entry(0);
  EXPECT_EQ(e.stockType, StockType::Neutral);
  EXPECT_FLOAT_EQ(e.referenceFactor, 1.25f);
  EXPECT_FLOAT_EQ(e.emptyStockFactor, 1.25f);
  EXPECT_FLOAT_EQ(e.fullStockFactor, 1.0f);
  EXPECT_FLOAT_EQ(e.price, 125.0f);
  EXPECT_EQ(e.stock, 0.0f);
  EXPECT_EQ(station.getMaxStock(0), 10);
  // Registering an entry does not count as a stock change.
  EXPECT_FALSE(station.changed());
}

TEST(TradingStationPrices, PriceAndAveragePricesAtHalfStock) {
  TradingStation station = stationWithOneGood();
  station.setStock(0, 5.0f);
  // The neutral band runs from 1.0 to 0.8, so half stock gives 1.0 − 0.2 × 0.5 = 0.9 × 100 = 90.
  EXPECT_FLOAT_EQ(station.entry(0).price, 90.0f);
  // Each unit of stock shifts the price by 20 / 10 = 2. Taking prices start at the current level
  // going down, and deliveries start one level above it.
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, -2), 91.0f);  // levels 5 and 4
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, 2), 87.0f);   // levels 6 and 7
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, 0), 90.0f);
}

TEST(TradingStationPrices, AveragePriceUsesWholeStockAndExtendsBeyondTheBand) {
  TradingStation station = stationWithOneGood();
  station.setStock(0, 9.7f);  // priced from level 9
  // Delivering 3 units prices levels 10, 11, 12: 80, 78, 76.
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, 3), 78.0f);
  station.setStock(0, 1.0f);
  // Taking 3 units prices levels 1, 0, -1: 98, 100, 102.
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, -3), 100.0f);
}

TEST(TradingStationPrices, AveragePriceSumsSinglePrecisionUnitPrices) {
  // A base price whose unit prices are not exact in single precision.
  TradingStation station;
  station.addMarketEntry(1525.0f, 30, 1.0f);
  station.setStock(0, 7.0f);
  float sum = 0.0f;
  // The unit prices are summed in single precision in ascending level order, starting one above
  // the stock of 7.
  for (int level = 8; level <= 27; ++level) sum += station.entry(0).priceAtLevel(level);
  // Exact equality requires `getAveragePrice` to add in the same order and precision before
  // dividing by 20.
  EXPECT_EQ(station.getAveragePrice(0, 20), sum / 20.0f);
}

struct BandCase {
  float goodFactor;
  std::int32_t type;
  float empty;
  float full;
};

class TradingStationBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(TradingStationBands, StockTypeSetsFactorsAndPrice) {
  const BandCase c = GetParam();
  TradingStation station = stationWithOneGood(c.goodFactor);
  station.setStock(0, 5.0f);
  station.setStockType(0, c.type);
  const auto& e = station.entry(0);
  EXPECT_EQ(e.stockType, c.type);
  EXPECT_FLOAT_EQ(e.emptyStockFactor, c.empty);
  EXPECT_FLOAT_EQ(e.fullStockFactor, c.full);
  // At half stock the price is the midpoint of the band times the base of 100.
  EXPECT_FLOAT_EQ(e.price, (c.empty + (c.full - c.empty) * 0.5f) * 100.0f);
}

// The cases show that producer bands are divided by the reference factor while the others are
// multiplied by it. With factor 2 (reference 1.25), 0.9 / 1.25 = 0.72 and 1.2 × 1.25 = 1.5.
INSTANTIATE_TEST_SUITE_P(Roles, TradingStationBands,
                         ::testing::Values(BandCase{1.0f, StockType::Producer, 0.9f, 0.6f},
                                           BandCase{1.0f, StockType::Consumer, 1.2f, 0.9f},
                                           BandCase{1.0f, StockType::Neutral, 1.0f, 0.8f},
                                           BandCase{1.0f, StockType::Illegal, 1.5f, 1.3f},
                                           // Waste: cheaper where produced, dearer elsewhere.
                                           BandCase{2.0f, StockType::Producer, 0.72f, 0.48f},
                                           BandCase{2.0f, StockType::Consumer, 1.5f, 1.125f},
                                           BandCase{2.0f, StockType::Illegal, 1.875f, 1.625f},
                                           BandCase{1.5f, StockType::Producer, 0.8f, 0.6f / 1.125f}));

TEST(TradingStationPrices, BackToNeutralFromProducerRecomputesAtOnce) {
  TradingStation station = stationWithOneGood(2.0f);  // reference 1.25
  station.setStockType(0, StockType::Producer);
  // Returning to neutral restores the neutral band times the reference at once, along with the
  // price.
  station.setStockType(0, StockType::Neutral);
  EXPECT_FLOAT_EQ(station.entry(0).emptyStockFactor, 1.25f);
  EXPECT_FLOAT_EQ(station.entry(0).fullStockFactor, 1.0f);
  EXPECT_FLOAT_EQ(station.entry(0).price, 125.0f);
}

TEST(TradingStationPrices, UnknownStockTypeIsStoredButKeepsTheBand) {
  TradingStation station = stationWithOneGood();
  station.setStockType(0, StockType::Consumer);
  // Type 7 matches no known role, so the consumer band set before it stays in place.
  station.setStockType(0, 7);
  EXPECT_EQ(station.entry(0).stockType, 7);
  EXPECT_FLOAT_EQ(station.entry(0).emptyStockFactor, 1.2f);
  EXPECT_FLOAT_EQ(station.entry(0).fullStockFactor, 0.9f);
}

TEST(TradingStationPrices, BasePriceMultiplierRecomputesThePrice) {
  TradingStation station = stationWithOneGood();
  station.setStock(0, 5.0f);
  // At half stock the price becomes 0.9 × 125 = 112.5.
  station.multiplyBasePrice(0, 1.25f);
  EXPECT_FLOAT_EQ(station.entry(0).basePrice, 125.0f);
  EXPECT_FLOAT_EQ(station.entry(0).price, 112.5f);
}

TEST(TradingStationPrices, PriceLevelOfCurrentPriceFollowsTheStock) {
  TradingStation station = stationWithOneGood(1.5f);
  station.setStockType(0, StockType::Consumer);
  // The consumer band with reference 1.125 spans 1.35 to 1.0125, and stock 3 of 10 sits at fill
  // 0.3.
  station.setStock(0, 3.0f);
  const float price = station.entry(0).price;
  // The `false` form gives the distance from the full-stock price relative to the band (0.7);
  // `true` gives its complement, the fill (0.3).
  EXPECT_NEAR(station.getPriceLevel(0, price, false), 0.7f, 1e-5f);
  EXPECT_NEAR(station.getPriceLevel(0, price, true), 0.3f, 1e-5f);
  // The empty-stock price of 1.2 × 1.125 × 100 lies at the top of the band, level 1.
  EXPECT_NEAR(station.getPriceLevel(0, 1.2f * 1.125f * 100.0f, false), 1.0f, 1e-5f);
}

// A good registered without capacity has no fill ratio: every price stays the empty-stock price
// instead of becoming NaN or infinite.
TEST(TradingStationPrices, EntryWithoutCapacityKeepsItsEmptyStockPrice) {
  TradingStation station;
  station.addMarketEntry(100.0f, 0, 1.0f);
  EXPECT_EQ(station.entry(0).price, 100.0f);
  station.setStockType(0, StockType::Consumer);
  EXPECT_FLOAT_EQ(station.entry(0).price, 120.0f);

  // With capacity 0 the added stock is clamped away, so no whole unit changes and the station
  // stays unmarked.
  station.addStock(0, 5.0f);
  EXPECT_EQ(station.getStock(0), 0.0f);
  EXPECT_FALSE(station.changed());
  EXPECT_FLOAT_EQ(station.entry(0).price, 120.0f);
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, 3), 120.0f);   // levels 1 to 3
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, -2), 120.0f);  // levels 0 and -1
  EXPECT_FLOAT_EQ(station.getPriceLevel(0, station.entry(0).price, false), 1.0f);

  // A loaded stock is held within the capacity as well.
  const std::vector<std::uint32_t> stored{4};
  // The stored value 4 is clamped to the capacity of 0 as well.
  station.loadWholeStocks(stored);
  EXPECT_EQ(station.getStock(0), 0.0f);
  EXPECT_FLOAT_EQ(station.entry(0).price, 120.0f);
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, -4), 120.0f);
}

TEST(TradingStationStocks, OperationsClampIntoCapacity) {
  TradingStation station = stationWithOneGood();
  // Trace: 4 − 6 clamps to 0, then +25 clamps to the capacity of 10, which prices at the
  // full-stock 0.8 × 100.
  station.addStock(0, 4.0f);
  station.removeStock(0, 6.0f);
  EXPECT_EQ(station.getStock(0), 0.0f);
  station.addStock(0, 25.0f);
  EXPECT_EQ(station.getStock(0), 10.0f);
  EXPECT_FLOAT_EQ(station.entry(0).price, 80.0f);
  station.setStock(0, -3.0f);
  EXPECT_EQ(station.getStock(0), 0.0f);
  // The fraction is of capacity: 2.0 × 10 = 20, clamped to 10. A negative addition of 12 then
  // clamps back to 0.
  station.addStockFraction(0, 2.0f);
  EXPECT_EQ(station.getStock(0), 10.0f);
  station.addStock(0, -12.0f);
  EXPECT_EQ(station.getStock(0), 0.0f);
}

TEST(TradingStationStocks, OnlyWholeUnitChangesMarkTheStation) {
  TradingStation station;
  station.addMarketEntry(100.0f, 25, 1.0f);
  // Half of the capacity of 25 adds 12.5, crossing whole units from 0, so the station is marked.
  station.addStockFraction(0, 0.5f);
  EXPECT_FLOAT_EQ(station.getStock(0), 12.5f);
  EXPECT_TRUE(station.changed());
  station.dailyUpdate();
  EXPECT_FALSE(station.changed());
  // Stock moves from 12.5 to 12.8 without crossing a whole unit, so no mark. The next step to 13.1
  // crosses 13 and marks it.
  station.addStock(0, 0.3f);  // 12.5 -> 12.8
  EXPECT_FALSE(station.changed());
  station.addStock(0, 0.3f);  // 12.8 -> 13.1
  EXPECT_TRUE(station.changed());
}

TEST(TradingStationStocks, StockSavedWithAFractionReloadsWhole) {
  TradingStation station = stationWithOneGood();
  station.addMarketEntry(200.0f, 20, 1.0f);
  station.setStock(0, 12.8f);  // clamped to 10
  station.setStock(1, 12.8f);
  // The whole stocks round down: entry 0 was clamped to 10, and 12.8 in entry 1 becomes 12.
  EXPECT_EQ(station.wholeStocks(), (std::vector<std::uint32_t>{10, 12}));

  TradingStation loaded = stationWithOneGood();
  loaded.addMarketEntry(200.0f, 20, 1.0f);
  const std::vector<std::uint32_t> saved = station.wholeStocks();
  loaded.loadWholeStocks(saved);
  EXPECT_EQ(loaded.getStock(1), 12.0f);
  // 12 of 20 is fill 0.6 in the neutral band, so the price is 0.88 × 200. Loading does not mark
  // the station.
  EXPECT_FLOAT_EQ(loaded.entry(1).price, (1.0f - 0.2f * 0.6f) * 200.0f);
  EXPECT_FALSE(loaded.changed());
}

TEST(TradingStationStocks, LoadingFewerOrMoreValuesTouchesOnlyTheStoredEntries) {
  TradingStation station = stationWithOneGood();
  station.addMarketEntry(200.0f, 20, 1.0f);
  station.setStock(1, 7.5f);
  const std::vector<std::uint32_t> one{3};
  // Only the first entry is overwritten when one value is given; the second keeps its 7.5.
  station.loadWholeStocks(one);
  EXPECT_EQ(station.getStock(0), 3.0f);
  EXPECT_EQ(station.getStock(1), 7.5f);
  const std::vector<std::uint32_t> three{4, 5, 6};
  // Values past the last entry are ignored, and no entry is added for them.
  station.loadWholeStocks(three);
  EXPECT_EQ(station.getStock(0), 4.0f);
  EXPECT_EQ(station.getStock(1), 5.0f);
  EXPECT_EQ(station.entryCount(), 2);
}

// Through the save record and its bytes, as a save slot stores it: whole units in good order with
// their fractions beside them, so the loaded market continues from the very same stocks.
TEST(TradingStationStocks, SaveRecordRestoresStocksAndTheChangeMark) {
  OrvantaTest::StationPlanet saved;
  saved.station().setStock(TempTradingGood::Beer, 12.8f);
  saved.station().setStock(TempTradingGood::Wood, 79.99f);
  OrvantaPB::TradingStation record;
  saved.station().saveStocks(record);
  ASSERT_EQ(record.stock_size(), saved.station().entryCount());
  // The record holds whole units per good, indexed by good, with the fractions kept separately.
  EXPECT_EQ(record.stock(TempTradingGood::Beer), 12u);
  EXPECT_EQ(record.stock(TempTradingGood::Wood), 79u);

  OrvantaPB::TradingStation parsed;
  ASSERT_TRUE(parsed.ParseFromString(record.SerializeAsString()));
  OrvantaTest::StationPlanet loaded;
  loaded.station().setStock(TempTradingGood::Art, 3.0f);
  // The target is marked by its Art stock and then cleared, so the mark found after loading must
  // come from the record.
  loaded.station().dailyUpdate();
  // Loading replaces every stock, including Art, with the saved stocks and their fractions, so
  // prices match exactly.
  loaded.station().loadStocks(parsed);
  for (std::int32_t good = 0; good < saved.station().entryCount(); ++good) {
    EXPECT_EQ(loaded.station().getStock(good), saved.station().getStock(good)) << "good " << good;
    EXPECT_EQ(loaded.station().entry(good).price, saved.station().entry(good).price) << "good " << good;
  }
  EXPECT_TRUE(loaded.station().changed()) << "the mark set by the whole-unit changes survives";

  // A marked station saved after its day comes back unmarked, over a marked one.
  saved.station().dailyUpdate();
  saved.station().saveStocks(record);
  // This marks the target again, so the load below has to clear the mark to match the unmarked
  // record.
  loaded.station().addStock(TempTradingGood::Art, 1.0f);
  loaded.station().loadStocks(record);
  EXPECT_FALSE(loaded.station().changed());
}

TEST(TradingStationStocks, OlderRecordsWithoutFractionsLoadWholeStocks) {
  OrvantaTest::StationPlanet saved;
  saved.station().setStock(TempTradingGood::Beer, 12.8f);
  OrvantaPB::TradingStation record;
  saved.station().saveStocks(record);
  // Removing the fractions and the change mark produces a record with whole units only.
  record.clear_stock_fraction();
  record.clear_changed();

  OrvantaTest::StationPlanet loaded;
  loaded.station().setStock(TempTradingGood::Art, 3.0f);
  loaded.station().dailyUpdate();
  loaded.station().loadStocks(record);
  EXPECT_EQ(loaded.station().getStock(TempTradingGood::Beer), 12.0f);
  EXPECT_EQ(loaded.station().getStock(TempTradingGood::Art), 0.0f);
  // Beer loads as 12 whole units at fill 0.3 of its capacity, priced in the neutral band on a base
  // of 700.
  EXPECT_FLOAT_EQ(loaded.station().entry(TempTradingGood::Beer).price, (1.0f - 0.2f * 0.3f) * 700.0f);
  EXPECT_FALSE(loaded.station().changed());
}

TEST(TradingStationStocks, DamagedFractionsAreIgnored) {
  TradingStation station = stationWithOneGood();
  station.addMarketEntry(100.0f, 50, 1.0f);
  station.addMarketEntry(100.0f, 50, 1.0f);
  OrvantaPB::TradingStation record;
  // Three whole stocks are followed by four fractions: three outside the range a save writes, and
  // one past the last entry.
  for (std::uint32_t whole : {3u, 4u, 5u}) record.add_stock(whole);
  // Fractions beyond the stored stocks or entries, and values no save writes, change nothing.
  for (float fraction : {std::nanf(""), 1.5f, -0.25f, 0.5f}) record.add_stock_fraction(fraction);
  station.loadStocks(record);
  EXPECT_EQ(station.getStock(0), 3.0f);
  EXPECT_EQ(station.getStock(1), 4.0f);
  EXPECT_EQ(station.getStock(2), 5.0f);
}

TEST(TradingStationStocks, PackedStocksAreReadToo) {
  // Field 1 as one length-delimited run of varints: 7, 300.
  const std::string packed("\x0a\x03\x07\xac\x02", 5);
  OrvantaPB::TradingStation record;
  ASSERT_TRUE(record.ParseFromString(packed));
  TradingStation station;
  // A capacity of 500 keeps the larger stored value from being clamped.
  station.addMarketEntry(100.0f, 500, 1.0f);
  station.addMarketEntry(100.0f, 500, 1.0f);
  station.loadStocks(record);
  EXPECT_EQ(station.getStock(0), 7.0f);
  EXPECT_EQ(station.getStock(1), 300.0f);
}

TEST(TradingStationMerchant, ListsGoodsCarriedOrInStore) {
  OrvantaTest::StationPlanet planet;
  TradingStation& station = planet.station();
  station.setStock(TempTradingGood::Beer, 4.0f);
  // Cargo lots are paired as good and amount. A lot of amount 0 excludes its good even when a
  // later lot carries it.
  const std::vector<CargoLotView> cargo{{TempTradingGood::Art, 2},
                                        {TempTradingGood::Coffee, 0},
                                        {TempTradingGood::Coffee, 5},  // only the first lot counts
                                        {TempTradingGood::Wood, 1}};
  // Passing `entryCount()` as the first argument excludes no good, while passing Wood leaves it
  // out of the list.
  EXPECT_EQ(station.listTradeableGoods(station.entryCount(), cargo),
            (std::vector<std::int32_t>{TempTradingGood::Art, TempTradingGood::Beer, TempTradingGood::Wood}));
  EXPECT_EQ(station.listTradeableGoods(TempTradingGood::Wood, cargo),
            (std::vector<std::int32_t>{TempTradingGood::Art, TempTradingGood::Beer}));
}

TEST(TradingStationDaily, StartsTraitProductionOnlyAfterAWholeUnitChange) {
  // The trait came before the market, so nothing has marked the market yet.
  OrvantaTest::StationPlanet planet(OrvantaTest::StationPlanet::WithoutMarket);
  const Quill::FarlaneBase::PlanetTrait* water = planet.addTrait(Quill::FarlaneBase::PlanetTraits::WaterSpringTrait);
  ASSERT_NE(water, nullptr);
  TradingStation& station = planet.openMarket();
  // The planet's clock is advanced to 2.0 before any stock change, and the production start time
  // comes from this clock.
  planet.planet->update(2.0);
  // Half a unit from 0 crosses no whole unit, so the following daily update must not start
  // production.
  station.addStock(TempTradingGood::Iron, 0.5f);
  station.dailyUpdate();
  EXPECT_FALSE(water->productionStarted());
  // The second half reaches a whole unit and marks the station, and the daily update then starts
  // the trait and clears the mark.
  station.addStock(TempTradingGood::Iron, 0.5f);
  station.dailyUpdate();
  EXPECT_TRUE(water->productionStarted());
  EXPECT_EQ(water->lastProductionTime, 2.0);  // started at the planet's own time
  EXPECT_FALSE(station.changed());
  // Every entry's day countdown ends at 0 after this daily update.
  for (std::int32_t good = 0; good < station.entryCount(); ++good) EXPECT_EQ(station.entry(good).dayCountdown, 0.0f);
}

TEST(TradingStationDaily, StationWithoutPlanetStillClearsTheMark) {
  TradingStation station = stationWithOneGood();
  station.addStock(0, 2.0f);
  // With no planet attached, the daily update still clears the change mark.
  station.dailyUpdate();
  EXPECT_FALSE(station.changed());
}

}  // namespace
