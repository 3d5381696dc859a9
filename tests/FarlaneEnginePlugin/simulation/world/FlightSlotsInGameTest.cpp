// Slots saved under way, continued in the running game. A flight continued from a save made a
// while after the departure, shortly before a shift, expects its arrival when the game played on
// expects it at every shift, re-plans at the same shifts and meets whom the game played on meets.
// A pursuit edited to name nobody flies on to its course's planet.
#include "support/RunningGame.h"

#include "framework/RecordFile.h"
#include "orvanta.pb.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/Trader.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

// ---- a flight continued ----

// What the player sees of a flight: each shift with the arrival the time bar counts down to, each
// new course, the pirate met, the fight or the docking, each on its day.
struct FlightEvent {
  std::string what;
  double day = 0.0;
  double arrival = 0.0;
};

class FlightAcrossAContinue : public OrvantaTest::RunningGame {
protected:
  static constexpr int Slot = 5;

  // The flight from now until a pirate meets the ship, a fight, the docking or the day limit.
  std::vector<FlightEvent> fly(Base::GameWorld& game, double untilDay) {
    std::vector<FlightEvent> events;
    const auto arrivalOf = [](const Base::Trajectory& course) {
      return course.mStartTime + static_cast<double>(course.mTotalDuration);
    };
    OrvantaTest::SignalRecorder<std::int32_t> shifts(game.mPlayer.mShiftChangedSignal, [&](std::int32_t) {
      events.push_back({"shift", game.getGameTime(), arrivalOf(game.mPlayerShip.getTrajectory())});
    });
    OrvantaTest::SignalRecorder<const Base::Trajectory*> turned(
        game.mPlayer.mTrajectoryChangedSignal,
        [&](const Base::Trajectory* course) { events.push_back({"new course", game.getGameTime(), arrivalOf(*course)}); });
    OrvantaTest::SignalRecorder<Base::SolarTraveller*> met(game.mPirates.mPirateEngagedSignal,
                                                           [&](Base::SolarTraveller* pirate) {
      events.push_back({"met " + pirate->getName(), game.getGameTime()});
    });
    Base::SpaceShip& ship = game.mPlayerShip;
    framesUntil([&] {
      return met.count() > 0 || game.mSpacefightArena.hasFight() ||
             ship.getMovementState() == Base::SpaceShip::MovementState::Orbit || game.getGameTime() > untilDay;
    }, 20000);
    if (const Base::PlanetaryObject* docked = ship.getOrbitedPlanet())
      events.push_back({"docked at " + std::to_string(docked->getIndex()), game.getGameTime()});
    else if (game.mSpacefightArena.hasFight())
      events.push_back({"fight with " + game.mSpaceFightOpponent.mContact->getName(), game.getGameTime()});
    return events;
  }
};

// The ship sets out for the outermost planet on the course its crew's piloting allows, as the
// navigation screen plans it; more than a day on, shortly before a shift, the game is saved. The
// piloting done since the departure decides at each shift whether the flight is re-planned.
TEST_F(FlightAcrossAContinue, ExpectsItsArrivalAndMeetsItsPirateAsThePlayedOnGame) {
  GameManager& manager = running(GameMode::NewCampaignGame, Slot);
  Base::GameWorld& played = world();
  ASSERT_NE(hireCrewMember(Base::TempSkills::PilotingSkill), nullptr);
  Base::PlanetaryObject* outermost =
      played.mActiveSolarSystem.getPlanet(played.mActiveSolarSystem.getPlanetCount() - 1);
  const Base::Trajectory course =
      played.mPlayerShip.calculateTrajectoryToPlanet(outermost, played.mPlayer.getPilotingEfficiency(-1.0f), 0.0f);
  ASSERT_TRUE(course.mConverged);
  ASSERT_GT(course.mTotalDuration, 4.0f) << "the shifts still look at the flight after the save";
  played.mPlayer.startFlight(false, course);
  manager.setTimeSpeed(1, true);
  const double departure = played.getGameTime();
  // A shift falls on every quarter day; a frame at speed-up is far shorter than the margin.
  framesUntil([&] {
    const double now = played.getGameTime();
    return (now > departure + 1.0 && now * 4.0 - std::floor(now * 4.0) > 0.9) || played.mSpacefightArena.hasFight();
  }, 20000);
  ASSERT_FALSE(played.mSpacefightArena.hasFight());
  ASSERT_GT(played.mPlayerShip.getPilotingWork(), 0.0f) << "the crew pilots";
  GameManager::TryToSaveContinueFile();
  const std::string save = OrvantaTest::readFile(slotFile(Slot));
  const double savedDay = played.getGameTime();
  const std::vector<FlightEvent> playedOn = fly(played, savedDay + 12.0);

  GameManager::DestroyGameManager();
  OrvantaTest::writeFile(slotFile(Slot), save);
  GameManager& again = running(GameMode::LoadGame, Slot);
  Base::GameWorld& continued = world();
  ASSERT_EQ(continued.getGameTime(), savedDay);
  again.setTimeSpeed(1, true);
  const std::vector<FlightEvent> flown = fly(continued, savedDay + 12.0);

  ASSERT_GE(playedOn.size(), 3u);
  EXPECT_EQ(playedOn.front().what, "shift") << "saved before a shift";
  EXPECT_TRUE(playedOn.back().what.starts_with("fight with ")) << "a pirate meets the ship before it docks";
  ASSERT_EQ(flown.size(), playedOn.size());
  // A loaded crew member takes up its task ten minutes late: its piloting, each course planned from
  // it after the first re-plan, and the meeting at its end are off by that little.
  bool replanned = false;
  for (std::size_t i = 0; i < playedOn.size(); ++i) {
    const FlightEvent& expected = playedOn[i];
    SCOPED_TRACE(expected.what + " on day " + std::to_string(expected.day));
    EXPECT_EQ(flown[i].what, expected.what);
    replanned = replanned || expected.what == "new course";
    const bool meeting = expected.what.starts_with("met ") || expected.what.starts_with("fight with ");
    EXPECT_NEAR(flown[i].day, expected.day, meeting ? 0.05 : 0.0);
    EXPECT_NEAR(flown[i].arrival, expected.arrival, replanned ? 0.01 : 0.0);
  }
}

// ---- a course edited ----

class EditedFlightSlot : public OrvantaTest::RunningGame {
protected:
  static constexpr int Slot = 3;

  // A campaign game a day under way to the outermost planet, saved.
  void SetUp() override {
    RunningGame::SetUp();
    if (HasFatalFailure()) return;
    GameManager& manager = running(GameMode::NewCampaignGame, Slot);
    Base::GameWorld& game = world();
    mPlanets = game.mActiveSolarSystem.getPlanetCount();
    Base::PlanetaryObject* outermost = game.mActiveSolarSystem.getPlanet(mPlanets - 1);
    game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(outermost, 1.0f, 0.0f));
    manager.setTimeSpeed(1, true);
    const double departure = game.getGameTime();
    framesUntil([&] { return game.getGameTime() > departure + 1.0 || game.mSpacefightArena.hasFight(); }, 5000);
    ASSERT_FALSE(game.mSpacefightArena.hasFight());
    for (std::size_t slot = 0; slot < Base::EconomySimulation::TraderCount && mTraderId == 0; ++slot) {
      Base::Trader& trader = game.mEconomy.trader(slot);
      if (trader.state() != Base::Trader::State::Inactive && trader.traveller())
        mTraderId = trader.traveller()->getRandomSeed();
    }
    GameManager::TryToSaveContinueFile();
    ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(Slot), mSaved));
    ASSERT_EQ(mSaved.player().ship().movement_state(), 1) << "saved under way";
    GameManager::DestroyGameManager();
  }
  // The saved game edited, continued up to its screens; null when the load refused it.
  Base::GameWorld* continueEdited(const std::function<void(OrvantaPB::Game&)>& edit) {
    GameManager::DestroyGameManager();
    OrvantaPB::Game edited = mSaved;
    edit(edited);
    EXPECT_TRUE(Quill::QuillBase::RecordFile::writeFile(slotFile(Slot), edited));
    mLog.clear();
    mManager = &create(GameMode::LoadGame, Slot);
    untilGenerated(*mManager);
    frames(3);
    if (mManager->getLoadPhase() == GameManager::RefusedPhase) return nullptr;
    mMovie->ExternalCall("guiLoaded_main");
    untilReady(*mManager);
    EXPECT_EQ(mManager->getLoadPhase(), 7);
    return &world();
  }
  // Frames at speed-up for about a game day, or until the clock has moved that far.
  double playADay(Base::GameWorld& game) {
    mManager->setTimeSpeed(1, true);
    const double start = game.getGameTime();
    framesUntil([&] { return game.getGameTime() > start + 1.0 || game.mSpacefightArena.hasFight(); }, 3000);
    return game.getGameTime() - start;
  }
  OrvantaPB::Trajectory& course(OrvantaPB::Game& game) {
    return *game.mutable_player()->mutable_ship()->mutable_trajectory();
  }

  OrvantaPB::Game mSaved;
  std::size_t mPlanets = 0;
  std::uint32_t mTraderId = 0;  // a trader under way when the game was saved
  GameManager* mManager = nullptr;
};

// A pursuit of an id that names nobody flies on to the planet its course is bound for, and is
// saved again bound for it.
TEST_F(EditedFlightSlot, APursuitOfAnIdThatNamesNobodyKeepsItsCoursesPlanet) {
  const std::int32_t bound = static_cast<std::int32_t>(mPlanets) - 1;
  ASSERT_EQ(course(mSaved).target_planet(), bound);
  Base::GameWorld* game = continueEdited([&](OrvantaPB::Game& g) { course(g).set_target_traveller_id(4000000); });
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->mPlayerShip.getTargetPlanet(), game->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(bound)));
  EXPECT_GT(playADay(*game), 0.5) << "the clock runs";
  OrvantaPB::Game again;
  game->writeSave(again);
  EXPECT_EQ(again.player().ship().trajectory().target_planet(), bound);
  EXPECT_EQ(again.player().ship().trajectory().target_traveller_id(), 0u);
}

// A course saved without phases, or with phases that take no time, cannot be flown: the ship
// drifts on from where it was saved, bound for nobody, and the speed-up pressed as the game shows
// holds. Flown, such a course ended at once: the ship docked across the system, which undid the
// speed-up, or met the trader it pursued there.
TEST_F(EditedFlightSlot, ACourseThatCannotBeFlownDriftsOnFromWhereItWasSaved) {
  ASSERT_NE(mTraderId, 0u) << "no trader under way";
  struct Case {
    const char* name;
    std::function<void(OrvantaPB::Trajectory&)> edit;
  };
  const Case cases[] = {
      {"bound for a planet without phases", [](OrvantaPB::Trajectory& c) { c.clear_phases(); }},
      {"pursuing a trader without phases",
       [&](OrvantaPB::Trajectory& c) {
         c.clear_phases();
         c.set_target_planet(-1);
         c.set_target_traveller_id(mTraderId);
       }},
      {"phases of no length",
       [](OrvantaPB::Trajectory& c) {
         for (OrvantaPB::ManouverPhase& phase : *c.mutable_phases()) phase.set_duration(0.0f);
       }},
      {"a phase of negative length", [](OrvantaPB::Trajectory& c) { c.mutable_phases(0)->set_duration(-100.0f); }},
  };
  const OrvantaPB::PolarCoordinate& savedAt = mSaved.player().ship().polar_position();
  const OrvantaPB::PolarCoordinate& savedVelocity = mSaved.player().ship().polar_velocity();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Base::GameWorld* game = continueEdited([&](OrvantaPB::Game& g) { c.edit(course(g)); });
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(std::ranges::any_of(mLog, [](const std::string& line) { return line.find("cannot be flown") != std::string::npos; }));
    const double played = playADay(*game);
    EXPECT_GT(played, 0.5) << "the clock runs at speed-up";
    EXPECT_EQ(mManager->getSpeedUpMode(), 1);
    Base::SpaceShip& ship = game->mPlayerShip;
    EXPECT_EQ(ship.getMovementState(), Base::SpaceShip::MovementState::Drift);
    EXPECT_EQ(ship.getOrbitedPlanet(), nullptr);
    EXPECT_FALSE(game->mSpacefightArena.hasFight());
    const Base::PolarCoordinate at = ship.getPolarPosition(0.0f);
    const double radius = savedAt.radius() + savedVelocity.radius() * played;
    EXPECT_NEAR(at.radius, radius, 1e-3 * radius);
    OrvantaPB::Game again;
    game->writeSave(again);
    EXPECT_EQ(again.player().ship().movement_state(), Base::SpaceShip::MovementState::Drift);
    EXPECT_EQ(again.player().ship().trajectory().target_planet(), -1);
    EXPECT_EQ(again.player().ship().trajectory().target_traveller_id(), 0u);
  }
}

}  // namespace
