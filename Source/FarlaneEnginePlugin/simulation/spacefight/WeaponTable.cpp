/*
 * Holds the fixed game values for projectiles and weapons in two arrays, each holding the base
 * record of every kind followed by the research upgrades. `fill` copies the constant tables into
 * the arrays and gives each weapon the base projectile of its kind. After that, every lookup or
 * upgrade hands out copies or overwrites a room's own record, never a reference into the table.
 * `resolveRoomWeapon` builds a room's starting weapon, and the two `apply` methods then change
 * that copy in place when research finishes.
 */
#include "simulation/spacefight/WeaponTable.h"

#include "simulation/ships/ShipCatalogueTypes.h"

namespace Quill::FarlaneBase {

namespace {

using P = ProjectileKind;
using W = WeaponKind;
using Aim = AimingMode;

// Indexed as the table: 0..2 the base projectile of each kind, 3..7 the upgrades.
// kind, variant, name text, second text, prefab, shot sound, travel sound, impact sound,
// hull damage, room damage, blast radius, shield disruption, expiry notice, launch speed,
// homing acceleration, lifetime, hit points, spread at worst aim, at best aim, homing, turn rate,
// maximum speed, listed value, ammunition per shot, interface id
// clang-format off
const ProjectileDefinition kProjectiles[WeaponTable::ProjectileCount] = {
    {P::Torpedo,      0, 401, 402, "prefabs/projectiles/torpedo_lvl1.vprefab",    "ship/fight/torpedo_shot", "ship/fight/torpedo_travel", "ship/fight/impact_torpedo", 400.0f, 20.0f, 20.0f,  0.0f, true,  5.0f,   5.0f, 8.0f, 50.0f, 0.0f,  0.0f,  true,  0.4f, 80.0f, 500, 60, 17},
    {P::TurretBullet, 0, 403, 404, "prefabs/projectiles/bullet_lvl1.vprefab",     "ship/fight/turret_shot",  "",                          "ship/fight/impact_shot",    10.0f,  2.0f,  0.0f,   0.0f, false, 100.0f, 0.0f, 4.0f, -1.0f, 0.3f,  0.05f, false, 0.0f, 20.0f, 10,  2,  18},
    {P::Cannonball,   0, 405, 406, "prefabs/projectiles/cannonball_lvl1.vprefab", "",                        "",                          "",                          200.0f, 20.0f, 20.0f,  0.0f, true,  40.0f,  0.0f, 4.0f, -1.0f, 0.15f, 0.0f,  false, 0.0f, 20.0f, 150, 10, 19},
    {P::Torpedo,      1, 401, 402, "prefabs/projectiles/torpedo_lvl1.vprefab",    "ship/fight/torpedo_shot", "ship/fight/torpedo_travel", "ship/fight/impact_torpedo", 400.0f, 20.0f, 20.0f,  0.0f, true,  5.0f,   6.0f, 8.0f, 50.0f, 0.0f,  0.0f,  true,  0.5f, 90.0f, 500, 60, 17},
    {P::TurretBullet, 1, 403, 404, "prefabs/projectiles/bullet_lvl1.vprefab",     "ship/fight/turret_shot",  "",                          "ship/fight/impact_shot",    20.0f,  4.0f,  0.0f,   0.0f, false, 100.0f, 0.0f, 4.5f, -1.0f, 0.3f,  0.05f, false, 0.0f, 20.0f, 10,  2,  18},
    {P::Cannonball,   1, 405, 406, "prefabs/projectiles/cannonball_lvl1.vprefab", "",                        "",                          "",                          200.0f, 20.0f, 33.34f, 0.0f, true,  40.0f,  0.0f, 4.0f, -1.0f, 0.15f, 0.0f,  false, 0.0f, 20.0f, 150, 10, 19},
    {P::Cannonball,   2, 405, 406, "prefabs/projectiles/cannonball_lvl1.vprefab", "",                        "",                          "",                          200.0f, 20.0f, 20.0f,  5.0f, true,  40.0f,  0.0f, 4.0f, -1.0f, 0.15f, 0.0f,  false, 0.0f, 20.0f, 150, 10, 19},
    {P::Cannonball,   3, 405, 406, "prefabs/projectiles/cannonball_lvl1.vprefab", "",                        "",                          "",                          200.0f, 20.0f, 33.34f, 5.0f, true,  40.0f,  0.0f, 4.0f, -1.0f, 0.15f, 0.0f,  false, 0.0f, 20.0f, 150, 10, 19},
};
// clang-format on

constexpr WeaponModel kNoModel{};
// prefab, first muzzle, second muzzle, idle, ready and shoot animations, flag
// clang-format off
constexpr WeaponModel kTurretTop    = {"prefabs/weapons/turret_top.vprefab",    "gun",  nullptr, "idle",  nullptr, "shoot", true};
// Differs from the top turret only in its prefab. Turret weapons fill model slots 1 and 2 and
// leave slot 0 without a model.
constexpr WeaponModel kTurretBottom = {"prefabs/weapons/turret_bottom.vprefab", "gun",  nullptr, "idle",  nullptr, "shoot", true};
// Fires from two muzzles, has no idle animation and uses a ready animation instead. It is the only
// model here with the flag off.
constexpr WeaponModel kCannon       = {"prefabs/weapons/cannon.vprefab",        "gunL", "gunR",  nullptr, "ready", "shoot", false};
// clang-format on

// Indexed as the table: 0..2 the base weapon of each kind, 3..4 the upgrades. A weapon loads the
// base projectile of its kind (filled in); an upgrade ammunition replaces it in the room.
// clang-format off
const WeaponDefinition kWeapons[WeaponTable::WeaponCount] = {
    {.mKind = W::TorpedoLauncher, .mCooldown = 2.0f, .mFireRate = 1.0f,  .mShotsPerSalvo = 1,  .mShotsPerLoad = 1,  .mAimingMode = Aim::StraightAhead, .mModels = {kNoModel, kNoModel,   kNoModel}},
    {.mKind = W::Turret,          .mCooldown = 2.0f, .mFireRate = 5.0f,  .mShotsPerSalvo = 5,  .mShotsPerLoad = 30, .mAimingMode = Aim::LeadAimed,     .mModels = {kNoModel, kTurretTop, kTurretBottom}},
    {.mKind = W::Cannon,          .mCooldown = 1.0f, .mFireRate = 1.25f, .mShotsPerSalvo = 1,  .mShotsPerLoad = 6,  .mAimingMode = Aim::Broadside,     .mModels = {kCannon,  kNoModel,   kNoModel}},
    {.mKind = W::TorpedoLauncher, .mCooldown = 2.0f, .mFireRate = 1.0f,  .mShotsPerSalvo = 1,  .mShotsPerLoad = 2,  .mAimingMode = Aim::StraightAhead, .mModels = {kNoModel, kNoModel,   kNoModel}},
    {.mKind = W::Turret,          .mCooldown = 2.0f, .mFireRate = 2.5f,  .mShotsPerSalvo = 10, .mShotsPerLoad = 30, .mAimingMode = Aim::LeadAimed,     .mModels = {kNoModel, kTurretTop, kTurretBottom}},
};
// clang-format on

}  // namespace

// Safe to call again: each call overwrites every record from the constant tables, so stored
// ammunition and launch points return to their defaults.
void WeaponTable::fill() {
  for (int i = 0; i < ProjectileCount; ++i) mProjectiles[static_cast<std::size_t>(i)] = kProjectiles[i];
  for (int i = 0; i < WeaponCount; ++i) {
    WeaponDefinition& weapon = mWeapons[static_cast<std::size_t>(i)];
    weapon = kWeapons[i];
    // Works because weapon kind n and projectile kind n share the same number and base projectile
    // n sits at index n. For example, the turret upgrade at weapon index 4 has kind 1, so it gets
    // projectile 1, the level-0 turret bullet with 10 hull damage.
    weapon.mProjectile = kProjectiles[weapon.mKind];
  }
}

// Pointers stay valid for the table's lifetime, but callers are expected to copy the record rather
// than keep the pointer.
const ProjectileDefinition* WeaponTable::getProjectile(int index) const {
  if (index < 0 || index >= ProjectileCount) return nullptr;
  return &mProjectiles[static_cast<std::size_t>(index)];
}

// Range is 0..4; for example, index 5 returns null.
const WeaponDefinition* WeaponTable::getWeapon(int index) const {
  if (index < 0 || index >= WeaponCount) return nullptr;
  return &mWeapons[static_cast<std::size_t>(index)];
}

// Accepts only 0..2, so upgrade projectiles 3..7 are never returned through this call even though
// getProjectile would reach them.
const ProjectileDefinition* WeaponTable::getBaseProjectile(int kind) const {
  if (kind < 0 || kind >= BaseKindCount) return nullptr;
  return getProjectile(kind);
}

// Both failure paths return a default record whose present() is false. Callers can therefore test
// present() instead of checking for null.
WeaponDefinition WeaponTable::resolveRoomWeapon(const RoomWeapon& weapon) const {
  const WeaponDefinition* definition = getWeapon(weapon.mDefinition);
  if (definition == nullptr) return WeaponDefinition{};
  WeaponDefinition result = *definition;
  // CatalogueNone means the room keeps the base projectile that fill gave its weapon.
  if (weapon.mUpgradeAmmunition != CatalogueNone) {
    const int upgrade = weapon.mUpgradeAmmunition;
    // The upgrade index counts from the first upgrade: 0..4 is valid because ProjectileCount -
    // FirstUpgrade = 8 - 3 = 5. For example, 1 selects projectile 4, the turret bullet of variant
    // 1 with 20 hull damage.
    if (upgrade < 0 || upgrade >= ProjectileCount - FirstUpgrade) return WeaponDefinition{};
    result.mProjectile = mProjectiles[static_cast<std::size_t>(FirstUpgrade + upgrade)];
  }
  // A copy, so the room can later change its projectile and stored ammunition without touching the
  // table.
  return result;
}

bool WeaponTable::applyProjectileUpgrade(WeaponDefinition& room, int index) const {
  // Base indices 0..2 are refused, so research can never swap a room back to a level-0 projectile.
  if (index < FirstUpgrade || index >= ProjectileCount) return false;
  const ProjectileDefinition& upgrade = mProjectiles[static_cast<std::size_t>(index)];
  // The match is by projectile kind, not weapon kind. For example, index 5 (a cannonball of
  // variant 1) applies only to a room that fires cannonballs, and any room without a weapon is
  // refused.
  if (!room.present() || room.mProjectile.mKind != upgrade.mKind) return false;
  // The whole record is replaced, including sounds, spread and ammunition per shot, so capacity()
  // may change with it.
  room.mProjectile = upgrade;
  return true;
}

bool WeaponTable::applyWeaponUpgrade(WeaponDefinition& room, int index) const {
  // Only indices 3 and 4 pass, the torpedo launcher and turret upgrades; the cannon has no weapon
  // upgrade here.
  if (index < FirstUpgrade || index >= WeaponCount) return false;
  const WeaponDefinition& upgrade = mWeapons[static_cast<std::size_t>(index)];
  if (!room.present() || room.mKind != upgrade.mKind) return false;
  // Saved before the whole-record assignment below overwrites them; without this, a researched
  // projectile and the room's stored ammunition would be lost.
  const ProjectileDefinition projectile = room.mProjectile;
  const std::int32_t stored = room.mStoredAmmunition;
  // Every other field now comes from the upgrade record, for example the turret's 10-shot salvo at
  // 2.5 shots per second replacing 5 shots at 5.
  room = upgrade;
  room.mProjectile = projectile;
  room.mStoredAmmunition = stored;
  return true;
}

}  // namespace Quill::FarlaneBase
