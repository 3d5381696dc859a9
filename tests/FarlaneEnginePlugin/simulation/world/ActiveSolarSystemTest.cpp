/*
 * Checks the current system's tree of sun, planets and moons: planet lookup through the sun's
 * child list, the hour relay that moves every body, ring research exploring planets, clearing, and
 * saving planet state into a regenerated system. The fixture's addPlanets builds planets outward
 * with one moon each, and advance drives the hour signal and each planet's ban clock as two
 * separate steps. Tests wire a TimeKeeper's hour signal into mHourCallback to show that bodies
 * created or destroyed later stay in step with the clock. Save tests regenerate the same layout
 * and then overlay the saved planets by index.
 */
#include "simulation/world/ActiveSolarSystem.h"

#include "orvanta.pb.h"
#include "simulation/world/TimeKeeper.h"

#include <gtest/gtest.h>

#include <vector>

using Quill::FarlaneBase::ActiveSolarSystem;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::FarlaneBase::TimeKeeper;

namespace {

class ActiveSolarSystemTest : public ::testing::Test {
protected:
  // Planets in ring order, each with one moon.
  void addPlanets(ActiveSolarSystem& system, int count) {
    // Planet n orbits at 1000 * (n + 1), so planet 0 sits at 1000 and planet 2 at 3000; the seeds
    // 100 + n for planets and 200 + n for moons keep every body distinct.
    for (int n = 0; n < count; ++n) {
      PlanetaryObject* planet = system.mSun.createChild(
          1000.0f * static_cast<float>(n + 1), 10.0f + static_cast<float>(n), 0.3f * static_cast<float>(n),
          "Planet", "", 1.0f, 1.0f, 100u + static_cast<std::uint32_t>(n));
      planet->createChild(50.0f, 2.0f, 0.5f, "Moon", "", 0.2f, 1.0f, 200u + static_cast<std::uint32_t>(n));
    }
  }

  // Reads each planet's explored flag by index, giving one flag per planet in ring order for the
  // tests to compare.
  std::vector<bool> explored(const ActiveSolarSystem& system) const {
    std::vector<bool> flags;
    for (std::size_t n = 0; n < system.getPlanetCount(); ++n) flags.push_back(system.getPlanet(n)->mExplored);
    return flags;
  }

  // The hour moves the bodies; the planets' saved time is their ban clock, which runs apart.
  static void advance(ActiveSolarSystem& system, double gameTime) {
    // The hour signal only moves the bodies, so the ban is counted down by a separate updateBan
    // call: a ban of 4.0 advanced to 3.25 leaves 0.75, as the save test expects.
    system.mPlanetHourSignal.emit(gameTime);
    for (std::size_t n = 0; n < system.getPlanetCount(); ++n) system.getPlanet(n)->updateBan(gameTime);
  }

  ActiveSolarSystem mSystem;
};

TEST_F(ActiveSolarSystemTest, StartsEmpty) {
  EXPECT_EQ(mSystem.mSun.getName(), "Sun");
  EXPECT_EQ(mSystem.mSun.getDescription(), "Solar Center");
  EXPECT_EQ(mSystem.mSun.getSeed(), 42u);
  EXPECT_EQ(mSystem.mSun.getOrbitRadius(), 0.0f);
  EXPECT_EQ(mSystem.getPlanetCount(), 0u);
  EXPECT_EQ(mSystem.mSystemValue, 0);
  // Ring counts of -1 mean the counts have not been set yet.
  EXPECT_EQ(mSystem.mRingPlanetCounts, (std::array<std::int32_t, 3>{-1, -1, -1}));
  EXPECT_EQ(mSystem.mRingResearched, (std::array<bool, 3>{false, false, false}));
  // With no planets, index 0 gives nullptr rather than failing.
  EXPECT_EQ(mSystem.getPlanet(0), nullptr);
}

TEST_F(ActiveSolarSystemTest, PlanetLookupFollowsTheSunsList) {
  addPlanets(mSystem, 3);
  EXPECT_EQ(mSystem.getPlanet(0), mSystem.mSun.getChild(0));
  EXPECT_EQ(mSystem.getPlanet(0)->getOrbitRadius(), 1000.0f);  // innermost first
  EXPECT_EQ(mSystem.getPlanet(2)->getOrbitRadius(), 3000.0f);
  EXPECT_EQ(mSystem.getPlanet(3), nullptr);
  // The largest size_t also gives nullptr, so lookup checks the index against the list and does
  // not wrap around.
  EXPECT_EQ(mSystem.getPlanet(~std::size_t{0}), nullptr);
}

TEST_F(ActiveSolarSystemTest, ClockHourMovesEveryBodyParentsFirst) {
  addPlanets(mSystem, 2);
  TimeKeeper clock;
  mSystem.mHourCallback.connect(clock.mHourSignal);
  // Speed equals the day length in seconds, so update(0.1f) covers 0.1 day, which is 2.4 game
  // hours and therefore two hour ticks.
  clock.mSpeed = static_cast<float>(TimeKeeper::DayLengthSeconds);  // one day per real second

  clock.update(0.1f);  // past the first two hours
  const double hour = mSystem.getPlanet(0)->getCurrentTime();
  ASSERT_GT(hour, 0.0);
  // The sun and every planet and moon must report the same hour after the tick.
  EXPECT_EQ(mSystem.mSun.getCurrentTime(), hour);
  for (std::size_t n = 0; n < mSystem.getPlanetCount(); ++n) {
    const PlanetaryObject* planet = mSystem.getPlanet(n);
    const PlanetaryObject* moon = planet->getChild(0);
    EXPECT_EQ(planet->getCurrentTime(), hour);
    EXPECT_EQ(moon->getCurrentTime(), hour);
    // A moon orbits where its planet is now, not where it was an hour ago.
    const hkvVec2 expected = moon->calculatePosition(hour);
    EXPECT_NEAR(moon->getPosition().x, expected.x, 1e-2f);
    EXPECT_NEAR(moon->getPosition().y, expected.y, 1e-2f);
  }
}

TEST_F(ActiveSolarSystemTest, BodiesAddedLaterJoinTheHourAndLeaveWithTheSystem) {
  TimeKeeper clock;
  mSystem.mHourCallback.connect(clock.mHourSignal);
  addPlanets(mSystem, 1);
  // The planet and its moon were created after the connection and still received 0.5, so bodies
  // join the relay when they are created.
  clock.mHourSignal.emit(0.5);
  EXPECT_EQ(mSystem.getPlanet(0)->getChild(0)->getCurrentTime(), 0.5);

  mSystem.clear();
  EXPECT_EQ(mSystem.getPlanetCount(), 0u);
  // Only the sun is left after clear, and it still follows the clock.
  clock.mHourSignal.emit(0.75);  // no dangling bodies on the relay
  EXPECT_EQ(mSystem.mSun.getCurrentTime(), 0.75);

  {
    // This system is destroyed at the end of the scope; the emit after the scope shows that the
    // surviving system still updates.
    ActiveSolarSystem shortLived;
    shortLived.mHourCallback.connect(clock.mHourSignal);
    addPlanets(shortLived, 2);
  }
  clock.mHourSignal.emit(1.0);  // the destroyed system left the clock
  EXPECT_EQ(mSystem.mSun.getCurrentTime(), 1.0);
}

TEST_F(ActiveSolarSystemTest, MarkRingResearchedExploresTheRingsPlanets) {
  struct Case {
    std::array<std::int32_t, 3> counts;
    int planets;
    std::vector<std::int32_t> rings;
    std::vector<bool> explored;
    std::array<bool, 3> flags;
  };
  // The expected flags agree with exploring the first c0 + ... + cr planets for ring r: counts
  // {2,3,4} with ring 1 give 5, {-1,3,4} with ring 1 give -1 + 3 = 2, {-1,-1,-1} with ring 0 give
  // none, and {5,5,5} with ring 2 ask for 15 but only 3 exist. The ring's flag is set even when no
  // planet changes.
  const std::vector<Case> cases{
      {{2, 3, 4}, 9, {1}, {true, true, true, true, true, false, false, false, false}, {false, true, false}},
      {{2, 3, 4}, 9, {1, 2}, std::vector<bool>(9, true), {false, true, true}},
      {{2, 3, 4}, 9, {0}, {true, true, false, false, false, false, false, false, false}, {true, false, false}},
      {{-1, -1, -1}, 3, {0}, {false, false, false}, {true, false, false}},  // counts not set yet
      {{-1, 3, 4}, 6, {1}, {true, true, false, false, false, false}, {false, true, false}},
      {{5, 5, 5}, 3, {2}, {true, true, true}, {false, false, true}},  // stops at the list's end
  };
  for (const Case& c : cases) {
    ActiveSolarSystem system;
    addPlanets(system, c.planets);
    system.mRingPlanetCounts = c.counts;
    for (std::int32_t ring : c.rings) system.markRingResearched(ring);
    EXPECT_EQ(explored(system), c.explored);
    EXPECT_EQ(system.mRingResearched, c.flags);
  }
}

TEST_F(ActiveSolarSystemTest, MarkRingResearchedRefusesAnUnknownRing) {
  addPlanets(mSystem, 2);
  mSystem.mRingPlanetCounts = {1, 1, 0};
  // Rings outside 0..2 change neither the planets nor the flags.
  mSystem.markRingResearched(3);
  mSystem.markRingResearched(-1);
  EXPECT_EQ(explored(mSystem), (std::vector<bool>{false, false}));
  EXPECT_EQ(mSystem.mRingResearched, (std::array<bool, 3>{false, false, false}));
}

TEST_F(ActiveSolarSystemTest, ClearEmptiesTheSystem) {
  addPlanets(mSystem, 3);
  mSystem.mSystemValue = 7;
  mSystem.mRingPlanetCounts = {1, 1, 1};
  mSystem.markRingResearched(2);
  // Clear resets the value, the ring counts and the research flags as well as the planet list.
  mSystem.clear();
  EXPECT_EQ(mSystem.getPlanetCount(), 0u);
  EXPECT_EQ(mSystem.mSystemValue, 0);
  EXPECT_EQ(mSystem.mRingPlanetCounts, (std::array<std::int32_t, 3>{-1, -1, -1}));
  EXPECT_EQ(mSystem.mRingResearched, (std::array<bool, 3>{false, false, false}));
}

TEST_F(ActiveSolarSystemTest, SavedPlanetsLoadIntoTheRegeneratedSystem) {
  addPlanets(mSystem, 3);
  mSystem.getPlanet(1)->setRemainingBan(4.0);
  advance(mSystem, 3.25);
  // Drawing from planet 2's generator before saving checks that the save keeps the generator's
  // position and not only its seed.
  mSystem.getPlanet(2)->mRandom.nextUInt();

  OrvantaPB::ActiveSolarSystem saved;
  mSystem.save(saved);
  ASSERT_EQ(saved.planets_size(), 3);  // the planets only, moons ride with the regeneration
  // Through the bytes, as a save game goes; the world writes the coordinate.
  saved.mutable_coordinate()->set_sector_x(1);
  saved.mutable_coordinate()->set_sector_y(2);
  saved.mutable_coordinate()->set_system_index(0);
  OrvantaPB::ActiveSolarSystem parsed;
  // The message is serialized and parsed back before loading, so only state that survives the byte
  // form can reach the load.
  ASSERT_TRUE(parsed.ParseFromString(saved.SerializeAsString()));

  ActiveSolarSystem regenerated;
  // The target is built with the same layout, and loadPlanets overlays the saved time, ban,
  // position and generator of each planet by index.
  addPlanets(regenerated, 3);
  regenerated.loadPlanets(parsed);
  for (std::size_t n = 0; n < 3; ++n) {
    PlanetaryObject* before = mSystem.getPlanet(n);
    PlanetaryObject* after = regenerated.getPlanet(n);
    EXPECT_EQ(after->getCurrentTime(), 3.25);
    EXPECT_EQ(after->getRemainingBan(), before->getRemainingBan());
    EXPECT_EQ(after->getRemainingBan(), n == 1 ? 0.75 : 0.0);
    EXPECT_EQ(after->getPosition(), before->getPosition());
    EXPECT_EQ(after->mRandom.nextUInt(), before->mRandom.nextUInt());
  }
}

TEST_F(ActiveSolarSystemTest, LoadPairsPlanetsByPositionWhenCountsDiffer) {
  addPlanets(mSystem, 2);
  advance(mSystem, 2.0);
  OrvantaPB::ActiveSolarSystem saved;
  mSystem.save(saved);

  ActiveSolarSystem larger;
  addPlanets(larger, 3);
  // Saved entries pair with planets by index: the third planet has no entry and keeps time 0,
  // while the smaller system ignores the extra entry and gains no planet.
  larger.loadPlanets(saved);
  EXPECT_EQ(larger.getPlanet(1)->getCurrentTime(), 2.0);
  EXPECT_EQ(larger.getPlanet(2)->getCurrentTime(), 0.0);  // nothing saved for it

  ActiveSolarSystem smaller;
  addPlanets(smaller, 1);
  smaller.loadPlanets(saved);
  EXPECT_EQ(smaller.getPlanet(0)->getCurrentTime(), 2.0);
  EXPECT_EQ(smaller.getPlanetCount(), 1u);
}

}  // namespace
