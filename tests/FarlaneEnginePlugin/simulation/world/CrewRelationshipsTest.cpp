/*
 * Checks how crew pairs are scored and tracked: a pure compatibility function of two
 * level-and-trait profiles, and the one record per living pair that a player keeps through hire,
 * promotion, death and firing. It also covers how a record's value drifts in flight and turns into
 * both members' mood modifiers, how saved values return, and firing by count. CrewedGame starts a
 * real game through CrewWorld and hires applicants whose level and traits the test overwrites.
 * Pairs are looked up by crew slot, so each test hires before it reads any record.
 */
#include "simulation/world/CrewRelationships.h"

#include "../crew/CrewShipFixture.h"
#include "CrewWorldFixture.h"
#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <map>

using namespace Quill::FarlaneBase;

namespace {

// Every case is tried in both orders, so the score must be symmetric. The lower level decides how
// many traits count: the diet alone below 4, diet and hobby at 5, and all three at 7. A zero trait
// against a set one counts as a mismatch, and the last case is the sum of a match, a mismatch and
// a match.
TEST(CrewRelationshipsTest, CompatibilityCountsMoreTraitsAtHigherLevels) {
  struct Case {
    std::int32_t levelA, levelB;
    std::uint32_t traitsA[3], traitsB[3];
    float expected;
  };
  const Case cases[] = {
      {2, 2, {1, 2, 3}, {1, 0, 0}, 0.046041667f},
      {2, 2, {1, 2, 3}, {0, 2, 3}, -0.027083332f},  // only the diet counts below level 4
      {5, 8, {1, 2, 3}, {1, 2, 0}, 0.092083334f},
      {8, 8, {1, 2, 3}, {0, 0, 0}, -0.081249996f},
      {7, 9, {1, 2, 3}, {1, 0, 3}, 0.046041667f + -0.027083332f + 0.046041667f},
  };
  for (const Case& c : cases) {
    RelationshipProfile a{c.levelA, {c.traitsA[0], c.traitsA[1], c.traitsA[2]}};
    RelationshipProfile b{c.levelB, {c.traitsB[0], c.traitsB[1], c.traitsB[2]}};
    EXPECT_FLOAT_EQ(CrewRelationships::compatibilityOf(a, b), c.expected) << c.levelA << " " << c.levelB;
    EXPECT_FLOAT_EQ(CrewRelationships::compatibilityOf(b, a), c.expected);
  }
}

// A new game under way on the large ship, hiring applicants of the job boards' making whose level
// and traits (diet, hobby, belief) the test chooses; the world answers the relationship profiles.
struct CrewedGame {
  // Generates a job-board applicant with the next seed, then overwrites the level and the diet,
  // hobby and belief traits before hiring, so the records made at hire already see the chosen
  // values.
  CrewMember& hire(std::int32_t level, std::array<std::uint32_t, 3> traits) {
    CharacterProfile p = CrewWorld::Applicant(*world, ++seed, 2, TempSkills::CleaningSkill,
                                              TempSkills::RepairingSkill, TempSkills::PilotingSkill);
    p.mLevel = level;
    p.mIdentity.mDiet = traits[0];
    p.mIdentity.mHobby = traits[1];
    p.mIdentity.mBelief = traits[2];
    return CrewWorld::Hire(*world, p);
  }
  // Keeps the applicant as generated, so its traits, and the compatibility they give, are whatever
  // the seed yields.
  CrewMember& hire() { return CrewWorld::Hire(*world, CrewWorld::Applicant(*world, ++seed, 2, 0, 1, 2)); }
  // Either order of the two slots finds the same record; null means the pair has none.
  CrewRelationship* pair(int a, int b) { return captain.getRelationship(a, b); }
  static bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }

  using CrewWorld = CrewWorldTest::CrewWorld;
  // world must stay declared before captain: members initialise in declaration order, and captain
  // binds to the player inside world.
  std::unique_ptr<GameWorld> world = CrewWorld::NewGame();
  Player& captain = world->mPlayer;
  // Pre-incremented, so the first applicant uses seed 31 and each hire in one game gets a fresh
  // but repeatable seed.
  std::uint32_t seed = 30;
};

struct RelationshipsTest : ::testing::Test, CrewedGame {};

TEST_F(RelationshipsTest, EveryLivingPairGetsOneRecordFromHireToLeave) {
  CrewMember& first = hire(3, {1, 1, 1});
  CrewMember& second = hire(3, {1, 1, 2});
  CrewMember& third = hire();
  // Three members make three pairs: 0-1, 0-2 and 1-2.
  ASSERT_EQ(captain.relationships().records().size(), 3u);
  CrewRelationship* r = pair(1, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, pair(0, 1));
  // The earlier hire, in the lower slot, is the record's first crew member.
  EXPECT_EQ(r->mFirstCrew, &first);
  EXPECT_FLOAT_EQ(r->mValue, 0.5f);
  EXPECT_FLOAT_EQ(r->mCompatibility, 0.046041667f) << "only the diet counts below level 4";
  EXPECT_TRUE(endsWith(r->mFirstModifier.mDescription, " " + second.getName())) << r->mFirstModifier.mDescription;
  EXPECT_TRUE(endsWith(r->mSecondModifier.mDescription, " " + first.getName())) << r->mSecondModifier.mDescription;
  // A fresh record starts at 0.5, with its modifier attached but switched off by a zero factor.
  EXPECT_FLOAT_EQ(r->mFirstModifier.value(), 0.05f);
  EXPECT_FLOAT_EQ(r->mFirstModifier.factor(), 0.0f);
  EXPECT_TRUE(first.hasMoodModifier(&r->mFirstModifier));
  EXPECT_TRUE(second.hasMoodModifier(&r->mSecondModifier));

  // A promotion recomputes the member's records: at level 4 the hobby counts too.
  ASSERT_TRUE(first.levelUp(0));
  // The levels are now 4 and 3, so the pair still counts only the diet.
  EXPECT_FLOAT_EQ(pair(0, 1)->mCompatibility, 0.046041667f) << "the lower level decides";
  ASSERT_TRUE(second.levelUp(0));
  // Both members are at level 4, and diet 1 and hobby 1 are alike, so two matches count; the
  // differing beliefs still do not.
  EXPECT_FLOAT_EQ(pair(0, 1)->mCompatibility, 2 * 0.046041667f);

  // The dead lose their records and never get new ones; the fired take their modifiers along.
  third.die();
  // Slot 2 died, so its pairs with slots 0 and 1 are gone.
  EXPECT_EQ(pair(0, 2), nullptr);
  // The new hire takes slot 3 and pairs only with the living members.
  hire();
  EXPECT_EQ(pair(2, 3), nullptr);
  ASSERT_NE(pair(0, 3), nullptr);
  ASSERT_NE(pair(1, 3), nullptr);
  const std::size_t held = second.moraleEffects().size();
  // Firing slot 0 drops its pairs 0-1 and 0-3, which leaves only 1-3.
  captain.fireCrewMemberInSlot(0);
  EXPECT_EQ(captain.relationships().records().size(), 1u);
  EXPECT_EQ(second.moraleEffects().size(), held - 1) << "the pair with the fired member is gone";
  // The firing does not renumber slots: the survivors keep slots 1 and 3, and the lower slot holds
  // the first modifier.
  EXPECT_TRUE(second.hasMoodModifier(&pair(1, 3)->mFirstModifier));
}

// Two level-2 members with equal diets score 0.046041667 a day, so their value climbs from 0.5.
TEST_F(RelationshipsTest, ValuesDriftInFlightAndTurnIntoMorale) {
  hire(2, {1, 1, 1});
  hire(2, {1, 1, 1});
  CrewRelationship* r = pair(0, 1);
  // Updates take days, so a tick is 1/144 of a day and the loop cap is twenty days.
  const float tick = 1.0f / 144.0f;
  int ticks = 0;
  ASSERT_NE(world->mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::Orbit) << "under way";
  while (r->mFirstModifier.factor() == 0.0f && ticks < 144 * 20) {
    captain.updateRelationships(tick);
    ++ticks;
  }
  // 0.3 / 0.046041667 is about 6.52 days, so the modifier turns on once the value nears 0.8.
  EXPECT_NEAR(ticks / 144.0, 6.5, 0.05) << "0.3 to climb at 0.046 a day";
  EXPECT_FLOAT_EQ(r->mSecondModifier.factor(), 1.0f);
  const float value = r->mValue;
  world->mPlayerShip.setMovementState(Quill::FarlaneBase::PlayerShip::MovementState::Orbit);
  captain.updateRelationships(tick);
  EXPECT_FLOAT_EQ(r->mValue, value) << "nothing moves in orbit";
  world->mPlayerShip.setMovementState(Quill::FarlaneBase::PlayerShip::MovementState::Drift);
  // The factor read here is what the orbit update left behind: the value held still, yet the
  // modifier was switched off.
  EXPECT_FLOAT_EQ(r->mFirstModifier.factor(), 0.0f);

  // From just above 0.8, 0.75 days at -1 leaves about 0.05, which is low enough for a factor of
  // -1.
  r->mRate = -1.0f;  // a set rate replaces the compatibility
  captain.updateRelationships(0.75f);
  EXPECT_FLOAT_EQ(r->mFirstModifier.factor(), -1.0f);
  // Five more days at -1 would go well below zero; the value stops at 0.
  captain.updateRelationships(5.0f);
  EXPECT_FLOAT_EQ(r->mValue, 0.0f);
}

// Records are saved in pair order 0-1, 0-2, 1-2. A crew of two takes back only the pair whose
// slots both exist.
TEST_F(RelationshipsTest, SavedValuesReturnToThePairsThatStillExist) {
  hire();
  hire();
  hire();
  pair(0, 1)->mValue = 0.9f;
  pair(1, 2)->mValue = 0.2f;
  OrvantaPB::Player saved;
  captain.save(saved);
  ASSERT_EQ(saved.relationships_size(), 3);
  EXPECT_EQ(saved.relationships(2).first_slot(), 1u);
  EXPECT_EQ(saved.relationships(2).second_slot(), 2u);

  // Another game whose crew has only the members of slots 0 and 1.
  CrewedGame other;
  other.hire();
  other.hire();
  other.captain.loadRelationships(saved);
  ASSERT_EQ(other.captain.relationships().records().size(), 1u);
  // Pair 0-1 regains 0.9, found in either slot order; the 0.2 of pair 1-2 has no pair to return
  // to.
  EXPECT_FLOAT_EQ(other.captain.getRelationship(1, 0)->mValue, 0.9f);
}

// fireCrew returns how many it fired, never more than the count asked for or the crew it has, and
// the crew must shrink by that number.
TEST(RelationshipsByScript, FiringCrewByScript) {
  struct Case {
    int hired, dead, count, fired;
  };
  // Firing everybody from every start place must never step past the closing list.
  const Case cases[] = {{0, 0, 3, 0}, {1, 0, 1, 1}, {2, 0, 2, 2}, {3, 0, 3, 3}, {5, 0, 5, 5}, {6, 0, 6, 6}, {7, 0, 7, 7}, {4, 0, 2, 2}, {8, 0, 8, 8}, {5, 0, 9, 5},
                        {4, 4, 4, 2}, {6, 0, 0, 0}};  // the picks pass over the dead
  for (const Case& c : cases) {
    CrewTest::CrewShip game;
    // Profiles are seeded 1 upward, one per hire.
    for (int i = 0; i < c.hired; ++i)
      game.hire(game.profile(static_cast<std::uint32_t>(i + 1), 2, TempSkills::CleaningSkill, TempSkills::RepairingSkill,
                             TempSkills::PilotingSkill));
    // The first members of the crew die before the firing.
    for (int i = 0; i < c.dead; ++i) game.crew[static_cast<std::size_t>(i)]->die();
    Player& p = *game.player;
    EXPECT_EQ(p.fireCrew(c.count), c.fired) << c.hired << " " << c.count;
    EXPECT_EQ(p.getNumberOfCrewMembers(), c.hired - c.fired) << c.hired << " " << c.count;
  }
}

}  // namespace
