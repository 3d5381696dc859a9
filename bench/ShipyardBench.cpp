// The ship yard's full send on a started game: every room, ammunition and ship offer of a planet's
// yard with their texts and stat blocks, the labels and the two stat blocks.
#include "interface/PlayerShipUISync.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::PlanetaryObject;

void BM_ShipyardFullSend(benchmark::State& state) {
  Quill::FarlaneBase::GalaxySettings settings;
  settings.mSeed = 13541846u;
  auto world = GameWorld::CreateNew(settings);
  world->generateCurrentSolarSystem();
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(0), false);
  world->installShipModelRooms(0);
  world->startNewGame(Quill::FarlaneBase::WorldStartMode::NewGame);
  // A yard selling every room kind and every ship model: the largest send there can be.
  PlanetaryObject* planet = world->getPlanetaryObjects().front();
  planet->createShipyard();
  for (int kind = 0; kind < Quill::FarlaneBase::TempRooms::NumberOfTempRooms; ++kind)
    planet->getShipyard()->addRoomTypeOffer(world->mShipCatalogue.getCurrentRoomType(kind), 1.0f);
  for (const auto& model : world->mShipCatalogue.shipModels()) planet->getShipyard()->addShipModelOffer(&model, 1.0f);
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  Quill::QuillBase::GameStateMachine states;
  Quill::QuillBase::defineGameStates(states);
  PlayerShipUISyncLinks links;
  links.world = world.get();
  links.states = &states;
  PlayerShipUISync sync(movie.get(), links);
  for (auto _ : state) {
    sync.sendShipyardData(planet);
    movie->ClearInvokes();
  }
}
BENCHMARK(BM_ShipyardFullSend)->Unit(benchmark::kMicrosecond);

}  // namespace
