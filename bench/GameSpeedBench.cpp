// Game days simulated per second of computation: a new campaign game with its start ship, running
// at speed-up on 1/60 s headless frames (the whole frame: engine, game manager, world with its
// traders and pirates, screens).
// The argument is the crew aboard: that many less one from the job boards' generator, and one unique.
// The game runs as it ships, on its data folder with its quest and event scripts.
#include "ShippedData.h"
#include "simulation/crew/CharacterProfile.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/world/Player.h"

#include "control/GameManager.h"
#include "control/GameWorldSession.h"
#include "host/VisionSignals.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Quill::Farlane;

void HireCrew(Quill::FarlaneBase::GameWorld& world, int count) {
  if (count <= 0) return;
  using namespace Quill::FarlaneBase;
  const std::uint32_t skills[3][3] = {{TempSkills::CleaningSkill, TempSkills::PilotingSkill, TempSkills::RepairingSkill},
                                      {TempSkills::CookingSkill, TempSkills::CleaningSkill, TempSkills::ManTurretSkill},
                                      {TempSkills::RepairingSkill, TempSkills::CleaningSkill, TempSkills::PilotingSkill}};
  for (std::uint32_t i = 0; i + 1 < static_cast<std::uint32_t>(count); ++i) {
    GenerationRequest request;
    request.mSeed = 11 + i;
    request.mLevel = request.mHighestLevel = 2 + i % 3;
    request.mLowestLevel = 1;
    for (int k = 0; k < 3; ++k) request.mSkills[k] = skills[i % 3][k];
    request.mRequestFlag = 1;
    CharacterProfile profile;
    world.generationTarget().profileSource->generateProfile(request, profile, &world.mActivityCatalogue,
                                                            &world.mTaskCatalogue);
    world.mPlayer.employCrewMember(profile);
  }
  world.mPlayer.employCrewMember(world.mTaskCatalogue.uniqueProfile(UniqueCrewMember::BrakkaThuul));
}

// As the movie sends a player's click: every listener (the popup manager among them) hears it.
void answerPopups(Quill::FarlaneBase::GameWorld& world) {
  const VScaleformValue first(0);
  for (int i = 0; i < 20 && world.mPopupQueue.isPopupOpen(); ++i)
    VScaleformManager::GlobalManager().ExternalCall("PopupButtonClicked", {first});
}

void BM_RunningGameDaysAtSpeedUp(benchmark::State& state) {
  const OrvantaBench::ShippedData shipped;
  hkvLog::SetListener([](hkvLog::Level, const std::string&) {});
  VEngineClock::SetFixedStep(1.0 / 60.0);
  VEngineClock::Reset();
  VisionSignals bridge;
  GameManager::CreateGameManager(nullptr, GameMode::NewCampaignGame, -1);
  GameManager& manager = GameManager::GlobalManager();
  for (int i = 0; i < 1000 && !(manager.getWorld() && manager.getLoadPhase() == 1); ++i) {
    Vision::GetThreadManager()->WaitForAllThreads();
    VisionRunFrame();
  }
  VOnExternalInterfaceCall loaded(nullptr, "guiLoaded_main", nullptr, 0);
  manager.onInterfaceCall(loaded);
  // The game comes up once the ship's prefabs have loaded in the background.
  for (int i = 0; i < 1000 && manager.getLoadPhase() != 7; ++i) {
    VisionRunFrame();
    Vision::GetThreadManager()->WaitForAllThreads();
  }
  if (manager.getLoadPhase() != 7 || !manager.getWorld()) {
    state.SkipWithError("the game did not reach its running phase");
  } else {
    auto* session = dynamic_cast<GameWorldSession*>(manager.getWorld());
    if (session) HireCrew(session->world(), static_cast<int>(state.range(0)));
    state.counters["crew"] = session ? session->world().mPlayer.getNumberOfCrewMembers() : 0;
    manager.setTimeSpeed(1, false);
    const double start = manager.getWorld()->getGameTime();
    for (auto _ : state) {
      // An open popup (the campaign's first message) stops the clock: answer it as a player would.
      if (session) answerPopups(session->world());
      VisionRunFrame();
    }
    const double days = manager.getWorld()->getGameTime() - start;
    state.counters["game_days_per_s"] = benchmark::Counter(days, benchmark::Counter::kIsRate);
    // The economy runs along: how many NPC ships the system flies.
    int travellers = 0;
    if (auto* session = dynamic_cast<GameWorldSession*>(manager.getWorld()))
      for (std::size_t i = 0; i < Quill::FarlaneBase::SolarTravellerPool::Size; ++i)
        travellers += session->world().mTravellerPool.at(i).isActive() ? 1 : 0;
    state.counters["npc_ships"] = travellers;
    // Figures' animation controls live at the end: a count that grew with the frames would be a leak.
    state.counters["controls"] = Vision::Animation.GetLiveControlCount();
  }
  GameManager::DestroyGameManager();
  // The figures and the scene's other objects go with the scene, as the game's return to its menu
  // unloads it: the next repetition's frames would animate them along with its own.
  Vision::Game.RemoveAllObjects();
  VEngineClock::SetFixedStep(0.0);
  hkvLog::SetListener(nullptr);
}
BENCHMARK(BM_RunningGameDaysAtSpeedUp)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
