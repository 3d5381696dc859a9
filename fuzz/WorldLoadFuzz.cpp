// Loads arbitrary bytes as a save slot, the way a game is continued: rebuild the world from the
// save, apply it, and save again. Damaged saves must be refused with a reason, never crash; an
// applied save must save again and load once more.

#include "framework/QuillLog.h"
#include "framework/RecordFile.h"
#include "simulation/world/GameWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Quill::FarlaneBase;

namespace {

void quietRecords(const std::string&) {}
void quietLog(void*, int, const char*) {}

struct SaveCatcher {
  void store(const std::uint8_t* data, std::size_t size) { bytes.assign(data, data + size); }
  std::vector<std::uint8_t> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Quill::QuillBase::setRecordLogSink(&quietRecords);
  Quill::QuillBase::setLogSink(Quill::QuillBase::LogSink(&quietLog, nullptr));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto world = GameWorld::Load(data, size, GalaxySettings{}, &error);
  if (!world) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  // The game manager generates the saved system between the two phases.
  if (!world->generateCurrentSolarSystem()) return 0;
  if (!world->applySave(&error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  world->releaseKeptSave();
  SaveCatcher catcher;
  Quill::QuillBase::Callback<void (*)(const std::uint8_t*, std::size_t)> listener;
  listener.bind<&SaveCatcher::store>(&catcher);
  listener.connect(world->mGameSavedSignal);
  world->save();
  if (catcher.bytes.empty()) return 0;
  auto again = GameWorld::Load(catcher.bytes.data(), catcher.bytes.size(), GalaxySettings{}, &error);
  if (!again || !again->generateCurrentSolarSystem() || !again->applySave(&error)) __builtin_trap();
  return 0;
}
