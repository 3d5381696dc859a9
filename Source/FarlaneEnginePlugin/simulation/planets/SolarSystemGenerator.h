#pragma once
// Generation of the galaxy: sectors with their solar systems, and each system's name, description
// and planet counts. Everything follows from the galaxy seed, the sector coordinates and the
// world-generation version, in a fixed order of random draws.

#include "framework/Signal.h"
#include "simulation/planets/GalaxySector.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

class EconomyTables;
struct SolarSystemType;

// What the galaxy's generation reads of the world.
struct GalaxyGeneration {
  using TextLookup = Quill::QuillBase::Delegate<const char* (*)(std::int32_t)>;

  std::uint32_t seed = 0;
  std::vector<SolarSystemOverride> overrides;
  // Below 15 the system type is drawn uniformly instead of by the type weights.
  std::int32_t worldGenerationVersion = 20;
  // Localised texts of the system descriptions.
  TextLookup texts;
};

class SolarSystemGenerator {
public:
  // One place a system may take inside its sector: a radius range and an angle range in radians.
  struct SectorSlot {
    float radiusMinimum;
    float radiusMaximum;
    float angleMinimum;
    float angleMaximum;
  };
  static constexpr int SectorSlotCount = 7;
  static constexpr std::int32_t TypeWeightsVersion = 15;

  static const std::array<SectorSlot, SectorSlotCount>& SectorSlots();

  static std::uint32_t SectorSeed(std::uint32_t galaxySeed, std::int32_t x, std::int32_t y);

  // Fills `sector` (state Discovered) with one to five systems.
  static void createGalaxySector(const GalaxyGeneration& galaxy, const EconomyTables& tables, GalaxySector& sector,
                                 std::int32_t x, std::int32_t y);
  // Sets the system's name, description and ring planet counts from its seed and type.
  static void describeSolarSystem(const SolarSystemType& type, SolarSystemRecord& record,
                                  const GalaxyGeneration::TextLookup& texts);

  // Every "%sys%" of `text` replaced by `name`, once each.
  static std::string InsertSystemName(const std::string& text, const std::string& name);
};

}  // namespace Quill::FarlaneBase
