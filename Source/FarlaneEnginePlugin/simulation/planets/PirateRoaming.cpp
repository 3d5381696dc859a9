/*
 * Pure helpers for pirate roaming: a weight per planet index derived from the ring sizes, plus the
 * reach and value tests for going after the player. PirateDestinations fills a weighted picker
 * with those weights by planet index and draws next destinations from it.
 */
#include "simulation/planets/PirateRoaming.h"

#include <algorithm>

namespace Quill::FarlaneBase {

namespace {
constexpr float SingleMiddlePlanetWeight = 0.5f;
// Squared distances are compared throughout, so no square root is taken; the clearance is 3500
// units and the reach 15000.
constexpr float PlanetClearanceSquared = 3500.0f * 3500.0f;
constexpr float PirateReachSquared = 15000.0f * 15000.0f;
constexpr float PassengerValue = 300.0f;

float distanceSquared(hkvVec2 a, hkvVec2 b) {
  const hkvVec2 d = a - b;
  return d.x * d.x + d.y * d.y;
}
}  // namespace

bool isPlayerInPirateReach(hkvVec2 player, std::optional<hkvVec2> courseTarget, std::optional<hkvVec2> lastPlanet,
                           hkvVec2 pirate) {
  // Near either planet the player is left alone, however close the pirate is.
  if (courseTarget && distanceSquared(player, *courseTarget) <= PlanetClearanceSquared) return false;
  if (lastPlanet && distanceSquared(player, *lastPlanet) <= PlanetClearanceSquared) return false;
  // Example: a player 4000 from the course target and 10000 from the pirate passes both tests.
  return distanceSquared(player, pirate) < PirateReachSquared;
}

float pirateAttractiveness(float greed, float pirateWeaponValue, std::int32_t passengers, float cargoPaid,
                           float playerWeaponValue) {
  // Example: greed 1, pirate guns 200, two passengers (600), cargo 100 and player guns 800 give
  // 900 - 800 = 100, enough for a pursuit.
  return greed * (pirateWeaponValue + PassengerValue * static_cast<float>(passengers) + cargoPaid) - playerWeaponValue;
}

float piratePlanetWeight(std::int32_t index, std::int32_t inner, std::int32_t middle, std::int32_t outer) {
  const auto i = static_cast<float>(index);
  if (index < inner) return 0.0f;  // no pirates near the inner planets
  if (index < inner + middle) {
    if (middle == 1) return SingleMiddlePlanetWeight;
    // With 2 inner, 3 middle and 4 outer planets, middle indices 2, 3 and 4 weigh 0, 1/9 and 4/9,
    // so the first middle planet gets nothing.
    const float w = 1.0f - static_cast<float>(inner + middle - index) / static_cast<float>(middle);
    return w * w;
  }
  if (outer <= 0) return 0.0f;
  // The outer w runs from 1 up to nearly 2: with 4 outer planets, index 5 weighs 1 and index 8
  // weighs 1.75² = 3.0625.
  const float w = 2.0f - (static_cast<float>(inner + middle + outer) - i) / static_cast<float>(outer);
  return w * w;
}

void PirateDestinations::rebuild(std::size_t planetCount, std::int32_t inner, std::int32_t middle, std::int32_t outer) {
  // Starts from an empty picker so that a rebuild keeps no old weights; planets past the 40th get
  // no slot.
  mPicker = QuillBase::WeightedRandomPicker<MaxPlanets>(0);
  const auto count = static_cast<std::int32_t>(std::min<std::size_t>(planetCount, MaxPlanets));
  for (std::int32_t i = 0; i < count; ++i) mPicker.addWeight(piratePlanetWeight(i, inner, middle, outer));
}

int PirateDestinations::pick(QuillBase::QuillRandom& random) {
  const int index = mPicker.pick(static_cast<float>(random.nextFloat()));
  return index < 0 ? NoPlanet : index;
}

int PirateDestinations::drawDestination(QuillBase::QuillRandom& random, int current) {
  bool elsewhere = false;
  // Checking first keeps the redraw loop below from spinning forever when only `current` could be
  // drawn.
  for (int i = 0; i < mPicker.count && !elsewhere; ++i) elsewhere = i != current && mPicker.slots[i].weight > 0.0f;
  if (!elsewhere) return NoPlanet;
  int target = pick(random);
  while (target == current) target = pick(random);
  return target;
}

}  // namespace Quill::FarlaneBase
