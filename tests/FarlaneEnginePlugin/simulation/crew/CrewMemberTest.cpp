/*
 * Exercises CrewMember on a small test ship (CrewShip) that already holds a cabin, kitchen, toilet
 * and canteen when each test starts. The tests cover experience and level values, wage and price,
 * promotion, crew states (sick, on strike, elated), morale levels, task picking, shifts, idle
 * standing spots, and saving and loading. Time advances either through direct calls such as
 * gainExperience and evaluateCrewState or through world.run. Signals are observed with Heard.
 * Table-driven tests hire a member for each case and fire slot 0 afterwards. The loading tests
 * save a hired member, then load the record into the fixed object world.crew[7] under chosen save
 * versions.
 */
#include "simulation/crew/CrewMember.h"

#include "CrewShipFixture.h"
#include "simulation/crew/Modificator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orvanta.pb.h"

using namespace CrewTest;
using Quill::QuillBase::BTStatus;

namespace {

// Short names for the skill ids used as the three skills of hired profiles; skill(i) later follows
// the order they are passed in.
constexpr std::uint32_t Clean = TempSkills::CleaningSkill;
constexpr std::uint32_t Cook = TempSkills::CookingSkill;
constexpr std::uint32_t Pilot = TempSkills::PilotingSkill;

// Scans every task slot of the room, skipping empty ones, and returns the first task of the given
// type, or nullptr when none matches.
Task* taskOf(const Room& room, std::int32_t type) {
  for (int slot = 0; slot < Room::TaskSlots; ++slot)
    if (room.task(slot) && room.task(slot)->mTaskType == type) return room.task(slot);
  return nullptr;
}

// Records each emission of a signal as a tuple of its arguments, so a test can count emissions and
// inspect them. The callback is bound to this object and connected in the constructor, so only
// emissions after construction are recorded.
template <class... Args> struct Heard {
  template <class S> explicit Heard(S& signal) {
    callback.template bind<&Heard::hit>(this);
    callback.connect(signal);
  }
  void hit(Args... args) { seen.emplace_back(args...); }
  std::vector<std::tuple<Args...>> seen;
  Quill::QuillBase::Callback<void (*)(Args...)> callback;
};

class CrewMemberTest : public ::testing::Test {
protected:
  // These four rooms exist before every test body runs; a test that needs a second kitchen places
  // it itself.
  CrewMemberTest() {
    for (int kind : {Kind::Cabin, Kind::Kitchen, Kind::Toilet, Kind::Canteen}) world.place(kind);
  }
  // Defaults give seed 5 and the skills Cook, Clean and Pilot, so skill(0) is cooking and skill(1)
  // is cleaning unless a test passes others.
  CrewMember& hire(std::uint32_t level, std::uint32_t seed = 5, std::uint32_t s0 = Cook, std::uint32_t s1 = Clean,
                   std::uint32_t s2 = Pilot) {
    return world.hire(world.profile(seed, level, s0, s1, s2));
  }
  // Counts active need-system effects that are this member's own per-need crew effects; it is 9
  // while sick or elated and 0 otherwise in the state tests.
  std::size_t crewEffectsActive(const CrewMember& m) const {
    std::size_t n = 0;
    for (const auto& e : m.needSystem().activeEffects())
      for (int id = 0; id < TempNeeds::NumberOfNeeds; ++id) n += e.mEffect == &m.crewNeedEffect(id) ? 1 : 0;
    return n;
  }
  // Works on a copy of the list so that removals do not change the sequence being walked;
  // afterwards updateMorale is not pushed by the member's own effects.
  void quietMorale(CrewMember& m) {
    const std::vector<MoodModifier*> all = m.moraleEffects();
    for (MoodModifier* e : all) m.removeMoraleEffect(e);
  }

  CrewShip world;
};

// Level 1 starts at 5 experience (5·1·1) and is capped at 20, the next level's 5·2·2. The 15
// points arrive over 2160 ticks, and the promotable signal fires once even though gains continue
// for 40 ticks at the cap.
TEST_F(CrewMemberTest, ExperienceReachesItsCapAtTick2160AndThePlayerHearsItOnce) {
  CrewMember& m = hire(1);
  ASSERT_EQ(m.experience(), 5.0f);
  Heard<PlayerCrewMember*> promotable(world.player->mCrewMemberPromotableSignal);
  int reachedAt = -1;
  for (int tick = 1; tick <= 2200; ++tick) {
    m.gainExperience(CrewTickDays);
    // Records only the first tick on which the signal had been heard.
    if (reachedAt < 0 && !promotable.seen.empty()) reachedAt = tick;
  }
  EXPECT_EQ(reachedAt, 2160);
  EXPECT_EQ(promotable.seen.size(), 1u);
  EXPECT_EQ(m.experience(), 20.0f);

  // Level 10 is the top level (see the promotion test), so a gain leaves the experience unchanged.
  CrewMember& top = hire(10, 6);
  const float before = top.experience();
  top.gainExperience(1.0f);
  EXPECT_EQ(top.experience(), before);
}

// Level l holds 5·l² experience and the next level needs 5·(l+1)². For example, level 5 with base
// pay 100 gives 125 experience, a price of 125·0.002·100·0.5 = 12.5 and a level wage of
// 125·0.002·100·0.01 + 20 = 20.25.
TEST_F(CrewMemberTest, LevelValuesFollowTheLevelAndTheBasePay) {
  for (std::uint32_t level : {1u, 2u, 5u, 10u}) {
    CrewMember& m = hire(level, 100 + level);
    const float base = m.identity().mBasePay;
    const auto l = static_cast<float>(level);
    EXPECT_EQ(m.level(), static_cast<std::int32_t>(level));
    EXPECT_EQ(m.currentLevelExperience(), 5.0f * l * l);
    EXPECT_EQ(m.nextLevelExperience(), 5.0f * (l + 1) * (l + 1));
    EXPECT_EQ(m.experience(), 5.0f * l * l);
    EXPECT_NEAR(m.price(), 5.0f * l * l * 0.002f * base * 0.5f, 1e-2f);
    EXPECT_NEAR(m.levelWage(), 5.0f * l * l * 0.002f * base * 0.01f + 20.0f, 1e-3f);
    EXPECT_NEAR(m.getWage(), m.levelWage(), 1e-3f) << "a new hire is paid the wage of its level";
    // Each level uses its own seed, and the member is fired before the next level is hired.
    world.player->fireCrewMemberInSlot(0);
  }
}

TEST_F(CrewMemberTest, PromotionRaisesLevelSkillMoraleAndGrantsTheSlotsSpecial) {
  CharacterProfile p = world.profile(8, 2, Cook, Clean, Pilot);
  p.mIdentity.mPromotionSpecials[1] = ModificatorType::GamerMod;      // gained at hiring (level 2)
  p.mIdentity.mPromotionSpecials[2] = ModificatorType::SuperBrainMod;  // gained from 2 to 3
  CrewMember& m = world.hire(p);
  EXPECT_TRUE(m.hasModificator(ModificatorType::GamerMod));
  EXPECT_FALSE(m.hasModificator(ModificatorType::SuperBrainMod));
  // Four needs are active before the promotion; the special gained on promotion adds a fifth.
  EXPECT_EQ(m.needSystem().activeNeedCount(), 4);
  Heard<std::int32_t, PlayerCrewMember*> promoted(world.player->mCrewMemberPromotedSignal);

  const float oldLevelWage = m.levelWage();
  const float skill = m.skill(1).mLevel;
  // Morale is lowered first so the test can show that promotion raises it to 1.
  m.setMorale(0.7f);
  // Promotes by raising skill 1 by 0.2. getWage keeps the old level's wage while levelWage moves
  // to the new level.
  ASSERT_TRUE(m.levelUp(1));
  EXPECT_EQ(m.level(), 3);
  EXPECT_EQ(m.getWage(), oldLevelWage) << "the daily wage is the one of the level just left";
  EXPECT_GT(m.levelWage(), oldLevelWage);
  EXPECT_NEAR(m.skill(1).mLevel, skill + 0.2f, 1e-6f);
  EXPECT_EQ(m.morale(), 1.0f);
  EXPECT_TRUE(m.hasModificator(ModificatorType::SuperBrainMod));
  EXPECT_EQ(m.needSystem().activeNeedCount(), 5);
  EXPECT_EQ(promoted.seen.size(), 1u);
}

TEST_F(CrewMemberTest, PromotionStopsAtTheTopLevelAndSkillsAtOne) {
  CrewMember& m = hire(9, 9, Cook, Clean, Pilot);
  // Picks skill 0 if it is already full, otherwise skill 1; the next assertion requires the picked
  // skill to be at 1.
  const int full = m.skill(0).mLevel >= 1.0f ? 0 : 1;
  ASSERT_GE(m.skill(full).mLevel, 1.0f - 1e-6f);  // nine points spread over three skills fill one
  // Promotion still succeeds on a full skill, which stays clamped at 1, and takes the member to
  // level 10.
  ASSERT_TRUE(m.levelUp(full));
  EXPECT_LE(m.skill(full).mLevel, 1.0f);
  // Attached after the last successful promotion, so it must stay empty while the refused
  // level-ups at the top are tried.
  Heard<std::int32_t, PlayerCrewMember*> promoted(world.player->mCrewMemberPromotedSignal);
  EXPECT_FALSE(m.levelUp(2));
  EXPECT_FALSE(m.levelUp(3));
  float value = 0.0f;
  EXPECT_TRUE(m.findSkillValue(Clean, value));
  EXPECT_EQ(value, m.skill(1).mLevel);
  // Fails for a skill that is not one of the member's three.
  EXPECT_FALSE(m.findSkillValue(TempSkills::HackingSkill, value));
  EXPECT_EQ(m.level(), 10);
  EXPECT_TRUE(promoted.seen.empty());
}

// Each case moves the member to its starting state before the signals are watched, so only the
// second transition is counted. Becoming sick sets NeedForTreatment to 1, starts the nine crew
// effects and signals once. Returning from sick to normal sets NeedForTreatment to 0, stops the
// effects and signals recovery. Elation starts the effects and leaves treatment alone. Sick to
// strike stops the effects without a recovery signal. Re-entering the same state keeps the effects
// and signals nothing.
TEST_F(CrewMemberTest, CrewStates) {
  struct Case {
    const char* name;
    std::uint32_t from;
    std::uint32_t to;
    std::size_t effects;  // crew need effects acting afterwards
    float treatment;      // NeedForTreatment afterwards, from 0.5
    int sick, recovered, elated;
  };
  const Case cases[] = {
      {"sick", CrewState::Normal, CrewState::Sick, 9, 1.0f, 1, 0, 0},
      {"recovered", CrewState::Sick, CrewState::Normal, 0, 0.0f, 0, 1, 0},
      {"strike", CrewState::Sick, CrewState::OnStrike, 0, 0.5f, 0, 0, 0},
      {"elated", CrewState::Normal, CrewState::OnFire, 9, 0.5f, 0, 0, 1},
      {"calm again", CrewState::OnFire, CrewState::Normal, 0, 0.5f, 0, 0, 0},
      {"unknown state", CrewState::Normal, 7, 0, 0.5f, 0, 0, 0},
      {"same state", CrewState::Sick, CrewState::Sick, 9, 0.5f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CrewMember& m = hire(3, 40);
    m.setCrewState(c.from);
    // Treatment is reset to 0.5 after the first transition, so each case's expected value shows
    // only what the second transition did.
    m.needSystem().findNeed(TempNeeds::NeedForTreatment)->mValue = 0.5f;
    world.events.clear();
    Heard<CrewMember*> sick(CrewMember::BecameSickSignal);
    Heard<CrewMember*> recovered(CrewMember::RecoveredSignal);
    m.setCrewState(c.to);
    // Values above Dead are refused and the state stays at its start, as in the case that uses 7.
    const std::uint32_t expected = c.to > CrewState::Dead ? c.from : c.to;
    EXPECT_EQ(m.getCrewState(), expected) << c.name;
    EXPECT_EQ(crewEffectsActive(m), c.effects) << c.name;
    EXPECT_NEAR(m.needSystem().findNeed(TempNeeds::NeedForTreatment)->mValue, c.treatment, 1e-6f) << c.name;
    EXPECT_EQ(static_cast<int>(sick.seen.size()), c.sick) << c.name;
    EXPECT_EQ(static_cast<int>(recovered.seen.size()), c.recovered) << c.name;
    // Only the elated case expects exactly one event equal to 2 in world.events.
    EXPECT_EQ(static_cast<int>(std::count(world.events.begin(), world.events.end(), 2)), c.elated) << c.name;
    world.player->fireCrewMemberInSlot(0);
  }
}

TEST_F(CrewMemberTest, SicknessAndElationSetTheirRatesAndRecoveryTimes) {
  CrewMember& m = hire(3, 41);
  // Sickness draws a recovery time in [2, 4) days and sets a per-need rate change listed in rates.
  m.setCrewState(CrewState::Sick);
  EXPECT_GE(m.recoveryTime(), 2.0f);
  EXPECT_LT(m.recoveryTime(), 4.0f);
  const float rates[10] = {0.7f, -0.15f, 0.7f, 0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, 0.5f};
  for (int id = 0; id < 10; ++id) EXPECT_EQ(m.crewNeedEffect(id).mRateChange, rates[id]) << id;
  // A first-aid treatment shortens the sickness by two days.
  const float left = m.recoveryTime();
  CharacterActivity aid;
  aid.mActivityId = TempActivities::GetHealing_FirstAid;
  // Setting first aid as the current activity is what takes two days off, clamped at zero. The
  // activity is cleared before the state changes again.
  m.needSystem().setCurrentActivity(&aid);
  EXPECT_EQ(m.recoveryTime(), std::max(0.0f, left - 2.0f));
  m.needSystem().setCurrentActivity(nullptr);
  // Passes through Normal before OnFire, so elation starts from a healthy member.
  m.setCrewState(CrewState::Normal);
  m.setCrewState(CrewState::OnFire);
  // Elation lasts [1, 3) days, and every need rate change becomes -0.4.
  EXPECT_GE(m.recoveryTime(), 1.0f);
  EXPECT_LT(m.recoveryTime(), 3.0f);
  for (int id = 0; id < 10; ++id) EXPECT_EQ(m.crewNeedEffect(id).mRateChange, -0.4f) << id;
  // The recovery time runs out tick by tick.
  const int ticks = static_cast<int>(std::ceil(m.recoveryTime() * 144.0f)) + 1;
  for (int i = 0; i < ticks; ++i) m.evaluateCrewState();
  EXPECT_EQ(m.getCrewState(), CrewState::Normal);
}

TEST_F(CrewMemberTest, StrikesStartBelowAQuarterEndAboveAHalfAndEndInQuittingAfterAWeek) {
  struct Case {
    std::uint32_t state;
    float morale;
    std::uint32_t after;
  };
  // A strike starts only below 0.25 (0.25 itself stays normal) and ends only above 0.5 (0.5 itself
  // keeps striking).
  const Case cases[] = {
      {CrewState::Normal, 0.25f, CrewState::Normal},     {CrewState::Normal, 0.2499f, CrewState::OnStrike},
      {CrewState::OnStrike, 0.5f, CrewState::OnStrike}, {CrewState::OnStrike, 0.5001f, CrewState::Normal},
  };
  for (const Case& c : cases) {
    CrewMember& m = hire(3, 42);
    m.setCrewState(c.state);
    m.setMorale(c.morale);
    m.evaluateCrewState();
    EXPECT_EQ(m.getCrewState(), c.after) << c.state << " at " << c.morale;
    world.player->fireCrewMemberInSlot(0);
  }
  CrewMember& m = hire(3, 43);
  m.setCrewState(CrewState::OnStrike);
  m.setMorale(0.1f);
  int ticks = 0;
  // The 2000-tick cap makes a strike that never ends fail the test instead of hanging it.
  while (m.isEmployed() && ticks < 2000) {
    m.evaluateCrewState();
    ++ticks;
  }
  // Seven days at 144 ticks a day is 1008 ticks, with one tick of slack. Leaving also raises
  // exactly one popup notification.
  EXPECT_NEAR(ticks, 7 * 144, 1) << "the player lets the striker go after seven days";
  EXPECT_EQ(world.popups.getNotifications().size(), 1u);
}

TEST_F(CrewMemberTest, MoraleLevels) {
  CrewMember& m = hire(3, 44);
  // With its own effects removed, each updateMorale keeps the morale that was just set, so only
  // the thresholds are tested.
  quietMorale(m);
  struct Case {
    float morale;
    MoraleState::Enum level;
  };
  // The bounds are High from 0.8 up, Low at 0.2 and Bad below 0.2, with Average at 0.4 and just
  // under 0.8.
  for (const Case& c : {Case{0.8f, MoraleState::High}, Case{0.7999f, MoraleState::Average}, Case{0.4f, MoraleState::Average},
                        Case{0.2f, MoraleState::Low}, Case{0.1999f, MoraleState::Bad}, Case{1.0f, MoraleState::High}}) {
    m.setMorale(c.morale);
    m.updateMorale();
    EXPECT_EQ(m.moraleLevel(), c.level) << c.morale;
  }
  // A ship-wide modifier reaches the crew and moves the morale by its daily value.
  MoodModifier party{2.88f, 1.0f, "party"};
  world.player->addModificator(&party);
  m.setMorale(0.5f);
  m.updateMorale();
  EXPECT_NEAR(m.morale(), 0.52f, 1e-5f);
  EXPECT_EQ(m.getMoraleTendency(), 1);
}

TEST_F(CrewMemberTest, AnUrgentNeedPullsACrewMemberOffItsTask) {
  CrewMember& cook = hire(4, 45, Cook, Clean, Pilot);
  // A tenth of a day is enough for a member skilled in cooking to take the kitchen's cooking task.
  world.run(0.1);
  ASSERT_NE(cook.currentTask(), nullptr);
  Task* task = cook.currentTask();
  ASSERT_EQ(task->mTaskType, TempTask::CookingTask);
  Need* food = cook.needSystem().findNeed(TempNeeds::NeedForFood);
  food->mValue = 0.95f;
  cook.update(world.clock.getGameTime());
  EXPECT_EQ(cook.currentTask(), nullptr);
  EXPECT_EQ(task->state(), TaskState::ToDo);
  EXPECT_EQ(cook.needSystem().servedNeed(), food);
  ASSERT_NE(cook.needSystem().targetActivity(), nullptr);
  EXPECT_LT(cook.needSystem().targetActivity()->mNeedEffects.front().ratePerDay(), 0.0f);
}

TEST_F(CrewMemberTest, ARoomTakenOutUnderACrewMemberOnItsWayLeavesItNothingToWalkTo) {
  CrewMember& cook = hire(4, 45, Cook, Clean, Pilot);
  Room* kitchen = nullptr;
  for (const auto& room : world.ship.interior().rooms())
    if (room->mKind == Kind::Kitchen) kitchen = room.get();
  Task* task = taskOf(*kitchen, TempTask::CookingTask);
  // The task is assigned by hand and the walk started directly, so the room is removed while the
  // member is in the Walking approach state.
  cook.setCurrentTask(task);
  cook.walkToTargetActivity();
  ASSERT_EQ(cook.needSystem().targetActivity(), task->mActivity.get());
  ASSERT_EQ(cook.needSystem().approachState(), ActivityState::Walking);
  world.ship.interior().removeRoom(kitchen);
  EXPECT_EQ(cook.currentTask(), nullptr);
  EXPECT_EQ(cook.needSystem().targetActivity(), nullptr);
  world.run(0.2);  // the crew member chooses anew
}

TEST_F(CrewMemberTest, TheMostUrgentFreeTaskIsPickedAndTiesKeepTheFirst) {
  // The second kitchen provides a second cooking task, so two tasks can be compared.
  world.place(Kind::Kitchen);
  CrewMember& cook = hire(4, 46, Cook, Clean, Pilot);
  const auto& tasks = world.ship.interior().mFlightTasks.getTasks(TempTask::CookingTask);
  ASSERT_EQ(tasks.size(), 2u);
  struct Case {
    float first, second;
    int picked;  // -1 none
  };
  // The cases show equal urgency keeps the first task, a higher second wins, zero urgency on both
  // picks nothing and fails, and a zero next to 0.3 loses.
  for (const Case& c : {Case{0.5f, 0.5f, 0}, Case{0.5f, 0.6f, 1}, Case{0.0f, 0.0f, -1}, Case{0.3f, 0.0f, 0}}) {
    cook.setCurrentTask(nullptr);
    for (Task* t : tasks) t->setState(TaskState::ToDo);
    tasks[0]->mUrgency = c.first;
    tasks[1]->mUrgency = c.second;
    const BTStatus::Enum result = cook.pickBestTask();
    EXPECT_EQ(result, c.picked < 0 ? BTStatus::Failure : BTStatus::Success) << c.first << " " << c.second;
    EXPECT_EQ(cook.currentTask(), c.picked < 0 ? nullptr : tasks[static_cast<std::size_t>(c.picked)]);
    if (c.picked >= 0) { EXPECT_EQ(tasks[static_cast<std::size_t>(c.picked)]->state(), TaskState::Reserved); }
  }
}

TEST_F(CrewMemberTest, ShiftsSetWorkAndLeisureAndAnElatedCrewMemberWorksThroughLeisure) {
  CrewMember& m = hire(3, 47, Cook, Clean, Pilot);
  // In space flight the plan has four shifts: cooking in the first two, and NoId, meaning leisure,
  // in the last two.
  ASSERT_EQ(m.taskPlan(TaskEnvironments::SpaceFlight).mTaskTypes,
            (std::vector<std::uint32_t>{TempTask::CookingTask, TempTask::CookingTask, NoId, NoId}));
  m.shiftChanged(2);
  EXPECT_EQ(m.workState(), WorkState::LeisureTime);
  EXPECT_EQ(m.taskTypeOfShift(), static_cast<std::uint32_t>(NoId));
  EXPECT_EQ(m.mayWork(), BTStatus::Failure);
  // An elated member takes the cooking task type even in a leisure shift, so mayWork succeeds.
  m.setCrewState(CrewState::OnFire);
  EXPECT_EQ(m.taskTypeOfShift(), static_cast<std::uint32_t>(TempTask::CookingTask));
  EXPECT_EQ(m.mayWork(), BTStatus::Success);
  m.setCrewState(CrewState::Normal);
  m.shiftChanged(1);
  EXPECT_EQ(m.workState(), WorkState::WorkingTime);
  // Socialising keeps its state through a shift change.
  m.setWorkState(WorkState::Socializing);
  m.shiftChanged(3);
  EXPECT_EQ(m.workState(), WorkState::Socializing);
  EXPECT_EQ(m.currentShift(), 3u);
}

TEST_F(CrewMemberTest, AnIdleCrewMemberFindsAFreeSpotOrGivesUp) {
  CrewMember& m = hire(3, 48);
  ShipInterior& interior = world.ship.interior();
  // Success reserves a standing spot and targets the idle activity at its grid cell. That cell has
  // flags set and is the last entry of standingSpots.
  ASSERT_EQ(m.goToRandomSpot(), BTStatus::Success);
  ASSERT_TRUE(m.standingSpotReserved());
  const CharacterActivity* idle = m.idleActivity();
  EXPECT_EQ(m.needSystem().targetActivity(), idle);
  const auto spot = std::make_pair(static_cast<std::int32_t>(idle->mGridPosition[0]),
                                   static_cast<std::int32_t>(idle->mGridPosition[1]));
  EXPECT_NE(interior.cell(spot.first, spot.second).mFlags, 0);
  EXPECT_EQ(interior.standingSpots().back(), spot);

  // Every standing cell taken: the search ends instead of spinning.
  for (int row = 0; row < interior.rows(); ++row)
    for (int column = 0; column < interior.columns(); ++column)
      if (interior.cell(column, row).mFlags != 0) interior.reserveStandingSpot(column, row);
  EXPECT_EQ(m.goToRandomSpot(), BTStatus::Failure);
  EXPECT_FALSE(m.standingSpotReserved());
}

// ---------------------------------------------------------------------------------------------
// Loading

class CrewLoadTest : public CrewMemberTest {
protected:
  // Saves a level-4 member and fires it, so each test starts from an independent record.
  OrvantaPB::CrewMember saved() {
    CrewMember& m = hire(4, 60, Cook, Clean, Pilot);
    OrvantaPB::CrewMember record;
    m.save(record);
    world.player->fireCrewMemberInSlot(0);
    return record;
  }
  // Always loads into world.crew[7], so later loads overwrite the same object and earlier
  // references see the newest load. The context must be set before load.
  CrewMember& load(const OrvantaPB::CrewMember& record, std::uint32_t version) {
    CrewMember& m = *world.crew[7];
    m.setContext(world.player->context());
    m.load(record, version);
    return m;
  }
};

TEST_F(CrewLoadTest, ARoundTripKeepsTheCrewMember) {
  CrewMember& m = hire(4, 61, Cook, Clean, Pilot);
  world.run(0.4);
  m.setMorale(0.66f);
  m.setCrewState(CrewState::Sick);
  OrvantaPB::CrewMember record;
  m.save(record);
  CrewMember& copy = load(record, 20);
  EXPECT_EQ(copy.getName(), m.getName());
  EXPECT_EQ(copy.level(), m.level());
  EXPECT_EQ(copy.experience(), m.experience());
  EXPECT_EQ(copy.morale(), m.morale());
  EXPECT_EQ(copy.getCrewState(), CrewState::Sick);
  EXPECT_EQ(copy.recoveryTime(), m.recoveryTime()) << "a sick crew member keeps its saved recovery time";
  EXPECT_EQ(crewEffectsActive(copy), 9u);
  EXPECT_EQ(copy.getWage(), m.getWage());
  EXPECT_EQ(copy.workState(), m.workState());
  for (int e = 0; e < 3; ++e) EXPECT_EQ(copy.taskPlan(e).mTaskTypes, m.taskPlan(e).mTaskTypes);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.skill(i).mSkillId, m.skill(i).mSkillId);
    EXPECT_EQ(copy.skill(i).mLevel, m.skill(i).mLevel);
  }
  for (int i = 0; i < NeedSystem::MaxNeeds; ++i)
    EXPECT_EQ(copy.needSystem().need(i)->mValue, m.needSystem().need(i)->mValue);
  EXPECT_NEAR(copy.movement().mPath.mPosition[0], m.movement().mPath.mPosition[0], 1e-4f);
  // Equal next draws show that the random generator's state survives the round trip.
  EXPECT_EQ(copy.random().nextUInt(), m.random().nextUInt());
}

TEST_F(CrewLoadTest, LoadCases) {
  struct Case {
    const char* name;
    std::uint32_t version;
    void (*edit)(OrvantaPB::CrewMember&);
    std::int32_t level;
    float skills[3];
    std::int32_t skillCount;
  };
  auto skills = [](OrvantaPB::CrewMember& r, float a, float b, float c) {
    r.mutable_skills(0)->set_value(a);
    r.mutable_skills(1)->set_value(b);
    r.mutable_skills(2)->set_value(c);
  };
  // The table's lambdas capture nothing so they can become function pointers; a static local can
  // be called from them without a capture.
  static decltype(skills) setSkills = skills;
  // The expected skills show that at level 4 the total 1 + 1 + 0.6 is cut to 1, 1, 0, and values
  // round up (0.5 to 0.6, 0.1 to 0.2). Version 6 takes level 6 from skills 0.6, 0.4, 0.2, a level
  // of 4e9 becomes 10 and level 0 becomes 1. skillCount counts the nonzero skills.
  const Case cases[] = {
      {"ten points at most", 20, [](OrvantaPB::CrewMember& r) { setSkills(r, 1.0f, 1.0f, 0.6f); }, 4, {1.0f, 1.0f, 0.0f}, 2},
      {"values round up to points", 20, [](OrvantaPB::CrewMember& r) { setSkills(r, 0.5f, 0.1f, 0.0f); }, 4,
       {0.6f, 0.2f, 0.0f}, 2},
      {"old save takes the level from the skills", 6,
       [](OrvantaPB::CrewMember& r) { setSkills(r, 0.6f, 0.4f, 0.2f); }, 6, {0.6f, 0.4f, 0.2f}, 3},
      {"a huge level is the top level", 20,
       [](OrvantaPB::CrewMember& r) {
         r.set_level(4000000000u);
         setSkills(r, 0.2f, 0.2f, 0.2f);
       },
       10, {0.2f, 0.2f, 0.2f}, 3},
      {"level zero is level one", 20,
       [](OrvantaPB::CrewMember& r) {
         r.set_level(0);
         setSkills(r, 0.2f, 0.0f, 0.0f);
       },
       1, {0.2f, 0.0f, 0.0f}, 1},
  };
  const OrvantaPB::CrewMember base = saved();
  for (const Case& c : cases) {
    OrvantaPB::CrewMember record = base;
    c.edit(record);
    CrewMember& m = load(record, c.version);
    EXPECT_EQ(m.level(), c.level) << c.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.skill(i).mLevel, c.skills[i], 1e-6f) << c.name << " skill " << i;
    EXPECT_EQ(m.skillCount(), c.skillCount) << c.name;
    // For example, level 6 gives 5·36 = 180 experience.
    EXPECT_EQ(m.currentLevelExperience(), 5.0f * static_cast<float>(c.level * c.level)) << c.name;
  }
}

TEST_F(CrewLoadTest, RecordValuesOutsideTheirTablesCountAsNone) {
  OrvantaPB::CrewMember record = saved();
  // Skill id 42, unique index 77, crew state 9 and work state 12 are all out of range, and each
  // falls back to NoId, invalid, Normal or WorkingTime.
  record.mutable_skills(1)->set_skill_id(42);
  record.set_unique_crew_member(77);
  record.set_crew_state(9);
  record.set_work_state(12);
  CrewMember& m = load(record, 20);
  EXPECT_EQ(m.skill(1).mSkillId, static_cast<std::uint32_t>(NoId));
  EXPECT_EQ(m.identity().mUniqueIndex, static_cast<std::uint32_t>(UniqueCrewMember::InvalidUniqueCrewMember));
  EXPECT_EQ(m.getCrewState(), CrewState::Normal);
  EXPECT_EQ(m.workState(), WorkState::WorkingTime);
}

TEST_F(CrewLoadTest, DerivedValuesAreRecomputedAndUniqueCrewGetANewIdEachLoad) {
  OrvantaPB::CrewMember record = saved();
  // The saved wage and cost are ignored and recomputed from the level, so the level wage is above
  // the 20 floor and the price is above the saved 2.
  record.set_promotion_wage(1.0f);
  record.set_promotion_cost(2.0f);
  record.clear_experience();
  CrewMember& m = load(record, 20);
  EXPECT_GT(m.levelWage(), 20.0f);
  EXPECT_GT(m.price(), 2.0f);
  // Without a stored experience, level 4 starts at 5·4² = 80.
  EXPECT_EQ(m.experience(), 5.0f * 16.0f);
  OrvantaPB::CrewMember withExperience = saved();
  withExperience.set_experience(33.0f);
  // Versions before 12 ignore the stored 33 and use 80; version 12 keeps it.
  EXPECT_EQ(load(withExperience, 11).experience(), 80.0f) << "saves before version 12 start at the level's experience";
  EXPECT_EQ(load(withExperience, 12).experience(), 33.0f);

  record.set_unique_crew_member(UniqueCrewMember::BrakkaThuul);
  const std::string name = world.catalogues.data.tasks.uniqueProfile(UniqueCrewMember::BrakkaThuul).mIdentity.mName;
  // A unique member takes its name from the catalogue. Its character id is drawn fresh on each
  // load, and the second load leaves world.characterIds at that id. m is the same crew[7] object,
  // so it shows the loaded name.
  const std::uint32_t first = load(record, 20).identity().mCharacterId;
  EXPECT_EQ(m.getName(), name);
  const std::uint32_t second = load(record, 20).identity().mCharacterId;
  EXPECT_NE(first, second);
  EXPECT_EQ(second, world.characterIds);
}

}  // namespace
