#pragma once
// Which planet traits may share a planet, as one 36-bit set per trait, and the trait solver's
// view of it: the traits compatible with a slot's remaining choices.

#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/PlanetTrait.h"

#include <array>
#include <cstdint>

namespace Quill::FarlaneBase {

class EconomyTables;

using TraitCompatibilityMasks = std::array<std::uint64_t, kPlanetTraitCount>;

// Two goods-list entries clash when they have the same kind, b targets a's target (or any), and
// they do not share one of the stock types Producer, Consumer or Illegal.
bool goodsEntriesConflict(const TraitGoodsEntry& a, const TraitGoodsEntry& b);
// Bit B of mask A: A and B may share a planet. A trait never shares a planet with itself.
TraitCompatibilityMasks buildTraitCompatibilityMasks(const EconomyTables& tables);
// The union of the masks of the traits in `domain`.
std::uint64_t compatibleTraits(const TraitCompatibilityMasks& masks, std::uint64_t domain);

}  // namespace Quill::FarlaneBase
