/*
 * Tests CharacterActivity, the queue of need systems that share one activity place, where the
 * first participant leads and later ones wait their turn. The fixture fills an activity from an
 * eating definition and attaches a QueueLog that records the started and finished signals, the
 * leader at the moment each was raised, and every wear report. Tests move the queue with
 * addParticipant, removeParticipant, abort and stop, advance time with update(step, wearFactor,
 * dirtFactor), and check remaining time, handover order and signal order.
 */
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/CrewBehaviourLeaves.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quill::FarlaneBase;
using Quill::QuillBase::Callback;

namespace {

using Quill::FarlaneBase::CrewTickDays;

// Need systems are only compared by address here.
struct Users {
  // Four distinct bytes give four distinct pointers for indices 0 to 3.
  char slots[4] = {};
  NeedSystem* operator[](int i) { return reinterpret_cast<NeedSystem*>(&slots[i]); }
};

// Need effects sit in slots 0 and 2 with slot 1 left empty, so the fill test can check that only
// the two set effects are copied.
ActivityDefinition eatingDefinition() {
  ActivityDefinition d;
  d.mId = TempActivities::Eat_Kitchen;
  d.mName = "Eat";
  d.mNeedEffects[0] = {TempNeeds::NeedForFood, -4.0f};
  d.mNeedEffects[2] = {TempNeeds::NeedForSocialInteraction, -0.5f};  // gaps are skipped
  d.mWearRate = 0.14f;
  d.mDirtRate = 0.2f;
  d.mNeedRateFactor = 0.5f;
  d.mDuration = 0.125f;
  d.mTrainingRate = 1.0f;
  d.mFacing = 90.0f;
  d.mLocalOffset[1] = 0.5f;
  d.mAnchorPartName = "table";
  d.mPropPartNames[0] = "prop_fork";
  d.mRoomPartNames[9] = "plate";
  d.mExtraPartNamesA[0] = "lid_open";
  d.mExtraPartNamesB[3] = "lid_close";
  d.mSkillPairs[1] = {TempSkills::CookingSkill, 0.02f};
  return d;
}

// Records the queue's signals with who led when each was raised.
struct QueueLog {
  // The log holds a reference, so the activity must outlive it; in the fixture the activity member
  // is declared first and already exists here.
  explicit QueueLog(CharacterActivity& activity) : activity(activity) {
    started.bind<&QueueLog::onStarted>(this);
    finished.bind<&QueueLog::onFinished>(this);
    wear.bind<&QueueLog::onWear>(this);
    started.connect(activity.mStartedSignal);
    finished.connect(activity.mFinishedSignal);
    wear.connect(activity.mWearSignal);
  }
  void onStarted(const ActivityDefinition* d) {
    events.push_back("started");
    // Capturing the leader inside the handler shows whether the queue changed before or after the
    // signal was raised.
    leaders.push_back(activity.leader());
    definitions.push_back(d);
  }
  void onFinished(const ActivityDefinition* d) {
    events.push_back("finished");
    leaders.push_back(activity.leader());
    definitions.push_back(d);
  }
  void onWear(float damage, float dirt) { wearReports.push_back({damage, dirt}); }

  CharacterActivity& activity;
  Callback<void (*)(const ActivityDefinition*)> started, finished;
  Callback<void (*)(float, float)> wear;
  std::vector<std::string> events;
  std::vector<NeedSystem*> leaders;
  std::vector<const ActivityDefinition*> definitions;
  std::vector<std::pair<float, float>> wearReports;
};

class CharacterActivityTest : public ::testing::Test {
protected:
  // SetUp runs after all members are built, so the log is already connected when the fill runs;
  // the fill raises no signal, since later tests see only the first participant's "started".
  void SetUp() override { activity.initFromDefinition(definition); }
  // Declared before the activity, which keeps a pointer to it (see the first test), so it lives at
  // least as long.
  ActivityDefinition definition = eatingDefinition();
  CharacterActivity activity;
  QueueLog log{activity};
  Users users;
};

TEST_F(CharacterActivityTest, FillCopiesTheDefinitionAndCountsTheDurationDown) {
  EXPECT_EQ(activity.mDefinition, &definition);
  EXPECT_EQ(activity.mActivityId, TempActivities::Eat_Kitchen);
  EXPECT_STREQ(activity.name(), "Eat");
  EXPECT_FLOAT_EQ(activity.mWearRate, 0.14f);
  EXPECT_FLOAT_EQ(activity.mDirtRate, 0.2f);
  EXPECT_FLOAT_EQ(activity.mTrainingRate, 1.0f);
  EXPECT_FLOAT_EQ(activity.activityFactor(), 0.5f);
  EXPECT_FLOAT_EQ(activity.mFacing, 90.0f);
  EXPECT_FLOAT_EQ(activity.mLocalOffset[1], 0.5f);
  EXPECT_STREQ(activity.mAnchorPartName, "table");
  EXPECT_STREQ(activity.mPropPartNames[0], "prop_fork");
  EXPECT_EQ(activity.mPropPartNames[1], nullptr);
  EXPECT_STREQ(activity.mRoomPartNames[9], "plate");
  EXPECT_STREQ(activity.mExtraPartNamesA[0], "lid_open");
  EXPECT_STREQ(activity.mExtraPartNamesB[3], "lid_close");
  EXPECT_EQ(activity.mSkillPairs[1].skillId, TempSkills::CookingSkill);
  EXPECT_EQ(activity.mGridPosition[0], -1.0f);
  // Two entries, not three: the empty slot 1 of the definition is dropped, and each copied effect
  // starts with multiplier 1.
  ASSERT_EQ(activity.mNeedEffects.size(), 2u);
  EXPECT_EQ(activity.mNeedEffects[0].mNeedId, static_cast<std::uint32_t>(TempNeeds::NeedForFood));
  EXPECT_EQ(activity.mNeedEffects[1].mNeedId, static_cast<std::uint32_t>(TempNeeds::NeedForSocialInteraction));
  EXPECT_FLOAT_EQ(activity.mNeedEffects[1].mRateChange, -0.5f);
  EXPECT_FLOAT_EQ(activity.mNeedEffects[1].mMultiplier, 1.0f);

  // Before its first start the activity already holds its duration.
  EXPECT_FLOAT_EQ(activity.mRemainingTime, 0.125f);
  // Time runs even with nobody in the queue: one tick takes 0.125 down to 0.125 - CrewTickDays.
  activity.update(CrewTickDays, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(activity.mRemainingTime, 0.125f - CrewTickDays);
  EXPECT_FALSE(activity.done());

  // A second fill appends its effects to the first.
  activity.initFromDefinition(definition);
  // Filling again appends, giving 2 + 2 = 4 effects instead of replacing the first two.
  EXPECT_EQ(activity.mNeedEffects.size(), 4u);
}

TEST_F(CharacterActivityTest, UnfilledActivityWaitsForever) {
  CharacterActivity blank;
  // A default-constructed activity has 9999 remaining, no id and an empty name, so update alone
  // does not finish it.
  EXPECT_FLOAT_EQ(blank.mRemainingTime, 9999.0f);
  EXPECT_EQ(blank.mActivityId, NoId);
  EXPECT_STREQ(blank.name(), "");
  blank.update(CrewTickDays, 1.0f, 1.0f);
  EXPECT_FALSE(blank.done());
}

TEST_F(CharacterActivityTest, FirstArrivalLeadsAndTheNextTakesOverWithAFreshDuration) {
  // The first arrival leads at once and "started" is raised with the filled definition.
  activity.addParticipant(users[0]);
  EXPECT_EQ(activity.leader(), users[0]);
  EXPECT_EQ(log.events, (std::vector<std::string>{"started"}));
  EXPECT_EQ(log.definitions.back(), &definition);

  activity.addParticipant(users[1]);
  EXPECT_EQ(activity.leader(), users[0]);
  EXPECT_EQ(activity.getParticipantIndex(users[1]), 1);
  EXPECT_EQ(log.events.size(), 1u) << "a waiting character does not restart the activity";

  while (!activity.done()) activity.update(CrewTickDays, 1.0f, 2.0f);
  activity.removeParticipant(users[0]);

  EXPECT_EQ(log.events, (std::vector<std::string>{"started", "finished", "started"}));
  EXPECT_EQ(log.leaders[1], nullptr) << "nobody leads while the finished signal runs";
  EXPECT_EQ(log.leaders[2], users[1]);
  EXPECT_EQ(activity.leader(), users[1]);
  EXPECT_EQ(activity.getParticipantIndex(users[1]), 0);
  // The new leader's turn starts again from the full 0.125 duration.
  EXPECT_FLOAT_EQ(activity.mRemainingTime, 0.125f);

  // Removing the last participant raises "finished" and leaves nobody to hand over to.
  activity.removeParticipant(users[1]);
  EXPECT_EQ(activity.leader(), nullptr);
  EXPECT_TRUE(activity.participants().empty());
  EXPECT_EQ(log.events.back(), "finished");
}

TEST_F(CharacterActivityTest, WaitingCharactersLeaveWithoutDisturbingTheLeader) {
  for (int i = 0; i < 3; ++i) activity.addParticipant(users[i]);
  activity.update(CrewTickDays, 1.0f, 1.0f);
  // Removing a waiting participant keeps the order of the others, the leader and the leader's
  // remaining time.
  activity.removeParticipant(users[1]);

  EXPECT_EQ(activity.participants(), (std::vector<NeedSystem*>{users[0], users[2]}));
  EXPECT_EQ(activity.leader(), users[0]);
  EXPECT_FLOAT_EQ(activity.mRemainingTime, 0.125f - CrewTickDays);
  EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(CharacterActivityTest, DuplicateAndUnknownParticipantsChangeNothing) {
  activity.addParticipant(users[0]);
  // A second add of the same pointer, a null add and removes of unknown or null pointers leave the
  // single-entry queue and the one "started" as they were.
  activity.addParticipant(users[0]);
  activity.addParticipant(nullptr);
  activity.removeParticipant(users[3]);
  activity.removeParticipant(nullptr);

  EXPECT_EQ(activity.participants(), (std::vector<NeedSystem*>{users[0]}));
  EXPECT_TRUE(activity.hasParticipant(users[0]));
  EXPECT_FALSE(activity.hasParticipant(users[3]));
  EXPECT_EQ(activity.getParticipantIndex(users[3]), -1);
  EXPECT_EQ(activity.getParticipantIndex(nullptr), -1);
  EXPECT_EQ(log.events.size(), 1u);
}

// The first abort adds three events (finished, started for the next participant, finished); the
// second adds two, taking the log from 4 to 6.
TEST_F(CharacterActivityTest, AbortHandsOverAndRaisesFinishedTwice) {
  activity.addParticipant(users[0]);
  activity.addParticipant(users[1]);
  activity.update(CrewTickDays, 1.0f, 1.0f);
  activity.abort();

  EXPECT_EQ(log.events, (std::vector<std::string>{"started", "finished", "started", "finished"}));
  EXPECT_EQ(activity.leader(), users[1]);
  EXPECT_EQ(activity.participants(), (std::vector<NeedSystem*>{users[1]}));
  EXPECT_FLOAT_EQ(activity.mRemainingTime, 0.125f);

  // Aborting the last user leaves the place idle.
  activity.abort();
  EXPECT_EQ(activity.leader(), nullptr);
  EXPECT_TRUE(activity.participants().empty());
  EXPECT_EQ(log.events.size(), 6u);
}

TEST_F(CharacterActivityTest, OpenEndedStartRunsUntilStopped) {
  // Setting the flag before the start makes the start use 999 instead of the 0.125 duration, so
  // 144 ticks leave it running.
  activity.mOpenEnded = true;
  activity.addParticipant(users[0]);
  EXPECT_FLOAT_EQ(activity.mRemainingTime, 999.0f);
  for (int i = 0; i < 144; ++i) activity.update(CrewTickDays, 1.0f, 2.0f);
  EXPECT_FALSE(activity.done());

  // stop raises "finished" but keeps the leader and the queue.
  activity.stop();
  EXPECT_EQ(log.events.back(), "finished");
  EXPECT_EQ(activity.leader(), users[0]) << "stop only reports; the queue is unchanged";
}

// Each report is rate × factor × step for both parts: for example, dirt 0.2 × factor 2 gives 0.4 ×
// CrewTickDays. No report is raised when both products are zero.
TEST(CharacterActivityWearTest, WearReportsScaleWithRatesFactorsAndTime) {
  struct Case {
    float wearRate, dirtRate, wearFactor, dirtFactor;
    bool reported;
    float damage, dirt;  // per tick
  };
  const Case cases[] = {
      {0.14f, 0.2f, 1.0f, 2.0f, true, 0.14f * CrewTickDays, 0.4f * CrewTickDays},  // crew factors
      {0.14f, 0.2f, 1.0f, 1.0f, true, 0.14f * CrewTickDays, 0.2f * CrewTickDays},  // passenger factors
      {0.14f, 0.0f, 1.0f, 2.0f, true, 0.14f * CrewTickDays, 0.0f},         // one part is enough
      {0.14f, 0.2f, 0.0f, 0.0f, false, 0, 0},                      // both factors zero
      {0.0f, 0.0f, 1.0f, 2.0f, false, 0, 0},                       // both rates zero
  };
  for (const Case& c : cases) {
    ActivityDefinition d;
    d.mWearRate = c.wearRate;
    d.mDirtRate = c.dirtRate;
    d.mDuration = 0.25f;
    CharacterActivity activity;
    activity.initFromDefinition(d);
    // Each case uses a fresh activity and log, so at most one report comes from the single update.
    QueueLog log(activity);

    activity.update(CrewTickDays, c.wearFactor, c.dirtFactor);

    SCOPED_TRACE(testing::Message() << c.wearRate << "/" << c.dirtRate << " x " << c.wearFactor << "/" << c.dirtFactor);
    ASSERT_EQ(log.wearReports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_FLOAT_EQ(log.wearReports[0].first, c.damage);
      EXPECT_FLOAT_EQ(log.wearReports[0].second, c.dirt);
    }
    EXPECT_FLOAT_EQ(activity.mRemainingTime, 0.25f - CrewTickDays) << "time runs with or without wear";
  }
}

// The pointer is taken before any factor change and is later checked to stay the same, so
// setEffectFactor must change the effects in place and never move them.
TEST_F(CharacterActivityTest, EffectFactorReachesTheEffectsTheNeedSystemHolds) {
  // The need system keeps pointers to the effects, so a room's or task's change must show there.
  const NeedEffect* held = &activity.mNeedEffects[0];
  auto overOneMeal = [&] {
    float food = 0.0f;
    // Sums the held food effect over 18 ticks, which the test takes to span the 0.125 meal, giving
    // -4 × 0.125 = -0.5 at the base factor.
    for (int i = 0; i < 18; ++i) food += held->change(CrewTickDays);
    return food;
  };
  EXPECT_NEAR(overOneMeal(), -4.0f * 0.125f, 1e-5f);

  // Factor 0 zeroes both the held effect's output and activityFactor.
  activity.setEffectFactor(0.0f);  // room destroyed
  EXPECT_EQ(held, &activity.mNeedEffects[0]);
  EXPECT_FLOAT_EQ(overOneMeal(), 0.0f);
  EXPECT_FLOAT_EQ(activity.activityFactor(), 0.0f);

  // 1.5 - 0.5 × 1.0 = 1.0, which restores the base values: a -0.5 meal and activityFactor 0.5, the
  // definition's need rate factor.
  activity.setEffectFactor(1.5f - 0.5f * 1.0f);  // a skilled worker
  EXPECT_NEAR(overOneMeal(), -4.0f * 0.125f, 1e-5f);
  EXPECT_FLOAT_EQ(activity.mNeedEffects[1].mMultiplier, 1.0f);
  EXPECT_FLOAT_EQ(activity.activityFactor(), 0.5f);
}

}  // namespace
