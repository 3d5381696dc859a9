/*
 * Checks that a space station builds its activity places from the activity catalogue set in
 * mCatalogue, once and only once. With a catalogue, each station definition yields eight places
 * filed under an activity id, and a second createActivities call leaves both the count and the
 * registered pointers as they were. Without a catalogue, nothing is built.
 */
#include "simulation/crew/SpaceStationEnvironment.h"

#include "CrewDataFixture.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Quill::FarlaneBase;
using A = TempActivities;

TEST(SpaceStationEnvironmentTest, StationOffersEightPlacesPerStationDefinition) {
  CrewTest::CrewData data;
  data.fill();
  SpaceStationEnvironment station;
  station.mCatalogue = &data.activities;
  EXPECT_FALSE(station.built());

  station.createActivities();

  EXPECT_TRUE(station.built());
  // At eight places per definition, 128 places means sixteen station definitions.
  EXPECT_EQ(station.placeCount(), 128u);
  // Sixteen is two definitions times eight: the insulated bed's definition is filed under the
  // plain bed, which is why its own id lists nothing.
  EXPECT_EQ(station.getActivities(A::Sleep_Bed).size(), 16u) << "both bed definitions file under the bed";
  EXPECT_EQ(station.getActivities(A::Sleep_Floor).size(), 8u);
  EXPECT_EQ(station.getActivities(A::Bar).size(), 8u);
  EXPECT_EQ(station.getActivities(A::Wellness).size(), 8u);
  EXPECT_TRUE(station.getActivities(A::Idle).empty());
  EXPECT_TRUE(station.getActivities(A::Sleep_Bed_NoiseInsualtion).empty());

  // Plain places: no creator ran, so no context and no grid position.
  const CharacterActivity& bed = *station.getActivities(A::Sleep_Bed).back();
  EXPECT_EQ(typeid(bed), typeid(CharacterActivity));
  EXPECT_EQ(bed.mDefinition, &data.activities.activity(A::Sleep_Bed_NoiseInsualtion));
  EXPECT_EQ(bed.mOwnerContext.mShip, nullptr);
  EXPECT_EQ(bed.mGridPosition[0], -1.0f);
  EXPECT_FALSE(bed.mNeedEffects.empty());

  // Built once: a second build adds nothing and the registered places stay valid.
  const CharacterActivity* first = station.getActivities(A::Bar).front();
  station.createActivities();
  EXPECT_EQ(station.placeCount(), 128u);
  // Comparing pointers shows that the second call did not rebuild or move the places already
  // registered.
  EXPECT_EQ(station.getActivities(A::Bar).front(), first);
  EXPECT_EQ(first->mActivityId, A::Bar);
}

TEST(SpaceStationEnvironmentTest, WithoutCatalogueNothingIsBuilt) {
  SpaceStationEnvironment station;
  station.createActivities();
  EXPECT_FALSE(station.built());
  EXPECT_EQ(station.placeCount(), 0u);
  EXPECT_TRUE(station.getActivities(A::Bar).empty());
}
