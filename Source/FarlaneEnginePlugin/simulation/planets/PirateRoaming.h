#pragma once
// Where pirates roam: a weight per planet of the active system that keeps them off the inner
// ring and draws them outward, and the draws of a next destination from those weights.

#include "Platform/engine/Math.h"
#include "framework/QuillRandom.h"
#include "framework/WeightedRandomPicker.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Quill::FarlaneBase {

// Planet `index` of a system whose rings hold `inner` (the cataport counted), `middle` and
// `outer` planets.
float piratePlanetWeight(std::int32_t index, std::int32_t inner, std::int32_t middle, std::int32_t outer);

// Whether a roaming pirate at `pirate` may go after the player's ship at `player`: the ship must
// be well away from the planet its course leads to and the one it last left (a course without
// either skips that test), and the pirate near enough.
bool isPlayerInPirateReach(hkvVec2 player, std::optional<hkvVec2> courseTarget, std::optional<hkvVec2> lastPlanet,
                           hkvVec2 pirate);
// What the player is worth to a pirate of `greed` (its boldness) against the player's guns; a
// pursuit needs a value above 0.
float pirateAttractiveness(float greed, float pirateWeaponValue, std::int32_t passengers, float cargoPaid,
                           float playerWeaponValue);

class PirateDestinations {
public:
  static constexpr int MaxPlanets = 40;
  static constexpr int NoPlanet = -1;

  // One weight per planet, by planet index; a system holds at most 40 planets.
  void rebuild(std::size_t planetCount, std::int32_t inner, std::int32_t middle, std::int32_t outer);
  // A planet index by weight (the last planet when every weight is 0), NoPlanet without planets.
  int pick(QuillBase::QuillRandom& random);
  // Draws until the planet differs from `current` (NoPlanet for none). When no other planet
  // weighs above 0 there is nowhere to go: NoPlanet, without a draw.
  int drawDestination(QuillBase::QuillRandom& random, int current);
  float weight(int index) const { return index >= 0 && index < mPicker.count ? mPicker.slots[index].weight : 0.0f; }
  int planetCount() const { return mPicker.count; }

private:
  QuillBase::WeightedRandomPicker<MaxPlanets> mPicker{0};
};

}  // namespace Quill::FarlaneBase
