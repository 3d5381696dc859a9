/*
 * Builds a station's activity places lazily. createActivities only checks the catalogue and queues
 * makePlaces through deferFill. makePlaces then counts the station-enabled definitions, allocates
 * one block for all their places, and initialises and registers each place in turn.
 */
#include "simulation/crew/SpaceStationEnvironment.h"

#include "framework/QuillLog.h"
#include "simulation/crew/ActivityCatalogue.h"

namespace Quill::FarlaneBase {

void SpaceStationEnvironment::createActivities() {
  if (mBuilt) return;  // a second build would double every place
  if (mCatalogue == nullptr) {
    Quill::QuillBase::quillLog(Quill::QuillBase::LogLevel::Error, "station activities need the activity catalogue");
    return;
  }
  deferFill(&SpaceStationEnvironment::makePlaces);
  // Set only after the catalogue check passes, so a call made before mCatalogue is set logs an
  // error and can be retried later.
  mBuilt = true;
}

void SpaceStationEnvironment::makePlaces(TaskEnvironment& environment) {
  // makePlaces is static with the base signature deferFill takes, so the environment is cast back;
  // it is queued only from a SpaceStationEnvironment.
  auto& station = static_cast<SpaceStationEnvironment&>(environment);
  // The first pass sizes the block: three station definitions give 3 * 8 = 24 places.
  std::size_t places = 0;
  for (const ActivityDefinition& definition : station.mCatalogue->mActivities)
    if (definition.mStation) places += PlacesPerDefinition;
  station.mStationActivities = std::make_unique<CharacterActivity[]>(places);
  for (const ActivityDefinition& definition : station.mCatalogue->mActivities) {
    if (!definition.mStation) continue;
    for (int i = 0; i < PlacesPerDefinition; ++i) {
      // mPlaceCount grows as each place is made, so it ends equal to the block's size and the span
      // covers only made places.
      CharacterActivity& place = station.mStationActivities[station.mPlaceCount++];
      place.initFromDefinition(definition);
      station.addActivity(&place);
    }
  }
}

}  // namespace Quill::FarlaneBase
