#include "simulation/world/StationTrade.h"

#include "PlayerAboard.h"
#include "simulation/planets/TradingStation.h"

namespace {

using namespace OrvantaTest;

// Goods 0 and 1 at base price 100 with room for 20 units each; good 0 half stocked. The player's
// ship has one cargo hold.
struct StationTradeFixture : PlayerAboard {
  StationTradeFixture() {
    station.addMarketEntry(100.0f, 20, 1.0f);
    station.addMarketEntry(100.0f, 20, 1.0f);
    station.setStock(0, 10.5f);
    build(TempRooms::Cargo);
  }
  std::int32_t hold() const { return static_cast<std::int32_t>(ship.getCargoCapacity()); }
  TradingStation station;
};

TEST_F(StationTradeFixture, BuyingPaysTheStationsAveragePriceAndTakesItsStock) {
  ASSERT_GE(hold(), 4);
  const float unitPrice = station.getAveragePrice(0, -4);
  ASSERT_TRUE(tradeAtStation(player, station, 0, -4));
  EXPECT_FLOAT_EQ(player.getMoney(), -4.0f * unitPrice);
  EXPECT_FLOAT_EQ(player.findCargo(0)->averagePrice(), unitPrice);
  EXPECT_EQ(station.getStock(0), 6.0f);  // the fraction is lost at every trade
  EXPECT_EQ(station.listTradeableGoods(2, player.getCargoLots()), std::vector<std::int32_t>{0});

  // Selling at another station lists a good that station has none of.
  TradingStation other;
  other.addMarketEntry(100.0f, 20, 1.0f);
  EXPECT_EQ(other.listTradeableGoods(1, player.getCargoLots()), std::vector<std::int32_t>{0});
  const float sellPrice = other.getAveragePrice(0, 4);
  ASSERT_TRUE(tradeAtStation(player, other, 0, 4));
  EXPECT_FLOAT_EQ(player.getMoney(), 4.0f * (sellPrice - unitPrice));
  EXPECT_EQ(player.findCargo(0), nullptr);
  EXPECT_EQ(other.getStock(0), 4.0f);
}

TEST_F(StationTradeFixture, AFailedTradeLeavesTheStationAlone) {
  const std::vector<std::pair<const char*, std::int32_t>> cases = {
      {"buy beyond the hold", -(hold() + 1)}, {"sell what is not carried", 2}, {"nothing", 0}};
  for (const auto& [what, n] : cases) {
    EXPECT_FALSE(tradeAtStation(player, station, 0, n)) << what;
    EXPECT_EQ(station.getStock(0), 10.5f) << what;
  }
  EXPECT_FALSE(tradeAtStation(player, station, 5, -1));
  EXPECT_EQ(player.getMoney(), 0.0f);
  EXPECT_TRUE(player.getCargo().empty());
}

}  // namespace
