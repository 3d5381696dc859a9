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
  for (const ActivityDefinition& definition : mCatalogue->mActivities) {
    if (!definition.mStation) continue;
    for (int i = 0; i < PlacesPerDefinition; ++i) {
      CharacterActivity& place = mStationActivities.emplace_back();
      place.initFromDefinition(definition);
      addActivity(&place);
    }
  }
  mBuilt = true;
}

}  // namespace Quill::FarlaneBase
