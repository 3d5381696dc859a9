#pragma once
// Where a solar system lies in the galaxy: its sector and its index within the sector.

#include "framework/NoneValue.h"

#include <cstdint>

namespace Quill::FarlaneBase {

struct SolarSystemCoordinate {
  static constexpr std::int32_t None = QuillBase::None;

  std::int32_t sectorX = None;
  std::int32_t sectorY = None;
  std::int32_t systemIndex = None;

  friend bool operator==(const SolarSystemCoordinate&, const SolarSystemCoordinate&) = default;
};

}  // namespace Quill::FarlaneBase
