#pragma once
// Every galaxy sector the world has generated, oldest first. A sector is generated once and stays
// for the life of the world; only its research state changes. Not saved: a loaded world
// regenerates the sectors it needs.

#include "simulation/planets/GalaxySector.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace Quill::FarlaneBase {

class GalaxyCache {
public:
  // Null when the sector has not been generated.
  GalaxySector* find(std::int32_t x, std::int32_t y);
  const GalaxySector* find(std::int32_t x, std::int32_t y) const;
  // Appends a sector; references to the sectors already held stay valid.
  GalaxySector& append(GalaxySector sector);

  std::size_t size() const { return mSectors.size(); }
  bool empty() const { return mSectors.empty(); }
  const GalaxySector& operator[](std::size_t n) const { return mSectors[n]; }
  auto begin() const { return mSectors.begin(); }
  auto end() const { return mSectors.end(); }

private:
  std::deque<GalaxySector> mSectors;
};

}  // namespace Quill::FarlaneBase
