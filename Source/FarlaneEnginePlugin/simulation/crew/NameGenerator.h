#pragma once
// Builds names from ordered parts of word fragments, drawn from the generator's own random so
// that one seed always gives the same name.

#include "framework/QuillRandom.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

class NameGenerator {
public:
  struct Spacing {
    enum Enum : std::int32_t { Before = 0, After = 1, Both = 2, None = 3 };
  };

  struct NamePart {
    float probability = 1.0f;
    bool removeUsed = false;
    std::int32_t spacing = Spacing::None;
    std::vector<const char*> fragments;  // static texts
  };

  // Appends an empty part and returns its index.
  int addNamePart(std::int32_t spacing, float probability, bool removeUsed);
  void addFragments(int part, const char* const* words, std::size_t count);
  void clear() { mParts.clear(); }

  // A name from the current random state.
  std::string generate();
  // Re-seeds first; the form every caller uses.
  std::string generateFromSeed(std::uint32_t seed);

  int partCount() const { return static_cast<int>(mParts.size()); }
  const NamePart& part(int index) const { return mParts[index]; }
  Quill::QuillBase::QuillRandom& random() { return mRandom; }

private:
  std::vector<NamePart> mParts;
  Quill::QuillBase::QuillRandom mRandom;
};

}  // namespace Quill::FarlaneBase
