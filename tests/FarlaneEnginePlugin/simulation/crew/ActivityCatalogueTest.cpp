/*
 * Checks the activity catalogue that the CrewData fixture fills, reading each record back through
 * data.activities. The tests cover activity definitions (base ids, rate ranges, station flags,
 * merged variants), the need table, race, gender and religion names, morale texts, tooltips,
 * animation sets and the binding of creator factories. Most tests use the fixture, which fills the
 * data once per test with no creators passed. The creator and need-factory tests build their own
 * CrewData so they can pass factories whose context pointers mark which factory landed on which
 * row. The last test gathers every text id used and expects each one to have an English text.
 */
#include "simulation/crew/ActivityCatalogue.h"

#include "CrewDataFixture.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace Quill::FarlaneBase;
using A = TempActivities;

namespace {

// Creates nothing and hands back its context pointer as the activity, so a test can identify the
// factory on a row just by comparing the context address.
Quill::FarlaneBase::CharacterActivity* markerCreator(void* context, const ActivityDefinition&, const TaskOwnerContext&) {
  return static_cast<CharacterActivity*>(context);
}

// Each int is used only for its address, as a distinct context for one factory; hook is left out
// of creators().
struct CreatorMarkers {
  int defaultCreator, healing, food, fetch, fetchFromStore, hook;
  // The five factories are passed in aggregate order, so their order must match the member order
  // of ActivityCreators.
  ActivityCreators creators() {
    return {ActivityFactory(&markerCreator, &defaultCreator), ActivityFactory(&markerCreator, &healing),
            ActivityFactory(&markerCreator, &food), ActivityFactory(&markerCreator, &fetch),
            ActivityFactory(&markerCreator, &fetchFromStore)};
  }
};

// SetUp fills the catalogue with no creators passed, and act() reads a row by its index.
class ActivityCatalogueTest : public ::testing::Test {
protected:
  void SetUp() override { data.fill(); }
  const ActivityDefinition& act(std::int32_t id) { return data.activities.activity(id); }
  CrewTest::CrewData data;
};

// Plain means the text id is zero, so the definition is recognised by its mName string alone, as
// the Sitting checks below rely on.
bool isPlainName(const ActivityDefinition& d) { return d.mNameTextId == 0; }

// Each row's mId must name a row at or before it that is its own base and shares its name text id,
// so a variant always follows its base in the table.
TEST_F(ActivityCatalogueTest, VariantsCarryTheIdOfTheirBaseAndBasesTheirOwn) {
  for (int row = 0; row < ActivityCatalogue::ActivityCount; ++row) {
    const ActivityDefinition& d = act(row);
    ASSERT_GE(d.mId, 0) << row;
    ASSERT_LE(d.mId, row) << row;
    const ActivityDefinition& base = act(d.mId);
    EXPECT_EQ(base.mId, d.mId) << "the base of row " << row << " must be a base itself";
    EXPECT_EQ(base.mNameTextId, d.mNameTextId) << row;
  }
  EXPECT_EQ(act(A::FetchingAmmo_AmmoFetch).mId, A::FetchingAmmo);
  EXPECT_EQ(act(A::Library_SkillTraining).mId, A::Learning);
  EXPECT_EQ(act(A::PilotingSpaceFight).mId, A::Piloting);
  EXPECT_EQ(act(A::Sleep_Bed_NoiseInsualtion).mId, A::Sleep_Bed);
  EXPECT_EQ(act(A::WatchTV_RightChair_Teleschool_Popcorn).mId, A::WatchTV_RightChair);
  EXPECT_EQ(act(A::Sitting_SnackSpawner_NeedDistractor).mId, A::Sitting);
  EXPECT_EQ(act(A::Wellness).mId, A::Wellness);
}

// Beyond the ranges, need effects must form a packed prefix: no gaps, each need at most once, and
// every rate negative.
TEST_F(ActivityCatalogueTest, EveryRateLiesInItsRange) {
  const std::set<float> durations = {0.1f, 0.125f, 0.25f, 9999.0f};
  for (int row = 0; row < ActivityCatalogue::ActivityCount; ++row) {
    const ActivityDefinition& d = act(row);
    EXPECT_TRUE(durations.count(d.mDuration)) << row;
    // The long duration marks exactly the rows from ActivateShield to Repairing; every other row
    // uses one of the three short durations in the set.
    EXPECT_EQ(d.mDuration == 9999.0f, row >= A::ActivateShield && row <= A::Repairing) << row;
    EXPECT_GE(d.mWearRate, 0.0f) << row;
    EXPECT_LE(d.mWearRate, 0.2f) << row;
    EXPECT_GE(d.mDirtRate, 0.0f) << row;
    EXPECT_LE(d.mDirtRate, 0.25f) << row;
    EXPECT_GE(d.mTrainingRate, 0.0f) << row;
    EXPECT_LE(d.mTrainingRate, 2.0f) << row;
    EXPECT_EQ(d.mNeedRateFactor, 1.0f) << row;
    EXPECT_EQ(d.mFacing, 180.0f) << row;
    std::set<std::int32_t> seen;
    bool ended = false;
    // Once a NoId pair has been seen, any later real pair counts as a gap.
    for (const NeedEffectPair& p : d.mNeedEffects) {
      if (p.needId == NoId) {
        ended = true;
        continue;
      }
      EXPECT_FALSE(ended) << "need effects of row " << row << " have a gap";
      EXPECT_GE(p.needId, 0) << row;
      EXPECT_LT(p.needId, TempNeeds::NumberOfNeeds) << row;
      EXPECT_TRUE(seen.insert(p.needId).second) << "row " << row << " lists a need twice";
      EXPECT_LT(p.rate, 0.0f) << row;
      EXPECT_GE(p.rate, -6.0f) << row;
    }
    // Idle and the work activities change no need; everything else does.
    EXPECT_EQ(d.needEffectCount() == 0, row <= A::Repairing) << row;
    // Unused skill slots are skipped, with no gap check as there is for the need effects.
    for (const SkillPair& s : d.mSkillPairs) {
      if (s.skillId == NoId) continue;
      EXPECT_LT(s.skillId, TempSkills::NumberOfSkills);
      EXPECT_FLOAT_EQ(s.amount, 0.02f);
    }
  }
  EXPECT_FLOAT_EQ(act(A::Idle).mLocalOffset[0], -1.25f);
  EXPECT_FLOAT_EQ(act(A::Idle).mLocalOffset[1], 0.5f);
}

// The expected set is the four named rows plus the contiguous range Bar..Wellness. Comparing sets
// makes row order and duplicates irrelevant.
TEST_F(ActivityCatalogueTest, StationFlagMarksExactlyTheSixteenStationActivities) {
  std::set<int> station;
  for (int row = 0; row < ActivityCatalogue::ActivityCount; ++row)
    if (act(row).mStation) station.insert(row);
  std::set<int> expected = {A::PlayArcade, A::Sleep_Bed, A::Sleep_Bed_NoiseInsualtion, A::Sleep_Floor};
  for (int row = A::Bar; row <= A::Wellness; ++row) expected.insert(row);
  EXPECT_EQ(station, expected);
}

TEST_F(ActivityCatalogueTest, CombinedVariantsResolveAsMerged) {
  const ActivityDefinition& dance = act(A::Dance_Party_Floorshake_Holodancer);
  // A variant combined from several sources ends at -4 for each of these three needs.
  EXPECT_EQ(dance.needEffect(TempNeeds::NeedForSocialInteraction), -4.0f);
  EXPECT_EQ(dance.needEffect(TempNeeds::NeedForFitness), -4.0f);
  EXPECT_EQ(dance.needEffect(TempNeeds::NeedForEntertainment), -4.0f);
  // Scalars come from the last merged source: the popcorn variant has no training.
  EXPECT_FLOAT_EQ(act(A::WatchTV_LeftChair_Teleschool).mTrainingRate, 0.2f);
  EXPECT_EQ(act(A::WatchTV_LeftChair_Teleschool_Popcorn).mTrainingRate, 0.0f);
  EXPECT_EQ(act(A::WatchTV_RightChair_Teleschool_Popcorn).mTrainingRate, 0.0f);
  EXPECT_EQ(act(A::WatchTV_LeftChair_Teleschool_Popcorn).needEffect(TempNeeds::NeedForFood), -2.0f);
  EXPECT_EQ(act(A::Library_SkillTraining).mTrainingRate, 2.0f);
  // Part lists merge position by position.
  EXPECT_STREQ(act(A::Eat_Kitchen_Banquet_RoboChef).mExtraPartNamesA[3], "m4");
  EXPECT_STREQ(act(A::GetHealing_Medic_Vaccinizer_Robodoc).mRoomPartNames[0], "healray_lvl1");
  // When the vaccinizer is not part of the merge, room slot 0 stays null.
  EXPECT_EQ(act(A::GetHealing_Medic_Robodoc).mRoomPartNames[0], nullptr);
}

// Each of these variants offsets one third of the need's own growth rate, read from the need
// table.
TEST_F(ActivityCatalogueTest, SittingVariantsOffsetAThirdOfTheNeedsOwnGrowth) {
  const float food = data.activities.need(TempNeeds::NeedForFood).mRate;
  const float toilet = data.activities.need(TempNeeds::NeedForToilet).mRate;
  EXPECT_FLOAT_EQ(act(A::Sitting_SnackSpawner).needEffect(TempNeeds::NeedForFood), -food / 3.0f);
  EXPECT_FLOAT_EQ(act(A::Sitting_NeedDistractor).needEffect(TempNeeds::NeedForToilet), -toilet / 3.0f);
  // With the food rate at 1/7 (asserted in the need table test), a third of it gives 1/21. The
  // combined variant therefore keeps the snack spawner's food effect.
  EXPECT_FLOAT_EQ(act(A::Sitting_SnackSpawner_NeedDistractor).needEffect(TempNeeds::NeedForFood), -1.0f / 21.0f);
  // This is an exact float comparison: the sitting need's effect is stored as this literal.
  EXPECT_EQ(act(A::Sitting).needEffect(TempNeeds::NeedForSitting), -0.00001f);
  EXPECT_EQ(act(A::Sitting_NeedDistractor).mName, "Sitting");
  EXPECT_TRUE(isPlainName(act(A::Sitting_NeedDistractor)));
}

// mergeDefinition copies every scalar from the source, even when the source holds its default.
// Need pairs are compared slot by slot: the same need keeps the more negative rate, a different
// need leaves the target's pair, and an empty target slot takes the source pair. A part name
// replaces the target's only where the source entry is non-null.
TEST(ActivityMergeTest, MergeFollowsThePairAndPartRules) {
  ActivityDefinition target;
  target.mNeedEffects[0] = {TempNeeds::NeedForFood, -2.0f};
  target.mNeedEffects[1] = {TempNeeds::NeedForSleep, -6.0f};
  target.mNeedEffects[2] = {TempNeeds::NeedForHygiene, -1.0f};
  target.mPropPartNames[0] = "old_prop";
  target.mPropPartNames[1] = "kept_prop";
  target.mTrainingRate = 0.2f;
  target.mId = 5;

  ActivityDefinition source;
  source.mId = 1;
  source.mWearRate = 0.14f;
  source.mDuration = 0.125f;
  source.mName = "source";
  source.mStation = true;
  source.mSoundEvent = "sound";
  source.mNeedEffects[0] = {TempNeeds::NeedForFood, -4.0f};     // same need, smaller: taken
  source.mNeedEffects[1] = {TempNeeds::NeedForSleep, -2.0f};    // same need, larger: kept
  source.mNeedEffects[2] = {TempNeeds::NeedForFitness, -3.0f};  // another need: stays
  source.mNeedEffects[3] = {TempNeeds::NeedForToilet, -1.0f};   // empty target pair: taken
  source.mPropPartNames[0] = "new_prop";
  source.mRoomPartNames[2] = "room";
  source.mExtraPartNamesB[3] = "listB";

  ActivityCatalogue::mergeDefinition(target, source);

  EXPECT_EQ(target.mId, 1);
  EXPECT_EQ(target.mWearRate, 0.14f);
  EXPECT_EQ(target.mDuration, 0.125f);
  // The target's 0.2 is overwritten by the source's default of zero, which shows that scalars are
  // taken without regard to their value.
  EXPECT_EQ(target.mTrainingRate, 0.0f);
  EXPECT_EQ(target.mName, "source");
  EXPECT_TRUE(target.mStation);
  EXPECT_STREQ(target.mSoundEvent, "sound");
  EXPECT_EQ(target.mNeedEffects[0].rate, -4.0f);
  EXPECT_EQ(target.mNeedEffects[1].rate, -6.0f);
  // The source's fitness pair is not added to a free slot: slot 4 stays NoId.
  EXPECT_EQ(target.mNeedEffects[2].needId, TempNeeds::NeedForHygiene);
  EXPECT_EQ(target.mNeedEffects[2].rate, -1.0f);
  EXPECT_EQ(target.mNeedEffects[3].needId, TempNeeds::NeedForToilet);
  EXPECT_EQ(target.mNeedEffects[4].needId, NoId);
  EXPECT_STREQ(target.mPropPartNames[0], "new_prop");
  EXPECT_STREQ(target.mPropPartNames[1], "kept_prop");
  EXPECT_STREQ(target.mRoomPartNames[2], "room");
  EXPECT_STREQ(target.mExtraPartNamesB[3], "listB");
  EXPECT_EQ(target.mExtraPartNamesA[0], nullptr);
}

// The global TakingDumpActivityFactory is read while fill runs, so resetting it right afterwards
// must leave the row holding the presentation context.
TEST(ActivityCreatorsTest, CreatorsAreBoundByKindAndTheHookIsCopiedAtFill) {
  CreatorMarkers m;
  int presentation = 0;
  TakingDumpActivityFactory = ActivityFactory(&markerCreator, &presentation);
  CrewTest::CrewData data;
  data.fill({}, m.creators());
  TakingDumpActivityFactory = ActivityFactory();  // later changes do not reach the catalogue

  auto contextOf = [&](int row) { return data.activities.activity(row).mFactory.context; };
  // Every food and healing variant in these contiguous ranges carries its kind's creator.
  for (int row = A::Eat_Kitchen; row <= A::Eat_Kitchen_Banquet_RoboChef; ++row) EXPECT_EQ(contextOf(row), &m.food) << row;
  for (int row = A::GetHealing_Medic; row <= A::GetHealing_Medic_Vaccinizer_Robodoc; ++row)
    EXPECT_EQ(contextOf(row), &m.healing) << row;
  EXPECT_EQ(contextOf(A::FetchingAmmo), &m.fetch);
  EXPECT_EQ(contextOf(A::FetchingAmmo_AmmoFetch), &m.fetchFromStore);
  EXPECT_EQ(contextOf(A::TakingDump_Floor), &presentation);
  EXPECT_EQ(data.activities.activity(A::TakingDump_Floor).mCreator, ActivityCreator::TakingDumpHook);
  // Snack bay and first aid consume no supplies: default creator.
  EXPECT_EQ(contextOf(A::Eat_SnackBay), &m.defaultCreator);
  EXPECT_EQ(contextOf(A::GetHealing_FirstAid), &m.defaultCreator);
  int defaults = 0;
  for (int row = 0; row < ActivityCatalogue::ActivityCount; ++row)
    if (contextOf(row) == &m.defaultCreator) ++defaults;
  // The expected count of default rows is the table total minus the rows bound to the food,
  // healing, fetch and hook creators.
  EXPECT_EQ(defaults, 80 - 4 - 4 - 2 - 1);
}

// Need records must sit at the index of their own id, and their tooltip keys must run
// consecutively from the registry's counter.
TEST_F(ActivityCatalogueTest, NeedTableHoldsItsRecordsInOrder) {
  for (int id = 0; id < ActivityCatalogue::NeedCount; ++id) {
    const NeedDefinition& n = data.activities.need(id);
    EXPECT_EQ(n.mNeedId, id);
    EXPECT_GE(n.mRate, -0.075f);
    EXPECT_LE(n.mRate, 0.5f);
    EXPECT_GE(n.mCriticalThreshold, 0.5f);
    EXPECT_LE(n.mCriticalThreshold, 1.1f);
    EXPECT_GE(n.mMoraleFactor, 0.0f);
    EXPECT_LE(n.mMoraleFactor, 0.4f);
    EXPECT_EQ(n.mTooltipKey, CrewTest::CrewData::FirstKeyCounter + 1 + id) << "keys follow the registry's counter";
  }
  EXPECT_EQ(data.activities.need(TempNeeds::NeedForFood).mRate, 1.0f / 7.0f);
  EXPECT_EQ(data.activities.need(TempNeeds::NeedForHealth).mActivityWeighting, 0.0f);
  EXPECT_EQ(data.activities.need(TempNeeds::NeedForFood).mName, "T644");
  EXPECT_EQ(data.activities.need(TempNeeds::NeedForToilet).mStatusText, "T655");
  const NeedDefinition& social = data.activities.need(TempNeeds::NeedForSocialInteraction);
  // The social need carries no name, description or status text at all.
  EXPECT_TRUE(social.mName.empty() && social.mDescription.empty() && social.mStatusText.empty());
  EXPECT_EQ(social.mRate, 1.0f / 7.0f);
  const NeedDefinition& sitting = data.activities.need(TempNeeds::NeedForSitting);
  // With no text, the sitting need uses its id name for both its name and its status text.
  EXPECT_EQ(sitting.mName, "NeedForSitting");
  EXPECT_EQ(sitting.mStatusText, "NeedForSitting");
  EXPECT_FALSE(sitting.mShown);
  EXPECT_EQ(data.activities.need(TempNeeds::NeedForTreatment).mIconId, NoId);
}

// fill takes the need creators first. Health, food and sleep get their own factory, and every need
// from toilet onward gets the base one.
TEST(NeedFactoriesTest, FourCreatorsAreBoundToTheirNeeds) {
  auto creator = [](void* ctx, const NeedEntry&, const TaskOwnerContext&) -> Need* { return static_cast<Need*>(ctx); };
  int base = 0, health = 0, food = 0, sleep = 0;
  NeedCreators creators{NeedFactory(creator, &base), NeedFactory(creator, &health), NeedFactory(creator, &food),
                        NeedFactory(creator, &sleep)};
  CrewTest::CrewData data;
  data.fill(creators);
  EXPECT_EQ(data.activities.need(TempNeeds::NeedForHealth).mFactory.context, &health);
  EXPECT_EQ(data.activities.need(TempNeeds::NeedForFood).mFactory.context, &food);
  EXPECT_EQ(data.activities.need(TempNeeds::NeedForSleep).mFactory.context, &sleep);
  for (int id = TempNeeds::NeedForToilet; id < TempNeeds::NumberOfNeeds; ++id)
    EXPECT_EQ(data.activities.need(id).mFactory.context, &base) << id;
}

// With no title and no body given, a need's key yields an empty title and the need's status text.
// Giving either text returns it as given, with the other left empty. The counter's own key belongs
// to no need and yields two empty strings.
TEST_F(ActivityCatalogueTest, TooltipNamesANeedOnlyWhileBothTextsAreEmpty) {
  const std::int32_t sleepKey = data.activities.need(TempNeeds::NeedForSleep).mTooltipKey;
  EXPECT_EQ(data.tooltip(sleepKey), std::make_pair(std::string(), std::string("T647")));
  EXPECT_EQ(data.tooltip(sleepKey, "title"), std::make_pair(std::string("title"), std::string()));
  EXPECT_EQ(data.tooltip(sleepKey, "", "body"), std::make_pair(std::string(), std::string("body")));
  EXPECT_EQ(data.tooltip(CrewTest::CrewData::FirstKeyCounter), std::make_pair(std::string(), std::string()));
}

TEST_F(ActivityCatalogueTest, NameListsAndMoraleTexts) {
  EXPECT_EQ(data.activities.race(1).mId, TempRace::AlienRace);
  EXPECT_EQ(data.activities.race(1).mName, "T712");
  // Race slots from 3 onward are unused: they hold NoId and an empty name.
  for (int i = 3; i < ActivityCatalogue::RaceCount; ++i) {
    EXPECT_EQ(data.activities.race(i).mId, NoId);
    EXPECT_EQ(data.activities.race(i).mName, "");
  }
  for (int i = 0; i < ActivityCatalogue::GenderCount; ++i) EXPECT_EQ(data.activities.gender(i).mId, i);
  EXPECT_EQ(data.activities.gender(TempGender::Female).mName, "T714");
  EXPECT_EQ(data.activities.religion(TempReligion::Atheist).mName, "Atheist");
  // moraleText returns a text id chosen by morale state and index.
  EXPECT_EQ(data.activities.moraleText(MoraleState::Bad, 1), 3);
  EXPECT_EQ(data.activities.moraleText(MoraleState::High, 2), 12);
}

// animationSet(id) is the catalogue's per-row set; the Idle row's set lives in its definition
// instead. Every used entry must have a weight in (0, 1], at least one repetition and no sound
// event.
TEST_F(ActivityCatalogueTest, AnimationSetsAreFilledOnlyWhereTheyPlay) {
  std::set<int> filled;
  for (int id = 0; id < ActivityCatalogue::ActivityCount; ++id) {
    AnimationSet set = data.activities.animationSet(id);
    if (set.empty()) continue;
    filled.insert(id);
    EXPECT_GT(set.usedEntries(), 0) << id;
    for (int i = 0; i < set.usedEntries(); ++i) {
      EXPECT_GT(set.mWeights[i].weight, 0.0f) << id;
      EXPECT_LE(set.mWeights[i].weight, 1.0f) << id;
      EXPECT_GE(set.mEntries[i].repetitions, 1) << id;
      EXPECT_EQ(set.mSoundEvents[i], nullptr) << id;
    }
  }
  EXPECT_EQ(filled.size(), 30u);
  EXPECT_FALSE(filled.count(A::Idle));
  EXPECT_FALSE(filled.count(A::FetchingAmmo_AmmoFetch));

  AnimationSet sitting = data.activities.animationSet(A::Sitting);
  EXPECT_EQ(sitting.usedEntries(), 3);
  EXPECT_FLOAT_EQ(sitting.weightTotal(), 1.1f);  // the weights need not add up to 1
  const AnimationSet& cleaning = data.activities.animationSet(A::Cleaning);
  EXPECT_STREQ(cleaning.mStart.name, "clean_start");
  EXPECT_EQ(cleaning.mEntries[0].repetitions, 4);
  EXPECT_EQ(data.activities.animationSet(A::PilotingSpaceFight).mEntries[4].repetitions, 8);

  // The idle definition has its own set; no other definition has one.
  EXPECT_EQ(act(A::Idle).mAnimationSet.usedEntries(), 4);
  // The loop starts at 1 because row 0 is the Idle row checked just above.
  for (int id = 1; id < ActivityCatalogue::ActivityCount; ++id) EXPECT_TRUE(act(id).mAnimationSet.empty()) << id;
}

// A set holds at most nine entries. A tenth add is dropped, so no entry reads "tenth", and the
// weight total stops at 9. Cumulative weights are running sums, so entry 4 reaches 5.
TEST(AnimationSetTest, ATenthAnimationIsDropped) {
  AnimationSet set;
  EXPECT_EQ(set.mEntryCount, 9);
  EXPECT_TRUE(set.empty());
  for (int i = 0; i < 10; ++i) set.addAnimation(i < 9 ? "a" : "tenth", 1.0f, 2);
  EXPECT_EQ(set.usedEntries(), 9);
  EXPECT_FLOAT_EQ(set.weightTotal(), 9.0f);
  EXPECT_FLOAT_EQ(set.mWeights[4].cumulative, 5.0f);
  for (const auto& e : set.mEntries) EXPECT_STREQ(e.name, "a");
}

// Collects the text ids of needs, activities, races, genders and morale texts, and expects the
// helper to report none without an English text.
TEST_F(ActivityCatalogueTest, EveryTextIdHasAnEnglishText) {
  std::vector<int> ids;
  for (int id = 0; id < ActivityCatalogue::NeedCount; ++id) {
    const NeedDefinition& n = data.activities.need(id);
    ids.insert(ids.end(), {n.mNameTextId, n.mDescriptionTextId, n.mStatusTextId});
  }
  for (int row = 0; row < ActivityCatalogue::ActivityCount; ++row) ids.push_back(act(row).mNameTextId);
  for (int i = 0; i < ActivityCatalogue::RaceCount; ++i) ids.push_back(data.activities.race(i).mTextId);
  for (int i = 0; i < ActivityCatalogue::GenderCount; ++i) ids.push_back(data.activities.gender(i).mTextId);
  for (int i = 0; i < ActivityCatalogue::MoraleTextCount; ++i) ids.push_back(data.activities.mMoraleTexts[i]);
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
}

}  // namespace
