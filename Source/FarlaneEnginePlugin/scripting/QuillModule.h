#pragma once
// The script module "Quill": opened into the engine script manager's Lua state whenever the
// manager asks modules to register.

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/Module.h"

extern "C" {
#include <lua.h>
}

// Opens the module on a state (once per state; a second opening changes nothing); returns 1 and
// leaves the stack as it found it.
extern "C" __attribute__((visibility("default"))) int luaopen_Quill(lua_State* L);

namespace Quill::Farlane {
// Engine type records of the game objects scripts receive (load-time rows).
extern VType gLuaQuestEngineType;
extern VType gLuaRandomEventEngineType;
}  // namespace Quill::Farlane

class QuillLUACallbackHelper : public IVisCallbackHandler_cl {
public:
  // Registers the plug-in's listener on the script manager's register callback.
  static void Create();
  static void Destroy();
  static QuillLUACallbackHelper* Get();

  ~QuillLUACallbackHelper() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  int64_t GetCallbackSortingKey(VCallback*) override { return 0; }
};
