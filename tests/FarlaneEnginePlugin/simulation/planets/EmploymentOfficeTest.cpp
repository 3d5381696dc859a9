/*
 * Tests the job board's applicant list: the initial six drawn from a seed, timed arrivals and
 * departures driven by `update`, searches that add applicants in a level range, the sort order,
 * and capping at fifteen. It also covers the save/load round trip, including clamping of bad
 * levels, and the change signal on removal. Most tests fill the board directly with `addFixed` and
 * advance its clock with `update(time)`. The tests that need real profiles bind the board to a
 * crew profile source first; its id counter shows how many profiles were made.
 */
#include "simulation/planets/EmploymentOffice.h"

#include "../crew/CrewDataFixture.h"
#include "framework/NoneValue.h"
#include "simulation/crew/CrewProfileSource.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using Quill::FarlaneBase::CharacterProfile;
using Quill::FarlaneBase::EmploymentOffice;
using Quill::FarlaneBase::GenerationRequest;

// The "none" value as an unsigned skill id. It marks an unused skill slot both in requests and in
// saved applicants.
constexpr auto Free = static_cast<std::uint32_t>(Quill::QuillBase::None);

// The game's applicant source over the crew catalogues, numbering from its own id counter.
struct Applicants {
  // The members are constructed first, so `source` already holds the counter and a lookup bound to
  // `crew.texts`. Only the catalogue contents are filled here.
  Applicants() { crew.fill(); }
  CrewTest::CrewData crew;
  // The profile source numbers characters from here, so after N profiles the counter reads 100 +
  // N.
  std::uint32_t characterIds = 100;
  Quill::FarlaneBase::CrewProfileSource source{characterIds,
                                               Quill::FarlaneBase::TextLookup::bind<&CrewTest::FakeTexts::lookup>(&crew.texts)};
};

std::int32_t levelOf(const EmploymentOffice& board, std::int32_t slot) { return board.applicant(slot).mLevel; }
std::uint32_t seedOf(const EmploymentOffice& board, std::int32_t slot) {
  return board.applicant(slot).mIdentity.mRequest.mSeed;
}

// Applicants of fixed levels (lowest = highest), each staying `stay` days from the board's clock.
void addFixed(EmploymentOffice& board, std::uint32_t seed, std::int32_t level, double stay, bool searched = false) {
  // The same level is passed as both lowest and highest, so the applicant's level is fixed. The
  // three skills are left free.
  board.addApplicant(seed, level, level, Free, Free, Free, searched, stay);
}

// Returned as a set, so three distinct skills give size 3 and a repeated skill gives fewer.
std::set<std::uint32_t> skillsOf(const CharacterProfile& p) {
  return {p.mIdentity.mRequest.mSkills[0], p.mIdentity.mRequest.mSkills[1], p.mIdentity.mRequest.mSkills[2]};
}

// From seed 1234, init makes six applicants with lowest level 1 and ceilings 1, 2, 3, 4, 4, 4.
// Each departs between 1.75 and 5.25 + 3.5 × 5 = 22.75 days.
TEST(EmploymentOffice, InitGivesSixApplicantsOfTheFirstLevelsFromTheSeed) {
  Applicants applicants;
  EmploymentOffice board;
  board.setProfileSource(&applicants.source);
  board.init(1234, &applicants.crew.tasks, &applicants.crew.activities);
  ASSERT_EQ(board.applicantCount(), 6);
  EXPECT_EQ(board.targetCount(), 6);
  EXPECT_TRUE(board.isInitialized());
  EXPECT_EQ(applicants.characterIds, 106u) << "one profile made per applicant";
  std::vector<std::uint32_t> highest;
  for (std::int32_t slot = 0; slot < 6; ++slot) {
    const GenerationRequest& r = board.applicant(slot).mIdentity.mRequest;
    EXPECT_EQ(r.mLowestLevel, 1u);
    EXPECT_GE(r.mLevel, r.mLowestLevel);
    EXPECT_LE(r.mLevel, r.mHighestLevel);
    EXPECT_EQ(skillsOf(board.applicant(slot)).size(), 3u) << "three different skills";
    EXPECT_GT(board.applicant(slot).mIdentity.mCharacterId, 100u);
    EXPECT_GE(board.departureTime(slot), 1.75);
    EXPECT_LE(board.departureTime(slot), 5.25 + 3.5 * 5);
    if (slot > 0) { EXPECT_LE(levelOf(board, slot - 1), levelOf(board, slot)) << "lowest level first"; }
    highest.push_back(r.mHighestLevel);
  }
  std::sort(highest.begin(), highest.end());
  EXPECT_EQ(highest, (std::vector<std::uint32_t>{1, 2, 3, 4, 4, 4}));

  // A board without a profile source or catalogues draws the same seeds and departure times. The
  // draw therefore depends only on the seed.
  EmploymentOffice again;
  again.init(1234, nullptr, nullptr);
  for (std::int32_t slot = 0; slot < 6; ++slot) {
    EXPECT_EQ(seedOf(again, slot), seedOf(board, slot));
    EXPECT_EQ(again.departureTime(slot), board.departureTime(slot));
  }
}

// One `update(4.0)` brings one arrival with lowest level 1. Its ceiling is the lowest level
// missing among those present: {1,2,3} gives 4, {2,3} gives 1, {1,2,4,10} gives 3, and 1 to 9 all
// present gives 1.
TEST(EmploymentOffice, ArrivalBringsTheLowestMissingLevelAsItsCeiling) {
  struct Case {
    std::vector<std::int32_t> present;
    std::uint32_t ceiling;
  };
  const Case cases[] = {
      {{1, 2, 3}, 4},
      {{2, 3}, 1},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},  // every level present
      {{1, 2, 4, 10}, 3},
  };
  for (const Case& c : cases) {
    EmploymentOffice board;
    std::uint32_t seed = 1;
    for (std::int32_t level : c.present) addFixed(board, seed++, level, 50.0);
    board.update(4.0);
    ASSERT_EQ(board.applicantCount(), static_cast<std::int32_t>(c.present.size() + 1));
    bool found = false;
    for (std::int32_t slot = 0; slot < board.applicantCount(); ++slot) {
      const GenerationRequest& r = board.applicant(slot).mIdentity.mRequest;
      // The fixed applicants stay 50 days, so any applicant departing before day 10 must be the
      // newcomer.
      if (r.mLowestLevel == 1 && r.mHighestLevel == c.ceiling && board.departureTime(slot) < 10.0) {
        found = true;
        EXPECT_GE(board.departureTime(slot), 4.0 + 1.75);
        EXPECT_LE(board.departureTime(slot), 4.0 + 5.25);
      }
    }
    EXPECT_TRUE(found) << "ceiling " << c.ceiling;
  }
}

// With a target of six, the next arrival comes 0.7 days later on an empty board, 3.5 with 5 or 10
// present, and 6.3 with 11 present.
TEST(EmploymentOffice, ArrivalsComeFasterWhileTheBoardIsShort) {
  struct Case {
    int present;
    double spacing;
  };
  for (const Case c : {Case{0, 0.7}, Case{5, 3.5}, Case{10, 3.5}, Case{11, 6.3}}) {
    EmploymentOffice board;
    board.setTargetCount(6);
    for (int i = 0; i < c.present; ++i) addFixed(board, static_cast<std::uint32_t>(i + 1), 2, 50.0);
    board.update(4.0);
    EXPECT_DOUBLE_EQ(board.nextArrivalTime(), 4.0 + c.spacing) << c.present << " present";
  }
}

// The board holds at most 15 applicants. A 16th pushes out the applicant leaving soonest. Here
// seeds 4 and 8 both leave at day 1, and the tie goes against the later slot, so seed 8 goes.
TEST(EmploymentOffice, FullBoardSendsAwayTheApplicantLeavingFirstTiesToTheLaterSlot) {
  EmploymentOffice board;
  for (std::uint32_t seed = 1; seed <= 15; ++seed) addFixed(board, seed, 2, seed == 4 || seed == 8 ? 1.0 : 20.0);
  ASSERT_EQ(board.applicantCount(), 15);
  addFixed(board, 99, 2, 30.0);
  ASSERT_EQ(board.applicantCount(), 15);
  std::set<std::uint32_t> seeds;
  for (std::int32_t slot = 0; slot < 15; ++slot) seeds.insert(seedOf(board, slot));
  EXPECT_EQ(seeds.count(8), 0u) << "the later of the two leaving first went";
  EXPECT_EQ(seeds.count(4), 1u);
  EXPECT_EQ(seeds.count(99), 1u);
}

// At day 2, slots 1 and 2 have both expired. One update removes slot 1 and moves seed 3 into that
// slot, where it is not checked again until the next update.
TEST(EmploymentOffice, NeighboursLeavingTogetherGoInTwoUpdates) {
  EmploymentOffice board;
  addFixed(board, 1, 2, 10.0);
  addFixed(board, 2, 2, 1.0);
  addFixed(board, 3, 2, 1.0);
  addFixed(board, 4, 2, 10.0);
  board.update(2.0);
  EXPECT_EQ(board.applicantCount(), 3) << "the applicant moved into the freed slot waits";
  board.update(2.1);
  EXPECT_EQ(board.applicantCount(), 2);
  EXPECT_EQ(seedOf(board, 0), 1u);
  EXPECT_EQ(seedOf(board, 1), 4u);
}

// Init adds six random applicants, and a search adds 2 to 5 more. These are sorted to the front
// and all share the lowest and highest levels given in each case.
TEST(EmploymentOffice, SearchesOfferApplicantsInTheRequestedLevelRange) {
  struct Case {
    std::array<std::uint32_t, 3> skills;
    std::array<std::int32_t, 3> levels;
    std::int32_t lowest, highest;
  };
  const Case cases[] = {
      {{2, 5, Free}, {3, 4, 0}, 5, 9},
      {{Free, Free, Free}, {0, 0, 0}, 1, 2},
      {{1, 2, 3}, {5, 4, 4}, 10, 10},   // sum 13: lowest stays at the highest
      {{1, 2, 3}, {10, 10, 10}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lowest);
    EmploymentOffice board;
    board.init(77, nullptr, nullptr);
    board.addSearchedApplicants(c.skills, c.levels);
    EXPECT_EQ(board.searchCount(), 1u);
    const std::int32_t found = board.applicantCount() - 6;
    EXPECT_GE(found, 2);
    EXPECT_LE(found, 5);
    for (std::int32_t slot = 0; slot < board.applicantCount(); ++slot) {
      const bool searched = slot < found;
      EXPECT_EQ(board.isSearched(slot), searched) << slot;
      if (!searched) continue;
      const GenerationRequest& r = board.applicant(slot).mIdentity.mRequest;
      EXPECT_EQ(static_cast<std::int32_t>(r.mLowestLevel), c.lowest);
      EXPECT_EQ(static_cast<std::int32_t>(r.mHighestLevel), c.highest);
      EXPECT_GE(levelOf(board, slot), c.lowest);
      EXPECT_LE(levelOf(board, slot), c.highest);
      EXPECT_EQ(skillsOf(board.applicant(slot)).size(), 3u);
      if (slot > 0) { EXPECT_GE(levelOf(board, slot - 1), levelOf(board, slot)) << "highest searched first"; }
    }
  }
}

// Each pass clears the board and runs one search for skills 2 and 5. Over 40 searches, both
// requested skills appear in more than 80% of the applicants and every other skill in fewer than
// 40%.
TEST(EmploymentOffice, SearchFavoursTheRequestedSkills) {
  EmploymentOffice board;
  std::array<int, 8> drawn{};
  int applicants = 0;
  for (int search = 0; search < 40; ++search) {
    board.clear();
    board.addSearchedApplicants({2, 5, Free}, {3, 4, 0});
    for (std::int32_t slot = 0; slot < board.applicantCount(); ++slot, ++applicants)
      for (std::uint32_t skill : skillsOf(board.applicant(slot))) ++drawn[skill];
  }
  // Weights 12.5 and 15 against 1 for each other skill: nearly every applicant has both.
  EXPECT_GT(drawn[2], applicants * 8 / 10);
  EXPECT_GT(drawn[5], applicants * 8 / 10);
  for (int skill : {0, 1, 3, 4, 6, 7}) EXPECT_LT(drawn[skill], applicants * 4 / 10) << skill;
}

// Searched applicants come first, highest level first (7, 2). The others follow, lowest level
// first (1, 3, 5).
TEST(EmploymentOffice, SortPutsSearchedFirstHighestFirstThenOthersLowestFirst) {
  EmploymentOffice board;
  addFixed(board, 1, 5, 9.0);
  addFixed(board, 2, 2, 9.0, true);
  addFixed(board, 3, 1, 9.0);
  addFixed(board, 4, 7, 9.0, true);
  addFixed(board, 5, 3, 9.0);
  std::vector<std::int32_t> levels;
  for (std::int32_t slot = 0; slot < board.applicantCount(); ++slot) levels.push_back(levelOf(board, slot));
  EXPECT_EQ(levels, (std::vector<std::int32_t>{7, 2, 1, 3, 5}));
  EXPECT_TRUE(board.isSearched(0));
  EXPECT_TRUE(board.isSearched(1));
  EXPECT_FALSE(board.isSearched(2));
}

// The saved message carries the applicants, skill weights, next arrival, search count, random
// state and the profile source's id counter.
TEST(EmploymentOffice, SavedBoardLoadsTheSameApplicants) {
  Applicants applicants;
  EmploymentOffice board;
  board.setProfileSource(&applicants.source);
  board.init(555, &applicants.crew.tasks, &applicants.crew.activities);
  board.setSkillWeight(4, 3.0f);
  board.update(4.0);
  board.addSearchedApplicants({1, Free, Free}, {2, 0, 0});
  OrvantaPB::JobBoard message;
  board.save(message);
  EXPECT_EQ(message.character_id_counter(), applicants.characterIds);

  EmploymentOffice loaded;
  loaded.load(message);
  ASSERT_EQ(loaded.applicantCount(), board.applicantCount());
  for (std::int32_t slot = 0; slot < board.applicantCount(); ++slot) {
    EXPECT_EQ(seedOf(loaded, slot), seedOf(board, slot));
    EXPECT_EQ(levelOf(loaded, slot), levelOf(board, slot));
    EXPECT_EQ(skillsOf(loaded.applicant(slot)), skillsOf(board.applicant(slot)));
    EXPECT_EQ(loaded.departureTime(slot), board.departureTime(slot));
    EXPECT_EQ(loaded.isSearched(slot), board.isSearched(slot));
  }
  EXPECT_EQ(loaded.skillWeight(4), 3.0f);
  EXPECT_EQ(loaded.nextArrivalTime(), board.nextArrivalTime());
  EXPECT_EQ(loaded.searchCount(), 1u);
  EXPECT_TRUE(loaded.isInitialized());
  // Equal next draws show that the generator's state survived the round trip.
  EXPECT_EQ(loaded.random().nextUInt(), board.random().nextUInt());
}

// Levels are clamped to 1..10, and a lowest above the highest is lowered to it: 0–14 gives 1–10,
// 8–3 gives 3–3, and 12–12 gives 10–10.
TEST(EmploymentOffice, SavedLevelsOutsideTheRangeAreClamped) {
  struct Case {
    std::uint32_t lowest, highest;
    std::uint32_t loadedLowest, loadedHighest;
  };
  const Case cases[] = {{0, 14, 1, 10}, {8, 3, 3, 3}, {12, 12, 10, 10}, {4, 6, 4, 6}};
  OrvantaPB::JobBoard message;
  // An empty board's save is the base message; the hand-built applicants are appended to it.
  EmploymentOffice().save(message);
  for (const Case& c : cases) {
    OrvantaPB::ApplicantSaveData* a = message.add_applicants();
    // The seed encodes the case so that each applicant can be found after the load re-sorts the
    // slots.
    a->set_seed(c.lowest * 100 + c.highest);
    a->set_min_level(c.lowest);
    a->set_max_level(c.highest);
    a->set_skill_1(Free);
    a->set_skill_2(Free);
    a->set_skill_3(Free);
    a->set_leave_time(9.0);
    a->set_marked(false);
  }
  EmploymentOffice loaded;
  loaded.load(message);
  ASSERT_EQ(loaded.applicantCount(), 4);
  for (const Case& c : cases) {
    bool found = false;
    for (std::int32_t slot = 0; slot < 4; ++slot) {
      const GenerationRequest& r = loaded.applicant(slot).mIdentity.mRequest;
      if (r.mSeed != c.lowest * 100 + c.highest) continue;
      found = true;
      EXPECT_EQ(r.mLowestLevel, c.loadedLowest);
      EXPECT_EQ(r.mHighestLevel, c.loadedHighest);
      EXPECT_GE(r.mLevel, r.mLowestLevel);
      EXPECT_LE(r.mLevel, r.mHighestLevel);
    }
    EXPECT_TRUE(found) << c.lowest << "-" << c.highest;
  }
}

// Adapts the signal's context-pointer callback: `changed` casts the context back and records each
// reported count.
struct Notifications {
  static void changed(void* context, const CharacterProfile*, std::int32_t count) {
    static_cast<Notifications*>(context)->counts.push_back(count);
  }
  std::vector<std::int32_t> counts;
};

TEST(EmploymentOffice, HireNotifiesAndOutOfRangeRemovalsAreIgnored) {
  EmploymentOffice board;
  addFixed(board, 1, 2, 9.0);
  addFixed(board, 2, 3, 9.0);
  Notifications seen;
  Quill::QuillBase::Callback<void (*)(const CharacterProfile*, std::int32_t)> listener(
      {&Notifications::changed, &seen});
  board.mApplicantsChangedSignal.connect(listener);
  // Slots 5 and -1 are out of range. They remove nothing and send no notification, so exactly one
  // notification is seen below.
  board.removeApplicant(5, true);
  board.removeApplicant(-1, true);
  EXPECT_EQ(board.applicantCount(), 2);
  board.removeApplicant(0, true);
  EXPECT_EQ(board.applicantCount(), 1);
  EXPECT_EQ(seedOf(board, 0), 2u);
  // The slot vacated by the shift reads back as `EmptyDeparture`.
  EXPECT_EQ(board.departureTime(1), EmploymentOffice::EmptyDeparture);
  EXPECT_EQ(seen.counts, std::vector<std::int32_t>{1});
}

}  // namespace
