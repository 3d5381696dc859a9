#pragma once
// The engine's global facilities.

#include "Platform/engine/App.h"
#include "Platform/engine/Callbacks.h"
#include "Platform/engine/FileSystem.h"
#include "Platform/engine/Input.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Math.h"
#include "Platform/engine/Module.h"
#include "Platform/engine/Plugins.h"
#include "Platform/engine/Render.h"
#include "Platform/engine/Scene.h"
#include "Platform/engine/Threads.h"
#include "Platform/engine/Timer.h"
#include "Platform/engine/VString.h"
#include "Platform/engine/Video.h"

// Scene objects, prefabs and particle effects.
#include "Platform/engine/Particles.h"
#include "Platform/engine/Prefabs.h"
#include "Platform/engine/SceneObjects.h"

// Models, textures per surface, bitmaps and shaders.
#include "Platform/engine/Models.h"
#include "Platform/engine/Shaders.h"

namespace Vision {

extern VisCallbackManager_cl Callbacks;
extern VPluginManager Plugins;
extern VisFile_cl File;
extern VVideo Video;

// The game timer (frozen while paused, scaled in speed-up).
VDefaultTimer* GetTimer();
// The timer whose frame time the update-scene callbacks carry; null restores the engine's own.
IVTimer* GetUITimer();
void SetUITimer(IVTimer* timer);

VThreadManager* GetThreadManager();
VActionManager* GetActionManager();

void RegisterModule(VModule* module);
void UnregisterModule(VModule* module);
bool IsModuleRegistered(const VModule* module);

void SetApplication(VAppImpl* app);
VAppImpl* GetApplication();

// Number of the frame being run (from 1); 0 before the first frame.
unsigned int GetFrameCount();
// The loaded scene, or null.
const VSceneInfo* GetCurrentScene();

}  // namespace Vision

// Lets the engine clean a module up when its plug-in is unloaded by the process.
class VModuleCleanup {
public:
  explicit VModuleCleanup(VModule* module) : mModule(module) {}
  ~VModuleCleanup() { Vision::UnregisterModule(mModule); }
  VModuleCleanup(const VModuleCleanup&) = delete;
  VModuleCleanup& operator=(const VModuleCleanup&) = delete;

private:
  VModule* mModule;
};
