/*
 * These tests check how SpaceFightOpponent::setup prepares an opponent: it fills the ship's free
 * ammunition capacity, keeps the ship and contact pointers, clears the dialogue state, and draws
 * random cargo from the seed. OpponentShip builds a ship on a room-test world and records its
 * ammunition totals before setup, so gained() shows only what setup added. seedForTarget searches
 * for a seed by reproducing the first random draw, which the tests expect to set the number of
 * cargo entries. addLoot then appends traveller loot to the cargo.
 */
#include "simulation/world/SpaceFightOpponent.h"

#include "../ships/RoomFixture.h"
#include "framework/QuillRandom.h"
#include "simulation/spacefight/RandomPirateContact.h"
#include "support/ShipRooms.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

using Quill::FarlaneBase::GoodAmount;
using Quill::FarlaneBase::RandomPirateContact;
using Quill::FarlaneBase::SpaceFightOpponent;
using Quill::FarlaneBase::TempRooms;
using Quill::QuillBase::QuillRandom;

namespace {

// An opponent's ship: the model with every kind of weapon slot, the given rooms and one
// ammunition store, holding the given counters (0 torpedo, 1 turret, 2 cannon).
struct OpponentShip {
  static constexpr int Model = 5;

  explicit OpponentShip(const std::vector<std::int32_t>& rooms, std::array<std::int32_t, 3> held = {}) {
    ship.initFromShipModel(*world.ships.getShipModel(Model), {}, nullptr);
    for (std::int32_t kind : rooms) place(kind);
    // Every ship gets this small store after the listed rooms, so even the case with no rooms has
    // capacity above what it holds.
    place(TempRooms::AmmunitionSmall);
    for (std::int32_t type = 0; type < 3; ++type) ship.setAmmunition(type, held[static_cast<std::size_t>(type)]);
    // The snapshot is taken after the counters are set, so the counters given in `held` do not
    // count as gained.
    before = totals();
  }
  void place(std::int32_t kind) {
    EXPECT_NE(OrvantaTest::placeRoom(ship.interior(), world.type(kind)), nullptr) << "room kind " << kind;
  }
  // Every round of each type aboard, in the counters and the weapon rooms' magazines.
  std::array<std::int32_t, 3> totals() const {
    std::array<std::int32_t, 3> sum{};
    for (std::int32_t type = 0; type < 3; ++type)
      sum[static_cast<std::size_t>(type)] = ship.getAmmunition(type) + ship.getStoredAmmunition(type);
    return sum;
  }
  std::array<std::int32_t, 3> gained() const {
    std::array<std::int32_t, 3> now = totals();
    for (std::size_t type = 0; type < 3; ++type) now[type] -= before[type];
    return now;
  }
  // Only the counters are summed here; they count against capacity when the expected share is
  // computed.
  std::int32_t held() const { return ship.getAmmunition(0) + ship.getAmmunition(1) + ship.getAmmunition(2); }

  RoomTest::RoomWorld world;
  // It is declared after `world`, so the world already exists when the ship takes its services and
  // catalogue.
  Quill::FarlaneBase::SpaceShip ship{world.services(), &world.ships};
  std::array<std::int32_t, 3> before{};
};

RandomPirateContact pirate() {
  RandomPirateContact contact;
  contact.seedDraws(5);
  contact.generate();
  return contact;
}

// The first seed whose first draw asks for `entries` cargo entries.
std::uint32_t seedForTarget(std::uint32_t entries) {
  // nextUInt() % 9 gives 0 to 8, so `entries` must be below 9. The loop has no upper bound and
  // returns the first matching seed.
  for (std::uint32_t seed = 1;; ++seed) {
    QuillRandom random;
    random.seed(seed);
    if (random.nextUInt() % 9 == entries) return seed;
  }
}

}  // namespace

TEST(SpaceFightOpponent, AmmunitionIsSharedOverTheWeaponKinds) {
  // The free capacity (the counters count against it) goes in equal whole shares to the weapon
  // kinds aboard: `shares` marks the types (torpedo, turret, cannon) that get one.
  struct Case {
    std::vector<std::int32_t> rooms;
    std::array<std::int32_t, 3> held;
    std::array<bool, 3> shares;
  };
  const std::vector<Case> cases{
      {{TempRooms::Turret, TempRooms::Cargo, TempRooms::Turret}, {}, {false, true, false}},
      {{TempRooms::Cannon, TempRooms::Turret}, {}, {false, true, true}},
      {{TempRooms::TorpedoBay, TempRooms::Cannon, TempRooms::Turret}, {2, 3, 5}, {true, true, true}},
      {{TempRooms::Cargo, TempRooms::Cockpit}, {}, {false, false, false}},  // no weapons, no ammunition
      {{}, {}, {false, false, false}},
  };
  for (const Case& c : cases) {
    OpponentShip opponentShip(c.rooms, c.held);
    const std::int32_t capacity = opponentShip.ship.getAmmunitionCapacity();
    ASSERT_GT(capacity, opponentShip.held());
    const std::int32_t kinds = static_cast<std::int32_t>(std::count(c.shares.begin(), c.shares.end(), true));
    // Shares are whole numbers. For example, with held counters {2, 3, 5} and three weapon kinds,
    // the share is (capacity − 10) / 3, rounded down.
    const std::int32_t share = kinds > 0 ? (capacity - opponentShip.held()) / kinds : 0;
    SpaceFightOpponent opponent;
    // With goodsCount 0 and no contact, only the ammunition changes.
    opponent.setup(&opponentShip.ship, 0, nullptr, 7u);
    const std::array<std::int32_t, 3> expected = {c.shares[0] ? share : 0, c.shares[1] ? share : 0,
                                                  c.shares[2] ? share : 0};
    EXPECT_EQ(opponentShip.gained(), expected) << "rooms " << c.rooms.size() << ", capacity " << capacity;
  }
}

TEST(SpaceFightOpponent, AFullOrOverfullShipGetsNothingAndLosesNothing) {
  // `over` 0 gives an exactly full ship and 5 an overfull one. The probe ship with the same rooms
  // supplies the capacity first.
  for (std::int32_t over : {0, 5}) {
    OpponentShip probe({TempRooms::TorpedoBay});
    const std::int32_t capacity = probe.ship.getAmmunitionCapacity();
    OpponentShip opponentShip({TempRooms::TorpedoBay}, {capacity + over, 0, 0});
    SpaceFightOpponent opponent;
    opponent.setup(&opponentShip.ship, 0, nullptr, 7u);
    EXPECT_EQ(opponentShip.gained(), (std::array<std::int32_t, 3>{})) << "over by " << over;
  }
}

TEST(SpaceFightOpponent, SetupKeepsShipAndContactAndStartsTheDialogueAfresh) {
  OpponentShip ship({TempRooms::Turret});
  RandomPirateContact contact = pirate();
  SpaceFightOpponent opponent;
  opponent.mDialogueValues = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  opponent.mDialogueGoods.push_back({3, 4});
  opponent.mCargo.push_back({5, 1});

  // The contact pointer is kept, while the dialogue values, dialogue goods and cargo set above are
  // all cleared.
  opponent.setup(&ship.ship, 0, &contact, 1u);
  EXPECT_EQ(opponent.mShip, &ship.ship);
  EXPECT_EQ(opponent.mContact, &contact);
  EXPECT_EQ(opponent.mDialogueValues, (std::array<float, 5>{}));
  EXPECT_TRUE(opponent.mDialogueGoods.empty());
  EXPECT_TRUE(opponent.mCargo.empty());  // goodsCount 0: no random cargo

  opponent.reset();
  EXPECT_EQ(opponent.mShip, nullptr);
  EXPECT_EQ(opponent.mContact, nullptr);
}

TEST(SpaceFightOpponent, RandomCargoHoldsDistinctGoodsInSmallAmounts) {
  std::set<std::size_t> sizes;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    SpaceFightOpponent opponent;
    // A null ship is accepted here because only the cargo draw is examined, from 37 goods.
    opponent.setup(nullptr, 37, nullptr, seed);
    sizes.insert(opponent.mCargo.size());
    std::set<std::int32_t> goods;
    for (const GoodAmount& entry : opponent.mCargo) {
      EXPECT_GE(entry.good, 0);
      EXPECT_LT(entry.good, 37);
      EXPECT_GE(entry.amount, 1);
      EXPECT_LE(entry.amount, 6);
      goods.insert(entry.good);
    }
    EXPECT_EQ(goods.size(), opponent.mCargo.size()) << "seed " << seed;
  }
  // Across 200 seeds every cargo size from 0 to 8 appears.
  EXPECT_EQ(sizes, (std::set<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(SpaceFightOpponent, CargoSizeFollowsTheFirstDrawAndTheSeed) {
  for (std::uint32_t entries : {0u, 5u, 8u}) {
    const std::uint32_t seed = seedForTarget(entries);
    SpaceFightOpponent first;
    SpaceFightOpponent second;
    first.setup(nullptr, 37, nullptr, seed);
    second.setup(nullptr, 37, nullptr, seed);
    EXPECT_EQ(first.mCargo.size(), entries);
    // The same seed gives the same cargo, entry for entry.
    EXPECT_EQ(first.mCargo, second.mCargo);
  }
}

TEST(SpaceFightOpponent, FewGoodsStillEndTheCargoDraw) {
  // Eight distinct goods cannot be drawn from three; the cargo takes every good once instead.
  SpaceFightOpponent opponent;
  opponent.setup(nullptr, 3, nullptr, seedForTarget(8));
  std::set<std::int32_t> goods;
  for (const GoodAmount& entry : opponent.mCargo) goods.insert(entry.good);
  EXPECT_EQ(goods, (std::set<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(opponent.mCargo.size(), 3u);

  // A negative goods count gives no cargo at all.
  opponent.setup(nullptr, -5, nullptr, seedForTarget(8));
  EXPECT_TRUE(opponent.mCargo.empty());
}

TEST(SpaceFightOpponent, TravellerLootBecomesTheCargoWithoutEmptySlots) {
  OpponentShip ship({TempRooms::Cannon});
  RandomPirateContact contact = pirate();
  SpaceFightOpponent opponent;
  opponent.setup(&ship.ship, 0, &contact, 3u);
  // Entries for good 9999 are dropped whatever their amount. The rest keep their order, including
  // good 4 appearing twice.
  opponent.addLoot({{4, 2}, {9999, 5}, {11, 7}, {9999, 0}, {4, 1}});
  EXPECT_EQ(opponent.mCargo, (std::vector<GoodAmount>{{4, 2}, {11, 7}, {4, 1}}));
  // The counters start at zero and the only weapon is a cannon, so setup gives the whole capacity
  // to cannon rounds.
  EXPECT_EQ(ship.gained(), (std::array<std::int32_t, 3>{0, 0, ship.ship.getAmmunitionCapacity()}));
}
