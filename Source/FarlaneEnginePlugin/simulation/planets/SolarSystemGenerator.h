#pragma once
// Generation of the galaxy: sectors with their solar systems, each system's name, description
// and planet counts, and, when the player enters a system, its planets with their stations, job
// boards, traits, shipyards and descriptions. Everything follows from the galaxy seed, the sector
// coordinates, the system's seed and the world-generation version, in a fixed order of random draws.

#include "framework/Signal.h"
#include "simulation/planets/GalaxySector.h"
#include "simulation/planets/SolarSystemGenerationTarget.h"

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
  static constexpr std::int32_t LongOrbitsVersion = 16;
  static constexpr std::int32_t CataportDescriptionTextId = 3685;
  static constexpr const char* NotSolvableText = "!!NOT SOLVABLE!!";
  // Called with the text of every failing constraint and with NotSolvableText.
  using DebugCallback = Quill::QuillBase::Delegate<void (*)(const char*)>;

  // Fills the target's empty system from the record. A system whose traits cannot be solved (or
  // not within the solver's budget) is still generated: each trait slot takes the lowest trait it
  // allows, and the debug callback hears NotSolvableText.
  static void generateSolarSystem(SolarSystemGenerationTarget& target, const SolarSystemRecord& record,
                                  const SolarSystemType& type, DebugCallback debug = {});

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
  // Every "%P%" of `text` replaced by `name`, once each.
  static std::string InsertPlanetName(const std::string& text, const std::string& name);
};

}  // namespace Quill::FarlaneBase
