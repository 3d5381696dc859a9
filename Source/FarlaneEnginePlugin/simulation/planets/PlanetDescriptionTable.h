#pragma once
// The rules that describe a generated planet: each rule a localised text, a weight for each orbit
// ring and a factor for each trait the planet carries. A planet's weight for a rule is the ring's
// weight times the factors of its traits; the generator picks one rule by these weights.

#include "simulation/planets/EconomyTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Quill::FarlaneBase {

struct PlanetDescriptionRule {
  std::int32_t textId = 0;
  std::array<float, OrbitRing::OrbitRingCount> ringWeights{};
  std::array<float, kPlanetTraitCount> traitFactors{};

  // Traits outside 0..35 change nothing; so does a ring outside 0..2, whose weight is 0.
  float weight(std::int32_t ring, std::span<const std::int32_t> traits) const;
};

constexpr std::size_t kPlanetDescriptionRuleCount = 97;
using PlanetDescriptionRules = std::array<PlanetDescriptionRule, kPlanetDescriptionRuleCount>;

// The rules in table order, every factor not listed 1.
PlanetDescriptionRules buildPlanetDescriptionRules();

}  // namespace Quill::FarlaneBase
