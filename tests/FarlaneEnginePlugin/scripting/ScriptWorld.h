#pragma once
// A world the script tests run on: a new game from a fixed seed whose ship has three holds and
// a passenger cabin and orbits the system's second planet.

#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace OrvantaTest {

inline std::unique_ptr<Quill::FarlaneBase::GameWorld> StartedScriptWorld(std::uint32_t seed = 13541846u) {
  using namespace Quill::FarlaneBase;
  GalaxySettings settings;
  settings.mSeed = seed;
  GalaxyGenerationRule rule;
  rule.type = 5;
  rule.traitPresets[3] = {29, 11, -1, -1, -1};
  settings.mRules.push_back(rule);
  auto world = GameWorld::CreateNew(settings);
  EXPECT_TRUE(world->generateCurrentSolarSystem());
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(0), false);
  world->installShipModelRooms(0);
  world->startNewGame(WorldStartMode::NewGame);
  ShipInterior& interior = world->mPlayerShip.interior();
  for (int row = 0; row < 3; ++row)
    interior.addRoom(0, row, *world->mShipCatalogue.getCurrentRoomType(TempRooms::Cargo), true);
  interior.addRoom(2, 0, *world->mShipCatalogue.getCurrentRoomType(TempRooms::PassengerCabin), true);
  world->mPlayerShip.enterOrbit(world->mActiveSolarSystem.getPlanet(1));
  return world;
}

}  // namespace OrvantaTest
