/*
 * Checks station registration in the economy simulation. A registered station and its planet point
 * at each other, and the station gets one entry per known good carrying the good's base price, its
 * quantity as maximum stock and a neutral stock type. Goods added later reach existing stations at
 * their returned index, and stations keep their addresses while more are registered. reset drops
 * the stations but keeps the goods.
 */
#include "simulation/planets/EconomySimulation.h"

#include "EconomyTestPlanet.h"
#include "simulation/planets/Planet.h"

#include <gtest/gtest.h>

#include <memory>

using Quill::FarlaneBase::EconomySimulation;
using Quill::FarlaneBase::GoodDefinition;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::FarlaneBase::StockType;

TEST(EconomySimulation, RegisteredStationCarriesEveryGoodAndIsThePlanetsMarket) {
  EconomySimulation economy;
  economy.addGoods(OrvantaTest::filledEconomyTables());
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* a = sun->createChild(5000, 10, 0, "A", "", 1, 1, 1);
  PlanetaryObject* b = sun->createChild(9000, 10, 0, "B", "", 1, 1, 2);

  // The returned reference is the stored station, the same object the planet's tradingStation
  // points at.
  Quill::FarlaneBase::TradingStation& first = economy.registerStation("Ada", *a);
  economy.registerStation("Bo", *b);

  ASSERT_EQ(economy.stationCount(), 2u);
  EXPECT_EQ(a->tradingStation(), &first);
  EXPECT_EQ(first.planet(), a);
  EXPECT_EQ(first.name(), "Ada");
  EXPECT_EQ(economy.station(1).planet, b);
  EXPECT_EQ(b->tradingStation(), &economy.station(1).station);
  const auto& goods = OrvantaTest::filledEconomyTables().goods();
  ASSERT_EQ(first.entryCount(), static_cast<std::int32_t>(goods.size()));
  for (std::size_t g = 0; g < goods.size(); ++g) {
    const auto& entry = first.entry(static_cast<std::int32_t>(g));
    EXPECT_EQ(entry.basePrice, goods[g].basePrice) << g;
    EXPECT_EQ(entry.maxStock, static_cast<float>(goods[g].quantity)) << g;
    EXPECT_EQ(entry.stockType, StockType::Neutral) << g;
  }
}

TEST(EconomySimulation, GoodAddedLaterReachesEveryStationAndKeepsItsIndex) {
  EconomySimulation economy;
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* a = sun->createChild(5000, 10, 0, "A", "", 1, 1, 1);
  economy.registerStation("Ada", *a);
  GoodDefinition good;
  good.basePrice = 40.0f;
  good.quantity = 250;
  // addGood returns the new good's index, so adding the same definition twice yields indexes 0 and
  // 1.
  EXPECT_EQ(economy.addGood(good), 0);
  EXPECT_EQ(economy.addGood(good), 1);
  EXPECT_EQ(a->tradingStation()->entryCount(), 2);
  EXPECT_EQ(a->tradingStation()->entry(1).maxStock, 250.0f);

  {
    // Stations stay put while more are registered: planets keep pointing at them.
    PlanetaryObject* b = sun->createChild(6000, 10, 0, "B", "", 1, 1, 2);
    // Forty more registrations must leave station 0 at the address planet A holds.
    for (int i = 0; i < 40; ++i) economy.registerStation("K", *b);
    EXPECT_EQ(a->tradingStation(), &economy.station(0).station);
  }

  // reset drops the stations, while the two goods defined earlier stay.
  economy.reset();
  EXPECT_EQ(economy.stationCount(), 0u);
  EXPECT_EQ(economy.goods().size(), 2u);
}
