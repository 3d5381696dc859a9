#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/ResourceSnapshot.h"
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Vision.h"
#include "support/ResourceSnapshotFile.h"
#include "support/LogCapture.h"
#include "support/ScriptTestSupport.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using OrvantaTest::kNoTimeLimit;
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
      {"require('lib.util\\0junk')", "module name 'lib.util' is not allowed"},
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

// The log keeps the start of a long line: thousands of long texts are not copied whole to make it.
TEST(ScriptManager, PrintGoesToTheLog) {
  std::vector<std::string> lines;
  hkvLog::SetListener([&lines](hkvLog::Level, const std::string& line) { lines.push_back(line); });
  ScriptHost host;
  EXPECT_EQ(host.errorOf("print('docked at', 3, nil)"), "");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("docked at\t3\tnil"), std::string::npos);
  EXPECT_EQ(host.errorOf("local s, t = string.rep('x', 2^23), {} for i = 1, 7000 do t[i] = s end print('many', unpack(t))"),
            "");
  EXPECT_EQ(lines.back().rfind("[script] many\txxx", 0), 0u) << lines.back().substr(0, 40);
  EXPECT_NE(host.errorOf("print(1, setmetatable({}, {__tostring = function() error('no text') end}))").find("no text"),
            std::string::npos);
  hkvLog::SetListener(nullptr);
}

// Runaway scripts: stopped with file and line, also from inside pcall; the host carries on.
TEST(ScriptManager, RunawayScriptsAreStoppedAndTheHostGoesOn) {
  VScriptLimits limits;
  limits.instructionBudget = 2'000'000;
  limits.timeLimitSeconds = kNoTimeLimit;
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
      // The texts are new ones of a kilobyte: what they cost the budget leaves the memory cap first.
      {"local t, x = {}, string.rep('x', 1000) while true do t[#t + 1] = x .. #t end", "memory cap exceeded"},
      {"pcall(function() local t, x = {}, string.rep('x', 1000) while true do t[#t + 1] = x .. #t end end) "
       "reached = true",
       "memory cap exceeded"},
      {"local s = string.rep('x', 64 * 1024 * 1024)", "memory cap exceeded"},
      // A message handler runs under the budget too, also for the budget's own error.
      {"xpcall(function() error('x') end, function() while true do end end) reached = true",
       "instruction budget exceeded"},
      {"xpcall(function() while true do end end, function() while true do end end) reached = true",
       "instruction budget exceeded"},
      // Work inside one C call: refused before it starts when its worst case passes the budget.
      {"string.find(string.rep('a', 40), string.rep('a*', 30) .. 'b')", "pattern too costly"},
      {"string.match('aaaa', string.rep('a?', 300000))", "pattern too complex"},
      {"string.gsub(string.rep('a', 3000), '(a-)(a-)(a-)b', '')", "pattern too costly"},
      {"for w in string.gmatch(string.rep('a', 3000), 'a*a*a*b') do end", "pattern too costly"},
      {"string.match('b', string.rep('a*', 300000))", "pattern too complex"},
      {"string.find(string.rep('a', 1000000), string.rep('a', 100000) .. 'b', 1, true)", "pattern too costly"},
      {"local s = string.rep('ab', 2^30)", "memory cap exceeded"},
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

// Few instructions that build, copy or compile long texts are stopped like a runaway loop (also
// inside pcall): the bytes allocated, the texts the library returns (also one the state already
// holds) and the text compiled count against the budget.
TEST(ScriptManager, WorkOnLongTextsCountsAgainstTheBudget) {
  VScriptLimits limits;
  limits.instructionBudget = 2'000'000;
  limits.timeLimitSeconds = kNoTimeLimit;
  const std::vector<const char*> loops = {
      "for i = 1, 200 do local t = s .. i end",
      "for i = 1, 20 do local t = s:upper() end",
      "for i = 1, 20 do local t = string.format('%s', s) end",
      "for i = 1, 20 do local t = string.rep(s, 1) end",
      "for i = 1, 20 do local t = table.concat({s, ''}) end",
      "for i = 1, 20 do local t = s:sub(2) end",
      "for i = 1, 20 do pcall(string.lower, s) end",
      "for i = 1, 3 do local f = loadstring(chunk) end",
      "for i = 1, 3 do pcall(loadstring, chunk) end",
  };
  ScriptHost host(limits);
  for (const char* loop : loops) {
    ASSERT_TRUE(host.load(std::string("function KickOffScript(self)\nlocal s = string.rep('x', 262144) "
                                      "local chunk = 'return ' .. string.format('%q', s)\n") +
                          loop + " reached = true\nend\nfunction Fine(self) fine = true end\n"));
    const std::string error = host.call("KickOffScript");
    EXPECT_NE(error.find("t.lua:3: script stopped: instruction budget exceeded"), std::string::npos)
        << loop << " -> " << error;
    EXPECT_EQ(host.global("reached"), "nil") << loop;
    EXPECT_EQ(host.call("Fine"), "") << loop;
  }
  // The same texts, short, are far within the budget.
  ASSERT_TRUE(host.load("s = string.rep('x', 100) local chunk = 'return ' .. string.format('%q', s) "
                        "for i = 1, 200 do local a, b, c = s .. i, s:upper(), loadstring(chunk)() end reached = true"));
  EXPECT_EQ(host.global("reached"), "true");
}

// Work no count sees stops at the time limit: comparing long texts, and a text the state already
// holds built again by `..` once the script has stopped the collector (which would otherwise
// shrink the buffer `..` builds in, and its growing back counts).
TEST(ScriptManager, WorkNoCountSeesIsStoppedByTheTimeLimit) {
  VScriptLimits limits;
  // Spent after several seconds of these loops, which the time limit ends long before.
  limits.instructionBudget = 2'000'000;
  limits.timeLimitSeconds = 0.2;
  const std::vector<const char*> loops = {
      "local b, c = s .. 'y', s .. 'z'\nwhile true do local t = b < c end",
      "collectgarbage('stop') local kept = s .. s\nwhile true do local t = s .. s end",
  };
  ScriptHost host(limits);
  for (const char* loop : loops) {
    ASSERT_TRUE(host.load(std::string("function Build(self) local s = 'x' for i = 1, 20 do s = s .. s end\n") + loop +
                          "\nend\nfunction Fine(self) fine = true end\n"));
    const std::string error = host.call("Build");
    EXPECT_NE(error.find("t.lua:3: script stopped: time limit exceeded"), std::string::npos) << loop << " -> " << error;
    EXPECT_EQ(host.call("Fine"), "") << loop;
  }
}

// Library calls whose work is in one C call, where no instruction runs: each counts its work,
// before it starts when the arguments tell it (moves of table.insert and table.remove) or as it
// runs (a comparison of table.sort, a call of load's reader, a key table.maxn walks), and is
// stopped inside the call once the budget is spent. Only the count decides here, never the clock.
TEST(ScriptManager, LibraryCallsCountTheWorkTheyDoInOneCall) {
  VScriptLimits limits;
  limits.instructionBudget = 2'000'000;
  limits.timeLimitSeconds = kNoTimeLimit;
  struct Case {
    const char* body;
    const char* reason;
    const char* call;  // the library call it is stopped in
  };
  const std::vector<Case> cases = {
      // Two thousand million slots moved down from the end of the list, before.
      {"local t = {} table.insert(t, -2^31, 'x')", "instruction budget exceeded", "in insert"},
      {"local t = {} table.insert(t, 2^40, 'x')", "position out of range", "in insert"},
      {"local t = {} for i = 1, 100000 do t[i] = i end for i = 1, 100000 do table.remove(t, 1) end reached = true",
       "instruction budget exceeded", "in remove"},
      // Readers that are C functions: read forever, each read a full collection.
      {"local f = load(math.random)", "instruction budget exceeded", "in load"},
      {"local f = load(collectgarbage)", "instruction budget exceeded", "in load"},
      // Comparisons of a long text with itself, and by a C function.
      {"local s, t = string.rep('x', 2^20), {} for i = 1, 3000 do t[i] = s end table.sort(t)",
       "instruction budget exceeded", "in sort"},
      {"local t = {} for i = 1, 200000 do t[i] = i end table.sort(t, rawequal) reached = true",
       "instruction budget exceeded", "in sort"},
      {"local t = {} for i = 1, 100000 do t[i] = i end for i = 1, 30 do table.maxn(t) end reached = true",
       "instruction budget exceeded", "in maxn"},
      // The collector's pace is the game's: a pause of 0 makes every allocation a full collection.
      {"collectgarbage('setpause', 0)", "collectgarbage('setpause') is not allowed", "in collectgarbage"},
  };
  ScriptHost host(limits);
  for (const Case& c : cases) {
    ASSERT_TRUE(host.load(std::string("function Fine(self) fine = (fine or 0) + 1 end\nfunction KickOffScript(self)\n") +
                          c.body + "\nend\n"));
    const std::string error = host.call("KickOffScript");
    EXPECT_NE(error.find("t.lua:3:"), std::string::npos) << c.body << " -> " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.body << " -> " << error;
    EXPECT_NE(error.find(c.call), std::string::npos) << c.body << " -> " << error;
    EXPECT_EQ(host.global("reached"), "nil") << c.body;
    EXPECT_EQ(host.call("Fine"), "") << "the next call runs normally after: " << c.body;
  }
}

// A call that waits (for a core, here for a sleeping host function) is charged only the processor
// time it used: the wait before the script's first look at the clock is not its work.
TEST(ScriptManager, TheTimeLimitCountsOnlyTheCallsOwnProcessorTime) {
  VScriptLimits limits;
  limits.timeLimitSeconds = 0.05;
  ScriptHost host(limits);
  lua_State* L = host.L();
  lua_pushstring(L, "waitForACore");
  lua_pushcfunction(L, [](lua_State*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
  });
  lua_rawset(L, LUA_GLOBALSINDEX);
  ASSERT_TRUE(host.load("function Honest(self) waitForACore() for i = 1, 20000 do end reached = true end\n"));
  EXPECT_EQ(host.call("Honest"), "");
  EXPECT_EQ(host.global("reached"), "true");
}

// A quit asked while a script runs (what SIGINT and SIGTERM do) stops the script at its next
// instructions, however much budget and time it has left, so the game can shut down.
TEST(ScriptManager, AQuitStopsTheRunningScript) {
  VScriptLimits limits;
  // Nothing else ends the loop, however slowly the asking thread comes to run.
  limits.instructionBudget = std::numeric_limits<long long>::max() / 4;
  limits.timeLimitSeconds = kNoTimeLimit;
  ScriptHost host(limits);
  ASSERT_TRUE(host.load("function Spin(self) print('spinning') while true do end end\n"
                        "function Fine(self) fine = true end\n"));
  std::atomic<bool> spinning{false};
  hkvLog::SetListener([&spinning](hkvLog::Level, const std::string& line) {
    if (line == "[script] spinning") spinning = true;
  });
  std::thread signal([&spinning] {
    while (!spinning) std::this_thread::yield();
    VAppWin::RequestQuit();
  });
  const std::string error = host.call("Spin");
  signal.join();
  hkvLog::SetListener(nullptr);
  VAppWin::ResetQuitRequest();
  EXPECT_NE(error.find("t.lua:1: script stopped: the game is quitting"), std::string::npos) << error;
  EXPECT_EQ(host.call("Fine"), "");
}

// The quit reaches a library loop that runs no instruction, and the script is stopped inside it.
TEST(ScriptManager, AQuitStopsALibraryLoopOfCFunctions) {
  VScriptLimits limits;
  limits.instructionBudget = std::numeric_limits<long long>::max() / 4;
  limits.timeLimitSeconds = kNoTimeLimit;
  ScriptHost host(limits);
  lua_State* L = host.L();
  lua_pushstring(L, "askToQuit");
  lua_pushcfunction(L, [](lua_State*) {
    VAppWin::RequestQuit();
    return 0;
  });
  lua_rawset(L, LUA_GLOBALSINDEX);
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"askToQuit() local f = load(math.random)", "in load"},
      {"local t = {} for i = 1, 100000 do t[i] = i end askToQuit() table.sort(t, rawequal)", "in sort"},
      {"local s = string.rep('a', 100000) askToQuit() string.gsub(s, 'a', setmetatable({}, {__index = rawget}))",
       "in gsub"},
      {"local t = {} for i = 1, 100000 do t[{}] = i end askToQuit() table.foreach(t, table.insert)", "in foreach"},
  };
  for (const auto& [body, call] : cases) {
    ASSERT_TRUE(host.load(std::string("function Fine(self) fine = true end\nfunction Hold(self)\n") + body + "\nend\n"));
    const std::string error = host.call("Hold");
    VAppWin::ResetQuitRequest();
    EXPECT_NE(error.find("t.lua:3: script stopped: the game is quitting"), std::string::npos) << body << " -> " << error;
    EXPECT_NE(error.find(call), std::string::npos) << body << " -> " << error;
    EXPECT_EQ(host.call("Fine"), "") << body;
  }
}

// A pattern is weighed by what it can cost on its subject: the text patterns a quest script uses
// on long texts run (with the library's results), searches that would backtrack for longer than
// the instruction budget are refused before they start.
TEST(ScriptManager, PatternsAreRefusedOnlyWhenTheirSearchWouldPassTheBudget) {
  struct Case {
    const char* code;
    const char* result;  // null: refused as too costly
  };
  const std::string text = "text = string.rep('Deliver %CARGO% to %PLANET% (%SYSTEM%) before day %DAY%. ', 400) ";
  const std::vector<Case> cases = {
      // Trimming, splitting and reading key = value lines of texts of thousands of characters.
      {"result = #(('  ' .. string.rep('word ', 4000) .. ' '):match('^%s*(.-)%s*$'))", "19999"},
      {"local n = 0 for w in string.gmatch(string.rep('alpha,', 5000), '(.-),') do n = n + 1 end result = n", "5000"},
      {"local t = {} for i = 1, 2000 do t[i] = 'key' .. i .. ' = value' .. i end "
       "local n = 0 for k, v in table.concat(t, '\\n'):gmatch('(%w+)%s*=%s*(%w+)') do n = n + 1 end result = n",
       "2000"},
      {"result = select(2, string.gsub(text, '%%(%u+)%%', {PLANET = 'Vega'}))", "1600"},
      {"result = #string.gsub(text, '%s+', ' ')", "22800"},
      {"result = select(2, string.gsub(text, '%f[%a]%a+', ''))", "3200"},
      {"result = select(2, string.find(string.rep('words and more ', 2000) .. '(a (nested) aside)', '%b()'))", "30018"},
      {"result = string.match('1.20.3', '^(%d+)%.(%d+)%.(%d+)$')", "1"},
      {"result = string.match(string.rep('-', 30000) .. 'id=42', 'id=(%d+)')", "42"},
      // Each of these backtracks over the square or cube of the subject's length.
      {"string.find(string.rep('a', 5000), '(.-)(.-)b')", nullptr},
      {"for w in string.gmatch(string.rep('x', 20000), '(.-),') do end", nullptr},
      {"string.match(string.rep('(', 20000), '%b()')", nullptr},
      {"string.gsub(string.rep('ab', 5000), '.-.-c', '')", nullptr},
  };
  for (const Case& c : cases) {
    ScriptHost host;
    const std::string error = host.errorOf(text + c.code);
    if (!c.result) {
      EXPECT_NE(error.find("pattern too costly"), std::string::npos) << c.code << " -> " << error;
      continue;
    }
    EXPECT_EQ(error, "") << c.code;
    if (error.empty()) {
      EXPECT_EQ(host.global("result"), c.result) << c.code;
    }
  }
}

// A pattern search runs inside one C call, where no instruction runs: what the guard weighs it at
// is paid before it runs (a test against a set a step per byte of the set, gsub's replacement text
// and the captures it refers to at every match), and so is the weighing itself, also of a search it
// refuses. Each shape here ran for seconds to hours out of reach of the budget, the time limit and a
// quit (a search let through was never paid for); now the budget stops each within a few searches.
// The count decides, never the clock.
TEST(ScriptManager, PatternSearchesPayWhatTheyAreWeighedAt) {
  VScriptLimits limits;
  limits.instructionBudget = 2'000'000;
  limits.timeLimitSeconds = kNoTimeLimit;
  struct Case {
    const char* body;  // line 3 holds the search
    int mostTries;     // searches the script gets to make
  };
  const std::vector<Case> cases = {
      // A set of 20,000 entries, read through at every position of the subject.
      {"local set, s = '[' .. string.rep('b', 20000) .. ']', string.rep('a', 2000)\nstring.find(s, set) tries = 1", 0},
      // Refused, and weighed again and again inside pcall (the last ones, refused for what little is
      // left, weigh little: a quarter of a million went through unpaid before).
      {"local s = string.rep('a', 3000)\nwhile true do pcall(string.find, s, '(a-)(a-)(a-)b') tries = tries + 1 end", 5000},
      // Let through under the budget, again and again.
      {"local s = string.rep('a', 120)\nwhile true do string.find(s, '(a-)(a-)b') tries = tries + 1 end", 20},
      {"local s = string.rep('a', 200000)\nwhile true do string.find(s, 'b', 1, true) tries = tries + 1 end", 1000},
      // A long replacement text, read through at every match.
      {"local s, r = string.rep('a', 2000), string.rep('%0', 20000)\nstring.gsub(s, '', r) tries = 1", 0},
      {"local s, r = string.rep('a', 200), string.rep('%0', 2000)\nwhile true do string.gsub(s, '', r) tries = tries + 1 end", 20},
      // A replacement that refers to a position capture: a number formatted at every match, a
      // hundred times (a hundred instructions' work each, paid as two bytes of text).
      {"local s, r = string.rep('a', 200), string.rep('%1', 100)\nwhile true do string.gsub(s, '()', r) tries = tries + 1 end", 1},
  };
  ScriptHost host(limits);
  for (const Case& c : cases) {
    ASSERT_TRUE(host.load(std::string("function Fine(self) fine = true end\nfunction Search(self) tries = 0 ") + c.body +
                          "\nend\n"));
    const std::string error = host.call("Search");
    EXPECT_NE(error.find("t.lua:3:"), std::string::npos) << c.body << " -> " << error;
    // Stopped by the budget: spent, or too little of it left for the next search.
    EXPECT_TRUE(error.find("instruction budget exceeded") != std::string::npos ||
                error.find("pattern too costly") != std::string::npos)
        << c.body << " -> " << error;
    EXPECT_LE(std::stoi(host.global("tries")), c.mostTries) << c.body;
    EXPECT_EQ(host.call("Fine"), "") << c.body;
  }
}

// What the guards leave alone still works as the library does.
TEST(ScriptManager, GuardedLibraryCallsKeepTheirResults) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"result = xpcall(function() return 1 end, print)", "true"},
      {"result = select(2, xpcall(function() error('boom', 0) end, function(m) return 'handled ' .. m end))",
       "handled boom"},
      {"result = select('#', xpcall(function() return 1, 2, 3 end, print))", "4"},
      {"result = select(2, xpcall(function() error('boom') end, function() error('again') end))",
       "error in error handling"},
      {"result = string.match('  ' .. string.rep('word ', 300) .. ' ', '^%s*(.-)%s*$'):len()", "1499"},
      {"result = string.gsub('Fly to %PLANET% in %SYSTEM%', '%%(%u+)%%', {PLANET = 'Vega'})", "Fly to Vega in %SYSTEM%"},
      {"result = ('x'):rep(3) .. string.rep('', 2^31) .. string.rep('y', 0) .. string.rep('z', 0/0)", "xxx"},
      {"result = select(2, string.find('a.b', '.', 1, true))", "2"},
      {"local n = 0 for w in ('a b c'):gmatch('%a') do n = n + 1 end result = n", "3"},
      {"result = ('abc'):find('^b')", "nil"},
      {"result = string.rep('ab', 2.9) .. string.rep(5, 2)", "abab55"},
      {"local n = 0 for w in string.gfind('a b', '%a') do n = n + 1 end result = n", "2"},
      {"result = string.gsub('a1b2', '%d', function(d) return d * 2 end)", "a2b4"},
      {"result = string.gsub('$x $y', '%$(%w+)', setmetatable({x = 'X'}, {__index = function(t, k) return k .. '!' end}))",
       "X y!"},
      {"local t = {3, 1, 2} table.insert(t, 1, 0) table.insert(t, 9) table.insert(t, 7, 'x') "
       "result = table.concat(t, ',', 1, 5) .. '|' .. t[7]",
       "0,3,1,2,9|x"},
      {"local t = {1, 2, 3} result = table.remove(t, 1) .. table.remove(t) .. #t .. select('#', table.remove({}, 5))",
       "1310"},
      {"local t, u = {'pear', 'apple', 'fig'}, {3, 1, 2} table.sort(t) table.sort(u, function(a, b) return a > b end) "
       "result = table.concat(t, ',') .. ';' .. table.concat(u, ',')",
       "apple,fig,pear;3,2,1"},
      {"local mt, t = {__lt = function(a, b) return a.v < b.v end}, {} "
       "for i, v in ipairs({5, 3, 4}) do t[i] = setmetatable({v = v}, mt) end table.sort(t) result = t[1].v .. t[2].v .. t[3].v",
       "345"},
      {"result = select(2, pcall(table.sort, {1, 'x'}))", "attempt to compare string with number"},
      {"local n = 0 table.foreachi({4, 5, 6}, function(i, v) n = n + i * v end) "
       "result = n .. table.foreach({a = 1}, function(k, v) return k .. v end)",
       "32a1"},
      {"result = table.maxn({1, 2, [7.5] = true, x = 1})", "7.5"},
      {"collectgarbage('stop') collectgarbage() result = type(collectgarbage('count')) .. "
       "tostring(collectgarbage('step', 0) ~= nil) .. collectgarbage('restart')",
       "numbertrue0"},
  };
  ScriptHost host;
  for (const auto& [code, expected] : cases) {
    ASSERT_EQ(host.errorOf(code), "") << code;
    EXPECT_EQ(host.global("result"), expected) << code;
  }
}

// A module table runs once for all scripts; a module of another value (here a counter) stays
// each script's own.
TEST(ScriptManager, AModuleTableRunsOnceAndOtherModulesOncePerScript) {
  TestHome home;
  writeFile(home.path() + "data/scripts/lib/util.lua",
            "print('util runs')\nlocal M = {}\nfunction M.twice(x) return 2 * x end\nreturn M\n");
  writeFile(home.path() + "data/scripts/lib/counter.lua",
            "print('counter runs')\nlocal n = 0\nreturn function() n = n + 1 return n end\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  std::vector<std::string> lines;
  hkvLog::SetListener([&lines](hkvLog::Level, const std::string& line) { lines.push_back(line); });
  ScriptHost host;
  for (int script = 0; script < 3; ++script) {
    ASSERT_EQ(host.errorOf("local u, count = require('lib.util'), require('lib.counter')\n"
                           "count() result = u.twice(count())"),
              "");
    EXPECT_EQ(host.global("result"), "4");
  }
  hkvLog::SetListener(nullptr);
  const auto runs = [&lines](const char* text) {
    return std::count_if(lines.begin(), lines.end(),
                         [text](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_EQ(runs("util runs"), 1);
  EXPECT_EQ(runs("counter runs"), 3);
  Vision::File.RemoveAllSearchPaths();
}

// One script's writes (to its globals, the libraries, the shared metatables, a module, through
// loadstring) reach no other script. Each case may succeed or fail; the next script must not see it.
TEST(ScriptManager, AScriptsWritesStayItsOwn) {
  TestHome home;
  writeFile(home.path() + "data/scripts/lib/util.lua",
            "local M = {list = {2}}\nfunction M.twice(x) return M.list[1] * x end\nreturn M\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  const std::vector<const char*> attacks = {
      "string.rep = nil string.format = nil",
      "_G.print = nil rawset(_G, 'tostring', nil) tostring = nil",
      "math.floor = function() return 0 end table.insert = nil",
      "getmetatable('').__index = {}",
      "setmetatable(getmetatable('') or {}, nil)",
      "getmetatable(_G).__index = function() return nil end",
      "loadstring('string.upper = nil; tostring = nil')()",
      "local function tail() return loadstring('tostring = nil') end tail()()",
      "assert(load(function() return nil end))",
      "require('lib.util').twice = nil",
      "local u = require('lib.util') u.list[1] = 0 u.list = {0} rawset(u, 'twice', nil)",
      "setmetatable(require('lib.util'), nil)",
      "local s = string s.len = nil string = nil",
      "for k in pairs(_G) do _G[k] = nil end",
  };
  const char* check =
      "local u = require('lib.util')\n"
      "result = string.format('%d', u.twice(math.floor(2.5))) .. ('x'):upper() .. string.rep('a', 2) .. #tostring(1)\n"
      "local t = {} table.insert(t, 1) result = result .. #t .. string.len('abc')";
  ScriptHost host;
  for (const char* attack : attacks) {
    host.errorOf(attack);
    ASSERT_EQ(host.errorOf(check), "") << "after: " << attack;
    EXPECT_EQ(host.global("result"), "4Xaa113") << "after: " << attack;
  }
  EXPECT_EQ(host.errorOf("x = getmetatable('')"), "");
  EXPECT_EQ(host.global("x"), "false") << "the strings' metatable is locked";
  Vision::File.RemoveAllSearchPaths();
}

// A file is compiled once; each instance runs its main chunk in an environment of its own, and
// functions of an earlier instance keep theirs. A changed search path reads the file again.
TEST(ScriptManager, InstancesOfOneFileShareTheCompiledChunkNotTheirGlobals) {
  TestHome home;
  const std::string file = home.path() + "data/scripts/quests/offer.lua";
  writeFile(file, "runs = (runs or 0) + 1\nfunction Mark(v) mark = v end\nfunction Read() seen = mark end\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  ScriptHost host;
  VSmartPtr<IVScriptInstance> first = host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua");
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->ExecuteFunctionArg("Mark", "i", 7));
  writeFile(file, "runs = 'changed text'\n");
  VSmartPtr<IVScriptInstance> second = host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua");
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->ExecuteFunctionArg("Read", ""));
  EXPECT_TRUE(first->ExecuteFunctionArg("Read", ""));
  host.script = second;
  EXPECT_EQ(host.global("runs"), "1") << "the compiled chunk ran afresh, not the file's new text";
  EXPECT_EQ(host.global("seen"), "nil") << "the first instance's globals stay its own";
  host.script = first;
  EXPECT_EQ(host.global("runs"), "1");
  EXPECT_EQ(host.global("seen"), "7") << "its functions kept their environment";

  Vision::File.AddSearchPath((home.path() + "other").c_str());
  host.script = host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua");
  ASSERT_TRUE(host.script);
  EXPECT_EQ(host.global("runs"), "changed text") << "read again under the new search paths";
  Vision::File.RemoveAllSearchPaths();
}

// A background load reads its resources through a file system of its own with a copy of the
// search paths: the engine's paths did not change, so the compiled files stay.
TEST(ScriptManager, ABackgroundLoadKeepsTheCompiledFiles) {
  TestHome home;
  const std::string file = home.path() + "data/scripts/quests/offer.lua";
  writeFile(file, "runs = 'first text'\n");
  writeFile(home.path() + "data/ship.vres", OrvantaTest::snapshotBytes({"scripts/quests/offer.lua"}));
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  ScriptHost host;
  ASSERT_TRUE(VSmartPtr<IVScriptInstance>(host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua")));
  writeFile(file, "runs = 'changed text'\n");
  VResourceSnapshot snapshot(1);
  IVFileInStream* in = Vision::File.Open("ship.vres");
  ASSERT_TRUE(snapshot.LoadFromBinaryFile(in, true));
  in->Close();
  ASSERT_TRUE(snapshot.IsComplete());
  host.script = host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua");
  ASSERT_TRUE(host.script);
  EXPECT_EQ(host.global("runs"), "first text") << "the kept chunk, not the file read again";
  Vision::File.RemoveAllSearchPaths();
}

// A main chunk that asks for another instance of its own file while it runs keeps its globals.
TEST(ScriptManager, AnInstanceMadeWhileItsFileRunsDoesNotTakeTheRunningGlobals) {
  TestHome home;
  writeFile(home.path() + "data/scripts/quests/twice.lua", "order = spawnSelf()\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  ScriptHost host;
  static IVScriptManager* manager = nullptr;
  static int calls = 0;
  static VSmartPtr<IVScriptInstance> inner;
  manager = &host.manager;
  calls = 0;
  lua_State* L = host.L();
  lua_pushstring(L, "spawnSelf");
  lua_pushcfunction(L, [](lua_State* state) {
    const int order = calls++;
    if (order == 0) inner = manager->CreateScriptInstanceFromFile("scripts/quests/twice.lua");
    lua_pushinteger(state, order);
    return 1;
  });
  lua_rawset(L, LUA_GLOBALSINDEX);
  host.script = host.manager.CreateScriptInstanceFromFile("scripts/quests/twice.lua");
  ASSERT_TRUE(host.script && inner);
  EXPECT_EQ(host.global("order"), "0");
  host.script = inner;
  EXPECT_EQ(host.global("order"), "1");
  VSmartPtr<IVScriptInstance> later = host.manager.CreateScriptInstanceFromFile("scripts/quests/twice.lua");
  host.script = later;
  EXPECT_EQ(host.global("order"), "2");
  inner = nullptr;
  Vision::File.RemoveAllSearchPaths();
}

// A failing function is not called again on each update, and a file that failed to load is not
// read and run again on each try of its caller (until the state is reset).
TEST(ScriptManager, WhatFailedIsNotRetried) {
  ScriptHost host;
  ASSERT_TRUE(host.load("function Tick(self) ticks = (ticks or 0) + 1 error('broken') end\n"
                        "function Fine(self) fine = (fine or 0) + 1 end"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(host.script->ExecuteFunctionArg("Tick", ""));
    EXPECT_TRUE(host.script->ExecuteFunctionArg("Fine", ""));
  }
  EXPECT_EQ(host.global("ticks"), "1");
  EXPECT_EQ(host.global("fine"), "3");

  TestHome home;
  const std::string file = home.path() + "data/scripts/quests/flaky.lua";
  writeFile(file, "error('not today')\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  EXPECT_FALSE(host.manager.CreateScriptInstanceFromFile("scripts/quests/flaky.lua"));
  writeFile(file, "ok = true\n");
  EXPECT_FALSE(host.manager.CreateScriptInstanceFromFile("scripts/quests/flaky.lua")) << "not loaded again";
  host.script = nullptr;
  host.manager.ResetState();
  EXPECT_TRUE(VSmartPtr<IVScriptInstance>(host.manager.CreateScriptInstanceFromFile("scripts/quests/flaky.lua")));
  Vision::File.RemoveAllSearchPaths();
}

// A prepared file is read and compiled but not run; its instances run what was prepared, and a file
// that cannot be prepared is refused afterwards as a failed load is.
TEST(ScriptManager, APreparedFileIsCompiledWithoutRunningAndKept) {
  TestHome home;
  const std::string file = home.path() + "data/scripts/quests/offer.lua";
  writeFile(file, "runs = (runs or 0) + 1\ncounter = (counter or 0) + 1\n");
  writeFile(home.path() + "data/scripts/quests/broken.lua", "this is not lua\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  ScriptHost host;
  ASSERT_TRUE(host.load("function Count() return 0 end"));
  const size_t before = host.manager.GetMemoryInUse();
  EXPECT_TRUE(host.manager.PrepareScriptFile("scripts/quests/offer.lua"));
  EXPECT_GT(host.manager.GetMemoryInUse(), before) << "the compiled chunk is kept";
  writeFile(file, "runs = 'changed text'\n");
  EXPECT_TRUE(host.manager.PrepareScriptFile("scripts/quests/offer.lua")) << "kept: not read again";
  host.script = host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua");
  ASSERT_TRUE(host.script);
  EXPECT_EQ(host.global("runs"), "1") << "the prepared text ran, once, for its first instance";

  EXPECT_FALSE(host.manager.PrepareScriptFile("scripts/quests/broken.lua"));
  EXPECT_NE(host.manager.GetLastError().find("broken.lua"), std::string::npos) << host.manager.GetLastError();
  writeFile(home.path() + "data/scripts/quests/broken.lua", "ok = true\n");
  EXPECT_FALSE(host.manager.CreateScriptInstanceFromFile("scripts/quests/broken.lua")) << "not loaded again";
  EXPECT_FALSE(host.manager.PrepareScriptFile("scripts/quests/missing.lua"));
  Vision::File.RemoveAllSearchPaths();
}

// A burst's garbage waits for the frames after it: held, the state only grows; the steps that
// follow bring it back down and end the debt; while a debt is open no new hold begins; a burst
// that makes too much garbage lets the collector work again by itself.
TEST(ScriptManager, AHeldCollectorLeavesTheBurstsGarbageToLaterFrames) {
  ScriptHost host;
  ASSERT_TRUE(host.load("function Burst(self) for i = 1, 2000 do local t = { i, tostring(i) .. 'x' } end end\n"
                        "function Waste(self) for i = 1, 400000 do local t = { i, i, i, i } end end"));
  IVScriptManager& manager = host.manager;
  lua_gc(host.L(), LUA_GCCOLLECT, 0);
  const size_t live = manager.GetMemoryInUse();

  manager.HoldCollectorForFrame();
  EXPECT_TRUE(manager.IsCollectorHeld());
  size_t last = live;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(host.call("Burst"), "");
    EXPECT_GT(manager.GetMemoryInUse(), last) << "nothing collected while held";
    last = manager.GetMemoryInUse();
  }
  const size_t held = manager.GetMemoryInUse();

  IVScriptManager::StepCollectors();
  EXPECT_FALSE(manager.IsCollectorHeld());
  EXPECT_TRUE(manager.IsCollectorOwed());
  manager.HoldCollectorForFrame();
  EXPECT_FALSE(manager.IsCollectorHeld()) << "no new hold while the last burst's cycle is open";
  int frames = 1;
  while (manager.IsCollectorOwed() && frames < 10'000) {
    IVScriptManager::StepCollectors();
    ++frames;
  }
  EXPECT_FALSE(manager.IsCollectorOwed());
  EXPECT_GT(frames, 2) << "a step a frame, not the whole cycle at once";
  EXPECT_LT(manager.GetMemoryInUse(), held - (held - live) / 2) << "the burst's garbage was collected";

  manager.HoldCollectorForFrame();
  ASSERT_TRUE(manager.IsCollectorHeld());
  ASSERT_EQ(host.call("Waste"), "");
  EXPECT_FALSE(manager.IsCollectorHeld()) << "past the limit of held garbage the collector works again";
  EXPECT_LT(manager.GetMemoryInUse(), live + 2 * IVScriptManager::HeldGarbageLimit);
}

// The host's own work on a full heap (a new instance's environment, a proxy for an argument, the
// name of a function looked up) is refused with its reason instead of ending the game, and refuses
// only that instance or call: once there is room again the same file loads and the same call runs.
TEST(ScriptManager, AFullHeapRefusesTheHostsWorkAndTheGameGoesOn) {
  TestHome home;
  writeFile(home.path() + "data/scripts/quests/offer.lua", "function Keep(self) kept = self end\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  OrvantaTest::LogCapture log;
  ScriptHost host;
  ASSERT_TRUE(host.manager.PrepareScriptFile("scripts/quests/offer.lua"));
  host.script = host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua");
  ASSERT_TRUE(host.script);
  const VScriptLimits roomy = host.manager.GetLimits();
  const auto fillHeap = [&] {
    lua_gc(host.L(), LUA_GCCOLLECT, 0);
    VScriptLimits full = roomy;
    full.memoryHardCap = full.memorySoftCap = host.manager.GetMemoryInUse();
    host.manager.SetLimits(full);
  };
  VTypedObject object;
  const struct {
    const char* refused;
    std::function<bool()> work;
  } cases[] = {
      {"scripts/quests/offer.lua",
       [&] { return static_cast<bool>(VSmartPtr<IVScriptInstance>(host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua"))); }},
      {"scripts/quests/offer.lua:Keep", [&] { return host.script->ExecuteFunctionArg("Keep", "t", &object); }},
      {"scripts/quests/offer.lua:KeepEverythingForever", [&] { return host.script->HasFunction("KeepEverythingForever"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    fillHeap();
    EXPECT_FALSE(c.work());
    EXPECT_TRUE(log.contains(std::string("Script ") + c.refused + " refused: memory cap exceeded (not enough memory)"))
        << (log.lines.empty() ? std::string() : log.lines.back().second);
    host.manager.SetLimits(roomy);
  }
  EXPECT_TRUE(host.script->ExecuteFunctionArg("Keep", "t", &object)) << "the call was not given up";
  EXPECT_NE(host.global("kept"), "nil");
  EXPECT_TRUE(VSmartPtr<IVScriptInstance>(host.manager.CreateScriptInstanceFromFile("scripts/quests/offer.lua")))
      << "the file was not given up";
  Vision::File.RemoveAllSearchPaths();
}

TEST(ScriptManager, ARunawayMainChunkFailsTheLoad) {
  VScriptLimits limits;
  limits.instructionBudget = 1'000'000;
  limits.timeLimitSeconds = kNoTimeLimit;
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

// The solar system's quests run on a worker while the frame loop ends engine objects: an object
// no script saw ends without touching the state the worker is in.
TEST(ScriptManager, ObjectsNoScriptSawEndWhileAScriptRunsOnAnotherThread) {
  ScriptHost host;
  ASSERT_TRUE(host.load("function Churn(self) local t = {} for i = 1, 200000 do t[i % 500] = {i} end done = true end"));
  std::atomic<bool> running{true};
  std::thread worker([&] {
    host.script->ExecuteFunctionArg("Churn", "");
    running = false;
  });
  int ended = 0;
  while (running) {
    delete new VTypedObject();
    ++ended;
  }
  worker.join();
  EXPECT_GT(ended, 0);
  EXPECT_EQ(host.global("done"), "true");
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
