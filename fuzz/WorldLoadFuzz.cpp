// Loads arbitrary bytes as a save slot, the way a game is continued: rebuild the world from the
// save, apply it, and save again. Damaged saves must be refused with a reason, never crash; an
// applied save must save again and load once more. The shipped data folder and the script module
// are there as in the game, so the quests and random events of a save are created and run.

#include "framework/QuillLog.h"
#include "framework/RecordFile.h"
#include "control/GameWorldSession.h"
#include "scripting/QuillModule.h"
#include "simulation/world/GameWorld.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Vision.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Quill::FarlaneBase;
using Quill::Farlane::GameWorldSession;
using Quill::Farlane::GameWorldSessionFactory;

namespace {

void quietRecords(const std::string&) {}
void quietLog(void*, int, const char*) {}

struct SaveCatcher {
  void store(const std::uint8_t* data, std::size_t size) { bytes.assign(data, data + size); }
  std::vector<std::uint8_t> bytes;
};

// A save is applied as the game manager does it once the saved system is generated; false with
// the reason when it is refused.
std::unique_ptr<Quill::Farlane::GameSession> loaded(const std::uint8_t* data, std::size_t size, std::string& error) {
  error.clear();
  auto session = GameWorldSessionFactory::Load(data, static_cast<int>(size), 7);
  if (!session) {
    error = "refused at the load";
    return nullptr;
  }
  GameWorld& world = static_cast<GameWorldSession&>(*session).world();
  if (!world.generateCurrentSolarSystem()) return nullptr;
  if (!session->applyKeptSave(&error)) {
    if (error.empty()) __builtin_trap();
    return nullptr;
  }
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Quill::QuillBase::setRecordLogSink(&quietRecords);
  Quill::QuillBase::setLogSink(Quill::QuillBase::LogSink(&quietLog, nullptr));
  hkvLog::SetListener([](hkvLog::Level, const std::string&) {});
  Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
  QuillLUACallbackHelper::Create();
  static IVScriptManager scripts;
  Vision::SetScriptManager(&scripts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto session = loaded(data, size, error);
  if (!session) return 0;
  GameWorld& world = static_cast<GameWorldSession&>(*session).world();
  // Half a game day at the normal speed: the loaded quests and events get their clock signals and
  // run their scripts.
  session->setClockSpeed(500.0f);
  for (int frame = 0; frame < 20; ++frame) {
    // As the game does every frame: a burst of board scripts holds the collector until the next.
    IVScriptManager::StepCollectors();
    session->update(4.0f);
  }
  SaveCatcher catcher;
  Quill::QuillBase::Callback<void (*)(const std::uint8_t*, std::size_t)> listener;
  listener.bind<&SaveCatcher::store>(&catcher);
  listener.connect(world.mGameSavedSignal);
  world.save();
  listener.disconnectAll();
  if (catcher.bytes.empty()) return 0;
  session.reset();
  if (!loaded(catcher.bytes.data(), catcher.bytes.size(), error)) __builtin_trap();
  return 0;
}
