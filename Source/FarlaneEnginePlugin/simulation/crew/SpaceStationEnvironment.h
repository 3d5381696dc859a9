#pragma once
// The activity places of a planet's space station: eight of every station-enabled definition,
// built once when the solar system is generated (on the generation worker; it touches only its
// own lists and reads the catalogue). Docked crew find them through its task environment part.

#include "simulation/crew/CharacterActivity.h"
#include "simulation/ships/ShipTaskRegistry.h"

#include <cstddef>
#include <memory>
#include <span>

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
  // activity id, so variants share their base's entry. The places themselves are made when the
  // station is first used (any look at its places or registry): on the main thread, from the
  // catalogue as it stands then, which nothing changes after the world's creation.
  void createActivities();

  std::size_t placeCount() const {
    fillDeferred();
    return mPlaceCount;
  }
  std::span<const CharacterActivity> stationActivities() const {
    fillDeferred();
    return {mStationActivities.get(), mPlaceCount};
  }
  bool built() const { return mBuilt; }

  PlanetaryObject* mOwnerPlanet = nullptr;
  const ActivityCatalogue* mCatalogue = nullptr;

private:
  static void makePlaces(TaskEnvironment& environment);

  // One block, sized before the first place is made: stable addresses for the registry, and one
  // allocation instead of one a place.
  std::unique_ptr<CharacterActivity[]> mStationActivities;
  std::size_t mPlaceCount = 0;
  bool mBuilt = false;
};

}  // namespace Quill::FarlaneBase
