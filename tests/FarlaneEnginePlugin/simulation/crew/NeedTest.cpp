/*
 * Tests the Need classes that the activity catalogue's need definitions create, running them
 * against a hired crew member's own need system. The fixture hires a member into a new game and
 * finds its employed slot. It points a copy of the member's task context at that member's need
 * system and character. It records the effects already active, so effects() returns only those
 * added by needs a test makes. It listens to the player's need-level and death signals, collecting
 * reports and counting deaths. Tests drive a need through setValue, which stands in for one tick's
 * change.
 */
#include "simulation/crew/Need.h"

#include "../world/CrewWorldFixture.h"
#include "CrewDataFixture.h"
#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace Quill::FarlaneBase;
using CrewWorldTest::CrewWorld;

namespace {

// Needs made for a hired crew member, acting on its own need system: the effects it runs, its
// death and the crew screen's level reports are the game's.
struct NeedTest : testing::Test {
  NeedTest() {
    member = &CrewWorld::Hire(*world, CrewWorld::Applicant(*world, 61, 2, TempSkills::CleaningSkill,
                                                            TempSkills::CookingSkill, TempSkills::RepairingSkill));
    // The slot is found by comparing pointers over the employed slots; if none matches it stays
    // -1, and every report would then fail the check in report().
    for (std::int32_t s : world->mPlayer.getEmployedSlots())
      if (world->mPlayer.getCrewMember(s) == member) slot = s;
    // The copied context is pointed at this member, so needs from make() add effects to its system
    // and report for it; tests overwrite these fields before make() to cut either link.
    context = member->needSystem().context();
    context.mNeedSystem = &member->needSystem();
    context.mCharacter = member;
    // ownEffects is still empty here, so effects() returns every active effect and they all become
    // the baseline that later calls filter out.
    ownEffects = effects();
    reportListener.bind<&NeedTest::report>(this);
    reportListener.connect(world->mPlayer.mCrewNeedLevelSignal);
    deathListener.bind<&NeedTest::died>(this);
    deathListener.connect(world->mPlayer.mCrewMemberDiedSignal);
  }

  // The entry carries the catalogue definition, multiplier and start value, and the definition's
  // own factory builds the matching Need subclass; the caller owns the result.
  std::unique_ptr<Need> make(TempNeeds::Enum id, float start = 0.0f, float multiplier = 1.0f) {
    NeedEntry entry{world->mActivityCatalogue.need(id), multiplier, start};
    return std::unique_ptr<Need>(entry.mDefinition.mFactory(entry, context));
  }
  // One change of value as the need system makes it during a tick.
  static void setValue(Need& need, float value) {
    // The previous value must be saved before the new one is written, because tendency and level
    // crossings compare the two; updateLevel runs last so it sees both.
    need.mPreviousValue = need.mValue;
    need.mValue = value;
    need.updateLevel();
  }
  // The effects acting on the member besides those of its own needs.
  std::vector<NeedEffect*> effects() const {
    // Each active effect is kept only if its pointer is not in the baseline, a linear search per
    // entry.
    std::vector<NeedEffect*> acting;
    for (const NeedSystem::ActiveEffect& entry : member->needSystem().activeEffects())
      if (std::find(ownEffects.begin(), ownEffects.end(), entry.mEffect) == ownEffects.end())
        acting.push_back(entry.mEffect);
    return acting;
  }
  void report(std::int32_t crewSlot, std::uint32_t need, std::uint32_t level) {
    EXPECT_EQ(crewSlot, slot);
    // The raw level from the signal is cast back to NeedState so the whole sequence can be
    // compared with one EXPECT_EQ.
    reports.emplace_back(need, static_cast<NeedState::Enum>(level));
  }
  void died(std::int32_t, PlayerCrewMember*) { ++deaths; }

  std::unique_ptr<GameWorld> world = CrewWorld::NewGame();
  CrewMember* member = nullptr;
  std::int32_t slot = -1;
  TaskOwnerContext context;
  std::vector<NeedEffect*> ownEffects;
  std::vector<std::pair<std::uint32_t, NeedState::Enum>> reports;
  int deaths = 0;
  Quill::QuillBase::Callback<void (*)(std::int32_t, std::uint32_t, std::uint32_t)> reportListener;
  Quill::QuillBase::Callback<void (*)(std::int32_t, PlayerCrewMember*)> deathListener;
};

// Every need id is made with start 0.25 and multiplier 1.5. A toilet need at 0.25 would be
// SmallNeed by the thresholds below, yet a fresh need reads NoNeed, because only updateLevel sets
// the level.
TEST_F(NeedTest, CatalogueCreatorsMakeTheNeedClassOfEachDefinition) {
  for (int id = 0; id < TempNeeds::NumberOfNeeds; ++id) {
    SCOPED_TRACE(id);
    std::unique_ptr<Need> need = make(static_cast<TempNeeds::Enum>(id), 0.25f, 1.5f);
    ASSERT_NE(need, nullptr);
    const NeedDefinition& def = world->mActivityCatalogue.need(id);
    EXPECT_EQ(need->needId(), static_cast<std::uint32_t>(id));
    // Only these three ids get their own subclasses; for every other id all three casts fail.
    EXPECT_EQ(dynamic_cast<NeedForHealth*>(need.get()) != nullptr, id == TempNeeds::NeedForHealth);
    EXPECT_EQ(dynamic_cast<NeedForFood*>(need.get()) != nullptr, id == TempNeeds::NeedForFood);
    EXPECT_EQ(dynamic_cast<NeedForSleep*>(need.get()) != nullptr, id == TempNeeds::NeedForSleep);
    EXPECT_FLOAT_EQ(need->mValue, 0.25f);
    EXPECT_FLOAT_EQ(need->mPreviousValue, 0.25f);
    EXPECT_FLOAT_EQ(need->mRateMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(need->mCriticalThreshold, def.mCriticalThreshold);
    EXPECT_EQ(need->mFlag, def.mFlag);
    EXPECT_FLOAT_EQ(need->mMoraleModifier.factor(), def.mMoraleFactor);
    EXPECT_EQ(need->mMoraleModifier.mDescription, def.mName);
    EXPECT_EQ(need->level(), NeedState::NoNeed);
  }
}

TEST_F(NeedTest, ValueAtAThresholdBelongsToTheHigherLevel) {
  struct Case {
    TempNeeds::Enum id;
    float value;
    NeedState::Enum level;
  };
  // A value equal to a threshold takes the higher level. Toilet goes from NoNeed at 0.0999 to
  // SmallNeed at 0.1. Health stays MediumNeed at 0.9999 and becomes BigNeed only at 1.0.
  const Case cases[] = {
      {TempNeeds::NeedForToilet, 0.0999f, NeedState::NoNeed},  {TempNeeds::NeedForToilet, 0.1f, NeedState::SmallNeed},
      {TempNeeds::NeedForToilet, 0.3f, NeedState::MediumNeed}, {TempNeeds::NeedForToilet, 0.7f, NeedState::BigNeed},
      {TempNeeds::NeedForFood, 0.3f, NeedState::SmallNeed},    {TempNeeds::NeedForFood, 0.5f, NeedState::MediumNeed},
      {TempNeeds::NeedForFood, 0.7f, NeedState::BigNeed},      {TempNeeds::NeedForSleep, 0.3f, NeedState::MediumNeed},
      {TempNeeds::NeedForHealth, 0.7f, NeedState::MediumNeed}, {TempNeeds::NeedForHealth, 0.9999f, NeedState::MediumNeed},
      {TempNeeds::NeedForHealth, 1.0f, NeedState::BigNeed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " at " << c.value);
    std::unique_ptr<Need> need = make(c.id);
    setValue(*need, c.value);
    EXPECT_EQ(need->level(), c.level);
    // The morale modifier reads -1 only at BigNeed and 0 at every lower level.
    EXPECT_FLOAT_EQ(need->mMoraleModifier.value(), c.level == NeedState::BigNeed ? -1.0f : 0.0f);
  }
}

TEST_F(NeedTest, EachLevelCrossingIsReportedOnce) {
  std::unique_ptr<Need> need = make(TempNeeds::NeedForHygiene);
  // Hygiene is swept from 0 to 1 and back in hundredths, 202 changes in all. Only the six level
  // changes are reported: three up and three down, each carrying hygiene's need id, 7.
  for (int step = 0; step <= 100; ++step) setValue(*need, step / 100.0f);
  for (int step = 100; step >= 0; --step) setValue(*need, step / 100.0f);
  using L = NeedState;
  const std::vector<std::pair<std::uint32_t, NeedState::Enum>> expected = {
      {7, L::SmallNeed}, {7, L::MediumNeed}, {7, L::BigNeed}, {7, L::MediumNeed}, {7, L::SmallNeed}, {7, L::NoNeed}};
  EXPECT_EQ(reports, expected);
  // Back at 0, the need's band is the NoNeed band, running from BandFloor up to the SmallNeed
  // threshold 0.1.
  EXPECT_FLOAT_EQ(need->bandLower(), Need::BandFloor);
  EXPECT_FLOAT_EQ(need->bandUpper(), 0.1f);
}

TEST_F(NeedTest, OnlyACharactersNeedsReachTheCrewScreen) {
  // With no character the level is still computed, but no report reaches the crew screen.
  context.mCharacter = nullptr;
  std::unique_ptr<Need> need = make(TempNeeds::NeedForToilet);
  setValue(*need, 0.5f);
  EXPECT_EQ(need->level(), NeedState::MediumNeed);
  EXPECT_TRUE(reports.empty());
}

TEST_F(NeedTest, HungerAddsItsHealthEffectByLevel) {
  std::unique_ptr<Need> need = make(TempNeeds::NeedForFood);
  auto& food = dynamic_cast<NeedForFood&>(*need);
  NeedEffect* effect = &food.mHealthEffect;
  // Hunger's effect acts on the health need, not on food.
  EXPECT_EQ(effect->mNeedId, static_cast<std::uint32_t>(TempNeeds::NeedForHealth));

  setValue(*need, 0.2f);  // SmallNeed: no effect yet
  EXPECT_TRUE(effects().empty());
  setValue(*need, 0.8f);  // straight to BigNeed
  // The effect is one pointer held by the need, so moving between MediumNeed and BigNeed changes
  // its rate in place. It is 0.15 a day at BigNeed and half that, 0.075, at MediumNeed. Falling to
  // SmallNeed removes it.
  ASSERT_EQ(effects(), std::vector<NeedEffect*>{effect});
  EXPECT_FLOAT_EQ(effect->ratePerDay(), 0.15f);
  setValue(*need, 0.6f);  // MediumNeed: the same entry, weaker
  EXPECT_EQ(effects().size(), 1u);
  EXPECT_FLOAT_EQ(effect->ratePerDay(), 0.075f);
  setValue(*need, 0.75f);
  EXPECT_FLOAT_EQ(effect->ratePerDay(), 0.15f);
  setValue(*need, 0.2f);  // BigNeed to SmallNeed
  EXPECT_TRUE(effects().empty());
  setValue(*need, 0.55f);  // from a lower level to MediumNeed
  ASSERT_EQ(effects().size(), 1u);
  EXPECT_FLOAT_EQ(effect->ratePerDay(), 0.075f);
}

TEST_F(NeedTest, SleepAddsItsHealthEffectOnlyAtTheTopLevel) {
  std::unique_ptr<Need> need = make(TempNeeds::NeedForSleep);
  NeedEffect* effect = &dynamic_cast<NeedForSleep&>(*need).mHealthEffect;
  setValue(*need, 0.5f);
  EXPECT_TRUE(effects().empty());
  // 0.7 is sleep's BigNeed threshold, the only level that adds the 0.05-a-day health effect; 0.69
  // drops below it and the effect goes.
  setValue(*need, 0.7f);
  ASSERT_EQ(effects(), std::vector<NeedEffect*>{effect});
  EXPECT_FLOAT_EQ(effect->ratePerDay(), 0.05f);
  setValue(*need, 0.69f);
  EXPECT_TRUE(effects().empty());
}

TEST_F(NeedTest, DestroyedNeedLeavesNoEffectBehind) {
  std::unique_ptr<Need> food = make(TempNeeds::NeedForFood);
  std::unique_ptr<Need> sleep = make(TempNeeds::NeedForSleep);
  setValue(*food, 0.9f);
  setValue(*sleep, 0.9f);
  ASSERT_EQ(effects().size(), 2u);
  // Destroying a need takes its effect off the need system, so none is left pointing at freed
  // memory.
  food.reset();
  sleep.reset();
  EXPECT_TRUE(effects().empty());
}

TEST_F(NeedTest, HealthKillsOnlyAtOne) {
  std::unique_ptr<Need> need = make(TempNeeds::NeedForHealth);
  setValue(*need, 0.99f);
  EXPECT_EQ(deaths, 0);
  // The second set to 1.0 changes no level, so the member dies once. The last report is need 0,
  // health, at BigNeed.
  setValue(*need, 1.0f);
  setValue(*need, 1.0f);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(member->getCrewState(), CrewState::Dead);
  EXPECT_EQ(reports.back(), std::make_pair(0u, NeedState::BigNeed));
}

TEST_F(NeedTest, NeedsWithoutANeedSystemStillTrackTheirLevel) {
  // With no need system, the three needs that add effects still compute their level and do not
  // touch the system.
  context.mNeedSystem = nullptr;
  for (TempNeeds::Enum id : {TempNeeds::NeedForHealth, TempNeeds::NeedForFood, TempNeeds::NeedForSleep}) {
    std::unique_ptr<Need> need = make(id);
    setValue(*need, 1.0f);
    EXPECT_EQ(need->level(), NeedState::BigNeed);
  }
}

TEST_F(NeedTest, TendencyFollowsTheLastChange) {
  std::unique_ptr<Need> need = make(TempNeeds::NeedForFitness, 0.4f);
  // A fresh need has equal value and previous value, giving tendency 0; rising gives 1 and falling
  // gives -1.
  EXPECT_EQ(need->getTendency(), 0);
  setValue(*need, 0.45f);
  EXPECT_EQ(need->getTendency(), 1);
  setValue(*need, 0.2f);
  EXPECT_EQ(need->getTendency(), -1);
}

TEST_F(NeedTest, SaveAndLoadContinueTheNeed) {
  std::unique_ptr<Need> saved = make(TempNeeds::NeedForFood, 0.0f, 1.25f);
  setValue(*saved, 0.6f);
  OrvantaPB::Need record;
  saved->save(record);
  // The record holds the id, value and rate factor; food's id is 1.
  EXPECT_EQ(record.need_id(), 1u);
  EXPECT_FLOAT_EQ(record.value(), 0.6f);
  EXPECT_FLOAT_EQ(record.rate_factor(), 1.25f);
  saved.reset();  // as the need system's load: the old need goes first
  ASSERT_TRUE(effects().empty());
  reports.clear();

  std::string bytes = record.SerializeAsString();
  OrvantaPB::Need read;
  ASSERT_TRUE(read.ParseFromString(bytes));
  std::unique_ptr<Need> loaded(Need::Load(world->mActivityCatalogue, read, context));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(dynamic_cast<NeedForFood*>(loaded.get()), nullptr);
  EXPECT_FLOAT_EQ(loaded->mValue, 0.6f);
  // Load sets both value and previous value from the record, so the first tendency after loading
  // starts from 0. It takes the critical threshold from the catalogue, not from the record.
  EXPECT_FLOAT_EQ(loaded->mPreviousValue, 0.6f);
  EXPECT_FLOAT_EQ(loaded->mRateMultiplier, 1.25f);
  EXPECT_FLOAT_EQ(loaded->mCriticalThreshold, world->mActivityCatalogue.need(TempNeeds::NeedForFood).mCriticalThreshold);

  // The level and the health effect come back with the first tick after loading.
  EXPECT_EQ(loaded->level(), NeedState::NoNeed);
  // The loaded need starts at NoNeed. One tick to 0.61 reaches MediumNeed, which adds hunger's
  // effect once and sends a single report.
  setValue(*loaded, 0.61f);
  EXPECT_EQ(loaded->level(), NeedState::MediumNeed);
  EXPECT_EQ(effects().size(), 1u);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(NeedTest, LoadRefusesUnknownNeedsAndMissingCreators) {
  OrvantaPB::Need record;
  record.set_need_id(10);
  record.set_value(0.5f);
  record.set_rate_factor(1.0f);
  // An id outside the catalogue, here 10 and then the largest uint32, gives nullptr instead of a
  // need.
  EXPECT_EQ(Need::Load(world->mActivityCatalogue, record, context), nullptr);
  record.set_need_id(4294967295u);
  EXPECT_EQ(Need::Load(world->mActivityCatalogue, record, context), nullptr);

  CrewTest::CrewData bare;
  bare.fill();  // a catalogue filled without creators
  record.set_need_id(3);
  // Id 3 is known to this catalogue, but it has no creator, so Load still returns nullptr.
  EXPECT_EQ(Need::Load(bare.activities, record, context), nullptr);
}

}  // namespace
