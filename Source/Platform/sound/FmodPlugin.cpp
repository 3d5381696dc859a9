// The sound plug-in "vFmodEnginePlugin", built into the engine. Sound events come with the
// sound manager; until then the plug-in only takes its place in the load order.
#include "Platform/engine/Vision.h"

namespace {

class VFmodEnginePlugin : public IVisPlugin_cl {
public:
  void OnInit() override {}
  void OnDeInit() override {}
  const char* GetName() override { return "vFmodEnginePlugin"; }
};

VFmodEnginePlugin gPlugin;
const bool gRegistered = (VPluginManager::RegisterBuiltInPlugin("vFmodEnginePlugin", &gPlugin), true);

}  // namespace
