/*
 * Checks the achievement goal table and the rules in AchievementChecks against a FakeProfile. Each
 * AchievementChecks is built from a goal table and the fake's hooks, so every event call writes
 * its progress, unique values, resets and unlocks into the fake's containers, which the tests then
 * read back. Static helpers such as familyName, perfectHarmony, moneySum and isStrongColour are
 * also called directly to pin down the arithmetic. Stock ratios, transaction sums and illegal
 * goods come from small local structs attached with bind.
 */
#include "simulation/crew/AchievementGoals.h"

#include "AchievementProfileFake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace Quill::FarlaneBase;
using Id = AchievementId;
using AchievementTest::FakeProfile;

namespace {

class AchievementChecksTest : public ::testing::Test {
protected:
  bool isUnlocked(std::int32_t id) { return profile.isUnlocked(id); }
  // Gives every slot the same active level-1 human with identical diet, hobby and belief, a
  // baseline from which each test changes single fields.
  void fullCrew() {
    for (auto& s : slots) {
      s.active = true;
      s.race = TempRace::HumanRace;
      s.level = 1;
      s.diet = 1;
      s.hobby = 2;
      s.belief = 3;
    }
  }

  // goals and profile are declared before checks, so both are constructed first; checks receives
  // the table and hooks bound to profile, so profile must outlive it.
  AchievementGoalTable goals;
  FakeProfile profile;
  AchievementChecks checks{goals, profile.hooks()};
  AchievementCrewSlot slots[AchievementCrewSlots];
};

// A tiny transaction log: (time, type, amount).
struct Log {
  struct Entry {
    double time;
    std::int32_t type;
    double amount;
  };
  std::vector<Entry> entries;
  // Adds the amounts of one type whose time lies in [from, to) and whose sign matches positive;
  // spending comes back as a negative sum.
  double sum(std::int32_t type, bool positive, double from, double to) {
    double s = 0.0;
    for (const Entry& e : entries)
      if (e.type == type && e.time >= from && e.time < to && (e.amount > 0.0) == positive) s += e.amount;
    return s;
  }
};

TEST(AchievementGoalTableTest, RecordsAreIndexedByIdAndUnreadGoalsStayZero) {
  AchievementGoalTable table;
  const std::set<int> unset = {0, 1, 9, 16, 17, 19, 20, 21, 23, 26, 27};
  int written = 0;
  for (int id = 0; id < AchievementGoalTable::Count; ++id) {
    EXPECT_EQ(table[id].mAchievementId, id);
    // An id reads zero exactly when it is in the unset list; with 11 unset and 20 written, the
    // loop covers 31 ids, matching the 31 distinct API names.
    EXPECT_EQ(table[id].mGoal == 0, unset.count(id) == 1) << id;
    EXPECT_GE(table[id].mGoal, 0) << id;
    if (table[id].mGoal != 0) ++written;
  }
  EXPECT_EQ(written, 20);
  EXPECT_EQ(table[Id::Overkill].mGoal, 50);
  EXPECT_EQ(table[Id::PerfectHarmony].mGoal, 10);
  EXPECT_EQ(table[Id::UncleScroogesFortune].mGoal, 250000);
  std::set<std::string> names(std::begin(AchievementApiNames), std::end(AchievementApiNames));
  EXPECT_EQ(names.size(), 31u);
  EXPECT_STREQ(AchievementApiNames[Id::BreakingWorse], "BreakingWorse");
}

TEST_F(AchievementChecksTest, AnUnlockedAchievementGainsNoProgressAndNoValues) {
  profile.unlocked = {Id::TheBrawler, Id::EventHorizon};
  checks.onEnemyShipDestroyed(false, 100.0f);
  checks.onSolarSystemEntered(3, 4);
  // count() is used where absence matters, since operator[] on the fake's maps inserts a zero
  // entry.
  EXPECT_EQ(profile.progress.count(Id::TheBrawler), 0u);
  EXPECT_EQ(profile.progress[Id::RestInPieces], 1);
  EXPECT_EQ(profile.values.count(Id::EventHorizon), 0u);
  // The system entered at (3, 4) is stored as 3 * 1000 + 4, the same encoding checked at the end
  // of ColourRobotsContrabandQuestsAndSectors.
  EXPECT_EQ(profile.values[Id::TheVoidIsTheLimit], (std::set<std::int32_t>{3004}));
  EXPECT_TRUE(profile.unlockOrder.empty());
}

TEST_F(AchievementChecksTest, AnUnlockedAchievementKeepsItsProgressThroughResets) {
  profile.unlocked = {Id::TheHomerun, Id::ShoppingFrenzy};
  profile.progress[Id::TheHomerun] = 50;
  profile.progress[Id::ShoppingFrenzy] = 5;
  // These are the calls that reset TheHomerun and ShoppingFrenzy in the other tests; here both
  // leave the unlocked ids untouched.
  checks.onQuestFailed();
  struct Emptied {
    float get(std::int32_t) { return 0.0f; }
  } market;
  checks.onGoodsTraded(7, true, StockRatioQuery::bind<&Emptied::get>(&market));
  checks.clearEmptiedGoods();
  EXPECT_EQ(profile.progress[Id::TheHomerun], 50);
  EXPECT_EQ(profile.progress[Id::ShoppingFrenzy], 5);
  EXPECT_TRUE(profile.unlockOrder.empty());
}

TEST_F(AchievementChecksTest, ProgressCountersUnlockAtTheirGoal) {
  // Even i passes true, so seven of the fourteen kills count for FatalSlaps.
  for (int i = 0; i < 14; ++i) checks.onEnemyShipDestroyed(i % 2 == 0, 100.0f);
  EXPECT_FALSE(isUnlocked(Id::TheBrawler));
  checks.onSettledByDiplomacy();
  // The settlement brings RestInPieces to 15 and unlocks TheBrawler, while MrNiceguy counts the
  // settlement alone.
  EXPECT_TRUE(isUnlocked(Id::TheBrawler));
  EXPECT_EQ(profile.progress[Id::RestInPieces], 15);
  EXPECT_EQ(profile.progress[Id::FatalSlaps], 7);
  EXPECT_EQ(profile.progress[Id::MrNiceguy], 1);
}

TEST_F(AchievementChecksTest, FamilyReunionNeedsThreeBearersOfOneFamilyName) {
  EXPECT_EQ(AchievementChecks::familyName("Jack von Smith"), "von Smith");
  EXPECT_EQ(AchievementChecks::familyName("Ann\tLee"), "Lee");
  EXPECT_EQ(AchievementChecks::familyName("Narzan"), "Narzan");
  // Only "Jack Smith" and "Ann Smith" share Smith; "Smithers" is a different name, so two bearers
  // are not enough.
  checks.checkFamilyReunion({"Jack Smith", "Narzan", "Ann Smith", "Bo Smithers"});
  EXPECT_FALSE(isUnlocked(Id::FamilyReunion));
  // Aliens without a blank are their own family name.
  checks.checkFamilyReunion({"Narzan", "Jack Narzan", "Ann Smith", "Eve Narzan"});
  EXPECT_TRUE(isUnlocked(Id::FamilyReunion));
}

TEST_F(AchievementChecksTest, OverkillUnlocksOnlyWithinItsTimeBound) {
  // Of these times only 50.0 unlocks: zero, a negative time and 50.01 do not.
  const std::pair<float, bool> cases[] = {{0.0f, false}, {-1.0f, false}, {50.01f, false}, {50.0f, true}};
  for (auto [time, unlocks] : cases) {
    FakeProfile fresh;
    AchievementChecks c(goals, fresh.hooks());
    c.onEnemyShipDestroyed(false, time);
    EXPECT_EQ(fresh.isUnlocked(Id::Overkill), unlocks) << time;
  }
  checks.onSettledByDiplomacy();
  EXPECT_FALSE(isUnlocked(Id::Overkill));
}

TEST_F(AchievementChecksTest, ShoppingFrenzyStepsBackForRestockedGoods) {
  std::map<std::int32_t, float> ratio = {{1, 0.0f}, {2, 0.0f}, {3, 0.5f}};
  struct Query {
    std::map<std::int32_t, float>* ratio;
    float get(std::int32_t good) { return (*ratio)[good]; }
  } query{&ratio};
  const auto stock = StockRatioQuery::bind<&Query::get>(&query);
  // Buying a good whose stock ratio is 0 counts, so goods 1 and 2 give progress 2.
  checks.onGoodsTraded(1, true, stock);
  checks.onGoodsTraded(2, true, stock);
  checks.onGoodsTraded(3, true, stock);   // still in stock: nothing
  checks.onGoodsTraded(3, false, stock);  // not a producer here: nothing
  EXPECT_EQ(profile.progress[Id::ShoppingFrenzy], 2);
  ratio[1] = 0.3f;  // good 1 came back
  ratio[3] = 0.0f;
  // With good 1 restocked, trading good 3 adds one and takes one back, so progress stays 2 and
  // good 1 leaves the emptied list.
  checks.onGoodsTraded(3, true, stock);
  EXPECT_EQ(profile.progress[Id::ShoppingFrenzy], 2);
  EXPECT_EQ(checks.emptiedGoods(), (std::vector<std::int32_t>{2, 3}));
  checks.onGoodsTraded(3, true, stock);  // a good can stand in the list twice
  EXPECT_EQ(profile.progress[Id::ShoppingFrenzy], 3);
  checks.clearEmptiedGoods();
  EXPECT_TRUE(checks.emptiedGoods().empty());
  EXPECT_EQ(profile.progress.count(Id::ShoppingFrenzy), 0u);
}

TEST_F(AchievementChecksTest, OutForAStrollCountsPlanetsOfTheStartSystemOnly) {
  checks.checkOutForAStroll(false, true, 0, 2);
  checks.checkOutForAStroll(true, false, 0, 2);
  EXPECT_EQ(profile.values.count(Id::OutForAStroll), 0u);
  checks.checkOutForAStroll(true, true, 1, 2);
  // Repeating the third argument 1 adds no new unique value; the distinct value 0 makes two and
  // unlocks.
  checks.checkOutForAStroll(true, true, 1, 2);
  EXPECT_FALSE(isUnlocked(Id::OutForAStroll));
  checks.checkOutForAStroll(true, true, 0, 2);
  EXPECT_TRUE(isUnlocked(Id::OutForAStroll));
}

TEST_F(AchievementChecksTest, PerfectHarmonyComparesTraitsByLevelTier) {
  fullCrew();
  slots[7].active = false;
  checks.checkPerfectHarmony(slots);
  EXPECT_FALSE(isUnlocked(Id::PerfectHarmony)) << "seven crew members never unlock it";
  slots[7].active = true;
  slots[7].diet = 2;
  // With slot 7's diet differing and everyone in tier 1, harmony fails.
  EXPECT_FALSE(AchievementChecks::perfectHarmony(slots));
  // The hobby counts once both are in tier 2 or higher.
  slots[0].level = 4;
  slots[7].level = 6;
  // Levels 4 and 6 put both changed slots in tier 2 or higher, where the shared hobby makes up for
  // the differing diet.
  EXPECT_TRUE(AchievementChecks::perfectHarmony(slots));
  // The belief counts only in tier 3.
  slots[7].hobby = 0;
  EXPECT_FALSE(AchievementChecks::perfectHarmony(slots));
  slots[0].level = 7;
  slots[7].level = 7;
  // At level 7 both slots are in tier 3, where the shared belief makes up for the differing diet
  // and hobby.
  EXPECT_TRUE(AchievementChecks::perfectHarmony(slots));
  slots[4].crewState = CrewState::Dead;
  EXPECT_FALSE(AchievementChecks::perfectHarmony(slots)) << "only living crew count";
  slots[4].crewState = CrewState::Sick;
  checks.checkPerfectHarmony(slots);
  EXPECT_TRUE(isUnlocked(Id::PerfectHarmony));
  EXPECT_EQ(AchievementChecks::levelTier(3), 1);
  EXPECT_EQ(AchievementChecks::levelTier(10), 3);
}

TEST_F(AchievementChecksTest, MoneySumCountsTheAbsoluteAmountsOfFourTypesInTwentyDays) {
  Log log;
  log.entries = {{2.0, 0, 150000.0}, {3.0, 0, -60000.0}, {4.0, 4, 20000.0}, {5.0, 5, -10000.0},
                 {6.0, 2, 5000.0},   {6.0, 3, -90000.0},  // crew wages do not count
                 {0.5, 1, 500000.0}};                      // nor ship sales
  const auto sums = TransactionSumQuery::bind<&Log::sum>(&log);
  // The counted types are 0, 2, 4 and 5, summed by absolute value: 150000 + 60000 + 20000 + 10000
  // + 5000 = 245000, just below the goal of 250000.
  EXPECT_DOUBLE_EQ(AchievementChecks::moneySum(10.0, sums), 245000.0);
  checks.checkMoneySum(10.0, sums);
  EXPECT_FALSE(isUnlocked(Id::UncleScroogesFortune));
  log.entries.push_back({9.0, 0, -5000.0});  // spending also counts
  // At day 21.5 the window starts at 2.5: the first sale has left it.
  EXPECT_DOUBLE_EQ(AchievementChecks::moneySum(21.5, sums), 100000.0);
  // The extra 5000 raises the sum at day 10 to exactly 250000, which unlocks; at 21.5 the
  // remaining 60000 + 20000 + 10000 + 5000 + 5000 give the 100000 checked above.
  checks.checkMoneySum(10.0, sums);
  EXPECT_TRUE(isUnlocked(Id::UncleScroogesFortune));
}

TEST_F(AchievementChecksTest, CrewSlotChecks) {
  fullCrew();
  for (auto& s : slots) s.race = TempRace::AlienRace;
  slots[3].active = false;
  checks.checkAlienated(slots);
  EXPECT_FALSE(isUnlocked(Id::Alienated));
  slots[3].active = true;
  checks.checkAlienated(slots);
  EXPECT_TRUE(isUnlocked(Id::Alienated));

  for (auto& s : slots) s.level = 10;
  slots[2].crewState = CrewState::Dead;
  checks.checkLeagueOfAces(slots);
  EXPECT_FALSE(isUnlocked(Id::LeagueOfAces));
  slots[2].crewState = CrewState::Sick;
  checks.checkLeagueOfAces(slots);
  EXPECT_TRUE(isUnlocked(Id::LeagueOfAces));

  for (int i = 0; i < 4; ++i) slots[i].crewState = CrewState::OnFire;
  checks.checkBurn(slots);
  EXPECT_FALSE(isUnlocked(Id::Burn));
  slots[4].crewState = CrewState::OnFire;
  checks.checkBurn(slots);
  EXPECT_TRUE(isUnlocked(Id::Burn));

  for (int i = 0; i < 4; ++i) slots[i].hasGamerMod = true;
  slots[0].active = false;
  checks.checkLanparty(slots);
  EXPECT_FALSE(isUnlocked(Id::Lanparty));
  slots[0].active = true;
  checks.checkLanparty(slots);
  EXPECT_TRUE(isUnlocked(Id::Lanparty));
}

TEST_F(AchievementChecksTest, ShipChecks) {
  fullCrew();
  slots[1].turretSkill = 1.0f;
  slots[5].turretSkill = 0.8f;
  const AchievementShipRooms raider{10, 2, 4, 2};
  checks.checkDreadnaught(raider, slots);
  EXPECT_FALSE(isUnlocked(Id::Dreadnaught)) << "every gunner must be at 1.0";
  slots[5].turretSkill = 1.0000001f;  // a skill raised past 1.0 counts as mastered
  // Rooms whose third field is 3 instead of raider's 4 do not unlock, even with both gunners at or
  // above 1.0.
  checks.checkDreadnaught({10, 2, 3, 2}, slots);
  EXPECT_FALSE(isUnlocked(Id::Dreadnaught));
  checks.checkDreadnaught(raider, slots);
  EXPECT_TRUE(isUnlocked(Id::Dreadnaught));

  slots[0].pilotingSkill = 1.0f;
  slots[1].pilotingSkill = 0.8f;
  // Slot 1 at 0.8 blocks Lightspeed; once it is raised, 6 still fails and 7 unlocks.
  checks.checkLightspeed(7, slots);
  EXPECT_FALSE(isUnlocked(Id::Lightspeed));
  slots[1].pilotingSkill = 1.05f;
  checks.checkLightspeed(6, slots);
  EXPECT_FALSE(isUnlocked(Id::Lightspeed));
  checks.checkLightspeed(7, slots);
  EXPECT_TRUE(isUnlocked(Id::Lightspeed));

  checks.checkSlacker(9);
  checks.checkCallMeNobody("Rustbucket");
  EXPECT_FALSE(isUnlocked(Id::Slacker) || isUnlocked(Id::CallMeNobody));
  checks.checkSlacker(10);
  checks.checkCallMeNobody("");
  EXPECT_TRUE(isUnlocked(Id::Slacker) && isUnlocked(Id::CallMeNobody));

  checks.onCampaignFinished();
  // The fake appends every unlock call, so a second unlock here would appear twice in unlockOrder.
  checks.onCampaignFinished();
  EXPECT_TRUE(isUnlocked(Id::ATrueZeltonaut));
  EXPECT_EQ(std::count(profile.unlockOrder.begin(), profile.unlockOrder.end(), Id::ATrueZeltonaut), 1)
      << "an unlocked achievement is not unlocked again";
}

TEST(AchievementRulesTest, RobotsOnBoardCountBaysAndRobotRoomsOfLevelTwoAndThree) {
  // The expected totals are written as sums of their parts; the last case expects 0 despite its
  // nonzero entries.
  EXPECT_EQ(AchievementChecks::robotsOnBoard({2, 1, 3, 1, 2, 2}), 2 + 1 + 2);
  EXPECT_EQ(AchievementChecks::robotsOnBoard({0, 0, 3, 3, 2, 0}), 3);
  EXPECT_EQ(AchievementChecks::robotsOnBoard({0, 0, 0, 2, 0, 3}), 0);
}

TEST(AchievementRulesTest, StrongColoursArePurpleOrGreenBrightAndSaturated) {
  const std::pair<std::uint32_t, bool> cases[] = {
      {0x8000ff, true},   // purple, hue 270
      {0x00ff00, true},   // green, hue 120
      {0xff0000, false},  // red
      {0x0000ff, false},  // blue, hue 240
      {0x600080, false},  // purple but too dark
      {0xc0a0ff, false},  // purple but pale
      {0xffffff, false},  // grey has no hue
      {0x80ff00, true},   // hue 90
  };
  // Going by the case comments, purple at 270 and greens from 90 to 120 pass, while hue 240, dark,
  // pale and hueless colours fail.
  for (auto [colour, strong] : cases) EXPECT_EQ(AchievementChecks::isStrongColour(colour), strong) << std::hex << colour;
}

TEST_F(AchievementChecksTest, ColourRobotsContrabandQuestsAndSectors) {
  const std::uint32_t plain[3] = {0x202020, 0xff0000, 0x0000ff};
  const std::uint32_t loud[3] = {0x202020, 0xff0000, 0x00ff00};
  checks.checkBadTaste(plain);
  EXPECT_FALSE(isUnlocked(Id::BadTaste));
  // One strong colour among the three is enough; loud differs from plain only in its green.
  checks.checkBadTaste(loud);
  EXPECT_TRUE(isUnlocked(Id::BadTaste));

  checks.checkMyMetalFriends({4, 3, 0, 0, 0, 0});
  EXPECT_FALSE(isUnlocked(Id::MyMetalFriends));
  checks.checkMyMetalFriends({4, 3, 1, 2, 0, 0});
  EXPECT_TRUE(isUnlocked(Id::MyMetalFriends));

  struct Illegal {
    bool is(std::int32_t good) { return good == 7; }
  } illegal;
  const auto pred = GoodPredicate::bind<&Illegal::is>(&illegal);
  const std::vector<AchievementCargo> cargo = {{7, 40}, {3, 100}};
  // Only good 7 is illegal: its 40 units plus the last argument, 5, give 45.
  EXPECT_EQ(AchievementChecks::contrabandUnits(cargo, pred, 5), 45);
  checks.onSmuggleFinished(false, cargo, pred, 5);
  EXPECT_EQ(profile.progress.count(Id::BreakingWorse), 0u);
  checks.onSmuggleFinished(true, cargo, pred, 5);
  checks.onSmuggleFinished(true, cargo, pred, 5);
  EXPECT_FALSE(isUnlocked(Id::BreakingWorse));
  checks.onSmuggleFinished(true, cargo, pred, 20);
  // A failed run adds nothing; two runs of 45 stay locked, and a third of 40 + 20 = 60 unlocks.
  EXPECT_TRUE(isUnlocked(Id::BreakingWorse));

  checks.onQuestSucceeded(30);
  checks.onQuestSucceeded(30);
  EXPECT_TRUE(isUnlocked(Id::CallACab));
  EXPECT_FALSE(isUnlocked(Id::MassesOnTheMove));
  EXPECT_EQ(profile.progress[Id::TheHomerun], 2);
  checks.onQuestFailed();
  EXPECT_EQ(profile.progress.count(Id::TheHomerun), 0u);
  checks.checkQuestMoney(99999);
  checks.checkStampede(24);
  EXPECT_FALSE(isUnlocked(Id::WowThisIsHuge) || isUnlocked(Id::Stampede));
  checks.checkQuestMoney(100000);
  checks.checkStampede(25);
  EXPECT_TRUE(isUnlocked(Id::WowThisIsHuge) && isUnlocked(Id::Stampede));

  // x / 3 and x % 3 give ten distinct pairs, from (0, 0) to (3, 0), enough for EventHorizon but
  // not for TheVoidIsTheLimit.
  for (int x = 0; x < 10; ++x) checks.onSolarSystemEntered(x / 3, x % 3);
  EXPECT_TRUE(isUnlocked(Id::EventHorizon));
  EXPECT_FALSE(isUnlocked(Id::TheVoidIsTheLimit));
  EXPECT_EQ(profile.values[Id::TheVoidIsTheLimit].count(3 * 1000 + 0), 1u);

  checks.checkWasteTheWaste(31, true, 2.0f);
  checks.checkWasteTheWaste(30, true, 0.0f);
  checks.checkWasteTheWaste(31, false, 0.0f);
  EXPECT_FALSE(isUnlocked(Id::WasteTheWaste));
  // Only the call with 31, true and 0 unlocks; 30, false or a nonzero third value each block it.
  checks.checkWasteTheWaste(31, true, 0.0f);
  EXPECT_TRUE(isUnlocked(Id::WasteTheWaste));

  checks.checkTolvenarsDelight({true, false, true});
  EXPECT_FALSE(isUnlocked(Id::TolvenarsDelight));
  checks.checkTolvenarsDelight(std::vector<bool>(25, true));
  EXPECT_TRUE(isUnlocked(Id::TolvenarsDelight));
}

}  // namespace
