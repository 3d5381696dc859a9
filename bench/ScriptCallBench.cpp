// A host call into a quest script that makes ten module calls.

#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/SmartPtr.h"
#include "scripting/QuillModule.h"

#include <benchmark/benchmark.h>

namespace {

struct QuestObject : VTypedObject {
  const VType* GetTypeId() const override { return &Quill::Farlane::gLuaQuestEngineType; }
};

void BM_HostCallWithTenModuleCalls(benchmark::State& state) {
  QuillLUACallbackHelper::Create();
  {
    IVScriptManager manager;
    VSmartPtr<IVScriptInstance> script = manager.CreateScriptInstanceFromString(
        "function TimedEvent(self, a, b)\n"
        "  local n = 0\n"
        "  for i = 1, 5 do\n"
        "    if Quill.LuaQuest_Cast(self) == self and Quill.hkvVec3(i, a, b) then n = n + 1 end\n"
        "  end\n"
        "  return n\n"
        "end\n",
        "@bench.lua");
    QuestObject quest;
    for (auto _ : state) benchmark::DoNotOptimize(script->ExecuteFunctionArg("TimedEvent", "tii", &quest, 3, 4));
  }
  QuillLUACallbackHelper::Destroy();
}
BENCHMARK(BM_HostCallWithTenModuleCalls);

}  // namespace
