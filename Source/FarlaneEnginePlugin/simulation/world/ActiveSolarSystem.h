#pragma once
// The solar system the player is in: the sun with the system's planets (moons beneath them) in
// ring order, the planet count of each ring, the rings the player has researched, and the relay
// that hands the clock's hour to every body of the system.

#include "framework/Signal.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/Planet.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OrvantaPB {
class ActiveSolarSystem;
}

namespace Quill::FarlaneBase {

class ActiveSolarSystem {
public:
  using HourCallback = QuillBase::Callback<void (*)(double)>;
  using HourSignal = QuillBase::Signal<void (*)(double)>;

  static constexpr std::int32_t NoCount = -1;

  ActiveSolarSystem();
  ~ActiveSolarSystem();
  ActiveSolarSystem(const ActiveSolarSystem&) = delete;
  ActiveSolarSystem& operator=(const ActiveSolarSystem&) = delete;

  // Null when n is not below the planet count.
  PlanetaryObject* getPlanet(std::size_t n) const { return mSun.getChild(n); }
  std::size_t getPlanetCount() const { return mSun.getChildCount(); }
  // Explores the planets of rings 0 to ring; an out-of-range ring is refused with a log line.
  void markRingResearched(std::int32_t ring);
  // Back to the empty system: no planets, counts unknown, no ring researched.
  void clear();
  // The planets in list order; the world writes the coordinate.
  void save(OrvantaPB::ActiveSolarSystem& out) const;
  // Saved planet i into planet i of the regenerated system; pairing is by position only.
  void loadPlanets(const OrvantaPB::ActiveSolarSystem& in);
  // The saved planets are this system's: as many, each fitting its place.
  bool holdsSavedPlanets(const OrvantaPB::ActiveSolarSystem& in) const;

  // Declaration order matters: the callback goes last, after the sun and the relay signal.
  HourCallback mHourCallback;
  PlanetaryObject mSun;
  std::int32_t mSystemValue = 0;
  std::array<std::int32_t, OrbitRing::OrbitRingCount> mRingPlanetCounts{NoCount, NoCount, NoCount};
  std::array<bool, OrbitRing::OrbitRingCount> mRingResearched{false, false, false};
  HourSignal mPlanetHourSignal;

private:
  void relayHour(double gameTime) { mPlanetHourSignal.emit(gameTime); }
};

}  // namespace Quill::FarlaneBase
