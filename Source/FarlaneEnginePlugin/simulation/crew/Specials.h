#pragma once
// The Specials a crew member can hold beyond the plain factor ones: the glutton, the gamer and
// the sports ace switch their extra need off while doing what they love, the entertainer cheers
// up the whole crew, the ascetic needs less, and the lover of solid ground is content only in orbit.

#include "framework/Signal.h"
#include "simulation/crew/Modificator.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class CrewMember;
class Trajectory;

using ActivityChangedSignal = Quill::QuillBase::Signal<void (*)(CrewMember*)>;
using MovementStateSignal = Quill::QuillBase::Signal<void (*)(std::int32_t, Trajectory*)>;

// The ship's movement state and its change signal, as the player's ship keeps them.
struct ShipMovementView {
  MovementStateSignal* mSignal = nullptr;
  std::int32_t mState = 0;  // 0 in orbit
};
using ShipMovementLookup = Quill::QuillBase::Delegate<ShipMovementView (*)(const TaskOwnerContext&)>;

// A Special whose one extra need pauses while its crew member does a liked activity.
class ActivityWatchingMod : public Modificator {
public:
  ActivityWatchingMod(const SpecialDefinition& definition, const TaskOwnerContext& context, RecomputeDelegate recompute,
                      ActivityChangedSignal* activityChanged);
  ~ActivityWatchingMod() override;
  // The crew member's current activity type changed (NoId: none).
  virtual void applyActivity(std::int32_t activityType) = 0;

private:
  void onActivityChanged(CrewMember* crewMember);
  Quill::QuillBase::Callback<void (*)(CrewMember*)> mActivityCallback{0};
};

class HogModClass : public ActivityWatchingMod {
public:
  HogModClass(const SpecialDefinition& definition, const TaskOwnerContext& context, RecomputeDelegate recompute,
              ActivityChangedSignal* activityChanged);
  void applyActivity(std::int32_t activityType) override;
};

class GamerModClass : public ActivityWatchingMod {
public:
  static constexpr float PlayingExperienceFactor = 3.0f;
  GamerModClass(const SpecialDefinition& definition, const TaskOwnerContext& context, RecomputeDelegate recompute,
                ActivityChangedSignal* activityChanged);
  void applyActivity(std::int32_t activityType) override;
};

class SportsAceModClass : public ActivityWatchingMod {
public:
  SportsAceModClass(const SpecialDefinition& definition, const TaskOwnerContext& context, RecomputeDelegate recompute,
                    ActivityChangedSignal* activityChanged);
  void applyActivity(std::int32_t activityType) override;
};

class AsketModClass : public Modificator {
public:
  AsketModClass(const SpecialDefinition& definition, const TaskOwnerContext& context, RecomputeDelegate recompute);
};

class LandModClass : public Modificator {
public:
  LandModClass(const SpecialDefinition& definition, const TaskOwnerContext& context, RecomputeDelegate recompute,
               const ShipMovementView& ship);
  ~LandModClass() override;
  void onMovementStateChanged(std::int32_t state, Trajectory* trajectory);

private:
  Quill::QuillBase::Callback<void (*)(std::int32_t, Trajectory*)> mMovementCallback{0};
};

class EntertainerModClass : public Modificator {
public:
  static constexpr std::int32_t BonusText = 3662;
  static constexpr float BonusFactor = 0.1f;

  // The context's character is the entertainer; its player spreads the bonus.
  EntertainerModClass(const SpecialDefinition& definition, const TaskOwnerContext& context, RecomputeDelegate recompute,
                      const TextLookup& texts);
  ~EntertainerModClass() override;

  // Cheerful only at leisure aboard, neither sick nor on strike.
  static float bonusValue(std::uint32_t workState, std::uint32_t environment, std::uint32_t crewState);
  void onWorkStateChanged(std::uint32_t workState, std::uint32_t environment, std::uint32_t crewState);
  void onSpecialRemoved();
  void onBonusRestored();
  void onBonusLeftOwnList();

  MoodModifier mBonus;

private:
  CrewMember* crewMember() const;
  Quill::QuillBase::Callback<void (*)(std::uint32_t, std::uint32_t, std::uint32_t)> mWorkStateCallback{0};
  Quill::QuillBase::Callback<void (*)()> mRemovedCallback{0};
  Quill::QuillBase::Callback<void (*)()> mRestoredCallback{0};
  Quill::QuillBase::Callback<void (*)()> mOwnListCallback{0};
};

// The creators of every Special class, bound into the task catalogue's Special definitions. The
// world binds the need systems' activity-changed signal, its ship's movement state and its texts.
class SpecialMakers {
public:
  SpecialMakers() = default;
  SpecialMakers(ActivityChangedSignal* activityChanged, ShipMovementLookup ship, TextLookup texts)
      : mActivityChanged(activityChanged), mShip(ship), mTexts(texts) {}

  // Bound to this object, which must outlive every definition that carries them.
  SpecialCreators creators();

  static Modificator* CreateModificator(void* makers, const SpecialDefinition& definition,
                                        const TaskOwnerContext& context, RecomputeDelegate recompute);
  static Modificator* CreateHogMod(void* makers, const SpecialDefinition& definition, const TaskOwnerContext& context,
                                   RecomputeDelegate recompute);
  static Modificator* CreateGamerMod(void* makers, const SpecialDefinition& definition, const TaskOwnerContext& context,
                                     RecomputeDelegate recompute);
  static Modificator* CreateSportsAceMod(void* makers, const SpecialDefinition& definition,
                                         const TaskOwnerContext& context, RecomputeDelegate recompute);
  static Modificator* CreateEntertainerMod(void* makers, const SpecialDefinition& definition,
                                           const TaskOwnerContext& context, RecomputeDelegate recompute);
  static Modificator* CreateAsketMod(void* makers, const SpecialDefinition& definition, const TaskOwnerContext& context,
                                     RecomputeDelegate recompute);
  static Modificator* CreateLandMod(void* makers, const SpecialDefinition& definition, const TaskOwnerContext& context,
                                    RecomputeDelegate recompute);

  ActivityChangedSignal* mActivityChanged = nullptr;
  ShipMovementLookup mShip;
  TextLookup mTexts;
};

}  // namespace Quill::FarlaneBase
