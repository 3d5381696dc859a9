#include "presentation/LightGrid.h"

#include "presentation/LineStripMesh.h"

#include <algorithm>
#include <cmath>

namespace Quill::Farlane {

std::uint32_t lerpColour(std::uint32_t from, std::uint32_t to, float t) {
  return LineStripMesh::blendColour(from, to, std::clamp(t, 0.0f, 1.0f));
}

void LightGrid::setGeometry(float gridOriginX, float gridOriginZ, float cellWidth, float cellHeight,
                            std::int32_t columnCount, std::int32_t rowCount) {
  // Half a catalogue cell: a column's middle lands on a whole sample index.
  originX = gridOriginX - 1.25f;
  originZ = gridOriginZ;
  width = std::fabs(static_cast<float>(columnCount - 1) * cellWidth);
  height = std::fabs(static_cast<float>(rowCount - 1) * cellHeight);
  columns = rowCount > 0 ? columnCount : 0;
  rows = rowCount;
  columnBlend = Blend::Smooth;
  rowBlend = Blend::Ceil;
}

void LightGrid::set(std::int32_t column, std::int32_t row, std::uint32_t colour) {
  const std::int32_t index = column * RowStride + row;
  if (column >= 0 && row >= 0 && row < RowStride && index < Capacity) colours[static_cast<std::size_t>(index)] = colour;
}

namespace {

// The storage index of a cell, or -1 beyond the storage.
std::int32_t storageIndex(std::int32_t column, std::int32_t row) {
  const std::int32_t index = column * LightGrid::RowStride + row;
  return column >= 0 && row >= 0 && row < LightGrid::RowStride && index < LightGrid::Capacity ? index : -1;
}

}  // namespace

std::uint32_t LightGrid::get(std::int32_t column, std::int32_t row) const {
  const std::int32_t index = storageIndex(column, row);
  return index >= 0 ? colours[static_cast<std::size_t>(index)] : 0u;
}

namespace {

// The cell coordinate along one axis, clamped into the grid; 0 without extent.
float cellCoordinate(float origin, float p, float extent, std::int32_t count) {
  if (count <= 1 || extent == 0.0f) return 0.0f;
  const float f = (origin - p) / extent * static_cast<float>(count - 1);
  // Written so that a position that is no number lands in the first cell, as clamp would not.
  if (!(f >= 0.0f)) return 0.0f;
  return std::min(f, static_cast<float>(count - 1));
}

// f is a cell coordinate, never below 0: its fraction is exactly what fmod(f, 1) gives.
float blendFactor(float f, std::int32_t mode) {
  const float t = std::fabs(f - std::floor(f));
  switch (mode) {
    case LightGrid::Blend::Smooth: return (3.0f - 2.0f * t) * t * t;
    case LightGrid::Blend::Ceil: return std::ceil(t);
    case LightGrid::Blend::Floor: return std::floor(t);
    default: return t;
  }
}

}  // namespace

namespace {

// Where a sample at (x, z) falls: the cell coordinates and the neighbouring cells it blends.
struct Place {
  float fx, fz;
  std::int32_t ix, iz, ix1, iz1;
};

Place placeOf(const LightGrid& grid, float x, float z) {
  Place p;
  p.fx = cellCoordinate(grid.originX, x, grid.width, grid.columns);
  p.fz = cellCoordinate(grid.originZ, z, grid.height, grid.rows);
  p.ix = static_cast<std::int32_t>(std::floor(p.fx));
  p.iz = static_cast<std::int32_t>(std::floor(p.fz));
  p.ix1 = p.ix + 1 < grid.columns ? p.ix + 1 : p.ix;
  p.iz1 = p.iz + 1 < grid.rows ? p.iz + 1 : p.iz;
  return p;
}

}  // namespace

LightGrid::Footprint LightGrid::footprint(float x, float z) const {
  if (columns <= 0 || rows <= 0) return Footprint{{0, 0, 0, 0}};
  const Place p = placeOf(*this, x, z);
  return Footprint{{storageIndex(p.ix, p.iz), storageIndex(p.ix1, p.iz), storageIndex(p.ix, p.iz1),
                    storageIndex(p.ix1, p.iz1)}};
}

std::array<std::uint32_t, 4> LightGrid::read(const Footprint& footprint) const {
  std::array<std::uint32_t, 4> found{};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::int32_t index = footprint.cells[k];
    found[k] = index >= 0 ? colours[static_cast<std::size_t>(index)] : 0u;
  }
  return found;
}

std::uint32_t LightGrid::sample(float x, float z) const {
  if (columns <= 0 || rows <= 0) return colours[0];
  const Place p = placeOf(*this, x, z);
  const float tx = blendFactor(p.fx, columnBlend);
  const float tz = blendFactor(p.fz, rowBlend);
  // A weight of 0 or 1 gives one end exactly, so that end alone is read (the rows' weight is
  // always one of them).
  const auto row = [&](std::int32_t r) {
    if (tx == 0.0f) return get(p.ix, r);
    if (tx == 1.0f) return get(p.ix1, r);
    return lerpColour(get(p.ix, r), get(p.ix1, r), tx);
  };
  if (tz == 0.0f) return row(p.iz);
  if (tz == 1.0f) return row(p.iz1);
  return lerpColour(row(p.iz), row(p.iz1), tz);
}

}  // namespace Quill::Farlane
