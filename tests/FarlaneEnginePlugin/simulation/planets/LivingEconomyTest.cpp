// A generated system of 21 planets (generation makes none of exactly 20: only the universal type
// reaches 20, with 21 to 27 planets, the cataport counted) running for a month at speed-up, the player flying from
// planet to planet: the traders carry goods from producers to consumers, the pirates roam the
// outer rings and hunt the player, the job boards come and go, and a save taken half-way
// restores every decision and continues as the running game did, trade and markets included.

#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/TradeRoute.h"
#include "simulation/planets/Trader.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;
using Quill::QuillBase::Callback;

// In this galaxy the system has 21 planets, the cataport counted: the full fleets.
constexpr std::uint32_t GalaxySeed = 7u;
const SolarSystemCoordinate FullFleetSystem{16, 5, 2};
constexpr std::size_t FullFleetPlanets = 21;
constexpr float SpeedUp = 8000.0f;
constexpr float Frame = 1.0f / 60.0f;
constexpr int FramesPerDay = 648;

GalaxySettings Settings() {
  GalaxySettings settings;
  settings.mSeed = GalaxySeed;
  return settings;
}

// What the game manager does for a new game, with an unarmed entry ship docked at the cataport;
// without traders only the pirates start.
void StartGame(GameWorld& world, bool traders) {
  Player& player = world.mPlayer;
  player.buyShip(*world.mShipCatalogue.getShipModel(TempShips::EntryShip), false);
  world.installShipModelRooms(TempShips::EntryShip);
  world.mPlayerShip.enterOrbit(world.mActiveSolarSystem.getPlanet(0));
  world.startNewGame(WorldStartMode::NewGame);
  if (traders) {
    world.enterSolarSystem();
  } else {
    const TaskOwnerContext context{nullptr, nullptr, &player, nullptr, nullptr, &world};
    world.mEconomy.initialize(context, world.mClock.mDaySignal, world.mClock.mGameTimeSignal);
    world.mPirates.initialize(world.mClock.mHourSignal, world.mClock.mGameTimeSignal, context);
    world.mPirates.spawnPirates(16, TempShips::PirateShipSmall);
  }
  player.connectShipOrbitSignals();
}

// Drives one world: the player leaves every planet it docks at for the next one in the list, and
// a pirate that engages is fought off at the next frame (the player flees).
class MonthRun {
public:
  explicit MonthRun(GameWorld& world) : mWorld(world) {
    world.mClock.mSpeed = SpeedUp;
    mEngaged.bind<&MonthRun::onEngaged>(this);
    mEngaged.connect(world.mPirates.mPirateEngagedSignal);
    mHour.bind<&MonthRun::onHour>(this);
    mHour.connect(world.mClock.mHourSignal);
  }

  void untilDay(double day) {
    while (mWorld.getGameTime() < day) frame();
  }
  void frame() {
    if (mFightPending) {
      mFightPending = false;
      mWorld.mPirates.onSpaceFightFinished(SpaceFightResult::PlayerFled, mFought);
    }
    SpaceShip& ship = mWorld.mPlayerShip;
    if (PlanetaryObject* docked = ship.getOrbitedPlanet();
        docked && ship.getMovementState() == SpaceShip::MovementState::Orbit) {
      const std::size_t planets = mWorld.mActiveSolarSystem.getPlanetCount();
      PlanetaryObject* next = mWorld.mActiveSolarSystem.getPlanet((static_cast<std::size_t>(docked->getIndex()) + 1) % planets);
      const Trajectory course = ship.calculateTrajectoryToPlanet(next, 1.0f, 0.0f);
      if (course.mConverged) {
        mWorld.mPlayer.startFlight(false, course);
        ++flights;
      }
    }
    mWorld.update(Frame);
  }
  bool pursuitUnderWay() const {
    for (std::size_t i = 0; i < PirateManager::PirateCount; ++i) {
      const std::int32_t state = mWorld.mPirates.pirate(i).state();
      if (state == Pirate::State::Intercepting || state == Pirate::State::Engaged) return true;
    }
    return mFightPending;
  }

  int flights = 0;
  int engagements = 0;
  int pursuits = 0;
  int pursuitsOutOfReachRules = 0;  // started while the player was docked or another was engaged
  int innerRingVisits = 0;
  int boardArrivals = 0;
  int boardDepartures = 0;
  int overstays = 0;
  std::map<std::size_t, std::set<std::int32_t>> traderStates;
  std::map<std::size_t, std::set<std::tuple<const PlanetaryObject*, const PlanetaryObject*, std::int32_t>>> traderRoutes;

private:
  void onEngaged(SolarTraveller* pirate) {
    ++engagements;
    mFought = pirate;
    mFightPending = true;
  }

  // After the hour's own listeners (the pirates' update and the boards).
  void onHour(double gameTime) {
    const std::int32_t inner = mWorld.mActiveSolarSystem.mRingPlanetCounts[0];
    for (std::size_t i = 0; i < PirateManager::PirateCount; ++i) {
      const Pirate& pirate = mWorld.mPirates.pirate(i);
      const bool chasing = pirate.state() == Pirate::State::Intercepting;
      if (chasing && !mChasing[i]) {
        ++pursuits;
        const bool docked = mWorld.mPlayerShip.getMovementState() != SpaceShip::MovementState::OnTrajectory;
        if (docked || mWasEngaged) ++pursuitsOutOfReachRules;
      }
      mChasing[i] = chasing;
      auto* traveller = static_cast<SolarTraveller*>(pirate.traveller());
      const PlanetaryObject* bound = traveller->ship().getTargetPlanet();
      if (!chasing && bound && bound->getIndex() < inner) ++innerRingVisits;
      if (pirate.nextPlanet() && pirate.nextPlanet()->getIndex() < inner) ++innerRingVisits;
    }
    mWasEngaged = mWorld.mPirates.selectedPirate() != PirateManager::NoneSelected;

    for (std::size_t i = 0; i < EconomySimulation::TraderCount; ++i) {
      const Trader& trader = mWorld.mEconomy.trader(i);
      traderStates[i].insert(trader.state());
      const TradeRoute& route = trader.currentRoute();
      if (route.hasPlanets()) traderRoutes[i].insert({route.start, route.target, route.good});
    }

    for (std::size_t p = 0; p < mWorld.mActiveSolarSystem.getPlanetCount(); ++p) {
      const EmploymentOffice& board = mWorld.mActiveSolarSystem.getPlanet(p)->getJobBoard();
      const std::int32_t count = board.applicantCount();
      auto [seen, fresh] = mApplicants.try_emplace(p, count);
      if (!fresh) {
        if (count > seen->second) boardArrivals += count - seen->second;
        if (count < seen->second) boardDepartures += seen->second - count;
        seen->second = count;
      }
      for (std::int32_t slot = 0; slot < count; ++slot)
        if (board.departureTime(slot) < gameTime - 1.0 / 24.0) ++overstays;
    }
  }

  GameWorld& mWorld;
  bool mFightPending = false;
  SolarTraveller* mFought = nullptr;
  bool mWasEngaged = false;
  std::array<bool, PirateManager::PirateCount> mChasing{};
  std::map<std::size_t, std::int32_t> mApplicants;
  Callback<void (*)(SolarTraveller*)> mEngaged;
  Callback<void (*)(double)> mHour{-100};
};

struct MarketSums {
  float producerStock = 0.0f;
  float consumerStock = 0.0f;
  float producerPrice = 0.0f;
  float consumerPrice = 0.0f;
};

MarketSums Markets(GameWorld& world) {
  MarketSums sums;
  for (std::size_t s = 0; s < world.mEconomy.stationCount(); ++s) {
    const TradingStation& station = world.mEconomy.station(s).station;
    for (std::int32_t good = 0; good < station.entryCount(); ++good) {
      const MarketEntry& entry = station.entry(good);
      if (entry.stockType == StockType::Producer) {
        sums.producerStock += entry.stock;
        sums.producerPrice += entry.price;
      } else if (entry.stockType == StockType::Consumer) {
        sums.consumerStock += entry.stock;
        sums.consumerPrice += entry.price;
      }
    }
  }
  return sums;
}

std::unique_ptr<GameWorld> Generated() {
  GameWorld::WorldGenerationVersion = GameWorld::CurrentGenerationVersion;
  auto world = GameWorld::Create(Settings(), FullFleetSystem);
  EXPECT_TRUE(world->generateCurrentSolarSystem());
  return world;
}

std::int32_t IndexOf(const PlanetaryObject* planet) { return planet ? planet->getIndex() : -1; }

// What the month decides, part by part: who flies where with what, what the markets hold, where
// the pirates go, who waits on the boards and where the player is. The clock's fractions are
// not part of it: a loaded clock finds its hours by division, the running one by subtraction.
std::map<std::string, std::string> Decisions(GameWorld& world) {
  std::map<std::string, std::string> parts;
  OrvantaPB::Game game;
  world.writeSave(game);
  parts["economy random"] = game.economy_simulation().random().SerializeAsString();
  parts["pirate random"] = game.pirate_manager().random().SerializeAsString();
  for (std::size_t i = 0; i < EconomySimulation::TraderCount; ++i) {
    const Trader& t = world.mEconomy.trader(i);
    std::string& out = parts["trader " + std::to_string(i)];
    out += std::to_string(t.state()) + " seed " + std::to_string(t.seed());
    for (const TradeRoute* r : {&t.currentRoute(), &t.nextRoute()})
      out += " | " + std::to_string(IndexOf(r->start)) + ">" + std::to_string(IndexOf(r->target)) + " good " +
             std::to_string(r->good) + " x" + std::to_string(static_cast<int>(r->amount * 100.0f));
    for (const TraderCargoSlot& slot : t.cargo()) out += " " + std::to_string(slot.good) + ":" + std::to_string(slot.amount);
  }
  for (std::size_t i = 0; i < PirateManager::PirateCount; ++i) {
    const Pirate& p = world.mPirates.pirate(i);
    parts["pirate " + std::to_string(i)] = std::to_string(p.state()) + " seed " + std::to_string(p.seed()) + " to " +
                                           std::to_string(IndexOf(p.nextPlanet()));
  }
  for (std::size_t s = 0; s < world.mEconomy.stationCount(); ++s) {
    const TradingStation& station = world.mEconomy.station(s).station;
    std::string& out = parts["market " + std::to_string(s)];
    // Exact stocks: a fraction lost on the way shows here before it moves a whole unit.
    char stock[32];
    for (std::int32_t good = 0; good < station.entryCount(); ++good) {
      std::snprintf(stock, sizeof stock, "%a ", static_cast<double>(station.getStock(good)));
      out += stock;
    }
    out += station.changed() ? "changed" : "unchanged";
  }
  for (std::size_t p = 0; p < world.mActiveSolarSystem.getPlanetCount(); ++p)
    parts["board " + std::to_string(p)] = std::to_string(world.mActiveSolarSystem.getPlanet(p)->getJobBoard().applicantCount());
  parts["player"] = std::to_string(world.mPlayerShip.getMovementState()) + " at " +
                    std::to_string(IndexOf(world.mPlayerShip.getOrbitedPlanet())) + " from " +
                    std::to_string(IndexOf(world.mPlayerShip.getLastPlanet()));
  return parts;
}

// Compares every part; true when all match.
bool ExpectSameDecisions(GameWorld& loaded, GameWorld& running) {
  const auto expected = Decisions(running);
  const auto actual = Decisions(loaded);
  bool same = true;
  for (const auto& [part, value] : expected) {
    EXPECT_EQ(actual.at(part), value) << part;
    same = same && actual.at(part) == value;
  }
  return same;
}

TEST(LivingEconomy, AMonthOfTradePiratesBoardsAndASaveThatContinues) {
  auto world = Generated();
  ASSERT_EQ(world->mActiveSolarSystem.getPlanetCount(), FullFleetPlanets);
  ASSERT_EQ(world->mPlayerShip.getWeaponRoomsValue(), 0.0f) << "the entry ship is unarmed";
  StartGame(*world, true);

  int traders = 0;
  for (std::size_t i = 0; i < EconomySimulation::TraderCount; ++i)
    traders += world->mEconomy.trader(i).state() != Trader::State::Inactive ? 1 : 0;
  int pirates = 0;
  for (std::size_t i = 0; i < PirateManager::PirateCount; ++i)
    pirates += world->mPirates.pirate(i).state() != Pirate::State::Free ? 1 : 0;
  EXPECT_EQ(traders, 32);
  EXPECT_EQ(pirates, 16);

  MonthRun run(*world);
  run.untilDay(15.0);
  while (run.pursuitUnderWay()) run.frame();
  std::string saved;
  {
    OrvantaPB::Game game;
    world->writeSave(game);
    saved = game.SerializeAsString();
  }

  // The save goes into a fresh generation of the same system.
  std::string error;
  auto loaded = GameWorld::Load(saved.data(), saved.size(), Settings(), &error);
  ASSERT_TRUE(loaded) << error;
  ASSERT_TRUE(loaded->generateCurrentSolarSystem());
  ASSERT_TRUE(loaded->applySave(&error)) << error;
  loaded->releaseKeptSave();
  loaded->mPlayer.connectShipOrbitSignals();
  {
    SCOPED_TRACE("the load restores what was saved");
    ExpectSameDecisions(*loaded, *world);
  }
  MonthRun continued(*loaded);

  // Day by day, so that a divergence is reported on the day it starts.
  for (int day = 16; day <= 30; ++day) {
    run.untilDay(day);
    continued.untilDay(day);
    SCOPED_TRACE("the loaded game continues as the running one did, day " + std::to_string(day));
    EXPECT_NEAR(loaded->getGameTime(), world->getGameTime(), 1e-9);
    if (!ExpectSameDecisions(*loaded, *world)) break;
  }

  // Traders cycle: every trader flew loaded, and the fleet waited, fetched and changed routes.
  std::set<std::int32_t> fleetStates;
  int routeChangers = 0;
  for (const auto& [slot, states] : run.traderStates) {
    EXPECT_TRUE(states.count(Trader::State::Flying)) << "trader " << slot;
    fleetStates.insert(states.begin(), states.end());
    routeChangers += run.traderRoutes[slot].size() >= 2 ? 1 : 0;
  }
  EXPECT_TRUE(fleetStates.count(Trader::State::FlyingToStart));
  EXPECT_TRUE(fleetStates.count(Trader::State::Waiting) || fleetStates.count(Trader::State::FlyingToStart));
  EXPECT_GE(routeChangers, 24) << "most traders flew more than one route";

  // Pirates keep off the inner ring, chase the player only under way and one at a time.
  EXPECT_GT(run.flights, 10);
  EXPECT_EQ(run.innerRingVisits, 0);
  EXPECT_GT(run.pursuits, 0);
  EXPECT_EQ(run.pursuitsOutOfReachRules, 0);

  // Job boards: applicants leave when their time is up and new ones arrive.
  EXPECT_GT(run.boardDepartures, 0);
  EXPECT_GT(run.boardArrivals, 0);
  EXPECT_EQ(run.overstays, 0);

  // Against the same system without traders: producers hold less and charge more, consumers
  // hold more and charge less.
  auto quiet = Generated();
  StartGame(*quiet, false);
  MonthRun idle(*quiet);
  idle.untilDay(30.0);
  const MarketSums traded = Markets(*world);
  const MarketSums untraded = Markets(*quiet);
  EXPECT_LT(traded.producerStock, untraded.producerStock);
  EXPECT_GT(traded.consumerStock, untraded.consumerStock);
  EXPECT_GT(traded.producerPrice, untraded.producerPrice);
  EXPECT_LT(traded.consumerPrice, untraded.consumerPrice);
}

}  // namespace
}  // namespace OrvantaTest
