/*
 * Checks the task catalogue filled by the crew data fixture. It verifies that task, skill, special
 * and trait records sit at their own ids, that tooltip keys continue the fixture's counter in a
 * fixed order, and that default tasks follow a profile's skills. It also checks how skill levels
 * map to bands, that unique crew members form complete profiles, that relation text groups cover
 * one unbroken id range, and that each text id has English text. The fixture fills the data in
 * SetUp. Its profiles fill skill slots in the given order and then let the catalogue assign the
 * default tasks.
 */
#include "simulation/crew/TaskCatalogue.h"

#include "CrewDataFixture.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <set>

using namespace Quill::FarlaneBase;

namespace {

class TaskCatalogueTest : public ::testing::Test {
protected:
  void SetUp() override { data.fill(); }
  const TaskCatalogue& tasks() { return data.tasks; }

  // Fills skill slots from slot 0 in the order given; slots beyond the list keep their defaults.
  CharacterProfile profileWithSkills(std::initializer_list<std::pair<TempSkills::Enum, float>> skills) {
    CharacterProfile p;
    int i = 0;
    for (auto [skill, level] : skills) {
      p.mSkills[i].mDefinition = tasks().skill(skill);
      p.mSkills[i++].mLevel = level;
    }
    tasks().assignDefaultTasks(p);
    return p;
  }

  CrewTest::CrewData data;
};

TEST_F(TaskCatalogueTest, TaskDefinitionsAreInIdOrderAndUseTheirActivity) {
  // The learning record is excluded here and checked separately below.
  for (int id = 0; id < TempTask::LearningTask; ++id) {
    const TaskDefinition& t = tasks().task(id);
    EXPECT_EQ(t.mTaskId, id);
    // Each real task runs in flight, in fight or in both, and carries no other environment bit.
    EXPECT_NE(t.mEnvironmentFlags & (FlightEnvironment | FightEnvironment), 0) << id;
    EXPECT_EQ(t.mEnvironmentFlags & ~(FlightEnvironment | FightEnvironment), 0) << id;
    EXPECT_EQ(t.mMinimumSkillLevel, 0.0f);
    EXPECT_EQ(t.mSecondFactor, 2.0f);
    EXPECT_TRUE(t.mAnimationFactor == 0.5f || t.mAnimationFactor == 0.8f) << id;
    EXPECT_NE(t.mActivity.mId, NoId) << id;
    // The task is named like its activity, and its activity trains the task's skill.
    EXPECT_EQ(t.mNameTextId, t.mActivity.mNameTextId) << id;
    // Tasks whose activity trains no skill skip this check.
    if (t.mActivity.mSkillPairs[0].skillId != NoId) {
      EXPECT_EQ(t.mActivity.mSkillPairs[0].skillId, t.mRequiredSkill) << id;
    }
    EXPECT_NE(t.mTaskClass, TaskClass::None) << id;
  }
  EXPECT_EQ(tasks().task(TempTask::PilotShipSpaceFightTask).mActivity.mId, TempActivities::Piloting);
  EXPECT_EQ(tasks().task(TempTask::PilotShipSpaceFightTask).mActivity.mName, "T683");
  EXPECT_EQ(tasks().task(TempTask::ManCannonTask).mCommandIconId, 28);
  EXPECT_EQ(tasks().task(TempTask::HackingTask).mRequiredSkill, TempSkills::HackingSkill);

  const TaskDefinition& learning = tasks().task(TempTask::LearningTask);
  // The learning record is left empty: it has no id, no activity and no factory.
  EXPECT_EQ(learning.mTaskId, NoId);
  EXPECT_EQ(learning.mActivity.mId, NoId);
  EXPECT_TRUE(learning.mFactory.empty());
}

TEST_F(TaskCatalogueTest, SkillsSpecialsAndTraitsAreInOrderAndInRange) {
  for (int id = 0; id < TaskCatalogue::SkillCount; ++id) {
    const SkillDefinition& s = tasks().skill(id);
    EXPECT_EQ(s.mSkillId, id);
    EXPECT_TRUE(s.mStanding >= -1 && s.mStanding <= 1);
    EXPECT_GT(s.mWeight, 0.0f);
    EXPECT_LE(s.mWeight, 4.0f);
  }
  for (int id = 0; id < TaskCatalogue::SpecialCount; ++id) EXPECT_EQ(tasks().special(id).mSpecialId, id);
  EXPECT_EQ(tasks().special(ModificatorType::LandMod).mNameTextId, 5182);
  EXPECT_EQ(tasks().special(ModificatorType::LandMod).mSpecialClass, SpecialClass::LandModClass);
  EXPECT_EQ(tasks().special(ModificatorType::FumblerMod).mSpecialClass, SpecialClass::Modificator);

  // Traits are stored as diets, then hobbies, then beliefs. mIndex restarts at 0 in each group,
  // while the record number runs on across groups.
  const int groupSizes[] = {TaskCatalogue::DietCount, TaskCatalogue::HobbyCount, TaskCatalogue::BeliefCount};
  int record = 0;
  for (int size : groupSizes)
    for (int i = 0; i < size; ++i, ++record) EXPECT_EQ(tasks().trait(record).mIndex, i) << record;
  EXPECT_EQ(tasks().trait(TaskCatalogue::FirstHobby).mNameTextId, 1154);
  EXPECT_EQ(tasks().trait(TaskCatalogue::TraitCount - 1).mSecondId, 293);
}

TEST_F(TaskCatalogueTest, TooltipKeysContinueAfterTheNeedsSkillsThenSpecialsThenTraits) {
  // Keys begin after the fixture's first counter plus one per need. Because of the pre-increment,
  // the first skill gets that value plus 1.
  std::int32_t key = CrewTest::CrewData::FirstKeyCounter + ActivityCatalogue::NeedCount;
  for (int id = 0; id < TaskCatalogue::SkillCount; ++id) EXPECT_EQ(tasks().skill(id).mTooltipKey, ++key);
  for (int id = 0; id < TaskCatalogue::SpecialCount; ++id) EXPECT_EQ(tasks().special(id).mTooltipKey, ++key);
  for (int i = 0; i < TaskCatalogue::TraitCount; ++i) EXPECT_EQ(tasks().trait(i).mTooltipKey, ++key);
  // The counter stops at the last key handed out, the last trait's.
  EXPECT_EQ(data.keyCounter, key);
}

TEST_F(TaskCatalogueTest, TooltipLookupFillsTitleAndBodyByKind) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(data.tooltip(tasks().skill(TempSkills::MedicSkill).mTooltipKey), P("T729", "T736"));
  EXPECT_EQ(data.tooltip(tasks().special(ModificatorType::AsketMod).mTooltipKey), P("T5180", "T5181"));
  // Beliefs have no title, only a body.
  EXPECT_EQ(data.tooltip(tasks().trait(TaskCatalogue::FirstBelief).mTooltipKey), P("", "T1159"));
  // A title passed in is kept, and the body is then left empty.
  EXPECT_EQ(data.tooltip(tasks().skill(TempSkills::MedicSkill).mTooltipKey, "kept"), P("kept", ""));
}

TEST_F(TaskCatalogueTest, DefaultTasksFollowTheSkillsInSlotOrder) {
  // Cleaning at 0.2 fills both the flight slot 0 and the fight slot 1. Piloting at level 0 gives
  // no default, and slot 2 stays NoId.
  const CharacterProfile cleaner = profileWithSkills({{TempSkills::CleaningSkill, 0.2f}, {TempSkills::PilotingSkill, 0.0f}});
  EXPECT_EQ(cleaner.mDefaultTasks[0], static_cast<std::uint32_t>(TempTask::CleanRoomTask));
  EXPECT_EQ(cleaner.mDefaultTasks[1], static_cast<std::uint32_t>(TempTask::CleanRoomTask));
  EXPECT_EQ(cleaner.mDefaultTasks[2], static_cast<std::uint32_t>(NoId));

  // When every skill is at level 0, no default task is assigned.
  const CharacterProfile idle = profileWithSkills({{TempSkills::CleaningSkill, 0.0f}, {TempSkills::CookingSkill, 0.0f}});
  EXPECT_EQ(idle.mDefaultTasks[0], static_cast<std::uint32_t>(NoId));
  EXPECT_EQ(idle.mDefaultTasks[1], static_cast<std::uint32_t>(NoId));

  // A fight-only first skill leaves the flight default to the next skill.
  const CharacterProfile hacker = profileWithSkills({{TempSkills::HackingSkill, 1.0f}, {TempSkills::PilotingSkill, 0.4f}});
  EXPECT_EQ(hacker.mDefaultTasks[0], static_cast<std::uint32_t>(TempTask::PilotShipTask));
  EXPECT_EQ(hacker.mDefaultTasks[1], static_cast<std::uint32_t>(TempTask::HackingTask));

  const CharacterProfile scientist = profileWithSkills({{TempSkills::DoScienceSkill, 0.6f}});
  // With no piloting or other flight skill, only the fight slot is checked; science maps it to the
  // shield task.
  EXPECT_EQ(scientist.mDefaultTasks[1], static_cast<std::uint32_t>(TempTask::ActivateShieldTask));
}

TEST(TaskCatalogueLevelBandTest, BandsEndAtTheirUpperBound) {
  // Each band includes its upper bound: 0.4 still gives band 1, and 0.6 gives band 2.
  const std::pair<float, int> cases[] = {{0.0f, 1}, {0.2f, 1}, {0.4f, 1}, {0.6f, 2}, {0.8f, 3}, {1.0f, 4}};
  for (auto [level, band] : cases) EXPECT_EQ(TaskCatalogue::levelBand(level), band) << level;
}

TEST_F(TaskCatalogueTest, UniqueCrewMembersAreCompleteProfiles) {
  for (int index = 0; index < TaskCatalogue::UniqueCount; ++index) {
    const CharacterProfile& p = tasks().uniqueProfile(index);
    const CharacterIdentity& id = p.mIdentity;
    EXPECT_EQ(id.mUniqueIndex, static_cast<std::uint32_t>(index));
    EXPECT_EQ(id.mCharacterId, 0xffffffffu);
    EXPECT_EQ(id.mProfileSeed, 9001u);
    EXPECT_FALSE(id.mName.empty());
    float points = 0.0f;
    for (const ProfileSkill& s : p.mSkills) {
      EXPECT_NE(s.mDefinition.mSkillId, NoId);
      EXPECT_EQ(s.mDefinition.mWeight, tasks().skill(s.mDefinition.mSkillId).mWeight);
      // Each 0.2 of skill level is one point; for example, levels 1.0 and 0.6 give 5 + 3 = 8
      // points.
      points += s.mLevel / 0.2f;
    }
    EXPECT_NEAR(points, static_cast<float>(p.mLevel), 1e-4f) << "level equals skill points";
    // The wage is 0.25 times the level squared; level 8 gives 0.01 × 64 × 25 = 16.
    EXPECT_FLOAT_EQ(id.mDailyWage, 0.01f * p.mLevel * p.mLevel * 25.0f);
    EXPECT_EQ(id.mBasePay, 0.0f);
    EXPECT_EQ(id.mDiet, 0u);
    EXPECT_EQ(id.mBelief, 0u);
    int specials = 0;
    for (int slot = 0; slot < CharacterIdentity::PromotionSlotCount; ++slot) {
      // Exactly the promotion slots 1, 3 and 5 hold a Special, and all others hold NoSpecial.
      const bool filled = slot == 1 || slot == 3 || slot == 5;
      EXPECT_EQ(id.mPromotionSpecials[slot] != NoSpecial, filled) << slot;
      if (filled) {
        EXPECT_LT(id.mPromotionSpecials[slot], static_cast<std::uint32_t>(ModificatorType::NumberOfMods));
        ++specials;
      }
    }
    EXPECT_EQ(specials, 3);
    EXPECT_EQ(p.mNeeds[0].mDefinition.mNeedId, TempNeeds::NeedForHealth);
    EXPECT_EQ(p.mNeeds[8].mDefinition.mNeedId, TempNeeds::NeedForTreatment);
    // Seventeen personal activities, running from first-aid healing to idle.
    ASSERT_EQ(p.mPersonalActivities.size(), 17u);
    EXPECT_EQ(p.mPersonalActivities.front().mId, TempActivities::GetHealing_FirstAid);
    EXPECT_EQ(p.mPersonalActivities.back().mId, TempActivities::Idle);
    EXPECT_EQ(p.mDefaultTasks[2], static_cast<std::uint32_t>(NoId));
  }
  const CharacterProfile& gunner = tasks().uniqueProfile(UniqueCrewMember::BrakkaThuul);
  EXPECT_EQ(gunner.mLevel, 8);
  EXPECT_EQ(gunner.mIdentity.mRace.mId, static_cast<std::uint32_t>(TempRace::AlienRace));
  EXPECT_EQ(gunner.mIdentity.mRace.mText, "T712");
  EXPECT_EQ(gunner.mIdentity.mReligion.mText, "Quillian");
  EXPECT_EQ(gunner.mDefaultTasks[0], static_cast<std::uint32_t>(TempTask::CleanRoomTask));
  EXPECT_EQ(gunner.mDefaultTasks[1], static_cast<std::uint32_t>(TempTask::ManGunTurretTask));
  const CharacterProfile& hacker = tasks().uniqueProfile(UniqueCrewMember::NiaCastellane);
  EXPECT_EQ(hacker.mDefaultTasks[0], static_cast<std::uint32_t>(TempTask::RepairRoomTask));
  EXPECT_EQ(hacker.mDefaultTasks[1], static_cast<std::uint32_t>(TempTask::HackingTask));
}

TEST_F(TaskCatalogueTest, RelationTextGroupsRunInBlocksOfTwenty) {
  std::set<int> ids;
  for (int g = 0; g < TaskCatalogue::RelationGroupCount; ++g) {
    const RelationTextGroup& group = tasks().relationGroup(g);
    EXPECT_EQ(group.mGroupIndex, g);
    // Title ids count up by one per group.
    EXPECT_EQ(group.mTitleTextId, 3169 + g);
    for (int i = 0; i < RelationTextGroup::TextCount; ++i) {
      ids.insert(group.mFirstTexts[i]);
      ids.insert(group.mSecondTexts[i]);
    }
  }
  // The first and second texts of all groups make 100 distinct ids from 3069 to 3168 with no gap.
  // Group 4 therefore starts at 3069 + 4 × 20 = 3149.
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(*ids.begin(), 3069);
  EXPECT_EQ(*ids.rbegin(), 3168);
  EXPECT_EQ(tasks().relationGroup(4).mFirstTexts[0], 3149);
  EXPECT_EQ(tasks().relationGroup(4).mSecondTexts[9], 3168);
}

TEST_F(TaskCatalogueTest, EveryTextIdHasAnEnglishText) {
  std::vector<int> ids;
  for (int id = 0; id < TaskCatalogue::TaskCount; ++id) ids.push_back(tasks().task(id).mNameTextId);
  for (int id = 0; id < TaskCatalogue::SkillCount; ++id)
    ids.insert(ids.end(), {tasks().skill(id).mNameTextId, tasks().skill(id).mDescriptionTextId});
  for (int id = 0; id < TaskCatalogue::SpecialCount; ++id)
    ids.insert(ids.end(), {tasks().special(id).mNameTextId, tasks().special(id).mDescriptionTextId});
  for (int i = 0; i < TaskCatalogue::TraitCount; ++i) ids.push_back(tasks().trait(i).mNameTextId);
  for (int g = 0; g < TaskCatalogue::RelationGroupCount; ++g) {
    const RelationTextGroup& group = tasks().relationGroup(g);
    ids.push_back(group.mTitleTextId);
    ids.insert(ids.end(), std::begin(group.mFirstTexts), std::end(group.mFirstTexts));
    ids.insert(ids.end(), std::begin(group.mSecondTexts), std::end(group.mSecondTexts));
  }
  for (int i = 0; i < TaskCatalogue::UniqueCount; ++i) ids.push_back(tasks().uniqueProfile(i).mIdentity.mQuoteTextId);
  // Every name, description, title, relation and quote id collected above must have English text.
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
}

}  // namespace
