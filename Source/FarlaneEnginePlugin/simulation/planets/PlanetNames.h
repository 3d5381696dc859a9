#pragma once
// The fragments from which the planets of a system are named: single invented names, each used
// at most once per system. Their order is part of every generated system: changing an entry
// renames the planets that drew it.

#include <cstddef>

namespace Quill::FarlaneBase {

constexpr std::size_t kPlanetNameCount = 516;
extern const char* const kPlanetNames[kPlanetNameCount];

}  // namespace Quill::FarlaneBase
