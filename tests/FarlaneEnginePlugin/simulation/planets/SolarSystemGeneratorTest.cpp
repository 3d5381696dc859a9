/*
 * Checks that galaxy sectors and their solar systems are generated deterministically, from the
 * galaxy seed, the world generation version and the sector coordinates alone, through a fixed
 * order of random draws. Helpers build a GalaxyGeneration with English test texts, generate a
 * sector from the filled economy tables and compare two sectors system by system. The tests replay
 * the draws to check system count, slot placement and type choice: uniform modulo 18 before
 * version 15, weighted from version 15 on. Further tests cover per-system overrides, descriptions
 * and ring planet counts drawn from each system's seed, and the %sys% name substitution.
 */
#include "simulation/planets/SolarSystemGenerator.h"

#include "EconomyTestPlanet.h"
#include "framework/QuillRandom.h"
#include "simulation/crew/CharacterNames.h"
#include "simulation/planets/EconomyTables.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using Quill::QuillBase::QuillRandom;
using OrvantaTest::filledEconomyTables;

// Version defaults to 20, so tests that pass no version use the weighted type rule (15 and above);
// texts resolve through the English test locale with a null context.
GalaxyGeneration galaxy(std::uint32_t seed, std::int32_t version = 20) {
  GalaxyGeneration g;
  g.seed = seed;
  g.worldGenerationVersion = version;
  g.texts = GalaxyGeneration::TextLookup(&OrvantaTest::englishLocaText, nullptr);
  return g;
}

// Each call generates into a default-constructed sector, so two calls with the same inputs can be
// compared field by field.
GalaxySector sectorAt(const GalaxyGeneration& g, std::int32_t x, std::int32_t y) {
  GalaxySector sector;
  SolarSystemGenerator::createGalaxySector(g, filledEconomyTables(), sector, x, y);
  return sector;
}

// The ASSERT on the counts ends the comparison before the loop could index past the shorter
// sector; slots beyond the count and the trait presets are not compared.
void expectSameSystems(const GalaxySector& a, const GalaxySector& b) {
  ASSERT_EQ(a.count, b.count);
  for (std::int32_t k = 0; k < a.count; ++k) {
    const SolarSystemRecord& s = a.systems[static_cast<std::size_t>(k)];
    const SolarSystemRecord& t = b.systems[static_cast<std::size_t>(k)];
    EXPECT_EQ(s.seed, t.seed);
    EXPECT_EQ(s.radius, t.radius);
    EXPECT_EQ(s.angle, t.angle);
    EXPECT_EQ(s.size, t.size);
    EXPECT_EQ(s.type, t.type);
    EXPECT_EQ(s.name, t.name);
    EXPECT_EQ(s.description, t.description);
    EXPECT_EQ(s.planetCounts, t.planetCounts);
  }
}

// The position slot a system lies in, from its radius and angle.
int slotOf(const SolarSystemRecord& s) {
  // Every system within radius 0.2 counts as the single centre slot 0, whatever its angle.
  if (s.radius <= 0.2f) return 0;
  // The angle is in radians (0.017453292 is pi/180); ring slots 1 to 6 each span 60 degrees
  // starting at 5 degrees, e.g. 70 degrees gives floor((70 - 5) / 60) + 1 = 2.
  const float degrees = s.angle / 0.017453292f;
  return static_cast<int>(std::floor((degrees - 5.0f) / 60.0f)) + 1;
}

TEST(GalaxySector, SameSeedAndCoordinatesGiveTheSameSector) {
  const GalaxyGeneration g = galaxy(13541846u);
  const GalaxySector first = sectorAt(g, 3, -2);
  expectSameSystems(first, sectorAt(g, 3, -2));
  EXPECT_EQ(first.label, "X:3 Y:-2");
  EXPECT_EQ(first.x, 3);
  EXPECT_EQ(first.y, -2);
  EXPECT_EQ(first.state, ResearchState::Discovered);
  // The sector seed is x + 50000 * y + galaxy seed in unsigned arithmetic; -2 converts to 2^32 -
  // 2, so the product wraps modulo 2^32.
  EXPECT_EQ(first.seed, 3u + 50000u * static_cast<std::uint32_t>(-2) + 13541846u);
  for (std::int32_t k = 0; k < first.count; ++k) {
    const SolarSystemRecord& s = first.systems[static_cast<std::size_t>(k)];
    EXPECT_FALSE(s.name.empty());
    // A name depends only on the system's own seed, so it can be rebuilt without the sector.
    EXPECT_EQ(s.name, CharacterNameGenerator::FromSeed(CharacterNameGenerator::SolarSystem, s.seed));
  }
}

// With seed x + 50000 * y, raising x by 50000 and lowering y by one gives the same seed, (12 +
// 50000) + 50000 * 3 = 12 + 50000 * 4, so the systems match and only the coordinate label differs.
TEST(GalaxySector, SeedAliasesAlongFiftyThousandColumns) {
  const GalaxyGeneration g = galaxy(777u);
  const GalaxySector a = sectorAt(g, 12, 4);
  const GalaxySector b = sectorAt(g, 12 + 50000, 3);
  EXPECT_EQ(a.seed, b.seed);
  expectSameSystems(a, b);
  EXPECT_NE(a.label, b.label);
}

// Sweeps a 13 by 13 grid of sectors and checks every system's bounds, as well as one system at
// most per slot and at the centre.
TEST(GalaxySector, SystemsTakeSeparateSlotsInsideTheSector) {
  const GalaxyGeneration g = galaxy(4242u);
  std::set<int> counts;
  for (std::int32_t x = -6; x <= 6; ++x) {
    for (std::int32_t y = -6; y <= 6; ++y) {
      const GalaxySector sector = sectorAt(g, x, y);
      ASSERT_GE(sector.count, 1);
      ASSERT_LE(sector.count, 5);
      counts.insert(sector.count);
      std::set<int> slots;
      int nearCentre = 0;
      for (std::int32_t k = 0; k < sector.count; ++k) {
        const SolarSystemRecord& s = sector.systems[static_cast<std::size_t>(k)];
        EXPECT_GE(s.size, 0.3f);
        EXPECT_LE(s.size, 0.9f);
        EXPECT_GE(s.radius, 0.0f);
        EXPECT_LE(s.radius, 1.0f);
        // The gap between radius 0.2 and 0.3 keeps centre and ring systems apart, so slotOf
        // classifies each one unambiguously.
        EXPECT_TRUE(s.radius <= 0.2f || s.radius >= 0.3f);
        const int slot = slotOf(s);
        ASSERT_GE(slot, 0);
        ASSERT_LE(slot, 6);
        // A ring system lies in the middle 50 degrees of its slot, 5 to 55 degrees past the slot
        // start, with a small tolerance for float rounding.
        if (slot > 0) {
          const float degrees = s.angle / 0.017453292f;
          EXPECT_GE(degrees, 60.0f * static_cast<float>(slot - 1) + 5.0f - 1e-3f);
          EXPECT_LE(degrees, 60.0f * static_cast<float>(slot - 1) + 55.0f + 1e-3f);
        }
        // insert returns false for a slot already taken, which flags two systems drawn into one
        // slot.
        EXPECT_TRUE(slots.insert(slot).second) << "two systems in slot " << slot;
        nearCentre += s.radius <= 0.2f ? 1 : 0;
        EXPECT_GE(s.type, 0);
        EXPECT_LT(s.type, kSolarSystemTypeCount);
      }
      EXPECT_LE(nearCentre, 1);
      // Entries past the count stay default, shown by an empty name.
      for (std::int32_t k = sector.count; k < GalaxySector::MaxSystems; ++k) {
        EXPECT_TRUE(sector.systems[static_cast<std::size_t>(k)].name.empty());
      }
    }
  }
  // Across 169 sectors each count from 1 to 5 is expected to occur at least once.
  EXPECT_EQ(counts.size(), 5u);
}

// The sector's draws: count, six for the slot shuffle, then one seed per system; each system's
// angle, radius and size come first from its own generator, then its type.
TEST(GalaxySector, DrawOrderOfSeedsAndTypesPerWorldVersion) {
  // Replays the sector's draws with a QuillRandom seeded from the sector seed; versions 14, 15 and
  // 20 cover both type rules.
  for (std::int32_t version : {14, 15, 20}) {
    SCOPED_TRACE(version);
    const GalaxyGeneration g = galaxy(99u, version);
    const GalaxySector sector = sectorAt(g, -1, 5);
    QuillRandom r(sector.seed);
    // The first draw modulo 5, plus 1, is the count, which is why it lies in 1 to 5.
    EXPECT_EQ(sector.count, static_cast<std::int32_t>(r.nextUInt() % 5u) + 1);
    for (int i = 0; i < 6; ++i) r.nextUInt();
    for (std::int32_t k = 0; k < sector.count; ++k) {
      const SolarSystemRecord& s = sector.systems[static_cast<std::size_t>(k)];
      // ASSERT, because every later draw in the replay would be misaligned after a seed mismatch.
      ASSERT_EQ(s.seed, r.nextUInt());
      QuillRandom own(s.seed);
      // Skips the system's angle, radius and size draws.
      for (int i = 0; i < 3; ++i) own.nextUInt();
      // From version 15 the fourth draw is a float handed to the weighted picker; earlier versions
      // take an unsigned draw modulo 18.
      const std::int32_t type = version >= 15 ? filledEconomyTables().pickSolarSystemType(static_cast<float>(own.nextFloat()))
                                              : static_cast<std::int32_t>(own.nextUInt() % 18u);
      EXPECT_EQ(s.type, type);
    }
  }
}

// Tallies types over the same 400 sectors under versions 14 and 15; the two tallies are also
// expected to differ.
TEST(GalaxySector, TypesFollowTheWeightsFromVersionFifteen) {
  // With weights, a type of weight 0 never appears; uniformly every type does.
  const auto& picker = filledEconomyTables().typePicker();
  std::vector<int> uniform(kSolarSystemTypeCount, 0), weighted(kSolarSystemTypeCount, 0);
  for (std::int32_t x = 0; x < 40; ++x) {
    for (std::int32_t y = 0; y < 10; ++y) {
      const GalaxySector a = sectorAt(galaxy(5u, 14), x, y);
      const GalaxySector b = sectorAt(galaxy(5u, 15), x, y);
      for (std::int32_t k = 0; k < a.count; ++k) ++uniform[static_cast<std::size_t>(a.systems[static_cast<std::size_t>(k)].type)];
      for (std::int32_t k = 0; k < b.count; ++k) ++weighted[static_cast<std::size_t>(b.systems[static_cast<std::size_t>(k)].type)];
    }
  }
  for (std::int32_t t = 0; t < kSolarSystemTypeCount; ++t) {
    EXPECT_GT(uniform[static_cast<std::size_t>(t)], 0) << t;
    if (picker.slots[t].weight == 0.0f) {
      EXPECT_EQ(weighted[static_cast<std::size_t>(t)], 0) << t;
    }
  }
  EXPECT_NE(uniform, weighted);
}

TEST(GalaxySector, OverridesSetTypeAndPresetsOfOneSystem) {
  GalaxyGeneration g = galaxy(31u);
  const GalaxySector plain = sectorAt(g, 0, 0);
  const TraitPresets presets = {{3, {29, 11, -1, -1, -1}}};
  // A type that is sure to differ from the drawn one, wrapping at kSolarSystemTypeCount.
  const std::int32_t other = (plain.systems[0].type + 1) % kSolarSystemTypeCount;
  struct Case {
    const char* name;
    std::int32_t type;
    std::int32_t expectedType;
  };
  const Case cases[] = {
      {"9999 keeps the drawn type", SolarSystemOverride::KeepType, plain.systems[0].type},
      {"a type replaces it", other, other},
      {"an unknown type addresses nothing", 55, plain.systems[0].type},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second override differs from the first only in its first field and must leave every
    // other system untouched, with no presets and its drawn type.
    g.overrides = {{0, 0, 0, c.type, presets}, {1, 0, 0, other, presets}};
    const GalaxySector sector = sectorAt(g, 0, 0);
    EXPECT_EQ(sector.systems[0].type, c.expectedType);
    EXPECT_EQ(sector.systems[0].traitPresets, presets);
    // An override changes only the type and the presets; the drawn seed and the name stay.
    EXPECT_EQ(sector.systems[0].seed, plain.systems[0].seed);
    EXPECT_EQ(sector.systems[0].name, plain.systems[0].name);
    for (std::int32_t k = 1; k < sector.count; ++k) {
      EXPECT_TRUE(sector.systems[static_cast<std::size_t>(k)].traitPresets.empty());
      EXPECT_EQ(sector.systems[static_cast<std::size_t>(k)].type, plain.systems[static_cast<std::size_t>(k)].type);
    }
  }
}

// Builds a type that holds only description ids and three ring rules, the remaining arguments
// being zero or empty.
SolarSystemType typeWith(std::vector<std::int32_t> descriptionIds, std::array<RingRule, 3> rings) {
  SolarSystemType type;
  filledEconomyTables().setSolarSystemType(type, 0, 0, {}, rings, 0, descriptionIds, {});
  return type;
}

TEST(SolarSystemDescription, PicksADescriptionAndRingCountsFromTheSeed) {
  // As the expectations show, each ring rule's first two numbers are the minimum and maximum
  // planet count: {2,4} gives 2 to 4, {0,3} gives 0 to 3 and {1,1} gives exactly 1.
  const SolarSystemType type = typeWith({0, 9}, {{{2, 4, 3, 4}, {0, 3, 3, 4}, {1, 1, 3, 4}}});
  SolarSystemRecord record;
  record.seed = 123456u;
  SolarSystemGenerator::describeSolarSystem(type, record, GalaxyGeneration::TextLookup(&OrvantaTest::englishLocaText, nullptr));

  // Replays the record's draws: first the index into the two description ids, then one draw per
  // ring with a span of max - min + 1.
  QuillRandom r(record.seed);
  const std::int32_t id = type.descriptionIds[r.nextUInt() % 2u];
  // A description id indexes descriptionTextIds, which yields the loca id passed to the text
  // lookup.
  const std::string text = OrvantaTest::englishLocaText(nullptr, filledEconomyTables().descriptionTextIds()[static_cast<std::size_t>(id)]);
  EXPECT_EQ(record.description, SolarSystemGenerator::InsertSystemName(text, record.name));
  EXPECT_EQ(record.description.find("%sys%"), std::string::npos);
  EXPECT_NE(record.description.find(record.name), std::string::npos);
  EXPECT_EQ(record.planetCounts[0], static_cast<std::int32_t>(r.nextUInt() % 3u) + 2);
  EXPECT_EQ(record.planetCounts[1], static_cast<std::int32_t>(r.nextUInt() % 4u));
  // A span of 1 still takes a draw, keeping the draws in order, and always yields 1.
  EXPECT_EQ(record.planetCounts[2], 1 + static_cast<std::int32_t>(r.nextUInt() % 1u));
}

// With no description ids the description keeps its old value and takes no draw; a ring with
// maximum 0 takes none either, so ring 1 gets the seed's very first draw.
TEST(SolarSystemDescription, NoDescriptionIdsAndEmptyRingsTakeNoDraw) {
  const SolarSystemType type = typeWith({}, {{{0, 0, 3, 4}, {3, 5, 3, 4}, {2, 0, 3, 4}}});
  SolarSystemRecord record;
  record.seed = 9u;
  record.description = "kept";
  record.planetCounts = {7, 7, 7};
  SolarSystemGenerator::describeSolarSystem(type, record, GalaxyGeneration::TextLookup(&OrvantaTest::englishLocaText, nullptr));
  QuillRandom r(record.seed);
  EXPECT_EQ(record.description, "kept");
  EXPECT_EQ(record.planetCounts[0], 0);
  EXPECT_EQ(record.planetCounts[1], static_cast<std::int32_t>(r.nextUInt() % 3u) + 3);
  EXPECT_EQ(record.planetCounts[2], 0) << "maximum 0 gives no planets, whatever the minimum";
}

// First checks that every description id of the filled tables maps to an English text, then that
// the described systems of a generated sector carry non-empty text with the marker replaced.
TEST(SolarSystemDescription, FilledTypesDescribeWithTheirOwnTexts) {
  const auto& tables = filledEconomyTables();
  std::vector<int> ids;
  for (const SolarSystemType& type : tables.solarSystemTypes()) {
    for (std::int32_t d : type.descriptionIds) ids.push_back(tables.descriptionTextIds()[static_cast<std::size_t>(d)]);
  }
  EXPECT_TRUE(OrvantaTest::idsWithoutEnglishText(ids).empty());
  const GalaxySector sector = sectorAt(galaxy(2024u), 1, 1);
  for (std::int32_t k = 0; k < sector.count; ++k) {
    const SolarSystemRecord& s = sector.systems[static_cast<std::size_t>(k)];
    // Types without description ids leave the description empty, so they are skipped.
    if (tables.solarSystemType(s.type).descriptionIds.empty()) continue;
    EXPECT_FALSE(s.description.empty());
    EXPECT_EQ(s.description.find("%sys%"), std::string::npos);
  }
}

// Replacement works left to right and resumes after the inserted name, so a name that contains the
// marker is not expanded again and an incomplete marker stays as it is.
TEST(SolarSystemDescription, SystemNameIsInsertedOncePerMarker) {
  struct Case {
    const char* text;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"Welcome to %sys%.", "Lapis", "Welcome to Lapis."},
      {"%sys%, %sys% and %sys%%sys%", "Jade", "Jade, Jade and JadeJade"},
      {"No marker here", "Jade", "No marker here"},
      {"%sys% is here", "", " is here"},
      // A name holding the marker must not be expanded again (it used to loop for ever).
      {"Hail %sys%!", "Odd%sys%Name", "Hail Odd%sys%Name!"},
      {"%sys%%sys%", "%sys%", "%sys%%sys%"},
      {"%sys", "X", "%sys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SolarSystemGenerator::InsertSystemName(c.text, c.name), c.expected);
  }
}

}  // namespace
