/*
 * Keeps the six cube step vectors, walks rings by stepping from one corner along each vector in
 * turn, and converts between offset sector coordinates and cube coordinates by column parity.
 */
#include "simulation/world/HexDirections.h"

namespace Quill::FarlaneBase {

HexDirections::HexDirections()
    : mDirections{{{1, -1, 0}, {1, 0, -1}, {0, 1, -1}, {-1, 1, 0}, {-1, 0, 1}, {0, -1, 1}}} {}

void HexDirections::getRing(std::vector<CubeCoordinate>& result, const CubeCoordinate& centre,
                            std::int32_t radius) const {
  if (radius <= 0) {
    result.push_back(centre);
    return;
  }
  // Direction 4 is (-1, 0, 1), so radius 2 around the origin starts at (-2, 0, 2); six sides of
  // `radius` steps give 6 x radius positions and end back at the start, which is not pushed twice.
  CubeCoordinate position = centre + direction(4) * radius;
  for (const CubeCoordinate& step : mDirections) {
    for (std::int32_t i = 0; i < radius; ++i) {
      result.push_back(position);
      position = position + step;
    }
  }
}

// x & 1 is the column's parity for negative columns too, and x - parity is even, so the halving
// is exact in both directions.
CubeCoordinate HexDirections::ToCube(const SectorCoordinate& sector) {
  const std::int32_t q = sector.x;
  // Example: sector (3, 5) has parity 1, so r = 5 - (3 - 1) / 2 = 4 and the cube is (3, 4, -7);
  // ToSector gives back y = 4 + 1 = 5.
  const std::int32_t r = sector.y - (sector.x - (sector.x & 1)) / 2;
  return {q, r, -q - r};
}

SectorCoordinate HexDirections::ToSector(const CubeCoordinate& cube) {
  return {cube.q, cube.r + (cube.q - (cube.q & 1)) / 2};
}

std::array<SectorCoordinate, HexDirections::DirectionCount> HexDirections::Neighbours(std::int32_t x, std::int32_t y) {
  if ((x & 1) == 0) return {{{x + 1, y}, {x + 1, y - 1}, {x, y - 1}, {x - 1, y - 1}, {x - 1, y}, {x, y + 1}}};
  return {{{x + 1, y + 1}, {x + 1, y}, {x, y - 1}, {x - 1, y}, {x - 1, y + 1}, {x, y + 1}}};
}

}  // namespace Quill::FarlaneBase
