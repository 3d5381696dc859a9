#include "presentation/CrewPresentation.h"

#include "host/Game.h"
#include "host/GameManager.h"
#include "host/SystemManager.h"
#include "presentation/AtmoSounds.h"
#include "presentation/GameStateCamera.h"
#include "presentation/ShipFigureHost.h"
#include "presentation/TakingDumpActivityProxy.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

namespace Quill::Farlane {

CrewPresentation::CrewPresentation(GameSession& world, AsyncPrefabLoader& loader, GameStateCamera* camera,
                                   ShipFigureHost* ship)
    : mKit(loader) {
  FarlaneBase::Player* player = world.player();
  mKit.setPlayer(player);
  if (!player) return;
  FigureSignals signals;
  if (FarlaneBase::TimeKeeper* clock = world.clock()) signals.tick = &clock->mLateRealTimeSignal;
  signals.taskEnvironment = &player->mTaskEnvironmentChangedSignal;
  signals.needLevel = &player->mCrewNeedLevelSignal;
  signals.ship = ship;
  mManager = std::make_unique<CrewCharacterManager>(*player, mKit, camera, signals);
}

void makeCrewPresentation(GameSession& world, GamePresentation& presentation) {
  GameManager* manager = GameManager::Find();
  if (!manager) return;
  InputManager* input = SystemManager::Find() ? &SystemManager::Find()->getInputManager() : nullptr;
  auto camera = std::make_unique<GameStateCamera>(manager->getStateMachine(), input ? &input->mZoomSignal : nullptr,
                                                  input ? &input->mDragSignal : nullptr, &Game::UpdateSceneEndSignal);
  auto* ship = dynamic_cast<ShipFigureHost*>(presentation.playerShip.get());
  TakingDumpActivityProxy::setShipHost(ship);
  presentation.crewFigures = std::make_unique<CrewPresentation>(world, manager->getPrefabLoader(), camera.get(), ship);
  // The camera joins the zoom input first: the ambience reads the zoom the step has made.
  presentation.atmosphere = std::make_unique<AtmoSounds>(manager->getStateMachine(),
                                                         input ? &input->mZoomSignal : nullptr, camera.get());
  presentation.camera = std::move(camera);
}

}  // namespace Quill::Farlane
