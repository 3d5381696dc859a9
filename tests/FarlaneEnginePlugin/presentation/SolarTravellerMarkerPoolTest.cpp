// Markers of the other ships: the pool's records, each kind's look, when icons and lines show.

#include "SpaceSceneFixture.h"

#include "presentation/SolarTravellerMarkerPool.h"

#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/world/TimeKeeper.h"

namespace SpaceSceneTest {
namespace {

using Quill::FarlaneBase::SolarTraveller;

// SetUp builds a marker pool over the scene. TearDown first hands every traveller the test took
// back to the world's pool, deactivating any that are still active, and only then destroys the
// marker pool.
class MarkerPoolTest : public SpaceSceneFixture {
protected:
  void SetUp() override {
    SpaceSceneFixture::SetUp();
    pool = std::make_unique<SolarTravellerMarkerPool>(scene());
  }
  void TearDown() override {
    for (SolarTraveller* t : taken) {
      // A traveller is deactivated before it is released, so it leaves the system before it
      // returns to the world's pool.
      if (t->isActive()) t->deactivate();
      world->mTravellerPool.release(t);
    }
    pool.reset();
    SpaceSceneFixture::TearDown();
  }
  // A traveller of the world's pool, activated in the system.
  SolarTraveller* activate(std::int32_t kind) {
    // acquire() can return null when the world's pool is empty; callers check for this with
    // ASSERT_NE.
    SolarTraveller* traveller = world->mTravellerPool.acquire();
    if (!traveller) return nullptr;
    // The traveller is recorded before activation, so TearDown returns it even if a later
    // assertion stops the test.
    taken.push_back(traveller);
    traveller->setContactKind(kind);
    traveller->activate(world->mClock.mGameTimeSignal);
    return traveller;
  }
  SolarTravellerMarker* markerOf(SolarTraveller* traveller) {
    // A linear search over the active markers; it returns null when the traveller has no marker.
    for (SolarTravellerMarker* m : pool->active())
      if (m->traveller == traveller) return m;
    return nullptr;
  }

  std::unique_ptr<SolarTravellerMarkerPool> pool;
  std::vector<SolarTraveller*> taken;
};

TEST_F(MarkerPoolTest, EachKindGetsItsIconAndFlightColours) {
  struct Case {
    std::int32_t kind;
    const char* icon;
    std::uint32_t start, end;
  };
  // Kinds 2 and 7 get the same look, so a kind past the listed ones takes the quest icon and
  // colours. Each start colour differs from its end colour only in the highest byte.
  const Case cases[] = {
      {0, "ship_icon_pirate", 0x32FF0000u, 0xDCFF0000u},
      {1, "ship_icon_trader", 0x32FFC300u, 0xDCFFC300u},
      {2, "ship_icon_quest", 0x32FA9600u, 0xDCFA9600u},
      {7, "ship_icon_quest", 0x32FA9600u, 0xDCFA9600u},
  };
  for (const Case& c : cases) {
    SolarTraveller* traveller = activate(c.kind);
    ASSERT_NE(traveller, nullptr);
    SolarTravellerMarker* marker = markerOf(traveller);
    ASSERT_NE(marker, nullptr) << c.kind;
    ASSERT_NE(marker->iconEntity(), nullptr) << c.kind;
    EXPECT_STREQ(marker->iconEntity()->GetObjectKey(), c.icon) << c.kind;
    EXPECT_FLOAT_EQ(marker->iconEntity()->GetScaling().x, SolarTravellerMarker::IconScale);
    EXPECT_EQ(marker->line.mFlightStartColour, c.start) << c.kind;
    EXPECT_EQ(marker->line.mFlightEndColour, c.end) << c.kind;
  }
}

TEST_F(MarkerPoolTest, IconsHideAsTheViewIsLeftAndShowOnlyPastHalfWayIn) {
  SolarTraveller* traveller = activate(1);
  ASSERT_NE(traveller, nullptr);
  SolarTravellerMarker* marker = markerOf(traveller);
  // The pool hears camera transitions and clock ticks only after connectSignals().
  pool->connectSignals();
  camera.transition(1, 0, 0.0f);
  EXPECT_EQ(marker->iconEntity()->GetVisibleBitmask(), 0u) << "hidden as the transition starts";
  // The icon shows only once progress is strictly above 0.5: at 0.5 it stays hidden, at 0.51 it
  // shows.
  camera.transition(0, 1, 0.5f);
  EXPECT_EQ(marker->iconEntity()->GetVisibleBitmask(), 0u) << "not yet at half way";
  EXPECT_EQ(marker->shown, 0);
  camera.transition(0, 1, 0.51f);
  EXPECT_EQ(marker->iconEntity()->GetVisibleBitmask(), VisBaseEntity_cl::VisibleEverywhere);
  EXPECT_EQ(marker->shown, 1);
  // A line only for a highlighted or intercepting ship.
  EXPECT_FLOAT_EQ(marker->line.mTargetAlpha, 0.0f);
  marker->hovered = 1;
  // Setting hovered alone does not change the line; updateTrajectoryAlpha() recomputes the target
  // alpha.
  marker->updateTrajectoryAlpha();
  EXPECT_FLOAT_EQ(marker->line.mTargetAlpha, 1.0f);
  // As soon as the view starts to leave, the line's target alpha drops back to 0, even while the
  // marker is hovered.
  camera.transition(1, 0, 0.1f);
  EXPECT_FLOAT_EQ(marker->line.mTargetAlpha, 0.0f);
}

TEST_F(MarkerPoolTest, TheFlightIsRedrawnOnlyWhileShown) {
  SolarTraveller* traveller = activate(1);
  ASSERT_NE(traveller, nullptr);
  // A replanned flight: the trajectory's duration changes (here to a plan that did not hold).
  traveller->getTrajectory().mTotalDuration = -2.0f;
  SolarTravellerMarker* marker = markerOf(traveller);
  pool->connectSignals();
  world->mClock.mGameTimeSignal.emit(world->getGameTime());
  EXPECT_EQ(marker->lastDuration, 0.0) << "not shown: not redrawn";
  // A full transition into preset 1 shows the marker, and the next clock tick redraws it.
  camera.transition(0, 1, 1.0f);
  world->mClock.mGameTimeSignal.emit(world->getGameTime());
  EXPECT_EQ(marker->lastDuration, -2.0) << "redrawn once shown";
  EXPECT_TRUE(marker->line.points().empty()) << "no plan: no line";
  const hkvVec2 at = traveller->getPosition(0.0f);
  EXPECT_FLOAT_EQ(marker->iconEntity()->GetPosition().x, at.x);
  EXPECT_FLOAT_EQ(marker->iconEntity()->GetPosition().y, at.y);
  // Found by a click near it; nothing once it left.
  EXPECT_EQ(pool->findNearestMarker(1000.0f, at.x + 5.0f, at.y), marker);
  // Deactivating the traveller removes its marker from the active list, so a search at its exact
  // position finds nothing.
  traveller->deactivate();
  EXPECT_EQ(pool->findNearestMarker(1000.0f, at.x, at.y), nullptr);
  EXPECT_TRUE(pool->active().empty());
}

TEST_F(MarkerPoolTest, AnIconTheSceneDeletedIsNoLongerFoundOrMoved) {
  SolarTraveller* traveller = activate(1);
  ASSERT_NE(traveller, nullptr);
  SolarTravellerMarker* marker = markerOf(traveller);
  pool->connectSignals();
  world->mClock.mGameTimeSignal.emit(world->getGameTime());
  ASSERT_NE(marker->iconEntity(), nullptr);
  ASSERT_NE(marker->iconEntity(), nullptr) << "found again while nothing was deleted";
  marker->iconEntity()->Remove();  // as an unloaded scene deletes it
  EXPECT_EQ(marker->iconEntity(), nullptr);
  // A later clock tick neither recreates the icon nor moves a deleted one.
  world->mClock.mGameTimeSignal.emit(world->getGameTime());
  EXPECT_EQ(marker->iconEntity(), nullptr);
}

TEST_F(MarkerPoolTest, ClearingGivesEveryRecordBackAndAFullPoolRefusesWithALogLine) {
  for (int i = 0; i < 3; ++i) ASSERT_NE(activate(i), nullptr);
  // Each of the three activations takes one record.
  EXPECT_EQ(pool->freeCount(), SolarTravellerMarkerPool::RecordCount - 3);
  pool->clear();
  EXPECT_TRUE(pool->active().empty());
  EXPECT_EQ(pool->freeCount(), SolarTravellerMarkerPool::RecordCount);
  // As many activations as records fit; one beyond them is refused.
  SolarTraveller* traveller = taken.front();
  // The same traveller is activated again and again: the pool takes a new record each time, so one
  // traveller fills every record.
  for (int i = 0; i < SolarTravellerMarkerPool::RecordCount; ++i) pool->onTravellerActivated(traveller);
  EXPECT_EQ(pool->freeCount(), 0);
  // One activation past RecordCount takes no record; it only logs, and the active count stays at
  // RecordCount.
  pool->onTravellerActivated(traveller);
  EXPECT_TRUE(logged("No free marker"));
  EXPECT_EQ(pool->active().size(), static_cast<std::size_t>(SolarTravellerMarkerPool::RecordCount));
  pool->clear();
  EXPECT_EQ(pool->findNearestMarker(2500.0f, 0.0f, 0.0f), nullptr);
}

}  // namespace
}  // namespace SpaceSceneTest
