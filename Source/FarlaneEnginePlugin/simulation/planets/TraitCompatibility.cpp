/*
 * Works out, for each planet trait, which other traits' goods lists never clash with its own, and
 * answers the union of those sets for a group of candidate traits. Entries are compared by
 * goodsEntriesConflict, lists by trying every entry pair, and masksOf runs this over every ordered
 * trait pair; the masks of the shipped goods lists are computed once and cached.
 */
#include "simulation/planets/TraitCompatibility.h"

#include "simulation/planets/EconomyTables.h"

namespace Quill::FarlaneBase {

bool goodsEntriesConflict(const TraitGoodsEntry& a, const TraitGoodsEntry& b) {
  if (a.kind != b.kind) return false;
  // Only b's target -1 matches any target; an a target of -1 meets only b targets of -1.
  if (b.target != -1 && b.target != a.target) return false;
  // Two Neutral entries clash too; only a shared non-Neutral stock type keeps them apart.
  const bool sameSide = a.stockType == b.stockType && a.stockType != StockType::Neutral;
  return !sameSide;
}

namespace {

bool listsConflict(const TraitGoodsList* a, const TraitGoodsList* b) {
  // A trait without a goods list clashes with nothing.
  if (!a || !b) return false;
  for (const TraitGoodsEntry& ea : *a) {
    for (const TraitGoodsEntry& eb : *b) {
      if (goodsEntriesConflict(ea, eb)) return true;
    }
  }
  return false;
}

using TraitGoodsLists = std::array<const TraitGoodsList*, kPlanetTraitCount>;

TraitCompatibilityMasks masksOf(const TraitGoodsLists& lists) {
  TraitCompatibilityMasks masks{};
  for (std::size_t a = 0; a < lists.size(); ++a) {
    std::uint64_t mask = 0u;
    for (std::size_t b = 0; b < lists.size(); ++b) {
      if (a == b) continue;
      if (!listsConflict(lists[a], lists[b])) mask |= std::uint64_t{1} << b;
    }
    masks[a] = mask;
  }
  return masks;
}

}  // namespace

TraitCompatibilityMasks buildTraitCompatibilityMasks(const EconomyTables& tables) {
  TraitGoodsLists lists{};
  bool shipped = true;
  for (std::int32_t t = 0; t < kPlanetTraitCount; ++t) {
    lists[static_cast<std::size_t>(t)] = tables.traitDefinition(t).goodsList();
    // Compared by address: the cache serves only when every definition points at the shipped table
    // list itself.
    shipped = shipped && lists[static_cast<std::size_t>(t)] == &traitGoodsList(t);
  }
  if (!shipped) return masksOf(lists);
  // The shipped lists never change, and every system generated asks for their masks.
  static const TraitCompatibilityMasks shippedMasks = masksOf(lists);
  return shippedMasks;
}

std::uint64_t compatibleTraits(const TraitCompatibilityMasks& masks, std::uint64_t domain) {
  // Only the domain's own values: the trait search asks this on every change of a slot.
  std::uint64_t set = 0u;
  // Bits above the trait count are dropped, and each pass clears the lowest set bit, whose index
  // picks a mask. For example, domain 0b1010 gives masks[1] | masks[3], and an empty domain gives
  // 0.
  for (std::uint64_t rest = domain & ((std::uint64_t{1} << kPlanetTraitCount) - 1u); rest != 0u; rest &= rest - 1u) {
    set |= masks[static_cast<std::size_t>(__builtin_ctzll(rest))];
  }
  return set;
}

}  // namespace Quill::FarlaneBase
