#pragma once
// The fixed numbers of the three projectile kinds and the three weapon kinds, with their research
// upgrades. The world fills one table when it is built; every user copies records out of it
// (weapon rooms, crew tasks, projectile groups), so nothing refers back into the table.

#include "framework/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

struct RoomWeapon;

struct ProjectileKind {
  enum Enum : std::int32_t { Torpedo = 0, TurretBullet = 1, Cannonball = 2, InvalidProjectile = QuillBase::None };
};

struct WeaponKind {
  enum Enum : std::int32_t { TorpedoLauncher = 0, Turret = 1, Cannon = 2, InvalidWeapon = QuillBase::None };
};

struct AimingMode {
  enum Enum : std::int32_t { LeadAimed = 0, Broadside = 1, StraightAhead = 2, StraightBack = 3 };
};

// Always copied whole; a projectile group in the arena is keyed by (kind, variant).
struct ProjectileDefinition {
  std::int32_t mKind = ProjectileKind::InvalidProjectile;
  std::uint8_t mVariant = 0;  // 0 base, 1..3 upgrades
  std::int32_t mNameTextId = 0;
  std::int32_t mSecondTextId = 0;
  std::string mPrefab;
  std::string mShotSound;
  std::string mTravelSound;
  std::string mImpactSound;
  float mHullDamage = 0.0f;  // also what it takes off another projectile's hit points
  float mRoomDamage = 0.0f;  // times the hit room's damage factor
  float mBlastRadius = 0.0f;  // area damage when its lifetime ends; 0 = none
  float mShieldDisruption = 0.0f;  // seconds; 0 = none
  bool mExpiryNotice = false;  // the target ship is told when it expires
  float mLaunchSpeed = 1.0f;
  float mHomingAcceleration = 1.0f;  // speed gained per second while homing
  float mLifetime = 10.0f;
  float mHitPoints = -1.0f;  // above 0: hardened, other projectiles must shoot it down
  float mSpreadWorstAim = 0.0f;  // largest offset per direction component at aim quality 0
  float mSpreadBestAim = 0.0f;   // the same at aim quality 1
  bool mHoming = false;
  float mTurnRate = 0.0f;  // radians per second
  float mMaxSpeed = 20.0f;  // cap while homing
  std::int32_t mListedValue = 0;  // shown in the ship screen's ammunition entry
  std::int32_t mAmmunitionPerShot = 0;
  std::int32_t mInterfaceId = QuillBase::None;

  bool hardened() const { return mHitPoints > 0.0f; }
};

// One model of a weapon on the ship. The default mount has no model (null texts).
struct WeaponModel {
  const char* mPrefab = nullptr;
  const char* mFirstMuzzle = nullptr;
  const char* mSecondMuzzle = nullptr;
  const char* mIdleAnimation = nullptr;
  const char* mReadyAnimation = nullptr;
  const char* mShootAnimation = nullptr;
  bool mFlag = false;
  std::array<float, 3> mValues{};
};

struct WeaponDefinition {
  std::int32_t mKind = WeaponKind::InvalidWeapon;  // a room has a weapon when this is not 9999
  float mCooldown = 1.0f;  // seconds between the end of a salvo and the next
  float mFireRate = 1.0f;  // shots per second within a salvo
  std::int32_t mShotsPerSalvo = 1;
  ProjectileDefinition mProjectile{};
  std::int32_t mStoredAmmunition = 0;  // room state; the table leaves it 0
  std::int32_t mShotsPerLoad = 0;
  std::int32_t mAimingMode = AimingMode::LeadAimed;
  std::array<WeaponModel, 3> mModels{};
  // Copied from the ship model's mount on the room's cell when the room is installed; unset
  // while the room stands on no mount.
  struct LaunchPoint {
    bool mSet = false;
    std::array<float, 3> mOffset{};
  };
  std::array<LaunchPoint, 3> mLaunchPoints{};

  bool present() const { return mKind != WeaponKind::InvalidWeapon; }
  // Ammunition units a full room holds.
  std::int32_t capacity() const { return mShotsPerLoad * mProjectile.mAmmunitionPerShot; }
};

class WeaponTable {
public:
  static constexpr int ProjectileCount = 8;  // 0..2 base by kind, 3..7 upgrades
  static constexpr int WeaponCount = 5;      // 0..2 base by kind, 3..4 upgrades
  static constexpr int BaseKindCount = 3;
  static constexpr int FirstUpgrade = 3;

  // Every record at its defaults until `fill`.
  WeaponTable() = default;

  // Writes the game's values. Called once by the world; filling again gives the same table.
  void fill();

  // Null outside 0..7 and 0..4.
  const ProjectileDefinition* getProjectile(int index) const;
  const WeaponDefinition* getWeapon(int index) const;
  // The base projectile of a kind (0 torpedo, 1 turret bullet, 2 cannonball); null otherwise.
  const ProjectileDefinition* getBaseProjectile(int kind) const;

  // What a room type of the ship catalogue carries: weapon definition `mDefinition`, its
  // projectile replaced by upgrade ammunition `mUpgradeAmmunition` (0..4 = projectile 3..7)
  // when that is set. A record of kind 9999 (no weapon) when the room has none or an index
  // lies outside the table.
  WeaponDefinition resolveRoomWeapon(const RoomWeapon& weapon) const;

  // Research upgrades applied to one room's weapon. A projectile upgrade (3..7) replaces the
  // whole projectile of a weapon that fires that kind; a weapon upgrade (3..4) replaces a weapon
  // of its own kind but keeps the room's projectile and stored ammunition. False, and the room
  // unchanged, when the upgrade does not apply or the index is not an upgrade.
  bool applyProjectileUpgrade(WeaponDefinition& room, int index) const;
  bool applyWeaponUpgrade(WeaponDefinition& room, int index) const;

  const std::array<ProjectileDefinition, ProjectileCount>& projectiles() const { return mProjectiles; }
  const std::array<WeaponDefinition, WeaponCount>& weapons() const { return mWeapons; }

private:
  std::array<ProjectileDefinition, ProjectileCount> mProjectiles{};
  std::array<WeaponDefinition, WeaponCount> mWeapons{};
};

}  // namespace Quill::FarlaneBase
