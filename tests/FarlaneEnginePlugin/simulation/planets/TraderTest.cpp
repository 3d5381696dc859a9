#include "TravellerTestSystem.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/QuoteSources.h"
#include "simulation/planets/Trader.h"
#include "simulation/ships/ShipCatalogueTypes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace OrvantaTest {
namespace {

constexpr std::int32_t Coffee = TempTradingGood::Coffee;
constexpr std::int32_t Iron = TempTradingGood::Iron;

struct TraderTest : ::testing::Test {
  TraderTest() { trader.setTraveller(&ship); }

  // The trader starts its first route mid-flight towards `to`, without cargo.
  void flyTo(PlanetaryObject* from, PlanetaryObject* to, std::int32_t good = Coffee) {
    trader.startTrader(77, {}, model, TradeRoute{from, to, good, 0.0f}, 0.5, clock);
  }

  StationSystem world{4};
  RecordingTraveller ship;
  Trader trader;
  ShipModel model;
  NpcTraveller::TimeSignal clock;
};

TEST_F(TraderTest, PurchaseIsLimitedByStockWishAndHold) {
  struct Case {
    float stock;
    float wanted;
    float bought;
  };
  const Case cases[] = {{1.5f, 10.0f, 0.0f}, {2.7f, 10.0f, 2.0f}, {40.0f, 10.0f, 10.0f}, {40.0f, 50.0f, 24.0f}, {30.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock * 1000 + c.wanted);
    Trader buyer;
    RecordingTraveller carrier;
    buyer.setTraveller(&carrier);
    TradingStation& station = world.station(0);
    station.setStock(Coffee, c.stock);
    const float price = station.getAveragePrice(Coffee, static_cast<std::int32_t>(c.bought));
    EXPECT_EQ(buyer.buyGoodFromStation(station, Coffee, c.wanted), c.bought);
    EXPECT_FLOAT_EQ(station.getStock(Coffee), c.stock - c.bought);
    EXPECT_FLOAT_EQ(buyer.freeCapacity(), Trader::Capacity - c.bought);
    if (c.bought > 0.0f) {
      EXPECT_EQ(buyer.cargo()[0].amount, static_cast<std::int32_t>(c.bought));
      EXPECT_FLOAT_EQ(buyer.cargo()[0].totalPaid, price * c.bought) << "priced as a delivery to the station";
      ASSERT_EQ(carrier.loot.size(), 1u);
      EXPECT_EQ(carrier.loot[0].amount, static_cast<std::int32_t>(c.bought) * 3);
    } else {
      EXPECT_FALSE(buyer.cargo()[0].used());
    }
  }
}

TEST_F(TraderTest, AnEmptiedHoldIsFreeAgainWithoutLoot) {
  TradingStation& station = world.station(0);
  station.setStock(Coffee, 30.0f);
  ASSERT_EQ(trader.buyGoodFromStation(station, Coffee, 10.0f), 10.0f);
  trader.clearCargo();
  EXPECT_FALSE(trader.cargo()[0].used());
  EXPECT_EQ(trader.freeCapacity(), Trader::Capacity);
  EXPECT_TRUE(ship.loot.empty());
  // Docking where nothing is sold keeps it so: the next purchase may fill the whole hold.
  trader.arrivedInOrbit(nullptr);
  EXPECT_EQ(trader.buyGoodFromStation(station, Coffee, 30.0f), 20.0f);
}

TEST_F(TraderTest, CargoSlotsCollectOneGoodEachUntilTheHoldHasNoSlotLeft) {
  TradingStation& station = world.station(0);
  for (std::int32_t good = 0; good < 20; ++good) station.setStock(good, 30.0f);
  EXPECT_EQ(trader.buyGoodFromStation(station, Coffee, 3.0f), 3.0f);
  const float firstPaid = trader.cargo()[0].totalPaid;
  EXPECT_EQ(trader.buyGoodFromStation(station, Iron, 2.0f), 2.0f);
  EXPECT_EQ(trader.buyGoodFromStation(station, Coffee, 2.0f), 2.0f);
  EXPECT_EQ(trader.cargo()[0].good, Coffee);
  EXPECT_EQ(trader.cargo()[0].amount, 5);
  EXPECT_GT(trader.cargo()[0].totalPaid, firstPaid);
  EXPECT_EQ(trader.cargo()[1].good, Iron);
  EXPECT_FLOAT_EQ(trader.freeCapacity(), 17.0f);

  for (std::int32_t good : {0, 1, 2, 3, 4, 6}) ASSERT_EQ(trader.buyGoodFromStation(station, good, 2.0f), 2.0f);
  const float stockBefore = station.getStock(7);
  EXPECT_EQ(trader.buyGoodFromStation(station, 7, 2.0f), 0.0f) << "all eight slots are taken";
  EXPECT_FLOAT_EQ(station.getStock(7), stockBefore);
  EXPECT_EQ(ship.loot.size(), 8u);

  trader.sellCargoToStation(world.station(1));
  EXPECT_FLOAT_EQ(world.station(1).getStock(Coffee), 5.0f);
  EXPECT_FLOAT_EQ(world.station(1).getStock(Iron), 2.0f);
  EXPECT_FLOAT_EQ(trader.freeCapacity(), Trader::Capacity);
  EXPECT_TRUE(ship.loot.empty());
  for (const TraderCargoSlot& slot : trader.cargo()) EXPECT_FALSE(slot.used());
}

TEST_F(TraderTest, StartsMidFlightHalfLoadedAndSellsOnArrival) {
  trader.startTrader(77, {}, model, TradeRoute{world.planet(0), world.planet(2), Coffee, 9.0f}, 0.4, clock);
  EXPECT_EQ(trader.state(), Trader::State::Flying);
  EXPECT_TRUE(ship.active);
  EXPECT_EQ(ship.timeSignal, &clock);
  EXPECT_EQ(ship.shipInits, 1);
  ASSERT_EQ(ship.flights.size(), 1u);
  EXPECT_EQ(ship.flights[0].from, world.planet(0));
  EXPECT_EQ(ship.flights[0].to, world.planet(2));
  EXPECT_FLOAT_EQ(ship.flights[0].speedFactor, 0.6f);
  EXPECT_DOUBLE_EQ(ship.flights[0].offset, -2.0);
  EXPECT_EQ(trader.cargo()[0].good, Coffee);
  EXPECT_EQ(trader.cargo()[0].amount, 4);
  EXPECT_FLOAT_EQ(trader.currentRoute().amount, 4.5f);
  EXPECT_FALSE(trader.nextRoute().hasGood());
  EXPECT_EQ(ship.captain.seed, 77u);

  ship.arrive();
  EXPECT_FLOAT_EQ(world.station(2).getStock(Coffee), 4.0f);
  EXPECT_EQ(trader.state(), Trader::State::Waiting) << "no next route: it waits where it sold";
}

TEST_F(TraderTest, RouteFlowFromStartPlanetToTargetAndOnToTheNextRoute) {
  world.station(1).setStock(Coffee, 40.0f);
  world.station(3).setStock(Iron, 40.0f);
  flyTo(world.planet(0), world.planet(1));
  ship.arrive();
  ASSERT_EQ(trader.state(), Trader::State::Waiting);

  // At its start planet it buys and leaves for the target at once.
  trader.startRoute(TradeRoute{world.planet(1), world.planet(2), Coffee, 10.0f});
  EXPECT_EQ(trader.state(), Trader::State::Flying);
  EXPECT_FLOAT_EQ(world.station(1).getStock(Coffee), 30.0f);
  EXPECT_FLOAT_EQ(trader.currentRoute().amount, 13.0f);
  EXPECT_EQ(ship.destination, world.planet(2));

  // A route set in flight is taken up on arrival; its start lies elsewhere.
  trader.setNextRoute(TradeRoute{world.planet(3), world.planet(0), Iron, 6.0f});
  ship.arrive();
  EXPECT_FLOAT_EQ(world.station(2).getStock(Coffee), 10.0f);
  EXPECT_EQ(trader.state(), Trader::State::FlyingToStart);
  EXPECT_EQ(ship.destination, world.planet(3));
  EXPECT_FALSE(trader.nextRoute().hasGood());

  ship.arrive();
  EXPECT_EQ(trader.state(), Trader::State::Flying);
  EXPECT_EQ(trader.cargo()[0].good, Iron);
  EXPECT_EQ(trader.cargo()[0].amount, 6);
  EXPECT_EQ(ship.destination, world.planet(0));
  EXPECT_FLOAT_EQ(ship.flights.back().speedFactor, 0.6f);
}

TEST_F(TraderTest, FailedPurchaseAtTheStartLeavesItWaiting) {
  world.station(1).setStock(Coffee, 1.0f);
  flyTo(world.planet(0), world.planet(1));
  ship.arrive();
  trader.startRoute(TradeRoute{world.planet(1), world.planet(2), Coffee, 10.0f});
  EXPECT_EQ(trader.state(), Trader::State::Waiting);
  EXPECT_EQ(ship.orbited, world.planet(1));
}

TEST_F(TraderTest, ArrivalNowhereOrWithoutStationSellsNothing) {
  for (bool withPlanet : {false, true}) {
    SCOPED_TRACE(withPlanet);
    Trader t;
    RecordingTraveller s;
    t.setTraveller(&s);
    t.startTrader(5, {}, model, TradeRoute{world.planet(0), world.planet(1), Coffee, 8.0f}, 0.0, clock);
    PlanetaryObject* stationless = world.system.mSun.createChild(9000.0f, 0.0f, 0.0f, "Rock", "", 1.0f, 0.0f, 1);
    s.enterOrbit(withPlanet ? stationless : nullptr);
    EXPECT_EQ(t.cargo()[0].amount, 4) << "the load stays aboard";
    EXPECT_EQ(t.state(), Trader::State::Waiting);
  }
}

TEST_F(TraderTest, CaptainFollowsTheSeed) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 1234u, 99999u}) {
    SCOPED_TRACE(seed);
    trader.setupCaptain(seed);
    const TravellerCaptain first = ship.captain;
    Trader other;
    RecordingTraveller otherShip;
    other.setTraveller(&otherShip);
    other.setupCaptain(seed);
    EXPECT_EQ(otherShip.captain.name, first.name);
    EXPECT_EQ(otherShip.captain.gender, first.gender);
    EXPECT_EQ(otherShip.captain.aiType, first.aiType);
    EXPECT_FALSE(first.name.empty());
    EXPECT_EQ(first.contactKind, ContactKind::Trader);
    EXPECT_EQ(first.seed, seed);
    EXPECT_LT(first.aiType, 4);
    const bool alien = Quill::QuillBase::QuillRandom(seed).nextUInt() % 2u != 0u;
    EXPECT_EQ(first.race, alien ? TempRace::AlienRace : TempRace::HumanRace);
    if (alien) EXPECT_EQ(first.gender, TempGender::Hybrid);
    else EXPECT_TRUE(first.gender == TempGender::Male || first.gender == TempGender::Female);
  }
}

TEST_F(TraderTest, CaptainsSpeakTheNormalQuotesBySeed) {
  setQuoteTextLookup(TextLookup([](void*, std::int32_t id) -> const char* {
    static std::string text;
    text = "q" + std::to_string(id);
    return text.c_str();
  }, nullptr));
  trader.setupCaptain(10);
  EXPECT_EQ(ship.captain.quotes(0), "q2986");
  EXPECT_EQ(ship.captain.quotes(47), "q3033");
  EXPECT_EQ(ship.captain.quotes(48), "q2986");
  EXPECT_EQ(makePirateQuotesCallback()(27 + 3), "q3037");
  setQuoteTextLookup({});
  EXPECT_EQ(getNormalQuote(1), "");
}

TEST_F(TraderTest, DescribeListsStateCargoAndRoutes) {
  trader.startTrader(77, {}, model, TradeRoute{world.planet(0), world.planet(2), Coffee, 9.0f}, 0.4, clock);
  trader.setNextRoute(TradeRoute{world.planet(2), world.planet(3), Iron, 6.0f});
  ship.remaining = 1.5;
  std::ostringstream out;
  trader.describe(out);
  EXPECT_EQ(out.str(),
            "State: flying\nCargo: 5: 4\n"
            "Current Traderoute: from P0 to P2 good 5 (4.5)\nArrives in 1.5\n"
            "Next Traderoute: from P2 to P3 good 17 (6)\n");
}

TEST_F(TraderTest, SaveAndLoadKeepRoutesCargoAndCaptain) {
  world.station(1).setStock(Iron, 40.0f);
  trader.startTrader(77, {}, model, TradeRoute{world.planet(0), world.planet(2), Coffee, 9.0f}, 0.4, clock);
  trader.setNextRoute(TradeRoute{world.planet(1), world.planet(3), Iron, 6.0f});
  OrvantaPB::Trader message;
  trader.save(message);
  EXPECT_EQ(message.cargo_size(), 8);
  EXPECT_EQ(message.current_route().target_planet(), 2u);
  EXPECT_EQ(message.ship().model_id(), 3u);

  Trader loaded;
  RecordingTraveller loadedShip;
  loaded.setTraveller(&loadedShip);
  loaded.load(message, world.system);
  EXPECT_EQ(loadedShip.loadedModelId, 3);
  EXPECT_EQ(loaded.state(), Trader::State::Flying);
  EXPECT_EQ(loaded.currentRoute().start, world.planet(0));
  EXPECT_EQ(loaded.currentRoute().target, world.planet(2));
  EXPECT_EQ(loaded.nextRoute().start, world.planet(1));
  EXPECT_FLOAT_EQ(loaded.nextRoute().amount, 6.0f);
  EXPECT_EQ(loaded.cargo()[0].amount, 4);
  EXPECT_FLOAT_EQ(loaded.freeCapacity(), 20.0f);
  EXPECT_EQ(loadedShip.captain.name, ship.captain.name);
  EXPECT_EQ(loadedShip.loot.size(), 1u);

  // The loaded trader answers its ship's arrival: it sells and takes up the next route.
  loadedShip.enterOrbit(world.planet(2));
  EXPECT_FLOAT_EQ(world.station(2).getStock(Coffee), 4.0f);
  EXPECT_EQ(loaded.state(), Trader::State::FlyingToStart);
}

TEST_F(TraderTest, LoadReadsOnlyThePacketsSavedAndUnknownPlanetsAsNone) {
  OrvantaPB::Trader message;
  message.mutable_ship()->set_model_id(3);
  message.set_state(Trader::State::Waiting);
  message.set_name_seed(8);
  message.mutable_current_route()->set_start_planet(1);
  message.mutable_current_route()->set_target_planet(40);
  message.mutable_current_route()->set_good(Coffee);
  message.mutable_next_route()->set_start_planet(Quill::QuillBase::None);
  message.mutable_next_route()->set_target_planet(Quill::QuillBase::None);
  message.mutable_next_route()->set_good(Quill::QuillBase::None);
  for (std::uint32_t amount : {3u, 5u}) {
    OrvantaPB::CargoPacket* p = message.add_cargo();
    p->set_good(static_cast<std::uint32_t>(Iron));
    p->set_amount(amount);
    p->set_total_price(10.0f);
  }
  trader.load(message, world.system);
  EXPECT_EQ(trader.cargo()[1].amount, 5);
  for (std::size_t i = 2; i < Trader::CargoSlots; ++i) EXPECT_FALSE(trader.cargo()[i].used());
  EXPECT_FLOAT_EQ(trader.freeCapacity(), 16.0f);
  EXPECT_EQ(trader.currentRoute().start, world.planet(1));
  EXPECT_EQ(trader.currentRoute().target, nullptr);
  EXPECT_EQ(trader.nextRoute().start, nullptr);
}

TEST_F(TraderTest, RetiringLeavesTheSystemWithoutRoutes) {
  flyTo(world.planet(0), world.planet(1));
  trader.setNextRoute(TradeRoute{world.planet(1), world.planet(3), Iron, 6.0f});
  trader.retire();
  EXPECT_EQ(trader.state(), Trader::State::Inactive);
  EXPECT_FALSE(ship.active);
  EXPECT_FALSE(trader.currentRoute().hasGood());
  EXPECT_EQ(trader.currentRoute().target, nullptr);
  EXPECT_FALSE(trader.nextRoute().hasGood());
  ship.enterOrbit(world.planet(1));
  EXPECT_EQ(trader.state(), Trader::State::Inactive) << "no longer listening to its ship";
}

}  // namespace
}  // namespace OrvantaTest
