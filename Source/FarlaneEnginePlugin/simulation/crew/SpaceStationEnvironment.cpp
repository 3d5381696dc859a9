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

void SpaceStationEnvironment::addActivity(CharacterActivity* activity) {
  if (activity) mRegistry[activity->mActivityId].push_back(activity);
}

const std::vector<CharacterActivity*>& SpaceStationEnvironment::activities(std::int32_t activityId) const {
  static const std::vector<CharacterActivity*> none;
  auto it = mRegistry.find(activityId);
  return it == mRegistry.end() ? none : it->second;
}

}  // namespace Quill::FarlaneBase
