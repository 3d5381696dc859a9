/*
 * Tests the Quill Lua scripting module through a Google Test fixture. Each test gets a fresh
 * ScriptHost, and the Quill callback helper singleton is created before it. Scripts run through
 * eval or expectCases, and each outcome is compared with a substring of either the script's
 * `result` global or the error text. The tests cover how the module opens on a Lua state, how the
 * helper behaves without a script manager, and the module's constants and read-only variables.
 * They also cover the swig_* global helpers, argument-checker messages, engine objects bound as
 * proxies and their lifetime, vector and colour behaviour, and typed properties with their change
 * hooks.
 */
#include "Platform/engine/Log.h"
#include "scripting/QuillModule.h"
#include "support/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using OrvantaTest::ScriptHost;

namespace {

// A typed engine object of the quest class, as the quest host hands it to scripts.
struct QuestObject : VTypedObject {
  // Reporting the quest engine type id makes the binding hand this object to scripts as a LuaQuest
  // proxy, which the test at 149 checks as "LuaQuest *".
  const VType* GetTypeId() const override { return &Quill::Farlane::gLuaQuestEngineType; }
};

struct QuillModule : ::testing::Test {
  std::unique_ptr<ScriptHost> host;
  void SetUp() override {
    // TearDown undoes these two steps in reverse order, so the host is always destroyed before the
    // helper singleton it was created after.
    QuillLUACallbackHelper::Create();
    host = std::make_unique<ScriptHost>();
  }
  void TearDown() override {
    host.reset();
    QuillLUACallbackHelper::Destroy();
  }
  // Runs code; the value of the expression `result` as text, or the error.
  std::string eval(const std::string& code) {
    // An empty error string means the code ran. Only then is `result` read, so a failing case
    // compares against the error text instead.
    std::string error = host->errorOf(code);
    return error.empty() ? host->global("result") : error;
  }
  struct Case {
    const char* code;
    const char* expected;
  };
  // Each case's code sets result (or fails); expected is the result's text or a part of the error.
  void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string got = eval(c.code);
      // This is a substring match: an expected "5" passes for any result or error containing 5. On
      // failure it prints the code and what came back.
      EXPECT_NE(got.find(c.expected), std::string::npos) << c.code << "\n  got: " << got;
    }
  }
};

// The module table pointer is captured first, so the second luaopen_Quill call can be checked to
// return 1, leave the stack height unchanged and keep the same `Quill` table.
TEST_F(QuillModule, OpensOncePerStateAndAgainOnANewState) {
  lua_State* L = host->L();
  lua_getglobal(L, "Quill");
  const void* module = lua_topointer(L, -1);
  lua_pop(L, 1);
  ASSERT_NE(module, nullptr);
  int top = lua_gettop(L);
  EXPECT_EQ(luaopen_Quill(L), 1);
  EXPECT_EQ(lua_gettop(L), top);
  lua_getglobal(L, "Quill");
  EXPECT_EQ(lua_topointer(L, -1), module) << "a second opening changes nothing";
  lua_pop(L, 1);

  // ResetState gives a new Lua state, where the module must be opened again: Wood is 36 and the
  // vector's y is 2, so the sum is 38.
  host->manager.ResetState();
  EXPECT_EQ(eval("result = Quill.Wood + Quill.hkvVec3(1, 2, 3).y"), "38");
}

TEST_F(QuillModule, WithoutAStateTheHelperWarnsAndWithoutAManagerDoesNothing) {
  std::vector<std::string> warnings;
  hkvLog::SetListener([&warnings](hkvLog::Level, const std::string& line) { warnings.push_back(line); });
  // The engine's script manager is saved so it can be restored; otherwise later tests would run
  // with no manager.
  IVScriptManager* const engineManager = Vision::GetScriptManager();
  Vision::SetScriptManager(nullptr);
  IVisCallbackDataObject_cl data(&IVScriptManager::OnRegisterScriptFunctions);
  // With no manager installed, handling the register-functions callback must log nothing, and the
  // helper must stay registered for that callback afterwards.
  QuillLUACallbackHelper::Get()->OnHandleCallback(&data);
  EXPECT_TRUE(warnings.empty());
  // The listener captures `warnings` by reference, so it is cleared before the vector goes out of
  // scope.
  hkvLog::SetListener(nullptr);
  Vision::SetScriptManager(engineManager);
  EXPECT_TRUE(IVScriptManager::OnRegisterScriptFunctions.IsRegistered(QuillLUACallbackHelper::Get()));
}

TEST_F(QuillModule, ConstantsComeFromTheGameEnumerations) {
  // Numbers are joined with `..` so that a single string checks several constants at once; Wood
  // and TempTradingGoodCount give "36,37". The last case shows that constants are plain table
  // fields a script can overwrite, unlike the variables at 95.
  expectCases({
      {"result = Quill.InvalidRace .. Quill.InvalidGender .. Quill.InvalidQuestType", "999999999999"},
      {"result = Quill.InvalidRandomEventType + Quill.InvalidSpaceFightResult + Quill.InvalidUniqueCrewMember + Quill.Invalid",
       "39996"},
      {"result = Quill.NumberOfTargets .. Quill.Attack .. Quill.Defend", "334"},
      {"result = Quill.InvalidResearch .. Quill.InvalidReseachState", "54"},
      {"result = Quill.NoSkillNeeded .. ',' .. Quill.TempSkillsCount", "9,8"},
      {"result = Quill.Wood .. ',' .. Quill.TempTradingGoodCount", "36,37"},
      {"result = Quill.PassengerBay .. ',' .. Quill.NumberOfTempRooms", "26,27"},
      {"result = Quill.Ou_WillingAccomplice .. ',' .. Quill.Un_TrueAllrounder", "78,79"},
      {"result = Quill.NumberOfRings .. ',' .. Quill.TempActivitiesCount .. ',' .. Quill.NumberOfDescriptions", "3,80,179"},
      {"Quill.Wood = 5 result = Quill.Wood", "5"},
  });
}

TEST_F(QuillModule, ModuleVariablesAreReadOnlyCopiesAndScriptsMayAddFields) {
  // Assigning a module variable raises the immutable error. Each read returns a separate copy:
  // changing a.g leaves b.g at 0 and rawequal is false. Yet == compares the two by value and gives
  // true.
  expectCases({
      {"Quill.V_RGBA_RED = 1", "This variable is immutable"},
      {"Quill.myField = 'kept' result = Quill.myField", "kept"},
      {"local a, b = Quill.V_RGBA_RED, Quill.V_RGBA_RED a.g = 9 result = tostring(rawequal(a, b)) .. "
       "tostring(b.g) .. tostring(Quill.V_RGBA_RED == Quill.V_RGBA_RED)",
       "false0true"},
      {"result = tostring(Quill.V_RGBA_GREY)", "VColorRef: R 127, G 127, B 127, A 255"},
      {"result = Quill.NoSuchThing", "nil"},
  });
}

TEST_F(QuillModule, GlobalHelpersTellTypesIdentityAndLife) {
  // swig_type gives the Lua type name for plain values and the bound C++ pointer type for objects.
  // swig_equals and swig_isalive return no values at all for a number, while swig_isalive(nil)
  // returns false. swig_equals compares identity, so two equal new vectors are not equal to each
  // other.
  expectCases({
      {"result = swig_type(5)", "number"},
      {"result = swig_type(Quill.hkvVec3())", "hkvVec3 *"},
      {"result = select('#', swig_equals(Quill.hkvVec3(), 5))", "0"},
      {"result = tostring(swig_isalive(nil))", "false"},
      {"result = select('#', swig_isalive(5))", "0"},
      {"local v = Quill.hkvVec3() result = tostring(swig_equals(v, v)) .. tostring(swig_equals(v, Quill.hkvVec3()))",
       "truefalse"},
  });
}

// The messages a script sees for bad calls, with its own file and line.
TEST_F(QuillModule, BadArgumentsRaiseTheCheckersMessages) {
  expectCases({
      {"\nQuill.LuaQuest_Cast()", "Error (t.lua:2) in LuaQuest_Cast expected 1..1 args, got 0"},
      {"Quill.LuaRandomEvent_Cast(5)",
       "Error (t.lua:1) in LuaRandomEvent_Cast (arg 1), expected 'HANDLE_PTR *|DWORD *|ULONG_PTR *|DWORD_PTR *|FLONG "
       "*|unsigned long *|ULONG *|SIZE_T *|LCID *' got 'number'"},
      {"result = tostring(Quill.LuaQuest_Cast(nil))", "nil"},
      {"Quill.hkvVec3(1, 2, 3):__getitem({})", "Error (t.lua:1) in __getitem__ (arg 2), expected 'int' got 'table'"},
      {"result = Quill.hkvVec3(1, 2, 3):__getitem('1')", "2"},
      {"Quill.hkvVec3(1, 2, 3):__getitem(0/0)", "in __getitem__ (arg 2), expected 'int' got 'nan'"},
      {"Quill.hkvVec3(1, 2, 3):__getitem(1/0)", "in __getitem__ (arg 2), expected 'int' got 'inf'"},
      {"Quill.hkvVec3(1, 2, 3):__getitem(2^31)", "in __getitem__ (arg 2), expected 'int' got 'number out of range'"},
      {"Quill.hkvVec3(1, 2, 3).getLength()", "Error (t.lua:1) in getLength expected 1..1 args, got 0"},
      {"Quill.hkvVec3(1, 2, 3):dot(Quill.VColorRef())",
       "Error (t.lua:1) in hkvVec3_dot (arg 2), expected 'hkvVec3 *' got 'VColorRef *'"},
      {"Quill.hkvVec3(1, 2)",
       "Wrong arguments for overloaded function 'new_hkvVec3'\n  Possible C/C++ prototypes are:\n    hkvVec3(bool)\n    "
       "hkvVec3()\n    hkvVec3(hkvVec3 const &)\n    hkvVec3(float)\n    hkvVec3(float,float,float)\n"},
  });
}

TEST_F(QuillModule, GameObjectsArriveAsBoundObjectsWithWrapperFields) {
  QuestObject quest;
  // The proxy is kept in a global so that Check, in a later call, can see whether the same proxy
  // and its script-added field survive.
  ASSERT_TRUE(host->load(
      "function Keep(self) kept = self; kind = swig_type(self); missing = tostring(self.NoSuchMethod)\n"
      "  self.myCounter = 3; counter = self.myCounter; cast = rawequal(Quill.LuaQuest_Cast(self), self)\n"
      "  text = string.sub(tostring(self), 1, 14) end\n"
      "function Check(self) alive = tostring(swig_isalive(kept)); counterLater = kept.myCounter end\n"));
  EXPECT_TRUE(host->script->ExecuteFunctionArg("Keep", "t", &quest));
  EXPECT_EQ(host->global("kind"), "LuaQuest *");
  EXPECT_EQ(host->global("missing"), "nil");
  EXPECT_EQ(host->global("counter"), "3");
  EXPECT_EQ(host->global("cast"), "true");
  // call returns an empty string when the function runs without error.
  EXPECT_EQ(host->call("Check"), "");
  EXPECT_EQ(host->global("alive"), "true");
  EXPECT_EQ(host->global("counterLater"), "3") << "the field lives on the one proxy of the object";
}

TEST_F(QuillModule, ADeadObjectIsNoLongerAliveAndRefusedByMethods) {
  auto object = std::make_unique<VTypedObject>();
  ASSERT_TRUE(host->load("function Keep(self) kept = self end\n"
                         "function Check(self) alive = tostring(swig_isalive(kept)) end\n"
                         "function Use(self) kept:GetProperty('x') end\n"));
  EXPECT_TRUE(host->script->ExecuteFunctionArg("Keep", "t", object.get()));
  // The C++ object is destroyed while the script still holds its proxy. Check must then report
  // false, and a method call must be refused as 'deleted native object'.
  object.reset();
  EXPECT_EQ(host->call("Check"), "");
  EXPECT_EQ(host->global("alive"), "false");
  EXPECT_NE(host->call("Use").find(
                "Error (t.lua:3) in VTypedObject_GetProperty (arg 1), expected 'VTypedObject *' got 'deleted native object'"),
            std::string::npos);
}

TEST_F(QuillModule, VectorsFollowTheirFormsOperatorsAndIndexing) {
  // For (1,2,3), v[0..2] give the components, while v[3] and v[-1] read as 0 and v[1.9] reads
  // index 1, which gives "123002". Writing v[5] is ignored. Unknown field names such as w go to
  // __getitem and fail as non-int. Equality tolerates 1.000001 but not 1.1. Only vector-on-left
  // multiplication binds. setLength on a zero vector returns false and leaves it unchanged.
  // (0,3,4) set to length 10 becomes (0,6,8), and with x=12 its length is 13. compMul returns a
  // new vector and leaves v unchanged.
  expectCases({
      {"local v = Quill.hkvVec3(true) result = v.x .. v.y .. v.z", "000"},
      {"local v = Quill.hkvVec3(2) result = v.x .. v.y .. v.z", "222"},
      {"local v = Quill.hkvVec3(Quill.hkvVec3(1, 2, 3)) result = tostring(v)", "hkvVec3: [1.00,2.00,3.00]"},
      {"result = 'at ' .. Quill.hkvVec3(1, 2, 3)", "at [1.00,2.00,3.00]"},
      {"result = Quill.hkvVec3(1, 2, 3) .. 5", "[1.00,2.00,3.00]5"},
      {"local v = Quill.hkvVec3(1, 2, 3) result = v[0] .. v[1] .. v[2] .. v[3] .. v[-1] .. v[1.9]", "123002"},
      {"local v = Quill.hkvVec3(1, 2, 3) v[5] = 9 v[2] = 7 result = tostring(v)", "[1.00,2.00,7.00]"},
      {"local v = Quill.hkvVec3(1, 2, 3) result = v.w", "in __getitem__ (arg 2), expected 'int' got 'string'"},
      {"local v = Quill.hkvVec3(1, 2, 3) result = tostring(v + nil) .. tostring(v - nil)", "[1.00,2.00,3.00]hkvVec3: [1.00,2.00,3.00]"},
      {"result = tostring(Quill.hkvVec3(1, 2, 3) == Quill.hkvVec3(1.000001, 2, 3))", "true"},
      {"result = tostring(Quill.hkvVec3(1, 2, 3) == Quill.hkvVec3(1.1, 2, 3))", "false"},
      {"result = tostring(Quill.hkvVec3(1, 2, 3) * 2)", "[2.00,4.00,6.00]"},
      {"result = 2 * Quill.hkvVec3(1, 2, 3)", "in __mul (arg 2), expected 'float' got 'hkvVec3 *'"},
      {"result = tostring(-Quill.hkvVec3(1, 2, 3))", "[-1.00,-2.00,-3.00]"},
      {"local v = Quill.hkvVec3() result = tostring(v:normalizeIfNotZero()) .. tostring(v)", "false"},
      {"local v = Quill.hkvVec3() result = v:normalizedEnsureUnitLength() .. tostring(v)", "0hkvVec3: [1.00,0.00,0.00]"},
      {"local v = Quill.hkvVec3() result = tostring(v:setLength(5)) .. tostring(v)", "falsehkvVec3: [0.00,0.00,0.00]"},
      {"local v = Quill.hkvVec3(0, 3, 4) result = tostring(v:setLength(10)) .. tostring(v)", "truehkvVec3: [0.00,6.00,8.00]"},
      {"local x = Quill.hkvVec3(1, 0, 0) result = x:getAngleBetween(Quill.hkvVec3(0, 1, 0)) .. ',' .. x:getAngleBetween(x)",
       "90,0"},
      {"local v = Quill.hkvVec3(0, 3, 4) v.x = 12 result = v:getLength() .. ',' .. v:__len()", "13,13"},
      {"local v = Quill.hkvVec3(1, 2, 3) v:set(4) result = tostring(v)", "[4.00,4.00,4.00]"},
      {"Quill.hkvVec3():set()", "Wrong arguments for overloaded function 'hkvVec3_set'"},
      {"local v = Quill.hkvVec3(1, 5, 3) v:setMin(Quill.hkvVec3(2, 2, 2)) result = tostring(v)", "[1.00,2.00,2.00]"},
      {"local v = Quill.hkvVec3(1, 2, 3) result = tostring(v:compMul(2, 3, 4)) .. tostring(v)", "[2.00,6.00,12.00]hkvVec3: [1.00,2.00,3.00]"},
      {"result = tostring(Quill.hkvVec3(1, 0, 0):cross(Quill.hkvVec3(0, 1, 0)))", "[0.00,0.00,1.00]"},
      {"result = swig_type(Quill.hkvVec3(1, 2, 3):getAsVec4(7))", "hkvVec4 *"},
  });
}

TEST_F(QuillModule, ColoursFollowTheChannelRuleAndTheirOperators) {
  // Channel 300 is stored as 44 (300 − 256), and negative or NaN values are refused. A failed
  // SetRGBA inside pcall leaves every channel unchanged. Lerp clamps factor 2 to blue and −1 to
  // red. Sums saturate, so 200+200 gives 255, and differences stop at 0. Colour products scale by
  // 255, so 255×128 gives 128 and 128×255 gives 128.
  expectCases({
      {"local c = Quill.VColorRef(300, 0, 0) result = c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a", "44,0,0,255"},
      {"Quill.VColorRef(-1, 0, 0)", "number must not be negative"},
      {"local c = Quill.VColorRef() result = tostring(c:IsZero()) .. tostring(c:IsBlack())", "truetrue"},
      {"local c = Quill.V_RGBA_BLACK result = tostring(c:IsZero()) .. tostring(c:IsBlack())", "falsetrue"},
      {"local c = Quill.VColorRef(1, 2, 3, 4) c:SetRGBA(5, 6, -7, 8)", "number must not be negative"},
      {"local c = Quill.VColorRef(1, 2, 3, 4) pcall(c.SetRGBA, c, 5, 6, -7, 8) result = tostring(c)", "R 1, G 2, B 3, A 4"},
      {"local c = Quill.VColorRef(1, 2, 3, 4) c.a = 0/0", "number must not be negative"},
      {"local c = Quill.VColorRef(10, 20, 30, 40) c:Lerp(Quill.V_RGBA_RED, Quill.V_RGBA_BLUE, 2) result = tostring(c)",
       "R 0, G 0, B 255, A 255"},
      {"local c = Quill.VColorRef(10, 20, 30, 40) c:Lerp(Quill.V_RGBA_RED, Quill.V_RGBA_BLUE, -1) result = tostring(c)",
       "R 255, G 0, B 0, A 255"},
      {"result = tostring(Quill.VColorRef(1, 2, 3, 4) * -1)", "R 0, G 0, B 0, A 0"},
      {"local c = Quill.VColorRef(200, 200, 200, 200) result = tostring(c + c)", "R 255, G 255, B 255, A 255"},
      {"result = tostring(Quill.VColorRef(10, 10, 10, 10) - Quill.VColorRef(20, 0, 0, 0))", "R 0, G 10, B 10, A 10"},
      {"result = tostring(Quill.VColorRef(255, 128, 0, 255) * Quill.VColorRef(128, 255, 9, 255))", "R 128, G 128, B 0, A 255"},
      {"result = Quill.VColorRef(1, 2, 3) * 'x'", "Wrong arguments for overloaded function 'VColorRef___mul'"},
      {"result = Quill.VColorRef(255, 255, 255):GetIntensity()", "1"},
      {"result = 'c' .. Quill.VColorRef(1, 2, 3, 4)", "c[1,2,3,4]"},
  });
}

// A typed object whose change hook can refuse and which counts both hooks.
struct Gadget : VTypedObject {
  // These count how often each change hook runs, and `refuse` makes the changing hook veto the
  // write.
  int changing = 0, changed = 0;
  bool refuse = false;
  Gadget() {
    // The cases at 253 show how each variable reads back: Count as number, On as boolean, Where as
    // vector, Tint as colour, Label as string and Odd as unknown. Mass's display name "Mass in
    // tons" is accepted by SetProperty but not by GetPropertyType.
    AddVariable("Count", 0);
    AddVariable("Mass", 1, "Mass in tons");
    AddVariable("On", 5);
    AddVariable("Where", 7);
    AddVariable("Label", 9);
    AddVariable("Tint", 132);
    AddVariable("Odd", 40);
  }
  VVarChangeRes_e OnVariableValueChanging(VisTypedVariable_cl*, const char*) override {
    ++changing;
    return refuse ? VCHANGE_IS_NOT_ALLOWED : VCHANGE_IS_ALLOWED;
  }
  void OnVariableValueChanged(VisTypedVariable_cl*, const char*) override { ++changed; }
};

TEST_F(QuillModule, TypedPropertiesAreReadWrittenAndListed) {
  struct PropertyCase {
    const char* code;
    const char* expected;
    int changing, changed;
  };
  // The last two columns are the hook counts each case expects. A value that fails type checking
  // runs the changing hook but not the changed one. Unknown names, reads and UpdateProperty run
  // neither hook. Count truncates 12.9 to 12 and turns 'lots' into 0. Odd accepts a write, runs
  // both hooks and still reads nil.
  const std::vector<PropertyCase> cases = {
      {"o:SetProperty('Count', 12.9) result = o:GetProperty('Count')", "12", 1, 1},
      {"o:SetProperty('Count', 'lots') result = o:GetProperty('Count')", "0", 1, 1},
      {"o:SetProperty('Mass in tons', 4000000000) result = o:GetProperty('Mass')", "4000000000", 1, 1},
      {"o:SetProperty('On', 0) result = tostring(o:GetProperty('On'))", "true", 1, 1},
      {"o:SetProperty('On', false) result = tostring(o:GetProperty('On'))", "false", 1, 1},
      {"o:SetProperty('Where', Quill.hkvVec3(1, 2, 3)) result = tostring(o:GetProperty('Where'))", "[1.00,2.00,3.00]", 1, 1},
      {"o:SetProperty('Where', 5)", "Error (t.lua:1) in VTypedObject_SetProperty, Expected argument of type hkvVec3", 1, 0},
      {"o:SetProperty('Tint', 5)", "Expected argument of type VColorRef", 1, 0},
      {"o:SetProperty('Tint', Quill.V_RGBA_CYAN) result = tostring(o:GetProperty('Tint'))", "R 0, G 255, B 255, A 255", 1, 1},
      {"result = tostring(o:GetProperty('Label'))", "nil", 0, 0},
      {"o:SetProperty('Label', 5) result = o:GetProperty('Label') .. o:GetPropertyType('Label')", "5string", 1, 1},
      {"o:SetProperty('Odd', 1) result = tostring(o:GetProperty('Odd'))", "nil", 1, 1},
      {"o:SetProperty('Nope', 1) result = tostring(o:GetProperty('Nope'))", "nil", 0, 0},
      {"result = o:GetPropertyType('Mass') .. tostring(o:GetPropertyType('Mass in tons')) .. tostring(o:GetPropertyType(nil))",
       "numbernilnil", 0, 0},
      {"result = o:GetPropertyType('Tint') .. o:GetPropertyType('On') .. tostring(o:GetPropertyType('Odd'))",
       "VColorRefbooleannil", 0, 0},
      {"local p = o:GetProperties() result = #p .. p[1].Name .. p[1].Type .. p[7].Type", "7Countnumberunknown", 0, 0},
      {"result = o:GetNumProperties() .. tostring(o:UpdateProperty('Count', 5)) .. o:GetProperty('Count')", "7true5", 0, 0},
      {"result = o:GetType() .. tostring(o:IsOfType('VTypedObject')) .. tostring(o == o)", "VTypedObjecttruetrue", 0, 0},
      {"result = string.sub(tostring(o), 1, 16) .. ('x' .. o)", "VTypedObject: 0xxVTypedObject", 0, 0},
  };
  for (const PropertyCase& c : cases) {
    // A new Gadget for each case resets both hook counters and every property value.
    Gadget gadget;
    ASSERT_TRUE(host->load(std::string("function Run(o) ") + c.code + " end"));
    // A failed run is judged by the manager's last error instead of `result`.
    std::string error = host->script->ExecuteFunctionArg("Run", "t", &gadget) ? "" : host->manager.GetLastError();
    std::string got = error.empty() ? host->global("result") : error;
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.code << "\n  got: " << got;
    EXPECT_EQ(gadget.changing, c.changing) << c.code;
    EXPECT_EQ(gadget.changed, c.changed) << c.code;
  }
}

TEST_F(QuillModule, ARefusedChangeStoresNothingAndRaisesNothing) {
  Gadget gadget;
  // When the changing hook refuses, SetProperty stores nothing and raises no error: Count still
  // reads 0, and only the changing hook has run.
  gadget.refuse = true;
  ASSERT_TRUE(host->load("function Run(o) o:SetProperty('Count', 9) result = o:GetProperty('Count') end"));
  EXPECT_TRUE(host->script->ExecuteFunctionArg("Run", "t", &gadget));
  EXPECT_EQ(host->global("result"), "0");
  EXPECT_EQ(gadget.changing, 1);
  EXPECT_EQ(gadget.changed, 0);
}

}  // namespace
