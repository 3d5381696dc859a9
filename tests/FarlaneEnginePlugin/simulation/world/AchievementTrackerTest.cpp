/*
 * Drives AchievementTracker through its event entry points against a scripted World and a fake
 * profile. It then reads back what the profile recorded: the order of unlocks, per-achievement
 * progress counts and value sets. World overrides every AchievementWorld query with fields a test
 * can change or with fixed answers. The tracker reads them when an event arrives, so a test sets
 * the world first and fires the event after. The fixture owns one world, profile and tracker;
 * table tests build their own trio per row so unlocks cannot carry over.
 */
#include "simulation/world/AchievementTracker.h"

#include "../crew/AchievementProfileFake.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace Quill::FarlaneBase;
using Id = AchievementId;
using Profile = AchievementTest::FakeProfile;

namespace {

// The world as the checks see it, set up per test.
struct World : AchievementWorld {
  AchievementCrewSlot slots[AchievementCrewSlots];
  std::vector<std::string> names;
  AchievementShipRooms rooms{};
  AchievementRobotRooms robots{};
  std::string name = "Rustbucket";
  std::uint32_t colours[3] = {0x808080, 0x808080, 0x808080};
  std::vector<bool> materials = std::vector<bool>(25, false);
  SolarSystemCoordinate system{0, 0, 0};
  std::int32_t planet = NoId;
  std::int32_t planets = 3;
  std::map<std::int32_t, float> stock;  // producer goods at the orbited planet

  void fillCrewSlots(AchievementCrewSlot (&out)[AchievementCrewSlots]) const override {
    for (int i = 0; i < AchievementCrewSlots; ++i) out[i] = slots[i];
  }
  std::vector<std::string> employedCrewNames() const override { return names; }
  AchievementShipRooms shipRooms() const override { return rooms; }
  AchievementRobotRooms robotRooms() const override { return robots; }
  std::string shipName() const override { return name; }
  void shipColours(std::uint32_t (&out)[3]) const override {
    for (int i = 0; i < 3; ++i) out[i] = colours[i];
  }
  std::vector<bool> materialsResearched() const override { return materials; }
  SolarSystemCoordinate currentSolarSystem() const override { return system; }
  std::int32_t orbitedPlanetIndex() const override { return planet; }
  std::int32_t planetaryObjectCount() const override { return planets; }
  // These fixed answers feed the rules below. transactionSum gives 300000 only for positive type
  // 0. The cargo holds 60 of illegal good 7 and 30 of good 8, and 15 quest-good units are aboard.
  double gameTime() const override { return 5.0; }
  double transactionSum(std::int32_t type, bool positive, double, double) const override {
    return type == 0 && positive ? 300000.0 : 0.0;
  }
  std::vector<AchievementCargo> cargo() const override { return {{7, 60}, {8, 30}}; }
  std::int32_t questGoodUnits() const override { return 15; }
  // A good counts as a producer good only when the test gave it a stock entry; stockRatio reports
  // 1 for every other good.
  bool isProducerGood(std::int32_t good) const override { return stock.count(good) > 0; }
  bool isIllegalGood(std::int32_t good) const override { return good == 7; }
  float stockRatio(std::int32_t good) const override {
    auto it = stock.find(good);
    return it == stock.end() ? 1.0f : it->second;
  }
};

class AchievementTrackerTest : public ::testing::Test {
protected:
  // Fills every slot with one race and level and diet 1, and marks each active, so tests then
  // adjust single slots.
  void crew(std::int32_t race, std::int32_t level) {
    for (auto& s : world.slots) {
      s.active = true;
      s.race = race;
      s.level = level;
      s.diet = 1;
    }
  }
  World world;
  Profile profile;
  AchievementTracker tracker{world, profile.hooks()};
};

TEST_F(AchievementTrackerTest, HiringRunsItsCrewRulesInOrder) {
  crew(TempRace::AlienRace, 10);
  for (int i = 0; i < 4; ++i) world.slots[i].hasGamerMod = true;
  world.names = {"Ona Vell", "Tam Vell", "Ris Oduya", "Kef Vell"};
  // One hire event evaluates several crew rules, and the expected vector fixes the order in which
  // they unlock, not just the set.
  tracker.onEvent(AchievementEvent::CrewMemberHired);
  EXPECT_EQ(profile.unlockOrder, (std::vector<std::int32_t>{Id::FamilyReunion, Id::Alienated, Id::Lanparty,
                                                      Id::LeagueOfAces, Id::PerfectHarmony}));
}

TEST_F(AchievementTrackerTest, ShipCrewRulesRunAtPromotionAndDepartureOnly) {
  crew(TempRace::HumanRace, 2);
  world.slots[0].pilotingSkill = 1.0f;
  world.slots[1].pilotingSkill = 1.0f;
  world.rooms = {AchievementTracker::CruiserLvl3, 0, 0, 0};
  // Hiring must not check the ship-crew rules, even though the crew and cruiser room already
  // qualify; promotion does.
  tracker.onEvent(AchievementEvent::CrewMemberHired);
  EXPECT_FALSE(profile.unlocked.count(Id::Lightspeed));
  tracker.onEvent(AchievementEvent::CrewMemberPromoted);
  EXPECT_TRUE(profile.unlocked.count(Id::Lightspeed));

  world.slots[3].turretSkill = 1.0f;
  world.rooms = {AchievementTracker::RaiderLvl3, 2, 4, 2};
  // Passenger departures run the same rules with a count: 24 unlocks Dreadnaught, but Stampede
  // needs 25.
  tracker.onEventWithValue(AchievementValueEvent::DepartedWithPassengers, 24);
  EXPECT_TRUE(profile.unlocked.count(Id::Dreadnaught));
  EXPECT_FALSE(profile.unlocked.count(Id::Stampede));
  tracker.onEventWithValue(AchievementValueEvent::DepartedWithPassengers, 25);
  EXPECT_TRUE(profile.unlocked.count(Id::Stampede));
}

TEST_F(AchievementTrackerTest, SingleEventRules) {
  struct Case {
    const char* what;
    void (*prepare)(World&);
    std::int32_t code;
    bool withValue;
    std::int32_t value;
    std::int32_t unlocks;
  };
  // Each row's prepare tweaks a fresh default World just enough for one rule. The expected vector
  // demands that exactly that one achievement unlocks.
  const Case cases[] = {
      {"burning crew", [](World& w) { for (int i = 0; i < 5; ++i) w.slots[i] = {true, 0, 1, CrewState::OnFire}; },
       AchievementEvent::CrewMemberElated, false, 0, Id::Burn},
      {"eight robots", [](World& w) { w.robots = {5, 3}; }, AchievementEvent::RoomsBought, false, 0, Id::MyMetalFriends},
      {"all materials", [](World& w) { w.materials.assign(25, true); }, AchievementEvent::ResearchFinished, false, 0,
       Id::TolvenarsDelight},
      {"nameless ship", [](World& w) { w.name.clear(); }, AchievementEvent::ShipNamed, false, 0, Id::CallMeNobody},
      {"green hull", [](World& w) { w.colours[2] = 0x20ff20; }, AchievementEvent::ShipCustomized, false, 0, Id::BadTaste},
      {"fortune", [](World&) {}, AchievementEvent::MoneyChanged, false, 0, Id::UncleScroogesFortune},
      {"quest money", [](World&) {}, AchievementValueEvent::QuestMoney, true, 100000, Id::WowThisIsHuge},
      {"raider bought", [](World&) {}, AchievementValueEvent::ShipBought, true, 10, Id::Slacker},
      {"waste emptied", [](World& w) { w.stock[31] = 0.0f; }, AchievementValueEvent::GoodsTraded, true, 31,
       Id::WasteTheWaste},
  };
  for (const Case& c : cases) {
    World w;
    Profile p;
    AchievementTracker t{w, p.hooks()};
    c.prepare(w);
    if (c.withValue) t.onEventWithValue(c.code, c.value);
    else t.onEvent(c.code);
    EXPECT_EQ(p.unlockOrder, std::vector<std::int32_t>{c.unlocks}) << c.what;
  }
  // Near misses and codes without a rule leave the profile alone.
  World w;
  Profile p;
  AchievementTracker t{w, p.hooks()};
  // With the default world these plain and valued codes meet no rule. The last three calls sit one
  // step short: ship 9 against 10, quest money 99999 against 100000, and good 31 with no stock
  // entry.
  for (std::int32_t code : {3, 5, 6, 8, 12, 13, 18}) t.onEvent(code);
  for (std::int32_t code : {1, 2, 4, 5, 6}) t.onEventWithValue(code, 100000);
  t.onEventWithValue(AchievementValueEvent::ShipBought, 9);
  t.onEventWithValue(AchievementValueEvent::QuestMoney, 99999);
  t.onEventWithValue(AchievementValueEvent::GoodsTraded, 31);  // not a producer good here
  EXPECT_TRUE(p.unlockOrder.empty());
  EXPECT_TRUE(p.progress.empty());
}

TEST_F(AchievementTrackerTest, ShoppingFrenzyCountsOneStayAtOnePlanet) {
  world.planet = 1;
  for (int good = 0; good < 4; ++good) {
    world.stock[good] = 0.0f;
    // Each trade reads the good's stock ratio; a ratio of 0 marks it sold out and adds one step.
    tracker.onEventWithValue(AchievementValueEvent::GoodsTraded, good);
  }
  EXPECT_EQ(profile.progress[Id::ShoppingFrenzy], 4);
  world.stock[0] = 0.5f;  // restocked: takes its step back at the next emptied good
  world.stock[4] = 0.0f;
  // Good 0, restocked to 0.5, loses its step while the newly emptied good 4 gains one. The count
  // stays 4 and the list becomes goods 1 to 4.
  tracker.onEventWithValue(AchievementValueEvent::GoodsTraded, 4);
  EXPECT_EQ(profile.progress[Id::ShoppingFrenzy], 4);
  EXPECT_EQ(tracker.soldOutGoods(), (std::vector<std::int32_t>{1, 2, 3, 4}));
  // Arriving anywhere ends the stay: the sold-out list is cleared and the progress entry removed.
  tracker.onEvent(AchievementEvent::ArrivedAtPlanet);
  EXPECT_TRUE(tracker.soldOutGoods().empty());
  EXPECT_EQ(profile.progress.count(Id::ShoppingFrenzy), 0u);
}

TEST_F(AchievementTrackerTest, OutForAStrollCountsPlanetsOfTheStartSystemOnly) {
  // Planet 1 twice counts once. Planet 2 reached in another system is ignored, and planet 2 back
  // in the start system is the third distinct planet there.
  for (std::int32_t planet : {0, 1, 1}) {
    world.planet = planet;
    tracker.onEvent(AchievementEvent::ArrivedAtPlanet);
  }
  world.system = {0, 1, 0};
  world.planet = 2;
  tracker.onEvent(AchievementEvent::ArrivedAtPlanet);
  EXPECT_FALSE(profile.unlocked.count(Id::OutForAStroll));
  world.system = {0, 0, 0};
  tracker.onEvent(AchievementEvent::ArrivedAtPlanet);
  EXPECT_TRUE(profile.unlocked.count(Id::OutForAStroll));

  // Sectors, not systems, count for the travel goals.
  world.system = {2, 3, 0};
  tracker.onEvent(AchievementEvent::SolarSystemEntered);
  world.system = {2, 3, 4};
  tracker.onEvent(AchievementEvent::SolarSystemEntered);
  // Systems (2, 3, 0) and (2, 3, 4) share their first two coordinates and are recorded once, as
  // the value 2003.
  EXPECT_EQ(profile.values[Id::EventHorizon], (std::set<std::int32_t>{2003}));
}

TEST_F(AchievementTrackerTest, FightsAndQuests) {
  tracker.onEnemyShipDestroyed(2, true, true, 1.0f);  // not a destroyed enemy
  EXPECT_TRUE(profile.progress.empty());
  // The destroyed outcome at 51 counts toward three fight goals but misses Overkill. Only the
  // later call, with flags true and false, counts MrNiceguy.
  tracker.onEnemyShipDestroyed(AchievementTracker::EnemyDestroyedOutcome, false, true, 51.0f);
  EXPECT_EQ(profile.progress[Id::TheBrawler], 1);
  EXPECT_EQ(profile.progress[Id::RestInPieces], 1);
  EXPECT_EQ(profile.progress[Id::FatalSlaps], 1);
  EXPECT_EQ(profile.progress.count(Id::MrNiceguy), 0u);
  EXPECT_FALSE(profile.unlocked.count(Id::Overkill)) << "the goal is 50 seconds";
  // A negative duration passed on its own does not unlock Overkill either.
  tracker.onEnemyDestroyedAfter(-1.0f);
  EXPECT_FALSE(profile.unlocked.count(Id::Overkill));
  // 50 unlocks Overkill where 51 did not.
  tracker.onEnemyShipDestroyed(AchievementTracker::EnemyDestroyedOutcome, true, false, 50.0f);
  EXPECT_EQ(profile.progress[Id::MrNiceguy], 1);
  EXPECT_TRUE(profile.unlocked.count(Id::Overkill));

  tracker.onQuestSucceeded();
  tracker.onQuestSucceeded();
  tracker.addQuestPassengers(3);
  // Two successes make a streak of 2, and three passengers feed both passenger goals.
  EXPECT_EQ(profile.progress[Id::TheHomerun], 2);
  EXPECT_EQ(profile.progress[Id::CallACab], 3);
  EXPECT_EQ(profile.progress[Id::MassesOnTheMove], 3);
  tracker.onEvent(AchievementEvent::ScriptFinished);
  EXPECT_EQ(profile.progress.count(Id::TheHomerun), 0u) << "a failed quest ends the streak";

  world.planet = 2;
  tracker.onEvent(AchievementEvent::SmuggleFinished);
  // 60 units of illegal good 7 plus 15 quest-good units give 75; the 30 units of legal good 8 do
  // not count.
  EXPECT_EQ(profile.progress[Id::BreakingWorse], 75) << "illegal cargo plus quest goods";
  // Only FinishedCampaignReward unlocks the campaign achievement; reward 2 leaves it locked.
  tracker.unlockReward(2);
  EXPECT_FALSE(profile.unlocked.count(Id::ATrueZeltonaut));
  tracker.unlockReward(AchievementTracker::FinishedCampaignReward);
  EXPECT_TRUE(profile.unlocked.count(Id::ATrueZeltonaut));
}

}  // namespace
