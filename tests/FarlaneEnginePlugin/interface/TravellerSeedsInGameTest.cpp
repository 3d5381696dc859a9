// A ship is known by its captain's seed and its owner, trader, pirate or quest: a course to it
// keeps both, and the flight, the fight and a Continue find the ship again by them. Every trader and pirate a player clicks on the solar map
// of a free game is the ship the flight then pursues, also once the game is continued; the pirates
// of a system are drawn from the same numbers as its traders, and traders left idle in an earlier
// system keep their captains.
#include "framework/GameState.h"
#include "orvanta.pb.h"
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
#include "support/TestHome.h"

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

// A ship of the map by its owner and its place among that owner's ships that fly: a continued
// game has other objects, and loads the flying ones into the first slots in their order.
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
  std::vector<MapShip> mapShips() const {
    std::vector<MapShip> found;
    for (const bool pirates : {false, true})
      for (std::size_t rank = 0; rank < flying(pirates).size(); ++rank) found.push_back({pirates, rank});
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
  // Every ship of the map the panel offers a flight to, flown at in turn: the flight pursues it.
  std::vector<MapShip> flyAtEveryShip() {
    std::vector<MapShip> offered;
    for (const MapShip at : mapShips()) {
      Base::SolarTraveller* ship = shipOf(at);
      if (!flyAt(*ship)) continue;
      offered.push_back(at);
      EXPECT_EQ(game->mPlayer.getDestinationTraveller(), ship) << label(at);
    }
    return offered;
  }
  // The game at the fast speed for up to `days`, until `done`; stopped again after.
  bool runFor(double days, const std::function<bool()>& done) {
    call("SetSpeed", {VScaleformValue(1)});
    const double start = game->getGameTime();
    const bool ran = framesUntil([&] { return done() || game->getGameTime() - start > days; }, 400000);
    call("SetSpeed", {VScaleformValue(0)});
    return ran;
  }
  // Quit and continued as the menu continues a slot.
  void continueGame() {
    GameManager::TryToSaveContinueFile();
    loadTheSlot();
  }
  void loadTheSlot() {
    GameManager::DestroyGameManager();
    SystemManager::Get().startGame(GameMode::LoadGame, SeedsSlot);
    ASSERT_NO_FATAL_FAILURE(untilPlaying());
    game = &world();
    uncoverMap();
    openSolarMap();
  }

  Base::GameWorld* game = nullptr;
};

TEST_P(TravellerSeeds, EveryShipFlownAtIsTheOneTheFlightPursuesAlsoAfterAContinue) {
  // In the game as played: the idle traders keep the captains of the system before.
  const std::vector<MapShip> offered = flyAtEveryShip();
  ASSERT_FALSE(offered.empty());
  // Each continued while flown at.
  for (const MapShip at : offered) {
    Base::SolarTraveller* ship = shipOf(at);
    if (!flyAt(*ship)) continue;
    const std::string name = label(at);
    ASSERT_NO_FATAL_FAILURE(continueGame());
    ship = shipOf(at);
    ASSERT_NE(ship, nullptr) << name << " after the Continue";
    EXPECT_EQ(game->mPlayerShip.getTrajectory().mTarget, static_cast<Base::MovingSolarObject*>(ship))
        << name << " after the Continue";
    EXPECT_EQ(game->mPlayer.getDestinationTraveller(), ship) << name << " after the Continue";
  }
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

// Every pirate on a trader's seed, in the save a Continue loads: each ship flown at is still the
// one pursued, pirate or trader.
TEST_P(PirateSeeds, AGameWhosePiratesAllCarryTradersSeedsPursuesEveryShipFlownAt) {
  GameManager::TryToSaveContinueFile();
  OrvantaPB::Game save;
  ASSERT_TRUE(save.ParseFromString(OrvantaTest::readFile(slotFile(SeedsSlot))));
  const auto& traders = save.economy_simulation().traders();
  auto& pirates = *save.mutable_pirate_manager()->mutable_pirates();
  ASSERT_FALSE(traders.empty());
  for (int i = 0; i < pirates.size(); ++i) pirates[i].set_seed(traders[i % traders.size()].name_seed());
  OrvantaTest::writeFile(slotFile(SeedsSlot), save.SerializeAsString());
  ASSERT_NO_FATAL_FAILURE(loadTheSlot());

  // The traders keep the captains the player met.
  for (std::size_t rank = 0; rank < flying(false).size(); ++rank)
    EXPECT_EQ(shipOf({false, rank})->getRandomSeed(), traders[static_cast<int>(rank)].name_seed()) << "trader " << rank;
  EXPECT_FALSE(flyAtEveryShip().empty());
}

const auto GameName = [](const ::testing::TestParamInfo<SeedsGame>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(FreeGames, TravellerSeeds,
                         ::testing::Values(SeedsGame{"Free59", 59, false}, SeedsGame{"Free52Jumped", 52, true}),
                         GameName);
INSTANTIATE_TEST_SUITE_P(FreeGames, PirateSeeds, ::testing::Values(SeedsGame{"Free59", 59, false}), GameName);

}  // namespace
