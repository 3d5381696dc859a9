/*
 * Builds a name by walking the parts in order. Each part draws a float against its probability,
 * then picks a fragment by modulo and adds spaces as its spacing asks. Parts marked removeUsed
 * erase the chosen fragment. Because of that, later calls from the same generator draw from
 * shorter lists, even after re-seeding with the same seed.
 */
#include "simulation/crew/NameGenerator.h"

namespace Quill::FarlaneBase {

int NameGenerator::addNamePart(std::int32_t spacing, float probability, bool removeUsed) {
  NamePart part;
  part.spacing = spacing;
  part.probability = probability;
  part.removeUsed = removeUsed;
  mParts.push_back(std::move(part));
  return static_cast<int>(mParts.size()) - 1;
}

void NameGenerator::addFragments(int part, const char* const* words, std::size_t count) {
  // An out-of-range part index is ignored silently.
  if (part < 0 || part >= partCount()) return;
  mParts[part].fragments.insert(mParts[part].fragments.end(), words, words + count);
}

std::string NameGenerator::generate() {
  std::string name;
  for (NamePart& part : mParts) {
    const double draw = mRandom.nextFloat();
    // A failed draw takes no fragment number, so later parts see the same stream either way.
    if (!(draw < static_cast<double>(part.probability)) || part.fragments.empty()) continue;
    if (part.spacing == Spacing::Before || part.spacing == Spacing::Both) name += ' ';
    // The drawn integer is reduced modulo the fragment count; an empty list was already skipped
    // above.
    const std::size_t index = mRandom.nextUInt() % part.fragments.size();
    name += part.fragments[index];
    // The erase changes the part itself, not just this one name.
    if (part.removeUsed) part.fragments.erase(part.fragments.begin() + static_cast<std::ptrdiff_t>(index));
    if (part.spacing == Spacing::After || part.spacing == Spacing::Both) name += ' ';
  }
  return name;
}

std::string NameGenerator::generateFromSeed(std::uint32_t seed) {
  // Re-seeding resets only the random stream, not fragments erased by earlier calls.
  mRandom.seed(seed);
  return generate();
}

}  // namespace Quill::FarlaneBase
