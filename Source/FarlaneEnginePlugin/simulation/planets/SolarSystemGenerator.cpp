/*
 * Lays out a galaxy sector and describes its systems. The sector seed drives a count of 1 to 5
 * systems and a shuffle of seven placement slots, with each system on a different slot. Each
 * system then draws its own seed, and that seed fixes its angle, radius, size and type. Overrides
 * matched by sector and index can replace the type and give trait presets. Describing a system
 * derives its name, a description with the name inserted, and its planet count per ring, all from
 * its seed.
 */
#include "simulation/planets/SolarSystemGenerator.h"

#include "framework/QuillLog.h"
#include "framework/QuillRandom.h"
#include "simulation/crew/CharacterNames.h"
#include "simulation/planets/EconomyTables.h"

#include <string_view>
#include <utility>

namespace Quill::FarlaneBase {

using Quill::QuillBase::LogLevel;
using Quill::QuillBase::QuillRandom;
using Quill::QuillBase::quillLog;

namespace {

// pi / 180 as the float the galaxy has always been generated with.
constexpr float kDegrees = 0.017453292f;

// Linear search; the first entry matching the sector coordinates and system index wins.
const SolarSystemOverride* findOverride(const std::vector<SolarSystemOverride>& overrides, std::int32_t x,
                                        std::int32_t y, std::int32_t index) {
  for (const SolarSystemOverride& entry : overrides) {
    if (entry.sectorX == x && entry.sectorY == y && entry.systemIndex == index) return &entry;
  }
  return nullptr;
}

// Scanning the original text only: a name that itself holds the marker stays as it is.
std::string replaceMarker(const std::string& text, std::string_view marker, const std::string& name) {
  std::string result;
  result.reserve(text.size() + name.size());
  std::size_t from = 0;
  // For text "a%P%b", marker "%P%" and name "X", the loop copies "a", appends "X" and resumes
  // after the marker; the tail "b" follows, giving "aXb".
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
    result.append(text, from, at - from);
    result += name;
    from = at + marker.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

}  // namespace

// Slot 0 covers radii 0 to 0.2 at any angle; the six outer slots leave 10-degree gaps between
// wedges.
const std::array<SolarSystemGenerator::SectorSlot, SolarSystemGenerator::SectorSlotCount>&
SolarSystemGenerator::SectorSlots() {
  // At most one system near the centre; the others in six separate 50-degree wedges.
  static const std::array<SectorSlot, SectorSlotCount> slots = {{
      {0.0f, 0.2f, 0.0f * kDegrees, 360.0f * kDegrees},
      {0.3f, 1.0f, 5.0f * kDegrees, 55.0f * kDegrees},
      {0.3f, 1.0f, 65.0f * kDegrees, 115.0f * kDegrees},
      {0.3f, 1.0f, 125.0f * kDegrees, 175.0f * kDegrees},
      {0.3f, 1.0f, 185.0f * kDegrees, 235.0f * kDegrees},
      {0.3f, 1.0f, 245.0f * kDegrees, 295.0f * kDegrees},
      {0.3f, 1.0f, 305.0f * kDegrees, 355.0f * kDegrees},
  }};
  return slots;
}

// x = 2, y = 1, galaxySeed 10 gives 2 + 50000 + 10 = 50012. A negative x or y wraps as unsigned.
std::uint32_t SolarSystemGenerator::SectorSeed(std::uint32_t galaxySeed, std::int32_t x, std::int32_t y) {
  // Wraps around on purpose: every old galaxy was generated with this sum.
  return static_cast<std::uint32_t>(x) + 50000u * static_cast<std::uint32_t>(y) + galaxySeed;
}

void SolarSystemGenerator::createGalaxySector(const GalaxyGeneration& galaxy, const EconomyTables& tables,
                                              GalaxySector& sector, std::int32_t x, std::int32_t y) {
  sector.seed = SectorSeed(galaxy.seed, x, y);
  sector.x = x;
  sector.y = y;
  sector.label = "X:" + std::to_string(x) + " Y:" + std::to_string(y);
  sector.state = ResearchState::Discovered;
  sector.systems = {};

  QuillRandom random(sector.seed);
  // Between 1 and 5 systems, always below the seven slots.
  sector.count = static_cast<std::int32_t>(random.nextUInt() % 5u) + 1;

  std::array<int, SectorSlotCount> slots = {0, 1, 2, 3, 4, 5, 6};
  // A Fisher-Yates shuffle: each position i swaps with a drawn j in 0 to i.
  for (std::uint32_t i = 1; i < SectorSlotCount; ++i) {
    const std::uint32_t j = random.nextUInt() % (i + 1u);
    std::swap(slots[i], slots[j]);
  }

  int remaining = SectorSlotCount;
  for (std::int32_t k = 0; k < sector.count; ++k) {
    // Slots are taken from the end of the shuffled array, so no two systems share one.
    const SectorSlot& slot = SectorSlots()[static_cast<std::size_t>(slots[static_cast<std::size_t>(--remaining)])];
    SolarSystemRecord& system = sector.systems[static_cast<std::size_t>(k)];
    // Each system draws its seed from the sector stream in order; everything else about it comes
    // from its own stream.
    system.seed = random.nextUInt();
    QuillRandom own(system.seed);
    system.angle = own.nextFloatBetween(slot.angleMinimum, slot.angleMaximum);
    system.radius = own.nextFloatBetween(slot.radiusMinimum, slot.radiusMaximum);
    system.size = own.nextFloatBetween(0.3f, 0.9f);
    // Older galaxies draw the type uniformly, and the weighted pick applies from
    // TypeWeightsVersion on; this keeps older galaxies unchanged.
    if (galaxy.worldGenerationVersion >= TypeWeightsVersion) {
      system.type = tables.pickSolarSystemType(static_cast<float>(own.nextFloat()));
    } else {
      system.type = static_cast<std::int32_t>(own.nextUInt() % static_cast<std::uint32_t>(kSolarSystemTypeCount));
    }
    if (const SolarSystemOverride* entry = findOverride(galaxy.overrides, x, y, k)) {
      // Presets are copied whenever an override matches, even if its type is kept or rejected.
      system.traitPresets = entry->traitPresets;
      if (entry->type >= 0 && entry->type < kSolarSystemTypeCount) {
        system.type = entry->type;
      } else if (entry->type != SolarSystemOverride::KeepType) {
        // An unknown type addresses no type record; the drawn one stays.
        quillLog(LogLevel::Warning, "Galaxy: override of system %d in sector %d/%d has unknown type %d", k, x, y,
                 entry->type);
      }
    }
    describeSolarSystem(tables.solarSystemType(system.type), system, galaxy.texts);
  }
}

void SolarSystemGenerator::describeSolarSystem(const SolarSystemType& type, SolarSystemRecord& record,
                                               const GalaxyGeneration::TextLookup& texts) {
  // Seeded from the record, so the same seed always yields the same description and planet counts.
  QuillRandom random(record.seed);
  record.name = CharacterNameGenerator::FromSeed(CharacterNameGenerator::SolarSystem, record.seed);

  if (!type.descriptionIds.empty()) {
    // Uniform pick. This draw happens only when the type has descriptions, and it shifts the
    // planet-count draws after it.
    const std::size_t pick = random.nextUInt() % type.descriptionIds.size();
    const std::int32_t description = type.descriptionIds[pick];
    if (type.tables && description >= 0 && description < kSolarSystemDescriptionCount) {
      const char* text = texts(type.tables->descriptionTextIds()[static_cast<std::size_t>(description)]);
      record.description = InsertSystemName(text ? text : "", record.name);
    } else {
      quillLog(LogLevel::Warning, "Galaxy: system description %d has no text", description);
    }
  }

  for (std::size_t ring = 0; ring < record.planetCounts.size(); ++ring) {
    const RingRule& rule = type.ringRules[ring];
    if (rule.planetMaximum > 0) {
      const auto span = static_cast<std::uint32_t>(rule.planetMaximum - rule.planetMinimum + 1);
      // With planetMinimum 1 and planetMaximum 4, the span is 4 and the count falls in 1 to 4. A
      // maximum of 0 or less gives an empty ring without a draw.
      record.planetCounts[ring] = static_cast<std::int32_t>(random.nextUInt() % span) + rule.planetMinimum;
    } else {
      record.planetCounts[ring] = 0;
    }
  }
}

std::string SolarSystemGenerator::InsertSystemName(const std::string& text, const std::string& name) {
  return replaceMarker(text, "%sys%", name);
}

std::string SolarSystemGenerator::InsertPlanetName(const std::string& text, const std::string& name) {
  return replaceMarker(text, "%P%", name);
}

}  // namespace Quill::FarlaneBase

