// Game::spawnPrefab and Game::createParticleEffect over the engine's prefabs and effects.
#include "host/Game.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace Quill::Farlane;
using OrvantaTest::TestHome;

namespace {

// Prefab and particle caches are purged before and after each test, so files written by one test
// are never served from cache in another. The test home's data and the shipped data directory are
// both on the search path.
struct SpawnFixture : ::testing::Test {
  TestHome home;
  void SetUp() override {
    VPrefabManager::GlobalManager().PurgeAll();
    VisParticleGroupManager_cl::GlobalManager().PurgeAll();
    Vision::File.AddSearchPath((home.path() + "data").c_str());
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
  }
  void TearDown() override {
    Vision::Game.RemoveAllObjects();
    VPrefabManager::GlobalManager().PurgeAll();
    VisParticleGroupManager_cl::GlobalManager().PurgeAll();
    Vision::File.RemoveAllSearchPaths();
  }
  // Writes relative to the test home's data directory, which SetUp put on the search path.
  void write(const std::string& path, const std::string& text) {
    OrvantaTest::writeFile(home.path() + "data/" + path, text);
  }
};

TEST_F(SpawnFixture, ShippedBeaconSpawnsShownUnderItsParent) {
  VisBaseEntity_cl* ship = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, 10));
  VisBaseEntity_cl* beacon =
      Game::spawnPrefab("prefabs/samples/beacon.vprefab", hkvVec3(5, 0, 0), hkvVec3(90, 0, 0), ship);
  ASSERT_NE(beacon, nullptr);
  EXPECT_STREQ(beacon->GetObjectKey(), "beacon");
  EXPECT_EQ(beacon->GetParent(), ship);
  EXPECT_FLOAT_EQ(beacon->GetPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(beacon->GetPosition().z, 10.0f);
  // The spawned instance gets this visible mask on every object, including the housing and each
  // particle group checked below.
  EXPECT_EQ(beacon->GetVisibleBitmask(), 0xffe88fffu);

  VisObject3D_cl* lamp = beacon->GetChild(0);
  ASSERT_NE(lamp, nullptr);
  EXPECT_STREQ(lamp->GetObjectKey(), "lamp");
  EXPECT_FLOAT_EQ(lamp->GetPosition().z, 14.0f);
  auto* housing = static_cast<VisBaseEntity_cl*>(lamp->GetChild(0));
  EXPECT_EQ(housing->GetVisibleBitmask(), 0xffe88fffu);
  EXPECT_FLOAT_EQ(housing->GetScaling().x, 0.5f);
  ASSERT_TRUE(lamp->GetChild(1)->IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl)));
  auto* glow = static_cast<VisParticleEffect_cl*>(lamp->GetChild(1));
  ASSERT_EQ(glow->GetParticleGroupCount(), 2);
  EXPECT_EQ(glow->GetParticleGroup(1)->GetVisibleBitmask(), 0xffe88fffu);
  // The ship itself is not part of the instance.
  EXPECT_EQ(ship->GetVisibleBitmask(), 0xFFFFFFFFu);

  VisBaseEntity_cl* again = Game::spawnPrefab("prefabs/samples/beacon.vprefab", hkvVec3(), hkvVec3(), nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, beacon);
  EXPECT_EQ(again->GetParent(), nullptr);
  // One ship plus two beacon instances of six objects each.
  EXPECT_EQ(Vision::Game.GetObjectCount(), 1 + 2 * 6);
}

TEST_F(SpawnFixture, FailuresGiveNullAndLeaveNothingInTheScene) {
  write("prefabs/empty.vprefab", "vprefab 1\n");
  write("prefabs/broken.vprefab", "vprefab 1\nentity scale=x\n");
  write("prefabs/missing_model.vprefab", "vprefab 1\nentity model=models/gone.model\n");
  // The first created object must be an entity; an instance led by a plain object is taken back.
  write("prefabs/object_first.vprefab", "vprefab 1\nobject key=anchor\n  entity\nentity key=other\n");
  const char* const paths[] = {nullptr,
                               "",
                               "prefabs/none.vprefab",
                               "prefabs/empty.vprefab",
                               "prefabs/broken.vprefab",
                               "prefabs/missing_model.vprefab",
                               "prefabs/object_first.vprefab"};
  VisBaseEntity_cl* parent = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  for (const char* path : paths) {
    // Each failure returns null with only the parent in the game and no children attached, so any
    // partly built instance has been taken back out.
    EXPECT_EQ(Game::spawnPrefab(path, hkvVec3(), hkvVec3(), parent), nullptr) << (path ? path : "(null)");
    EXPECT_EQ(Vision::Game.GetObjectCount(), 1) << (path ? path : "(null)");
    EXPECT_EQ(parent->GetNumChildren(), 0);
  }
}

TEST_F(SpawnFixture, ParticleEffectsFromFilesAtThePosition) {
  VisParticleEffect_cl* glow = Game::createParticleEffect("particles/beacon_glow.vpfx", hkvVec3(1, 2, 3));
  ASSERT_NE(glow, nullptr);
  EXPECT_FLOAT_EQ(glow->GetPosition().y, 2.0f);
  // Effects created this way have zero orientation.
  EXPECT_FLOAT_EQ(glow->GetOrientation().x, 0.0f);
  EXPECT_EQ(glow->GetParticleGroupCount(), 2);
  // The effect is added to the game's object list.
  EXPECT_TRUE(Vision::Game.Contains(glow));
  VisParticleEffect_cl* second = Game::createParticleEffect("particles/beacon_glow.vpfx", hkvVec3());
  EXPECT_NE(second, glow);

  write("particles/empty.vpfx", "vparticles 1\n");
  // An effect file with no groups, a missing file, an empty path and a null path each give null.
  EXPECT_EQ(Game::createParticleEffect("particles/empty.vpfx", hkvVec3()), nullptr);
  EXPECT_EQ(Game::createParticleEffect("particles/none.vpfx", hkvVec3()), nullptr);
  EXPECT_EQ(Game::createParticleEffect("", hkvVec3()), nullptr);
  EXPECT_EQ(Game::createParticleEffect(nullptr, hkvVec3()), nullptr);
}

}  // namespace
