#pragma once
// Real solar travellers for the trader, pirate and planner tests: a generated world (seed 7, its
// economy not yet started) lends the free travellers of its pool, and its clock flies them. The
// planner tests add a small line of station planets whose distances they know.

#include "EconomyTestPlanet.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvantaTest {

// The two goods the traders' tests carry.
constexpr std::int32_t Coffee = Quill::FarlaneBase::TempTradingGood::Coffee;
constexpr std::int32_t Iron = Quill::FarlaneBase::TempTradingGood::Iron;

using namespace Quill::FarlaneBase;

struct TravellerWorld {
  TravellerWorld() {
    GalaxySettings settings;
    settings.mSeed = 7;
    world = GameWorld::CreateNew(settings);
    EXPECT_TRUE(world->generateCurrentSolarSystem());
  }

  // A traveller of the pool that nobody flies yet.
  SolarTraveller& take() {
    SolarTraveller* traveller = world->mTravellerPool.acquire();
    EXPECT_NE(traveller, nullptr);
    return *traveller;
  }
  PlanetaryObject* planet(std::size_t i) const { return world->mActiveSolarSystem.getPlanet(i); }
  TradingStation& station(std::size_t i) const { return *planet(i)->tradingStation(); }
  TravellerTimeSignal& clock() { return world->mClock.mGameTimeSignal; }
  const ShipModel& model(std::int32_t ship) const { return *world->mShipCatalogue.getShipModel(ship); }

  // Runs the clock hour by hour until the traveller's ship enters an orbit (at most 200 days);
  // the planet it entered, null when it never did. Its owner may send it on at once.
  PlanetaryObject* arrive(SolarTraveller& traveller) {
    struct Entered {
      PlanetaryObject* planet = nullptr;
      bool seen = false;
      void on(PlanetaryObject* p) {
        if (!seen) planet = p;
        seen = true;
      }
    } entered;
    Quill::QuillBase::Callback<void (*)(PlanetaryObject*)> listener;
    listener.bind<&Entered::on>(&entered);
    listener.connect(traveller.orbitEnteredSignal());
    for (int hour = 0; hour < 24 * 200 && !entered.seen; ++hour) {
      world->mClock.advance(1.0 / 24.0);
      world->mClock.update(0.0f);
    }
    return entered.planet;
  }

  std::unique_ptr<GameWorld> world;
};

// Planets on a line out from the sun, 1000 units apart, each with a station of the 37 goods
// (every good neutral until the test sets it).
struct StationSystem {
  explicit StationSystem(int planets) {
    economy.addGoods(filledEconomyTables());
    for (int i = 0; i < planets; ++i) {
      PlanetaryObject* p = system.mSun.createChild(1000.0f * static_cast<float>(i + 1), 0.0f, 0.0f,
                                                   "P" + std::to_string(i), "", 1.0f, 0.0f, 100u + static_cast<std::uint32_t>(i));
      economy.registerStation("S" + std::to_string(i), *p);
    }
  }
  PlanetaryObject* planet(int i) const { return system.getPlanet(static_cast<std::size_t>(i)); }
  TradingStation& station(int i) { return economy.station(static_cast<std::size_t>(i)).station; }

  EconomySimulation economy;
  ActiveSolarSystem system;
};

}  // namespace OrvantaTest
