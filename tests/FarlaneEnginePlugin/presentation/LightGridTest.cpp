// Light grids: geometry from the ship grid and samples per blend mode.
#include "presentation/LightGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Quill::Farlane::lerpColour;
using Quill::Farlane::LightGrid;

namespace {

// Three columns, two rows of the catalogue's cell size (-2.5 x -4): column c's middle at
// x = -1.25 - 2.5c... relative to the origin, rows at z = 0 and -4.
LightGrid grid(int columns = 3, int rows = 2) {
  LightGrid g;
  g.setGeometry(0.0f, 0.0f, -2.5f, -4.0f, columns, rows);
  g.fill(0);
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r)
      g.set(c, r, 0xFF000000u | static_cast<std::uint32_t>(c * 100) << 8 | static_cast<std::uint32_t>(r * 200));
  return g;
}

}  // namespace

TEST(LightGrid, SamplesBlendColumnsSmoothlyAndRowsStepwise) {
  LightGrid g = grid();
  EXPECT_EQ(g.columnBlend, LightGrid::Blend::Smooth);
  EXPECT_EQ(g.rowBlend, LightGrid::Blend::Ceil);
  EXPECT_FLOAT_EQ(g.originX, -1.25f);
  EXPECT_FLOAT_EQ(g.width, 5.0f);
  // A column's middle samples that column; a row's stored z samples that row.
  EXPECT_EQ(g.sample(-1.25f - 2.5f, 0.0f), g.get(1, 0));
  EXPECT_EQ(g.sample(-1.25f, -4.0f), g.get(0, 1));
  // A quarter of the way to the next column: smoothstep(0.25) = 0.15625.
  EXPECT_EQ(g.sample(-1.25f - 0.625f, 0.0f), lerpColour(g.get(0, 0), g.get(1, 0), 0.15625f));
  // The row blend jumps to the next row as soon as z leaves the row's line.
  EXPECT_EQ(g.sample(-1.25f, -0.1f), g.get(0, 1));
  // Beyond the grid: the edge.
  EXPECT_EQ(g.sample(+50.0f, +50.0f), g.get(0, 0));
  EXPECT_EQ(g.sample(-50.0f, -50.0f), g.get(2, 1));
  EXPECT_EQ(g.sample(-3.0e38f, -3.0e38f), g.get(2, 1));
  EXPECT_EQ(g.sample(std::nanf(""), std::nanf("")), g.get(0, 0)) << "no number samples the first cell";
}

TEST(LightGrid, EveryBlendModeShapesTheStepBetweenColumns) {
  LightGrid g = grid();
  g.rowBlend = LightGrid::Blend::Floor;
  const float x = -1.25f - 2.5f * 0.4f;  // 0.4 of the way from column 0 to 1
  struct Case {
    int mode;
    float t;
  } cases[] = {{LightGrid::Blend::Linear, 0.4f},
               {LightGrid::Blend::Smooth, (3 - 0.8f) * 0.16f},
               {LightGrid::Blend::Ceil, 1.0f},
               {LightGrid::Blend::Floor, 0.0f}};
  for (const Case& c : cases) {
    g.columnBlend = c.mode;
    EXPECT_EQ(g.sample(x, -1.0f), lerpColour(g.get(0, 0), g.get(1, 0), c.t)) << "mode " << c.mode;
  }
}

TEST(LightGrid, AGridOfOneColumnOrRowSamplesThatColumnOrRow) {
  LightGrid column = grid(1, 2);
  EXPECT_FLOAT_EQ(column.width, 0.0f);
  EXPECT_EQ(column.sample(-7.0f, -4.0f), column.get(0, 1));
  LightGrid row = grid(3, 1);
  EXPECT_EQ(row.sample(-1.25f - 5.0f, -9.0f), row.get(2, 0));
}

TEST(LightGrid, EverySampleIsTheFullBlendOfItsFourCellsBitForBit) {
  // The figures' light is read every frame they move: the sample takes shortcuts where a weight is
  // 0 or 1, and must give what blending all four cells gives, on every mode and position.
  LightGrid g = grid(4, 3);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) g.set(c, r, 0x10203040u * static_cast<std::uint32_t>(c + 1) + 0x0B0A0907u * static_cast<std::uint32_t>(r + 3));
  const auto full = [&g](float x, float z) {
    const auto coordinate = [](float origin, float p, float extent, int count) {
      if (count <= 1 || extent == 0.0f) return 0.0f;
      const float f = (origin - p) / extent * static_cast<float>(count - 1);
      return !(f >= 0.0f) ? 0.0f : std::min(f, static_cast<float>(count - 1));
    };
    const auto weight = [](float f, int mode) {
      const float t = std::fabs(std::fmod(f, 1.0f));
      switch (mode) {
        case LightGrid::Blend::Smooth: return (3.0f - 2.0f * t) * t * t;
        case LightGrid::Blend::Ceil: return std::ceil(t);
        case LightGrid::Blend::Floor: return std::floor(t);
        default: return t;
      }
    };
    const float fx = coordinate(g.originX, x, g.width, g.columns), fz = coordinate(g.originZ, z, g.height, g.rows);
    const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    const int ix1 = ix + 1 < g.columns ? ix + 1 : ix, iz1 = iz + 1 < g.rows ? iz + 1 : iz;
    const float tx = weight(fx, g.columnBlend), tz = weight(fz, g.rowBlend);
    return lerpColour(lerpColour(g.get(ix, iz), g.get(ix1, iz), tx), lerpColour(g.get(ix, iz1), g.get(ix1, iz1), tx), tz);
  };
  const int modes[] = {LightGrid::Blend::Smooth, LightGrid::Blend::Ceil, LightGrid::Blend::Floor, LightGrid::Blend::Linear};
  for (const int columnMode : modes)
    for (const int rowMode : modes) {
      g.columnBlend = columnMode;
      g.rowBlend = rowMode;
      for (float x = 2.0f; x > -12.0f; x -= 0.0625f)
        for (float z = 1.0f; z > -10.0f; z -= 0.25f)
          ASSERT_EQ(g.sample(x, z), full(x, z)) << "modes " << columnMode << "/" << rowMode << " at " << x << ", " << z;
    }
}

TEST(LightGrid, ASampleDependsOnlyOnTheCellsOfItsFootprint) {
  // A standing figure keeps its light through a refill that leaves its footprint's cells as they
  // were: no cell outside the footprint may change the sample.
  LightGrid wide = grid(4, 3);
  wide.setGeometry(0.0f, 0.0f, -2.5f, -4.0f, 52, 3);  // columns beyond the storage read as 0
  const LightGrid grids[] = {grid(4, 3), grid(1, 2), grid(3, 1), wide};
  const float nan = std::nanf("");
  for (const LightGrid& g : grids)
    for (float x : {2.0f, -1.25f, -1.9f, -3.75f, -6.0f, -9.99f, -130.0f, -200.0f, nan})
      for (float z : {1.0f, 0.0f, -0.1f, -3.0f, -4.0f, -7.5f, -50.0f, nan}) {
        const LightGrid::Footprint f = g.footprint(x, z);
        LightGrid other = g;
        for (std::size_t i = 0; i < other.colours.size(); ++i)
          if (std::find(f.cells.begin(), f.cells.end(), static_cast<std::int32_t>(i)) == f.cells.end())
            other.colours[i] ^= 0x55AA55AAu;
        EXPECT_EQ(other.sample(x, z), g.sample(x, z)) << g.columns << "x" << g.rows << " at " << x << ", " << z;
        EXPECT_EQ(other.read(f), g.read(f));
      }
}
