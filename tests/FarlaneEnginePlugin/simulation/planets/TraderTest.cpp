/*
 * Tests the Trader that drives a pool traveller of a generated world through its trade cycle:
 * buying at a TradingStation into cargo slots mirrored as ship loot, flying routes, selling on
 * arrival, taking up a queued next route, and saving, loading and retiring. The TraderTest fixture
 * picks four market planets, clears their coffee and iron, and gives each test one trader on
 * `ship` plus any number of extra traders from `another()`. Arrivals are produced with
 * `world.arrive` or by emitting the ship's orbit signal, and the trader's state, cargo, loot and
 * station stocks are checked afterwards.
 */
#include "TravellerTestSystem.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/QuoteSources.h"
#include "simulation/planets/Trader.h"
#include "simulation/ships/ShipCatalogueTypes.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orvanta.pb.h"

namespace OrvantaTest {
namespace {

// A trader on a pool traveller of the generated world, flown by the world's clock between its
// planets.
struct TraderTest : ::testing::Test {
  TraderTest() {
    // Binding the traveller comes first, because every purchase, loot update and flight in the
    // tests goes through this ship.
    trader.setTraveller(&ship);
    // The first four planets with a market, out of neither coffee nor iron.
    for (std::size_t i = 0; i < world.world->mActiveSolarSystem.getPlanetCount() && markets.size() < 4; ++i)
      if (world.planet(i)->tradingStation()) markets.push_back(world.planet(i));
    // `planet()` uses `at()`, so a world with fewer than four markets makes the tests throw
    // instead of reading past the vector.
    EXPECT_EQ(markets.size(), 4u);
    for (std::size_t i = 0; i < markets.size(); ++i)
      for (std::int32_t good : {Coffee, Iron}) station(i).setStock(good, 0.0f);
  }

  // The trader starts its first route mid-flight towards `to`, without cargo.
  void flyTo(PlanetaryObject* from, PlanetaryObject* to, std::int32_t good = Coffee) {
    // The last route field is the load; 0 means nothing is aboard. The 0.5 places the ship halfway
    // through the flight, and the seed is 77.
    trader.startTrader(77, {}, model, TradeRoute{from, to, good, 0.0f}, 0.5, world.clock());
  }
  // A trader of its own on another traveller of the pool.
  Trader& another() {
    // Holding each Trader through a unique_ptr keeps it at a fixed address while `others` grows,
    // so references returned by earlier calls stay valid.
    auto& made = others.emplace_back(std::make_unique<Trader>());
    made->setTraveller(&world.take());
    return *made;
  }
  PlanetaryObject* planet(std::size_t i) { return markets.at(i); }
  TradingStation& station(std::size_t i) { return *planet(i)->tradingStation(); }

  // The declaration order is needed: `ship` and `model` are initialised from `world`, so `world`
  // must be built first. The constructor body runs only after every member exists.
  TravellerWorld world;
  std::vector<PlanetaryObject*> markets;
  SolarTraveller& ship = world.take();
  const ShipModel& model = world.model(TempShips::CargoFreighterLvl1);
  Trader trader;
  std::vector<std::unique_ptr<Trader>> others;
};

TEST_F(TraderTest, PurchaseIsLimitedByStockWishAndHold) {
  struct Case {
    float stock;
    float wanted;
    float bought;
  };
  // The expected values show that only whole units are bought, that nothing is bought under two
  // units (1.5 in stock, or a wish of 1), and that the hold caps a purchase at 24 (stock 40, wish
  // 50).
  const Case cases[] = {{1.5f, 10.0f, 0.0f}, {2.7f, 10.0f, 2.0f}, {40.0f, 10.0f, 10.0f}, {40.0f, 50.0f, 24.0f}, {30.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    // This gives each case a distinct trace label, e.g. stock 2.7 and wish 10 give 2710.
    SCOPED_TRACE(c.stock * 1000 + c.wanted);
    Trader& buyer = another();
    TradingStation& market = station(0);
    market.setStock(Coffee, c.stock);
    // The price is read before the purchase, with a positive amount, meaning the levels a delivery
    // of that many units would occupy.
    const float price = market.getAveragePrice(Coffee, static_cast<std::int32_t>(c.bought));
    EXPECT_EQ(buyer.buyGoodFromStation(market, Coffee, c.wanted), c.bought);
    EXPECT_FLOAT_EQ(market.getStock(Coffee), c.stock - c.bought);
    // Free capacity is measured against the whole hold, so a fresh buyer of 10 units has Capacity
    // − 10 left.
    EXPECT_FLOAT_EQ(buyer.freeCapacity(), Trader::Capacity - c.bought);
    const SolarTraveller& carrier = *buyer.traveller();
    if (c.bought > 0.0f) {
      EXPECT_EQ(buyer.cargo()[0].amount, static_cast<std::int32_t>(c.bought));
      EXPECT_FLOAT_EQ(buyer.cargo()[0].totalPaid, price * c.bought) << "priced as a delivery to the station";
      ASSERT_EQ(carrier.lootCount(), 1);
      EXPECT_EQ(carrier.loot()[0].good, Coffee);
      // The ship's loot holds three times the cargo amount, in one loot entry for the one slot
      // used.
      EXPECT_EQ(carrier.loot()[0].amount, static_cast<std::int32_t>(c.bought) * 3);
    } else {
      EXPECT_FALSE(buyer.cargo()[0].used());
      EXPECT_EQ(carrier.lootCount(), 0);
    }
  }
}

TEST_F(TraderTest, AnEmptiedHoldIsFreeAgainWithoutLoot) {
  station(0).setStock(Coffee, 30.0f);
  ASSERT_EQ(trader.buyGoodFromStation(station(0), Coffee, 10.0f), 10.0f);
  trader.clearCargo();
  EXPECT_FALSE(trader.cargo()[0].used());
  EXPECT_EQ(trader.freeCapacity(), Trader::Capacity);
  // Clearing the cargo also removes the matching loot from the ship.
  EXPECT_EQ(ship.getTotalLootAmount(), 0);
  // Docking where nothing is sold keeps it so: the next purchase may fill the whole hold.
  trader.arrivedInOrbit(nullptr);
  // With 30 − 10 = 20 left in stock, the stock is what limits this purchase. An empty hold of 24
  // would otherwise take all 30 wanted.
  EXPECT_EQ(trader.buyGoodFromStation(station(0), Coffee, 30.0f), 20.0f);
}

TEST_F(TraderTest, CargoSlotsCollectOneGoodEachUntilTheHoldHasNoSlotLeft) {
  TradingStation& market = station(0);
  // Every good from 0 to 19 gets stock, so slot limits rather than stock decide the later
  // purchases.
  for (std::int32_t good = 0; good < 20; ++good) market.setStock(good, 30.0f);
  EXPECT_EQ(trader.buyGoodFromStation(market, Coffee, 3.0f), 3.0f);
  const float firstPaid = trader.cargo()[0].totalPaid;
  EXPECT_EQ(trader.buyGoodFromStation(market, Iron, 2.0f), 2.0f);
  // A second purchase of a carried good merges into its existing slot: amount 3 + 2 = 5, and the
  // total paid grows.
  EXPECT_EQ(trader.buyGoodFromStation(market, Coffee, 2.0f), 2.0f);
  EXPECT_EQ(trader.cargo()[0].good, Coffee);
  EXPECT_EQ(trader.cargo()[0].amount, 5);
  EXPECT_GT(trader.cargo()[0].totalPaid, firstPaid);
  EXPECT_EQ(trader.cargo()[1].good, Iron);
  // 24 − 5 − 2 = 17 units stay free.
  EXPECT_FLOAT_EQ(trader.freeCapacity(), 17.0f);

  // These six goods fill the remaining six slots, so all eight are in use with 17 − 12 = 5 units
  // still free.
  for (std::int32_t good : {0, 1, 2, 3, 4, 6}) ASSERT_EQ(trader.buyGoodFromStation(market, good, 2.0f), 2.0f);
  const float stockBefore = market.getStock(7);
  // The refusal comes from the slot count, since five units of room remain.
  EXPECT_EQ(trader.buyGoodFromStation(market, 7, 2.0f), 0.0f) << "all eight slots are taken";
  EXPECT_FLOAT_EQ(market.getStock(7), stockBefore);
  EXPECT_EQ(ship.lootCount(), 8);

  // Station 1 started with no coffee or iron, so its stocks afterwards equal exactly what was
  // sold.
  trader.sellCargoToStation(station(1));
  EXPECT_FLOAT_EQ(station(1).getStock(Coffee), 5.0f);
  EXPECT_FLOAT_EQ(station(1).getStock(Iron), 2.0f);
  EXPECT_FLOAT_EQ(trader.freeCapacity(), Trader::Capacity);
  EXPECT_EQ(ship.lootCount(), 0);
  for (const TraderCargoSlot& slot : trader.cargo()) EXPECT_FALSE(slot.used());
}

TEST_F(TraderTest, StartsMidFlightHalfLoadedAndSellsOnArrival) {
  const double now = world.world->getGameTime();
  // A load of 9 at progress 0.4: the route keeps half the load (4.5), and 4 whole units are put
  // aboard.
  trader.startTrader(77, {}, model, TradeRoute{planet(0), planet(2), Coffee, 9.0f}, 0.4, world.clock());
  EXPECT_EQ(trader.state(), Trader::State::Flying);
  EXPECT_TRUE(ship.isActive());
  EXPECT_EQ(&ship.ship().getShipModel(), &model);
  EXPECT_TRUE(ship.isTravelling());
  EXPECT_EQ(ship.getTrajectory().mTarget, planet(2));
  EXPECT_NEAR(ship.getTrajectory().mStartTime, now - 2.0, 1e-6) << "two days (0.4 x 5) into the flight";
  EXPECT_EQ(trader.cargo()[0].good, Coffee);
  EXPECT_EQ(trader.cargo()[0].amount, 4);
  EXPECT_FLOAT_EQ(trader.currentRoute().amount, 4.5f);
  EXPECT_FALSE(trader.nextRoute().hasGood());
  EXPECT_EQ(ship.getRandomSeed(), 77u);
  EXPECT_EQ(ship.contactKind(), ContactKind::Trader);

  // `arrive` flies the ship to its target and returns the planet where it entered orbit.
  EXPECT_EQ(world.arrive(ship), planet(2));
  EXPECT_FLOAT_EQ(station(2).getStock(Coffee), 4.0f);
  EXPECT_EQ(trader.state(), Trader::State::Waiting) << "no next route: it waits where it sold";
}

TEST_F(TraderTest, RouteFlowFromStartPlanetToTargetAndOnToTheNextRoute) {
  station(1).setStock(Coffee, 40.0f);
  station(3).setStock(Iron, 40.0f);
  flyTo(planet(0), planet(1));
  ASSERT_EQ(world.arrive(ship), planet(1));
  ASSERT_EQ(trader.state(), Trader::State::Waiting);

  // At its start planet it buys and leaves for the target at once.
  trader.startRoute(TradeRoute{planet(1), planet(2), Coffee, 10.0f});
  EXPECT_EQ(trader.state(), Trader::State::Flying);
  EXPECT_FLOAT_EQ(station(1).getStock(Coffee), 30.0f);
  // The route amount recorded after the purchase is not the 10 bought here, so it is checked on
  // its own.
  EXPECT_FLOAT_EQ(trader.currentRoute().amount, 13.0f);
  EXPECT_EQ(ship.getTrajectory().mTarget, planet(2));

  // A route set in flight is taken up on arrival; its start lies elsewhere.
  trader.setNextRoute(TradeRoute{planet(3), planet(0), Iron, 6.0f});
  ASSERT_EQ(world.arrive(ship), planet(2));
  EXPECT_FLOAT_EQ(station(2).getStock(Coffee), 10.0f);
  // Because the next route starts at planet 3, the trader first flies there empty instead of
  // buying at planet 2.
  EXPECT_EQ(trader.state(), Trader::State::FlyingToStart);
  EXPECT_EQ(ship.getTrajectory().mTarget, planet(3));
  EXPECT_FALSE(trader.nextRoute().hasGood());

  // Arriving at the start of the queued route triggers the purchase of 6 iron and the departure
  // for planet 0.
  ASSERT_EQ(world.arrive(ship), planet(3));
  EXPECT_EQ(trader.state(), Trader::State::Flying);
  EXPECT_EQ(trader.cargo()[0].good, Iron);
  EXPECT_EQ(trader.cargo()[0].amount, 6);
  EXPECT_EQ(ship.getTrajectory().mTarget, planet(0));
}

TEST_F(TraderTest, FailedPurchaseAtTheStartLeavesItWaiting) {
  // One unit is below the smallest purchase seen above, so the buy yields nothing and the trader
  // must not depart.
  station(1).setStock(Coffee, 1.0f);
  flyTo(planet(0), planet(1));
  ASSERT_EQ(world.arrive(ship), planet(1));
  trader.startRoute(TradeRoute{planet(1), planet(2), Coffee, 10.0f});
  EXPECT_EQ(trader.state(), Trader::State::Waiting);
  EXPECT_EQ(ship.orbitedPlanet(), planet(1));
  EXPECT_FALSE(ship.isTravelling());
}

TEST_F(TraderTest, ArrivalNowhereOrWithoutStationSellsNothing) {
  // A fight's end may leave the ship in no orbit; a station-less planet buys nothing either.
  PlanetaryObject* stationless = world.world->mActiveSolarSystem.mSun.createChild(90000.0f, 0.0f, 0.0f, "Rock", "", 1.0f, 0.0f, 1);
  // Both cases run on fresh traders, so a sale in one cannot affect the other.
  for (PlanetaryObject* where : {static_cast<PlanetaryObject*>(nullptr), stationless}) {
    SCOPED_TRACE(where ? "stationless" : "nowhere");
    Trader& t = another();
    // Progress 0.0 with a load of 8 puts half of it, 4 units, aboard.
    t.startTrader(5, {}, model, TradeRoute{planet(0), planet(1), Coffee, 8.0f}, 0.0, world.clock());
    // Emitting the signal directly stands in for entering orbit, including the null orbit a
    // fight's end may leave.
    t.traveller()->orbitEnteredSignal().emit(where);
    EXPECT_EQ(t.cargo()[0].amount, 4) << "the load stays aboard";
    EXPECT_EQ(t.state(), Trader::State::Waiting);
  }
}

TEST_F(TraderTest, CaptainFollowsTheSeed) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 1234u, 99999u}) {
    SCOPED_TRACE(seed);
    // Two captains set up from the same seed on different ships must come out identical in name,
    // gender and AI type.
    trader.setupCaptain(seed);
    Trader& other = another();
    other.setupCaptain(seed);
    const SolarTraveller& twin = *other.traveller();
    EXPECT_EQ(twin.getName(), ship.getName());
    EXPECT_EQ(twin.getGender(), ship.getGender());
    EXPECT_EQ(twin.getEnemyAIType(), ship.getEnemyAIType());
    EXPECT_FALSE(ship.getName().empty());
    EXPECT_EQ(ship.contactKind(), ContactKind::Trader);
    EXPECT_EQ(ship.getRandomSeed(), seed);
    EXPECT_LT(ship.getEnemyAIType(), 4);
    // The race follows the parity of the first draw from a QuillRandom seeded with the same value:
    // odd means alien.
    const bool alien = Quill::QuillBase::QuillRandom(seed).nextUInt() % 2u != 0u;
    EXPECT_EQ(ship.getRace(), alien ? TempRace::AlienRace : TempRace::HumanRace);
    if (alien) { EXPECT_EQ(ship.getGender(), TempGender::Hybrid); }
    else { EXPECT_TRUE(ship.getGender() == TempGender::Male || ship.getGender() == TempGender::Female); }
  }
}

TEST_F(TraderTest, CaptainsSpeakTheNormalQuotesBySeed) {
  // The lookup returns "q" plus the requested id, so each expected string shows which id was asked
  // for. The static string keeps the returned pointer valid until the next lookup.
  setQuoteTextLookup(TextLookup([](void*, std::int32_t id) -> const char* {
    static std::string text;
    text = "q" + std::to_string(id);
    return text.c_str();
  }, nullptr));
  trader.setupCaptain(10);
  // The contact asks for seed + index: 10 + 0 is line 10 of the 48.
  EXPECT_EQ(ship.getQuote(0), "q2996");
  EXPECT_EQ(ship.getQuote(37), "q3033");
  EXPECT_EQ(ship.getQuote(38), "q2986") << "the lines wrap after 48";
  EXPECT_EQ(makePirateQuotesCallback()(27 + 3), "q3037");
  // Restoring the empty lookup keeps later tests from seeing this one's text, and then quotes come
  // back as empty strings.
  setQuoteTextLookup({});
  EXPECT_EQ(getNormalQuote(1), "");
}

TEST_F(TraderTest, DescribeListsStateCargoAndRoutes) {
  trader.startTrader(77, {}, model, TradeRoute{planet(0), planet(2), Coffee, 9.0f}, 0.4, world.clock());
  trader.setNextRoute(TradeRoute{planet(2), planet(3), Iron, 6.0f});
  const double left = ship.remainingFlightTime();
  ASSERT_GT(left, 0.0);
  std::ostringstream arrives;
  // The remaining flight time is streamed the same way `describe` is expected to stream it, so the
  // float formatting matches.
  arrives << "Arrives in " << left << "\n";
  std::ostringstream out;
  trader.describe(out);
  const auto name = [](PlanetaryObject* p) { return p->getName(); };
  // The expected text shows cargo as "good: amount" for the used slot only, and each route with
  // its good id and its load in parentheses.
  EXPECT_EQ(out.str(), "State: flying\nCargo: 5: 4\n"
                       "Current Traderoute: from " + name(planet(0)) + " to " + name(planet(2)) + " good 5 (4.5)\n" +
                           arrives.str() + "Next Traderoute: from " + name(planet(2)) + " to " + name(planet(3)) +
                           " good 17 (6)\n");
}

TEST_F(TraderTest, SaveAndLoadKeepRoutesCargoAndCaptain) {
  station(1).setStock(Iron, 40.0f);
  trader.startTrader(77, {}, model, TradeRoute{planet(0), planet(2), Coffee, 9.0f}, 0.4, world.clock());
  trader.setNextRoute(TradeRoute{planet(1), planet(3), Iron, 6.0f});
  OrvantaPB::Trader message;
  trader.save(message);
  // All eight cargo slots are written, the empty ones included.
  EXPECT_EQ(message.cargo_size(), 8);
  EXPECT_EQ(message.current_route().target_planet(), static_cast<std::uint32_t>(planet(2)->getIndex()));
  EXPECT_EQ(message.ship().model_id(), static_cast<std::uint32_t>(TempShips::CargoFreighterLvl1));

  Trader& loaded = another();
  SolarTraveller& loadedShip = *loaded.traveller();
  // Loading restores the ship model, course, routes, cargo, loot and captain onto the second
  // traveller.
  loaded.load(message, world.world->mActiveSolarSystem);
  EXPECT_EQ(&loadedShip.ship().getShipModel(), &model);
  EXPECT_EQ(loadedShip.getTrajectory().mTarget, planet(2)) << "the course flies on";
  EXPECT_EQ(loaded.state(), Trader::State::Flying);
  EXPECT_EQ(loaded.currentRoute().start, planet(0));
  EXPECT_EQ(loaded.currentRoute().target, planet(2));
  EXPECT_EQ(loaded.nextRoute().start, planet(1));
  EXPECT_FLOAT_EQ(loaded.nextRoute().amount, 6.0f);
  EXPECT_EQ(loaded.cargo()[0].amount, 4);
  // 24 − 4 = 20 units are free after the half load of 4.
  EXPECT_FLOAT_EQ(loaded.freeCapacity(), 20.0f);
  EXPECT_EQ(loadedShip.getName(), ship.getName());
  EXPECT_EQ(loadedShip.lootCount(), 1);

  // The loaded trader answers its ship's arrival, once the economy set it flying again: it sells
  // and takes up the next route.
  trader.retire();
  loadedShip.activate(world.clock());
  ASSERT_EQ(world.arrive(loadedShip), planet(2));
  EXPECT_FLOAT_EQ(station(2).getStock(Coffee), 4.0f);
  EXPECT_EQ(loaded.state(), Trader::State::FlyingToStart);
  EXPECT_EQ(loadedShip.getTrajectory().mTarget, planet(1));
}

TEST_F(TraderTest, LoadReadsOnlyThePacketsSavedAndUnknownPlanetsAsNone) {
  OrvantaPB::Trader message;
  ship.saveShip(*message.mutable_ship());
  // The message is built by hand with a current route, a next route marked as None and two cargo
  // packets, to check what `load` accepts.
  message.set_state(Trader::State::Waiting);
  message.set_name_seed(8);
  message.mutable_current_route()->set_start_planet(static_cast<std::uint32_t>(planet(1)->getIndex()));
  // Index 4000 matches no planet, so the loaded target becomes null instead of failing.
  message.mutable_current_route()->set_target_planet(4000);
  message.mutable_current_route()->set_good(Coffee);
  message.mutable_next_route()->set_start_planet(Quill::QuillBase::None);
  message.mutable_next_route()->set_target_planet(Quill::QuillBase::None);
  message.mutable_next_route()->set_good(Quill::QuillBase::None);
  // Two packets fill the first two slots in order, and the remaining slots stay empty.
  for (std::uint32_t amount : {3u, 5u}) {
    OrvantaPB::CargoPacket* p = message.add_cargo();
    p->set_good(static_cast<std::uint32_t>(Iron));
    p->set_amount(amount);
    p->set_total_price(10.0f);
  }
  trader.load(message, world.world->mActiveSolarSystem);
  EXPECT_EQ(trader.cargo()[1].amount, 5);
  for (std::size_t i = 2; i < Trader::CargoSlots; ++i) EXPECT_FALSE(trader.cargo()[i].used());
  // 24 − 3 − 5 = 16 units stay free.
  EXPECT_FLOAT_EQ(trader.freeCapacity(), 16.0f);
  EXPECT_EQ(trader.currentRoute().start, planet(1));
  EXPECT_EQ(trader.currentRoute().target, nullptr);
  EXPECT_EQ(trader.nextRoute().start, nullptr);
}

TEST_F(TraderTest, RetiringLeavesTheSystemWithoutRoutes) {
  flyTo(planet(0), planet(1));
  trader.setNextRoute(TradeRoute{planet(1), planet(3), Iron, 6.0f});
  trader.retire();
  EXPECT_EQ(trader.state(), Trader::State::Inactive);
  EXPECT_FALSE(ship.isActive());
  EXPECT_FALSE(trader.currentRoute().hasGood());
  EXPECT_EQ(trader.currentRoute().target, nullptr);
  EXPECT_FALSE(trader.nextRoute().hasGood());
  // Entering orbit after retirement must not wake the trader, because it no longer reacts to its
  // ship's signals.
  ship.ship().enterOrbit(planet(1));
  EXPECT_EQ(trader.state(), Trader::State::Inactive) << "no longer listening to its ship";
}

}  // namespace
}  // namespace OrvantaTest
