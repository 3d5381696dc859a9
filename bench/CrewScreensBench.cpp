// The crew bar's refresh with a full crew and the research page of every room kind's elements,
// on a started game with the large ship.
#include "interface/CrewUISync.h"
#include "interface/ResearchUISync.h"

#include "simulation/crew/CharacterProfile.h"
#include "simulation/crew/CrewProfileSource.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;

// A fixed seed gives the same galaxy on every run. The current system is generated, ship model 7
// is bought from the catalogue, and only then is the new game started, so the game begins with
// that ship.
std::unique_ptr<GameWorld> StartedWorld() {
  Quill::FarlaneBase::GalaxySettings settings;
  settings.mSeed = 13541846u;
  auto world = GameWorld::CreateNew(settings);
  world->generateCurrentSolarSystem();
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(7), false);
  world->startNewGame(Quill::FarlaneBase::WorldStartMode::NewGame);
  return world;
}

// Seeds 1 to 8 give the same eight members on every run. Each one is level 5 within the range 1 to
// 5 and asks for piloting, science and cleaning. Its profile is generated against the world's
// activity and task catalogues and then employed.
void HireFullCrew(GameWorld& world) {
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    Quill::FarlaneBase::GenerationRequest request;
    request.mSeed = seed;
    request.mLevel = 5;
    request.mLowestLevel = 1;
    request.mHighestLevel = 5;
    request.mSkills[0] = Quill::FarlaneBase::TempSkills::PilotingSkill;
    request.mSkills[1] = Quill::FarlaneBase::TempSkills::DoScienceSkill;
    request.mSkills[2] = Quill::FarlaneBase::TempSkills::CleaningSkill;
    request.mRequestFlag = 1;
    Quill::FarlaneBase::CharacterProfile profile;
    world.generationTarget().profileSource->generateProfile(request, profile, &world.mActivityCatalogue,
                                                            &world.mTaskCatalogue);
    world.mPlayer.employCrewMember(profile);
  }
}

// What the bar sends when its refresh is due, for each of eight members: its entry, then the
// whole bar.
void BM_CrewBarRefreshEightMembers(benchmark::State& state) {
  // The crew is hired after the game has started, so the bar sees eight members in the player's
  // employ.
  auto world = StartedWorld();
  HireFullCrew(*world);
  // A 1280 by 720 instance of the GUI movie stands in for the screen that receives the bar's
  // invokes. The game-state machine gets the game's state definitions.
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  Quill::QuillBase::GameStateMachine states;
  Quill::QuillBase::defineGameStates(states);
  CrewUISyncLinks links;
  links.world = world.get();
  links.states = &states;
  CrewUISync sync(movie.get(), links);
  for (auto _ : state) {
    for (int slot = 0; slot < 8; ++slot) sync.updateMember(slot);
    sync.updateAllMembers();
    // The movie's recorded invokes are cleared after each iteration, so every iteration sends to
    // the same empty movie.
    movie->ClearInvokes();
  }
}
BENCHMARK(BM_CrewBarRefreshEightMembers)->Unit(benchmark::kMicrosecond);

// The world here has no crew hired. The research page depends only on the started game.
void BM_ResearchElementsPage(benchmark::State& state) {
  auto world = StartedWorld();
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  Quill::QuillBase::GameStateMachine states;
  Quill::QuillBase::defineGameStates(states);
  ResearchUISyncLinks links;
  links.world = world.get();
  links.states = &states;
  ResearchUISync sync(movie.get(), links);
  for (auto _ : state) {
    // Each iteration builds the whole elements page anew. It is timed in milliseconds, against the
    // bar's microseconds.
    sync.initResearchElements();
    movie->ClearInvokes();
  }
}
BENCHMARK(BM_ResearchElementsPage)->Unit(benchmark::kMillisecond);

}  // namespace
