/*
 * Tests how trade routes are planned for NPC traders: fleet sizes per planet count, the list of
 * consumer demands, demand scores, routes from producers to waiting or placed traders, initial
 * placement, and random combat outfits. The PlannerTest fixture pairs four test stations with
 * their planets and 32 traders, each bound to a traveller from a test world's pool.
 * rebuildCandidates runs before assignRoutes or placeTraders in every test, so the planner works
 * on the stock types and amounts the test has just set. Results are read back from trader states,
 * current and next routes, trajectories and the stock left at stations.
 */
#include "TravellerTestSystem.h"
#include "simulation/planets/CombatOutfit.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/TradeRoutePlanner.h"
#include "simulation/ships/ShipCatalogueTypes.h"

#include <gtest/gtest.h>

#include <array>

namespace OrvantaTest {
namespace {

// Both counts grow with the planet count and are capped at 32 traders and 16 pirates, already
// reached at 20 planets, so 25 planets gives the same.
TEST(FleetSize, TradersAndPiratesGrowWithThePlanetCount) {
  struct Case {
    std::size_t planets;
    std::int32_t traders;
    std::int32_t pirates;
  };
  const Case cases[] = {{1, 1, 3}, {5, 8, 6}, {10, 16, 9}, {20, 32, 16}, {25, 32, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planets);
    EXPECT_EQ(traderCountForPlanets(c.planets), c.traders);
    EXPECT_EQ(pirateCountForPlanets(c.planets), c.pirates);
  }
}

// Four station planets 1000 units apart and 32 traders, each on a traveller of a generated
// world's pool.
struct PlannerTest : ::testing::Test {
  // Every trader holds its own pool traveller before a test runs, and each station is paired with
  // its planet.
  PlannerTest() {
    for (std::size_t i = 0; i < traders.size(); ++i) traders[i].setTraveller(&pool.take());
    for (int i = 0; i < 4; ++i) stations.push_back({&world.station(i), world.planet(i)});
  }
  // A trader that arrived at `planet` and waits there.
  void waitAt(std::size_t t, PlanetaryObject* planet) {
    // The ship gets a hull and enters orbit before arrivedInOrbit, so the trader finds its ship at
    // the placement target it was given.
    traders[t].beginPlacement(TradeRoute{nullptr, planet, 1, 0.0f});
    traders[t].traveller()->initShip(pool.model(TempShips::CargoFreighterLvl1), {});
    traders[t].traveller()->ship().enterOrbit(planet);
    traders[t].arrivedInOrbit(planet);
  }

  StationSystem world{4};
  std::vector<EconomyStation> stations;
  TravellerWorld pool;
  std::array<Trader, 32> traders;
  TradeRoutePlanner planner;
  // The fixed seed keeps route draws the same from run to run.
  Quill::QuillBase::QuillRandom random{42};
};

// Only consumer stock types become candidates, listed station by station, with Coffee before Iron
// at station 0; the producer at station 2 adds none.
TEST_F(PlannerTest, CandidatesAreTheConsumerGoodsInStationOrder) {
  world.station(0).setStockType(Iron, StockType::Consumer);
  world.station(0).setStockType(Coffee, StockType::Consumer);
  world.station(1).setStockType(Coffee, StockType::Consumer);
  world.station(2).setStockType(Coffee, StockType::Producer);
  planner.rebuildCandidates(stations, traders);
  ASSERT_EQ(planner.candidateCount(), 3);
  EXPECT_EQ(planner.candidate(0).good, Coffee);
  EXPECT_EQ(planner.candidate(0).planet, world.planet(0));
  EXPECT_EQ(planner.candidate(1).good, Iron);
  EXPECT_EQ(planner.candidate(2).planet, world.planet(1));

  for (int s = 0; s < 4; ++s)
    for (std::int32_t g = 0; g < kGoodCount; ++g) world.station(s).setStockType(g, StockType::Consumer);
  // Seven stations that demand every good exceed the fixed capacity, so the list stops at
  // MaxCandidates.
  StationSystem more{3};
  for (int s = 0; s < 3; ++s) {
    for (std::int32_t g = 0; g < kGoodCount; ++g) more.station(s).setStockType(g, StockType::Consumer);
    stations.push_back({&more.station(s), more.planet(s)});
  }
  planner.rebuildCandidates(stations, traders);
  EXPECT_EQ(planner.candidateCount(), TradeRoutePlanner::MaxCandidates) << "7 x 37 demands, the list holds 240";
}

// An unserved demand scores 14.4 squared here, with 36 of 45 units missing; a trader already
// bringing 36 Coffee to this planet brings the score down to 2.56, and only routes with the same
// good and target count.
TEST_F(PlannerTest, ScoreCountsStockLoadsUnderWayAndPoverty) {
  PlanetaryObject* p = world.planet(0);
  p->mEconomyValue = 0.2f;
  world.station(0).setStockType(Coffee, StockType::Consumer);
  world.station(0).setStock(Coffee, 9.0f);  // of 45
  const RouteCandidate c{Coffee, p, 0.0f, &world.station(0)};
  EXPECT_NEAR(TradeRoutePlanner::scoreCandidate(c, traders), 14.4f * 14.4f, 1e-3);

  traders[3].beginPlacement(TradeRoute{world.planet(1), p, Coffee, 36.0f});
  EXPECT_NEAR(TradeRoutePlanner::scoreCandidate(c, traders), 2.56f, 1e-4) << "covered demand keeps the poverty share";
  traders[4].beginPlacement(TradeRoute{world.planet(1), p, Iron, 36.0f});
  traders[5].beginPlacement(TradeRoute{world.planet(1), world.planet(2), Coffee, 36.0f});
  EXPECT_NEAR(TradeRoutePlanner::scoreCandidate(c, traders), 2.56f, 1e-4) << "other goods and planets do not count";
}

// The richer producer, station 2 with 40 units, is chosen over station 3; the route amount 20 is
// half of its stock.
TEST_F(PlannerTest, NearestFreeTraderFliesFromTheBestStockedProducer) {
  world.station(0).setStockType(Coffee, StockType::Consumer);
  world.station(2).setStockType(Coffee, StockType::Producer);
  world.station(2).setStock(Coffee, 40.0f);
  world.station(3).setStockType(Coffee, StockType::Producer);
  world.station(3).setStock(Coffee, 10.0f);
  waitAt(1, world.planet(0));                                          // 2000 from the producer
  // A trader still in placement receives the route as its next one and ends up Flying.
  traders[2].beginPlacement(TradeRoute{nullptr, world.planet(3), 1, 0.0f});  // 1000 from it
  planner.rebuildCandidates(stations, traders);
  planner.assignRoutes(stations, traders, random);

  const TradeRoute expected{world.planet(2), world.planet(0), Coffee, 20.0f};
  EXPECT_EQ(traders[2].state(), Trader::State::Flying);
  EXPECT_EQ(traders[2].nextRoute().start, expected.start);
  EXPECT_EQ(traders[2].nextRoute().target, expected.target);
  EXPECT_FLOAT_EQ(traders[2].nextRoute().amount, expected.amount);
  // The waiting trader takes the next draw and leaves for the producer at once; a later draw
  // gives it the route after that one, so where it goes on is known while it flies.
  EXPECT_EQ(traders[1].state(), Trader::State::FlyingToStart);
  EXPECT_EQ(traders[1].currentRoute().start, expected.start);
  EXPECT_TRUE(traders[1].nextRoute().hasGood());
  EXPECT_EQ(traders[1].traveller()->getTrajectory().mTarget, world.planet(2));
  // Traders never placed stay Inactive, and trader 0 is given no route.
  for (std::size_t t = 3; t < traders.size(); ++t) EXPECT_EQ(traders[t].state(), Trader::State::Inactive);
  EXPECT_FALSE(traders[0].nextRoute().hasPlanets());
}

// Its purchase at the start failed (nothing left there), so it waits, the route it had been given
// for afterwards still set: the next search sends it off all the same.
TEST_F(PlannerTest, TraderWaitingAfterAFailedPurchaseIsSentOffAgain) {
  waitAt(1, world.planet(0));
  traders[1].startRoute(TradeRoute{world.planet(1), world.planet(0), Coffee, 10.0f});
  ASSERT_EQ(traders[1].state(), Trader::State::FlyingToStart);
  traders[1].setNextRoute(TradeRoute{world.planet(3), world.planet(0), Coffee, 10.0f});
  // Arriving at the route start with no Coffee stocked there makes the purchase fail.
  traders[1].traveller()->ship().enterOrbit(world.planet(1));
  traders[1].arrivedInOrbit(world.planet(1));
  ASSERT_EQ(traders[1].state(), Trader::State::Waiting) << "nothing to buy at the start";
  ASSERT_TRUE(traders[1].nextRoute().hasGood());

  world.station(0).setStockType(Coffee, StockType::Consumer);
  world.station(2).setStockType(Coffee, StockType::Producer);
  world.station(2).setStock(Coffee, 40.0f);
  planner.rebuildCandidates(stations, traders);
  // The new search replaces the pending route, and the trader now heads for station 2's planet.
  planner.assignRoutes(stations, traders, random);
  EXPECT_EQ(traders[1].state(), Trader::State::FlyingToStart);
  EXPECT_EQ(traders[1].currentRoute().start, world.planet(2));
  EXPECT_EQ(traders[1].traveller()->getTrajectory().mTarget, world.planet(2));
}

// Half of a small stock is a single unit, fewer than a trader buys: the route asks for what it
// can buy, and the trader waiting at the producer loads it and leaves.
TEST_F(PlannerTest, ARouteFromASmallStockIsOneTheTraderCanBuy) {
  world.station(0).setStockType(Coffee, StockType::Consumer);
  world.station(2).setStockType(Coffee, StockType::Producer);
  world.station(2).setStock(Coffee, 3.0f);
  waitAt(1, world.planet(2));
  planner.rebuildCandidates(stations, traders);
  planner.assignRoutes(stations, traders, random);
  EXPECT_EQ(traders[1].state(), Trader::State::Flying);
  EXPECT_EQ(traders[1].currentRoute().target, world.planet(0));
  // The producer loses exactly the least purchase, not half of its stock.
  EXPECT_FLOAT_EQ(world.station(2).getStock(Coffee), 3.0f - static_cast<float>(Trader::LeastPurchase));
}

// One trader flies to the richer producer to buy most of its stock; the traders sent on from
// elsewhere must not be promised that stock too, or they arrive to an emptied market and wait.
TEST_F(PlannerTest, NoRoutePromisesStockAnotherTraderIsOnItsWayToBuy) {
  world.station(0).setStockType(Coffee, StockType::Consumer);
  world.station(2).setStockType(Coffee, StockType::Producer);
  world.station(2).setStock(Coffee, 20.0f);
  world.station(3).setStockType(Coffee, StockType::Producer);
  world.station(3).setStock(Coffee, 10.0f);
  waitAt(1, world.planet(0));
  // Trader 1 is already on its way to buy 16 of station 2's 20 units.
  traders[1].startRoute(TradeRoute{world.planet(2), world.planet(0), Coffee, 16.0f});
  ASSERT_EQ(traders[1].state(), Trader::State::FlyingToStart);
  // Two traders in placement at other planets are to be sent on by this search.
  traders[2].beginPlacement(TradeRoute{nullptr, world.planet(3), 1, 0.0f});
  traders[3].beginPlacement(TradeRoute{nullptr, world.planet(1), 1, 0.0f});
  planner.rebuildCandidates(stations, traders);
  planner.assignRoutes(stations, traders, random);

  // For each producer, adds up what traders flying to it will buy and what next routes promise
  // from it; the sum must not exceed its stock.
  int given = 0;
  for (int s : {2, 3}) {
    SCOPED_TRACE(s);
    float promised = 0.0f;
    for (const Trader& t : traders) {
      if (t.state() == Trader::State::FlyingToStart && t.currentRoute().start == world.planet(s)) promised += t.currentRoute().amount;
      if (t.nextRoute().hasGood() && t.nextRoute().start == world.planet(s)) {
        promised += t.nextRoute().amount;
        ++given;
      }
    }
    EXPECT_LE(promised, world.station(s).getStock(Coffee));
  }
  EXPECT_GE(given, 2) << "the traders sent on are given what is left";
}

// With no producer able to serve the demand, no route forms, and the waiting trader keeps waiting
// without a next route.
TEST_F(PlannerTest, DemandNoProducerServesGivesNoRoute) {
  world.station(0).setStockType(Coffee, StockType::Consumer);
  world.station(2).setStockType(Coffee, StockType::Producer);
  world.station(2).setStock(Coffee, 1.0f);  // fewer units than a trader buys
  waitAt(1, world.planet(0));
  planner.rebuildCandidates(stations, traders);
  planner.assignRoutes(stations, traders, random);
  EXPECT_EQ(traders[1].state(), Trader::State::Waiting);
  EXPECT_FALSE(traders[1].nextRoute().hasGood());

  planner.assignRoutes({}, traders, random);  // no stations: nothing to plan
  EXPECT_EQ(traders[1].state(), Trader::State::Waiting);
}

// Places traders twice, on separate pools with identically seeded randoms, and expects the same
// started indices, traveller seeds and start offsets relative to each world's game time.
TEST_F(PlannerTest, PlacementDependsOnlyOnStationsAndCount) {
  world.station(0).setStockType(Coffee, StockType::Consumer);
  world.station(1).setStockType(Iron, StockType::Consumer);
  world.station(2).setStockType(Coffee, StockType::Producer);
  world.station(2).setStock(Coffee, 40.0f);
  world.station(3).setStockType(Iron, StockType::Producer);
  world.station(3).setStock(Iron, 30.0f);
  // The same placement again, on another world's travellers.
  auto place = [&](std::array<Trader, 32>& fleet, TravellerWorld& carriers) {
    TradeRoutePlanner p;
    Quill::QuillBase::QuillRandom economyRandom(42);
    p.rebuildCandidates(stations, fleet);
    // Returns the indices of the traders that started flying; the count 5 lets only the first five
    // traders take part, as the checks below confirm.
    return p.placeTraders(stations, fleet, 5, {}, carriers.model(TempShips::CargoFreighterLvl1), carriers.clock(),
                          economyRandom);
  };
  const std::vector<std::size_t> started = place(traders, pool);
  TravellerWorld otherPool;
  std::array<Trader, 32> again;
  for (Trader& trader : again) trader.setTraveller(&otherPool.take());
  EXPECT_EQ(place(again, otherPool), started);

  ASSERT_FALSE(started.empty());
  for (std::size_t k : started) {
    SCOPED_TRACE(k);
    SolarTraveller& ship = *traders[k].traveller();
    SolarTraveller& twin = *again[k].traveller();
    EXPECT_EQ(traders[k].state(), Trader::State::Flying);
    EXPECT_TRUE(ship.isActive());
    EXPECT_EQ(ship.getRandomSeed(), twin.getRandomSeed());
    // Start times lie up to five days before now, so a placed ship begins some way into its
    // flight.
    const double offset = ship.getTrajectory().mStartTime - pool.world->getGameTime();
    EXPECT_DOUBLE_EQ(offset, twin.getTrajectory().mStartTime - otherPool.world->getGameTime());
    EXPECT_LE(offset, 0.0);
    EXPECT_GT(offset, -5.0);
    EXPECT_TRUE(traders[k].currentRoute().start == world.planet(2) || traders[k].currentRoute().start == world.planet(3));
    EXPECT_EQ(ship.getTrajectory().mTarget, traders[k].currentRoute().target);
  }
  // Any of the first five that did not start is retired to Inactive with no route.
  for (std::size_t k = 0; k < 5; ++k) {
    if (std::find(started.begin(), started.end(), k) != started.end()) continue;
    EXPECT_EQ(traders[k].state(), Trader::State::Inactive) << "a trader left without a route retires";
    EXPECT_FALSE(traders[k].currentRoute().hasPlanets());
  }
  for (std::size_t k = 5; k < traders.size(); ++k) EXPECT_EQ(traders[k].state(), Trader::State::Inactive);
}

// With an empty station list no trader starts and no traveller is activated, even with all 32
// allowed.
TEST_F(PlannerTest, WithoutStationsNoTraderStarts) {
  EXPECT_TRUE(
      planner.placeTraders({}, traders, 32, {}, pool.model(TempShips::CargoFreighterLvl1), pool.clock(), random).empty());
  for (std::size_t k = 0; k < traders.size(); ++k) {
    EXPECT_EQ(traders[k].state(), Trader::State::Inactive);
    EXPECT_FALSE(traders[k].traveller()->isActive());
  }
}

// A twin random on the same seed replays each outfit: its five values must come from
// nextFloatBetween in the order shield, hacking, torpedo, cannon, turret, each within its range; a
// pirate's turret range of 1 to 1 fixes it at 1.
TEST(CombatOutfit, DrawsStayInTheirRanges) {
  struct Range {
    float min, max;
  };
  struct Case {
    const char* name;
    CombatOutfit (*draw)(Quill::QuillBase::QuillRandom&);
    Range shield, hacking, torpedo, cannon, turret;
  };
  const Case cases[] = {
      {"trader", &drawTraderOutfit, {0.75f, 1.0f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {0.3f, 0.5f}, {0.3f, 1.0f}},
      {"pirate", &drawPirateOutfit, {0.25f, 0.6f}, {0.2f, 1.0f}, {0.0f, 0.5f}, {0.4f, 1.0f}, {1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quill::QuillBase::QuillRandom random(42);
    Quill::QuillBase::QuillRandom replay(42);
    for (int i = 0; i < 50; ++i) {
      const CombatOutfit o = c.draw(random);
      EXPECT_FLOAT_EQ(o.shield, replay.nextFloatBetween(c.shield.min, c.shield.max)) << "shield is drawn first";
      EXPECT_FLOAT_EQ(o.hacking, replay.nextFloatBetween(c.hacking.min, c.hacking.max));
      EXPECT_FLOAT_EQ(o.torpedo, replay.nextFloatBetween(c.torpedo.min, c.torpedo.max));
      EXPECT_FLOAT_EQ(o.cannon, replay.nextFloatBetween(c.cannon.min, c.cannon.max));
      EXPECT_FLOAT_EQ(o.turret, replay.nextFloatBetween(c.turret.min, c.turret.max));
    }
  }
}

}  // namespace
}  // namespace OrvantaTest
