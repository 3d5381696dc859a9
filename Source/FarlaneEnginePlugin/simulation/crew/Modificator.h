#pragma once
// A Special of a crew member: the need effects and morale effects it adds while held and the
// factors the crew member multiplies into its rates. Subclasses switch their effects by watching
// what the crew member does; they call the recompute delegate when their factors change.

#include "simulation/crew/NeedEffect.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/crew/TaskOwnerContext.h"

#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {

class Modificator {
public:
  // Indices into mFactors.
  struct Factor {
    enum Enum : int { Sickness = 0, Elation = 1, StrikeThreshold = 2, StrikeEnd = 3, Experience = 4, Wear = 5,
                      Dirt = 6, Count = 7 };
  };

  Modificator() = default;
  Modificator(const SpecialDefinition& definition, const TaskOwnerContext& context, RecomputeDelegate recompute)
      : mOwnerContext(context),
        mSpecialId(definition.mSpecialId),
        mNameTextId(definition.mNameTextId),
        mDescriptionTextId(definition.mDescriptionTextId),
        mTooltipKey(definition.mTooltipKey),
        mRecompute(recompute) {}
  virtual ~Modificator() = default;
  Modificator(const Modificator&) = delete;
  Modificator& operator=(const Modificator&) = delete;

  float factor(Factor::Enum f) const { return mFactors[f]; }

  TaskOwnerContext mOwnerContext;
  std::int32_t mSpecialId = -1;
  std::int32_t mNameTextId = 0;
  std::int32_t mDescriptionTextId = 0;
  std::int32_t mTooltipKey = NoId;
  RecomputeDelegate mRecompute;
  std::vector<NeedEffect> mNeedEffects;
  std::vector<MoodModifier> mMoodModifiers;
  float mFactors[Factor::Count] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace Quill::FarlaneBase
