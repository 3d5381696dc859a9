/*
 * Tests that each activity definition in the crew catalogue builds its own CharacterActivity class
 * carrying the owner's context, and how supply and ammunition-fetch activities behave. The fixture
 * installs a kitchen and a medic room so the ship has supply capacity; create calls the
 * definition's factory and takes ownership of the result. Supply places follow the ship's report
 * for their own supply through mAvailable, draw on it while used and stop listening once
 * destroyed. Fetch places reset only their timer when a participant arrives.
 */
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/CrewBehaviourLeaves.h"

#include "../ships/RoomFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>

using namespace Quill::FarlaneBase;
using A = TempActivities;

namespace {

using Quill::FarlaneBase::CrewTickDays;

// A fixed, distinct address used as a participant's identity; the tests only pass it in and
// compare it, as with leader() below.
NeedSystem* user() {
  static char slot;
  return reinterpret_cast<NeedSystem*>(&slot);
}

class CreatedActivityTest : public ::testing::Test {
protected:
  void SetUp() override {
    // context was copied from world.context when the fixture was built, since world is declared
    // first; only its world pointer is set here.
    context.mWorld = reinterpret_cast<GameWorld*>(&world);
    // Their storage makes the ship's supply capacity.
    ASSERT_TRUE(world.install(TempRooms::Kitchen) && world.install(TempRooms::Medic));
  }
  std::unique_ptr<CharacterActivity> create(std::int32_t row, const TaskOwnerContext& ctx) {
    const ActivityDefinition& d = world.crew.activities.activity(row);
    return std::unique_ptr<CharacterActivity>(d.mFactory(d, ctx));
  }
  std::unique_ptr<CharacterActivity> create(std::int32_t row) { return create(row, context); }
  // Sets the player's ship's supply to the amount.
  void set(ShipSupply::Enum supply, float amount) {
    SpaceShip& ship = *world.ship;
    // changeSupplies takes a change, so the amount minus the current supply sets it outright: 5
    // with 2 held adds 3.
    ship.changeSupplies(supply, amount - supplies(supply));
  }
  float supplies(ShipSupply::Enum supply) const {
    // Only Food is told apart; any other supply reads the medical stock.
    return supply == ShipSupply::Food ? world.ship->getFoodSupplies() : world.ship->getMedicalSupplies();
  }

  RoomTest::RoomWorld world;
  TaskOwnerContext context = world.context;
};

template <class T> bool isA(CharacterActivity* a) { return dynamic_cast<T*>(a) != nullptr; }

TEST_F(CreatedActivityTest, EveryDefinitionMakesItsOwnClassWithTheOwnersContext) {
  struct Case {
    std::int32_t row;
    bool (*check)(CharacterActivity*);
  };
  // Rows that must make exactly the base class, or exactly FetchAmmoActivity, compare typeid; the
  // rest accept the named class through dynamic_cast.
  const Case cases[] = {
      {A::Idle, [](CharacterActivity* a) { return typeid(*a) == typeid(CharacterActivity); }},
      {A::Eat_SnackBay, [](CharacterActivity* a) { return typeid(*a) == typeid(CharacterActivity); }},
      {A::GetHealing_FirstAid, [](CharacterActivity* a) { return typeid(*a) == typeid(CharacterActivity); }},
      {A::GetHealing_Medic_Robodoc, isA<GetHealingActivity>},
      {A::Eat_Kitchen_Banquet, isA<GetCookedFoodActivity>},
      {A::FetchingAmmo, [](CharacterActivity* a) { return typeid(*a) == typeid(FetchAmmoActivity); }},
      {A::FetchingAmmo_AmmoFetch, isA<FetchAmmoActivityAmmoFetch>},
  };
  for (const Case& c : cases) {
    auto activity = create(c.row);
    ASSERT_NE(activity, nullptr) << c.row;
    const auto& made = *activity;
    EXPECT_TRUE(c.check(activity.get())) << c.row << " made " << typeid(made).name();
    EXPECT_EQ(activity->mDefinition, &world.crew.activities.activity(c.row)) << c.row;
    EXPECT_EQ(activity->mOwnerContext.mShip, context.mShip) << c.row;
    EXPECT_EQ(activity->mOwnerContext.mWorld, context.mWorld) << c.row;
  }
}

TEST_F(CreatedActivityTest, SupplyPlacesFollowTheirOwnSupply) {
  struct Case {
    std::int32_t row;
    ShipSupply::Enum used, other;
  };
  for (const Case& c : {Case{A::GetHealing_Medic, ShipSupply::Medical, ShipSupply::Food},
                        Case{A::Eat_Kitchen, ShipSupply::Food, ShipSupply::Medical}}) {
    SCOPED_TRACE(c.row);
    SpaceShip& ship = *world.ship;
    // set raises supplies up to 10 below, so both capacities must hold at least that.
    ASSERT_GE(std::min(ship.getMaxFoodSupplies(), ship.getMaxMedicalSupplies()), 10.0f);
    set(c.used, 0.0f);
    set(c.other, 5.0f);
    auto activity = create(c.row);
    EXPECT_FALSE(activity->mAvailable) << "unavailable until the ship reports";

    set(c.used, 0.0f);
    EXPECT_FALSE(activity->mAvailable);
    set(c.other, 6.0f);
    EXPECT_FALSE(activity->mAvailable) << "the other supply does not count";
    set(c.used, 10.0f);
    EXPECT_TRUE(activity->mAvailable);

    // One user for a tick takes 20 units per day's worth.
    activity->addParticipant(user());
    const float remaining = activity->mRemainingTime;
    // One participant for one tick draws 20 units per day, 20 * CrewTickDays in all, and shortens
    // the remaining time by the same tick.
    activity->update(CrewTickDays, 1.0f, 2.0f);
    EXPECT_NEAR(supplies(c.used), 10.0f - 20.0f * CrewTickDays, 1e-5f);
    EXPECT_FLOAT_EQ(supplies(c.other), 6.0f);
    EXPECT_FLOAT_EQ(activity->mRemainingTime, remaining - CrewTickDays);

    // The supply runs out while it is used: the next update ends it and takes nothing.
    set(c.used, 0.0f);
    EXPECT_FALSE(activity->mAvailable);
    // Counts the connections on the ship's signal for this supply, so destroying the activity can
    // be seen to remove exactly one.
    const std::size_t reports = ship.suppliesSignal(c.used).size();
    activity->update(CrewTickDays, 1.0f, 2.0f);
    EXPECT_TRUE(activity->done());
    EXPECT_FLOAT_EQ(activity->mRemainingTime, 0.0f);
    EXPECT_FLOAT_EQ(supplies(c.used), 0.0f);

    // A destroyed place no longer hears the ship.
    activity.reset();
    EXPECT_EQ(ship.suppliesSignal(c.used).size(), reports - 1);
    set(c.used, 5.0f);
  }
}

TEST_F(CreatedActivityTest, SupplyPlaceWithoutShipStaysUnavailableAndEndsAtOnce) {
  // A default context has no ship: the place never becomes available and ends on its first update.
  TaskOwnerContext stationContext;  // no ship to draw on
  auto activity = create(A::GetHealing_Medic, stationContext);
  ASSERT_NE(activity, nullptr);
  EXPECT_FALSE(activity->mAvailable);
  EXPECT_EQ(static_cast<SupplyActivity*>(activity.get())->supplyShip(), nullptr);

  activity->addParticipant(user());
  activity->update(CrewTickDays, 1.0f, 2.0f);
  EXPECT_TRUE(activity->done());
}

TEST_F(CreatedActivityTest, FetchPlacesOnlyResetTheirTimerOnStart) {
  struct Case {
    std::int32_t row;
    double period;
  };
  // Fetch periods of 1/144 and 1/288 of a day.
  for (const Case& c : {Case{A::FetchingAmmo, 1.0 / 144.0}, Case{A::FetchingAmmo_AmmoFetch, 1.0 / 288.0}}) {
    SCOPED_TRACE(c.row);
    auto made = create(c.row);
    auto* fetch = dynamic_cast<FetchAmmoActivity*>(made.get());
    ASSERT_NE(fetch, nullptr);
    EXPECT_DOUBLE_EQ(fetch->mFetchTimer, c.period);

    int started = 0;
    struct Counter {
      int* n;
      void on(const ActivityDefinition*) { ++*n; }
    } counter{&started};
    Quill::QuillBase::Callback<void (*)(const ActivityDefinition*)> cb;
    cb.bind<&Counter::on>(&counter);
    cb.connect(fetch->mStartedSignal);

    fetch->mRemainingTime = 0.5f;
    // Three periods drive the timer to zero or below; the first arrival then restores the full
    // period, keeps the remaining time and emits no started signal.
    fetch->countDown(c.period * 3);
    EXPECT_LE(fetch->mFetchTimer, 0.0);
    fetch->addParticipant(user());  // the turret crew arrives
    EXPECT_EQ(fetch->leader(), user());
    EXPECT_DOUBLE_EQ(fetch->mFetchTimer, c.period);
    EXPECT_FLOAT_EQ(fetch->mRemainingTime, 0.5f);
    EXPECT_EQ(started, 0);
  }
}

}  // namespace
