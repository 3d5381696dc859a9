#pragma once
// One weapon room of a fighting ship: on every physics step it works out where the weapon must
// point to hit the target and how good that aim is, and turns the room's shots into projectiles.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/spacefight/WeaponTable.h"

#include <box2d/box2d.h>

#include <cstdint>

namespace Quill::FarlaneBase {

class ArenaShip;
class Room;

// The arena's projectile spawn: definition, muzzle position, velocity, side (0 player, 1 enemy), firing room.
using FireDelegate =
    Quill::QuillBase::Delegate<void (*)(const ProjectileDefinition&, b2Vec2, b2Vec2, std::int32_t, Room*)>;

class WeaponMount {
public:
  WeaponMount(ArenaShip& owner, FireDelegate fire, Room& room);
  WeaponMount(const WeaponMount&) = delete;
  WeaponMount& operator=(const WeaponMount&) = delete;

  // Target position and velocity relative to the own body; writes the room's aim.
  void aim(b2Vec2 relativePosition, b2Vec2 relativeVelocity);
  void fire(const WeaponDefinition& weapon, float speed);
  float spread() const;

  FireDelegate mFire;
  ArenaShip& mOwner;
  Room& mRoom;
  b2Vec2 mMuzzleOffset;
  float mMuzzleAngle = 0.0f;
  b2Vec2 mAimDirection{1.0f, 0.0f};
  std::int32_t mAimingKind;
  Quill::QuillBase::QuillRandom mRandom{42};
  b2Vec2 mPreviousRelativeVelocity{0.0f, 0.0f};
  // Never decays: it keeps the whole change since the first aiming step.
  b2Vec2 mVelocityChange{0.0f, 0.0f};
  Quill::QuillBase::Callback<void (*)(const WeaponDefinition&, float)> mShotCallback{1};
};

}  // namespace Quill::FarlaneBase
