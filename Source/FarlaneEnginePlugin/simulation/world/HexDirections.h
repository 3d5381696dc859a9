#pragma once
// The galaxy's hexagonal sector grid. Sectors are addressed by (x, y) with odd columns shifted by
// half a sector towards larger y; rings and distances are walked in cube coordinates (q, r, s with
// q + r + s = 0), into which sector coordinates convert one to one.

#include <array>
#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {

struct CubeCoordinate {
  std::int32_t q = 0;
  std::int32_t r = 0;
  std::int32_t s = 0;

  CubeCoordinate operator+(const CubeCoordinate& o) const { return {q + o.q, r + o.r, s + o.s}; }
  CubeCoordinate operator*(std::int32_t k) const { return {q * k, r * k, s * k}; }
  friend bool operator==(const CubeCoordinate&, const CubeCoordinate&) = default;
};

struct SectorCoordinate {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const SectorCoordinate&, const SectorCoordinate&) = default;
};

class HexDirections {
public:
  static constexpr int DirectionCount = 6;

  HexDirections();

  const CubeCoordinate& direction(int index) const { return mDirections[static_cast<std::size_t>(index)]; }

  // The positions at distance `radius` from the centre: start at centre + direction 4 x radius,
  // then walk `radius` steps along each direction in order. Radius 0 is the centre alone.
  void getRing(std::vector<CubeCoordinate>& result, const CubeCoordinate& centre, std::int32_t radius) const;

  static CubeCoordinate ToCube(const SectorCoordinate& sector);
  static SectorCoordinate ToSector(const CubeCoordinate& cube);
  // The six neighbours of a sector in the order the galaxy reveals them.
  static std::array<SectorCoordinate, DirectionCount> Neighbours(std::int32_t x, std::int32_t y);

private:
  std::array<CubeCoordinate, DirectionCount> mDirections;
};

}  // namespace Quill::FarlaneBase
