// A host call into a quest script that makes ten module calls: the two casts, then ten game
// functions on a running world.

#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/SmartPtr.h"
#include "scripting/QuillModule.h"
#include "scripting/ScriptGame.h"
#include "simulation/world/GameWorld.h"

#include <benchmark/benchmark.h>

namespace {

// Reports the quest engine type as its type id, so the script's Quill.LuaQuest_Cast(self) sees it
// as a quest.
struct QuestObject : VTypedObject {
  const VType* GetTypeId() const override { return &Quill::Farlane::gLuaQuestEngineType; }
};

void runHostCalls(benchmark::State& state, const char* source) {
  // The helper is created before the manager and destroyed after the inner scope ends, once the
  // script and the manager are gone.
  QuillLUACallbackHelper::Create();
  {
    IVScriptManager manager;
    VSmartPtr<IVScriptInstance> script = manager.CreateScriptInstanceFromString(source, "@bench.lua");
    QuestObject quest;
    // Passes the quest object and the integers 3 and 4 as the function's self, a and b.
    for (auto _ : state) benchmark::DoNotOptimize(script->ExecuteFunctionArg("TimedEvent", "tii", &quest, 3, 4));
  }
  QuillLUACallbackHelper::Destroy();
}

void BM_HostCallWithTenModuleCalls(benchmark::State& state) {
  // Five loop passes with two module calls each make the ten module calls.
  runHostCalls(state,
               "function TimedEvent(self, a, b)\n"
               "  local n = 0\n"
               "  for i = 1, 5 do\n"
               "    if Quill.LuaQuest_Cast(self) == self and Quill.hkvVec3(i, a, b) then n = n + 1 end\n"
               "  end\n"
               "  return n\n"
               "end\n");
}
BENCHMARK(BM_HostCallWithTenModuleCalls);

void BM_HostCallWithTenGameFunctions(benchmark::State& state) {
  Quill::FarlaneBase::GalaxySettings settings;
  settings.mSeed = 13541846u;
  // A generated world, so the game functions read a running world.
  auto world = Quill::FarlaneBase::GameWorld::CreateNew(settings);
  world->generateCurrentSolarSystem();
  Quill::Scripting::ScriptGame game;
  game.world = world.get();
  // Binding happens before the host calls and unbinding after them, so every call sees the world.
  Quill::Scripting::bindScriptGame(game);
  runHostCalls(state,
               "function TimedEvent(self, a, b)\n"
               "  local n = 0\n"
               "  for i = 1, 5 do\n"
               "    if Quill.GetPlayerCreditAmount() >= 0 and Quill.HasPlayerFreeCargoSpace(a) ~= nil then n = n + 1 end\n"
               "  end\n"
               "  return n\n"
               "end\n");
  Quill::Scripting::unbindScriptGame(world.get());
}
BENCHMARK(BM_HostCallWithTenGameFunctions);

}  // namespace
