#pragma once
// The activity places of a planet's space station: eight of every station-enabled definition,
// built once when the solar system is generated (on the generation worker; it touches only its
// own lists and reads the catalogue). Docked crew find them through its task environment part.

#include "simulation/crew/CharacterActivity.h"
#include "simulation/ships/ShipTaskRegistry.h"

#include <cstddef>
#include <deque>

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class PlanetaryObject;

class SpaceStationEnvironment : public TaskEnvironment {
public:
  static constexpr int PlacesPerDefinition = 8;

  SpaceStationEnvironment() = default;
  SpaceStationEnvironment(const SpaceStationEnvironment&) = delete;
  SpaceStationEnvironment& operator=(const SpaceStationEnvironment&) = delete;

  // Needs the catalogue; does nothing once built. Places are registered under their definition's
  // activity id, so variants share their base's entry.
  void createActivities();

  std::size_t placeCount() const { return mStationActivities.size(); }
  const std::deque<CharacterActivity>& stationActivities() const { return mStationActivities; }
  bool built() const { return mBuilt; }

  PlanetaryObject* mOwnerPlanet = nullptr;
  const ActivityCatalogue* mCatalogue = nullptr;

private:
  std::deque<CharacterActivity> mStationActivities;  // stable addresses for the registry
  bool mBuilt = false;
};

}  // namespace Quill::FarlaneBase
