// A ship is known by its captain's seed: a course to it keeps the seed, and the flight, the fight
// and a Continue find the ship again by it. A trader a player clicks on the solar map of a free game
// is the ship the flight then pursues, also beside traders left idle since the system before, which
// keep their captains; a pirate fought is given a captain of its own, drawn from the same numbers
// as the traders'.
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/Trader.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "support/MenuStartedGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

namespace Base = Quill::FarlaneBase;

constexpr int SeedsSlot = 2;
// Longer than any of these flights may take.
constexpr double SeedsFlightDays = 30.0;

struct SeedsGame {
  const char* name;
  std::uint32_t galaxy;  // the free game's galaxy
  bool jump;             // played in the first system's neighbour, after a jump there
};

// A ship of the map by its owner and its place among that owner's ships that fly.
struct MapShip {
  bool pirate;
  std::size_t rank;
};

class TravellerSeeds : public OrvantaTest::MenuStartedGame, public ::testing::WithParamInterface<SeedsGame> {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    if (HasFatalFailure()) return;
    GameManager::FreeGameSeed = GetParam().galaxy;
    ASSERT_NO_FATAL_FAILURE(startFromMenu(SeedsSlot, 0));
    game = &world();
    uncoverMap();
    ASSERT_NO_FATAL_FAILURE(hirePilot());
    if (GetParam().jump) {
      ASSERT_NO_FATAL_FAILURE(jumpToNeighbour());
    }
    openSolarMap();
  }
  void TearDown() override {
    MenuStartedGame::TearDown();
    GameManager::FreeGameSeed.reset();
  }
  void jumpToNeighbour() {
    const Base::SolarSystemCoordinate home = game->mCurrentSolarSystem;
    const Base::SolarSystemCoordinate next{home.sectorX, home.sectorY, home.systemIndex == 0 ? 1 : 0};
    const Base::SolarSystemRecord* record = game->getSolarSystemName(next.sectorX, next.sectorY, next.systemIndex);
    ASSERT_NE(record, nullptr);
    manager->departToSolarSystem(*record, next);
    ASSERT_TRUE(framesUntil([&] { return manager->getLoadPhase() == 7 && game->mCurrentSolarSystem == next; }, 20000));
  }
  std::vector<Base::SolarTraveller*> flying(bool pirates) const {
    std::vector<Base::SolarTraveller*> found;
    const std::size_t slots = pirates ? Base::PirateManager::PirateCount : Base::EconomySimulation::TraderCount;
    for (std::size_t slot = 0; slot < slots; ++slot) {
      Base::SolarTraveller* t =
          pirates ? game->mPirates.pirate(slot).traveller() : game->mEconomy.trader(slot).traveller();
      if (t && t->isActive()) found.push_back(t);
    }
    return found;
  }
  Base::SolarTraveller* shipOf(MapShip at) const {
    const std::vector<Base::SolarTraveller*> ships = flying(at.pirate);
    return at.rank < ships.size() ? ships[at.rank] : nullptr;
  }
  std::string label(MapShip at) const {
    return std::string(at.pirate ? "pirate " : "trader ") + std::to_string(at.rank) + " (" +
           std::to_string(shipOf(at)->getRandomSeed()) + ")";
  }
  // The ship clicked and the travel panel's start button pressed; false when the panel offered no
  // flight to it, or another marker took the click.
  bool flyAt(Base::SolarTraveller& ship) {
    const std::vector<VScaleformValue> go = clickOn(ship);
    if (go.size() < 3 || go[1].GetInt() != TravelPanelReady) return false;
    call("flightPlanStartFlightButtonPressed");
    frames(1);
    return game->mPlayerShip.getTrajectory().mTarget == static_cast<Base::MovingSolarObject*>(&ship);
  }
  // The game at the fast speed for up to `days`, until `done`; stopped again after.
  bool runFor(double days, const std::function<bool()>& done) {
    call("SetSpeed", {VScaleformValue(1)});
    const double start = game->getGameTime();
    const bool ran = framesUntil([&] { return done() || game->getGameTime() - start > days; }, 400000);
    call("SetSpeed", {VScaleformValue(0)});
    return ran;
  }

  Base::GameWorld* game = nullptr;
};

// In the game as played: the traders left idle keep the captains of the system before.
TEST_P(TravellerSeeds, EveryTraderFlownAtIsTheOneTheFlightPursues) {
  std::size_t flown = 0;
  for (std::size_t rank = 0; rank < flying(false).size(); ++rank) {
    const MapShip at{false, rank};
    Base::SolarTraveller* trader = shipOf(at);
    if (!flyAt(*trader)) continue;
    ++flown;
    EXPECT_EQ(game->mPlayer.getDestinationTraveller(), trader) << label(at);
  }
  EXPECT_GT(flown * 2, flying(false).size()) << "most traders can be flown at";
}

class PirateSeeds : public TravellerSeeds {};

// A pirate fought and fled is sent off with a new captain, drawn from the pirates' own numbers.
TEST_P(PirateSeeds, APirateFoughtIsTheOneFlownAtAfterwards) {
  std::size_t checked = 0;
  for (std::size_t rank = 0; rank < flying(true).size(); ++rank) {
    const MapShip at{true, rank};
    Base::SolarTraveller* pirate = shipOf(at);
    if (!flyAt(*pirate)) continue;
    ASSERT_TRUE(runFor(SeedsFlightDays, [&] { return game->mSpacefightArena.hasFight(); }));
    const bool met = game->mSpaceFightOpponent.mContact == static_cast<Base::ContactInfo*>(pirate);
    game->mSpacefightArena.decide(Base::SpaceFightResult::PlayerFled);
    ASSERT_TRUE(framesUntil([&] { return !game->mSpacefightArena.hasFight(); }, 600));
    if (!met) continue;
    // Off the planet it was sent to, whose marker would take the click.
    ASSERT_TRUE(runFor(0.5, [] { return false; }));
    if (!flyAt(*pirate)) continue;
    ++checked;
    EXPECT_EQ(game->mPlayer.getDestinationTraveller(), pirate) << label(at) << " after its fight";
  }
  EXPECT_GE(checked, 2u);
}

const auto GameName = [](const ::testing::TestParamInfo<SeedsGame>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(FreeGames, TravellerSeeds, ::testing::Values(SeedsGame{"Free52Jumped", 52, true}), GameName);
INSTANTIATE_TEST_SUITE_P(FreeGames, PirateSeeds, ::testing::Values(SeedsGame{"Free59", 59, false}), GameName);

}  // namespace
