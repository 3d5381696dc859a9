/*
 * Holds the plug-in and its engine module as constant-initialised globals and exports C entry
 * points that return the plug-in. OnInit registers the module and creates the signal bridge and
 * the callback helper; OnDeInit takes them down in reverse.
 */
#include "control/FarlaneEnginePlugin.h"

#include "host/VisionSignals.h"
#include "scripting/QuillModule.h"

namespace Quill::Farlane {

constinit FarlaneEnginePlugin gFarlaneEnginePlugin;
constinit VModule gFarlaneModule("OrvantaEnginePlugin", "Quill", "Engine Plugin for Farlane", &gFarlaneEnginePlugin);
VisionSignals* gVisionSignals = nullptr;

void FarlaneEnginePlugin::OnInit() {
  Vision::RegisterModule(&gFarlaneModule);
  Vision::GetActionManager()->RegisterModule(&gFarlaneModule);
  // The null check means a second OnInit keeps the bridge that already exists.
  if (!gVisionSignals) gVisionSignals = new VisionSignals();
  QuillLUACallbackHelper::Create();
}

void FarlaneEnginePlugin::OnDeInit() {
  QuillLUACallbackHelper::Destroy();
  delete gVisionSignals;
  gVisionSignals = nullptr;
  Vision::SetApplication(nullptr);
  Vision::UnregisterModule(&gFarlaneModule);
}

const char* FarlaneEnginePlugin::GetName() { return "OrvantaEnginePlugin"; }

}  // namespace Quill::Farlane

extern "C" IVisPlugin_cl* GetEnginePlugin() { return &Quill::Farlane::gFarlaneEnginePlugin; }
extern "C" IVisPlugin_cl* GetEnginePlugin_OrvantaEnginePlugin() { return GetEnginePlugin(); }
