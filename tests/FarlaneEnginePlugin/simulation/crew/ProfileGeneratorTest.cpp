/*
 * Tests generateProfile, which turns a GenerationRequest of seed, level, request flag and three
 * skill ids into a CharacterProfile, using a catalogue filled with the Need creators. The fixture
 * keeps a counter that generation advances for each character, so ids run 101, 102 and on from the
 * starting 100. The tests check that a seed fully decides the content, the ranges of identity
 * fields, that personal activities are shared, and how level points are spread over the three
 * skills. Flag 1 marks a requested profile and flag 0 a free spread.
 */
#include "simulation/crew/ProfileGenerator.h"

#include "CrewDataFixture.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/TaskCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>

using namespace Quill::FarlaneBase;

namespace {

class ProfileGeneratorTest : public ::testing::Test {
protected:
  // Filling with the creators gives the need definitions working factories, which the generated
  // needs use.
  ProfileGeneratorTest() { data.fill(Need::Creators()); }

  CharacterProfile make(std::uint32_t seed, std::uint32_t level, std::uint32_t flag,
                        std::array<std::uint32_t, 3> skills = {TempSkills::CleaningSkill, TempSkills::PilotingSkill,
                                                               TempSkills::CookingSkill}) {
    GenerationRequest request;
    request.mSeed = seed;
    request.mLevel = level;
    request.mRequestFlag = flag;
    // The three skill ids are copied in order; the generator sees them in this slot order.
    for (int i = 0; i < 3; ++i) request.mSkills[i] = skills[static_cast<std::size_t>(i)];
    CharacterProfile profile;
    generateProfile(request, profile, data.activities, data.tasks, counter);
    return profile;
  }
  static int points(const CharacterProfile& p, int slot) {
    // Skill levels come in steps of 0.2, so a level of 0.6 counts as 3 points; lround absorbs
    // float error.
    return static_cast<int>(std::lround(p.mSkills[slot].mLevel / 0.2f));
  }

  CrewTest::CrewData data;
  std::uint32_t counter = 100;
};

TEST_F(ProfileGeneratorTest, TheSameRequestGivesTheSameCharacterWithANewId) {
  const CharacterProfile a = make(777, 5, 1);
  const CharacterProfile b = make(777, 5, 1);
  // The id comes from the shared counter, not from the seed, so equal requests still get distinct
  // ids.
  EXPECT_EQ(a.mIdentity.mCharacterId, 101u);
  EXPECT_EQ(b.mIdentity.mCharacterId, 102u);
  EXPECT_FALSE(a.mIdentity.mName.empty());
  EXPECT_EQ(a.mIdentity.mName, b.mIdentity.mName);
  EXPECT_EQ(a.mIdentity.mDescription, b.mIdentity.mDescription);
  EXPECT_EQ(a.mIdentity.mBasePay, b.mIdentity.mBasePay);
  EXPECT_EQ(a.mIdentity.mLeaning, b.mIdentity.mLeaning);
  for (int k = 0; k < CharacterIdentity::PromotionSlotCount; ++k)
    EXPECT_EQ(a.mIdentity.mPromotionSpecials[k], b.mIdentity.mPromotionSpecials[k]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.mSkills[i].mLevel, b.mSkills[i].mLevel);
  EXPECT_EQ(a.mIdentity.mRequest.mSeed, 777u);
  // The two names are compared joined, so the check passes if either seed's name differs from seed
  // 777's.
  EXPECT_NE(make(778, 5, 1).mIdentity.mName + make(779, 5, 1).mIdentity.mName,
            a.mIdentity.mName + a.mIdentity.mName);
}

TEST_F(ProfileGeneratorTest, EveryCharacterIsComplete) {
  std::set<std::uint32_t> races;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    // Seeds 1 to 60 cover levels 1 to 10 through 1 + seed % 10.
    const CharacterProfile p = make(seed, 1 + seed % 10, 1);
    const CharacterIdentity& id = p.mIdentity;
    races.insert(id.mRace.mId);
    const bool alien = id.mRace.mId == static_cast<std::uint32_t>(TempRace::AlienRace);
    EXPECT_EQ(alien, id.mGender.mId == static_cast<std::uint32_t>(TempGender::Hybrid)) << seed;
    EXPECT_LT(id.mReligion.mId, 3u);
    EXPECT_GE(id.mBasePay, 23000.0f);
    EXPECT_LE(id.mBasePay, 33000.0f);
    const auto l = static_cast<float>(p.mLevel);
    // For example, base pay 25000 at level 5 gives 25000 * 0.01 * 25 * 0.01 + 20 = 82.5.
    EXPECT_NEAR(id.mDailyWage, id.mBasePay * 0.01f * l * l * 0.01f + 20.0f, 1e-3f);
    EXPECT_GE(id.mLeaning, -1.0f);
    EXPECT_LE(id.mLeaning, 1.0f);
    int specials = 0;
    std::set<std::uint32_t> kinds;
    for (std::uint32_t s : id.mPromotionSpecials) {
      // Empty promotion slots hold NoSpecial and are skipped; the rest must number two to six and
      // all differ.
      if (s == NoSpecial) continue;
      ++specials;
      EXPECT_LT(s, 10u);
      kinds.insert(s);
    }
    EXPECT_GE(specials, 2);
    EXPECT_LE(specials, 6);
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(specials)) << "no Special twice";
    EXPECT_LT(id.mDiet, 3u);
    EXPECT_LT(id.mHobby, 5u);
    EXPECT_LT(id.mBelief, 7u);
    EXPECT_EQ(p.mNeeds[0].mDefinition.mNeedId, TempNeeds::NeedForHealth);
    EXPECT_EQ(p.mNeeds[8].mDefinition.mNeedId, TempNeeds::NeedForTreatment);
    EXPECT_EQ(p.mPersonalActivities.size(), 17u);
    // No default task is set for the space station environment.
    EXPECT_EQ(p.mDefaultTasks[TaskEnvironments::SpaceStation], static_cast<std::uint32_t>(NoId));
  }
  // Across the 60 seeds both races must occur, so the race is not fixed.
  EXPECT_EQ(races.size(), 2u) << "humans and aliens both occur";
}

// Job boards hold hundreds of profiles: their personal activities are one list, copied from the
// catalogue once, not a copy per character.
TEST_F(ProfileGeneratorTest, CharactersShareOneListOfPersonalActivitiesCopiedFromTheCatalogue) {
  const CharacterProfile a = make(11, 3, 1);
  const CharacterProfile b = make(12, 7, 1);
  // The two profiles hold the same list object, checked by address.
  EXPECT_EQ(&a.mPersonalActivities.list(), &b.mPersonalActivities.list());
  ASSERT_EQ(a.mPersonalActivities.size(), std::size(TaskCatalogue::PersonalActivities));
  for (std::size_t i = 0; i < a.mPersonalActivities.size(); ++i) {
    const ActivityDefinition& kept = a.mPersonalActivities.list()[i];
    const ActivityDefinition& source = data.activities.activity(TaskCatalogue::PersonalActivities[i]);
    EXPECT_NE(&kept, &source) << "a copy, not the catalogue's entry";
    EXPECT_EQ(kept.mId, source.mId) << i;
    EXPECT_EQ(kept.mName, source.mName) << i;
  }
  // Regenerating a profile replaces its list; a copy of the profile keeps what it had.
  CharacterProfile c = a;
  // Clearing a copy leaves the original's 17 entries alone.
  c.mPersonalActivities.clear();
  EXPECT_TRUE(c.mPersonalActivities.empty());
  EXPECT_EQ(a.mPersonalActivities.size(), 17u);
}

TEST_F(ProfileGeneratorTest, ARequestedProfileSpendsItsLevelOnItsSkillsInOrder) {
  for (std::uint32_t level = 1; level <= 10; ++level) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      // Seeds step by 31 over 12 values for each level from 1 to 10.
      const CharacterProfile p = make(seed * 31, level, 1);
      int sum = 0;
      for (int i = 0; i < 3; ++i) {
        EXPECT_LE(points(p, i), 5);
        sum += points(p, i);
      }
      // A requested profile spends exactly its level. No skill takes more than 5 points, so the
      // three slots hold at most 15, enough for level 10.
      EXPECT_EQ(sum, static_cast<int>(level)) << "level " << level << " seed " << seed;
      EXPECT_EQ(p.mSkills[0].mDefinition.mSkillId, TempSkills::CleaningSkill);
      EXPECT_EQ(p.mSkills[2].mDefinition.mSkillId, TempSkills::CookingSkill);
      // A profile with any cleaning points gets room cleaning as its default space-flight task.
      if (p.mSkills[0].mLevel > 0.0f) {
        EXPECT_EQ(p.mDefaultTasks[TaskEnvironments::SpaceFlight], static_cast<std::uint32_t>(TempTask::CleanRoomTask));
      }
    }
  }
}

TEST_F(ProfileGeneratorTest, AFreeSpreadIsSortedAndMayFallShortOfItsLevel) {
  bool shortfall = false;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const CharacterProfile p = make(seed, 10, 0);
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_LE(points(p, i), 5);
      sum += points(p, i);
      // A free spread orders its skills from highest to lowest level.
      if (i > 0) { EXPECT_GE(p.mSkills[i - 1].mLevel, p.mSkills[i].mLevel) << seed; }
    }
    EXPECT_LE(sum, 10);
    shortfall = shortfall || sum < 10;
  }
  // At level 10, at least one of the 40 seeds must spend fewer than 10 points.
  EXPECT_TRUE(shortfall);
}

TEST_F(ProfileGeneratorTest, RequestsOutsideTheTablesAreBroughtIntoThem) {
  struct Case {
    std::uint32_t level;
    std::int32_t expected;
  };
  // Level 0 is raised to 1, and anything above 10 is cut to 10, even a value near the uint32
  // limit.
  for (const Case& c : {Case{0, 1}, Case{77, 10}, Case{4000000000u, 10}}) {
    const CharacterProfile p = make(5, c.level, 1);
    EXPECT_EQ(p.mLevel, c.expected) << c.level;
  }
  const CharacterProfile p = make(5, 4, 1, {42, TempSkills::MedicSkill, NoId});
  // An unknown skill id, 42, becomes NoId with level 0, while the known skill in the next slot is
  // kept.
  EXPECT_EQ(p.mSkills[0].mDefinition.mSkillId, NoId);
  EXPECT_EQ(p.mSkills[0].mLevel, 0.0f);
  EXPECT_EQ(p.mSkills[1].mDefinition.mSkillId, TempSkills::MedicSkill);
}

}  // namespace
