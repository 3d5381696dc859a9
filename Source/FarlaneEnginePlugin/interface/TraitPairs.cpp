/*
 * Fills the six values of a character's trait pairs by offsetting each trait index, one per group,
 * into that group's range of records in the task catalogue.
 */
#include "interface/TraitPairs.h"

#include "simulation/crew/CharacterProfile.h"
#include "simulation/crew/TaskCatalogue.h"

namespace Quill::Farlane {

using FarlaneBase::TaskCatalogue;

namespace {
// The three trait groups whose records the pairs come from, in pair order.
constexpr struct {
  int first;
  int count;
} TraitGroups[] = {{TaskCatalogue::FirstDiet, TaskCatalogue::DietCount},
                   {TaskCatalogue::FirstHobby, TaskCatalogue::HobbyCount},
                   {TaskCatalogue::FirstBelief, TaskCatalogue::BeliefCount}};
}  // namespace

// Example: level 3 shows 1 group, level 5 shows 2, and level 7 or higher shows 3; a level of zero
// or below also shows 1.
int shownTraitGroups(std::int32_t level) { return level <= 3 ? 1 : level <= 6 ? 2 : 3; }

void setTraitPairs(VScaleformValue& pairs, const TaskCatalogue& catalogue,
                   const FarlaneBase::CharacterIdentity& identity, std::int32_t level) {
  const std::uint32_t traits[] = {identity.mDiet, identity.mHobby, identity.mBelief};
  const int shown = shownTraitGroups(level);
  pairs.SetArraySize(6);
  for (unsigned k = 0; k < 3; ++k) {
    std::int32_t first = -1;
    std::int32_t second = -1;
    // An index at or past its group's count would read another group's record, so it gets -1
    // twice, just as a group not yet shown does.
    if (static_cast<int>(k) < shown && traits[k] < static_cast<std::uint32_t>(TraitGroups[k].count)) {
      const FarlaneBase::CharacterTraitDefinition& trait =
          catalogue.trait(TraitGroups[k].first + static_cast<int>(traits[k]));
      first = trait.mSecondId;
      second = trait.mTooltipKey;
    }
    // Slot 2k holds the second id and slot 2k+1 the tooltip key; for example, hobby (k = 1) fills
    // slots 2 and 3.
    pairs.SetArrayElement(2 * k, VScaleformValue(first));
    pairs.SetArrayElement(2 * k + 1, VScaleformValue(second));
  }
}

}  // namespace Quill::Farlane
