#pragma once
// The game as it ships, for the length of one benchmark: its data folder on the search path and
// its script module registered (as the engine plugin's start does), so its quest and event scripts
// load and run. Leaves the process as it found it: the search paths, the module and the script
// loaders a game start binds are put back.
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Vision.h"
#include "scripting/QuillModule.h"
#include "simulation/world/GameWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace OrvantaBench {

class ShippedData {
public:
  ShippedData() : mPaths(Vision::File.GetSearchPaths()), mOwnsModule(QuillLUACallbackHelper::Get() == nullptr) {
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    // The module registers on the state a manager makes: the helper comes first.
    QuillLUACallbackHelper::Create();
    mScripts = std::make_unique<IVScriptManager>();
    Vision::SetScriptManager(mScripts.get());
  }
  ~ShippedData() {
    using Quill::FarlaneBase::GameWorld;
    Vision::SetScriptManager(mPreviousScripts);
    mScripts.reset();
    if (mOwnsModule) QuillLUACallbackHelper::Destroy();
    GameWorld::LocalizedText = mTexts;
    GameWorld::QuestScriptLoader = mQuests;
    GameWorld::RandomEventScriptLoader = mEvents;
    Vision::File.RemoveAllSearchPaths();
    for (const std::string& path : mPaths) Vision::File.AddSearchPath(path.c_str());
  }
  ShippedData(const ShippedData&) = delete;
  ShippedData& operator=(const ShippedData&) = delete;

private:
  std::vector<std::string> mPaths;
  bool mOwnsModule;
  IVScriptManager* mPreviousScripts = Vision::GetScriptManager();
  std::unique_ptr<IVScriptManager> mScripts;
  Quill::FarlaneBase::TextLookup mTexts = Quill::FarlaneBase::GameWorld::LocalizedText;
  Quill::FarlaneBase::QuestLoader mQuests = Quill::FarlaneBase::GameWorld::QuestScriptLoader;
  Quill::FarlaneBase::RandomEventLoader mEvents = Quill::FarlaneBase::GameWorld::RandomEventScriptLoader;
};

}  // namespace OrvantaBench
