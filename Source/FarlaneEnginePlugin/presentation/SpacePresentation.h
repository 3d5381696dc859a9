#pragma once
// The space side of a game's scene: the solar map, the traveller markers, the galaxy map and the
// station manager, joined to the world, the camera, the player ship and the pointer's picks.

#include "host/GamePresentation.h"
#include "host/InputManager.h"
#include "presentation/SpaceScene.h"

#include <memory>

namespace Quill::FarlaneBase {
class GameWorld;
class PlanetaryObject;
class SolarTraveller;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class GameStateCamera;
class PlayerShip;
class SolarMap;
class SolarTravellerMarkerPool;
class SpaceStationManager;

// The marker pool as the game manager drives it, with the solar view's pick source (solar map
// and markers) handed to the input manager while it lives.
class TravellerMarkers : public TravellerMarkerPresenter {
public:
  TravellerMarkers(const SpaceScene& scene, SolarMap* map, InputManager* input);
  ~TravellerMarkers() override;
  void connectSignals() override;
  void clear() override;
  SolarTravellerMarkerPool& pool() { return *mPool; }
  const SolarViewPickSource& pickSource() const { return mPickSource; }
  // What the navigation screen reads of a pick.
  FarlaneBase::PlanetaryObject* planetOf(Planet* planet);
  FarlaneBase::SolarTraveller* travellerOf(SolarTravellerMarker* marker);
  SolarTravellerMarker* markerOf(FarlaneBase::SolarTraveller* traveller);
  void setMarkerHovered(SolarTravellerMarker* marker, bool hovered);

private:
  Planet* findNearestPlanet(float radius, float x, float y);
  SolarTravellerMarker* findNearestMarker(float radius, float x, float y);

  std::unique_ptr<SolarTravellerMarkerPool> mPool;
  SolarMap* mMap;
  InputManager* mInput;
  SolarViewPickSource mPickSource;
};

// What of the running game the maps, markers and stations use besides the world; the game's
// presentation maker hands them in (a missing one leaves out what depends on it).
struct SpaceServices {
  QuillBase::GameStateMachine* states = nullptr;
  AsyncPrefabLoader* loader = nullptr;
  InputManager* input = nullptr;
};

// Builds the maps, markers and station manager of a game into the presentation; nothing without
// a world. Returns the station manager (null when none was built) so that the player ship can dock
// at it.
SpaceStationManager* makeSpacePresentation(FarlaneBase::GameWorld* world, GamePresentation& presentation,
                                           GameStateCamera* camera, const SpaceServices& services);
// Once the player ship exists: the stations dock and place it, the planets keep clear of it.
void joinPlayerShip(GamePresentation& presentation, PlayerShip* ship);

}  // namespace Quill::Farlane
