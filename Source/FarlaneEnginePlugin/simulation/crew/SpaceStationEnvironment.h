#pragma once
// The activity places of a planet's space station: eight of every station-enabled definition,
// built once when the solar system is generated (on the generation worker; it touches only its
// own lists and reads the catalogue).

#include "simulation/crew/CharacterActivity.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class PlanetaryObject;

class SpaceStationEnvironment {
public:
  static constexpr int PlacesPerDefinition = 8;

  SpaceStationEnvironment() = default;
  SpaceStationEnvironment(const SpaceStationEnvironment&) = delete;
  SpaceStationEnvironment& operator=(const SpaceStationEnvironment&) = delete;

  // Needs the catalogue; does nothing once built.
  void createActivities();

  // Registered under the definition's activity id, so variants share their base's entry.
  void addActivity(CharacterActivity* activity);
  const std::vector<CharacterActivity*>& activities(std::int32_t activityId) const;
  std::size_t placeCount() const { return mStationActivities.size(); }
  const std::deque<CharacterActivity>& stationActivities() const { return mStationActivities; }
  bool built() const { return mBuilt; }

  PlanetaryObject* mOwnerPlanet = nullptr;
  const ActivityCatalogue* mCatalogue = nullptr;

private:
  std::map<std::int32_t, std::vector<CharacterActivity*>> mRegistry;
  std::deque<CharacterActivity> mStationActivities;  // stable addresses for the registry
  bool mBuilt = false;
};

}  // namespace Quill::FarlaneBase
