// The toilet activity's trace: a prop per finished use beside the toilet, at most three, gone
// once the room is cleaned; the activity catalogue makes its toilet activities through it.
#include "presentation/TakingDumpActivityProxy.h"

#include "../simulation/crew/CrewDataFixture.h"
#include "../simulation/ships/RoomFixture.h"
#include "FigureTestSupport.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/ships/Room.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quill::Farlane;
using namespace Quill::FarlaneBase;

namespace {

// Registers the test ship host so the proxy can look up the room's entity. It places that entity
// at x = 500 and gives the definition the local offset (1, 2, 3), around which the props are
// placed. It then creates the proxy through Create with the room in its context.
struct ToiletFixture : ::testing::Test {
  ToiletFixture() {
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    TakingDumpActivityProxy::setShipHost(&ship);
    roomObject = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(500, 0, 0));
    definition.mLocalOffset[0] = 1.0f;
    definition.mLocalOffset[1] = 2.0f;
    definition.mLocalOffset[2] = 3.0f;
    TaskOwnerContext context;
    context.mRoom = room.get();
    activity.reset(static_cast<TakingDumpActivityProxy*>(TakingDumpActivityProxy::Create(definition, context)));
  }
  // The proxy is destroyed first, while the ship host and its entities still exist, and only then
  // are they cleared.
  ~ToiletFixture() override {
    activity.reset();
    TakingDumpActivityProxy::setShipHost(nullptr);
    Vision::Game.RemoveAllObjects();
    Vision::File.RemoveAllSearchPaths();
  }
  // Counts the prop slots that currently hold a prop.
  int props() const {
    int n = 0;
    for (int i = 0; i < TakingDumpActivityProxy::PropCount; ++i) n += activity->prop(i) != nullptr;
    return n;
  }

  RoomTest::RoomWorld world;
  std::unique_ptr<Room> room = world.make(1);
  OrvantaTest::TestShipHost ship;
  VisBaseEntity_cl* roomObject = nullptr;
  ActivityDefinition definition;
  std::unique_ptr<TakingDumpActivityProxy> activity;
};

TEST_F(ToiletFixture, EachUseLeavesAPropBesideTheToiletUpToThree) {
  // Maps the room to its entity, so the proxy finds where to place props.
  ship.rooms[room.get()] = roomObject;
  // Each expected position is the offset (1, 2, 3) shifted by a small amount. For example, 1 + 0.2
  // = 1.2 and 2 - 0.7 = 1.3 give the second prop.
  const hkvVec3 expected[3] = {{1.0f, 1.5f, 3.0f}, {1.2f, 1.3f, 3.0f}, {0.8f, 1.3f, 3.0f}};
  // Each stop is one finished use. The fourth use finds all three slots full.
  for (int use = 0; use < 4; ++use) activity->stop();
  ASSERT_EQ(props(), 3);
  for (int i = 0; i < 3; ++i) {
    VisBaseEntity_cl* prop = activity->prop(i);
    EXPECT_EQ(prop->GetParent(), roomObject);
    EXPECT_NEAR(prop->GetLocalPosition().x, expected[i].x, 1e-5f);
    EXPECT_NEAR(prop->GetLocalPosition().y, expected[i].y, 1e-5f);
    EXPECT_NEAR(prop->GetLocalPosition().z, expected[i].z, 1e-5f);
  }
  EXPECT_EQ(roomObject->GetNumChildren(), 3);  // the fourth use added nothing
}

TEST_F(ToiletFixture, CleaningBelowAQuarterRemovesThePropsAndTheNextUseStartsAgain) {
  ship.rooms[room.get()] = roomObject;
  activity->stop();
  activity->stop();
  // Raising the dirt to 0.3 keeps both props. Cleaning it down to 0.2 removes them and their
  // entities.
  room->changeDirt(0.3f, true);
  EXPECT_EQ(props(), 2);
  room->changeDirt(-0.1f, true);  // 0.2
  EXPECT_EQ(props(), 0);
  EXPECT_EQ(roomObject->GetNumChildren(), 0);
  // After cleaning, the next use fills the first slot again.
  activity->stop();
  ASSERT_NE(activity->prop(0), nullptr);
  EXPECT_EQ(activity->prop(1), nullptr);
}

TEST_F(ToiletFixture, ARoomNotLoadedYetShowsNothingAndIsLookedUpAgain) {
  // Without a mapped entity, a use places nothing and no room entity is cached. Once the mapping
  // exists, the next use looks the room up again.
  activity->stop();
  EXPECT_EQ(props(), 0);
  EXPECT_EQ(activity->roomObject(), nullptr);
  ship.rooms[room.get()] = roomObject;
  activity->stop();
  EXPECT_EQ(props(), 1);
  EXPECT_EQ(activity->roomObject(), roomObject);
}

TEST(TakingDumpActivityFactoryTest, TheCatalogueMakesToiletActivitiesThroughTheProxy) {
  // Installs the proxy factory only while the catalogue is filled, then puts back a default
  // factory so other tests keep the usual one.
  TakingDumpActivityFactory = TakingDumpActivityProxy::Factory();
  CrewTest::CrewData data;
  CharacterActivityCreators creators;
  data.fill({}, creators.creators());
  TakingDumpActivityFactory = ActivityFactory();
  const ActivityDefinition& toilet = data.activities.activity(TempActivities::TakingDump_Floor);
  // The floor toilet definition's own factory must produce a proxy that carries that definition's
  // activity id.
  std::unique_ptr<CharacterActivity> made(toilet.mFactory(toilet, TaskOwnerContext{}));
  EXPECT_NE(dynamic_cast<TakingDumpActivityProxy*>(made.get()), nullptr);
  EXPECT_EQ(made->mActivityId, TempActivities::TakingDump_Floor);
}

}  // namespace
