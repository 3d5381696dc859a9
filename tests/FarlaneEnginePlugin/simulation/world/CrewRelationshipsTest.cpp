#include "simulation/world/CrewRelationships.h"

#include "PlayerFixture.h"
#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <map>

using namespace Quill::FarlaneBase;

namespace {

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

class RelationshipsTest : public OrvantaTest::PlayerFixture {
public:
  RelationshipsTest() {
    for (std::size_t i = 0; i < crew.size(); ++i) crew[i].name = "crew" + std::to_string(i);
  }
  PlayerWorld crewWorld() {
    PlayerWorld w = world();
    w.crew = crewSlots();
    w.relationshipProfiles = RelationshipProfileLookup::bind<&RelationshipsTest::profileOf>(this);
    return w;
  }
  RelationshipProfile profileOf(PlayerCrewMember* member) { return profiles[member]; }
  void hire(int n) {
    for (int i = 0; i < n; ++i) captain.employCrewMember(profile);
  }
  CrewRelationship* pair(int a, int b) { return captain.getRelationship(a, b); }

  std::map<PlayerCrewMember*, RelationshipProfile> profiles;
  CharacterProfile profile;
  Player captain{ship, crewWorld()};
};

TEST_F(RelationshipsTest, EveryLivingPairGetsOneRecordFromHireToLeave) {
  profiles[&crew[0]] = {2, {1, 1, 1}};
  profiles[&crew[1]] = {2, {1, 2, 2}};
  hire(3);
  ASSERT_EQ(captain.relationships().records().size(), 3u);
  CrewRelationship* r = pair(1, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, pair(0, 1));
  EXPECT_EQ(r->mFirstCrew, &crew[0]);
  EXPECT_FLOAT_EQ(r->mValue, 0.5f);
  EXPECT_FLOAT_EQ(r->mCompatibility, 0.046041667f);
  EXPECT_EQ(r->mFirstModifier.mDescription, "text 3678 crew1");
  EXPECT_EQ(r->mSecondModifier.mDescription, "text 3678 crew0");
  EXPECT_FLOAT_EQ(r->mFirstModifier.mValue, 0.05f);
  EXPECT_FLOAT_EQ(r->mFirstModifier.mFactor, 0.0f);
  EXPECT_TRUE(crew[0].hasMoodModifier(&r->mFirstModifier));
  EXPECT_TRUE(crew[1].hasMoodModifier(&r->mSecondModifier));

  // A promotion recomputes the member's records.
  profiles[&crew[0]] = {5, {1, 1, 1}};
  profiles[&crew[1]] = {4, {1, 1, 2}};
  crew[1].promoted.emit(&crew[1]);
  EXPECT_FLOAT_EQ(pair(0, 1)->mCompatibility, 2 * 0.046041667f);

  // The dead lose their records and never get new ones; the fired take their modifiers along.
  crew[2].crewState = CrewState::Dead;
  crew[2].died.emit(&crew[2]);
  EXPECT_EQ(pair(0, 2), nullptr);
  hire(1);
  EXPECT_EQ(pair(2, 3), nullptr);
  EXPECT_NE(pair(0, 3), nullptr);
  captain.fireCrewMemberInSlot(0);
  EXPECT_EQ(captain.relationships().records().size(), 1u);
  EXPECT_EQ(crew[1].modifiers.size(), 2u) << "the station modifier and the pair with crew3";
}

TEST_F(RelationshipsTest, ValuesDriftInFlightAndTurnIntoMorale) {
  profiles[&crew[0]] = {2, {1, 1, 1}};
  profiles[&crew[1]] = {2, {1, 1, 1}};
  hire(2);
  CrewRelationship* r = pair(0, 1);
  const float tick = 1.0f / 144.0f;
  int ticks = 0;
  ship.movementState = 1;  // flying
  while (r->mFirstModifier.mFactor == 0.0f && ticks < 144 * 20) {
    captain.updateRelationships(tick);
    ++ticks;
  }
  EXPECT_NEAR(ticks / 144.0, 6.5, 0.05) << "0.3 to climb at 0.046 a day";
  EXPECT_FLOAT_EQ(r->mSecondModifier.mFactor, 1.0f);
  const float value = r->mValue;
  ship.movementState = 0;
  captain.updateRelationships(tick);
  EXPECT_FLOAT_EQ(r->mValue, value) << "nothing moves in orbit";
  ship.movementState = 2;
  EXPECT_FLOAT_EQ(r->mFirstModifier.mFactor, 0.0f);

  r->mRate = -1.0f;  // a set rate replaces the compatibility
  captain.updateRelationships(0.75f);
  EXPECT_FLOAT_EQ(r->mFirstModifier.mFactor, -1.0f);
  captain.updateRelationships(5.0f);
  EXPECT_FLOAT_EQ(r->mValue, 0.0f);
}

TEST_F(RelationshipsTest, SavedValuesReturnToThePairsThatStillExist) {
  hire(3);
  pair(0, 1)->mValue = 0.9f;
  pair(1, 2)->mValue = 0.2f;
  OrvantaPB::Player saved;
  captain.save(saved);
  ASSERT_EQ(saved.relationships_size(), 3);
  EXPECT_EQ(saved.relationships(2).first_slot(), 1u);
  EXPECT_EQ(saved.relationships(2).second_slot(), 2u);

  // A fresh player whose crew lost member 2 (dead members are not saved).
  std::array<OrvantaTest::RecordingCrewMember, 8> others;
  others[0].employed = others[1].employed = true;
  PlayerWorld w = world();
  for (std::size_t i = 0; i < 8; ++i) w.crew[i] = &others[i];
  w.relationshipProfiles = RelationshipProfileLookup::bind<&RelationshipsTest::profileOf>(this);
  Player loaded(ship, w);
  loaded.loadRelationships(saved);
  ASSERT_EQ(loaded.relationships().records().size(), 1u);
  EXPECT_FLOAT_EQ(loaded.getRelationship(1, 0)->mValue, 0.9f);
}

TEST_F(RelationshipsTest, FiringCrewByScript) {
  struct Case {
    int hired, dead, count, fired;
  };
  // Firing everybody from every start place must never step past the closing list.
  const Case cases[] = {{0, 0, 3, 0}, {1, 0, 1, 1}, {2, 0, 2, 2}, {3, 0, 3, 3}, {5, 0, 5, 5}, {6, 0, 6, 6}, {7, 0, 7, 7}, {4, 0, 2, 2}, {8, 0, 8, 8}, {5, 0, 9, 5},
                        {4, 4, 4, 2}, {6, 0, 0, 0}};  // the picks pass over the dead
  for (const Case& c : cases) {
    std::array<OrvantaTest::RecordingCrewMember, 8> members;
    PlayerWorld w = world();
    for (std::size_t i = 0; i < 8; ++i) w.crew[i] = &members[i];
    Player p(ship, w);
    for (int i = 0; i < c.hired; ++i) p.employCrewMember(profile);
    for (int i = 0; i < c.dead; ++i) members[static_cast<std::size_t>(i)].crewState = CrewState::Dead;
    EXPECT_EQ(p.fireCrew(c.count), c.fired) << c.hired << " " << c.count;
    EXPECT_EQ(p.getNumberOfCrewMembers(), c.hired - c.fired) << c.hired << " " << c.count;
  }
}

}  // namespace
