#pragma once
// Flight patterns of an arena ship relative to its target: each physics step a manoeuvre turns
// both bodies' states into a force and a torque through a fixed composition of steering behaviours.

#include "simulation/spacefight/Steering.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class ArenaShip;

struct ManouverType {
  enum Enum : std::int32_t { NoManouver = 0, CircleManouver = 1, FleeManouver = 2, DashManouver = 3,
                             RamManouver = 4, FlyByManouver = 5 };
};

class SpaceFightManouverBase {
public:
  // a: the ship's maximum force, b: its maximum torque.
  SpaceFightManouverBase(float a, float b) : mMaxForce(a), mMaxTorque(b) {}
  virtual ~SpaceFightManouverBase() = default;
  SpaceFightManouverBase(const SpaceFightManouverBase&) = delete;
  SpaceFightManouverBase& operator=(const SpaceFightManouverBase&) = delete;

  virtual void activate() {}
  virtual Quill::QuillBase::SteeringOutput& update(Quill::QuillBase::SteeringOutput& out, ArenaShip& target) = 0;
  virtual std::int32_t type() const = 0;

  ArenaShip* mShip = nullptr;

protected:
  Quill::QuillBase::Kinematic ownKinematic() const;
  static Quill::QuillBase::Kinematic kinematicOf(const ArenaShip& ship);

  float mMaxForce;
  float mMaxTorque;
};

class ManouverCircle : public SpaceFightManouverBase {
public:
  ManouverCircle(float a, float b);
  Quill::QuillBase::SteeringOutput& update(Quill::QuillBase::SteeringOutput& out, ArenaShip& target) override;
  std::int32_t type() const override { return ManouverType::CircleManouver; }

  Quill::QuillBase::SteeringCircleWithRadius mCircle;
  Quill::QuillBase::SteeringFaceVelocity mFace;
};

class ManouverFlee : public SpaceFightManouverBase {
public:
  ManouverFlee(float a, float b);
  Quill::QuillBase::SteeringOutput& update(Quill::QuillBase::SteeringOutput& out, ArenaShip& target) override;
  std::int32_t type() const override { return ManouverType::FleeManouver; }

  Quill::QuillBase::SteeringFlee mFlee;
  Quill::QuillBase::SteeringFaceAcceleration mFace;
  Quill::QuillBase::SteeringPredictKinematics mPredict;
};

class ManouverRam : public SpaceFightManouverBase {
public:
  struct Approach {
    enum Enum : std::int32_t { GainDistance = 0, Reposition = 1, Charge = 2 };
  };
  static constexpr float BackOffDistance = 120.0f;

  ManouverRam(float a, float b);
  void activate() override { mApproach = Approach::Reposition; }
  Quill::QuillBase::SteeringOutput& update(Quill::QuillBase::SteeringOutput& out, ArenaShip& target) override;
  std::int32_t type() const override { return ManouverType::RamManouver; }
  void collidedWithOtherShip() { mApproach = Approach::GainDistance; }

  std::int32_t mApproach = Approach::Reposition;
  b2Vec2 mAim{0.0f, 0.0f};  // where the last step steered
  Quill::QuillBase::SteeringSeek mSeek;
  Quill::QuillBase::SteeringPredictKinematics mPredict;
  Quill::QuillBase::SteeringFaceTarget mFaceTarget;
  Quill::QuillBase::SteeringFaceAcceleration mFaceAcceleration;
};

class ManouverFlyBy : public SpaceFightManouverBase {
public:
  ManouverFlyBy(float a, float b, float passSpeed, float lateralOffset);
  Quill::QuillBase::SteeringOutput& update(Quill::QuillBase::SteeringOutput& out, ArenaShip& target) override;
  std::int32_t type() const override { return ManouverType::FlyByManouver; }

  // How far ahead of a target position the flight time at the predictor acceleration reaches;
  // no prediction while that acceleration is 0 or not a number.
  static b2Vec2 predictIntercept(const Quill::QuillBase::Kinematic& own, const Quill::QuillBase::Kinematic& target,
                                 float acceleration);

  Quill::QuillBase::SteeringMatchPositionAndVelocity mMatch;
  Quill::QuillBase::SteeringSeek mSeek;
  Quill::QuillBase::SteeringFaceVelocity mFace;
  float mPassSpeed;
  float mLateralOffset;
  float mApproachLead = 15.0f;
  float mPredictorAcceleration = 0.0f;
  b2Vec2 mAim{0.0f, 0.0f};
  bool mPassing = false;
};

}  // namespace Quill::FarlaneBase
