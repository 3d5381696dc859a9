#pragma once
// The six fixed name generators (human male and female, alien, pirate male and female, solar
// system) and their word tables. A name is drawn by index from a seed, so the tables must keep
// their sizes and order: changing an entry renames every character saved with that draw.

#include "simulation/crew/NameGenerator.h"

#include <cstddef>

namespace Quill::FarlaneBase {

namespace CharacterNameTables {
extern const char* const MaleFirstNames[150];
extern const char* const FemaleFirstNames[111];
extern const char* const FamilyNamePrefixes[4];
extern const char* const FamilyNames[241];
extern const char* const AlienNames[252];
extern const char* const PirateMaleNames[54];
extern const char* const PirateFemaleNames[52];
extern const char* const PirateEpithets[135];
extern const char* const SystemNames[99];
extern const char* const SystemSuffixes[37];
}  // namespace CharacterNameTables

class CharacterNameGenerator {
public:
  enum Kind : int { HumanMale = 0, HumanFemale, Alien, PirateMale, PirateFemale, SolarSystem, KindCount };

  // The shared generator of a kind, built on first use. Drawing changes its random state only,
  // which every caller resets through the seed; main thread (or the generation thread while the
  // main thread draws no names).
  static NameGenerator& Get(Kind kind);
  static std::string FromSeed(Kind kind, std::uint32_t seed) { return Get(kind).generateFromSeed(seed); }
  // Empties and rebuilds all six and the applicant background tables, each random seeded 42
  // again; called once when the game manager is constructed. A second run gives the same content.
  static void fillTables();
};

}  // namespace Quill::FarlaneBase
