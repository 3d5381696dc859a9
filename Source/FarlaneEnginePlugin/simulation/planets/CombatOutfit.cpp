/*
 * Draws a combat outfit for an NPC ship: five floats, each taken from its kind's range in one of
 * two fixed tables, trader or pirate.
 */
#include "simulation/planets/CombatOutfit.h"

#include <array>

namespace Quill::FarlaneBase {

namespace {
struct ShareRange {
  float min;
  float max;
};
// Drawn in this order.
struct OutfitRanges {
  ShareRange shield, hacking, torpedo, cannon, turret;
};

// clang-format off
//                                 shield         hacking       torpedo       cannon        turret
constexpr OutfitRanges TraderRanges{{0.75f, 1.0f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {0.3f, 0.5f}, {0.3f, 1.0f}};
// The pirate turret range is the single point 1.0, yet the draw still calls the random like the
// others.
constexpr OutfitRanges PirateRanges{{0.25f, 0.6f}, {0.2f, 1.0f}, {0.0f, 0.5f}, {0.4f, 1.0f}, {1.0f, 1.0f}};
// clang-format on

CombatOutfit draw(QuillBase::QuillRandom& random, const OutfitRanges& r) {
  CombatOutfit o;
  // Draws run shield to turret, not in the struct's field order; reordering these lines changes
  // every outfit drawn from the same random state.
  o.shield = random.nextFloatBetween(r.shield.min, r.shield.max);
  o.hacking = random.nextFloatBetween(r.hacking.min, r.hacking.max);
  o.torpedo = random.nextFloatBetween(r.torpedo.min, r.torpedo.max);
  o.cannon = random.nextFloatBetween(r.cannon.min, r.cannon.max);
  o.turret = random.nextFloatBetween(r.turret.min, r.turret.max);
  return o;
}
}  // namespace

CombatOutfit drawTraderOutfit(QuillBase::QuillRandom& random) { return draw(random, TraderRanges); }
CombatOutfit drawPirateOutfit(QuillBase::QuillRandom& random) { return draw(random, PirateRanges); }

}  // namespace Quill::FarlaneBase
