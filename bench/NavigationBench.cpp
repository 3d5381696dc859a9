// The navigation screen on a started game: the travel panel of a planet (plan and every panel
// call) and the per-frame move of the planet labels.
#include "host/VisionSignals.h"
#include "interface/SolarSystemUISync.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"

#include "Platform/engine/Renderer.h"

#include "StartedWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateGroup;

using OrvantaBench::StartedWorld;

// Holds a started world, a GUI movie instance and a game state machine. The members are
// initialised in declaration order, so the world exists before the movie. The synchroniser is
// built only by make(), so a benchmark can set up the world's orbit or the movie's variables
// before make() runs.
struct Screen {
  std::unique_ptr<GameWorld> world = StartedWorld();
  VScaleformMovieInstancePtr movie{new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720)};
  Quill::QuillBase::GameStateMachine states;
  std::unique_ptr<SolarSystemUISync> sync;

  // Defines the states, builds the synchroniser over the world and states, and commits a docked
  // ship in the solar view.
  void make() {
    Quill::QuillBase::defineGameStates(states);
    SolarSystemUISyncLinks links;
    links.world = world.get();
    links.states = &states;
    sync = std::make_unique<SolarSystemUISync>(movie.get(), links);
    states.setExclusiveState(GameState::PlayerShipDocked, GameStateGroup::Ship);
    states.setExclusiveState(GameState::SolarView, GameStateGroup::View);
    states.commit();
  }
};

// A planet with a market and traits, flown to from the start planet.
void BM_SendTravelInfo(benchmark::State& state) {
  Screen screen;
  PlanetaryObject* from = nullptr;
  PlanetaryObject* to = nullptr;
  for (PlanetaryObject* planet : screen.world->getPlanetaryObjects())
    if (!planet->isCataport() && planet->mExplored && planet->tradingStation()) (from ? to : from) = planet;
  if (!from || !to) {
    state.SkipWithError("no two explored planets");
    return;
  }
  // The ship enters orbit before make(), so the synchroniser is built over a ship that already
  // orbits from.
  screen.world->mPlayerShip.enterOrbit(from);
  screen.make();
  screen.sync->pickPlanet(to);
  for (auto _ : state) {
    screen.sync->sendTravelInfo();
    // Clears the movie's recorded invokes so they do not pile up across iterations.
    screen.movie->ClearInvokes();
  }
}
BENCHMARK(BM_SendTravelInfo)->Unit(benchmark::kMicrosecond);

// 30 planets in the far look, each label moved and scaled.
void BM_UpdatePlanetLabels(benchmark::State& state) {
  Screen screen;
  auto& bodies = screen.world->mPlanetaryObjects;
  PlanetaryObject* sun = bodies[0]->getParent();
  while (bodies.size() < 30) bodies.push_back(sun->createChild(900000.0f + 1000.0f * static_cast<float>(bodies.size()), 50.0f, 0.5f, "extra", "", 1.5f, 3.0f, 7u));
  // Trims the list to exactly 30 if the world already had more bodies.
  bodies.resize(30);
  VScaleformValue clips;
  clips.SetEmptyArray();
  clips.SetArraySize(30);
  for (unsigned i = 0; i < 30; ++i)
    clips.SetArrayElement(i, VScaleformValue::DisplayObject(screen.movie.get(), "label" + std::to_string(i)));
  // The label array is set on the movie before make() builds the synchroniser.
  screen.movie->SetVariable("_root.guiManager.planet_labels.planet_labels.planetLabels", clips);
  screen.make();
  // The camera sits at z 20,000 and looks down the negative z axis.
  VisRenderer_cl::GetMainRenderContext()->GetCamera()->Set(hkvVec3(0.0f, 0.0f, 20000.0f), hkvVec3(0.0f, 0.0f, -1.0f),
                                                           hkvVec3(0.0f, 1.0f, 0.0f), 60.0f);
  screen.sync->onCameraZoomChanged(1, 0.8f);
  for (auto _ : state) screen.sync->updatePlanetLabels();
}
BENCHMARK(BM_UpdatePlanetLabels)->Unit(benchmark::kMicrosecond);

}  // namespace
