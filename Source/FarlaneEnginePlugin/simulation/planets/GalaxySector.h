#pragma once
// The galaxy's sectors and their solar systems as generated from the galaxy seed. A sector never
// changes after generation except for its research state.

#include "framework/NoneValue.h"
#include "simulation/planets/EconomyTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

struct ResearchState {
  enum Enum : std::int32_t { NotAvailable = 0, Discovered = 1, Researched = 2 };
};

// Per planet index (1 = first planet after the Cataport): one trait index per trait slot, -1 free.
using TraitPresets = std::map<std::int32_t, std::array<std::int32_t, 5>>;

struct SolarSystemRecord {
  std::uint32_t seed = 0;
  float radius = 0.0f;  // from the sector centre, 0..1
  float angle = 0.0f;   // radians
  float size = 0.0f;
  std::string name;
  std::string description;
  std::int32_t type = SolarSystemTraits::UniversalSystem;
  // Planets per ring; the inner count leaves out the Cataport.
  std::array<std::int32_t, OrbitRing::OrbitRingCount> planetCounts{};
  TraitPresets traitPresets;
};

// A world's fixed choice for one system of one sector.
struct SolarSystemOverride {
  static constexpr std::int32_t KeepType = QuillBase::None;
  std::int32_t sectorX = 0;
  std::int32_t sectorY = 0;
  std::int32_t systemIndex = 0;
  std::int32_t type = KeepType;
  TraitPresets traitPresets;
};

struct GalaxySector {
  static constexpr std::int32_t MaxSystems = 5;

  std::uint32_t seed = 0;
  std::int32_t count = 0;
  std::array<SolarSystemRecord, MaxSystems> systems{};
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::string label;
  std::int32_t state = ResearchState::NotAvailable;
};

}  // namespace Quill::FarlaneBase
