#pragma once
// One need of a character: a value in [0, 1] that its need system raises and lowers, and the
// level it falls into. A change of level reaches the crew screen; the sleep, food and health
// needs add their own reactions.

#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/NeedEffect.h"
#include "simulation/crew/NeedHost.h"
#include "simulation/crew/TaskOwnerContext.h"

#include <cstdint>

namespace OrvantaPB {
class Need;
}

namespace Quill::FarlaneBase {

class Need {
public:
  static constexpr float BandFloor = -99.0f;
  static constexpr float BandCeiling = 99.0f;

  Need();
  virtual ~Need() = default;
  Need(const Need&) = delete;
  Need& operator=(const Need&) = delete;

  // The creator of every need without reactions of its own.
  static Need* Create(const NeedEntry& entry, const TaskOwnerContext& context);
  // The four creators the catalogue binds into its need definitions.
  static NeedCreators Creators();
  // Rebuilds a saved need through its catalogue definition; null (and a log line) for an unknown
  // need id or a definition without creator.
  static Need* Load(const ActivityCatalogue& catalogue, const OrvantaPB::Need& record,
                    const TaskOwnerContext& context);

  void init(const NeedEntry& entry, const TaskOwnerContext& context);

  // Recomputes the level when the value has left the current level's band. The new level is
  // taken only then, so a need that was just created or loaded reports its level at the first
  // change of value. A value within its band, as nearly always, is answered inline.
  void updateLevel() {
    if (mBandLower <= mValue && mValue < mBandUpper) return;
    changeLevel();
  }
  virtual void onLevelChanged(NeedState::Enum oldLevel, NeedState::Enum newLevel);

  // 1 rising, -1 falling, 0 steady since the last tick or change.
  std::int32_t getTendency() const;

  void save(OrvantaPB::Need& record) const;

  std::uint32_t needId() const { return static_cast<std::uint32_t>(mDefinition.mNeedId); }
  NeedState::Enum level() const { return mLevel; }
  float threshold(int index) const { return mThresholds[index]; }
  float bandLower() const { return mBandLower; }
  float bandUpper() const { return mBandUpper; }
  const TaskOwnerContext& context() const { return mContext; }

  // What a tick reads and writes comes first, the definition's numbers right after: a need's tick
  // then touches one or two cache lines rather than five.
  float mRateMultiplier = 1.0f;
  float mValue = 0.0f;
  float mPreviousValue = 0.0f;
  float mCriticalThreshold = 1.0f;  // at or above it the need is urgent

private:
  void changeLevel();

  NeedState::Enum mLevel = NeedState::NoNeed;
  float mBandLower = BandFloor;
  float mBandUpper = 0.1f;

protected:
  float mThresholds[3] = {0.1f, 0.3f, 0.7f};

public:
  bool mFlag = false;
  MoodModifier mMoraleModifier;  // -1 at BigNeed; listed among the crew member's morale effects
  NeedDefinition mDefinition;

private:
  TaskOwnerContext mContext;
};

// A need whose top levels wear on health: it lists its own health effect in the need system
// while its level requires it, and never leaves it there after it is gone.
class NeedWithHealthEffect : public Need {
public:
  ~NeedWithHealthEffect() override;

  NeedHost* mNeedSystem = nullptr;
  NeedEffect mHealthEffect;

protected:
  explicit NeedWithHealthEffect(float healthRate);
};

// Sleeping too little wears on health at the top level.
class NeedForSleep : public NeedWithHealthEffect {
public:
  static constexpr float HealthRate = 0.05f;

  NeedForSleep() : NeedWithHealthEffect(HealthRate) {}
  static Need* Create(const NeedEntry& entry, const TaskOwnerContext& context);
  void onLevelChanged(NeedState::Enum oldLevel, NeedState::Enum newLevel) override;
};

// Hunger wears on health from the middle level on, twice as fast at the top.
class NeedForFood : public NeedWithHealthEffect {
public:
  static constexpr float HealthRate = 0.075f;

  NeedForFood();
  static Need* Create(const NeedEntry& entry, const TaskOwnerContext& context);
  void onLevelChanged(NeedState::Enum oldLevel, NeedState::Enum newLevel) override;
};

// The top level of health is only reached at 1.0, and it is death.
class NeedForHealth : public Need {
public:
  NeedForHealth();
  static Need* Create(const NeedEntry& entry, const TaskOwnerContext& context);
  void onLevelChanged(NeedState::Enum oldLevel, NeedState::Enum newLevel) override;

  NeedHost* mNeedSystem = nullptr;
};

}  // namespace Quill::FarlaneBase
