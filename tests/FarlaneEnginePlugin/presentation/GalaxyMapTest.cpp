// The galaxy map: palette and noise from the game seed, hexagons and star clouds by research
// state, and picking a solar system by its sprite on the screen.

#include "SpaceSceneFixture.h"

#include "presentation/GalaxyMap.h"

#include "host/InputManager.h"

#include "simulation/world/GalaxyCache.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/ResearchProject.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace SpaceSceneTest {
namespace {

using Quill::FarlaneBase::GalaxySector;
using Quill::FarlaneBase::ResearchState;

// Fixture for galaxy map tests. It brings video up for each test, because the map builds entities
// and mesh objects, and it finds a researched sector to work on.
class GalaxyMapTest : public SpaceSceneFixture {
protected:
  void SetUp() override {
    SpaceSceneFixture::SetUp();
    // Remembers whether video was already up, so TearDown only shuts down a video system that this
    // SetUp started.
    videoWasUp = Vision::Video.IsInitialized();
    Vision::Video.Init();
  }
  void TearDown() override {
    // A video system that was up before the test stays up for whatever runs next.
    if (!videoWasUp) Vision::Video.DeInit();
    SpaceSceneFixture::TearDown();
  }
  // Returns the first cache sector that is Researched and holds at least one system. The range
  // loop only gives const references, so the sector is fetched again through find to get a mutable
  // reference that tests can change in the world. Throws when no sector qualifies.
  GalaxySector& researchedSector() {
    for (const GalaxySector& sector : world->mGalaxyCache)
      if (sector.state == ResearchState::Researched && sector.count > 0)
        return *world->mGalaxyCache.find(sector.x, sector.y);
    throw std::runtime_error("no researched sector");
  }
  bool videoWasUp = false;
};

// Two maps built from the same world must give the same palette and the same first noise
// permutation. After the seed changes, a third map must differ in both.
TEST_F(GalaxyMapTest, PaletteAndNoiseFollowTheGameSeed) {
  GalaxyMap a(scene()), b(scene());
  a.generate();
  b.generate();
  EXPECT_EQ(a.palette(), b.palette());
  EXPECT_EQ(std::memcmp(a.firstNoise().mPermutation, b.firstNoise().mPermutation, sizeof a.firstNoise().mPermutation), 0);
  // Palette entries are pixels of the shipped palette: not all alike.
  EXPECT_GT(std::count(a.palette().begin(), a.palette().end(), a.palette()[0]), 0);
  // Entry 0 counts itself, so the first count is at least one. A count below PaletteSize proves at
  // least one entry differs from entry 0.
  EXPECT_LT(std::count(a.palette().begin(), a.palette().end(), a.palette()[0]), GalaxyMap::PaletteSize);

  // A one-step change of the game seed is enough to change both palette and noise.
  world->mGameSeed += 1;
  GalaxyMap c(scene());
  c.generate();
  EXPECT_NE(c.palette(), a.palette());
  EXPECT_NE(std::memcmp(c.firstNoise().mPermutation, a.firstNoise().mPermutation, sizeof a.firstNoise().mPermutation), 0);
}

TEST_F(GalaxyMapTest, ADiscoveredSectorGetsItsHexagonAndItsStarsOnceResearched) {
  GalaxySector& sector = researchedSector();
  // Demoted before generate, so the map must build this sector's grid cell but no sector view.
  sector.state = ResearchState::Discovered;
  GalaxyMap map(scene());
  map.generate();
  const auto cellOf = [&](const GalaxyGridCell& c) { return c.sectorX == sector.x && c.sectorY == sector.y; };
  const auto viewOf = [&](const GalaxySectorView& v) { return v.sectorX == sector.x && v.sectorY == sector.y; };
  ASSERT_EQ(std::count_if(map.cells().begin(), map.cells().end(), cellOf), 1);
  EXPECT_EQ(std::count_if(map.views().begin(), map.views().end(), viewOf), 0);
  const std::size_t cells = map.cells().size();
  // Kept so the test can check after research that the same entity survives rather than a rebuilt
  // one.
  const VisBaseEntity_cl* hexagon = std::find_if(map.cells().begin(), map.cells().end(), cellOf)->entity;
  ASSERT_NE(hexagon, nullptr);
  EXPECT_STREQ(hexagon->GetModelFile(), GalaxyMap::GridModel);

  // The world's state is raised first, because the map reacts to the finished-research signal, not
  // to the state change itself.
  sector.state = ResearchState::Researched;
  Quill::FarlaneBase::ResearchProject research;
  research.type = 1;
  // The game manager connects the research callback.
  map.mResearchCallback.connect(world->mResearchFinishedSignal);
  world->mResearchFinishedSignal.emit(&research);
  EXPECT_EQ(map.cells().size(), cells) << "the hexagon is kept, not rebuilt";
  // Same entity pointer as before, so the research handler adds the view without touching the
  // cell.
  EXPECT_EQ(std::find_if(map.cells().begin(), map.cells().end(), cellOf)->entity, hexagon);
  const auto view = std::find_if(map.views().begin(), map.views().end(), viewOf);
  ASSERT_NE(view, map.views().end());
  EXPECT_EQ(view->systemCount, sector.count);
  EXPECT_GE(view->cloudPrimitives, 2 * 1010);
  EXPECT_LE(view->cloudPrimitives, 2 * 1515);
  EXPECT_EQ(view->cloudObject->GetVisibleBitmask(), GalaxyMap::GalaxyViewMask);
  EXPECT_EQ(view->systemsObject->GetVisibleBitmask(), GalaxyMap::GalaxyViewMask);
  EXPECT_NE(view->cloudObject->GetTechnique(), nullptr);

  // The same sector always gets the same cloud.
  GalaxyMap again(scene());
  // A second map from the unchanged world must give byte-identical cloud vertices for the sector,
  // so the cloud depends only on the sector and seed.
  again.generate();
  const auto twin = std::find_if(again.views().begin(), again.views().end(), viewOf);
  ASSERT_NE(twin, again.views().end());
  const auto& v1 = view->cloudBuffer->GetVertices();
  const auto& v2 = twin->cloudBuffer->GetVertices();
  ASSERT_EQ(v1.size(), v2.size());
  EXPECT_EQ(std::memcmp(v1.data(), v2.data(), v1.size() * sizeof v1[0]), 0);
}

TEST_F(GalaxyMapTest, AClickSelectsTheSystemUnderItOnlyWithin50PixelsInTheGalaxyView) {
  GalaxySector& sector = researchedSector();
  GalaxyMap map(scene());
  map.generate();
  const GalaxySectorView* view = nullptr;
  for (const GalaxySectorView& v : map.views())
    if (v.sectorX == sector.x && v.sectorY == sector.y) view = &v;
  ASSERT_NE(view, nullptr);
  // The camera sits 5 units above the sector's first system, looking down -z, so the system
  // projects inside the view.
  const hkvVec3 target = view->systemPositions[0];
  VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  context->GetCamera()->Set(hkvVec3(target.x, target.y, target.z + 5.0f), hkvVec3(0.0f, 0.0f, -1.0f),
                            hkvVec3(0.0f, 1.0f, 0.0f), 45.0f);
  float sx = 0.0f, sy = 0.0f;
  // Screen position of the system; every click below is placed relative to it.
  ASSERT_TRUE(Vision::Project2D(target, sx, sy));

  // Records how many selections arrived and the arguments of the last one.
  struct Selection {
    int count = 0;
    std::int32_t x = 0, y = 0, index = -1;
    const Quill::FarlaneBase::SolarSystemRecord* record = nullptr;
    void on(std::int32_t sx, std::int32_t sy, std::int32_t i, const Quill::FarlaneBase::SolarSystemRecord* r) {
      ++count, x = sx, y = sy, index = i, record = r;
    }
  } selection;
  Quill::QuillBase::Callback<void (*)(std::int32_t, std::int32_t, std::int32_t,
                                      const Quill::FarlaneBase::SolarSystemRecord*)>
      listener;
  // The member function is bound to this instance first, then connected to the map's selection
  // signal.
  listener.bind<&Selection::on>(&selection);
  listener.connect(map.mSystemSelectedSignal);

  InputEvent click;
  click.x = sx + 3.0f;
  click.y = sy;
  // A click 3 pixels off, made before the galaxy travel view is entered, must select nothing.
  clicks.emit(&click);
  EXPECT_EQ(selection.count, 0) << "only in the galaxy travel view";
  enter({GameState::GalaxyTravelViewe});
  // 51 pixels lies just past the 50-pixel limit.
  click.x = sx + 51.0f;
  clicks.emit(&click);
  EXPECT_EQ(selection.count, 0) << "beyond 50 pixels";
  click.x = sx + 3.0f;
  clicks.emit(&click);
  ASSERT_EQ(selection.count, 1);
  EXPECT_EQ(selection.x, sector.x);
  EXPECT_EQ(selection.y, sector.y);
  // The record must be the address of the sector's own entry at the reported index, not a copy.
  EXPECT_EQ(selection.record, &sector.systems[static_cast<std::size_t>(selection.index)]);
}

TEST_F(GalaxyMapTest, PointsBehindTheCameraStillCountForClicks) {
  GalaxySector& sector = researchedSector();
  GalaxyMap map(scene());
  map.generate();
  const GalaxySectorView& view = *std::find_if(map.views().begin(), map.views().end(), [&](const GalaxySectorView& v) {
    return v.sectorX == sector.x && v.sectorY == sector.y;
  });
  const hkvVec3 target = view.systemPositions[0];
  // Looking away from the system: it lies behind the camera and projects mirrored.
  VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  // Same look direction as before, but now 5 units below the system, so the system lies behind the
  // camera.
  context->GetCamera()->Set(hkvVec3(target.x, target.y, target.z - 5.0f), hkvVec3(0.0f, 0.0f, -1.0f),
                            hkvVec3(0.0f, 1.0f, 0.0f), 45.0f);
  float sx = 0.0f, sy = 0.0f;
  // The render context's projection rejects the point. Vision::Project2D still returns a position,
  // and a click exactly there must select the system once.
  ASSERT_FALSE(context->Project2D(target, sx, sy)) << "the context's own projection refuses it";
  ASSERT_TRUE(Vision::Project2D(target, sx, sy));
  int selected = 0;
  struct Counter {
    int* n;
    void on(std::int32_t, std::int32_t, std::int32_t, const Quill::FarlaneBase::SolarSystemRecord*) { ++*n; }
  } counter{&selected};
  Quill::QuillBase::Callback<void (*)(std::int32_t, std::int32_t, std::int32_t,
                                      const Quill::FarlaneBase::SolarSystemRecord*)>
      listener;
  listener.bind<&Counter::on>(&counter);
  listener.connect(map.mSystemSelectedSignal);
  enter({GameState::GalaxyTravelViewe});
  InputEvent click;
  click.x = sx;
  click.y = sy;
  clicks.emit(&click);
  EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace SpaceSceneTest
