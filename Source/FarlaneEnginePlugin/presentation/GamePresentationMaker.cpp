#include "presentation/GamePresentationMaker.h"

#include "presentation/CrewPresentation.h"
#include "presentation/GameStateCamera.h"
#include "presentation/PlayerShip.h"
#include "presentation/SpacePresentation.h"
#include "presentation/SpaceStationManager.h"

#include "host/GameSession.h"
#include "host/InputManager.h"
#include "host/UISync.h"

namespace Quill::Farlane {

void makeGamePresentation(GameSession& world, GamePresentation& presentation, const PresentationServices& lent) {
  InputManager* input = lent.input;
  // Camera, crew figures and ambience first: the ship follows the camera and re-hangs the figures.
  makeCrewPresentation(world, presentation, lent);
  auto* camera = dynamic_cast<GameStateCamera*>(presentation.camera.get());
  auto* crew = dynamic_cast<CrewPresentation*>(presentation.crewFigures.get());
  // The stations before the ship: it docks at them.
  SpaceServices services;
  services.states = lent.states;
  services.loader = lent.loader;
  services.input = input;
  SpaceStationManager* stations = makeSpacePresentation(world.gameWorld(), presentation, camera, services);
  ShipScene scene;
  scene.camera = camera;
  scene.stations = stations;
  scene.crewFigures = crew ? crew->manager() : nullptr;
  scene.clock = world.clock();
  scene.player = world.player();
  scene.states = services.states;
  scene.loader = services.loader;
  scene.shipScreenOpen = [] { return UISync::mRegistry[UISyncType::PlayerShip] != nullptr; };
  scene.passengerDresser = crew ? crew->passengers() : nullptr;
  scene.passengerIsFemale = &PassengerFigures::isFemale;
  auto ship = std::make_unique<PlayerShip>(scene);
  // The figures know the ship before it is bound: binding announces the passengers aboard.
  if (crew) crew->showInShip(*ship);
  ship->connectGame(input, &world.fightStartedSignal(),
                    &world.fightEndedSignal());
  ship->setShip(world.playerShip());
  if (camera) camera->connectShipModel(ship->mModelLoadedSignal);
  ship->loadRoomPrefabs();
  joinPlayerShip(presentation, ship.get());
  presentation.playerShip = std::move(ship);
}

}  // namespace Quill::Farlane
