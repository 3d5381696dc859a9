/*
 * Exercises the Player's flight handling on a real start ship built by FlightFixture. The fixture
 * constructs the Player with delegates that read its own fields: the crew's piloting average,
 * whether a pilot is on the shift plan, the host's game time, and one traveller lookup. It also
 * appends each trajectory change, passenger state and reached traveller that the Player signals to
 * a vector. A test sets those fields, starts flights and advances time, then compares the recorded
 * signals and the Player's getters with expected values. Save records are checked both for a full
 * round trip and for being refused without side effects when broken.
 */
#include "FarlaneEnginePlugin/simulation/ships/FlightFixture.h"

#include "simulation/world/Player.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace FlightTest;

namespace {

// The player on the real start ship; the crew's piloting average and the passengers' state are
// what the crew code would answer and record.
struct PlayerFlight : FlightFixture {
  // The delegates receive this as their void* self and read fixture fields each time they are
  // called, so a test can change pilotingAverage or pilotPlanned between calls without binding
  // again.
  PlayerFlight() : player(ship, playerWorld()) {
    PlayerFlightCrew crew;
    // Every skill the Player asks about is recorded before the average is returned;
    // StartingAFlightSetsTheWorkItNeeds counts these asks.
    crew.taskSkillAverage = decltype(crew.taskSkillAverage)(
        [](void* self, std::int32_t skill) {
          auto* f = static_cast<PlayerFlight*>(self);
          f->askedSkills.push_back(skill);
          return f->pilotingAverage;
        },
        this);
    crew.pilotOnShiftPlan = decltype(crew.pilotOnShiftPlan)(
        [](void* self) { return static_cast<PlayerFlight*>(self)->pilotPlanned; }, this);
    player.bindFlightCrew(crew);
    // Lets the Player follow the ship's orbit changes, which the docking and traveller tests
    // observe through task environment, passenger state and destination.
    player.connectShipOrbitSignals();
    changed.bind<&PlayerFlight::onTrajectoryChanged>(this);
    changed.connect(player.mTrajectoryChangedSignal);
    passengers.bind<&PlayerFlight::onPassengerState>(this);
    passengers.connect(player.mPassengerStateChangedSignal);
    reached.bind<&PlayerFlight::onTravellerReached>(this);
    reached.connect(player.mTravellerReachedSignal);
  }

  PlayerWorld playerWorld() {
    PlayerWorld w;
    // The clock reads host.gameTime on each call, so advance() also moves the Player's notion of
    // time.
    w.gameTime = decltype(w.gameTime)([](void* self) { return static_cast<PlayerFlight*>(self)->host.gameTime; }, this);
    // Only travellerId (77) resolves, to the fake traveller; any other id gives null, and the
    // second argument is ignored.
    w.findSolarTraveller = decltype(w.findSolarTraveller)(
        [](void* self, std::uint32_t id, std::int32_t) -> SolarTraveller* {
          auto* f = static_cast<PlayerFlight*>(self);
          return id == f->travellerId ? f->traveller : nullptr;
        },
        this);
    return w;
  }
  void onTrajectoryChanged(const Trajectory* t) { changes.push_back(t); }
  void onTravellerReached(SolarTraveller* t) { reachedTravellers.push_back(t); }
  void onPassengerState(bool travelling) { passengerStates.push_back(travelling); }

  // A flight from the inner planet to the far one, planned at the crew's present efficiency.
  Trajectory planToFar() {
    ship.enterOrbit(host.inner);
    // The efficiency follows the same formula the Player is expected to use: with the default
    // average 0.64 it is 0.64 * 0.7 + 0.3 = 0.748.
    return ship.calculateTrajectoryToPlanet(host.far, std::clamp(pilotingAverage * 0.7f + 0.3f, 0.0f, 1.0f), 0.0f);
  }

  float pilotingAverage = 0.64f;
  bool pilotPlanned = true;
  std::vector<std::int32_t> askedSkills;
  std::vector<bool> passengerStates;  // true: travelling
  Quill::QuillBase::Callback<void (*)(bool)> passengers;
  std::vector<const Trajectory*> changes;
  std::vector<SolarTraveller*> reachedTravellers;
  // The player only passes travellers on; any distinct address stands for one.
  int travellerObject = 0;
  SolarTraveller* traveller = reinterpret_cast<SolarTraveller*>(&travellerObject);
  std::uint32_t travellerId = 77;
  Player player;
  Quill::QuillBase::Callback<void (*)(const Trajectory*)> changed;
  Quill::QuillBase::Callback<void (*)(SolarTraveller*)> reached;
};

// A new player has efficiency 0.5, needs no piloting work, has no destination and reports task
// environment kind 2, the same kind it returns to after docking.
TEST_F(PlayerFlight, ANewPlayerWaitsDockedWithHalfEfficiency) {
  EXPECT_EQ(player.getFlightPilotingEfficiency(), 0.5f);
  EXPECT_EQ(player.getRequiredPilotingWork(), 0.0f);
  EXPECT_EQ(player.getTaskEnvironmentKind(), 2u);
  EXPECT_EQ(player.getDestinationTraveller(), nullptr);
}

TEST_F(PlayerFlight, StartingAFlightSetsTheWorkItNeeds) {
  struct Case {
    float average;
    bool flag;
    float duration;
    float required;
    float efficiency;
    std::int32_t state;
  };
  // The required work is duration * average * 0.9 and the efficiency is clamp(average * 0.7 +
  // 0.3): for example 10 * 0.64 * 0.9 = 5.76 with efficiency 0.748, and 2 * 1.0 * 0.9 = 1.8 with
  // efficiency 1.0. The flagged flight ends in movement state 4; the others end in state 1.
  const Case cases[] = {
      {0.64f, false, 10.0f, 5.76f, 0.748f, 1},
      {0.0f, true, 4.0f, 0.0f, 0.3f, 4},  // nobody pilots: the slowest plan
      {1.0f, false, 2.0f, 1.8f, 1.0f, 1},
  };
  for (const Case& c : cases) {
    pilotingAverage = c.average;
    // Leftover piloting work is set before each start, so the zero checked below shows that
    // starting a flight clears it.
    ship.setPilotingWork(3.0f);
    player.startFlight(c.flag, straightFlight(host.middle, host.gameTime, c.duration));
    EXPECT_FLOAT_EQ(player.getRequiredPilotingWork(), c.required) << c.average;
    EXPECT_FLOAT_EQ(player.getFlightPilotingEfficiency(), c.efficiency) << c.average;
    EXPECT_EQ(ship.getPilotingWork(), 0.0f);
    EXPECT_EQ(ship.getMovementState(), c.state);
    EXPECT_EQ(ship.getTrajectory().mTarget, host.middle);
  }
  // Three flights produce six asks, each for the piloting skill.
  EXPECT_EQ(askedSkills, std::vector<std::int32_t>(6, Player::PilotingSkill));
}

TEST_F(PlayerFlight, DockingAndDepartureSwitchCrewAndPassengers) {
  ship.enterOrbit(host.inner);
  // Starting the flight switches the task environment to kind 0; the one-day flight from time 0
  // has docked by time 1.5, and the kind is back to 2.
  player.startFlight(false, straightFlight(host.middle, 0.0, 1.0f));
  EXPECT_EQ(player.getTaskEnvironmentKind(), 0u);
  advance(1.5);
  EXPECT_EQ(player.getTaskEnvironmentKind(), 2u);
  // The recorded passenger states end with false, for being at the station again, and the getter
  // agrees.
  EXPECT_EQ(passengerStates, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(player.getPassengerState(), Player::PassengerStates::AtStation);
}

TEST_F(PlayerFlight, ReachingATravellerIsAnnouncedOnce) {
  SpaceShip other{world.services(), &world.ships};
  build(other);
  Trajectory chase = straightFlight(&other, 0.0, 1.0f);
  // With the traveller id set, the Player resolves the destination through findSolarTraveller to
  // the fake traveller.
  chase.mTargetTravellerId = travellerId;
  player.startFlight(false, chase);
  EXPECT_EQ(player.getDestinationTraveller(), traveller);
  advance(2.0);
  // The second advance keeps the flight at its end, yet the reached signal is expected only once.
  advance(3.0);  // the flight to a ship keeps ending until its owner acts
  EXPECT_EQ(reachedTravellers, std::vector<SolarTraveller*>{traveller});
  // Docking forgets the traveller, so the navigation screen finds none.
  ship.enterOrbit(host.inner);
  EXPECT_EQ(player.getDestinationTraveller(), nullptr);
}

TEST_F(PlayerFlight, TravelNeedsACockpitAnEngineAndAPilot) {
  // The room of a placement class, destroyed when asked.
  const auto destroy = [&](std::int32_t placementClass) {
    // Repairing by -1.0 with the flag set is what destroys a room here.
    for (const auto& room : ship.interior().rooms())
      if (room->mPlacementClass == placementClass) room->repair(-1.0f, true);
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::vector<std::int32_t> missing;
  };
  const std::vector<Case> cases = {
      {"all there", [] {}, {}},
      {"no pilot", [&] { pilotPlanned = false; }, {Player::TravelRequirement::Pilot}},
      {"engine destroyed", [&] { destroy(CellFlag::Engine); }, {Player::TravelRequirement::Engine}},
      {"everything missing",
       [&] {
         destroy(CellFlag::Engine);
         destroy(CellFlag::Cockpit);
         pilotPlanned = false;
       },
       {Player::TravelRequirement::Cockpit, Player::TravelRequirement::Engine, Player::TravelRequirement::Pilot}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ship is rebuilt and the pilot restored each case, so damage from an earlier case does
    // not carry over.
    build(ship);
    pilotPlanned = true;
    c.damage();
    std::vector<std::int32_t> missing;
    // On failure the reasons come back in the order cockpit, engine, pilot. The call with nullptr
    // gives the same answer without reporting the list.
    EXPECT_EQ(player.checkTravelRequirements(&missing), c.missing.empty());
    EXPECT_EQ(missing, c.missing);
    EXPECT_EQ(player.checkTravelRequirements(nullptr), c.missing.empty());
  }
}

TEST_F(PlayerFlight, PiratesAttackOnlyAShipUnderWay) {
  struct Counter {
    void count() { ++n; }
    int n = 0;
  } counter;
  // Alias for the counter's field, so the loop can read how many spawn requests were made.
  int& requests = counter.n;
  Quill::QuillBase::Callback<void (*)()> spawn;
  spawn.bind<&Counter::count>(&counter);
  spawn.connect(player.mPirateSpawnSignal);
  // Movement states 1, 2 and 4 allow a fight; 0, 3 and 5 refuse it. A granted fight raises the
  // spawn signal exactly once, and a refused one not at all.
  const std::pair<std::int32_t, bool> cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, true}, {5, false}};
  for (const auto& [state, granted] : cases) {
    ship.setMovementState(state);
    const int before = requests;
    EXPECT_EQ(player.triggerSpaceFight(), granted) << state;
    EXPECT_EQ(requests - before, granted ? 1 : 0) << state;
  }
}

// The shift's look at the flight: re-plan only when the projected piloting is off by more than half
// a day's work and the arrival is more than two days away.
TEST_F(PlayerFlight, TheFlightIsReplannedWhenThePilotingDrifts) {
  struct Case {
    const char* name;
    // Positive values count from the start; negative values count back from the arrival, so -1.5
    // lands 1.5 days before the flight ends.
    double elapsed;            // days into the flight
    float workDays;            // piloting done, in days of planned work
    int replanned;             // 0 no, -1 slower, +1 faster
  };
  // Work that is 0.4 days short stays within the half-day allowance. Work that is a full day
  // behind, or two days ahead, is re-planned. The last case is also a day behind but is checked
  // inside the final two days, so it is left alone.
  const Case cases[] = {
      {"on schedule", 1.0, 1.0f, 0},
      {"within half a day", 1.0, 0.6f, 0},
      {"behind", 1.0, 0.0f, -1},
      {"ahead", 1.0, 3.0f, +1},
      {"behind, arriving", -1.5, 0.0f, 0},  // negative: days before the arrival
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    advance(host.gameTime + 10.0);
    const Trajectory plan = planToFar();
    ASSERT_TRUE(plan.mConverged);
    // The flight must last over four days so that day 1 is still more than two days from the
    // arrival.
    ASSERT_GT(plan.mTotalDuration, 4.0f);
    player.startFlight(false, plan);
    const float required = player.getRequiredPilotingWork();
    // The planned work per day; multiplying it by workDays turns the cases' days of work into
    // piloting work.
    const float rate = required / plan.mTotalDuration;
    const double start = plan.mStartTime;
    advance(c.elapsed >= 0.0 ? start + c.elapsed : start + plan.mTotalDuration + c.elapsed);
    ship.setPilotingWork(rate * c.workDays);
    // Changes recorded while setting up are cleared, so only what checkTrajectoryOnShift emits is
    // counted.
    changes.clear();

    player.checkTrajectoryOnShift();
    if (c.replanned == 0) {
      EXPECT_TRUE(changes.empty());
      EXPECT_EQ(ship.getTrajectory().mStartTime, start);
      EXPECT_EQ(player.getRequiredPilotingWork(), required);
      continue;
    }
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], &ship.getTrajectory());
    const Trajectory& now = ship.getTrajectory();
    EXPECT_EQ(now.mStartTime, host.gameTime);
    EXPECT_EQ(now.mTarget, host.far);
    EXPECT_EQ(ship.getPilotingWork(), 0.0f);
    const float left = static_cast<float>(start + plan.mTotalDuration - host.gameTime);
    // The new share is the work done plus the work still planned at the old rate over the
    // remaining days, spread over the old total duration. The new efficiency and requirement are
    // both derived from it, and this requirement carries no 0.9 margin.
    const float share = (rate * c.workDays + left * rate) / plan.mTotalDuration;
    EXPECT_FLOAT_EQ(player.getFlightPilotingEfficiency(), std::clamp(share * 0.7f + 0.3f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(player.getRequiredPilotingWork(), now.mTotalDuration * share);
    if (c.replanned < 0) {
      EXPECT_LT(player.getFlightPilotingEfficiency(), 0.748f);
    } else {
      EXPECT_GT(player.getFlightPilotingEfficiency(), 0.748f);
    }
    // Ends the flight before the next case plans a new one.
    ship.enterOrbit(host.inner);
  }
}

TEST_F(PlayerFlight, OnlyAnOrdinaryFlightToAPlanetIsReplanned) {
  const Trajectory plan = planToFar();
  // A flagged flight (state 4) and a flight without target are left alone.
  player.startFlight(true, plan);
  advance(plan.mStartTime + 1.0);
  player.checkTrajectoryOnShift();
  Trajectory nowhere = plan;
  nowhere.mTarget = nullptr;
  player.startFlight(false, nowhere);
  advance(host.gameTime + 1.0);
  player.checkCurrentTrajectory();
  EXPECT_TRUE(changes.empty());
}

TEST_F(PlayerFlight, AChasedShipThatTurnsIsFollowed) {
  SpaceShip other{world.services(), &world.ships};
  build(other);
  // Chased from elsewhere: a flight that starts where the other ship is meets it at once.
  Trajectory course = straightFlight(host.outer, 0.0, 8.0f);
  course.mStartPosition = {9.0f, 1.0f};
  other.startTrajectory(course, false);
  // Brings the other ship to the present time on its new course before the player plans towards
  // it.
  other.onGameTime(host.gameTime);
  // Plans the chase at a fixed efficiency of 0.7.
  player.startFlight(false, ship.calculateTrajectoryToPlanet(&other, 0.7f, 0.0f));
  ASSERT_GT(ship.getTrajectory().mTotalDuration, 0.0f);
  player.checkCurrentTrajectory();
  EXPECT_TRUE(changes.empty());  // still on the course it was chased on

  // A new course along the same path would still be met where the flight ends: this one turns away.
  Trajectory turned = course;
  // Only the first phase's acceleration changes, which is enough for the end of the chase to miss
  // the other ship.
  turned.mPhases.front().acceleration = {-0.5f, -0.01f};
  other.startTrajectory(turned, false);
  other.onGameTime(host.gameTime);
  player.checkCurrentTrajectory();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(ship.getTrajectory().mTarget, &other);
  // After re-planning, the chase still targets the other ship and the movement state is 1.
  EXPECT_EQ(ship.getMovementState(), 1);
}

TEST_F(PlayerFlight, FlightSurvivesSaveAndLoad) {
  const Trajectory plan = planToFar();
  player.startFlight(false, plan);
  advance(plan.mStartTime + 1.0);
  // The pilots' progress of 0.25 is what the complete record must carry over.
  ship.setPilotingWork(0.25f);
  OrvantaPB::Player record;
  player.save(record);

  for (bool olderSave : {false, true}) {
    SCOPED_TRACE(olderSave ? "without the requirement" : "complete");
    if (olderSave) {
      // Clearing both fields makes the record look like one that never stored them. The first pass
      // of the loop uses the untouched record.
      record.clear_required_piloting_work();
      record.clear_piloting_work_done();
    }
    SpaceShip otherShip{world.services(), &world.ships};
    build(otherShip);
    // The record is loaded into a second Player on a freshly built ship, so nothing loaded can
    // come from the original. Its crew average is a fixed 0.5, and the lambda ignores its null
    // self.
    Player loaded(otherShip, playerWorld());
    PlayerFlightCrew crew;
    crew.taskSkillAverage = decltype(crew.taskSkillAverage)([](void*, std::int32_t) { return 0.5f; }, nullptr);
    loaded.bindFlightCrew(crew);
    ASSERT_TRUE(loaded.load(record).ok());
    EXPECT_EQ(loaded.getFlightPilotingEfficiency(), player.getFlightPilotingEfficiency());
    // Without the saved requirement the crew's present average sets it, with no margin.
    EXPECT_FLOAT_EQ(loaded.getRequiredPilotingWork(),
                    olderSave ? otherShip.getTrajectory().mTotalDuration * 0.5f : player.getRequiredPilotingWork());
    EXPECT_EQ(otherShip.getMovementState(), ship.getMovementState());
    // The pilots' progress goes on from where it was; an older save kept none.
    EXPECT_EQ(otherShip.getPilotingWork(), olderSave ? 0.0f : 0.25f);
    EXPECT_EQ(otherShip.getTrajectory().mTarget, host.far);
    EXPECT_EQ(otherShip.getTrajectory().mStartTime, ship.getTrajectory().mStartTime);
    EXPECT_EQ(otherShip.getPosition(0.0f), ship.getPosition(0.0f));
    // The loaded ship also remembers the inner planet as the one it left.
    EXPECT_EQ(otherShip.getLastPlanet(), host.inner);
  }
}

// Each broken record must fail with a reason and leave both the money and the orbit as they were
// before the call.
TEST_F(PlayerFlight, ABrokenSaveIsRefusedBeforeAnythingChanges) {
  ship.enterOrbit(host.inner);
  player.addMoney(500.0f, TransactionType::Trade);
  OrvantaPB::Player record;
  player.save(record);
  const std::vector<std::pair<const char*, std::function<void(OrvantaPB::Player&)>>> damages = {
      {"task environment", [](auto& r) { r.set_task_environment(3); }},
      {"ship model", [](auto& r) { r.mutable_ship()->set_model_id(99); }},
      {"room outside the grid", [](auto& r) { r.mutable_ship()->mutable_rooms(0)->set_row(-2); }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    OrvantaPB::Player broken = record;
    // The damaged copy also changes the money, so any partial apply would show up as a balance
    // other than 500.
    broken.set_money(1.0f);
    damage(broken);
    const Quill::QuillBase::LoadResult result = player.load(broken);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.reason().empty());
    EXPECT_EQ(player.getMoney(), 500.0f);
    EXPECT_EQ(ship.getOrbitedPlanet(), host.inner);
  }
}

}  // namespace
