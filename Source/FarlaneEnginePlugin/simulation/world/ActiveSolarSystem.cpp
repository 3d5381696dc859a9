/*
 * Manages the current solar system, whose planets are the sun's children listed in ring order. The
 * per-ring planet counts tell markRingResearched which prefix of that list belongs to rings 0 up
 * to a given ring. The hour callback relays the clock's time through mPlanetHourSignal, which the
 * sun is connected to so that it reaches every body. Save and load pair planets by position in the
 * list.
 */
#include "simulation/world/ActiveSolarSystem.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"

#include <algorithm>

namespace Quill::FarlaneBase {

ActiveSolarSystem::ActiveSolarSystem()
    : mHourCallback(0), mSun(nullptr, 0.0f, 0.0f, 0.0f, "Sun", "Solar Center", 1.0f, 0.0f, 42u) {
  // Bound to relayHour, so connecting this callback to the clock forwards each hour into
  // mPlanetHourSignal.
  mHourCallback.bind<&ActiveSolarSystem::relayHour>(this);
  // Bodies created under the sun later join this signal through the sun.
  mSun.connectUpdate(mPlanetHourSignal);
}

// Disconnecting first ensures that no body receives an hour while the children are being
// destroyed.
ActiveSolarSystem::~ActiveSolarSystem() {
  // The relay signal first, then the bodies, then the clock's callback.
  mPlanetHourSignal.disconnectAll();
  mSun.destroyChildren();
}

void ActiveSolarSystem::markRingResearched(std::int32_t ring) {
  if (ring < 0 || ring >= OrbitRing::OrbitRingCount) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "ActiveSolarSystem: no ring %d to research", ring);
    return;
  }
  std::int32_t planets = 0;
  // Sums the counts of every ring up to and including this one. For example, counts {2, 3, 1} with
  // ring 1 give 5, so the first five children are explored.
  for (std::int32_t r = 0; r <= ring; ++r) planets += mRingPlanetCounts[static_cast<std::size_t>(r)];
  const std::size_t marked =
      planets > 0 ? std::min(static_cast<std::size_t>(planets), mSun.getChildCount()) : 0;
  for (std::size_t n = 0; n < marked; ++n) mSun.getChild(n)->mExplored = true;
  mRingResearched[static_cast<std::size_t>(ring)] = true;
}

// Leaves the hour relay and the sun's connection in place, so a newly generated system receives
// hours without being connected again.
void ActiveSolarSystem::clear() {
  mSun.destroyChildren();
  mSystemValue = 0;
  mRingPlanetCounts.fill(NoCount);
  mRingResearched.fill(false);
}

void ActiveSolarSystem::save(OrvantaPB::ActiveSolarSystem& out) const {
  // One entry per child in list order, which is the order loadPlanets and holdsSavedPlanets rely
  // on.
  for (std::size_t n = 0; n < mSun.getChildCount(); ++n) mSun.getChild(n)->save(*out.add_planets());
}

bool ActiveSolarSystem::holdsSavedPlanets(const OrvantaPB::ActiveSolarSystem& in) const {
  // Requires an exact count match first; only then is each saved planet tested against the body at
  // the same position.
  if (static_cast<std::size_t>(in.planets_size()) != mSun.getChildCount()) return false;
  for (std::size_t n = 0; n < mSun.getChildCount(); ++n)
    if (!mSun.getChild(n)->mayHold(in.planets(static_cast<int>(n)))) return false;
  return true;
}

void ActiveSolarSystem::loadPlanets(const OrvantaPB::ActiveSolarSystem& in) {
  const std::size_t saved = static_cast<std::size_t>(in.planets_size());
  // A mismatch is logged but not refused.
  if (saved != mSun.getChildCount())
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "ActiveSolarSystem: %zu saved planets for %zu in the system", saved, mSun.getChildCount());
  // Only the shared prefix is loaded. For example, 5 saved planets against 4 present loads the
  // first 4 and ignores the fifth.
  const std::size_t count = std::min(saved, mSun.getChildCount());
  for (std::size_t n = 0; n < count; ++n) mSun.getChild(n)->load(in.planets(static_cast<int>(n)));
}

}  // namespace Quill::FarlaneBase
