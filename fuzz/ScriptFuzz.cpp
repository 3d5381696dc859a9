// Runs arbitrary bytes as a quest script through the sandbox with the game's bindings: the script
// is loaded, its quest is set up, kicked off, sent the game's events, saved and loaded again, on a
// world of a fixed seed. A script may fail in any way; it must never crash, hang, leave values on
// the state's stack or hold more memory than the cap.

#include "orvanta.pb.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/SmartPtr.h"
#include "framework/QuillLog.h"
#include "framework/RecordFile.h"
#include "scripting/LuaQuest.h"
#include "scripting/QuillModule.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace Quill::FarlaneBase;

namespace {

void quietRecords(const std::string&) {}
void quietLog(void*, int, const char*) {}

IVScriptManager* gScripts = nullptr;
GameWorld* gWorld = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Quill::QuillBase::setRecordLogSink(&quietRecords);
  Quill::QuillBase::setLogSink(Quill::QuillBase::LogSink(&quietLog, nullptr));
  hkvLog::SetListener([](hkvLog::Level, const std::string&) {});
  QuillLUACallbackHelper::Create();
  // A smaller budget than the game's keeps each run short; the limits work the same.
  VScriptLimits limits;
  limits.instructionBudget = 2'000'000;
  limits.memorySoftCap = 24u << 20;
  limits.memoryHardCap = 32u << 20;
  gScripts = new IVScriptManager(limits);
  Vision::SetScriptManager(gScripts);
  GalaxySettings settings;
  settings.mSeed = 13541846u;
  gWorld = GameWorld::CreateNew(settings).release();
  if (!gWorld->generateCurrentSolarSystem()) __builtin_trap();
  gWorld->mPlayer.buyShip(*gWorld->mShipCatalogue.getShipModel(0), false);
  gWorld->installShipModelRooms(0);
  gWorld->startNewGame(WorldStartMode::NewGame);
  gWorld->mPlayerShip.enterOrbit(gWorld->mActiveSolarSystem.getPlanet(1));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    VSmartPtr<IVScriptInstance> instance = gScripts->CreateScriptInstanceFromString(text.c_str(), "@fuzz.lua");
    if (instance) {
      auto quest = std::make_unique<LuaQuest>();
      LuaBaseContext context;
      context.world = gWorld;
      LuaHelper::AdoptContext(*quest, context, static_cast<std::uint32_t>(size));
      quest->setScriptInstance(instance.get());
      quest->initScriptRequirements();
      quest->initScriptBaseValues();
      quest->mState = Quest::State::Accepted;
      quest->kickOffScript();
      quest->timedEvent();
      quest->realTimedEvent();
      quest->lowPassengerMood();
      quest->callScript("MessageAccepted", quest->mMessagePopupId, 0);
      quest->callScript("SolarTravellerArrivedAtTarget", 0);
      OrvantaPB::Quest saved;
      quest->save(saved);
      quest->load(saved);
      quest->reloadScript();
      quest->questFailed();
      quest->removeAllSolarTravelers();
    }
  }
  lua_State* L = gScripts->GetMasterState();
  if (lua_gettop(L) != 0) __builtin_trap();
  if (gScripts->GetMemoryInUse() > gScripts->GetLimits().memoryHardCap) __builtin_trap();
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
