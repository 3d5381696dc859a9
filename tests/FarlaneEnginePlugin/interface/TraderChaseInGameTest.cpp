// Every trader of the first system chased in turn, as a player chases one: a click on its marker on
// the solar map, the travel panel's start button and the fast speed, the crew fleeing each pirate
// that comes for the ship on the way. A chase the panel offers meets its trader within about the
// time it promised (half as long again and a day), also when the trader's course ends meanwhile and
// it leaves on its next route; a chase a pirate's fight interrupts is held to the estimate the time
// bar shows once the flight is taken up again; a pirate that reaches the ship between two chases is
// fled before the next trader is clicked. A trader hidden behind a planet's or another trader's
// marker is tried again once the others were chased. The table of promised and met days is
// printed. With the campaign's starting ship and a pilot aboard, most traders can be met from the
// first day. Weeks into a game, with a slower helm, the panel promises only meetings on the course the
// trader's routes decide, and still offers at least half the traders the map shows.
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
#include "interface/GameTimeUISync.h"
#include "support/MenuStartedGame.h"

#include "Platform/engine/Input.h"
#include "Platform/engine/MeshDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

namespace Base = Quill::FarlaneBase;

constexpr int ChaseSlot = 2;

struct ChaseMode {
  const char* name;
  int menuMode;             // the menu's start mode: 0 free, 1 campaign, 2 epic
  std::uint32_t seed = 0;   // a free game's galaxy, otherwise drawn from the clock
  double playedDays = 0.0;  // how long the game ran, docked where it began, before the chases
};

class TraderChase : public OrvantaTest::MenuStartedGame, public ::testing::WithParamInterface<ChaseMode> {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    if (HasFatalFailure()) return;
    if (GetParam().menuMode == 0) GameManager::FreeGameSeed = GetParam().seed;
    ASSERT_NO_FATAL_FAILURE(startFromMenu(ChaseSlot, GetParam().menuMode));
    game = &world();
    uncoverMap();
    if (GetParam().playedDays > 0.0) {
      call("SetSpeed", {VScaleformValue(1)});
      ASSERT_TRUE(framesUntil([&] { return game->getGameTime() >= GetParam().playedDays; }, 200000));
      call("SetSpeed", {VScaleformValue(0)});
      // A scientist at the helm flies slower: the panel promises chases of a week and more, as long
      // as the routes the traders were given since.
      Base::CrewMember* helm = hireCrewMember(Base::TempSkills::DoScienceSkill, 80);
      ASSERT_NE(helm, nullptr);
      const std::uint32_t pilotShip = Base::TempTask::PilotShipTask;
      helm->setShiftPlan(Base::TaskEnvironments::SpaceFlight, {pilotShip, pilotShip, pilotShip, pilotShip});
    } else {
      ASSERT_NO_FATAL_FAILURE(hirePilot());
    }
    openSolarMap();
  }
  void TearDown() override {
    MenuStartedGame::TearDown();
    GameManager::FreeGameSeed.reset();
  }
  // Between chases the rooms are repaired, as at a yard: a worn cockpit or engine stops the ship.
  // A crew that went on strike in the long weeks away and quit is replaced by a new pilot, as at a
  // station.
  void keepShipFlying() {
    for (const auto& room : game->mPlayerShip.interior().rooms()) room->repair(1.0f, false);
    if (!game->mPlayer.checkTravelRequirements(nullptr)) {
      ASSERT_NO_FATAL_FAILURE(hirePilot());
      openSolarMap();  // the crew's leaving took the view off it
    }
    ASSERT_TRUE(game->mPlayer.checkTravelRequirements(nullptr));
  }
  // The remaining days the time bar shows.
  double etaShown() const {
    const std::string text = movie->GetVariable(Quill::Farlane::GameTimeUISync::EtaTextPath).GetString();
    return text.empty() ? -1.0 : std::stod(text);
  }
  const Base::Trader* traderOf(const Base::SolarTraveller& traveller) const {
    for (std::size_t slot = 0; slot < Base::EconomySimulation::TraderCount; ++slot)
      if (game->mEconomy.trader(slot).traveller() == &traveller) return &game->mEconomy.trader(slot);
    return nullptr;
  }
  // Since when each trader has been waiting at a planet, watched through every frame of the chases;
  // a waiting trader is given a route within a day and leaves, unless its purchases keep failing
  // for a few days.
  void checkWaitingTraders() {
    for (std::size_t slot = 0; slot < Base::EconomySimulation::TraderCount; ++slot) {
      const Base::Trader& trader = game->mEconomy.trader(slot);
      if (trader.state() != Base::Trader::State::Waiting) {
        waitingSince.erase(&trader);
        continue;
      }
      auto& [since, told] = waitingSince.emplace(&trader, std::pair{game->getGameTime(), false}).first->second;
      if (told || game->getGameTime() - since < MaxWaitingDays) continue;
      told = true;
      ADD_FAILURE() << "trader " << trader.seed() << " waits since day " << since;
    }
  }
  static constexpr double MaxWaitingDays = 5.0;
  std::map<const Base::Trader*, std::pair<double, bool>> waitingSince;  // since when, and whether told

  std::vector<Base::SolarTraveller*> traders() const {
    std::vector<Base::SolarTraveller*> found;
    for (std::size_t slot = 0; slot < Base::EconomySimulation::TraderCount; ++slot) {
      Base::Trader& trader = game->mEconomy.trader(slot);
      if (trader.state() != Base::Trader::State::Inactive && trader.traveller()) found.push_back(trader.traveller());
    }
    return found;
  }
  struct ChaseResult {
    double days = -1.0;       // until the trader's fight starts; negative when not met
    double promised = 0.0;    // what the panel promised, or the time bar after the last pirate
    double sinceEstimate = 0.0;  // days from that promise to the meeting
    int pirates = 0;          // fights fled on the way
    bool stopped = false;     // the ship stopped short of the trader
    bool otherTrader = false;  // another trader's marker lay over this one's and took the click
  };
  // The chase until the trader's fight starts, the ship stops, or the last promise is exceeded by
  // more than half as long again and a day; each pirate's fight on the way is fled, and the time
  // bar's estimate once the flight is taken up again becomes the promise.
  ChaseResult chase(Base::SolarTraveller& trader, double promised) {
    call("flightPlanStartFlightButtonPressed");
    frames(1);
    ChaseResult result;
    if (game->mPlayerShip.getTrajectory().mTargetTravellerId != trader.getContactId()) {
      result.otherTrader = true;
      return result;
    }
    call("SetSpeed", {VScaleformValue(1)});
    const double start = game->getGameTime();
    result.promised = promised;
    double estimated = start;
    const auto stopped = [&] { return game->mPlayerShip.getMovementState() == Base::SpaceShip::MovementState::Drift; };
    for (;;) {
      const double limit = estimated + result.promised * 1.5 + 1.0;
      framesUntil(
          [&] {
            checkWaitingTraders();
            return game->mSpacefightArena.hasFight() || stopped() || game->getGameTime() > limit;
          },
          100000);
      if (!game->mSpacefightArena.hasFight()) {
        result.stopped = stopped();
        return result;
      }
      const bool met = game->mSpaceFightOpponent.mContact == static_cast<Base::ContactInfo*>(&trader);
      const double now = game->getGameTime();
      fleeFight();
      if (met) {
        result.days = now - start;
        result.sinceEstimate = now - estimated;
        return result;
      }
      ++result.pirates;
      frames(2);  // the pursuit is taken up again
      if (stopped()) {
        result.stopped = true;
        return result;
      }
      call("SetSpeed", {VScaleformValue(1)});
      estimated = game->getGameTime();
      result.promised = etaShown();
    }
  }

  // The crew flees the fight that is on.
  bool fleeFight() {
    game->mSpacefightArena.decide(Base::SpaceFightResult::PlayerFled);
    return framesUntil([&] { return !game->mSpacefightArena.hasFight(); }, 600);
  }

  Base::GameWorld* game = nullptr;
};

TEST_P(TraderChase, EveryTraderThePanelOffersIsMetWithinAboutThePromisedTime) {
  // Where the game begins the chases, before any chase has moved the ship.
  ASSERT_NO_FATAL_FAILURE(keepShipFlying());
  std::size_t offered = 0;
  std::size_t shown = 0;  // the traders whose panel a click opened, not a planet's beside them
  const std::vector<Base::SolarTraveller*> all = traders();
  ASSERT_FALSE(all.empty());
  for (Base::SolarTraveller* trader : all) {
    const std::vector<VScaleformValue> go = clickOn(*trader);
    if (go.size() >= 3) ++shown;
    if (go.size() >= 3 && go[1].GetInt() == TravelPanelReady) ++offered;
  }
  // The campaign's starting ship; the other games may start with another. Weeks on, the panel
  // keeps its promises by offering only what the traders' routes decide, and half of them stay.
  if (GetParam().menuMode == 1) {
    EXPECT_GT(offered * 2, all.size()) << "most traders can be met from the first day";
  }
  if (GetParam().playedDays > 0.0) {
    EXPECT_GE(offered * 2, shown) << "half the traders can be met on day " << game->getGameTime();
  }

  char line[160];
  std::snprintf(line, sizeof line, "%zu of %zu traders offered on day %.2f (%zu on the map)\n", offered, shown,
                game->getGameTime(), all.size());
  std::string report = line;
  std::size_t chased = 0;
  std::deque<Base::SolarTraveller*> queue(all.begin(), all.end());
  std::vector<Base::SolarTraveller*> hidden;
  std::vector<Base::SolarTraveller*> rechased;
  while (!queue.empty()) {
    Base::SolarTraveller* trader = queue.front();
    queue.pop_front();
    if (!trader->isActive()) {
      report += "trader " + std::to_string(trader->getRandomSeed()) + ": no longer flying\n";
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(keepShipFlying());
    checkWaitingTraders();
    // Behind a planet's or another trader's marker: tried once more after the others, from where
    // the ship is then.
    const auto tryLater = [&] {
      if (std::find(hidden.begin(), hidden.end(), trader) == hidden.end()) {
        hidden.push_back(trader);
        queue.push_back(trader);
      } else {
        report += "trader " + std::to_string(trader->getRandomSeed()) + ": behind another marker twice\n";
      }
    };
    const std::vector<VScaleformValue> go = clickOn(*trader);
    if (game->mSpacefightArena.hasFight()) {
      // A pirate on the ship's heels through the last chase reaches it drifting after the trader's
      // fight: fled, the trader is clicked again.
      ASSERT_TRUE(fleeFight());
      report += "trader " + std::to_string(trader->getRandomSeed()) + ": a pirate came before the chase\n";
      queue.push_front(trader);
      continue;
    }
    if (go.empty()) {
      tryLater();
      continue;
    }
    ASSERT_GE(go.size(), 4u);
    if (go[1].GetInt() != TravelPanelReady) {
      EXPECT_EQ(go[1].GetInt(), TravelPanelRefused);
      report += "trader " + std::to_string(trader->getRandomSeed()) + ": cannot be caught from here\n";
      continue;
    }
    const double promised = go[2].GetNumber();
    // Where the trader goes after its course is known when the panel promises.
    const Base::Trader* owner = traderOf(*trader);
    ASSERT_NE(owner, nullptr);
    if (owner->state() == Base::Trader::State::Flying || owner->state() == Base::Trader::State::FlyingToStart) {
      EXPECT_TRUE(owner->nextRoute().hasGood()) << "trader " << trader->getRandomSeed() << " has no route after its course";
    }
    const ChaseResult met = chase(*trader, promised);
    // Stopped where the chase ended, for the next one.
    call("SetSpeed", {VScaleformValue(0)});
    if (met.otherTrader) {
      tryLater();
      continue;
    }
    std::snprintf(line, sizeof line, "trader %u: promised %.2f, met %.2f", trader->getRandomSeed(), promised, met.days);
    report += line;
    if (met.pirates > 0) {
      std::snprintf(line, sizeof line, " (%d pirates fled, then %.2f shown, met %.2f after)", met.pirates, met.promised,
                    met.sinceEstimate);
      report += line;
    }
    const bool crewQuit = met.stopped && !game->mPlayer.checkTravelRequirements(nullptr);
    // A flight a pirate's fight interrupted is not taken up when the meeting would lie past the
    // routes the trader was given: the ship drifts.
    const bool notTakenUp = met.stopped && met.pirates > 0 && !crewQuit;
    if ((crewQuit || notTakenUp) && std::count(rechased.begin(), rechased.end(), trader) < 3) {
      // The crew quit on the way, after its strike in the long weeks away, or the flight stopped
      // after a fight: as a player would, the trader is clicked again and chased from where the ship
      // drifts (with a new pilot), unless the panel now says it cannot be caught.
      rechased.push_back(trader);
      queue.push_front(trader);
      report += crewQuit ? " (the crew quit)\n" : " (not taken up after the fight)\n";
      continue;
    }
    report += "\n";
    ++chased;
    EXPECT_FALSE(met.stopped) << "the ship stopped chasing trader " << trader->getRandomSeed();
    EXPECT_GE(met.days, 0.0) << "trader " << trader->getRandomSeed() << ": " << met.promised
                             << " days promised, not met within " << met.promised * 1.5 + 1.0;
  }
  std::printf("%s", report.c_str());
  EXPECT_GT(chased * 2, offered) << "most traders offered on the first day are chased\n" << report;
}

// A free game's galaxy is drawn from the clock: a few fixed ones stand for it, the same every run.
INSTANTIATE_TEST_SUITE_P(NewGames, TraderChase,
                         ::testing::Values(ChaseMode{"Campaign", 1}, ChaseMode{"Epic", 2}, ChaseMode{"Free2", 0, 2},
                                           ChaseMode{"Free11", 0, 11}, ChaseMode{"Free17", 0, 17},
                                           ChaseMode{"Free19", 0, 19}, ChaseMode{"Free22", 0, 22},
                                           ChaseMode{"Free8", 0, 8}, ChaseMode{"Free23", 0, 23}, ChaseMode{"Free37", 0, 37},
                                           ChaseMode{"Free46", 0, 46}, ChaseMode{"Free50", 0, 50}, ChaseMode{"Free38", 0, 38},
                                           ChaseMode{"Free44", 0, 44}, ChaseMode{"Free59", 0, 59}),
                         [](const ::testing::TestParamInfo<ChaseMode>& info) { return std::string(info.param.name); });

// Weeks on, the traders partway through routes the economy gave them since the first day.
INSTANTIATE_TEST_SUITE_P(PlayedOnGames, TraderChase,
                         ::testing::Values(ChaseMode{"Epic32", 2, 0, 31.8}, ChaseMode{"Free2Day3", 0, 2, 3.0},
                                           ChaseMode{"Free44Day40", 0, 44, 40.0}),
                         [](const ::testing::TestParamInfo<ChaseMode>& info) { return std::string(info.param.name); });

}  // namespace
