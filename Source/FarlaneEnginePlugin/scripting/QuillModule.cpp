/*
 * Builds the Lua module table Quill in a script state and ties its opening to the engine script
 * manager. luaopen_Quill marks the state's registry so the build runs once per state. It links the
 * script types to their engine types and installs the swig_ helper globals. It then gives the
 * module a metatable whose getters serve read-only colour variables, stores the commands,
 * constructors and numeric constants, and registers each class metatable. One heap helper, made by
 * Create, listens for the manager's register callback and opens the module on the master state
 * each time that callback fires.
 */
#include "scripting/QuillModule.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/ScriptManager.h"
#include "scripting/ModuleGameFunctions.h"
#include "scripting/ScriptBinding.h"
#include "scripting/ScriptConstants.h"
#include "scripting/ScriptHostBindings.h"

#include <new>

extern "C" {
#include <lauxlib.h>
}

namespace Quill::Scripting {

namespace {

// Registry key for the module's mark: luaopen_Quill compares the value stored here with
// &sModuleRecord to tell whether this state already has the module.
const char* const kRuntimeKey = "swig_runtime_data_type_pointer4";
// The module's mark in a state's registry.
char sModuleRecord;

// Create returns early while this is set, and Destroy clears it so a later Create can make a new
// helper.
QuillLUACallbackHelper* gHelper = nullptr;

// Accepts nil, an unsigned long, or, through convertObject, any game object that carries an engine
// type, so both casts take any engine pointer a script holds.
const ArgRule kAnyObject{ArgKind::ObjectOrNil, "unsigned long *", &gTypeULong};

// Both casts share this thunk: the pointer checked as argument 1 goes to the engine's proxy code,
// which pushes the script proxy for it as the one result.
int castThunk(Call& c) {
  LUA_PushObjectProxy(c.L, static_cast<VTypedObject*>(c.a[0].ptr));
  return 1;
}

// The command table: the two casts first; the game functions join them with the world.
const std::vector<Binding> kCommands = {
    Binding{"LuaQuest_Cast", {Form{"LuaQuest_Cast", "LuaQuest_Cast", 1, 1, {kAnyObject}, castThunk}}},
    Binding{"LuaRandomEvent_Cast", {Form{"LuaRandomEvent_Cast", "LuaRandomEvent_Cast", 1, 1, {kAnyObject}, castThunk}}},
};

// Setter of every colour variable, so any assignment to one raises this message as a Lua error.
int immutable(lua_State* L) {
  lua_pushstring(L, "This variable is immutable");
  return lua_error(L);
}

// Upvalue 1 is the ColorVariable and upvalue 2 its name for the count message. moduleIndex calls
// it with no arguments, so the count check trips only on a direct call, and each read pushes a
// fresh copy of the colour.
int colorGetter(lua_State* L) {
  if (lua_gettop(L) != 0) countError(L, lua_tostring(L, lua_upvalueindex(2)), 0, 0, lua_gettop(L));
  const auto* variable = static_cast<const ColorVariable*>(lua_touserdata(L, lua_upvalueindex(1)));
  pushValue(L, &gTypeColor, variable->value);
  return 1;
}

// Runs only for names the module table lacks. Stack: 1 module, 2 key, 3 metatable, 4 .get, 5 the
// raw lookup, which is called as a getter when it is a function.
int moduleIndex(lua_State* L) {
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, ".get");
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_isfunction(L, -1)) {
    lua_call(L, 0, 1);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

// A name found in .set goes to its setter, which is immutable for every colour variable. Any other
// name is stored raw, so colour names never become raw fields and are always read through their
// getters.
int moduleNewIndex(lua_State* L) {
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, ".set");
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_isfunction(L, -1)) {
    lua_pushvalue(L, 3);
    lua_call(L, 1, 0);
    return 0;
  }
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

// Without an argument, luaL_checkany raises an error; otherwise the result is the bound type's
// readable spelling or the Lua type name such as number.
int swigType(lua_State* L) {
  luaL_checkany(L, 1);
  lua_pushstring(L, scriptTypeName(L, 1));
  return 1;
}

// Compares native pointers, so two proxies of one object are equal; if either operand is not a
// full userdata it returns no value.
int swigEquals(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA || lua_type(L, 2) != LUA_TUSERDATA) return 0;
  auto* a = static_cast<BoundObject*>(lua_touserdata(L, 1));
  auto* b = static_cast<BoundObject*>(lua_touserdata(L, 2));
  lua_pushboolean(L, a->ptr == b->ptr);
  return 1;
}

// False also for a bound value whose native pointer is null; values that are neither userdata nor
// nil get no result.
int swigIsAlive(lua_State* L) {
  if (lua_type(L, 1) == LUA_TUSERDATA) {
    lua_pushboolean(L, static_cast<BoundObject*>(lua_touserdata(L, 1))->ptr != nullptr);
    return 1;
  }
  if (lua_isnil(L, 1)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  return 0;
}

// Fills the type records before anything converts: the game types get their engine type records,
// and the script types their class records. Then the script manager kept in the registry links the
// three engine types to their script types; with no manager there, only the local links exist.
void linkEngineTypes(lua_State* L) {
  gTypeLuaQuest.engineType = &Quill::Farlane::gLuaQuestEngineType;
  gTypeLuaRandomEvent.engineType = &Quill::Farlane::gLuaRandomEventEngineType;
  gTypeVTypedObject.engineType = VTypedObject::GetClassTypeId();
  gTypeLuaQuest.cls = &luaQuestClass();
  gTypeLuaRandomEvent.cls = &luaRandomEventClass();
  gTypeVTypedObject.cls = &typedObjectClass();
  gTypeVec3.cls = &vec3Class();
  gTypeColor.cls = &colorClass();
  lua_getfield(L, LUA_REGISTRYINDEX, "orvanta.manager");
  auto* manager = static_cast<IVScriptManager*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (!manager) return;
  manager->LinkScriptType(&Quill::Farlane::gLuaQuestEngineType, &gTypeLuaQuest, "LuaQuest");
  manager->LinkScriptType(&Quill::Farlane::gLuaRandomEventEngineType, &gTypeLuaRandomEvent, "LuaRandomEvent");
  manager->LinkScriptType(VTypedObject::GetClassTypeId(), &gTypeVTypedObject, "VTypedObject");
}

}  // namespace

}  // namespace Quill::Scripting

using namespace Quill::Scripting;

extern "C" int luaopen_Quill(lua_State* L) {
  int top = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, kRuntimeKey);
  bool opened = lua_touserdata(L, -1) == &sModuleRecord;
  lua_pop(L, 1);
  if (opened) return 1;
  // The mark is stored before any building, so a second call on this state returns at once.
  lua_pushlightuserdata(L, &sModuleRecord);
  lua_setfield(L, LUA_REGISTRYINDEX, kRuntimeKey);
  linkEngineTypes(L);

  lua_pushcfunction(L, swigType);
  lua_setglobal(L, "swig_type");
  lua_pushcfunction(L, swigEquals);
  lua_setglobal(L, "swig_equals");
  lua_pushcfunction(L, swigIsAlive);
  lua_setglobal(L, "swig_isalive");

  // Published raw as the global Quill, bypassing any metamethod on the globals table.
  lua_newtable(L);
  int module = lua_gettop(L);
  lua_pushstring(L, "Quill");
  lua_pushvalue(L, module);
  lua_rawset(L, LUA_GLOBALSINDEX);
  lua_newtable(L);
  int meta = lua_gettop(L);
  lua_pushcfunction(L, moduleIndex);
  lua_setfield(L, meta, "__index");
  lua_pushcfunction(L, moduleNewIndex);
  lua_setfield(L, meta, "__newindex");
  // .get is pushed first, so in the loop it sits at -3 and .set at -2; the setfields after the
  // loop therefore take .set first.
  lua_newtable(L);
  lua_newtable(L);
  for (const ColorVariable& variable : kColorVariables) {
    lua_pushlightuserdata(L, const_cast<ColorVariable*>(&variable));
    lua_pushstring(L, variable.name);
    lua_pushcclosure(L, colorGetter, 2);
    lua_setfield(L, -3, variable.name);
    lua_pushcfunction(L, immutable);
    lua_setfield(L, -2, variable.name);
  }
  lua_setfield(L, meta, ".set");
  lua_setfield(L, meta, ".get");
  // Attached before the commands are stored, so each lua_setfield into the module below passes
  // through moduleNewIndex and lands raw through its fallback.
  lua_setmetatable(L, module);

  // Casts first, then the game functions; a later entry with the same script name would replace an
  // earlier one.
  for (const std::vector<Binding>* table : {&kCommands, &moduleGameFunctions()}) {
    for (const Binding& command : *table) {
      pushBinding(L, &command);
      lua_setfield(L, module, command.scriptName);
    }
  }
  // A class with a constructor becomes callable under its class name, and every class gets its
  // metatable in the registry table SWIG, where pushValueCopy and pushOwned look it up.
  for (const ScriptClass* cls :
       {&luaQuestClass(), &luaRandomEventClass(), &typedObjectClass(), &vec3Class(), &colorClass()}) {
    if (cls->constructor) {
      pushBinding(L, cls->constructor);
      lua_setfield(L, module, cls->name);
    }
    registerClass(L, *cls);
  }
  for (size_t i = 0; i < kScriptConstantCount; ++i) {
    lua_pushnumber(L, static_cast<lua_Number>(kScriptConstants[i].value));
    lua_setfield(L, module, kScriptConstants[i].name);
  }
  // Drops the module and metatable tables, leaving the caller's stack as it was.
  lua_settop(L, top);
  return 1;
}

// If the nothrow allocation fails, no listener is registered and the callback never opens the
// module.
void QuillLUACallbackHelper::Create() {
  if (gHelper) return;
  gHelper = new (std::nothrow) QuillLUACallbackHelper();
  if (gHelper) IVScriptManager::OnRegisterScriptFunctions.RegisterCallback(gHelper);
}

// The destructor deregisters the listener; deleting a null helper does nothing.
void QuillLUACallbackHelper::Destroy() {
  delete gHelper;
  gHelper = nullptr;
}

QuillLUACallbackHelper* QuillLUACallbackHelper::Get() { return gHelper; }

QuillLUACallbackHelper::~QuillLUACallbackHelper() {
  IVScriptManager::OnRegisterScriptFunctions.DeregisterCallback(this);
}

// Reacts only to the manager's register callback. Opening again on each such event changes
// nothing, because luaopen_Quill skips a marked state; a missing master state is logged and
// skipped.
void QuillLUACallbackHelper::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &IVScriptManager::OnRegisterScriptFunctions) return;
  IVScriptManager* manager = Vision::GetScriptManager();
  if (!manager) return;
  lua_State* L = manager->GetMasterState();
  if (!L) {
    hkvLog::Warning("Unable to create Quill Lua Module, lua_State is NULL!");
    return;
  }
  luaopen_Quill(L);
}
