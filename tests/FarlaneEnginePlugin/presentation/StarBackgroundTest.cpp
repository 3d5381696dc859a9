// The star sky: one buffer per seed, nebulae one to a cell, and its draw from the sky pass.

#include "SpaceSceneFixture.h"

#include "presentation/StarBackground.h"

#include <cstring>

namespace SpaceSceneTest {
namespace {

class StarBackgroundTest : public SpaceSceneFixture {
protected:
  // Copies the vertices out of the sky's mesh buffer.
  static std::vector<VisMBSimpleVertex_t> vertices(const StarBackground& sky) {
    return sky.meshBuffer()->GetVertices();
  }
  static bool sameBytes(const std::vector<VisMBSimpleVertex_t>& a, const std::vector<VisMBSimpleVertex_t>& b) {
    // Compares the sizes first, so memcmp never reads past the end of the shorter vector.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
  }
  // Renders one frame and keeps only the draws tagged with the sky's marker, so other scene draws
  // are ignored.
  std::vector<VisMeshDraw> skyDraws() {
    Vision::Renderer2D.RenderFrame();
    std::vector<VisMeshDraw> found;
    for (const VisMeshDraw& draw : Vision::MeshDrawing.GetLastFrameDraws())
      if (draw.marker == StarBackground::Marker) found.push_back(draw);
    return found;
  }
};

TEST_F(StarBackgroundTest, TheSameSeedGivesTheSameBytesAndAnotherSeedOtherStars) {
  StarBackground a(&states), b(&states);
  a.generate(77u, 3000, 20, 3, 0xFF336699u, 0xFF996633u);
  b.generate(77u, 3000, 20, 3, 0xFF336699u, 0xFF996633u);
  EXPECT_TRUE(sameBytes(vertices(a), vertices(b)));
  // 3000 stars, 20 clusters and 3 nebulae make 3023 sprites. Each sprite has two triangles and six
  // vertices of its own.
  EXPECT_EQ(a.primitiveCount(), 2 * 3023);
  EXPECT_EQ(a.meshBuffer()->GetVertexCount(), 6 * 3023);
  b.generate(78u, 3000, 20, 3, 0xFF336699u, 0xFF996633u);
  EXPECT_FALSE(sameBytes(vertices(a), vertices(b)));
  // Changing only the second palette colour is enough to change the bytes.
  b.generate(77u, 3000, 20, 3, 0xFF336699u, 0xFF000000u);
  EXPECT_FALSE(sameBytes(vertices(a), vertices(b))) << "the cluster colours come from the palette pixels";
}

TEST_F(StarBackgroundTest, SpritesLieOnTheUnitSphereWithTheirColours) {
  StarBackground sky(&states);
  sky.generate(5u, 10, 4, 2, 0xFF20A0FFu, 0xFF20A0FFu);
  const auto v = vertices(sky);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const float r2 = v[i].pos[0] * v[i].pos[0] + v[i].pos[1] * v[i].pos[1] + v[i].pos[2] * v[i].pos[2];
    EXPECT_GT(r2, 0.99f) << i;
    EXPECT_LT(r2, 1.41f) << i;  // corners of a cluster of half side 0.45
  }
  // Stars are grey 200..255; clusters are the palette colour times 0.5..1, alpha kept.
  for (std::size_t s = 0; s < 10; ++s) {
    // v[s * 6] is the first vertex of sprite s. Sprites 0 to 9 are the stars and must be grey,
    // with red equal to blue.
    const std::uint32_t c = v[s * 6].color;
    EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);
    EXPECT_GE(c & 0xFF, 200u);
  }
  for (std::size_t s = 10; s < 14; ++s) {
    // With the palette 0xFF20A0FF, the alpha stays 0xFF and blue 0xFF scaled by 0.5 to 1 gives
    // 0x7F to 0xFF. Red 0x20 scaled by at most 1 stays at or below 0x20.
    const std::uint32_t c = v[s * 6].color;
    EXPECT_EQ(c >> 24, 0xFFu);
    EXPECT_LE(c & 0xFF, 0xFFu);
    EXPECT_GE(c & 0xFF, 0x7Fu);
    EXPECT_LE((c >> 16) & 0xFF, 0x20u);
  }
}

TEST_F(StarBackgroundTest, NebulaeTakeOneCellEachAndNeverMoreThanThereAreCells) {
  StarBackground sky(&states);
  // Every cell filled: the generator only finishes when each nebula found a free cell.
  sky.generate(3u, 0, 0, StarBackground::NebulaCells, 0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(sky.primitiveCount(), 2 * StarBackground::NebulaCells);
  // Asking for 500 nebulae still yields only NebulaCells of them, two triangles each.
  sky.generate(3u, 0, 0, 500, 0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(sky.primitiveCount(), 2 * StarBackground::NebulaCells);
}

TEST_F(StarBackgroundTest, TheSkyIsDrawnBehindTheSceneExceptInTheGalaxyView) {
  StarBackground sky(&states);
  EXPECT_TRUE(skyDraws().empty()) << "nothing before a generation";
  sky.generate(9u, 100, 20, 3, 0xFFFFFFFFu, 0xFFFFFFFFu);
  VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  context->SetClipPlanes(10.0f, 30000.0f);
  context->GetCamera()->Set(hkvVec3(5.0f, 6.0f, 7.0f), hkvVec3(0.0f, 1.0f, 0.0f), hkvVec3(0.0f, 0.0f, 1.0f), 45.0f);

  const auto draws = skyDraws();
  ASSERT_EQ(draws.size(), 1u);
  const VisMeshDraw& draw = draws[0];
  EXPECT_EQ(draw.hookPass, static_cast<unsigned int>(VRH_SKY));
  EXPECT_FLOAT_EQ(draw.depthNear, StarBackground::DepthRangeNear);
  EXPECT_FLOAT_EQ(draw.depthFar, 1.0f);
  EXPECT_FLOAT_EQ(draw.matrix.m[0][0], 15005.0f);
  // The matrix's translation column carries the camera's y position of 6, so the sky is drawn
  // around the camera.
  EXPECT_FLOAT_EQ(draw.matrix.m[1][3], 6.0f);
  // 100 stars, 20 clusters and 3 nebulae make 123 sprites.
  EXPECT_EQ(draw.primitiveCount, 2 * 123);
  EXPECT_EQ(draw.buffer, sky.meshBuffer());
  EXPECT_NE(draw.pass, nullptr) << "drawn with the StarBackground effect";
  EXPECT_EQ(draw.texture, StarBackground::TexturePath);
  float depthNear = -1.0f, depthFar = -1.0f;
  Vision::MeshDrawing.GetDepthRange(depthNear, depthFar);
  // After the sky draw, the depth range is set back so that it starts at 0 again.
  EXPECT_FLOAT_EQ(depthNear, 0.0f) << "the depth range is given back";

  // The galaxy view suppresses the draw. Returning to the ship view draws the existing buffer
  // again.
  enter({GameState::GalaxyTravelViewe});
  EXPECT_TRUE(skyDraws().empty());
  enter({GameState::ShipView});
  EXPECT_EQ(skyDraws().size(), 1u) << "drawn again without a new generation";
}

}  // namespace
}  // namespace SpaceSceneTest
