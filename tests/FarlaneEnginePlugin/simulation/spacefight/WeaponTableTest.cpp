/*
 * Pins down the contents and lookups of WeaponTable. A default-constructed table holds placeholder
 * records. fill writes base projectile and weapon records indexed by kind, followed by upgrade
 * records. The tests cover base, indexed and room lookups and the two apply-upgrade calls, and one
 * checks that SpaceShipCatalogue room types resolve against the table. Every test but the first
 * builds its own table through filledTable. Weapons 0 to 2 are the base torpedo launcher, turret
 * and cannon; 3 and 4 are the launcher and turret upgrades.
 */
#include "simulation/spacefight/WeaponTable.h"

#include "simulation/ships/SpaceShipCatalogue.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace Quill::FarlaneBase;

namespace {

// Returns by value, so each test works on its own filled table.
WeaponTable filledTable() {
  WeaponTable table;
  table.fill();
  return table;
}

TEST(WeaponTableTest, UnfilledTableHoldsDefaultRecords) {
  const WeaponTable table;
  // Before fill, every record keeps its member defaults, and weapons report not present with no
  // model prefabs.
  for (const ProjectileDefinition& p : table.projectiles()) {
    EXPECT_EQ(p.mKind, 9999);
    EXPECT_EQ(p.mInterfaceId, 9999);
    EXPECT_FLOAT_EQ(p.mHitPoints, -1.0f);
    EXPECT_FLOAT_EQ(p.mMaxSpeed, 20.0f);
  }
  for (const WeaponDefinition& w : table.weapons()) {
    EXPECT_FALSE(w.present());
    EXPECT_FLOAT_EQ(w.mFireRate, 1.0f);
    for (const WeaponModel& m : w.mModels) EXPECT_EQ(m.mPrefab, nullptr);
  }
}

TEST(WeaponTableTest, BaseRecordsAreIndexedByKind) {
  const WeaponTable table = filledTable();
  // Base records sit at the index equal to their kind, from 0 up to BaseKindCount. Index 3 already
  // belongs to an upgrade. −1, projectile 8 and weapon 5 fall outside, so lookups return null
  // rather than clamping.
  for (int kind = 0; kind < WeaponTable::BaseKindCount; ++kind) {
    EXPECT_EQ(table.getBaseProjectile(kind)->mKind, kind);
    EXPECT_EQ(table.getBaseProjectile(kind)->mVariant, 0);
    EXPECT_EQ(table.getWeapon(kind)->mKind, kind);
    EXPECT_EQ(table.getWeapon(kind)->mProjectile.mKind, kind) << "a base weapon fires its own kind";
  }
  EXPECT_EQ(table.getBaseProjectile(3), nullptr) << "upgrades are not base records";
  EXPECT_EQ(table.getBaseProjectile(-1), nullptr);
  EXPECT_EQ(table.getProjectile(8), nullptr);
  EXPECT_EQ(table.getWeapon(5), nullptr);
}

TEST(WeaponTableTest, ProjectileKeysAreUniqueAndUpgradesKeepTheirKind) {
  const WeaponTable table = filledTable();
  std::set<std::pair<int, int>> keys;
  for (const ProjectileDefinition& p : table.projectiles()) {
    // std::set::emplace reports false for a pair already present, so any two records sharing kind
    // and variant fail here.
    EXPECT_TRUE(keys.emplace(p.mKind, p.mVariant).second) << "kind " << p.mKind << " variant " << int(p.mVariant);
  }
  // An upgrade is its base with a few numbers changed: everything the screens show stays.
  for (int i = WeaponTable::FirstUpgrade; i < WeaponTable::ProjectileCount; ++i) {
    const ProjectileDefinition& upgrade = *table.getProjectile(i);
    const ProjectileDefinition& base = *table.getBaseProjectile(upgrade.mKind);
    EXPECT_GT(upgrade.mVariant, 0) << i;
    EXPECT_EQ(upgrade.mNameTextId, base.mNameTextId) << i;
    EXPECT_EQ(upgrade.mPrefab, base.mPrefab) << i;
    EXPECT_EQ(upgrade.mAmmunitionPerShot, base.mAmmunitionPerShot) << i;
    EXPECT_EQ(upgrade.mInterfaceId, base.mInterfaceId) << i;
    EXPECT_EQ(upgrade.mHitPoints, base.mHitPoints) << i;
  }
}

TEST(WeaponTableTest, OnlyTorpedoesAreHardened) {
  const WeaponTable table = filledTable();
  for (const ProjectileDefinition& p : table.projectiles()) {
    // Hardened and homing both follow the torpedo kind exactly, for upgrades as well as base
    // records.
    EXPECT_EQ(p.hardened(), p.mKind == ProjectileKind::Torpedo) << "kind " << p.mKind << " variant " << int(p.mVariant);
    EXPECT_EQ(p.mHoming, p.mKind == ProjectileKind::Torpedo);
  }
}

TEST(WeaponTableTest, SoundsOfBulletAndCannonballAreEmpty) {
  const WeaponTable table = filledTable();
  const ProjectileDefinition& ball = *table.getBaseProjectile(ProjectileKind::Cannonball);
  EXPECT_TRUE(ball.mShotSound.empty() && ball.mTravelSound.empty() && ball.mImpactSound.empty());
  const ProjectileDefinition& bullet = *table.getBaseProjectile(ProjectileKind::TurretBullet);
  EXPECT_TRUE(bullet.mTravelSound.empty());
  EXPECT_FALSE(bullet.mShotSound.empty());
}

TEST(WeaponTableTest, FullRoomsHoldSixtyUnitsAndTheUpgradedLauncherTwice) {
  const WeaponTable table = filledTable();
  // Base rooms hold 60 units. The launcher upgrade, with two shots per load, holds 120. The turret
  // upgrade, whose load is unchanged, stays at 60.
  for (int kind = 0; kind < WeaponTable::BaseKindCount; ++kind) EXPECT_EQ(table.getWeapon(kind)->capacity(), 60) << kind;
  EXPECT_EQ(table.getWeapon(3)->capacity(), 120);
  EXPECT_EQ(table.getWeapon(4)->capacity(), 60);
}

// Upgraded weapons differ from their base in the named fields only.
TEST(WeaponTableTest, UpgradedWeaponsChangeOnlyTheirLoadOrSalvo) {
  const WeaponTable table = filledTable();
  WeaponDefinition launcher = *table.getWeapon(3);
  EXPECT_EQ(launcher.mShotsPerLoad, 2);
  // Restoring the changed fields from the base turns the loop below into a full comparison: any
  // other field the upgrade altered would now differ.
  launcher.mShotsPerLoad = table.getWeapon(0)->mShotsPerLoad;
  WeaponDefinition turret = *table.getWeapon(4);
  EXPECT_FLOAT_EQ(turret.mFireRate, 2.5f);
  EXPECT_EQ(turret.mShotsPerSalvo, 10);
  turret.mFireRate = table.getWeapon(1)->mFireRate;
  turret.mShotsPerSalvo = table.getWeapon(1)->mShotsPerSalvo;
  for (const auto& [copy, base] : {std::pair{launcher, *table.getWeapon(0)}, std::pair{turret, *table.getWeapon(1)}}) {
    EXPECT_EQ(copy.mKind, base.mKind);
    EXPECT_EQ(copy.mCooldown, base.mCooldown);
    EXPECT_EQ(copy.mFireRate, base.mFireRate);
    EXPECT_EQ(copy.mShotsPerSalvo, base.mShotsPerSalvo);
    EXPECT_EQ(copy.mShotsPerLoad, base.mShotsPerLoad);
    EXPECT_EQ(copy.mAimingMode, base.mAimingMode);
    // Both copies still fire variant 0, so a weapon upgrade alone does not bring a projectile
    // upgrade.
    EXPECT_EQ(copy.mProjectile.mVariant, 0);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(copy.mModels[m].mPrefab, base.mModels[m].mPrefab);
  }
}

TEST(WeaponTableTest, FillingTwiceGivesTheSameTable) {
  WeaponTable table = filledTable();
  // A second fill over a filled table gives the same variants and blast radii as one fill, and the
  // turret upgrade's salvo stays 10.
  table.fill();
  const WeaponTable fresh = filledTable();
  for (int i = 0; i < WeaponTable::ProjectileCount; ++i) {
    EXPECT_EQ(table.getProjectile(i)->mVariant, fresh.getProjectile(i)->mVariant);
    EXPECT_EQ(table.getProjectile(i)->mBlastRadius, fresh.getProjectile(i)->mBlastRadius);
  }
  EXPECT_EQ(table.getWeapon(4)->mShotsPerSalvo, 10);
}

// Every weapon room type of the ship catalogue names a record of this table, and the record
// fires the ammunition of its own weapon kind.
TEST(WeaponTableTest, CatalogueRoomWeaponsResolveToMatchingRecords) {
  const WeaponTable table = filledTable();
  SpaceShipCatalogue catalogue;
  int counter = 0;
  // The catalogue fill gets a counter, two null pointers and an empty text lookup here; only its
  // room types are read.
  catalogue.fill(counter, nullptr, nullptr, LocalizedTextLookup());
  int resolved = 0;
  for (const RoomType& type : catalogue.roomTypes()) {
    // Room types without a weapon still resolve, and the absent result must carry the same kind as
    // the room's weaponId.
    const WeaponDefinition weapon = table.resolveRoomWeapon(type.mWeapon);
    EXPECT_EQ(weapon.mKind, type.mWeapon.weaponId()) << "kind " << type.mKind << " level " << type.mLevel;
    if (!type.mWeapon.present()) continue;
    ++resolved;
    EXPECT_EQ(weapon.mProjectile.mKind, weapon.mKind) << "kind " << type.mKind << " level " << type.mLevel;
    // The variant is 0 exactly when the room names no upgrade ammunition, so every upgrade
    // reference selects an upgraded record.
    EXPECT_EQ(weapon.mProjectile.mVariant == 0, type.mWeapon.mUpgradeAmmunition == CatalogueNone);
  }
  EXPECT_EQ(resolved, 12) << "three weapon room kinds, four variants each";
}

TEST(WeaponTableTest, RoomWeaponResolution) {
  const WeaponTable table = filledTable();
  // Definition 2 is the cannon; upgrade ammunition 4 selects its variant 3, with shield disruption
  // 5.
  const WeaponDefinition cannonFinal = table.resolveRoomWeapon(RoomWeapon{2, 4});
  EXPECT_EQ(cannonFinal.mKind, WeaponKind::Cannon);
  EXPECT_EQ(cannonFinal.mProjectile.mVariant, 3);
  EXPECT_FLOAT_EQ(cannonFinal.mProjectile.mShieldDisruption, 5.0f);
  EXPECT_EQ(table.resolveRoomWeapon(RoomWeapon{3, CatalogueNone}).mShotsPerLoad, 2);
  // Indices outside the table give no weapon rather than a neighbouring record.
  for (const RoomWeapon bad : {RoomWeapon{}, RoomWeapon{5, CatalogueNone}, RoomWeapon{-1, CatalogueNone},
                               RoomWeapon{2, 5}, RoomWeapon{2, -1}}) {
    EXPECT_FALSE(table.resolveRoomWeapon(bad).present()) << bad.mDefinition << "/" << bad.mUpgradeAmmunition;
  }
}

TEST(WeaponTableTest, ProjectileUpgradeReplacesMatchingAmmunitionOnly) {
  const WeaponTable table = filledTable();
  WeaponDefinition cannon = *table.getWeapon(2);
  cannon.mStoredAmmunition = 30;
  // Projectile 6 is a cannonball upgrade of variant 2. Applying it swaps only the projectile and
  // leaves the 30 stored units and the cooldown 1.0.
  EXPECT_TRUE(table.applyProjectileUpgrade(cannon, 6));
  EXPECT_EQ(cannon.mProjectile.mVariant, 2);
  EXPECT_EQ(cannon.mStoredAmmunition, 30);
  EXPECT_FLOAT_EQ(cannon.mCooldown, 1.0f);

  WeaponDefinition turret = *table.getWeapon(1);
  EXPECT_FALSE(table.applyProjectileUpgrade(turret, 6)) << "a cannonball upgrade leaves a turret alone";
  EXPECT_EQ(turret.mProjectile.mVariant, 0);
  WeaponDefinition none;
  EXPECT_FALSE(table.applyProjectileUpgrade(none, 3));
  EXPECT_FALSE(none.present());
  EXPECT_FALSE(table.applyProjectileUpgrade(turret, 1)) << "base records are not upgrades";
  // Index 8 lies past the projectile table and is refused like the base index 1.
  EXPECT_FALSE(table.applyProjectileUpgrade(turret, 8));
}

TEST(WeaponTableTest, WeaponUpgradeKeepsProjectileAndStoredAmmunition) {
  const WeaponTable table = filledTable();
  WeaponDefinition turret = *table.getWeapon(1);
  // The projectile upgrade 4 comes first. The weapon upgrade after it must keep variant 1 with
  // hull damage 20 and the 14 stored units while setting the salvo to 10.
  ASSERT_TRUE(table.applyProjectileUpgrade(turret, 4));
  turret.mStoredAmmunition = 14;
  EXPECT_TRUE(table.applyWeaponUpgrade(turret, 4));
  EXPECT_EQ(turret.mShotsPerSalvo, 10);
  EXPECT_EQ(turret.mProjectile.mVariant, 1);
  EXPECT_FLOAT_EQ(turret.mProjectile.mHullDamage, 20.0f);
  EXPECT_EQ(turret.mStoredAmmunition, 14);

  WeaponDefinition cannon = *table.getWeapon(2);
  EXPECT_FALSE(table.applyWeaponUpgrade(cannon, 3)) << "a torpedo launcher upgrade leaves a cannon alone";
  EXPECT_EQ(cannon.mKind, WeaponKind::Cannon);
  // Index 2 is the base cannon, not an upgrade, so it is refused like a mismatched kind.
  EXPECT_FALSE(table.applyWeaponUpgrade(cannon, 2));
  WeaponDefinition none;
  EXPECT_FALSE(table.applyWeaponUpgrade(none, 4));
}

TEST(WeaponTableTest, TextIdsHaveEnglishTexts) {
  const WeaponTable table = filledTable();
  std::vector<int> ids;
  for (const ProjectileDefinition& p : table.projectiles()) {
    ids.push_back(p.mNameTextId);
    ids.push_back(p.mSecondTextId);
  }
  // idsWithoutEnglishText returns the ids that lack an English text, so an empty list means both
  // text ids of every projectile are covered.
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
}

}  // namespace
