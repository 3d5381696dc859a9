#pragma once
// A ship's body in the fight arena. It stands in for the ship's position while the fight lasts,
// holds the hull and shield fixtures, moves by its manoeuvre, owns the weapon mounts, turns hits
// into damage, and predicts and dodges what is coming at it.

#include "framework/Signal.h"
#include "simulation/spacefight/FightShip.h"
#include "simulation/spacefight/Projectile.h"
#include "simulation/spacefight/SpaceFightManouvers.h"
#include "simulation/spacefight/WeaponMount.h"
#include "simulation/ships/SpaceShipPositionOverrider.h"
#include "framework/QuillRandom.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Quill::FarlaneBase {

struct ShipCategory {
  enum Enum : std::int32_t { Player = 0, Enemy = 1 };
};

struct FightThreat {
  b2Vec2 mPosition;
  b2Vec2 mPredictedPosition;
  float mTime;
  float mWeight;
  float mUrgency;
};

// Where p1 + t d1 meets p2 + u d2: 0 inside both segments, 1 outside, 2 parallel, 3 collinear,
// 4 collinear and overlapping. Only 0 and 1 set t and u.
std::int32_t intersectSegments(b2Vec2 p1, b2Vec2 d1, b2Vec2 p2, b2Vec2 d2, float& t, float& u);

class ArenaShip final : public SpaceShipPositionOverrider {
public:
  using DestroyedSignal = Quill::QuillBase::Signal<void (*)(ArenaShip*)>;
  static constexpr float DashSeconds = 1.5f;
  static constexpr float RamDamageFactor = 23.0f;

  ArenaShip(FightShip& ship, b2Body* body, FireDelegate fire, std::int32_t category);
  ~ArenaShip();
  ArenaShip(const ArenaShip&) = delete;
  ArenaShip& operator=(const ArenaShip&) = delete;

  hkvVec2 getPos() override;
  float getRotation() override;

  void update(float seconds);
  void setManouver(std::int32_t type, ArenaShip* target, const ProjectileGroupList& groups);
  std::int32_t getManouverType() const { return mManouver ? mManouver->type() : ManouverType::NoManouver; }
  // Makes the manoeuvre of that type current, activating it when it changes.
  void switchManouver(std::int32_t type);
  // Dodges the worst threat and doubles the speed limit for a while.
  void dash(const ProjectileGroupList& groups);

  void projectileHit(const Projectile& projectile, b2Vec2 hitPosition);
  void ramCollision(ArenaShip& other, b2Vec2 localContact);
  void areaHit(const Projectile& projectile, float damage, b2Vec2 shipCentre, b2Vec2 projectilePosition);
  void notifyProjectileExpired(const Projectile& projectile);
  void takeDamage(float amount);
  // A room leaving the ship takes its weapon mount with it.
  void dropRoom(const Room* room);

  // Fills `threats` (cleared first).
  void predictHits(const ArenaShip* other, const ProjectileGroupList& groups, std::vector<FightThreat>& threats) const;
  void dodge(const ArenaShip* other, const ProjectileGroupList& groups);
  void onShieldStatusChanged(std::int32_t status);

  float interiorWidth() const { return mShip.interiorWidth(); }
  b2Fixture* shieldFixture() const { return mShieldFixture; }
  bool shieldRemovalPending() const { return mShieldRemovalPending; }

  DestroyedSignal mDestroyedSignal;
  Quill::QuillBase::Callback<void (*)(std::int32_t)> mShieldCallback{0};
  FightShip& mShip;
  b2Body* mBody;
  FightBodyTag mTag{FightBodyTag::Ship, nullptr};
  std::int32_t mCategory;
  b2Vec2 mOffset{0.0f, 0.0f};
  b2FixtureDef mHullDef;
  b2FixtureDef mShieldDef;
  b2PolygonShape mHullShape;
  b2CircleShape mShieldShape;
  b2Fixture* mHullFixture = nullptr;
  b2Fixture* mShieldFixture = nullptr;
  bool mShieldRemovalPending = false;
  Quill::QuillBase::QuillRandom mRandom{42};
  std::vector<std::unique_ptr<WeaponMount>> mWeapons;
  ArenaShip* mTarget = nullptr;
  SpaceFightManouverBase* mManouver = nullptr;
  ManouverCircle mCircle;
  ManouverFlee mFlee;
  ManouverRam mRam;
  ManouverFlyBy mFlyBy;
  float mDashSpeedLimit;
  float mDashTimeLeft = 0.0f;
  float mMaxSpeed;
  float mMaxTurnRate;
  float mDodgeValue;

private:
  void removeShieldFixture();
  void disruptShieldOf(const Projectile& projectile);
  mutable std::vector<FightThreat> mThreatScratch;
};

}  // namespace Quill::FarlaneBase
