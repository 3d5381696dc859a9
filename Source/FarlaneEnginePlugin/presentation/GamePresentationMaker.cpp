#include "presentation/GamePresentationMaker.h"

#include "presentation/PlayerShip.h"

#include "host/GameManager.h"
#include "host/SystemManager.h"
#include "host/UISync.h"

namespace Quill::Farlane {

void makeGamePresentation(GameSession& world, GamePresentation& presentation) {
  GameManager* manager = GameManager::Find();
  ShipScene scene;
  scene.clock = world.clock();
  scene.player = world.player();
  scene.states = manager ? &manager->getStateMachine() : nullptr;
  scene.loader = manager ? &manager->getPrefabLoader() : nullptr;
  scene.shipScreenOpen = [] { return UISync::mRegistry[UISyncType::PlayerShip] != nullptr; };
  auto ship = std::make_unique<PlayerShip>(scene);
  SystemManager* system = SystemManager::Find();
  ship->connectGame(system ? &system->getInputManager() : nullptr, &world.fightStartedSignal(),
                    &world.fightEndedSignal());
  ship->setShip(world.playerShip());
  ship->loadRoomPrefabs();
  presentation.playerShip = std::move(ship);
}

}  // namespace Quill::Farlane
