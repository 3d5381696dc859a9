// The crew side of the world: the crew members' services, the look-ups the crew code reaches the
// world through, and the wiring of crew, passengers, robots and relationships.

#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Passenger.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/CrewRelationships.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

namespace Quill::FarlaneBase {

CrewServices GameWorld::crewServices() {
  CrewServices services;
  services.mActivities = &mActivityCatalogue;
  services.mTasks = &mTaskCatalogue;
  services.mFrameSignal = &mClock.mGameDeltaSignal;
  services.mGameTime = QuillBase::Delegate<double (*)()>::bind<&GameWorld::getGameTime>(this);
  services.mCharacterIdCounter = &mCharacterIds;
  services.mAchievementEvent = QuillBase::Delegate<void (*)(std::int32_t)>::bind<&GameWorld::raiseAchievementEvent>(this);
  services.mTexts = TextLookup::bind<&GameWorld::localizedText>(this);
  return services;
}

// Fight stations only ever hold the player's crew members.
StationWorker* GameWorld::stationWorkerOf(CrewMember* member) { return member; }

RelationshipProfile GameWorld::relationshipProfileOf(PlayerCrewMember* member) {
  RelationshipProfile profile;
  auto* crew = dynamic_cast<CrewMember*>(member);
  if (!crew) return profile;
  profile.mLevel = crew->level();
  profile.mTraits[0] = crew->identity().mDiet;
  profile.mTraits[1] = crew->identity().mHobby;
  profile.mTraits[2] = crew->identity().mBelief;
  profile.mSocial = crew;
  return profile;
}

// After the tables are filled: the crew members, the passengers and the crew's clock.
void GameWorld::joinCrew() {
  for (CrewMember& member : mCrewMembers) member.setServices(crewServices());
  mPlayer.bindCrewContext(&mPlayerShip, this);
  mPlayer.bindCrewFlight();
  PassengerServices passengers;
  passengers.mActivities = &mActivityCatalogue;
  passengers.mGameTimeSignal = &mClock.mGameTimeSignal;
  passengers.mFrameSignal = &mClock.mGameDeltaSignal;
  passengers.mGameTime = QuillBase::Delegate<double (*)()>::bind<&GameWorld::getGameTime>(this);
  passengers.mPopups = &mPopupQueue;
  mPlayer.bindPassengerServices(passengers);
  // The ship re-rates its tasks before any crew member takes one.
  mPlayerShip.interior().mCrewTickCallback.connect(mPlayer.mCrewTickSignal);
  mPlayer.connectCrewClock(mClock.mTenMinutesSignal, mClock.mShiftChangedSignal);
  mPlayer.connectNextUpdate(mClock.mNextUpdateSignal);
}

}  // namespace Quill::FarlaneBase
