/*
 * Finds a sector by a linear search over the deque and appends at its back. Appending there keeps
 * references to held sectors valid while the world appends more during a reveal.
 */
#include "simulation/world/GalaxyCache.h"

#include <utility>

namespace Quill::FarlaneBase {

GalaxySector* GalaxyCache::find(std::int32_t x, std::int32_t y) {
  for (GalaxySector& sector : mSectors)
    if (sector.x == x && sector.y == y) return &sector;
  return nullptr;
}

const GalaxySector* GalaxyCache::find(std::int32_t x, std::int32_t y) const {
  return const_cast<GalaxyCache*>(this)->find(x, y);
}

GalaxySector& GalaxyCache::append(GalaxySector sector) {
  mSectors.push_back(std::move(sector));
  return mSectors.back();
}

}  // namespace Quill::FarlaneBase
