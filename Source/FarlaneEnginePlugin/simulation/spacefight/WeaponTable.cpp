#include "simulation/spacefight/WeaponTable.h"

#include "simulation/ships/ShipCatalogueTypes.h"

namespace Quill::FarlaneBase {

namespace {

ProjectileDefinition torpedo() {
  ProjectileDefinition p;
  p.mKind = ProjectileKind::Torpedo;
  p.mVariant = 0;
  p.mNameTextId = 401;
  p.mSecondTextId = 402;
  p.mPrefab = "prefabs/projectiles/torpedo_lvl1.vprefab";
  p.mShotSound = "ship/fight/torpedo_shot";
  p.mTravelSound = "ship/fight/torpedo_travel";
  p.mImpactSound = "ship/fight/impact_torpedo";
  p.mHullDamage = 400.0f;
  p.mRoomDamage = 20.0f;
  p.mBlastRadius = 20.0f;
  p.mExpiryNotice = true;
  p.mLaunchSpeed = 5.0f;
  p.mHomingAcceleration = 5.0f;
  p.mLifetime = 8.0f;
  p.mHitPoints = 50.0f;
  p.mHoming = true;
  p.mTurnRate = 0.4f;
  p.mMaxSpeed = 80.0f;
  p.mListedValue = 500;
  p.mAmmunitionPerShot = 60;
  p.mInterfaceId = 17;
  return p;
}

ProjectileDefinition turretBullet() {
  ProjectileDefinition p;
  p.mKind = ProjectileKind::TurretBullet;
  p.mVariant = 0;
  p.mNameTextId = 403;
  p.mSecondTextId = 404;
  p.mPrefab = "prefabs/projectiles/bullet_lvl1.vprefab";
  p.mShotSound = "ship/fight/turret_shot";
  p.mTravelSound = "";
  p.mImpactSound = "ship/fight/impact_shot";
  p.mHullDamage = 10.0f;
  p.mRoomDamage = 2.0f;
  p.mLaunchSpeed = 100.0f;
  p.mHomingAcceleration = 0.0f;
  p.mLifetime = 4.0f;
  p.mSpreadWorstAim = 0.3f;
  p.mSpreadBestAim = 0.05f;
  p.mHoming = false;
  p.mListedValue = 10;
  p.mAmmunitionPerShot = 2;
  p.mInterfaceId = 18;
  return p;
}

ProjectileDefinition cannonball() {
  ProjectileDefinition p;
  p.mKind = ProjectileKind::Cannonball;
  p.mVariant = 0;
  p.mNameTextId = 405;
  p.mSecondTextId = 406;
  p.mPrefab = "prefabs/projectiles/cannonball_lvl1.vprefab";
  p.mHullDamage = 200.0f;
  p.mRoomDamage = 20.0f;
  p.mBlastRadius = 20.0f;
  p.mExpiryNotice = true;
  p.mLaunchSpeed = 40.0f;
  p.mHomingAcceleration = 0.0f;
  p.mLifetime = 4.0f;
  p.mSpreadWorstAim = 0.15f;
  p.mSpreadBestAim = 0.0f;
  p.mHoming = false;
  p.mListedValue = 150;
  p.mAmmunitionPerShot = 10;
  p.mInterfaceId = 19;
  return p;
}

ProjectileDefinition variantOf(const ProjectileDefinition& base, std::uint8_t variant) {
  ProjectileDefinition p = base;
  p.mVariant = variant;
  return p;
}

WeaponModel model(const char* prefab, const char* firstMuzzle, const char* secondMuzzle, const char* idle,
                  const char* ready, const char* shoot, bool flag) {
  WeaponModel m;
  m.mPrefab = prefab;
  m.mFirstMuzzle = firstMuzzle;
  m.mSecondMuzzle = secondMuzzle;
  m.mIdleAnimation = idle;
  m.mReadyAnimation = ready;
  m.mShootAnimation = shoot;
  m.mFlag = flag;
  return m;
}

}  // namespace

void WeaponTable::fill() {
  mProjectiles = {};
  mWeapons = {};

  mProjectiles[0] = torpedo();
  mProjectiles[1] = turretBullet();
  mProjectiles[2] = cannonball();

  mProjectiles[3] = variantOf(mProjectiles[0], 1);
  mProjectiles[3].mHomingAcceleration = 6.0f;
  mProjectiles[3].mTurnRate = 0.5f;
  mProjectiles[3].mMaxSpeed = 90.0f;

  mProjectiles[4] = variantOf(mProjectiles[1], 1);
  mProjectiles[4].mHullDamage = 20.0f;
  mProjectiles[4].mRoomDamage = 4.0f;
  mProjectiles[4].mLifetime = 4.5f;

  mProjectiles[5] = variantOf(mProjectiles[2], 1);
  mProjectiles[5].mBlastRadius = 33.34f;

  mProjectiles[6] = variantOf(mProjectiles[2], 2);
  mProjectiles[6].mShieldDisruption = 5.0f;

  mProjectiles[7] = variantOf(mProjectiles[2], 3);
  mProjectiles[7].mBlastRadius = 33.34f;
  mProjectiles[7].mShieldDisruption = 5.0f;

  WeaponDefinition& launcher = mWeapons[0];
  launcher.mKind = WeaponKind::TorpedoLauncher;
  launcher.mCooldown = 2.0f;
  launcher.mFireRate = 1.0f;
  launcher.mShotsPerSalvo = 1;
  launcher.mProjectile = mProjectiles[0];
  launcher.mShotsPerLoad = 1;
  launcher.mAimingMode = AimingMode::StraightAhead;

  WeaponDefinition& turret = mWeapons[1];
  turret.mKind = WeaponKind::Turret;
  turret.mCooldown = 2.0f;
  turret.mFireRate = 5.0f;
  turret.mShotsPerSalvo = 5;
  turret.mProjectile = mProjectiles[1];
  turret.mShotsPerLoad = 30;
  turret.mModels[1] = model("prefabs/weapons/turret_top.vprefab", "gun", nullptr, "idle", nullptr, "shoot", true);
  turret.mModels[2] = model("prefabs/weapons/turret_bottom.vprefab", "gun", nullptr, "idle", nullptr, "shoot", true);

  WeaponDefinition& cannon = mWeapons[2];
  cannon.mKind = WeaponKind::Cannon;
  cannon.mCooldown = 1.0f;
  cannon.mFireRate = 1.25f;
  cannon.mShotsPerSalvo = 1;
  cannon.mProjectile = mProjectiles[2];
  cannon.mShotsPerLoad = 6;
  cannon.mAimingMode = AimingMode::Broadside;
  cannon.mModels[0] = model("prefabs/weapons/cannon.vprefab", "gunL", "gunR", nullptr, "ready", "shoot", false);

  mWeapons[3] = mWeapons[0];
  mWeapons[3].mShotsPerLoad = 2;

  mWeapons[4] = mWeapons[1];
  mWeapons[4].mFireRate = 2.5f;
  mWeapons[4].mShotsPerSalvo = 10;
}

const ProjectileDefinition* WeaponTable::getProjectile(int index) const {
  if (index < 0 || index >= ProjectileCount) return nullptr;
  return &mProjectiles[static_cast<std::size_t>(index)];
}

const WeaponDefinition* WeaponTable::getWeapon(int index) const {
  if (index < 0 || index >= WeaponCount) return nullptr;
  return &mWeapons[static_cast<std::size_t>(index)];
}

const ProjectileDefinition* WeaponTable::getBaseProjectile(int kind) const {
  if (kind < 0 || kind >= BaseKindCount) return nullptr;
  return getProjectile(kind);
}

WeaponDefinition WeaponTable::resolveRoomWeapon(const RoomWeapon& weapon) const {
  const WeaponDefinition* definition = getWeapon(weapon.mDefinition);
  if (definition == nullptr) return WeaponDefinition{};
  WeaponDefinition result = *definition;
  if (weapon.mUpgradeAmmunition != CatalogueNone) {
    const int upgrade = weapon.mUpgradeAmmunition;
    if (upgrade < 0 || upgrade >= ProjectileCount - FirstUpgrade) return WeaponDefinition{};
    result.mProjectile = mProjectiles[static_cast<std::size_t>(FirstUpgrade + upgrade)];
  }
  return result;
}

bool WeaponTable::applyProjectileUpgrade(WeaponDefinition& room, int index) const {
  if (index < FirstUpgrade || index >= ProjectileCount) return false;
  const ProjectileDefinition& upgrade = mProjectiles[static_cast<std::size_t>(index)];
  if (!room.present() || room.mProjectile.mKind != upgrade.mKind) return false;
  room.mProjectile = upgrade;
  return true;
}

bool WeaponTable::applyWeaponUpgrade(WeaponDefinition& room, int index) const {
  if (index < FirstUpgrade || index >= WeaponCount) return false;
  const WeaponDefinition& upgrade = mWeapons[static_cast<std::size_t>(index)];
  if (!room.present() || room.mKind != upgrade.mKind) return false;
  const ProjectileDefinition projectile = room.mProjectile;
  const std::int32_t stored = room.mStoredAmmunition;
  room = upgrade;
  room.mProjectile = projectile;
  room.mStoredAmmunition = stored;
  return true;
}

}  // namespace Quill::FarlaneBase
