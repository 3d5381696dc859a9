#pragma once
// A grid of colours over the ship's cells, sampled with blending between neighbouring cells, so
// that figures standing in a room take on the room's current light.

#include <array>
#include <cstdint>

namespace Quill::Farlane {

// Each byte from x (1 - t) + to x t, truncated; t clamped to 0..1.
std::uint32_t lerpColour(std::uint32_t from, std::uint32_t to, float t);

struct LightGrid {
  static constexpr int RowStride = 25;
  static constexpr int Capacity = 1250;
  struct Blend {
    enum Enum : std::int32_t { Linear = 0, Smooth = 1, Ceil = 2, Floor = 3 };
  };

  // Colour of column c, row r at c x RowStride + r.
  std::array<std::uint32_t, Capacity> colours{};
  std::int32_t columns = 50;
  std::int32_t rows = 25;
  float width = 10.0f;
  float height = 10.0f;
  float originX = 0.0f;
  float originZ = 0.0f;
  std::int32_t columnBlend = Blend::Linear;
  std::int32_t rowBlend = Blend::Linear;

  // The geometry of a ship grid: its origin (x of column 0, z of row 0), signed cell sizes and
  // counts. Columns blend smoothly; rows switch at the row line.
  void setGeometry(float gridOriginX, float gridOriginZ, float cellWidth, float cellHeight, std::int32_t columnCount,
                   std::int32_t rowCount);
  void fill(std::uint32_t colour) { colours.fill(colour); }
  // Cells beyond the storage are ignored.
  void set(std::int32_t column, std::int32_t row, std::uint32_t colour);
  std::uint32_t get(std::int32_t column, std::int32_t row) const;
  // The blended colour at (x, z) in the ship model's space; points beyond the grid take its edge.
  // A grid of one column (or one row) has no width (height) to blend over: it samples that column (row).
  std::uint32_t sample(float x, float z) const;

  // The storage indices of the cells a sample at a place may read (-1 for one beyond the storage,
  // which reads as 0): while those cells and the geometry stay as they are, so does the sample.
  struct Footprint {
    std::array<std::int32_t, 4> cells{};
  };
  Footprint footprint(float x, float z) const;
  std::array<std::uint32_t, 4> read(const Footprint& footprint) const;
};

}  // namespace Quill::Farlane
