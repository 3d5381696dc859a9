// One bulletin-board offer: the quest script loaded, its requirements and base values run, the
// quest placed on the board (the previous offer in that slot destroyed).

#include "Platform/engine/FileSystem.h"
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Vision.h"
#include "scripting/LuaQuest.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/GameWorld.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace Quill::FarlaneBase;

// A delivery offer's shape: a few picks from the quest's generator and its texts.
constexpr const char* kDelivery = R"(
local goods = { 'Medicine', 'Spices', 'Machine parts', 'Textiles' }
function InitScriptRequirements(self)
  amount = 5 + (#goods * 3)
end
function InitScriptBaseValues(self)
  title = 'Deliver ' .. amount .. ' units of ' .. goods[(amount % #goods) + 1]
  description = string.format('%s to the station within %d days', title, 4)
end
function PlayerArrivedInOrbit(self, planet) end
)";

// The quest script is written to a fresh temporary folder and that folder is added as a search
// path, so the relative path "scripts/quests/delivery.lua" given to the world resolves to this
// file.
void BM_BoardOfferCreated(benchmark::State& state) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "orvanta_bench_board";
  std::filesystem::create_directories(data / "scripts/quests");
  std::ofstream(data / "scripts/quests/delivery.lua") << kDelivery;
  Vision::File.AddSearchPath(data.c_str());
  // The engine's current script manager is kept here and put back before the inner block ends, so
  // Vision never points at the local manager once it is destroyed.
  IVScriptManager* previous = Vision::GetScriptManager();
  {
    IVScriptManager manager;
    Vision::SetScriptManager(&manager);
    // The loader is set before the world is created and the script is registered with it, and it
    // is reset to empty after the world is gone.
    GameWorld::QuestScriptLoader = {&LuaQuest::Loader, nullptr};
    GalaxySettings settings;
    settings.mSeed = 13541846u;
    auto world = GameWorld::CreateNew(settings);
    // The database is replaced with an empty one, so the delivery script is the only regular quest
    // script the world holds.
    world->mQuestScripts = QuestScriptDatabase{};
    world->mQuestScripts.addRegularScript("scripts/quests/delivery.lua", GameWorld::QuestScriptLoader);
    world->generateCurrentSolarSystem();
    PlanetaryObject* planet = world->mActiveSolarSystem.getPlanet(1);
    BulletinBoard board;
    board.init(world.get(), 1, nullptr, planet, 0);
    // The seed goes up by one each iteration, so no two offers are made from the same seed.
    std::uint32_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(board.createOffer(seed++, 0));
    // Offers go first, then the world, then the loader and the script manager, in the reverse of
    // the order they were set up.
    board.clearOffers();
    world.reset();
    GameWorld::QuestScriptLoader = {};
    Vision::SetScriptManager(previous);
  }
  // Every search path is removed, not only the one added above.
  Vision::File.RemoveAllSearchPaths();
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_BoardOfferCreated);

}  // namespace
