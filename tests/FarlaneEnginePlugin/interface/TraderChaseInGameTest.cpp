// Every trader of the first system chased in turn, as a player chases one: a click on its marker on
// the solar map, the travel panel's start button and the fast speed, the crew fleeing each pirate
// that comes for the ship on the way. A chase the panel offers meets its trader within about the
// time it promised (half as long again and a day), also when the trader's course ends meanwhile and
// it leaves on the route it was given; the table of promised and met days is printed. Chases a
// pirate's fight interrupts, and those of a trader the economy had given nothing to do after its
// course, are played and listed but not held to the promise. With the campaign's starting ship and
// a pilot aboard, most traders can be met from the first day.
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/Trader.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "support/MenuStartedGame.h"

#include "Platform/engine/Input.h"
#include "Platform/engine/MeshDrawing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

namespace Base = Quill::FarlaneBase;

constexpr int ChaseSlot = 2;

struct ChaseMode {
  const char* name;
  int menuMode;  // the menu's start mode: 0 free, 1 campaign, 2 epic
};

class TraderChase : public OrvantaTest::MenuStartedGame, public ::testing::WithParamInterface<ChaseMode> {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(startFromMenu(ChaseSlot, GetParam().menuMode));
    game = &world();
    uncoverMap();
    ASSERT_NO_FATAL_FAILURE(hirePilot());
    openSolarMap();
  }
  // Between chases the rooms are repaired, as at a yard: a worn cockpit or engine stops the ship.
  // False when the ship cannot fly a chase any more (its pilot gone).
  bool keepShipFlying() {
    for (const auto& room : game->mPlayerShip.interior().rooms()) room->repair(1.0f, false);
    return game->mPlayer.checkTravelRequirements(nullptr);
  }
  const Base::Trader* traderOf(const Base::SolarTraveller& traveller) const {
    for (std::size_t slot = 0; slot < Base::EconomySimulation::TraderCount; ++slot)
      if (game->mEconomy.trader(slot).traveller() == &traveller) return &game->mEconomy.trader(slot);
    return nullptr;
  }
  std::vector<Base::SolarTraveller*> traders() const {
    std::vector<Base::SolarTraveller*> found;
    for (std::size_t slot = 0; slot < Base::EconomySimulation::TraderCount; ++slot) {
      Base::Trader& trader = game->mEconomy.trader(slot);
      if (trader.state() != Base::Trader::State::Inactive && trader.traveller()) found.push_back(trader.traveller());
    }
    return found;
  }
  struct ChaseResult {
    double days = -1.0;         // until the trader's fight starts; negative when not met
    bool interrupted = false;   // a pirate's fight, or the ship stopped for want of its crew or rooms
  };
  // The chase until the trader's fight starts or `limit` days pass; a pirate's fight on the way is fled.
  ChaseResult chase(Base::SolarTraveller& trader, double limit) {
    call("flightPlanStartFlightButtonPressed");
    frames(1);
    call("SetSpeed", {VScaleformValue(1)});
    const double start = game->getGameTime();
    ChaseResult result;
    const auto stopped = [&] { return game->mPlayerShip.getMovementState() == Base::SpaceShip::MovementState::Drift; };
    for (;;) {
      framesUntil([&] { return game->mSpacefightArena.hasFight() || stopped() || game->getGameTime() - start > limit; },
                  100000);
      if (!game->mSpacefightArena.hasFight()) {
        result.interrupted = result.interrupted || stopped();
        return result;
      }
      const bool met = game->mSpaceFightOpponent.mContact == static_cast<Base::ContactInfo*>(&trader);
      const double days = game->getGameTime() - start;
      game->mSpacefightArena.decide(Base::SpaceFightResult::PlayerFled);
      framesUntil([&] { return !game->mSpacefightArena.hasFight(); }, 600);
      if (met) {
        result.days = days;
        return result;
      }
      result.interrupted = true;
      frames(2);  // the pursuit is taken up again
      call("SetSpeed", {VScaleformValue(1)});
    }
  }

  Base::GameWorld* game = nullptr;
};

TEST_P(TraderChase, EveryTraderThePanelOffersIsMetWithinAboutThePromisedTime) {
  // From the first day, before any chase has moved the ship.
  std::size_t offered = 0;
  const std::vector<Base::SolarTraveller*> all = traders();
  ASSERT_FALSE(all.empty());
  for (Base::SolarTraveller* trader : all) {
    const std::vector<VScaleformValue> go = clickOn(*trader);
    if (go.size() >= 3 && go[1].GetInt() == TravelPanelReady) ++offered;
  }
  // The campaign's starting ship; the other games may start with another.
  if (GetParam().menuMode == 1) {
    EXPECT_GT(offered * 2, all.size()) << "most traders can be met from the first day";
  }

  std::string report = std::to_string(offered) + " of " + std::to_string(all.size()) + " traders offered on the first day\n";
  std::size_t chased = 0;
  for (Base::SolarTraveller* trader : all) {
    if (!trader->isActive()) continue;
    if (!keepShipFlying()) break;
    const std::vector<VScaleformValue> go = clickOn(*trader);
    if (go.empty()) continue;  // hidden behind a planet's marker
    ASSERT_GE(go.size(), 4u);
    if (go[1].GetInt() != TravelPanelReady) {
      EXPECT_EQ(go[1].GetInt(), TravelPanelRefused);
      continue;
    }
    const double promised = go[2].GetNumber();
    const double allowed = promised * 1.5 + 1.0;
    // Where a trader goes after its course is known only once the economy has given it a route.
    const Base::Trader* owner = traderOf(*trader);
    const bool foreseen = trader->remainingFlightTime() > promised || (owner && owner->nextRoute().hasGood());
    const ChaseResult met = chase(*trader, allowed);
    ++chased;
    char line[128];
    std::snprintf(line, sizeof line, "trader %u: promised %.2f, met %.2f%s%s\n", trader->getRandomSeed(), promised,
                  met.days, met.interrupted ? " (interrupted)" : "", foreseen ? "" : " (no route after its course)");
    report += line;
    if (!met.interrupted && foreseen) {
      EXPECT_GE(met.days, 0.0) << "promised " << promised << " days, not met within " << allowed;
    }
    // Stopped where the chase ended, for the next one.
    call("SetSpeed", {VScaleformValue(0)});
  }
  std::printf("%s", report.c_str());
  EXPECT_GT(chased, 0u);
}

INSTANTIATE_TEST_SUITE_P(NewGames, TraderChase,
                         ::testing::Values(ChaseMode{"Free", 0}, ChaseMode{"Campaign", 1}, ChaseMode{"Epic", 2}),
                         [](const ::testing::TestParamInfo<ChaseMode>& info) { return std::string(info.param.name); });

}  // namespace
