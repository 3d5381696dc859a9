#pragma once
// The game plug-in object, its engine module and its exported entry.

#include "Platform/engine/Vision.h"

namespace Quill::Farlane {

class VisionSignals;

class FarlaneEnginePlugin : public IVisPlugin_cl {
public:
  constexpr FarlaneEnginePlugin() = default;
  void OnInit() override;
  void OnDeInit() override;
  const char* GetName() override;
};

// Owner of every engine type and console action of the game.
extern VModule gFarlaneModule;
extern FarlaneEnginePlugin gFarlaneEnginePlugin;
// The engine bridge while the plug-in is initialised; null otherwise.
extern VisionSignals* gVisionSignals;

}  // namespace Quill::Farlane

extern "C" {
IVisPlugin_cl* GetEnginePlugin();
IVisPlugin_cl* GetEnginePlugin_OrvantaEnginePlugin();
}
