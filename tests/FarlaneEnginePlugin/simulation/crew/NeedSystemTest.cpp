/*
 * Tests NeedSystem for a passenger that does not walk, with the nine personal needs and activities
 * of a generated profile, in a TaskEnvironment the tests fill with activities. It covers how
 * `update` raises needs and applies the current activity's effects, how a need and its place are
 * chosen (`findNeedAndActivity`, `updateBestActivity`, the space-station search), the stable order
 * of `sortNeeds`, and the removal of an activity from the environment. Save and load are checked
 * both as a round trip and across record shapes and older versions.
 */
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/CrewBehaviourLeaves.h"

#include "CrewDataFixture.h"
#include "orvanta.pb.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/Character.h"
#include "simulation/crew/Need.h"
#include "simulation/ships/ShipTaskRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace Quill::FarlaneBase;
using Quill::QuillBase::BTStatus;

namespace {

// A character that does not walk, with the nine personal needs and activities, in an
// environment of activities the test adds.
class NeedSystemTest : public ::testing::Test {
protected:
  // The activities and tasks catalogues are filled before `setUp`, which takes the personal needs
  // and activities from them.
  NeedSystemTest() {
    data.activities.fill(data.services(), Need::Creators(), creators.creators());
    data.tasks.fill(data.services(), data.activities);
    setUp(needs, 7);
  }

  // Each setup makes all defined needs active and points at the shared environment, so activities
  // added later are visible. The seed drives the random choices between equal places.
  void setUp(NeedSystem& system, std::uint32_t seed) {
    CharacterProfile profile;
    TaskCatalogue::addPersonalNeedsAndActivities(profile, data.activities);
    TaskOwnerContext context;
    context.mCharacter = &character;
    system.setup(seed, context, profile.mNeeds, CharacterProfile::NeedEntryCount, profile.mPersonalActivities);
    system.setActiveNeedCount(system.definedNeedCount());
    system.setEnvironment(&environment);
  }
  // The vector of unique pointers keeps each activity at a fixed address while the environment
  // holds raw pointers to it.
  CharacterActivity& add(std::int32_t activityId) {
    auto& activity = activities.emplace_back(std::make_unique<CharacterActivity>());
    activity->initFromDefinition(data.activities.activity(activityId));
    environment.addActivity(activity.get());
    return *activity;
  }
  // `updateLevel` follows each write, because choices read the level, not the raw value.
  void set(std::uint32_t needId, float value) {
    Need* need = needs.findNeed(needId);
    need->mValue = value;
    need->updateLevel();
  }
  float value(std::uint32_t needId) const { return needs.findNeed(needId)->mValue; }

  CrewTest::CrewData data;
  CharacterActivityCreators creators;
  Character character{Character::Kind::Passenger};
  TaskEnvironment environment;
  std::vector<std::unique_ptr<CharacterActivity>> activities;
  NeedSystem needs{&character};
};

using Quill::FarlaneBase::CrewTickDays;

TEST_F(NeedSystemTest, OnlyActiveNeedsRiseByTheirRateAndAnActivityLowersItsNeed) {
  needs.setActiveNeedCount(4);
  // 144 ticks should raise each of the first four needs by one rate's worth, clamped to [0, 1].
  // Needs past the active count stay at 0.
  for (int i = 0; i < 144; ++i) needs.update(CrewTickDays);
  for (int i = 0; i < needs.definedNeedCount(); ++i) {
    const Need& need = *needs.need(i);
    const float expected = i < 4 ? std::clamp(need.mDefinition.mRate, 0.0f, 1.0f) : 0.0f;
    EXPECT_NEAR(need.mValue, expected, 1e-4f) << "need " << need.needId();
  }
  // Sleeping lowers sleep (and health, already at 0) while food keeps rising.
  CharacterActivity& bed = add(TempActivities::Sleep_Bed);
  const float sleep = value(TempNeeds::NeedForSleep);
  const float food = value(TempNeeds::NeedForFood);
  needs.setCurrentActivity(&bed);
  for (int i = 0; i < 10; ++i) needs.update(CrewTickDays);
  EXPECT_LT(value(TempNeeds::NeedForSleep), sleep);
  EXPECT_GT(value(TempNeeds::NeedForFood), food);
  // The bed carries two effects, sleep and health, and clearing the activity must drop both.
  EXPECT_EQ(needs.activeEffects().size(), 2u);
  needs.setCurrentActivity(nullptr);
  EXPECT_TRUE(needs.activeEffects().empty());
}

TEST_F(NeedSystemTest, AnEffectActsOnceAndOnlyOnNeedsTheCharacterHas) {
  NeedEffect sitting{TempNeeds::NeedForSitting, 1.0f, 1.0f};  // no personal need of this kind
  NeedEffect toilet{TempNeeds::NeedForToilet, 1.0f, 1.0f};
  needs.addCrewMemberNeedEffect(&sitting);
  needs.addCrewMemberNeedEffect(&toilet);
  // Adding the same effect a second time must not double it. The sitting effect is ignored because
  // the character has no such need.
  needs.addCrewMemberNeedEffect(&toilet);
  ASSERT_EQ(needs.activeEffects().size(), 1u);
  EXPECT_EQ(needs.activeEffects()[0].mEffect, &toilet);
  needs.removeCrewMemberNeedEffect(&toilet);
  EXPECT_TRUE(needs.activeEffects().empty());
}

TEST_F(NeedSystemTest, ANeedIsServedOnlyWhenTheActivityDoesNotOverdoIt) {
  // A snack of an eighth of a day that lowers food by 4 a day.
  CharacterActivity& snack = add(TempActivities::Eat_SnackBay);
  // Over an eighth of a day at -4 a day, the snack would lower food by 0.5. Food at 0.1 is not
  // served and food at 0.2 is.
  snack.mDuration = 0.125f;
  snack.mNeedEffects = {NeedEffect{TempNeeds::NeedForFood, -4.0f, 1.0f}};
  struct Case {
    float food;
    bool served;
  };
  for (const Case& c : {Case{0.1f, false}, Case{0.2f, true}}) {
    set(TempNeeds::NeedForFood, c.food);
    // Sorting first matters, because the choice walks the sorted needs.
    needs.sortNeeds();
    Need* need = nullptr;
    CharacterActivity* activity = nullptr;
    EXPECT_EQ(needs.findNeedAndActivity(need, activity, true), c.served) << c.food;
    if (c.served) {
      EXPECT_EQ(activity, &snack);
      EXPECT_EQ(need->needId(), static_cast<std::uint32_t>(TempNeeds::NeedForFood));
    }
  }
  // Only needs at their critical threshold count as urgent.
  Need* need = nullptr;
  CharacterActivity* activity = nullptr;
  // With `false` only urgent needs count, and food at 0.2 is below its critical threshold.
  EXPECT_FALSE(needs.findNeedAndActivity(need, activity, false));
  set(TempNeeds::NeedForFood, needs.findNeed(TempNeeds::NeedForFood)->mCriticalThreshold);
  EXPECT_TRUE(needs.findNeedAndActivity(need, activity, false));
}

TEST_F(NeedSystemTest, EqualPlacesAreDrawnReproduciblyAndTheTargetWinsATie) {
  CharacterActivity& first = add(TempActivities::Eat_SnackBay);
  CharacterActivity& second = add(TempActivities::Eat_SnackBay);
  std::set<const CharacterActivity*> chosen;
  // Two systems with the same seed must draw the same place, and the 16 seeds between them must
  // reach both places.
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    NeedSystem a{&character};
    NeedSystem b{&character};
    setUp(a, seed);
    setUp(b, seed);
    CharacterActivity* pick = a.updateBestActivity(TempNeeds::NeedForFood);
    EXPECT_EQ(pick, b.updateBestActivity(TempNeeds::NeedForFood)) << seed;
    chosen.insert(pick);
  }
  EXPECT_EQ(chosen, (std::set<const CharacterActivity*>{&first, &second}));

  needs.setTargetActivity(&second);
  // A current target always wins among equal places, because its utility is 0.0004 higher.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(needs.updateBestActivity(TempNeeds::NeedForFood), &second);
  EXPECT_NEAR(needs.getActivityUtility(&second, TempNeeds::NeedForFood, 0.0f) -
                  needs.getActivityUtility(&first, TempNeeds::NeedForFood, 0.0f),
              0.0004f, 1e-6f);
}

TEST_F(NeedSystemTest, AtAStationASmallNeedStartsARandomPlaceAtOnceAmongTheFirstSeventy) {
  // 80 equal places, of which only the first 70 may ever be chosen.
  for (int i = 0; i < 80; ++i) add(TempActivities::Eat_SnackBay);
  set(TempNeeds::NeedForFood, 0.05f);  // no need yet
  // Food at 0.05 has no level, so the station search fails.
  EXPECT_EQ(needs.findCurrentNeedAndActivityForSpaceStation(), BTStatus::Failure);

  set(TempNeeds::NeedForFood, 0.2f);
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    NeedSystem station{&character};
    setUp(station, seed);
    station.findNeed(TempNeeds::NeedForFood)->mValue = 0.2f;
    station.findNeed(TempNeeds::NeedForFood)->updateLevel();
    ASSERT_EQ(station.findCurrentNeedAndActivityForSpaceStation(), BTStatus::Success);
    EXPECT_EQ(station.currentActivity(), station.targetActivity());
    EXPECT_EQ(station.servedNeed()->needId(), static_cast<std::uint32_t>(TempNeeds::NeedForFood));
    const auto it = std::find_if(activities.begin(), activities.end(),
                                 [&](const auto& a) { return a.get() == station.currentActivity(); });
    EXPECT_LT(it - activities.begin(), 70) << seed;
  }
}

TEST_F(NeedSystemTest, TheSortedNeedsAreAStableOrderOfTheLastOneHighestFirst) {
  // Few distinct values, so that ties are common; each round starts from the order the round
  // before left, which equal values must keep.
  std::mt19937 random(5);
  // The values are 0, 0.25, 0.5, 0.75 or 1, so ties are common.
  std::uniform_int_distribution<int> pick(0, 4);
  const int count = needs.definedNeedCount();
  ASSERT_GT(count, 2);
  for (int round = 0; round < 400; ++round) {
    std::vector<Need*> expected;
    for (int i = 0; i < count; ++i) expected.push_back(needs.sortedNeed(i));
    for (int i = 0; i < count; ++i) needs.need(i)->mValue = 0.25f * static_cast<float>(pick(random));
    // Every seventh round keeps strictly falling values in the previous order, so the sort must
    // leave it unchanged.
    if (round % 7 == 0)  // the order of the round before, unchanged
      for (int i = 0; i < count; ++i) expected[static_cast<std::size_t>(i)]->mValue = 1.0f - 0.1f * static_cast<float>(i);
    // `std::stable_sort` from the previous order is the reference: highest first, and ties keep
    // their earlier places.
    std::stable_sort(expected.begin(), expected.end(), [](const Need* a, const Need* b) { return a->mValue > b->mValue; });
    needs.sortNeeds();
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(needs.sortedNeed(i), expected[static_cast<std::size_t>(i)]) << "round " << round << ", place " << i;
  }
}

TEST_F(NeedSystemTest, SaveAndLoadRoundTrip) {
  set(TempNeeds::NeedForFood, 0.42f);
  // A rate multiplier that is not the default shows whether it survives the round trip.
  needs.findNeed(TempNeeds::NeedForToilet)->mRateMultiplier = 1.5f;
  needs.setServedNeed(needs.findNeed(TempNeeds::NeedForFood));
  needs.setApproachState(ActivityState::Waiting);
  needs.mServedNeedCritical = true;
  OrvantaPB::NeedSystem record;
  needs.save(record);
  ASSERT_EQ(record.needs_size(), 9);

  NeedSystem loaded{&character};
  setUp(loaded, 99);
  loaded.load(record, 20, data.activities);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(loaded.need(i)->needId(), needs.need(i)->needId());
    EXPECT_EQ(loaded.need(i)->mValue, needs.need(i)->mValue);
    EXPECT_EQ(loaded.need(i)->mRateMultiplier, needs.need(i)->mRateMultiplier);
  }
  EXPECT_EQ(loaded.servedNeed()->needId(), static_cast<std::uint32_t>(TempNeeds::NeedForFood));
  EXPECT_EQ(loaded.approachState(), ActivityState::Waiting);
  EXPECT_TRUE(loaded.mServedNeedCritical);
  // Loading sorts the needs, so food at 0.42 comes first.
  EXPECT_EQ(loaded.sortedNeed(0)->needId(), static_cast<std::uint32_t>(TempNeeds::NeedForFood));
}

TEST_F(NeedSystemTest, LoadCases) {
  // Values start at 0.1 and rise by 0.05 per saved need. `served` is an index into the saved list,
  // not a need id.
  auto record = [](std::initializer_list<std::uint32_t> ids, std::uint32_t served) {
    OrvantaPB::NeedSystem r;
    float v = 0.1f;
    for (std::uint32_t id : ids) {
      OrvantaPB::Need* n = r.add_needs();
      n->set_need_id(id);
      n->set_value(v);
      n->set_rate_factor(1.0f);
      v += 0.05f;
    }
    r.set_activity_state(0);
    r.set_urgent_need_index(served);
    r.set_target_changed(false);
    r.set_urgent_need_satisfied(false);
    r.set_activity_flag(false);
    return r;
  };
  // Lists the need id in each of the MaxNeeds slots, with -1 for an empty slot.
  auto ids = [](const NeedSystem& s) {
    std::vector<std::int64_t> out;
    for (int i = 0; i < NeedSystem::MaxNeeds; ++i) out.push_back(s.need(i) ? static_cast<std::int64_t>(s.need(i)->needId()) : -1);
    return out;
  };
  struct Case {
    const char* name;
    OrvantaPB::NeedSystem record;
    std::uint32_t version;
    std::vector<std::int64_t> ids;
    std::int64_t served;  // need id, -1 none
  };
  const Case cases[] = {
      // Eight saved needs leave the ninth of the setup in place.
      {"eight", record({0, 2, 1, 3, 7, 5, 6, 4}, 1), 20, {0, 2, 1, 3, 7, 5, 6, 4, 9}, 2},
      {"three", record({1, 2, 3}, 0), 20, {1, 2, 3, -1, -1, -1, -1, -1, -1}, 1},
      // Old saves had one more kind at 7: it is left out and the ids above move down.
      {"old ids", record({0, 7, 8, 10}, 2), 11, {0, 7, 9, -1, -1, -1, -1, -1, -1}, 9},
      // At most nine needs are read; a served index beyond them is none.
      {"ten", record({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 9), 20, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1},
      {"served none", record({0, 1}, NeedSystem::NoNeedIndex), 20, {0, 1, -1, -1, -1, -1, -1, -1, -1}, -1},
  };
  for (const Case& c : cases) {
    NeedSystem loaded{&character};
    setUp(loaded, 3);
    loaded.load(c.record, c.version, data.activities);
    EXPECT_EQ(ids(loaded), c.ids) << c.name;
    const Need* served = loaded.servedNeed();
    EXPECT_EQ(served ? static_cast<std::int64_t>(served->needId()) : -1, c.served) << c.name;
    loaded.update(CrewTickDays);  // holes in the needs are skipped
  }
}

// The character is made a participant and moved into Doing, so the removal has current, target,
// state, effects and queue entry to undo.
TEST_F(NeedSystemTest, ARemovedActivityTakesItsEffectsAndItsQueueAlong) {
  CharacterActivity& bed = add(TempActivities::Sleep_Bed);
  needs.setTargetActivity(&bed);
  bed.addParticipant(&needs);
  needs.setApproachState(ActivityState::Waiting);
  needs.startTargetActivity();
  ASSERT_EQ(needs.currentActivity(), &bed);
  ASSERT_EQ(needs.approachState(), ActivityState::Doing);
  environment.removeActivity(&bed);
  EXPECT_EQ(needs.currentActivity(), nullptr);
  EXPECT_EQ(needs.targetActivity(), nullptr);
  EXPECT_EQ(needs.approachState(), ActivityState::Nothing);
  EXPECT_TRUE(needs.activeEffects().empty());
  EXPECT_FALSE(bed.hasParticipant(&needs));
}

TEST_F(NeedSystemTest, AtAStationTheHighestNeedWithALevelAndAPlaceIsServedWhetherOrNotTheOrderStood) {
  add(TempActivities::Eat_SnackBay);
  add(TempActivities::Sleep_Bed);
  // 99 stands for "no need served".
  constexpr std::uint32_t Food = TempNeeds::NeedForFood, Sleep = TempNeeds::NeedForSleep,
                          Toilet = TempNeeds::NeedForToilet, None = 99;
  struct Values {
    float food, sleep, toilet;
  };
  struct Case {
    const char* what;
    Values sorted;  // when the needs were last sorted
    Values now;     // at the choice
    std::uint32_t served;
  };
  const Case cases[] = {
      {"the highest need has a place", {0.6f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.0f}, Food},
      {"the highest needs with a level have no place", {0.2f, 0.5f, 0.9f}, {0.2f, 0.5f, 0.9f}, Sleep},
      {"the order went stale since the last sort", {0.2f, 0.5f, 0.0f}, {0.6f, 0.5f, 0.0f}, Food},
      {"stale, and the highest has no place", {0.5f, 0.2f, 0.0f}, {0.2f, 0.5f, 0.9f}, Sleep},
      {"no need has a level", {0.5f, 0.2f, 0.9f}, {0.05f, 0.0f, 0.0f}, None},
  };
  for (const Case& c : cases) {
    NeedSystem station{&character};
    setUp(station, 3);
    // Writes the three needs and sets every other need to 0, updating each level so that levels
    // match the values.
    const auto put = [&](const Values& v) {
      for (int i = 0; i < station.definedNeedCount(); ++i) {
        Need* need = station.need(i);
        const std::uint32_t id = need->needId();
        need->mValue = id == Food ? v.food : id == Sleep ? v.sleep : id == Toilet ? v.toilet : 0.0f;
        need->updateLevel();
      }
    };
    // The needs are sorted on one set of values and then changed without sorting again, so the
    // choice meets a stale order.
    put(c.sorted);
    station.sortNeeds();
    put(c.now);
    const BTStatus::Enum result = station.findCurrentNeedAndActivityForSpaceStation();
    if (c.served == None) {
      EXPECT_EQ(result, BTStatus::Failure) << c.what;
      EXPECT_EQ(station.servedNeed(), nullptr) << c.what;
      continue;
    }
    ASSERT_EQ(result, BTStatus::Success) << c.what;
    ASSERT_NE(station.servedNeed(), nullptr) << c.what;
    EXPECT_EQ(station.servedNeed()->needId(), c.served) << c.what;
    // `activities[0]` is the snack bay, serving food, and `activities[1]` is the bed, serving
    // sleep; toilet has no place.
    EXPECT_EQ(station.currentActivity(), activities[c.served == Food ? 0 : 1].get()) << c.what;
  }
}

}  // namespace
