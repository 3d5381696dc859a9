// The movie plug-in "vScaleformPlugin", built into the engine.
#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"

namespace {

class VScaleformPlugin : public IVisPlugin_cl {
public:
  void OnInit() override {}
  // Unloads every movie when the plug-in shuts down, so no movie stays loaded after it.
  void OnDeInit() override {
    VScaleformManager::GlobalManager().UnloadAllMovies();
  }
  const char* GetName() override { return "vScaleformPlugin"; }
};

VScaleformPlugin gPlugin;
// The comma expression registers the plug-in during static initialisation; the constant exists
// only so the call runs.
const bool gRegistered = (VPluginManager::RegisterBuiltInPlugin("vScaleformPlugin", &gPlugin), true);

}  // namespace
