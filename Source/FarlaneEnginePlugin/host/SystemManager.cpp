/*
 * Keeps one process-wide SystemManager behind a file-local pointer. CreateSystemManager and
 * DestroySystemManager do nothing when the pointer is already set or already null, and Get
 * dereferences the pointer without checking it.
 */
#include "host/SystemManager.h"

#include "Platform/engine/Log.h"

namespace Quill::Farlane {

namespace {
SystemManager* gSystemManager = nullptr;
}

QuillBase::Callback<bool (*)(void)> SystemManager::LoadEmptySceneCallback;

void SystemManager::CreateSystemManager(const char* language) {
  if (gSystemManager) return;
  gSystemManager = new SystemManager();
  hkvLog::Info("SystemManager created (language %s)", language ? language : "");
}

void SystemManager::DestroySystemManager() {
  if (!gSystemManager) return;
  delete gSystemManager;
  gSystemManager = nullptr;
  hkvLog::Info("SystemManager destroyed");
}

// Needs a live singleton: calling this before CreateSystemManager or after DestroySystemManager
// dereferences null.
SystemManager& SystemManager::Get() { return *gSystemManager; }

}  // namespace Quill::Farlane
