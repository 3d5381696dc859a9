#pragma once
// A script manager of its own for a test, with helpers to load code as the file "t.lua" and to
// read what the code left in its environment.

#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/SmartPtr.h"

#include <string>

extern "C" {
#include <lua.h>
}

namespace OrvantaTest {

// A processor-time limit no test script reaches: where a test asserts what the counts (budget,
// memory) stop, the clock must not come first on a slow or busy machine.
constexpr double kNoTimeLimit = 1e9;

struct ScriptHost {
  IVScriptManager manager;
  VSmartPtr<IVScriptInstance> script;

  explicit ScriptHost(VScriptLimits limits = {}) : manager(limits) {}
  lua_State* L() const { return manager.GetMasterState(); }

  // Loads code as "t.lua" (line 1 is the first line); false when it fails.
  bool load(const std::string& code) {
    script = manager.CreateScriptInstanceFromString(code.c_str(), "@t.lua");
    return static_cast<bool>(script);
  }
  // Loads code and returns the error it raised ("" when none).
  std::string errorOf(const std::string& code) { return load(code) ? "" : manager.GetLastError(); }
  // Calls a function of the loaded script with no arguments; the error text ("" when none).
  std::string call(const char* function) {
    return script->ExecuteFunctionArg(function, "") ? "" : manager.GetLastError();
  }
  // A global the script set, as text (tostring); "nil" when unset.
  std::string global(const char* name) {
    lua_State* s = L();
    script->PushEnvironment(s);
    lua_getglobal(s, "tostring");
    lua_getfield(s, -2, name);
    lua_call(s, 1, 1);
    std::string text = lua_tostring(s, -1);
    lua_pop(s, 2);
    return text;
  }
};

}  // namespace OrvantaTest
