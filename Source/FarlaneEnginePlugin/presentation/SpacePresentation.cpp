/*
 * Builds the space side of a game's presentation. makeSpacePresentation fills one SpaceScene from
 * the world, services and camera, then builds the station manager, solar map, traveller markers
 * and galaxy map on it and moves them into the presentation. The player ship comes later:
 * joinPlayerShip finds the placement object the station manager holds and points it at the ship.
 * Until then the placement answers null and ignores dock and shipyard calls. TravellerMarkers
 * wraps the marker pool and lends its pick source to the input manager for as long as it lives.
 */
#include "presentation/SpacePresentation.h"

#include "presentation/GalaxyMap.h"
#include "presentation/GameStateCamera.h"
#include "presentation/Planet.h"
#include "presentation/PlayerShip.h"
#include "presentation/SolarMap.h"
#include "presentation/SolarTravellerMarkerPool.h"
#include "presentation/SpaceStationManager.h"

#include "simulation/world/GameWorld.h"

namespace Quill::Farlane {

namespace {

// The player ship as the stations and planets see it; the ship joins once it is built.
class PlayerShipPlacement : public ShipPlacement {
public:
  VisBaseEntity_cl* shipModelEntity() const override { return ship ? ship->shipModel() : nullptr; }
  void dockAtSpaceStation() override {
    if (ship) ship->dockAtSpaceStation();
  }
  void placeInShipYard() override {
    if (ship) ship->placeInShipYard();
  }
  PlayerShip* ship = nullptr;
};

}  // namespace

TravellerMarkers::TravellerMarkers(const SpaceScene& scene, SolarMap* map, InputManager* input)
    : mPool(std::make_unique<SolarTravellerMarkerPool>(scene)), mMap(map), mInput(input) {
  mPickSource.states = scene.states;
  // The input manager keeps a pointer to mPickSource, so its delegates are bound to this object
  // before the pick source is handed over.
  mPickSource.findNearestPlanet = decltype(mPickSource.findNearestPlanet)::bind<&TravellerMarkers::findNearestPlanet>(this);
  mPickSource.findNearestMarker = decltype(mPickSource.findNearestMarker)::bind<&TravellerMarkers::findNearestMarker>(this);
  if (mInput) mInput->setSolarViewPickSource(&mPickSource);
}

TravellerMarkers::~TravellerMarkers() {
  // Takes the pick source back so the input manager holds no pointer into a destroyed object.
  if (mInput) mInput->setSolarViewPickSource(nullptr);
}

void TravellerMarkers::connectSignals() { mPool->connectSignals(); }
void TravellerMarkers::clear() { mPool->clear(); }

Planet* TravellerMarkers::findNearestPlanet(float radius, float x, float y) {
  return mMap ? mMap->findNearestPlanet(radius, x, y) : nullptr;
}

SolarTravellerMarker* TravellerMarkers::findNearestMarker(float radius, float x, float y) {
  return mPool->findNearestMarker(radius, x, y);
}

FarlaneBase::PlanetaryObject* TravellerMarkers::planetOf(Planet* planet) {
  return planet ? planet->planetaryObject() : nullptr;
}

FarlaneBase::SolarTraveller* TravellerMarkers::travellerOf(SolarTravellerMarker* marker) {
  return marker ? marker->traveller : nullptr;
}

SolarTravellerMarker* TravellerMarkers::markerOf(FarlaneBase::SolarTraveller* traveller) {
  // Linear search over the active markers; a traveller without an active marker gives null.
  for (SolarTravellerMarker* marker : mPool->active())
    if (marker->traveller == traveller) return marker;
  return nullptr;
}

void TravellerMarkers::setMarkerHovered(SolarTravellerMarker* marker, bool hovered) {
  if (!marker) return;
  marker->hovered = hovered ? 1 : 0;
  marker->updateTrajectoryAlpha();
}

SpaceStationManager* makeSpacePresentation(FarlaneBase::GameWorld* gameWorld, GamePresentation& presentation,
                                           GameStateCamera* camera, const SpaceServices& services) {
  if (!gameWorld) return nullptr;
  // scene.ship keeps pointing at this placement after its ownership moves to the station manager,
  // because moving the unique_ptr does not move the object.
  auto ship = std::make_unique<PlayerShipPlacement>();
  SpaceScene scene;
  scene.world = gameWorld;
  scene.states = services.states;
  scene.loader = services.loader;
  scene.camera = camera;
  scene.ship = ship.get();
  // Without an input manager, the scene gets no click signal.
  scene.clicks = services.input ? &services.input->mClickSignal : nullptr;

  auto stations = std::make_unique<SpaceStationManager>(scene);
  stations->setShip(std::move(ship));
  stations->setCamera(camera);
  // From here, the camera asks the station manager for its anchors.
  if (camera) camera->setAnchorSource(stations.get());
  auto solarMap = std::make_unique<SolarMap>(scene);
  presentation.travellerMarkers =
      std::make_unique<TravellerMarkers>(scene, solarMap.get(), services.input);
  auto galaxyMap = std::make_unique<GalaxyMap>(scene);
  galaxyMap->mResearchCallback.connect(gameWorld->mResearchFinishedSignal);
  presentation.solarMap = std::move(solarMap);
  presentation.galaxyMap = std::move(galaxyMap);
  // The raw pointer is read before stations is moved away.
  SpaceStationManager* result = stations.get();
  presentation.stations = std::move(stations);
  return result;
}

void joinPlayerShip(GamePresentation& presentation, PlayerShip* ship) {
  // If the presentation's stations are not a SpaceStationManager, or its placement is not the one
  // makeSpacePresentation made, nothing is joined.
  auto* stations = dynamic_cast<SpaceStationManager*>(presentation.stations.get());
  if (auto* placement = stations ? dynamic_cast<PlayerShipPlacement*>(stations->shipPlacement()) : nullptr)
    placement->ship = ship;
}

}  // namespace Quill::Farlane
