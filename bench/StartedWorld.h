#pragma once
// A world as a new game leaves it: the start ship with its rooms, the start money, the first
// solar system generated. Benchmarks of the running screens start from it.
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <memory>

namespace OrvantaBench {

inline std::unique_ptr<Quill::FarlaneBase::GameWorld> StartedWorld() {
  Quill::FarlaneBase::GalaxySettings settings;
  settings.mSeed = 13541846u;
  auto world = Quill::FarlaneBase::GameWorld::CreateNew(settings);
  world->generateCurrentSolarSystem();
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(0), false);
  world->installShipModelRooms(0);
  world->startNewGame(Quill::FarlaneBase::WorldStartMode::NewGame);
  return world;
}

}  // namespace OrvantaBench
