/*
 * Builds a world from seed 7 and the current generation version at coordinate 16/5/2. It buys the
 * entry ship and installs its rooms, puts that ship in orbit of planet 0, then starts a new game
 * and enters the system.
 */
#include "support/FullFleetWorld.h"

#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/Player.h"

#include <gtest/gtest.h>

namespace OrvantaTest {

using namespace Quill::FarlaneBase;

std::unique_ptr<GameWorld> FullFleetWorld() {
  GalaxySettings settings;
  settings.mSeed = 7;
  // This static is shared by every world, so it stays set for the worlds that later tests make.
  GameWorld::WorldGenerationVersion = GameWorld::CurrentGenerationVersion;
  auto world = GameWorld::Create(settings, SolarSystemCoordinate{16, 5, 2});
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void; on failure the world is still returned.
  EXPECT_TRUE(world->generateCurrentSolarSystem());
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(TempShips::EntryShip), false);
  world->installShipModelRooms(TempShips::EntryShip);
  world->mPlayerShip.enterOrbit(world->mActiveSolarSystem.getPlanet(0));
  world->startNewGame(WorldStartMode::NewGame);
  world->enterSolarSystem();
  return world;
}

}  // namespace OrvantaTest
