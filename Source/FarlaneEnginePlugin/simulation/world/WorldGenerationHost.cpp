/*
 * Forwards the solar system generator's callbacks to the GameWorld: the generated seed and ring
 * counts are stored on the active solar system, and the other two calls go straight to the world.
 */
#include "simulation/world/WorldGenerationHost.h"

#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"

namespace Quill::FarlaneBase {

void WorldGenerationHost::setGeneratedSystem(std::uint32_t seed, const std::array<std::int32_t, 3>& ringCounts) {
  // The unsigned seed is kept as a signed int32, so seeds above INT32_MAX read back negative.
  mWorld.mActiveSolarSystem.mSystemValue = static_cast<std::int32_t>(seed);
  mWorld.mActiveSolarSystem.mRingPlanetCounts = ringCounts;
}

void WorldGenerationHost::initBulletinBoards() { mWorld.initBulletinBoards(); }

void WorldGenerationHost::linkStationActivities() { mWorld.linkStationActivities(); }

}  // namespace Quill::FarlaneBase
