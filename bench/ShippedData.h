#pragma once
// The game as it ships, for the length of one benchmark: its data folder on the search path and
// its script module registered (as the engine plugin's start does), so its quest and event scripts
// load and run. Leaves the process as it found it: the search paths, the module and the script
// loaders a game start binds are put back.
#include "../tests/support/KeptSearchPaths.h"
#include "../tests/support/KeptWorldBindings.h"
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Vision.h"
#include "scripting/QuillModule.h"

#include <memory>
#include <optional>

namespace OrvantaBench {

class ShippedData {
public:
  ShippedData() : mOwnsModule(QuillLUACallbackHelper::Get() == nullptr) {
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    // The module registers on the state a manager makes: the helper comes first.
    QuillLUACallbackHelper::Create();
    mScripts = std::make_unique<IVScriptManager>();
    Vision::SetScriptManager(mScripts.get());
  }
  ~ShippedData() {
    Vision::SetScriptManager(mPreviousScripts);
    mScripts.reset();
    if (mOwnsModule) QuillLUACallbackHelper::Destroy();
    mWorldBindings.reset();
  }
  ShippedData(const ShippedData&) = delete;
  ShippedData& operator=(const ShippedData&) = delete;

private:
  // Put back last, after the body.
  OrvantaTest::KeptSearchPaths mPaths;
  bool mOwnsModule;
  IVScriptManager* mPreviousScripts = Vision::GetScriptManager();
  std::unique_ptr<IVScriptManager> mScripts;
  std::optional<OrvantaTest::KeptWorldBindings> mWorldBindings{std::in_place};
};

}  // namespace OrvantaBench
