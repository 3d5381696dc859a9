/*
 * Tests the body tree: a sun at the root, with planets and moons placed at their parent's position
 * plus a circular orbit of given radius, period and start angle. Covered are the polar and
 * Cartesian answers for offsets from the current time, the orientation and orbital velocity
 * conventions, and updates driven by an hour signal. Also covered are the music slots, the docking
 * ban countdown and its end signal. Save and load are checked on a body rebuilt by the same
 * createChild calls. The last test checks that remembered positions match a never-asked body bit
 * for bit.
 */
#include "simulation/planets/Planet.h"

#include "EconomyTestPlanet.h"
#include "orvanta.pb.h"
#include "simulation/planets/EconomyTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Quill::FarlaneBase::MusicType;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::QuillBase::Callback;
using Quill::QuillBase::Signal;

namespace {

// Double precision, so expected angles are built in double and compared within tolerances.
constexpr double Pi = 3.141592653589793;

// Counts deliveries of a signal through a callback bound to hit.
struct Counter {
  int calls = 0;
  void hit() { ++calls; }
};

}  // namespace

TEST(PlanetaryObject, SunStandsStillWithFiniteValues) {
  auto sun = OrvantaTest::makeSun();
  EXPECT_EQ(sun->getAngularSpeed(), 0.0f);
  // A period of zero gives a speed of zero instead of an infinite one.
  EXPECT_EQ(sun->getOrbitalSpeed(), 0.0f);  // zero period: no division by zero
  sun->update(123.0);
  EXPECT_EQ(sun->getPosition(), hkvVec2(0.0f, 0.0f));
  EXPECT_EQ(sun->getOrbitalVelocity(), hkvVec2(0.0f, 0.0f));
  const hkvVec2 o = sun->getOrientation(5.0f);
  EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y));
  EXPECT_EQ(sun->getDepth(), 50);
}

TEST(PlanetaryObject, ZeroPeriodBodyStaysBesideItsParent) {
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* planet = sun->createChild(10.0f, 100.0f, 0.5f, "P", "", 1, 0, 1);
  // Period 0 with start angle 1.0 and radius 2, so at every t the body sits at its parent plus
  // 2·(cos 1, sin 1).
  PlanetaryObject* still = planet->createChild(2.0f, 0.0f, 1.0f, "S", "", 1, 0, 2);
  for (double t : {0.0, 3.7, 50.0}) {
    sun->update(t);
    planet->update(t);
    still->update(t);
    const hkvVec2 expected = planet->getPosition() + hkvVec2(2.0f * std::cos(1.0f), 2.0f * std::sin(1.0f));
    EXPECT_NEAR(still->getPosition().x, expected.x, 1e-5);
    EXPECT_NEAR(still->getPosition().y, expected.y, 1e-5);
    EXPECT_EQ(still->getOrbitalSpeed(), 0.0f);
  }
}

TEST(PlanetaryObject, PositionsAndVelocitiesAtOffsets) {
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* planet = sun->createChild(10.0f, 20.0f, 0.25f, "P", "", 1, 0, 1);
  // Period 20 gives about 0.314 per unit of time; at 3.0 plus the 0.25 start angle the angle is
  // about 1.19.
  const float omega = static_cast<float>(2.0 * Pi / 20.0);
  planet->update(3.0);
  const float alpha = planet->getCurrentAngle();
  EXPECT_NEAR(alpha, std::fmod(3.0 * omega + 0.25, 2 * Pi), 1e-6);

  for (float t : {0.0f, 1.5f, 10.0f, 400.0f}) {
    const auto polar = planet->getPolarPosition(t);
    EXPECT_EQ(polar.radius, 10.0f);
    EXPECT_FLOAT_EQ(polar.angle, alpha + omega * t);  // not wrapped
    const auto v = planet->getPolarVelocity(t);
    EXPECT_EQ(v.radius, 0.0f);
    EXPECT_EQ(v.angle, omega);
    const auto both = planet->getPolarPositionAndVelocity(t);
    EXPECT_EQ(both.position, polar);
    EXPECT_EQ(both.velocity, v);
    // The Cartesian answer wraps the angle first; both give the same point.
    const hkvVec2 p = planet->getPosition(t);
    const hkvVec2 q = polar.toCartesian();
    EXPECT_NEAR(p.x, q.x, 2e-3) << t;
    EXPECT_NEAR(p.y, q.y, 2e-3) << t;
    // The same moment from absolute time.
    const hkvVec2 r = planet->calculatePosition(3.0 + t);
    EXPECT_NEAR(p.x, r.x, 2e-3) << t;
    EXPECT_NEAR(p.y, r.y, 2e-3) << t;
  }
  // At offset 400 the angle is about 1.19 + 125.7, far past 2π, which shows that polar answers
  // never wrap.
  EXPECT_GT(planet->getPolarPosition(400.0f).angle, 2 * Pi);
  EXPECT_TRUE(planet->isInOrbit());
  EXPECT_FALSE(planet->isTravelling());
  // A body answers 0, not a ship flag.
  EXPECT_EQ(planet->isSpaceShip(), 0);
}

TEST(PlanetaryObject, MoonPositionIsParentPositionPlusOwnOrbit) {
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* planet = sun->createChild(10.0f, 20.0f, 0.0f, "P", "", 1, 0, 1);
  PlanetaryObject* moon = planet->createChild(1.0f, 2.0f, 0.0f, "M", "", 1, 0, 2);
  for (float t : {0.0f, 0.5f, 7.25f}) {
    const hkvVec2 p = planet->getPosition(t);
    const hkvVec2 m = moon->getPosition(t);
    // Period 2 gives π per unit; at 7.25 that is 7.25π, which wraps to 1.25π at the float 2π.
    const float beta = std::fmod(static_cast<float>(2.0 * Pi / 2.0) * t, 6.2831855f);
    EXPECT_NEAR(m.x, p.x + std::cos(beta), 1e-4);
    EXPECT_NEAR(m.y, p.y + std::sin(beta), 1e-4);
    // Polar answers stay relative to the parent.
    EXPECT_EQ(moon->getPolarPosition(t).radius, 1.0f);
  }
  // Depth grows by one per generation from the sun's 50: the planet is 51 and the moon 52.
  EXPECT_EQ(moon->getDepth(), 52);
  // The index counts among the parent's own children, so a planet's first moon is 0.
  EXPECT_EQ(moon->getIndex(), 0);
  EXPECT_EQ(planet->getChild(0), moon);
  EXPECT_EQ(planet->getChild(1), nullptr);
}

// Planets point along (-s cos θ, s sin θ) of their absolute orbit angle, while the stored orbital
// velocity after an update is the radius turned a quarter to the right times the orbital speed.
TEST(PlanetaryObject, OrientationAndOrbitalVelocityConventions) {
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* planet = sun->createChild(4.0f, 8.0f, 0.0f, "P", "", 1, 0, 1);
  const float s = planet->getOrbitalSpeed();
  // Radius times 2π over the period: 4·2π/8 = π.
  EXPECT_FLOAT_EQ(s, 4.0f * 6.2831855f / 8.0f);
  struct Case {
    double time;
    float offset;
    double theta;
  };
  // Angular speed is π/4, so θ is π/4 times the current time plus the offset: offset 2 at time 0
  // and offset 1 at time 1 both give π/2, and offset 2 at time 2 gives π.
  for (const Case& c : {Case{0.0, 0.0f, 0.0}, Case{0.0, 2.0f, Pi / 2}, Case{1.0, 1.0f, Pi / 2},
                        Case{2.0, 2.0f, Pi}}) {
    planet->update(c.time);
    const hkvVec2 o = planet->getOrientation(c.offset);
    EXPECT_NEAR(o.x, -s * std::cos(c.theta), 1e-4);
    EXPECT_NEAR(o.y, s * std::sin(c.theta), 1e-4);
  }
  planet->update(2.0);  // a quarter orbit: position (0, 4)
  EXPECT_NEAR(planet->getPosition().x, 0.0f, 1e-5);
  EXPECT_NEAR(planet->getPosition().y, 4.0f, 1e-5);
  EXPECT_NEAR(planet->getOrbitalVelocity().x, s, 1e-5);  // (y, -x) of (0, 1), times s
  EXPECT_NEAR(planet->getOrbitalVelocity().y, 0.0f, 1e-5);
}

TEST(PlanetaryObject, TreeUpdatesParentsBeforeChildrenOnTheHourSignal) {
  Signal<void (*)(double)> hour;
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* a = sun->createChild(10.0f, 20.0f, 0.0f, "A", "", 1, 0, 1);
  sun->connectUpdate(hour);
  // Created after connectUpdate, yet it is still connected: four callbacks for sun, A, moon and B.
  PlanetaryObject* moon = a->createChild(1.0f, 3.0f, 0.0f, "M", "", 1, 0, 2);  // after connecting
  PlanetaryObject* b = sun->createChild(30.0f, 50.0f, 1.0f, "B", "", 1, 0, 3);
  EXPECT_EQ(hour.size(), 4u);
  hour.emit(6.5);
  for (PlanetaryObject* body : {sun.get(), a, moon, b}) EXPECT_EQ(body->getCurrentTime(), 6.5);
  // The moon built on its parent's position of this very update.
  const hkvVec2 expected = a->calculatePosition(6.5) + hkvVec2(std::cos(moon->getCurrentAngle()),
                                                               std::sin(moon->getCurrentAngle()));
  EXPECT_NEAR(moon->getPosition().x, expected.x, 1e-4);
  EXPECT_NEAR(moon->getPosition().y, expected.y, 1e-4);
  std::vector<std::int8_t> priorities;
  for (const auto* cb : hour.callbacks()) priorities.push_back(cb->priority);
  // All four share priority 50, so priority alone does not set the order of parent and child.
  EXPECT_EQ(priorities, (std::vector<std::int8_t>{50, 50, 50, 50}));

  // Removing the children also drops their callbacks, leaving the sun's alone.
  sun->destroyChildren();
  EXPECT_EQ(sun->getChildCount(), 0u);
  EXPECT_EQ(hour.size(), 1u);
}

TEST(PlanetaryObject, MusicSlotsFillTwoAtATime) {
  auto sun = OrvantaTest::makeSun();
  sun->addMusicType(MusicType::HighTechMusic);
  sun->addMusicType(MusicType::PiratesMusic);
  sun->addMusicType(MusicType::WellnessMusic);
  sun->addMusicType(MusicType::AgricultureMusic);
  // Each theme takes two slots; three themes fill all six, so the fourth added has no slot left.
  const std::vector<int> slots(std::begin(sun->mMusicThemes), std::end(sun->mMusicThemes));
  EXPECT_EQ(slots, (std::vector<int>{2, 2, 3, 3, 4, 4}));
}

TEST(PlanetaryObject, DockingBanRunsOutOnceAndNeverWhenUnlimited) {
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* p = sun->createChild(10.0f, 20.0f, 0.0f, "P", "", 1, 0, 1);
  Counter ended;
  Callback<void (*)()> cb;
  cb.bind<&Counter::hit>(&ended);
  p->mBanEndedSignal.connect(cb);

  // Sets the ban clock at 1.0 first; the 0.5 ban then counts down from there: 0.25 remain at 1.25
  // and none at 1.5.
  p->updateBan(1.0);
  p->setRemainingBan(0.5);
  p->updateBan(1.25);
  EXPECT_DOUBLE_EQ(p->getRemainingBan(), 0.25);
  p->updateBan(1.5);  // reaches exactly 0
  EXPECT_EQ(ended.calls, 1);
  EXPECT_EQ(p->getRemainingBan(), 0.0);
  // A ban already at zero does not fire its end signal again.
  p->updateBan(3.0);
  EXPECT_EQ(ended.calls, 1);

  // NoBan neither counts down nor fires.
  p->setRemainingBan(PlanetaryObject::NoBan);
  p->updateBan(100.0);
  EXPECT_EQ(p->getRemainingBan(), PlanetaryObject::NoBan);
  EXPECT_EQ(ended.calls, 1);
}

TEST(PlanetaryObject, FirstChildIsTheCataport) {
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* first = sun->createChild(5.0f, 20.0f, 0.0f, "Cataport", "", 1, 0, 1);
  PlanetaryObject* second = sun->createChild(9.0f, 30.0f, 0.0f, "B", "", 1, 0, 2);
  EXPECT_TRUE(first->isCataport());
  EXPECT_FALSE(second->isCataport());
  EXPECT_EQ(second->getIndex(), 1);
}

TEST(PlanetaryObject, InfoWithoutStationWritesTheFrameOnly) {
  auto sun = OrvantaTest::makeSun();
  std::ostringstream out;
  // A default-built table set and no station: only the header, the rule and the trailing blank
  // line are written.
  const Quill::FarlaneBase::EconomyTables tables;
  sun->info(out, tables, nullptr, 0.0);
  EXPECT_EQ(out.str(),
            "---------- Planet Sun ------------\n-------------------------------------------\n\n");
}

TEST(PlanetaryObject, SharedEmptyTrajectoryAndSpin) {
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* a = sun->createChild(5.0f, 20.0f, 0.0f, "A", "", 1, 4.0f, 1);
  auto& ta = a->getTrajectory();
  ta.mConverged = true;
  auto& tb = sun->getTrajectory();
  EXPECT_EQ(&ta, &tb);
  EXPECT_FALSE(tb.mConverged);
  EXPECT_TRUE(tb.mPhases.empty());
  EXPECT_EQ(tb.mTotalDuration, -1.0f);
  EXPECT_EQ(tb.mTarget, nullptr);
  // The sixth createChild argument of 4.0 acts as the spin period: 5·2π/4 = 2.5π, which wraps to
  // 0.5π, while the sun has no spin.
  EXPECT_NEAR(a->getSpinAngle(5.0), std::fmod(5.0 * 2 * Pi / 4.0, 2 * Pi), 1e-5);
  EXPECT_EQ(sun->getSpinAngle(5.0), 0.0f);
}

TEST(PlanetaryObject, KeepsGeneratorStateAndBanThroughSaveAndLoad) {
  auto sun = OrvantaTest::makeSun();
  sun->createChild(5.0f, 30.0f, 0.0f, "Inner", "", 1, 0, 1);
  PlanetaryObject* outer = sun->createChild(12.0f, 80.0f, 2.0f, "Outer", "", 1, 0, 2);
  // Two draws move the generator off its seeded start, so load must restore the state and not
  // reseed it.
  outer->mRandom.nextUInt();
  outer->mRandom.nextUInt();
  outer->updateBan(10.0);
  outer->setRemainingBan(3.5);
  OrvantaPB::Planet record;
  outer->save(record);
  std::string bytes;
  ASSERT_TRUE(record.SerializeToString(&bytes));
  // Drawn after the save, so it is the next value the loaded generator must give.
  const std::uint32_t expectedDraw = outer->mRandom.nextUInt();

  // The same body rebuilt from its seed, as a loaded game does.
  auto sun2 = OrvantaTest::makeSun();
  // The Inner sibling is created first again, so Outer gets the same place and arguments as the
  // saved body.
  sun2->createChild(5.0f, 30.0f, 0.0f, "Inner", "", 1, 0, 1);
  PlanetaryObject* rebuilt = sun2->createChild(12.0f, 80.0f, 2.0f, "Outer", "", 1, 0, 2);
  OrvantaPB::Planet parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  rebuilt->load(parsed);
  EXPECT_EQ(rebuilt->mRandom.nextUInt(), expectedDraw);
  EXPECT_EQ(rebuilt->getBanClockTime(), 10.0);
  EXPECT_EQ(rebuilt->getRemainingBan(), 3.5);
  EXPECT_EQ(rebuilt->getCurrentTime(), 10.0);  // moved to the saved time
  EXPECT_EQ(rebuilt->getPosition().x, outer->calculatePosition(10.0).x);
  EXPECT_EQ(rebuilt->getPosition().y, outer->calculatePosition(10.0).y);
}

// The job board goes with the body's save once generation has set it up; the traits' applicant
// count is the board's target.
TEST(PlanetaryObject, JobBoardTravelsWithTheSaveOnceSetUp) {
  auto sun = OrvantaTest::makeSun();
  PlanetaryObject* planet = sun->createChild(12.0f, 80.0f, 2.0f, "Outer", "", 1, 0, 2);
  OrvantaPB::Planet before;
  planet->save(before);
  EXPECT_FALSE(before.has_job_board());

  planet->getJobBoard().init(77, nullptr, nullptr);
  // Doubling gives 12, so the traits' applicant count was 6, and the board takes it as its target.
  planet->setApplicantCount(planet->applicantCount() * 2);
  EXPECT_EQ(planet->getJobBoard().targetCount(), 12);
  planet->setSkillWeight(2, 5.0f);
  planet->updateBan(6.0);
  // Brings the board to 6.0, the last update time that must come back after load.
  planet->getJobBoard().update(6.0);
  OrvantaPB::Planet record;
  planet->save(record);
  ASSERT_TRUE(record.has_job_board());

  auto sun2 = OrvantaTest::makeSun();
  PlanetaryObject* rebuilt = sun2->createChild(12.0f, 80.0f, 2.0f, "Outer", "", 1, 0, 2);
  rebuilt->getJobBoard().init(77, nullptr, nullptr);  // generation runs before a save is applied
  rebuilt->load(record);
  const auto& board = rebuilt->getJobBoard();
  ASSERT_EQ(board.applicantCount(), planet->getJobBoard().applicantCount());
  for (std::int32_t slot = 0; slot < board.applicantCount(); ++slot) {
    EXPECT_EQ(board.applicant(slot).mIdentity.mRequest.mSeed,
              planet->getJobBoard().applicant(slot).mIdentity.mRequest.mSeed);
    EXPECT_EQ(board.departureTime(slot), planet->getJobBoard().departureTime(slot));
  }
  EXPECT_EQ(rebuilt->getSkillWeight(2), 5.0f);
  EXPECT_EQ(board.lastUpdateTime(), 6.0);
}

namespace {

// Compares raw bytes, so any rounding difference, or -0.0 against 0.0, counts as a mismatch.
bool sameBits(const hkvVec2& a, const hkvVec2& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Positions are kept by the exact time asked; each answer must be the one a body that was never
// asked before computes. A fast orbit turns visibly between two times that one float cannot tell
// apart, and a moon builds on its parent's answer.
TEST(PlanetaryObject, KeptPositionsAnswerOnlyTheirOwnTime) {
  auto sun = OrvantaTest::makeSun();
  const auto moonOfNewPlanet = [&sun] {
    // A period of 1e-3 is so fast that the 1e-7 step below turns it about 6e-4 radians, visible at
    // radius 10.
    PlanetaryObject* planet = sun->createChild(10.0f, 1e-3f, 0.3f, "P", "", 1, 0, 1);
    return planet->createChild(2.0f, 0.7f, 1.0f, "M", "", 1, 0, 2);
  };
  PlanetaryObject* moon = moonOfNewPlanet();
  // In double this time differs from 5.0, but as a float it is 5.0, so an answer kept by float
  // time would be returned for the wrong moment.
  const double close = 5.0 + 1e-7;
  ASSERT_EQ(static_cast<float>(close), 5.0f);

  // Repeats, returns to 5.0 after close, and passes both signed zeros, so any answer kept from an
  // earlier call shows up.
  for (const double t : {5.0, 5.0, close, 5.0, -0.0, 0.0, 7.25, close}) {
    SCOPED_TRACE(t);
    const hkvVec2 asked = moon->calculatePosition(t);
    // Each call builds a new planet and moon that were never asked before.
    EXPECT_TRUE(sameBits(asked, moonOfNewPlanet()->calculatePosition(t)));
  }

  // Offsets from the current time: the same offset after another update is another place.
  for (const double now : {5.0, close, 6.0}) {
    // The parent is moved before the moon, so the moon builds on this update's parent position.
    moon->getParent()->update(now);
    moon->update(now);
    PlanetaryObject* fresh = moonOfNewPlanet();
    fresh->getParent()->update(now);
    fresh->update(now);
    // Duplicate offsets and both signed zeros catch answers kept from the previous time.
    for (const float offset : {0.5f, 0.5f, -0.0f, 0.0f, 0.25f}) {
      SCOPED_TRACE(testing::Message() << now << " + " << offset);
      const hkvVec2 asked = moon->getPosition(offset);
      PlanetaryObject* other = moonOfNewPlanet();
      other->getParent()->update(now);
      other->update(now);
      EXPECT_TRUE(sameBits(asked, other->getPosition(offset)));
    }
    // After each update the current position must also match a body updated only once.
    EXPECT_TRUE(sameBits(moon->getPosition(), fresh->getPosition()));
  }
}
