#pragma once
// The short background of a job applicant: one bullet line per background category, each a
// localised sentence drawn from one seed, so an applicant rebuilt from its seed reads the same.

#include "simulation/crew/CrewTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

class ApplicantBackground {
public:
  // Categories, each an ordered list of sentence lists of text ids.
  using SentenceList = std::vector<std::int32_t>;
  using Category = std::vector<SentenceList>;

  // Empties and rebuilds the built-in tables (three categories of 29-sentence lists) and seeds
  // the shared random with 42, as at load.
  static void BuildTables();
  static const std::vector<Category>& Tables();

  // The text ids of one background, one per category: re-seeds the shared random first.
  static std::vector<std::int32_t> drawTextIds(std::uint32_t seed);
  // "- <sentence>\n" per category; empty with no categories.
  static std::string generateFromSeed(std::uint32_t seed, const TextLookup& texts);
  static std::string generate(const TextLookup& texts);
};

}  // namespace Quill::FarlaneBase
