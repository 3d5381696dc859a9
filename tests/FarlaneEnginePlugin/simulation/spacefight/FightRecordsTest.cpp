// The ship's combat systems and hackers, and the diplomacy record's hails, demands, greetings and
// lines, on the world's own ships and records.

#include "simulation/crew/Task.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/FightShip.h"
#include "simulation/spacefight/RandomPirateContact.h"
#include "simulation/spacefight/SpaceFightDiplomacy.h"
#include "simulation/spacefight/SpacefightShipAI.h"
#include "simulation/world/ContactInfo.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/SpaceFightOpponent.h"

#include "support/ShippedTexts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;
using Quill::QuillBase::Callback;

// Each test gets a fresh GameWorld and a ship built from the small pirate model. Every shield
// status the ship emits from then on is appended to statuses.
struct Fixture : ::testing::Test {
  void SetUp() override {
    world = std::make_unique<GameWorld>();
    ship.initFromShipModel(*world->mShipCatalogue.getShipModel(TempShips::PirateShipSmall), {}, nullptr);
    statusCallback.bind<&Fixture::onStatus>(this);
    statusCallback.connect(ship.mShieldStatusSignal);
  }
  void onStatus(std::int32_t status) { statuses.push_back(status); }
  std::unique_ptr<GameWorld> world;
  SpaceShip ship{RoomServices{}, nullptr};
  std::vector<std::int32_t> statuses;
  Callback<void (*)(std::int32_t)> statusCallback;
};

using CombatSystems = Fixture;

// For each system, −0.4 leaves 0.6 and stays up, and −0.6 more reaches exactly 0, which takes it
// down. It stays down for the one-second timer, then recovers (state 2), and while recovering a
// positive change is ignored. Recovery is linear: half the recovery time gives 0.5, the full time
// gives 1 with state 1 and the timer reset to 1.
TEST_F(CombatSystems, ASystemGoesDownAtZeroAndClimbsBackOverItsRecoveryTime) {
  struct Case {
    std::int32_t system;
    float recovery;
  };
  for (const Case c : {Case{TargetSystem::NavigationSystems, 40.0f}, Case{TargetSystem::WeaponSystems, 20.0f},
                       Case{TargetSystem::ShieldSystems, 20.0f}}) {
    // Resetting at the start of each case keeps the previous system's changes from carrying over.
    ship.resetSystems();
    ship.damageSystem(c.system, -0.4f);
    EXPECT_FLOAT_EQ(ship.systemValue(c.system), 0.6f);
    EXPECT_EQ(ship.systemState(c.system), 1);
    ship.damageSystem(c.system, -0.6f);  // exactly 0
    EXPECT_EQ(ship.systemState(c.system), 0) << c.system;
    EXPECT_EQ(ship.systemValue(c.system), 0.0f);
    // Down for the timer's one second, then recovering, and hacks no longer reach it.
    ship.updateSystems(0.5f);
    EXPECT_EQ(ship.systemState(c.system), 0);
    ship.updateSystems(0.5f);
    EXPECT_EQ(ship.systemState(c.system), 2);
    ship.damageSystem(c.system, 0.5f);
    EXPECT_EQ(ship.systemValue(c.system), 0.0f);
    ship.updateSystems(c.recovery * 0.5f);
    EXPECT_NEAR(ship.systemValue(c.system), 0.5f, 1e-5f);
    ship.updateSystems(c.recovery * 0.5f);
    EXPECT_EQ(ship.systemState(c.system), 1) << c.system;
    EXPECT_EQ(ship.systemValue(c.system), 1.0f);
    EXPECT_EQ(ship.combatSystem(c.system).mTimer, 1.0f);
  }
  // Ids outside the three are ignored.
  ship.damageSystem(3, -1.0f);
  // An unknown id reports state −1.
  EXPECT_EQ(ship.systemState(3), -1);
}

// Two activations and one deactivation leave the shield raised. Disrupting the shield system drops
// it and zeroes the activations. Even after the system recovers over 1 + 20 s, the shield stays
// down, and only Down is emitted, twice.
TEST_F(CombatSystems, ADisruptedShieldSystemDropsTheShieldAndItStaysDown) {
  ship.resetSystems();
  ship.activateShield();
  ship.activateShield();
  ship.deactivateShield();
  EXPECT_EQ(ship.shieldStatus(), ShieldStatus::Raised);
  statuses.clear();
  ship.damageSystem(TargetSystem::ShieldSystems, -1.0f);
  EXPECT_EQ(ship.shieldStatus(), ShieldStatus::Down);
  EXPECT_EQ(ship.getShieldActivations(), 0);
  ship.updateSystems(1.0f);
  ship.updateSystems(20.0f);
  EXPECT_EQ(ship.systemState(TargetSystem::ShieldSystems), 1);
  EXPECT_EQ(ship.shieldStatus(), ShieldStatus::Down);
  EXPECT_EQ(statuses, (std::vector<std::int32_t>{ShieldStatus::Down, ShieldStatus::Down}));
}

TEST_F(CombatSystems, AttackingHackersDamageTheOtherShipAndDefendersRepairTheirOwn) {
  SpaceShip enemy{RoomServices{}, nullptr};
  enemy.initFromShipModel(*world->mShipCatalogue.getShipModel(TempShips::PirateShipSmall), {}, nullptr);
  // The second call must add no second hacking link.
  enemy.receiveHacksFrom(ship);
  enemy.receiveHacksFrom(ship);  // once only
  ship.addHacker(7, 0.5f);
  EXPECT_TRUE(ship.hackersChanged());
  ship.clearHackersChanged();
  // Skill, mode and target as listed: no change to show.
  ship.updateHacker(HackingMode::Attack, 7, 0.5f, 0.01f, TargetSystem::NavigationSystems);
  EXPECT_FALSE(ship.hackersChanged());
  // An attack with these arguments takes 0.05 off the enemy system.
  EXPECT_FLOAT_EQ(enemy.systemValue(TargetSystem::NavigationSystems), 0.95f);
  ship.updateHacker(HackingMode::Attack, 7, 0.5f, 0.01f, TargetSystem::WeaponSystems);
  EXPECT_TRUE(ship.hackersChanged());
  EXPECT_FLOAT_EQ(enemy.systemValue(TargetSystem::WeaponSystems), 0.95f);
  ship.damageSystem(TargetSystem::ShieldSystems, -0.2f);
  ship.updateHacker(HackingMode::Defend, 7, 0.5f, 0.01f, TargetSystem::ShieldSystems);
  EXPECT_TRUE(ship.hackersChanged());
  // Defending adds the same 0.05 to the ship's own system, so 0.8 becomes 0.85.
  EXPECT_FLOAT_EQ(ship.systemValue(TargetSystem::ShieldSystems), 0.85f);
  // Removing an unknown id changes nothing.
  ship.removeHacker(8);
  EXPECT_EQ(ship.hackers().size(), 1u);
  ship.removeHacker(7);
  EXPECT_TRUE(ship.hackers().empty());
}

TEST_F(CombatSystems, TheFightReadsTheModelsValuesAndAPositiveWidth) {
  const ShipModel& model = ship.getShipModel();
  EXPECT_EQ(ship.fightValues().mForce, model.mFightValueA);
  EXPECT_EQ(ship.fightValues().mTurn, model.mFightValueE);
  EXPECT_EQ(ship.fightValues().mShieldRadius, model.mShipValueA);
  EXPECT_GT(ship.interiorWidth(), 0.0f);
  EXPECT_EQ(ship.hull(), ship.getHull());
}

// ---- diplomacy ----

// A pirate captain as the game draws one, of the wanted temperament.
void drawCaptain(RandomPirateContact& captain, std::int32_t temperament) {
  // Seeds run from 1 upward, so the same temperament always yields the same captain. FAIL()
  // returns only from this helper, and the caller goes on.
  for (std::uint32_t seed = 1; seed < 1000; ++seed) {
    captain.seedDraws(seed);
    captain.generate();
    if (captain.getEnemyAIType() == temperament) return;
  }
  FAIL() << "no captain of temperament " << temperament;
}

struct Diplomacy : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    drawCaptain(captain, EnemyAIType::OldWarDog);
    ASSERT_TRUE(captain.isDiplomacyPossible());
    // The encounter keeps the captain, so redrawing it in place later changes the temperament the
    // encounter sees.
    world->mSpaceFightOpponent.setup(&ship, 0, &captain, 1);
    hailCallback.bind<&Diplomacy::onHail>(this);
    hailCallback.connect(world->mSpaceFightDiplomacy.mHailSignal);
  }
  void onHail() { ++hails; }
  SpaceFightDiplomacy& diplomacy() { return world->mSpaceFightDiplomacy; }
  SpaceFightOpponent& encounter() { return world->mSpaceFightOpponent; }
  RandomPirateContact captain;
  int hails = 0;
  Callback<void (*)()> hailCallback;
};

TEST_F(Diplomacy, TheGreetingFollowsTheTemperamentAndTheBalanceInFifths) {
  struct Case {
    std::int32_t temperament;
    float balance;
    std::int32_t text;
  };
  for (const Case c : {Case{0, -1.0f, 972}, Case{0, -0.61f, 972}, Case{0, -0.59f, 973}, Case{1, 0.0f, 979},
                       Case{2, 0.59f, 985}, Case{2, 0.6f, 986}, Case{3, 1.0f, 991}, Case{3, 0.99f, 991}}) {
    drawCaptain(captain, c.temperament);
    encounter().dialogueValue(SpaceFightOpponent::Balance) = c.balance;
    EXPECT_EQ(diplomacy().greetingText(encounter()), c.text) << c.temperament << " " << c.balance;
  }
}

TEST_F(Diplomacy, AShipAtTwentyHullOrLessNeverHails) {
  encounter().dialogueValue(SpaceFightOpponent::Balance) = -0.7f;
  // Changing hull by 20 − hull sets it to exactly 20.
  ship.changeHull(20.0f - ship.getHull());
  diplomacy().announceBalance(encounter());
  EXPECT_EQ(hails, 0);
  EXPECT_EQ(diplomacy().announcedBalance(), 0.0f);
  ship.changeHull(1.0f);
  // Here the announced balance is −0.7, the encounter's value, although 0 is passed.
  diplomacy().announceBalance(0.0f);
  EXPECT_EQ(hails, 1);
  EXPECT_EQ(diplomacy().announcedBalance(), -0.7f);
}

TEST_F(Diplomacy, ADemandIsTheDisplayedMoneyAndMarksTheBalanceAnnounced) {
  encounter().dialogueValue(SpaceFightOpponent::Balance) = -0.3f;
  encounter().dialogueValue(SpaceFightOpponent::DisplayOffer) = -250.0f;
  // The demand carries the displayed offer, −250, and no goods, and it marks the balance of −0.3
  // as announced.
  const DiplomacyOffer demand = diplomacy().makeDemand(encounter());
  EXPECT_EQ(demand.money, -250.0f);
  EXPECT_TRUE(demand.goods.empty());
  EXPECT_EQ(diplomacy().announcedBalance(), -0.3f);
}

TEST_F(Diplomacy, GoodsAreWorthTheirBasePriceAndGivenGoodsCountAgainst) {
  const float price = diplomacy().basePrice(4);
  ASSERT_GT(price, 0.0f);
  EXPECT_EQ(diplomacy().getGoodsValue({}), 0.0f);
  // Amounts of opposite sign cancel, so +2 and −2 of the same good are worth 0.
  const std::vector<GoodAmount> even{{4, 2}, {4, -2}};
  EXPECT_EQ(diplomacy().getGoodsValue(even), 0.0f);
  const std::vector<GoodAmount> three{{4, 3}};
  EXPECT_FLOAT_EQ(diplomacy().getGoodsValue(three), 3.0f * price);
  EXPECT_EQ(diplomacy().basePrice(TempTradingGood::None), 0.0f);
}

TEST_F(Diplomacy, LinesComeFromTheirRangeAndASeedRepeatsThem) {
  // Reseeding with 5 must reproduce the same 40 picks, all within 1010 to 1015 inclusive.
  diplomacy().seedLines(5);
  std::vector<std::int32_t> first;
  for (int i = 0; i < 40; ++i) first.push_back(diplomacy().pickLine(SpaceFightDiplomacy::Accept));
  for (std::int32_t id : first) {
    EXPECT_GE(id, 1010);
    EXPECT_LE(id, 1015);
  }
  diplomacy().seedLines(5);
  for (std::int32_t id : first) EXPECT_EQ(diplomacy().pickLine(SpaceFightDiplomacy::Accept), id);
}

}  // namespace
}  // namespace OrvantaTest
