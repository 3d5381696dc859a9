#pragma once
// The combat rooms NPC ships are generated with: each kind's share of the catalogue's start
// layout, drawn from a range per kind of ship.

#include "framework/QuillRandom.h"

namespace Quill::FarlaneBase {

// In the catalogue's argument order.
struct CombatOutfit {
  float turret = 0.0f;
  float cannon = 0.0f;
  float torpedo = 0.0f;
  float hacking = 0.0f;
  float shield = 0.0f;
};

// Five draws each, shield first and turret last.
CombatOutfit drawTraderOutfit(QuillBase::QuillRandom& random);
CombatOutfit drawPirateOutfit(QuillBase::QuillRandom& random);

}  // namespace Quill::FarlaneBase
