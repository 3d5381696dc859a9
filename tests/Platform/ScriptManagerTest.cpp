#include "Platform/engine/Log.h"
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Vision.h"
#include "support/ScriptTestSupport.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvantaTest::ScriptHost;
using OrvantaTest::TestHome;
using OrvantaTest::writeFile;

namespace {

TEST(ScriptManager, InstancesHaveTheirOwnGlobalsAndAreCalledByName) {
  ScriptHost host;
  VSmartPtr<IVScriptInstance> a = host.manager.CreateScriptInstanceFromString(
      "name = 'a'\nfunction Sum(self, x, y) total = x + y + (self and 100 or 0) end", "@a.lua");
  VSmartPtr<IVScriptInstance> b = host.manager.CreateScriptInstanceFromString("name = 'b'", "@b.lua");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->HasFunction("Sum"));
  EXPECT_FALSE(b->HasFunction("Sum"));
  EXPECT_FALSE(a->HasFunction("name"));

  VTypedObject object;
  EXPECT_TRUE(a->ExecuteFunctionArg("Sum", "tii", &object, 2, 3));
  host.script = a;
  EXPECT_EQ(host.global("total"), "105");
  EXPECT_EQ(host.global("name"), "a");
  host.script = b;
  EXPECT_EQ(host.global("name"), "b");
  EXPECT_EQ(host.global("total"), "nil");

  EXPECT_FALSE(b->ExecuteFunctionArg("Sum", "t", &object)) << "a function the script lacks";
  a->DisposeObject();
  EXPECT_FALSE(a->HasFunction("Sum"));
  EXPECT_FALSE(a->ExecuteFunctionArg("Sum", "tii", &object, 1, 1));
}

TEST(ScriptManager, ScriptsLoadByPathFromTheDataFolderAndRequireOnlyUnderScripts) {
  TestHome home;
  writeFile(home.path() + "data/scripts/lib/util.lua", "local M = {}\nfunction M.twice(x) return 2 * x end\nreturn M\n");
  writeFile(home.path() + "data/scripts/quests/q.lua",
            "local u = require('lib.util')\nlocal again = require('lib.util')\n"
            "function Run(self) result = u.twice(21); same = (u == again) end\n");
  writeFile(home.path() + "data/other/secret.lua", "return 1\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  ScriptHost host;
  host.script = host.manager.CreateScriptInstanceFromFile("scripts/quests/q.lua");
  ASSERT_TRUE(host.script);
  EXPECT_EQ(host.script->GetPath(), "scripts/quests/q.lua");
  EXPECT_EQ(host.call("Run"), "");
  EXPECT_EQ(host.global("result"), "42");
  EXPECT_EQ(host.global("same"), "true");
  EXPECT_FALSE(host.manager.CreateScriptInstanceFromFile("scripts/quests/missing.lua"));
  EXPECT_NE(host.errorOf("require('other.secret')").find("t.lua:1: module 'other.secret' not found under scripts/"),
            std::string::npos);
  Vision::File.RemoveAllSearchPaths();
}

// Every way out of the sandbox fails with the script's file and line.
TEST(ScriptManager, ForbiddenCallsAndPathsFailNamingFileAndLine) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"os.exit(1)", "global 'os'"},
      {"io.open('/etc/passwd')", "global 'io'"},
      {"debug.getinfo(1)", "global 'debug'"},
      {"package.loadlib('x', 'y')", "global 'package'"},
      {"loadlib('x', 'y')", "global 'loadlib'"},
      {"dofile('/etc/passwd')", "global 'dofile'"},
      {"loadfile('/etc/passwd')", "global 'loadfile'"},
      {"string.dump(print)", "field 'dump'"},
      {"setfenv(1, {})", "global 'setfenv'"},
      {"getfenv(1)", "global 'getfenv'"},
      {"assert(loadstring('\\27Lua\\81\\0'))", "binary chunks are not loaded"},
      {"assert(load(coroutine.wrap(function() coroutine.yield('\\27Lua') end)))",
       "binary chunks are not loaded"},
      {"require('../../etc/passwd')", "module name '../../etc/passwd' is not allowed"},
      {"require('/etc/passwd')", "module name '/etc/passwd' is not allowed"},
      {"require('os')", "module 'os' not found under scripts/"},
  };
  ScriptHost host;
  for (const auto& [code, reason] : cases) {
    std::string error = host.errorOf(std::string("local x = 1\n") + code);
    EXPECT_NE(error.find("t.lua:2:"), std::string::npos) << code << " -> " << error;
    EXPECT_NE(error.find(reason), std::string::npos) << code << " -> " << error;
    EXPECT_NE(error.find("stack traceback:"), std::string::npos) << code;
  }
}

TEST(ScriptManager, PrintGoesToTheLog) {
  std::vector<std::string> lines;
  hkvLog::SetListener([&lines](hkvLog::Level, const std::string& line) { lines.push_back(line); });
  ScriptHost host;
  EXPECT_EQ(host.errorOf("print('docked at', 3, nil)"), "");
  hkvLog::SetListener(nullptr);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("docked at\t3\tnil"), std::string::npos);
}

// Runaway scripts: stopped with file and line, also from inside pcall; the host carries on.
TEST(ScriptManager, RunawayScriptsAreStoppedAndTheHostGoesOn) {
  VScriptLimits limits;
  limits.instructionBudget = 2'000'000;
  limits.memorySoftCap = 8u << 20;
  limits.memoryHardCap = 12u << 20;
  struct Case {
    const char* body;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"while true do end", "instruction budget exceeded"},
      {"pcall(function() while true do end end) reached = true", "instruction budget exceeded"},
      {"while true do pcall(function() while true do end end) end", "instruction budget exceeded"},
      {"local t = {} while true do t[#t + 1] = string.rep('x', 1000) .. #t end", "memory cap exceeded"},
      {"pcall(function() local t = {} while true do t[#t + 1] = string.rep('x', 1000) .. #t end end) reached = true",
       "memory cap exceeded"},
      {"local s = string.rep('x', 64 * 1024 * 1024)", "memory cap exceeded"},
  };
  ScriptHost host(limits);
  for (const Case& c : cases) {
    ASSERT_TRUE(host.load(std::string("function Fine(self) fine = (fine or 0) + 1 end\nfunction KickOffScript(self)\n") +
                          c.body + "\nend\n"));
    std::string error = host.call("KickOffScript");
    EXPECT_NE(error.find("t.lua:3:"), std::string::npos) << c.body << " -> " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.body << " -> " << error;
    EXPECT_EQ(host.global("reached"), "nil") << c.body;
    EXPECT_EQ(host.call("Fine"), "") << "the next call runs normally after: " << c.body;
    EXPECT_EQ(host.global("fine"), "1");
    EXPECT_LT(host.manager.GetMemoryInUse(), limits.memorySoftCap);
  }
}

TEST(ScriptManager, ARunawayMainChunkFailsTheLoad) {
  VScriptLimits limits;
  limits.instructionBudget = 1'000'000;
  ScriptHost host(limits);
  std::string error = host.errorOf("x = 1\nwhile true do end\n");
  EXPECT_NE(error.find("t.lua:2: script stopped: instruction budget exceeded"), std::string::npos) << error;
  EXPECT_EQ(host.errorOf("y = 2"), "");
}

// One proxy per object; it stops pointing at the object when the object dies.
TEST(ScriptManager, ObjectProxiesAreSharedAndClearedWhenTheObjectDies) {
  ScriptHost host;
  ASSERT_TRUE(host.load("function Keep(self, o) if kept then same = rawequal(kept, o) end kept = o end"));
  auto* object = new VTypedObject();
  EXPECT_TRUE(host.script->ExecuteFunctionArg("Keep", "tt", object, object));
  EXPECT_TRUE(host.script->ExecuteFunctionArg("Keep", "tt", object, object));
  EXPECT_EQ(host.global("same"), "true");
  lua_State* L = host.L();
  host.script->PushEnvironment(L);
  lua_getfield(L, -1, "kept");
  auto* record = static_cast<VScriptProxyRecord*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->object, object);
  delete object;
  EXPECT_EQ(record->object, nullptr);

  LUA_PushObjectProxy(L, nullptr);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
}

TEST(ScriptManager, TypedPropertiesKeepTheirValuesByTypeCode) {
  VTypedObject object;
  object.AddVariable("Speed", 2, "Top speed");
  object.AddVariable("Name", 9);
  object.AddVariable("Count", 1);
  EXPECT_EQ(object.GetNumVariables(), 3);
  EXPECT_STREQ(object.GetVariableName(1), "Name");
  EXPECT_EQ(object.GetVariableByDisplayName("Top speed"), object.GetVariable("Speed"));
  EXPECT_TRUE(object.SetVariable("Speed", "2.5"));
  EXPECT_TRUE(object.SetVariable("Count", "7"));
  EXPECT_FALSE(object.SetVariable("Count", "many"));
  EXPECT_FALSE(object.SetVariable("Nope", "1"));
  float speed = 0;
  object.GetVariable("Speed")->GetValueDirect(&object, &speed, true);
  EXPECT_FLOAT_EQ(speed, 2.5f);
  const char* name = "x";
  object.GetVariable("Name")->GetValueDirect(&object, &name, true);
  EXPECT_EQ(name, nullptr) << "a text property starts without text";
  EXPECT_TRUE(object.IsOfTypeName("VTypedObject"));
  EXPECT_FALSE(object.IsOfTypeName("VisObject3D_cl"));
}

}  // namespace
