/*
 * Tests SpaceShip's build, stats, resources, research and persistence against a RoomWorld
 * catalogue and a stub host. The fixture initialises a ship from model 0 and places its start
 * rooms the way a new game does. Expected totals are rebuilt from the `mContributions` of every
 * room that has a share. Cargo, hull, supply, seat and ammunition figures must equal the model's
 * base plus that sum. Other tests check hull and supply clamping with their signals, the split of
 * ammunition between room magazines and the ship's own counter, rating and value formulas,
 * research upgrades of weapon and hull rooms, and loads that either round-trip or are refused
 * without changes.
 */
#include "simulation/ships/SpaceShip.h"

#include "RoomFixture.h"

#include "support/ResearchedTechnologies.h"
#include "support/ShipRooms.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "orvanta.pb.h"

using namespace Quill::FarlaneBase;
using namespace RoomTest;

using OrvantaTest::SignalRecorder;

namespace {

// A stub host with a fixed game time of 12.5. It records every achievement event and returns cargo
// value and medic presence from fields the tests set; it has no system centre and finds no
// travellers.
struct Host : ShipHost {
  double getGameTime() const override { return 12.5; }
  void raiseAchievementEvent(std::int32_t event) override { events.push_back(event); }
  float getCargoValue() const override { return cargo; }
  bool hasMedicOnBoard() const override { return medic; }
  const PlanetaryObject* getSystemCentre() const override { return nullptr; }
  MovingSolarObject* findSolarTraveller(std::uint32_t, std::int32_t) override { return nullptr; }
  std::vector<std::int32_t> events;
  float cargo = 0.0f;
  bool medic = false;
};

class SpaceShipTest : public ::testing::Test {
protected:
  // Every test starts from a ship built from model 0 with its start rooms.
  SpaceShipTest() { init(ship, 0); }

  void init(SpaceShip& target, int modelId) {
    const ShipModel& model = *world.ships.getShipModel(modelId);
    // Initialising from a model comes before adding rooms, so the rooms attach to the ship's new
    // stats.
    target.initFromShipModel(model, world.context, &host);
    // What the world does for a new game or a bought ship.
    for (int slot = 0; slot < 10; ++slot) {
      // Asks for slots 0 to 9 of the model's start layout and skips the empty ones.
      const StartRoomPlacement& start = world.ships.startRoom(model.mId, slot);
      if (start.empty()) continue;
      target.interior().addRoom(start.mColumn, start.mRow, world.type(start.mKind, start.mVariant), true);
    }
  }
  // A model with places for torpedo bays, cannons and turrets.
  int armedModel() const {
    // Returns the first model with at least one torpedo, cannon and turret slot, or CatalogueNone
    // when no model has all three.
    for (const ShipModel& model : world.ships.shipModels())
      if (model.mTorpedoSlots > 0 && model.mCannonSlots > 0 && model.mTurretSlots > 0) return model.mId;
    return CatalogueNone;
  }
  // The first free place for the kind, or null when the ship has none.
  Room* place(int kind) { return OrvantaTest::placeRoom(ship.interior(), world.type(kind)); }
  // A room kind that adds to the ship's own ammunition capacity.
  int ammunitionStoreKind() const {
    // Scans kinds 0 to 63 at variant 0 for a non-weapon room that adds ammunition capacity.
    for (int kind = 0; kind < 64; ++kind) {
      const RoomType* type = world.ships.getRoomType(kind, 0);
      if (type && !type->mWeapon.present() && type->mStats.mAmmunitionCapacity > 0) return kind;
    }
    return CatalogueNone;
  }
  RoomStats summedStats() const {
    RoomStats sum;
    for (const auto& room : ship.interior().rooms()) {
      // Rooms without a share add nothing to the ship's totals, and are skipped here the same way.
      if (!room->share()) continue;
      const RoomStats& b = room->share()->mContributions;
      sum.mCargoCapacity += b.mCargoCapacity;
      sum.mHullBonus += b.mHullBonus;
      sum.mMedicalCapacity += b.mMedicalCapacity;
      sum.mFoodCapacity += b.mFoodCapacity;
      sum.mPassengerSeats += b.mPassengerSeats;
      sum.mAmmunitionCapacity += b.mAmmunitionCapacity;
    }
    return sum;
  }

  RoomWorld world;
  Host host;
  // Declared after `world` and `host` so that both exist before the ship is constructed from
  // `world.services()`.
  SpaceShip ship{world.services(), &world.ships};
};

TEST_F(SpaceShipTest, ANewShipHasTheDefaultModelUntilInitialised) {
  SpaceShip fresh{world.services(), &world.ships};
  // Before initialisation, `getShipModel` returns a default model named "Ship" priced at 99999,
  // and the ship has no rooms.
  EXPECT_FALSE(fresh.isInitialised());
  EXPECT_STREQ(fresh.getShipModel().mName, "Ship");
  EXPECT_FLOAT_EQ(fresh.getShipModel().mPrice, 99999.0f);
  EXPECT_TRUE(fresh.interior().rooms().empty());
}

TEST_F(SpaceShipTest, InitialisationTakesTheModelAndTheStartRoomsValues) {
  const ShipModel& model = *world.ships.getShipModel(0);
  EXPECT_TRUE(ship.isInitialised());
  EXPECT_EQ(ship.getShipName(), model.mName);
  EXPECT_EQ(ship.getColours(), model.mColors);
  EXPECT_FLOAT_EQ(ship.getHull(), model.mMaxHull);
  EXPECT_FLOAT_EQ(ship.getPrice(), model.mPrice);
  ASSERT_FALSE(ship.interior().rooms().empty());
  // Initialising names the ship, which raises exactly one ShipNamedEvent with the host.
  EXPECT_EQ(host.events, std::vector<std::int32_t>{ShipHost::ShipNamedEvent});

  const RoomStats sum = summedStats();
  EXPECT_FLOAT_EQ(ship.getCargoCapacity(), sum.mCargoCapacity);
  // The maximum hull is the model's base plus the rooms' hull bonuses. The other totals come from
  // the rooms alone.
  EXPECT_FLOAT_EQ(ship.getMaxHull(), model.mMaxHull + sum.mHullBonus);
  EXPECT_FLOAT_EQ(ship.getMaxMedicalSupplies(), sum.mMedicalCapacity);
  EXPECT_FLOAT_EQ(ship.getMaxFoodSupplies(), sum.mFoodCapacity);
  EXPECT_EQ(ship.getPassengerSeats(), sum.mPassengerSeats);
  EXPECT_EQ(ship.getShipAmmunitionCapacity(), sum.mAmmunitionCapacity);
}

TEST_F(SpaceShipTest, RoomsAddedRemovedAndRescaledChangeTheValues) {
  SignalRecorder<> values(ship.mShipValuesSignal);
  const float before = ship.getCargoCapacity();
  Room* cargo = place(TempRooms::Cargo);
  ASSERT_NE(cargo, nullptr);
  ASSERT_NE(cargo->share(), nullptr);
  const float contribution = cargo->share()->mContributions.mCargoCapacity;
  ASSERT_GT(contribution, 0.0f);
  // Placing the room adds its contribution at once and points the room's storage signal at the
  // ship's signal.
  EXPECT_FLOAT_EQ(ship.getCargoCapacity(), before + contribution);
  EXPECT_EQ(cargo->mStorageSignal, &ship.mRoomStorageSignal);
  EXPECT_FALSE(values.seen.empty());

  cargo->share()->setFactor(0.5f);
  // The factor scales the room's contribution. For example, a contribution of 40 at factor 0.5
  // raises the capacity by 20 instead of 40.
  EXPECT_FLOAT_EQ(ship.getCargoCapacity(), before + 0.5f * contribution);

  ship.interior().removeRoom(cargo);
  EXPECT_FLOAT_EQ(ship.getCargoCapacity(), before);
  // After the removal, exactly one stat block remains for each room that still has a share.
  EXPECT_EQ(ship.statBlocks().size(), static_cast<std::size_t>(std::count_if(
      ship.interior().rooms().begin(), ship.interior().rooms().end(), [](const auto& r) { return r->share(); })));
}

TEST_F(SpaceShipTest, ABoughtShipIsRebuiltWithoutItsOldRoomsAndAmmunition) {
  ship.addAmmunition(0, 5);
  // Rebuilding as model 1 must drop the old rooms and the ammunition added just before.
  init(ship, 1);
  const ShipModel& model = *world.ships.getShipModel(1);
  EXPECT_EQ(ship.getShipName(), model.mName);
  for (int type = 0; type < SpaceShip::AmmunitionTypes; ++type) {
    EXPECT_EQ(ship.getAmmunition(type), 0);
  }
  EXPECT_FLOAT_EQ(ship.getCargoCapacity(), summedStats().mCargoCapacity);
  EXPECT_FLOAT_EQ(ship.getHull(), model.mMaxHull);
}

TEST_F(SpaceShipTest, HullChangesAreClampedAndBlockedWhileInvincible) {
  SignalRecorder<float> hull(ship.mHullSignal);
  const float max = ship.getMaxHull();
  ship.changeHull(-100.0f);
  // A loss of 100 from full leaves max − 100. The gain of a million is then clamped back to max.
  EXPECT_FLOAT_EQ(ship.getHull(), max - 100.0f);
  ship.changeHull(1.0e6f);
  EXPECT_FLOAT_EQ(ship.getHull(), max);
  ship.changeHullByFactor(-0.5f);
  // Hull was at max, so a factor of −0.5 leaves half of max.
  EXPECT_FLOAT_EQ(ship.getHull(), 0.5f * max);
  ship.changeHull(-1.0e6f);
  EXPECT_FLOAT_EQ(ship.getHull(), 0.0f);
  // Each of the four changes raised one hull signal, and the last one carried the clamped value 0.
  ASSERT_EQ(hull.seen.size(), 4u);
  EXPECT_FLOAT_EQ(std::get<0>(hull.seen.back()), 0.0f);

  ship.changeHull(500.0f);
  ship.setInvincible(true);
  ship.changeHull(-5000.0f);
  ship.changeHullByFactor(-1.0f);
  // From 0, a gain of 500 gives 500 and one more signal. While invincible, neither kind of loss
  // changes the hull or signals.
  EXPECT_FLOAT_EQ(ship.getHull(), 500.0f);
  EXPECT_EQ(hull.seen.size(), 5u);
}

TEST_F(SpaceShipTest, HullRepairCostFollowsTheDamage) {
  const float max = ship.getMaxHull();
  ship.changeHull(-0.25f * max);
  // One full hull costs max hull plus a quarter of the price. With max 1000 and price 2000 that is
  // 1500, so the 25% damage here costs 375.
  const float perFraction = max + 0.25f * ship.getPrice();
  EXPECT_NEAR(ship.getHullRepairCost(-1.0f), perFraction * 0.25f, 1e-2f);
  // An argument of −1 prices the current damage. A fraction prices that share of a full hull even
  // when it exceeds the damage, so 0.5 costs 750 in that example.
  EXPECT_NEAR(ship.getHullRepairCost(0.5f), perFraction * 0.5f, 1e-2f);
}

TEST_F(SpaceShipTest, SuppliesAreClampedSignalledAndUnlimitedByResearch) {
  ASSERT_NE(place(TempRooms::Kitchen), nullptr);
  ASSERT_NE(place(TempRooms::Medic), nullptr);
  for (ShipSupply::Enum supply : {ShipSupply::Medical, ShipSupply::Food}) {
    SCOPED_TRACE(supply);
    const float max = supply == ShipSupply::Medical ? ship.getMaxMedicalSupplies() : ship.getMaxFoodSupplies();
    ASSERT_GT(max, 0.0f);
    SignalRecorder<float, float> signal(ship.suppliesSignal(supply));
    ship.changeSupplies(supply, 10.0f);
    ship.changeSupplies(supply, -4.0f);
    // The steps give 10, 6, 0 after clamping, and max after clamping. Each signal carries the new
    // value with the maximum.
    ship.changeSupplies(supply, -100.0f);
    ship.changeSupplies(supply, max + 1.0f);
    ASSERT_EQ(signal.seen.size(), 4u);
    EXPECT_EQ(signal.seen[1], std::make_tuple(6.0f, max));
    EXPECT_EQ(signal.seen[2], std::make_tuple(0.0f, max));
    EXPECT_EQ(signal.seen[3], std::make_tuple(max, max));
    EXPECT_FLOAT_EQ(ship.supplyShare(supply), 1.0f);

    const int flag = supply == ShipSupply::Medical ? SpaceShip::ResearchFlag::UnlimitedMedical
                                                   : SpaceShip::ResearchFlag::UnlimitedFood;
    ship.changeSupplies(supply, -max);
    ship.setResearchFlag(flag, true);
    // Turning on unlimited research makes the ship recalculate, which refills the emptied supply
    // to full.
    EXPECT_FLOAT_EQ(ship.supplyShare(supply), 1.0f);  // the recalculation fills it
    ship.changeSupplies(supply, -1.0f);
    EXPECT_FLOAT_EQ(ship.supplyShare(supply), 1.0f);
  }
}

TEST_F(SpaceShipTest, AmmunitionFillsMagazinesThenTheCounterUpToItsCapacity) {
  Room* turret = place(TempRooms::Turret);
  ASSERT_NE(turret, nullptr);
  ASSERT_TRUE(turret->mWeapon.present());
  const int type = turret->mWeapon.mProjectile.mKind;
  const int magazine = ship.getAmmunitionCapacity(type);
  ASSERT_GT(magazine, 0);
  ASSERT_NE(place(ammunitionStoreKind()), nullptr);
  const int counterCapacity = ship.getShipAmmunitionCapacity();
  ASSERT_GT(counterCapacity, 0);
  SignalRecorder<> signal(ship.mAmmunitionSignal);
  SignalRecorder<Room*> storage(ship.mRoomStorageSignal);

  // Far more than both stores hold: the turret's magazine fills first, then the ship counter up to
  // its capacity, and the rest is dropped.
  ship.addAmmunition(type, magazine + counterCapacity + 1000);
  EXPECT_EQ(ship.getStoredAmmunition(type), magazine);
  EXPECT_EQ(ship.getFreeAmmunitionCapacity(type), 0);
  EXPECT_EQ(ship.getAmmunition(type), counterCapacity);
  // The whole addition raises a single ammunition signal, although room storage signals also fire.
  EXPECT_EQ(signal.seen.size(), 1u);
  EXPECT_FALSE(storage.seen.empty());
  EXPECT_EQ(ship.getStoredAmmunition(SpaceShip::AllTypes), magazine);
}

TEST_F(SpaceShipTest, AmmunitionIsTakenFromTheCounterFirstAndNeverGoesNegative) {
  Room* turret = place(TempRooms::Turret);
  ASSERT_NE(turret, nullptr);
  const int type = turret->mWeapon.mProjectile.mKind;
  ASSERT_NE(place(ammunitionStoreKind()), nullptr);
  const int magazine = ship.getAmmunitionCapacity(type);
  // One round past the magazine size fills the magazine and leaves exactly one round in the ship
  // counter.
  ship.addAmmunition(type, magazine + 1);  // full magazine, one in the counter
  const int counter = ship.getAmmunition(type);
  ASSERT_EQ(counter, 1);

  // `removeAmmunition` takes the amount first and the type second, the reverse of `addAmmunition`.
  // Taking one round empties the counter and leaves the magazine full.
  ship.removeAmmunition(counter, type);
  EXPECT_EQ(ship.getAmmunition(type), 0);
  EXPECT_EQ(ship.getStoredAmmunition(type), magazine);

  ship.addAmmunition(type, -1);  // a negative amount removes
  EXPECT_EQ(ship.getStoredAmmunition(type), magazine - 1);
  // Removing ten magazines' worth stops at zero in both stores.
  ship.removeAmmunition(magazine * 10, type);
  EXPECT_EQ(ship.getStoredAmmunition(type), 0);
  EXPECT_EQ(ship.getAmmunition(type), 0);

  ship.addAmmunition(type, magazine);
  ship.clearAmmunition();
  // Clearing empties every magazine of every type.
  EXPECT_EQ(ship.getStoredAmmunition(SpaceShip::AllTypes), 0);
}

TEST_F(SpaceShipTest, RatingsCountTheWeaponAndShieldRooms) {
  // Switches to the first model with slots for all three weapon classes, so that each case below
  // can find a place.
  for (const ShipModel& model : world.ships.shipModels()) {
    if (model.mTorpedoSlots > 0 && model.mCannonSlots > 0 && model.mTurretSlots > 0) {
      init(ship, model.mId);
      break;
    }
  }
  const float attack = ship.getAttackRating();
  const float hacking = ship.getHackingRating();
  const float defence = ship.getDefenceRating();
  const float weaponValue = ship.getWeaponRoomsValue();
  struct Case {
    int kind;
    float attack, hacking, defence;
  };
  // Each case is the rise one room of that kind should cause. For example, a cannon adds 0.22/3 ≈
  // 0.0733 to the attack rating.
  const Case cases[] = {{TempRooms::Turret, 0.03f, 0.0f, 0.0f},
                        {TempRooms::Cannon, 0.22f / 3.0f, 0.0f, 0.0f},
                        {TempRooms::TorpedoBay, 0.33f, 0.0f, 0.0f},
                        {TempRooms::HackingRoom, 0.0f, 0.25f, 0.0f},
                        {TempRooms::ShieldRoom, 0.0f, 0.0f, 0.1f}};
  int placed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Room* room = place(c.kind);
    if (!room) continue;  // no free place of its class on this model
    ++placed;
    const float hull = ship.getHull();
    EXPECT_NEAR(ship.getAttackRating() - attack, c.attack, 1e-5f);
    EXPECT_NEAR(ship.getHackingRating() - hacking, c.hacking, 1e-5f);
    // The defence rating also moves with the hull above the model's base, at 0.4 per 7000 hull
    // points. That part is subtracted so only the room's own share is compared.
    EXPECT_NEAR(ship.getDefenceRating() - defence - (hull - ship.getShipModel().mMaxHull) / 7000.0f * 0.4f, c.defence,
                1e-5f);
    // The value of the weapon rooms rises by exactly the new room's price.
    EXPECT_FLOAT_EQ(ship.getWeaponRoomsValue() - weaponValue, room->getPrice());
    // Removing the room again keeps the cases from stacking on each other.
    ship.interior().removeRoom(room);
  }
  EXPECT_EQ(placed, 5);
}

TEST_F(SpaceShipTest, ShipValueCountsModelRoomsCargoAndDamage) {
  float rooms = 0.0f;
  for (const auto& room : ship.interior().rooms()) rooms += room->getValue();
  host.cargo = 250.0f;
  // The ship's value is the model price plus every room's value plus the host's cargo value.
  EXPECT_FLOAT_EQ(ship.getShipValue(), ship.getShipModel().mPrice + rooms + 250.0f);
  ship.changeHull(-0.5f * ship.getMaxHull());
  // Damage lowers the value by the repair cost of the missing half of the hull.
  EXPECT_NEAR(ship.getShipValue(), ship.getShipModel().mPrice + rooms + 250.0f - ship.getHullRepairCost(0.5f), 1e-1f);
}

TEST_F(SpaceShipTest, RoomConditionMeansAndCosts) {
  const auto& rooms = ship.interior().rooms();
  ASSERT_GE(rooms.size(), 2u);
  // Damage of 0.5 on one room averages to 0.5 / n over all n rooms. Dirt is averaged from the
  // room's own reading the same way.
  rooms[0]->repair(-0.5f, false);
  rooms[1]->changeDirt(0.4f, false);
  const float count = static_cast<float>(rooms.size());
  EXPECT_FLOAT_EQ(ship.getAverageRoomDamage(), 0.5f / count);
  EXPECT_FLOAT_EQ(ship.getAverageRoomDirt(), rooms[1]->dirt() / count);
  // Repairing everything costs the sum of each room's full repair cost.
  EXPECT_FLOAT_EQ(ship.getRepairAllRoomsCost(), rooms[0]->getRepairCost(-1.0f) + rooms[1]->getRepairCost(-1.0f));
  EXPECT_GT(ship.getCleanAllRoomsCost(), 0.0f);

  SpaceShip empty{world.services(), &world.ships};
  // A ship without rooms averages to zero instead of dividing by zero.
  EXPECT_FLOAT_EQ(empty.getAverageRoomDamage(), 0.0f);
}

TEST_F(SpaceShipTest, NamesUpToSixteenCharactersAreAccepted) {
  host.events.clear();
  ship.setShipName(std::string(16, 'a'));
  EXPECT_EQ(ship.getShipName(), std::string(16, 'a'));
  // Seventeen characters are refused, and the 16-character name stays.
  ship.setShipName(std::string(17, 'b'));
  EXPECT_EQ(ship.getShipName(), std::string(16, 'a'));
  // Only the accepted rename raises an event.
  EXPECT_EQ(host.events.size(), 1u);
}

TEST_F(SpaceShipTest, SickCrewIsTreatedOnlyWithResearchMedicRoomAndSkill) {
  EXPECT_FALSE(ship.canTreatSickCrew());
  ship.setResearchFlag(SpaceShip::ResearchFlag::Treatment, true);
  host.medic = true;
  // Model 0 may already carry a medic room. Only when it does not can the test show that the room
  // is required.
  const bool hadMedic = ship.interior().hasRoomsOfKind(TempRooms::Medic, 1, false);
  if (!hadMedic) {
    EXPECT_FALSE(ship.canTreatSickCrew());
    ASSERT_NE(place(TempRooms::Medic), nullptr);
  }
  EXPECT_TRUE(ship.canTreatSickCrew());
  host.medic = false;
  EXPECT_FALSE(ship.canTreatSickCrew());
  ship.setResearchFlag(SpaceShip::ResearchFlag::UnlimitedMedical, true);
  // Unlimited medical research allows treatment even without a medic on board.
  EXPECT_TRUE(ship.canTreatSickCrew());
}

TEST_F(SpaceShipTest, SaveAndLoadRoundTrip) {
  Room* turret = place(TempRooms::Turret);
  ASSERT_NE(turret, nullptr);
  const int type = turret->mWeapon.mProjectile.mKind;
  ship.addAmmunition(type, ship.getAmmunitionCapacity(type) + 1);
  ship.changeHull(-123.0f);
  ship.changeFoodSupplies(3.0f);
  ship.setShipName("Kestrel");
  ship.setInvincible(true);
  // A single phase of 4.5 days gives a total duration that can be checked after loading.
  ship.getTrajectory().mPhases.push_back({4.5f, {0.1f, 0.0f}});
  OrvantaPB::SpaceShip record;
  ship.save(record);
  // A ship not in orbit saves its orbit planet as −1, and the record holds one counter per
  // ammunition type.
  EXPECT_EQ(record.orbit_planet(), -1);
  ASSERT_EQ(record.ammunition_size(), SpaceShip::AmmunitionTypes);

  SpaceShip loaded{world.services(), &world.ships};
  // The target starts as model 3, so the load must take the model from the record.
  loaded.initFromShipModel(*world.ships.getShipModel(3), world.context, &host);
  SignalRecorder<float, float> food(loaded.mFoodSuppliesSignal);
  ASSERT_TRUE(loaded.load(record, true, true).ok());
  EXPECT_EQ(loaded.getShipModel().mId, ship.getShipModel().mId);
  EXPECT_EQ(loaded.interior().rooms().size(), ship.interior().rooms().size());
  EXPECT_FLOAT_EQ(loaded.getHull(), ship.getHull());
  EXPECT_FLOAT_EQ(loaded.getFoodSupplies(), ship.getFoodSupplies());
  EXPECT_FLOAT_EQ(loaded.getMaxFoodSupplies(), ship.getMaxFoodSupplies());
  // The food supply signal raised during the load carries the restored value.
  EXPECT_EQ(std::get<0>(food.seen.back()), ship.getFoodSupplies());
  EXPECT_EQ(loaded.getShipName(), "Kestrel");
  EXPECT_EQ(loaded.getColours(), ship.getColours());
  EXPECT_TRUE(loaded.isInvincible());
  EXPECT_FLOAT_EQ(loaded.getTrajectory().mTotalDuration, 4.5f);
  EXPECT_EQ(loaded.getStoredAmmunition(type), ship.getStoredAmmunition(type));
  for (int t = 0; t < SpaceShip::AmmunitionTypes; ++t) {
    EXPECT_EQ(loaded.getAmmunition(t), ship.getAmmunition(t));
  }

  // Optional fields left out keep what the ship has; missing counters read as 0.
  record.clear_hull();
  record.clear_name();
  record.clear_hull_colour_detail();
  record.clear_ammunition();
  loaded.changeHull(-1.0f);
  const float hull = loaded.getHull();
  ASSERT_TRUE(loaded.load(record, true, false).ok());
  EXPECT_FLOAT_EQ(loaded.getHull(), hull);
  EXPECT_EQ(loaded.getShipName(), "Kestrel");
  // With the counters cleared from the record, each counter loads as 0 while the hull and name
  // keep their values.
  EXPECT_EQ(loaded.getAmmunition(type), 0);
}

// Damaged or odd input must not crash the ship or move its numbers.
// What an upgrade may change of a room's weapon.
auto weaponValues(const WeaponDefinition& w) {
  // Packs every field an upgrade may touch into one tuple, so a single comparison checks them all
  // and prints any difference.
  return std::make_tuple(w.mKind, w.mCooldown, w.mFireRate, w.mShotsPerSalvo, w.mShotsPerLoad, w.mProjectile.mKind,
                         w.mProjectile.mVariant, w.mProjectile.mHullDamage, w.mStoredAmmunition);
}

// The weapon research ids: an ammunition upgrade reaches the rooms firing that ammunition, a weapon
// upgrade the rooms of that weapon, each with its own entry of the weapon table; 47 and 50 do
// nothing, and only the two cannonball upgrades keep a flag.
TEST_F(SpaceShipTest, WeaponResearchUpgradesTheRoomsOfItsAmmunitionOrWeapon) {
  struct Case {
    int technology;
    int ammunition, ammunitionEntry;  // -1: none
    int weapon, weaponEntry;
    bool flagged;
  };
  // Entries are offsets from WeaponTable::FirstUpgrade. A room is upgraded in the expected copy
  // only when its projectile or weapon kind equals the case's column.
  const Case cases[] = {{45, 1, 1, -1, -1, false}, {46, -1, -1, 1, 1, false}, {47, -1, -1, -1, -1, false},
                        {48, 2, 2, -1, -1, true},  {49, 2, 3, -1, -1, true},  {50, -1, -1, -1, -1, false},
                        {51, 0, 0, -1, -1, false}, {52, -1, -1, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technology);
    SpaceShip armed{world.services(), &world.ships};
    // Each case uses a fresh armed ship with one torpedo bay, one turret and one cannon, so
    // upgrades from earlier cases cannot carry over.
    init(armed, armedModel());
    std::vector<Room*> rooms;
    for (int kind : {TempRooms::TorpedoBay, TempRooms::Turret, TempRooms::Cannon})
      rooms.push_back(OrvantaTest::placeRoom(armed.interior(), world.type(kind)));
    std::vector<WeaponDefinition> expected;
    for (Room* room : rooms) {
      ASSERT_NE(room, nullptr);
      ASSERT_TRUE(room->mWeapon.present());
      WeaponDefinition weapon = room->mWeapon;
      if (weapon.mProjectile.mKind == c.ammunition) {
        ASSERT_TRUE(world.weapons.applyProjectileUpgrade(weapon, WeaponTable::FirstUpgrade + c.ammunitionEntry));
      }
      if (weapon.mKind == c.weapon) {
        ASSERT_TRUE(world.weapons.applyWeaponUpgrade(weapon, WeaponTable::FirstUpgrade + c.weaponEntry));
      }
      expected.push_back(weapon);
    }
    armed.applyResearch(c.technology);
    // Each room's weapon after the research must equal the copy that had the table upgrades
    // applied directly.
    for (std::size_t i = 0; i < rooms.size(); ++i) EXPECT_EQ(weaponValues(rooms[i]->mWeapon), weaponValues(expected[i])) << "room " << i;
    EXPECT_EQ(armed.hasResearchFlag(c.technology), c.flagged);
  }
}

// The two cannonball upgrades combine into entry 4 whichever finishes first.
TEST_F(SpaceShipTest, BothCannonballUpgradesEndWithTheCombinedEntryInEitherOrder) {
  for (const auto& order : {std::array<int, 2>{48, 49}, std::array<int, 2>{49, 48}}) {
    SCOPED_TRACE(order[0]);
    SpaceShip armed{world.services(), &world.ships};
    init(armed, armedModel());
    Room* cannon = OrvantaTest::placeRoom(armed.interior(), world.type(TempRooms::Cannon));
    ASSERT_NE(cannon, nullptr);
    // The cannon must fire ammunition kind 2, the kind both cannonball upgrades target.
    ASSERT_EQ(cannon->mWeapon.mProjectile.mKind, 2);
    WeaponDefinition combined = cannon->mWeapon;
    ASSERT_TRUE(world.weapons.applyProjectileUpgrade(combined, WeaponTable::FirstUpgrade + 4));
    armed.applyResearch(order[0]);
    // After the first research alone the cannon must differ from the combined entry, so the final
    // match comes from having both.
    EXPECT_NE(weaponValues(cannon->mWeapon), weaponValues(combined)) << "one upgrade alone is not the combined one";
    armed.applyResearch(order[1]);
    EXPECT_EQ(weaponValues(cannon->mWeapon), weaponValues(combined));
  }
}

// Hull research makes the rooms of a kind with a hull variant age at half the rate and take hits by
// their variant's durability, those installed and those added later alike; other kinds keep theirs.
TEST_F(SpaceShipTest, HullResearchReachesTheInstalledRoomsAndThoseAddedLater) {
  int hullKind = CatalogueNone, plainKind = CatalogueNone;
  for (int kind = 0; kind < TempRooms::NumberOfTempRooms; ++kind) {
    bool hullVariant = false;
    for (int variant = 0; variant < SpaceShipCatalogue::VariantsPerKind; ++variant) {
      const RoomType* type = world.ships.getRoomType(kind, variant);
      // A kind counts as a hull kind when any of its variants requires the hull technology.
      if (type && type->mRequiredTechnology == Room::HullTechnology) hullVariant = true;
    }
    // Kinds without a variant 0 or with fixed rooms are skipped, since neither can be placed here.
    if (!world.ships.getRoomType(kind, 0) || world.type(kind).mFixed) continue;
    // `place` adds a room as a side effect. The short-circuit calls it only while a kind of that
    // class is still missing.
    if (hullVariant && hullKind == CatalogueNone && place(kind)) hullKind = kind;
    if (!hullVariant && plainKind == CatalogueNone && place(kind)) plainKind = kind;
  }
  ASSERT_NE(hullKind, CatalogueNone) << "no room kind with a hull variant fits the ship";
  ASSERT_NE(plainKind, CatalogueNone);
  const auto roomOf = [this](int kind) -> Room* {
    for (const auto& room : ship.interior().rooms())
      if (room->mKind == kind) return room.get();
    return nullptr;
  };
  Room* installed = roomOf(hullKind);
  Room* plain = roomOf(plainKind);
  const float plainAgeing = plain->mAgeingRate, plainHit = plain->mHitDamageFactor;
  const RoomType& base = world.type(hullKind);

  // Marks the technology as researched in the world before the ship applies it.
  OrvantaTest::researchTechnologies(world.researched, {Room::HullTechnology});
  ship.applyResearch(Room::HullTechnology);
  EXPECT_TRUE(ship.hasResearchFlag(Room::HullTechnology));
  EXPECT_FLOAT_EQ(installed->mAgeingRate, 0.5f * base.mAgeingRate);
  // Hits now scale by 2 over the base durability. For example, durability 4 gives a hit factor of
  // 0.5, and ageing runs at half the base rate.
  EXPECT_FLOAT_EQ(installed->mHitDamageFactor, 2.0f / base.mDurability);
  EXPECT_FLOAT_EQ(plain->mAgeingRate, plainAgeing);
  EXPECT_FLOAT_EQ(plain->mHitDamageFactor, plainHit);
  Room* later = place(hullKind);
  ASSERT_NE(later, nullptr);
  // A room placed after the research receives the same values.
  EXPECT_FLOAT_EQ(later->mAgeingRate, 0.5f * base.mAgeingRate);
  EXPECT_FLOAT_EQ(later->mHitDamageFactor, 2.0f / base.mDurability);
}

TEST_F(SpaceShipTest, BadInputLeavesTheShipAsItWas) {
  // Ammunition types outside the three kinds are ignored.
  const int stored = ship.getAmmunition(0);
  // Types outside 0 to 2 are ignored: nothing is stored and the valid counter is untouched.
  for (int type : {-1, 3, 9999}) {
    ship.addAmmunition(type, 5);
    EXPECT_EQ(ship.getStoredAmmunition(type), 0) << type;
  }
  EXPECT_EQ(ship.getAmmunition(0), stored);

  // A save naming an unknown model is refused and keeps the current build.
  OrvantaPB::SpaceShip record;
  ship.save(record);
  record.set_model_id(9999);
  const int model = ship.getShipModel().mId;
  const std::size_t rooms = ship.interior().rooms().size();
  const Quill::QuillBase::LoadResult result = ship.load(record, true, true);
  EXPECT_FALSE(result.ok());
  // The refusal's reason names the unknown model id, and the model and rooms stay as they were.
  EXPECT_NE(result.reason().find("9999"), std::string::npos) << result.reason();
  EXPECT_EQ(ship.getShipModel().mId, model);
  EXPECT_EQ(ship.interior().rooms().size(), rooms);

  // A ship without a hull has nothing to repair.
  SpaceShip hullless{world.services(), &world.ships};
  EXPECT_EQ(hullless.getMaxHull(), 0.0f);
  // An uninitialised ship has a maximum hull of 0, so even a full repair costs nothing.
  EXPECT_EQ(hullless.getHullRepairCost(1.0f), 0.0f);
}

}  // namespace
