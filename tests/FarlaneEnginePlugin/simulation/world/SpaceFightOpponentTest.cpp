#include "simulation/world/SpaceFightOpponent.h"

#include "framework/QuillRandom.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/world/ContactInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

using Quill::FarlaneBase::ContactInfo;
using Quill::FarlaneBase::FightOpponentShip;
using Quill::FarlaneBase::GoodAmount;
using Quill::FarlaneBase::SpaceFightOpponent;
using Quill::FarlaneBase::TempRooms;
using Quill::QuillBase::QuillRandom;

namespace {

// Counters by ammunition type (0 torpedo, 1 turret, 2 cannon); records the top-up calls.
class TestShip : public FightOpponentShip {
public:
  TestShip(std::vector<std::int32_t> rooms, std::int32_t capacity, std::array<std::int32_t, 3> held = {})
      : mRooms(std::move(rooms)), mCapacity(capacity), mHeld(held) {}

  std::size_t getRoomCount() const override { return mRooms.size(); }
  std::int32_t getRoomType(std::size_t n) const override { return mRooms[n]; }
  std::int32_t getAmmunitionCapacity() const override { return mCapacity; }
  std::int32_t getAmmunition(std::int32_t type) const override { return mHeld[static_cast<std::size_t>(type)]; }
  void addAmmunition(std::int32_t type, std::int32_t amount) override {
    mAdded.emplace_back(type, amount);
    mHeld[static_cast<std::size_t>(type)] += amount;
  }

  std::vector<std::int32_t> mRooms;
  std::int32_t mCapacity;
  std::array<std::int32_t, 3> mHeld;
  std::vector<std::pair<std::int32_t, std::int32_t>> mAdded;
};

class TestContact : public ContactInfo {
public:
  std::string getName() const override { return "Captain"; }
  std::int32_t getGender() const override { return 0; }
  std::int32_t getRace() const override { return 0; }
  std::uint32_t getRandomSeed() const override { return 1; }
  std::string getQuote(std::uint32_t) const override { return ""; }
  std::int32_t getEnemyAIType() const override { return 0; }
  bool isDiplomacyPossible() const override { return true; }
  bool isFleeBlocked() const override { return false; }
};

// The first seed whose first draw asks for `entries` cargo entries.
std::uint32_t seedForTarget(std::uint32_t entries) {
  for (std::uint32_t seed = 1;; ++seed) {
    QuillRandom random;
    random.seed(seed);
    if (random.nextUInt() % 9 == entries) return seed;
  }
}

using Added = std::vector<std::pair<std::int32_t, std::int32_t>>;

}  // namespace

TEST(SpaceFightOpponent, AmmunitionIsSharedOverTheWeaponKinds) {
  struct Case {
    std::vector<std::int32_t> rooms;
    std::int32_t capacity;
    std::array<std::int32_t, 3> held;
    Added added;
  };
  const std::vector<Case> cases{
      {{TempRooms::Turret, TempRooms::Cargo, TempRooms::Turret}, 30, {}, {{1, 30}}},
      {{TempRooms::Cannon, TempRooms::Turret}, 31, {}, {{1, 15}, {2, 15}}},  // halves, rounded down
      // Turret, cannon, torpedo order whatever the rooms' order; the held rounds count against it.
      {{TempRooms::TorpedoBay, TempRooms::Cannon, TempRooms::Turret}, 40, {2, 3, 5}, {{1, 10}, {2, 10}, {0, 10}}},
      {{TempRooms::Cargo, TempRooms::Cockpit}, 50, {}, {}},  // no weapons, no ammunition
      {{}, 50, {}, {}},
      {{TempRooms::TorpedoBay}, 10, {10, 0, 0}, {{0, 0}}},  // already full
      {{TempRooms::Turret}, 10, {0, 15, 0}, {{1, 0}}},  // over capacity: nothing taken away
  };
  for (const Case& c : cases) {
    TestShip ship(c.rooms, c.capacity, c.held);
    SpaceFightOpponent opponent;
    opponent.setup(&ship, 0, nullptr, 7u);
    EXPECT_EQ(ship.mAdded, c.added) << "capacity " << c.capacity;
  }
}

TEST(SpaceFightOpponent, SetupKeepsShipAndContactAndStartsTheDialogueAfresh) {
  TestShip ship({TempRooms::Turret}, 10);
  TestContact contact;
  SpaceFightOpponent opponent;
  opponent.mDialogueValues = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  opponent.mDialogueGoods.push_back({3, 4});
  opponent.mCargo.push_back({5, 1});

  opponent.setup(&ship, 0, &contact, 1u);
  EXPECT_EQ(opponent.mShip, &ship);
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

  opponent.setup(nullptr, -5, nullptr, seedForTarget(8));
  EXPECT_TRUE(opponent.mCargo.empty());
}

TEST(SpaceFightOpponent, TravellerLootBecomesTheCargoWithoutEmptySlots) {
  TestShip ship({TempRooms::Cannon}, 8);
  TestContact contact;
  SpaceFightOpponent opponent;
  opponent.setup(&ship, 0, &contact, 3u);
  opponent.addLoot({{4, 2}, {9999, 5}, {11, 7}, {9999, 0}, {4, 1}});
  EXPECT_EQ(opponent.mCargo, (std::vector<GoodAmount>{{4, 2}, {11, 7}, {4, 1}}));
  EXPECT_EQ(ship.mAdded, (Added{{2, 8}}));
}
