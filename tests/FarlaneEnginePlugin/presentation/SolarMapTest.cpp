// The solar map and its planets on a generated system: what a visit shows, how it repeats, the
// ring bands, picking, the planets' visibility and their size as the camera leaves the map.

#include "SpaceSceneFixture.h"

#include "presentation/Planet.h"
#include "presentation/SolarMap.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/ResearchProject.h"
#include "simulation/world/TimeKeeper.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace SpaceSceneTest {
namespace {

using Quill::FarlaneBase::PlanetaryObject;
using Quill::FarlaneBase::ResearchProject;

// Adds to the space scene fixture the helpers that record what one visit of a system produced and
// count scene objects by key, so that two visits of one system can be compared exactly.
class SolarMapTest : public SpaceSceneFixture {
protected:
  // What a visit shows: each planet's prefab key, the sky letter and colour, the star bytes.
  struct Visit {
    std::vector<std::string> keys;
    char letter = 0;
    hkvVec4 sky;
    std::vector<unsigned char> stars;
  };
  // Builds the planets and a star background seeded from the sun's seed XORed with a fixed
  // constant, so the same system always gets the same seed, then runs settle() before anything is
  // read so the prefab requests are served.
  Visit visit(SolarMap& map) {
    map.createPlanets();
    map.createBackground(world->mActiveSolarSystem.mSun.getSeed() ^ 0x5eedu);
    settle();
    Visit v;
    for (Planet* planet : map.planets())
      v.keys.push_back(planet->ownerEntity() ? planet->ownerEntity()->GetObjectKey() : "(none)");
    v.letter = map.skyLetter();
    v.sky = map.sky()->GetLayer(0)->GetColor();
    const auto& vertices = map.starBackground().meshBuffer()->GetVertices();
    const auto* bytes = reinterpret_cast<const unsigned char*>(vertices.data());
    // Copies the raw bytes of every star vertex, so the later equality check compares each vertex
    // exactly rather than within a tolerance.
    v.stars.assign(bytes, bytes + vertices.size() * sizeof(vertices[0]));
    return v;
  }
  // Compares only the first strlen(prefix) characters of each key in the game's object list, so
  // "planet" matches every key that begins with it and never matches "cataport_icon".
  int countKeyPrefix(const char* prefix) const {
    int n = 0;
    for (VisObject3D_cl* object : Vision::Game.GetObjectsInOrder())
      if (std::strncmp(object->GetObjectKey(), prefix, std::strlen(prefix)) == 0) ++n;
    return n;
  }
  // Uses at(), so an index past the end of the planet list throws instead of reading out of range.
  Planet* planetOf(SolarMap& map, std::size_t index) { return map.planets().at(index); }
};

TEST_F(SolarMapTest, TheSameSystemVisitedTwiceLooksTheSame) {
  SolarMap map(scene());
  settle();
  ASSERT_NE(map.sunEntity(), nullptr);
  const Visit first = visit(map);
  ASSERT_EQ(first.keys.size(), world->getPlanetaryObjects().size());
  EXPECT_EQ(first.keys.front(), "cataport_icon");
  // The first planet carries the key "cataport_icon" and each of the others has a "planet" prefix,
  // so with N keys exactly N-1 objects match.
  EXPECT_EQ(countKeyPrefix("planet"), static_cast<int>(first.keys.size()) - 1);
  // clear() removes the planets and their entities but keeps the sun entity, as the next
  // assertions check.
  map.clear();
  EXPECT_EQ(countKeyPrefix("planet"), 0);
  EXPECT_TRUE(map.planets().empty());
  ASSERT_NE(map.sunEntity(), nullptr) << "the sun stays between systems";

  const Visit second = visit(map);
  EXPECT_EQ(second.keys, first.keys);
  EXPECT_EQ(second.letter, first.letter);
  // memcmp compares the colour bit for bit, so even a difference in the last bit of one channel
  // fails the repeat.
  EXPECT_EQ(std::memcmp(&second.sky, &first.sky, sizeof first.sky), 0);
  EXPECT_EQ(second.stars, first.stars);
  // Channel values summing to 3 would be pure white in RGB, which is what a missing palette gives
  // (see the last test).
  EXPECT_NE(first.sky.x + first.sky.y + first.sky.z, 3.0f) << "a palette pixel, not the white of a missing palette";
  EXPECT_FALSE(logged("white is used"));
  // Every face of the cube comes from the letter's set.
  VSkyLayer* layer = map.sky()->GetLayer(0);
  EXPECT_EQ(layer->GetMapping(), VIS_SKYMAPPING_CUBEMAP);
  ASSERT_NE(layer->GetCubeMapFace(5), nullptr);
  // The face file name is built from the sky letter, so a second visit that keeps the letter also
  // keeps every face.
  EXPECT_EQ(layer->GetCubeMapFace(5)->GetFilename(),
            std::string("textures/starfields/background") + first.letter + "_bottom.tga");
}

TEST_F(SolarMapTest, ARingLosesItsBandWhenResearchedHereButNotForAnotherSystem) {
  auto& system = world->mActiveSolarSystem;
  // With no ring researched, every ring that counts objects gets a band.
  system.mRingResearched = {false, false, false};
  SolarMap map(scene());
  map.createPlanets();
  int banded = -1;
  // Keeps the last ring that has a band, so the research below targets a ring known to have one.
  for (int ring = 0; ring < SolarMap::RingCount; ++ring)
    if (!map.ringBand(ring).points().empty()) banded = ring;
  ASSERT_GE(banded, 0) << "an unresearched ring with a band";

  ResearchProject project;
  project.type = 0;
  project.key = banded;
  // Each of the three emits changes a single field: first a different system, then a different
  // type, and only the last one matches both.
  project.coordinate = world->mCurrentSolarSystem;
  project.coordinate.systemIndex += 1;
  world->mResearchFinishedSignal.emit(&project);
  EXPECT_FALSE(map.ringBand(banded).points().empty()) << "another system's ring";

  project.coordinate = world->mCurrentSolarSystem;
  project.type = 1;
  world->mResearchFinishedSignal.emit(&project);
  EXPECT_FALSE(map.ringBand(banded).points().empty()) << "a sector research";

  project.type = 0;
  world->mResearchFinishedSignal.emit(&project);
  // Only type 0 at the current system's coordinate removes the band of the ring named by key.
  EXPECT_TRUE(map.ringBand(banded).points().empty());
}

TEST_F(SolarMapTest, AResearchedRingGetsNoBandAndARingOfNoObjectsNeverCloses) {
  auto& system = world->mActiveSolarSystem;
  // Ring 0 counts as researched, so it gets no band while ring 1 still does.
  system.mRingResearched = {true, false, false};
  SolarMap map(scene());
  map.createPlanets();
  EXPECT_TRUE(map.ringBand(0).points().empty());
  EXPECT_FALSE(map.ringBand(1).points().empty());
  map.clear();

  // Ring 0 counts no object: its count runs below zero and no band ever closes.
  system.mRingResearched = {false, false, false};
  const auto counts = system.mRingPlanetCounts;
  system.mRingPlanetCounts = {0, counts[1], counts[2]};
  map.createPlanets();
  for (int ring = 0; ring < SolarMap::RingCount; ++ring) EXPECT_TRUE(map.ringBand(ring).points().empty()) << ring;
  // Restores the counts saved above so the world is left as it was before the test.
  system.mRingPlanetCounts = counts;
}

TEST_F(SolarMapTest, NearestPlanetSearchKeepsToTheRadiusAndGivesTiesToTheFirst) {
  // A twin on the same orbit at the same angle: both bodies stand on one point.
  auto& sun = world->mActiveSolarSystem.mSun;
  // The fourth planetary object gives the twin its orbit radius, period and start angle, so the
  // twin stands on the same point.
  PlanetaryObject* original = world->getPlanetaryObjects().at(3);
  PlanetaryObject* twin = sun.createChild(original->getOrbitRadius(), original->getOrbitalPeriod(),
                                          original->getStartAngle(), "twin", "", original->getDisplaySize(), 1.0f, 7u);
  const double t = world->getGameTime();
  original->update(t);
  // Both bodies are updated to the same game time; otherwise their positions could differ.
  twin->update(t);
  // Pushed into the world's list before the map is built, so the map creates a Planet for the twin
  // as well.
  world->mPlanetaryObjects.push_back(twin);
  SolarMap map(scene());
  map.createPlanets();
  const hkvVec2 p = original->getPosition();
  ASSERT_EQ(twin->getPosition(), p);

  // Both bodies are 10 units from the query point, so the tie goes to the original, which comes
  // earlier in the list.
  Planet* found = map.findNearestPlanet(1000.0f, p.x + 10.0f, p.y);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->planetaryObject(), original);
  // A lookup by planetary object still tells the twins apart.
  EXPECT_EQ(map.findPlanet(twin)->planetaryObject(), twin);
  // Strictly inside: at exactly the radius nothing is found.
  const float gap = 400.0f;
  Planet* near = map.findNearestPlanet(gap, p.x + gap, p.y);
  // At a distance of exactly 400 the original is excluded, but another planet may lie inside the
  // radius, so only the original is ruled out.
  EXPECT_TRUE(near == nullptr || near->planetaryObject() != original);
  // The map is cleared before the twin leaves the world list, so no Planet is left pointing at a
  // body the world no longer holds.
  map.clear();
  world->mPlanetaryObjects.pop_back();
}

TEST_F(SolarMapTest, PlanetsHideWhereTheyWouldBeInTheWay) {
  SolarMap map(scene());
  map.createPlanets();
  settle();
  Planet* cataport = planetOf(map, 0);
  // Index 0 is the cataport, which has no station record; index 2 is an ordinary planet.
  Planet* planet = planetOf(map, 2);
  ASSERT_NE(planet->ownerEntity(), nullptr);
  ASSERT_EQ(cataport->stationRecord(), nullptr);
  const double t = world->getGameTime();
  const hkvVec2 at = planet->planetaryObject()->calculatePosition(t);

  struct Case {
    const char* name;
    std::initializer_list<int> states;
    float shipDistance;
    unsigned int planetMask, cataportMask;
  };
  const unsigned int shown = Planet::ShownMask;
  // In ship view while flying, the planet hides when the ship is 200 units from it and shows at
  // 201. Docked, it shows even at 10 units. A fight or the hero view hides both. Solar view shows
  // both, even during a fight. Docked at the cataport, only the cataport hides.
  const Case cases[] = {
      {"flying in ship view, 200 units", {GameState::PlayerShipFlying, GameState::ShipView}, 200.0f, 0u, shown},
      {"flying in ship view, 201 units", {GameState::PlayerShipFlying, GameState::ShipView}, 201.0f, shown, shown},
      {"docked in ship view, 10 units", {GameState::PlayerShipDocked, GameState::ShipView}, 10.0f, shown, shown},
      {"space fight", {GameState::PlayerShipFlying, GameState::SpaceFight}, 5000.0f, 0u, 0u},
      {"hero view", {GameState::PlayerShipDocked, GameState::HeroView}, 5000.0f, 0u, 0u},
      {"solar view in a fight", {GameState::SolarView, GameState::SpaceFight, GameState::PlayerShipFlying}, 0.0f, shown,
       shown},
      {"docked at the cataport", {GameState::PlayerShipDockedAtCataport, GameState::CataportView}, 5000.0f, shown, 0u},
  };
  for (const Case& c : cases) {
    enter(c.states);
    // Places the ship model shipDistance units from the planet along x, so the distance rule is
    // checked at an exact value.
    ship.model->SetPosition(hkvVec3(at.x + c.shipDistance, at.y, 0.0f));
    // Visibility is worked out on update, so both planets are updated after each change of state.
    planet->update(t);
    cataport->update(t);
    EXPECT_EQ(planet->ownerEntity()->GetVisibleBitmask(), c.planetMask) << c.name;
    EXPECT_EQ(cataport->ownerEntity()->GetVisibleBitmask(), c.cataportMask) << c.name;
  }
  // The update places and spins the body and turns its ring to the body's orbit angle.
  EXPECT_FLOAT_EQ(planet->ownerEntity()->GetPosition().x, at.x);
  EXPECT_NEAR(planet->orbitRing().meshObject()->GetOrientation().x,
              planet->planetaryObject()->getCurrentAngle() * Planet::RadToDeg, 1e-3f);
}

TEST_F(SolarMapTest, PlanetsShrinkAsTheCameraLeavesTheMapExceptTheOrbitedOne) {
  SolarMap map(scene());
  map.createPlanets();
  settle();
  PlanetaryObject* orbited = world->getPlanetaryObjects().at(1);
  world->mPlayerShip.enterOrbit(orbited);
  ASSERT_EQ(world->mPlayerShip.getOrbitedPlanet(), orbited);
  Planet* kept = map.findPlanet(orbited);
  Planet* other = nullptr;
  // Picks any planet other than the orbited one that has a station record; the cataport has none
  // and so is never picked.
  for (Planet* planet : map.planets())
    if (planet != kept && planet->stationRecord()) other = planet;
  ASSERT_NE(other, nullptr);
  const float base = other->baseScale();
  // The base scale is the display size times 6; for example, a display size of 2 gives 12.
  EXPECT_FLOAT_EQ(base, other->planetaryObject()->getDisplaySize() * 6.0f);

  camera.transition(1, 0, 0.5f);
  // The scale runs linearly from full size to a tenth over the transition: at progress 0.5 it is 1
  // - 0.9 * 0.5 = 0.55 of the base, while the ring is still opaque.
  EXPECT_FLOAT_EQ(other->ownerEntity()->GetScaling().x, base * 0.55f);
  EXPECT_FLOAT_EQ(other->orbitRing().alpha(), 1.0f);
  camera.transition(1, 0, 1.0f);
  EXPECT_FLOAT_EQ(other->ownerEntity()->GetScaling().x, base * 0.1f);
  EXPECT_FLOAT_EQ(other->orbitRing().alpha(), 0.0f);
  // The orbited planet keeps its base scale through the transition.
  EXPECT_FLOAT_EQ(kept->ownerEntity()->GetScaling().x, kept->baseScale());
  // A progress that jumps back within the transition does not grow it again.
  camera.transition(1, 0, 0.2f);
  EXPECT_FLOAT_EQ(other->ownerEntity()->GetScaling().x, base * 0.1f);
  EXPECT_FLOAT_EQ(map.spokes().alpha(), 0.0f);
  // Back to the map: full size and opaque rings at the end.
  camera.transition(0, 1, 1.0f);
  EXPECT_FLOAT_EQ(other->ownerEntity()->GetScaling().x, base);
  EXPECT_FLOAT_EQ(other->orbitRing().alpha(), 1.0f);
  EXPECT_FLOAT_EQ(map.spokes().alpha(), 1.0f);
  EXPECT_FLOAT_EQ(map.ringBand(2).alpha(), 1.0f);
}

TEST_F(SolarMapTest, TheSunHidesInStationRoomsAndTheSkyIsSetAtEveryChange) {
  SolarMap map(scene());
  settle();
  VisBaseEntity_cl* sun = map.sunEntity();
  ASSERT_NE(sun, nullptr);
  // Moving from preset 1 to preset 4 hides the sun.
  camera.transition(1, 4, 1.0f);
  EXPECT_EQ(sun->GetVisibleBitmask(), 0u) << "trade room";
  camera.transition(4, 0, 1.0f);
  EXPECT_EQ(sun->GetVisibleBitmask(), SolarMap::ShownMask) << "ship view";
  // In ship view the sun's scale is 20 * 0.1 = 2.
  EXPECT_FLOAT_EQ(sun->GetScaling().x, 20.0f * 0.1f);

  const int before = Vision::World.GetActiveSkySetCount();
  enter({GameState::PlayerShipDocked, GameState::ShipView});  // 1
  enter({GameState::PlayerShipDocked, GameState::SolarView});  // 0
  enter({GameState::PlayerShipFlying, GameState::SolarView});  // 0 again
  enter({GameState::PlayerShipFlying, GameState::SolarView, GameState::SpaceFight});  // 1
  // Four state sets give three sky sets: the third one keeps value 0, so it sets no sky.
  EXPECT_EQ(Vision::World.GetActiveSkySetCount() - before, 3);
  EXPECT_EQ(Vision::World.GetActiveSky(), map.sky());
  EXPECT_EQ(map.stateValue(), 1);
}

// Each clock update puts a planet's entity where its body stands; an entity that leaves the scene
// takes its planet along while the clock goes on for the others.
TEST_F(SolarMapTest, APlanetMovesItsEntityUntilTheEntityLeavesWithIt) {
  SolarMap map(scene());
  map.createPlanets();
  settle();
  const std::size_t count = map.planets().size();
  ASSERT_GE(count, 2u);
  Planet* leaving = planetOf(map, 0);
  Planet* staying = planetOf(map, 1);
  ASSERT_NE(leaving->ownerEntity(), nullptr);
  ASSERT_NE(staying->ownerEntity(), nullptr);
  for (double time : {100.0, 2500.0}) {
    // Emitting the clock signal moves each planet's entity to its body's position at that time.
    world->mClock.mGameTimeSignal.emit(time);
    const hkvVec2 expected = staying->planetaryObject()->calculatePosition(time);
    EXPECT_NEAR(staying->ownerEntity()->GetPosition().x, expected.x, 1e-3f) << time;
    EXPECT_NEAR(staying->ownerEntity()->GetPosition().y, expected.y, 1e-3f) << time;
    if (leaving) {
      // The entity is removed during the first pass, so the second emit runs with one planet
      // already gone and must not touch it.
      leaving->ownerEntity()->Remove();
      leaving = nullptr;
      EXPECT_EQ(map.planets().size(), count - 1);
    }
  }
}

TEST_F(SolarMapTest, LeavingTheSystemWithdrawsPlanetsStillOnTheirWay) {
  SolarMap map(scene());
  map.createPlanets();
  // The map is cleared before any prefab request has been served, so settle() afterwards must
  // create no planet and no cataport icon.
  map.clear();
  settle();
  EXPECT_EQ(countKeyPrefix("planet"), 0);
  EXPECT_EQ(countKeyPrefix("cataport_icon"), 0);
  ASSERT_NE(map.sunEntity(), nullptr) << "the sun's request is not withdrawn";
}

TEST_F(SolarMapTest, AMissingPaletteGivesWhiteAndAWarning) {
  // A data folder ahead of the shipped one whose sky palette is no image.
  const std::string folder = ::testing::TempDir() + "space_palette/";
  std::filesystem::create_directories(folder + "textures/starfields");
  // Writes text where an image is expected.
  std::ofstream(folder + "textures/starfields/skypalette.tga") << "not an image";
  Vision::File.RemoveAllSearchPaths();
  Vision::File.AddSearchPath(folder.c_str());
  // Search paths are tried in order, so the temporary folder's palette hides the shipped one.
  Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
  SolarMap map(scene());
  map.createBackground(99u);
  const hkvVec4 sky = map.sky()->GetLayer(0)->GetColor();
  // All four channels at 1.0 sum to 4, which is white with full alpha.
  EXPECT_EQ(sky.x + sky.y + sky.z + sky.w, 4.0f);
  EXPECT_TRUE(logged("white is used"));
  EXPECT_NE(map.starBackground().meshBuffer(), nullptr) << "the stars are still generated";
}

}  // namespace
}  // namespace SpaceSceneTest
