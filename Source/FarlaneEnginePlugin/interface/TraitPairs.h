#pragma once
// A character's trait pairs as the job market and the clipboard's member page show them: six
// values, two per trait group (diet, hobby, belief) in that order.

#include "Platform/movie/Scaleform.h"

#include <cstdint>

namespace Quill::FarlaneBase {
class TaskCatalogue;
struct CharacterIdentity;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

// How many of the three groups a character of the level shows: diet always, hobby from level 4,
// belief from level 7.
int shownTraitGroups(std::int32_t level);

// Sizes `pairs` (an array) to six: per group the trait record's second id and tooltip key, or
// -1 twice for a group not shown yet or a trait outside its group.
void setTraitPairs(VScaleformValue& pairs, const FarlaneBase::TaskCatalogue& catalogue,
                   const FarlaneBase::CharacterIdentity& identity, std::int32_t level);

}  // namespace Quill::Farlane
