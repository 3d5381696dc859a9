// The world of one game: construction, the galaxy cache, saving and loading.

#include "simulation/world/GameWorld.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <vector>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;

TEST(GameWorldConstruction, StartsUnseededBusyAndSavesNothing) {
  GameWorld world;
  EXPECT_EQ(world.mCurrentSolarSystem, SolarSystemCoordinate{});
  EXPECT_TRUE(world.isBusy());
  EXPECT_TRUE(world.mGalaxyCache.empty());
  EXPECT_TRUE(world.getPlanetaryObjects().empty());
  EXPECT_EQ(world.getGameTime(), 0.0);
  int raised = 0;
  Quill::QuillBase::Callback<void (*)(const std::uint8_t*, std::size_t)> listener(
      {[](void* c, const std::uint8_t*, std::size_t) { ++*static_cast<int*>(c); }, &raised});
  listener.connect(world.mGameSavedSignal);
  EXPECT_EQ(world.save(), 0);
  EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace OrvantaTest
