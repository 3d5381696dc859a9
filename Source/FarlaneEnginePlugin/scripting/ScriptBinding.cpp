/*
 * Implements the binding machinery. Closures made by pushBinding carry a Binding pointer, and
 * callBinding picks a form: directly, or the first whose count and types fit. runForm checks every
 * argument's declared type, then converts all of them into a Call and runs the thunk. Errors are
 * raised as Lua errors that carry the calling script's source and line. Bound values are
 * BoundObject userdata whose metatables come from the registry table SWIG, built by registerClass.
 * classIndex and classNewIndex resolve attributes, methods and item access, and give an object a
 * wrapper table the first time a script stores its own field on it.
 */
#include "scripting/ScriptBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>

extern "C" {
#include <lauxlib.h>
}

namespace Quill::Scripting {

// Only mangled and readable names are set here; for some types, cls and engineType are filled when
// the module opens.
ScriptType gTypeLuaQuest{"_p_LuaQuest", "LuaQuest *"};
ScriptType gTypeLuaRandomEvent{"_p_LuaRandomEvent", "LuaRandomEvent *"};
ScriptType gTypeVTypedObject{"_p_VTypedObject", "VTypedObject *"};
ScriptType gTypeVec2{"_p_hkvVec2", "hkvVec2 *"};
ScriptType gTypeVec3{"_p_hkvVec3", "hkvVec3 *"};
ScriptType gTypeVec4{"_p_hkvVec4", "hkvVec4 *"};
ScriptType gTypeColor{"_p_VColorRef", "VColorRef *"};
ScriptType gTypeULong{"_p_unsigned_long",
                      "HANDLE_PTR *|DWORD *|ULONG_PTR *|DWORD_PTR *|FLONG *|unsigned long *|ULONG *|SIZE_T *|LCID *"};

Form::Form(const char* checkName_, const char* convName_, int minArgs_, int maxArgs_, std::vector<ArgRule> args_,
           Thunk thunk_, std::vector<double> defaults_, bool goneCheck_)
    : checkName(checkName_), convName(convName_), minArgs(minArgs_), maxArgs(maxArgs_), args(std::move(args_)),
      thunk(thunk_), defaults(std::move(defaults_)), goneCheck(goneCheck_) {
  // Each of the three indexes Call::a, so the widest decides. Example: maxArgs 9 gives 9 > 8 and
  // stops the program; a negative maxArgs counts as 0.
  const std::size_t widest = std::max({static_cast<std::size_t>(std::max(maxArgs, 0)), args.size(), defaults.size()});
  if (widest > static_cast<std::size_t>(kMaxArguments)) {
    std::fprintf(stderr, "script binding %s takes %zu arguments, more than the %d a call holds\n", checkName, widest,
                 kMaxArguments);
    std::abort();
  }
}

namespace {

// Source and current line of the script function that called the binding.
void callerPosition(lua_State* L, const char** source, int* line) {
  // Per-thread copy, because the lua_Debug holding short_src dies with this frame while the
  // pointer handed back is used afterwards; snprintf cuts it to LUA_IDSIZE.
  static thread_local char buffer[LUA_IDSIZE];
  lua_Debug ar;
  *source = "?";
  *line = -1;
  // Level 1 is the function that called the bound C function; without a Lua level there, the
  // position stays ? and -1.
  if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "nSl", &ar)) {
    std::snprintf(buffer, sizeof buffer, "%s", ar.short_src);
    *source = buffer;
    *line = ar.currentline;
  }
}

BoundObject* bound(lua_State* L, int index) {
  // Only full userdata can be a BoundObject, so light userdata and every other value give null.
  if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index)) return nullptr;
  return static_cast<BoundObject*>(lua_touserdata(L, index));
}

// An int in range after truncation toward zero; a text for the message otherwise.
const char* checkInteger(double value, double low, double high, double* out) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return "inf";
  // Example: 3.9 becomes 3 and -2.5 becomes -2, while -0.5 becomes -0, which is not below a low of
  // 0 and passes as zero.
  double truncated = std::trunc(value);
  if (truncated < low) return low == 0 ? "negative number" : "number out of range";
  if (truncated > high) return "number out of range";
  *out = truncated;
  return nullptr;
}

// A finite number that its type holds (a float's range for floats); a text for the message
// otherwise. What a script hands the game is saved with it, and the game's own load refuses
// numbers that are no numbers.
const char* checkReal(double value, bool single, double* out) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return "inf";
  // Example: 1e39 is refused for a float, and 0.1 is stored as the nearest float,
  // 0.100000001490116…, widened back to double.
  if (single && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) return "number out of range";
  *out = single ? static_cast<float>(value) : value;
  return nullptr;
}

bool isNumber(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }

// Whether a form of an overload fits the arguments given.
bool fits(lua_State* L, const Form& form) {
  // Stricter than runForm, so that overloads are told apart by real types: numbers must be Lua
  // numbers, not numeric strings. Text and Any are not checked, and nil passes every object rule
  // except ObjectRef.
  int n = lua_gettop(L);
  if (n < form.minArgs || n > form.maxArgs) return false;
  for (int i = 1; i <= n && i <= static_cast<int>(form.args.size()); ++i) {
    const ArgRule& rule = form.args[static_cast<size_t>(i - 1)];
    void* ignored = nullptr;
    switch (rule.kind) {
      case ArgKind::Object:
      case ArgKind::ObjectOrNil:
        if (!convertObject(L, i, rule.type, &ignored)) return false;
        break;
      case ArgKind::ObjectRef:
        if (!bound(L, i) || !convertObject(L, i, rule.type, &ignored)) return false;
        break;
      case ArgKind::Int: case ArgKind::UInt: case ArgKind::Channel: case ArgKind::Float: case ArgKind::Double:
        if (!isNumber(L, i)) return false;
        break;
      case ArgKind::Bool:
        if (!lua_isboolean(L, i)) return false;
        break;
      default: break;
    }
  }
  return true;
}

int runForm(lua_State* L, const Form& form) {
  int n = lua_gettop(L);
  // countError does not return, so everything after this runs with a count in range.
  if (n < form.minArgs || n > form.maxArgs) countError(L, form.checkName, form.minArgs, form.maxArgs, n);
  Call call{L, n, {}};
  // Defaults fill slots by position, and any argument the script gives overwrites its slot below.
  // Example: defaults {0, 1} with one argument leave a[1].num at 1.
  for (size_t i = 0; i < form.defaults.size() && i < call.a.size(); ++i) call.a[i].num = form.defaults[i];
  // Declared types first, all of them, then conversions: no argument is converted before every
  // argument has its declared type.
  for (int i = 1; i <= n && i <= static_cast<int>(form.args.size()); ++i) {
    const ArgRule& rule = form.args[static_cast<size_t>(i - 1)];
    bool ok = true;
    switch (rule.kind) {
      case ArgKind::Int: case ArgKind::UInt: case ArgKind::Channel: case ArgKind::Float: case ArgKind::Double:
        // lua_isnumber also accepts numeric strings; lua_tonumber converts them in the second
        // pass.
        ok = lua_isnumber(L, i) != 0;
        break;
      case ArgKind::Text: ok = lua_isstring(L, i) || lua_isnil(L, i); break;
      case ArgKind::Bool: ok = lua_isboolean(L, i); break;
      case ArgKind::Object: ok = !lua_isnil(L, i); break;
      case ArgKind::ObjectRef: ok = lua_isuserdata(L, i) != 0; break;
      default: break;
    }
    if (!ok) argError(L, form.checkName, i, rule.text, scriptTypeName(L, i));
  }
  for (int i = 1; i <= n && i <= static_cast<int>(form.args.size()); ++i) {
    const ArgRule& rule = form.args[static_cast<size_t>(i - 1)];
    Arg& arg = call.a[static_cast<size_t>(i - 1)];
    const char* bad = nullptr;
    switch (rule.kind) {
      case ArgKind::Int:
        bad = checkInteger(lua_tonumber(L, i), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                           &arg.num);
        break;
      case ArgKind::UInt:
        // Negatives get the bare message, as the unsigned conversions of every bound class do.
        if (lua_tonumber(L, i) <= -1.0) {
          lua_pushstring(L, "number must not be negative");
          lua_error(L);
        }
        // Example: -0.5 passes the check above and truncates to 0; 4294967296 is out of range.
        bad = checkInteger(lua_tonumber(L, i), 0, std::numeric_limits<uint32_t>::max(), &arg.num);
        break;
      // Passed unchanged, NaN and infinities included.
      case ArgKind::Channel: arg.num = lua_tonumber(L, i); break;
      case ArgKind::Float: bad = checkReal(lua_tonumber(L, i), true, &arg.num); break;
      case ArgKind::Double: bad = checkReal(lua_tonumber(L, i), false, &arg.num); break;
      // A nil text, allowed by the first pass, gives a null pointer; a string pointer stays valid
      // only while the argument is on the stack.
      case ArgKind::Text: arg.text = lua_tostring(L, i); break;
      case ArgKind::Bool: arg.flag = lua_toboolean(L, i) != 0; break;
      case ArgKind::Object: case ArgKind::ObjectOrNil: case ArgKind::ObjectRef:
        if (!convertObject(L, i, rule.type, &arg.ptr))
          argError(L, form.convName, i, rule.type ? rule.type->readable : rule.text, scriptTypeName(L, i));
        break;
      case ArgKind::Any: break;
    }
    // Example message part: expected 'int' got 'number out of range'.
    if (bad) argError(L, form.checkName, i, rule.text, bad);
  }
  // A self whose native pointer is null converts to null without error, and this turns it into an
  // error; an explicit nil self still passes.
  if (form.goneCheck && n >= 1 && call.a[0].ptr == nullptr && !lua_isnil(L, 1))
    argError(L, form.convName, 1, form.args.front().type ? form.args.front().type->readable : "VTypedObject *",
             "deleted native object");
  return form.thunk(call);
}

int callBinding(lua_State* L) {
  const auto* binding = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (binding->raw) return binding->raw(L);
  // A lone form without an overload name skips fits, so its errors come from runForm's detailed
  // checks; for overloads, the first form in order that fits wins.
  if (binding->forms.size() == 1 && !binding->overloadName) return runForm(L, binding->forms.front());
  for (const Form& form : binding->forms)
    if (fits(L, form)) return runForm(L, form);
  // Built on the script's stack: the error skips every destructor of this frame.
  luaL_Buffer text;
  luaL_buffinit(L, &text);
  luaL_addstring(&text, "Wrong arguments for overloaded function '");
  // Without an overload name, the quotes enclose an empty name.
  luaL_addstring(&text, binding->overloadName ? binding->overloadName : "");
  luaL_addstring(&text, "'\n  Possible C/C++ prototypes are:\n");
  for (const char* prototype : binding->prototypes) {
    luaL_addstring(&text, "    ");
    luaL_addstring(&text, prototype);
    luaL_addstring(&text, "\n");
  }
  luaL_pushresult(&text);
  return lua_error(L);
}

// Both index handlers: a wrapper table stands for its object (Lua hands the handler the table).
void unwrap(lua_State* L) {
  // Afterwards the stack holds the object at 1, the key at 2 and the metatable at 3; a wrapper's
  // metatable is the class metatable, set when the wrapper was made.
  if (lua_istable(L, 1)) {
    lua_getmetatable(L, 1);
    lua_getfield(L, 1, "__visionwrapper");
    lua_replace(L, 1);
  } else {
    lua_getmetatable(L, 1);
  }
}

// Lookup order: the .get getter called with self, then a .fn method returned as it is, then
// __getitem called with self and key, else nil. The getters are C closures from pushBinding, hence
// lua_iscfunction.
int classIndex(lua_State* L) {
  unwrap(L);  // metatable on top
  int mt = lua_gettop(L);
  lua_getfield(L, mt, ".get");
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_iscfunction(L, -1)) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
  }
  lua_settop(L, mt);
  lua_getfield(L, mt, ".fn");
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_isfunction(L, -1)) return 1;
  lua_settop(L, mt);
  lua_getfield(L, mt, "__getitem");
  if (lua_iscfunction(L, -1)) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

// Assignment order: the .set setter called with object and value, then __setitem with object, key
// and value, then a field stored on the object's wrapper table.
int classNewIndex(lua_State* L) {
  bool wrapped = lua_istable(L, 1);
  lua_getmetatable(L, 1);
  if (wrapped) lua_getfield(L, 1, "__visionwrapper");
  else lua_pushvalue(L, 1);
  // 1 self-or-wrapper, 2 key, 3 value, 4 metatable, 5 object
  lua_getfield(L, 4, ".set");
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_iscfunction(L, -1)) {
    lua_pushvalue(L, 5);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
  }
  // Discards the lookup results, so indices 1 to 5 keep their meaning.
  lua_settop(L, 5);
  lua_getfield(L, 4, "__setitem");
  if (lua_iscfunction(L, -1)) {
    lua_pushvalue(L, 5);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_call(L, 3, 0);
    return 0;
  }
  lua_settop(L, 5);
  if (wrapped) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, 1);
    return 0;
  }
  // First field of the script's own on this object: give the object a wrapper table.
  lua_newtable(L);  // 6
  // The object's metatable becomes this wrapper. Lookups and assignments on the object hit the
  // wrapper table first, and misses reach the class handlers with the wrapper as self, where it is
  // swapped back for the object.
  int wrapper = 6;
  lua_pushvalue(L, 5);
  lua_setfield(L, wrapper, "__visionwrapper");
  lua_pushvalue(L, wrapper);
  lua_setfield(L, wrapper, "__index");
  lua_pushvalue(L, wrapper);
  lua_setfield(L, wrapper, "__newindex");
  // Operators are looked up raw in the object's metatable, so the wrapper carries them too.
  lua_pushnil(L);
  // For each pair kept, the key is copied under the value, and rawset consumes copy and value,
  // leaving the original key for lua_next.
  while (lua_next(L, 4)) {
    const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
    if (key && std::strncmp(key, "__", 2) == 0 && std::strcmp(key, "__index") != 0 && std::strcmp(key, "__newindex") != 0) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, wrapper);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pushvalue(L, 4);
  lua_setmetatable(L, wrapper);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, wrapper);
  lua_pushvalue(L, wrapper);
  // Later assignments on the object go through the wrapper's __newindex, so they arrive with
  // wrapped true.
  lua_setmetatable(L, 5);
  return 0;
}

// Frees only values from pushOwned whose class has a destructor; copies from pushValueCopy live
// inside their userdata and go with it.
int classCollect(lua_State* L) {
  BoundObject* object = bound(L, 1);
  if (object && object->own && object->type && object->type->cls && object->type->cls->destructor && object->ptr)
    object->type->cls->destructor(object->ptr);
  return 0;
}

// Gives the userdata on top the metatable SWIG[class name]. Without a class or a registered
// metatable it gets none, and then has no methods or attributes.
void setClassMetatable(lua_State* L, ScriptType* type) {
  if (!type || !type->cls) return;
  lua_getfield(L, LUA_REGISTRYINDEX, "SWIG");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, type->cls->name);
    if (lua_istable(L, -1)) {
      // -3 is the userdata, below the SWIG table and the class metatable.
      lua_setmetatable(L, -3);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

}  // namespace

void countError(lua_State* L, const char* name, int min, int max, int given) {
  const char* source;
  int line;
  callerPosition(L, &source, &line);
  lua_pushfstring(L, "Error (%s:%d) in %s expected %d..%d args, got %d", source, line, name, min, max, given);
  lua_error(L);
  __builtin_unreachable();
}

void argError(lua_State* L, const char* name, int position, const char* expected, const char* actual) {
  const char* source;
  int line;
  callerPosition(L, &source, &line);
  lua_pushfstring(L, "Error (%s:%d) in %s (arg %d), expected '%s' got '%s'", source, line, name, position, expected,
                  actual);
  lua_error(L);
  __builtin_unreachable();
}

void failure(lua_State* L, const char* name, const char* message) {
  const char* source;
  int line;
  callerPosition(L, &source, &line);
  lua_pushfstring(L, "Error (%s:%d) in %s, %s", source, line, name, message);
  lua_error(L);
  __builtin_unreachable();
}

// Example: a bound unsigned long shows its whole '|' list, a full userdata without a type shows
// the unknown text, and light userdata gives its Lua type name.
const char* scriptTypeName(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TUSERDATA) {
    BoundObject* object = bound(L, index);
    return object && object->type ? object->type->readable : "userdata (unknown type)";
  }
  return lua_typename(L, lua_type(L, index));
}

// Rules in order: nil succeeds as null, and a value that is not bound fails. With no wanted type,
// any bound pointer passes. A bound value whose native pointer is null passes as null. Otherwise
// the types must match, or a game object may stand for VTypedObject or unsigned long.
bool convertObject(lua_State* L, int index, const ScriptType* want, void** out) {
  *out = nullptr;
  if (lua_isnil(L, index)) return true;
  BoundObject* object = bound(L, index);
  if (!object) return false;
  if (!want) {
    *out = object->ptr;
    return true;
  }
  if (!object->ptr) return true;
  bool ok = object->type == want;
  // Game objects derive from VTypedObject and pass where a generic engine pointer is asked.
  if (!ok && object->type && object->type->engineType)
    ok = want == &gTypeVTypedObject || want == &gTypeULong;
  if (ok) *out = object->ptr;
  return ok;
}

void pushValueCopy(lua_State* L, ScriptType* type, const void* value, size_t size) {
  // One block holds the BoundObject header followed by the copied bytes, with ptr just past the
  // header; own is 0, so classCollect leaves it to Lua.
  auto* object = static_cast<BoundObject*>(lua_newuserdata(L, sizeof(BoundObject) + size));
  void* copy = object + 1;
  std::memcpy(copy, value, size);
  *object = {type, 0, copy};
  setClassMetatable(L, type);
}

void pushOwned(lua_State* L, ScriptType* type, void* native) {
  // own 1 makes classCollect run the class destructor when Lua collects the value.
  auto* object = static_cast<BoundObject*>(lua_newuserdata(L, sizeof(BoundObject)));
  *object = {type, 1, native};
  setClassMetatable(L, type);
}

namespace {
// The self of __concat / __tostring at a negative stack place; only an engine object may have gone.
void* textSelf(lua_State* L, const TextOf& t, int place) {
  if (!lua_isuserdata(L, place) && !lua_isnil(L, place)) luaL_error(L, "Expected %s* as parameter %d", t.cls, place);
  void* object = nullptr;
  // The negative place becomes an absolute index: with 2 values on the stack, place -2 is index 1.
  // Only VTypedObject accepts a null pointer.
  if (!convertObject(L, lua_gettop(L) + 1 + place, t.type, &object) || (!object && t.type != &gTypeVTypedObject))
    luaL_error(L, "Unable to convert self to %s*", t.cls);
  return object;
}
}  // namespace

int concatWith(lua_State* L, const TextOf& t) {
  // Self is whichever operand is not a string or number. Example: "HP " .. obj has obj on top, so
  // self is -1 and the string goes first; obj .. 5 gives self -2 and the object's text first.
  int self = (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) ? -2 : -1;
  int other = self == -1 ? -2 : -1;
  void* object = textSelf(L, t, self);
  if (lua_type(L, other) != LUA_TSTRING && lua_type(L, other) != LUA_TNUMBER)
    return luaL_error(L, "cannot join %s with a %s", t.cls, lua_typename(L, lua_type(L, other)));
  char text[128];
  // The text function gets the buffer size, so it must cut its text to 128 bytes.
  t.text(text, sizeof text, object);
  const char* otherText = lua_tostring(L, other);
  if (self == -1) lua_pushfstring(L, "%s%s", otherText, text);
  else lua_pushfstring(L, "%s%s", text, otherText);
  return 1;
}

int toStringWith(lua_State* L, const TextOf& t) {
  void* object = textSelf(L, t, -1);
  char text[160];
  if (t.fullText) {
    t.fullText(text, sizeof text, object);
    lua_pushstring(L, text);
  } else {
    t.text(text, sizeof text, object);
    lua_pushfstring(L, "%s: %s", t.cls, text);
  }
  return 1;
}

void pushBinding(lua_State* L, const Binding* binding) {
  // Only the Binding's address is stored, so the Binding must outlive every closure made from it.
  lua_pushlightuserdata(L, const_cast<Binding*>(binding));
  lua_pushcclosure(L, callBinding, 1);
}

void registerClass(lua_State* L, const ScriptClass& cls) {
  lua_getfield(L, LUA_REGISTRYINDEX, "SWIG");
  // Created on the first registration and reused by later ones.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, "SWIG");
  }
  lua_newtable(L);
  int mt = lua_gettop(L);
  lua_pushstring(L, cls.name);
  lua_setfield(L, mt, ".type");
  lua_newtable(L);
  // .get sits at -3 and .set at -2 in the loop; the two setfields after it take .set first.
  lua_newtable(L);
  for (const Attribute& attribute : *cls.attributes) {
    pushBinding(L, &attribute.getter);
    lua_setfield(L, -3, attribute.name);
    pushBinding(L, &attribute.setter);
    lua_setfield(L, -2, attribute.name);
  }
  lua_setfield(L, mt, ".set");
  lua_setfield(L, mt, ".get");
  lua_newtable(L);
  for (const Binding& method : *cls.methods) {
    pushBinding(L, &method);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, method.scriptName);
    // Names beginning with __ are also stored directly in the metatable, where Lua looks for
    // metamethods such as __tostring or __concat.
    if (std::strncmp(method.scriptName, "__", 2) == 0) lua_setfield(L, mt, method.scriptName);
    else lua_pop(L, 1);
  }
  lua_setfield(L, mt, ".fn");
  // Set after the methods, so these three handlers replace any method of the same name.
  lua_pushcfunction(L, classIndex);
  lua_setfield(L, mt, "__index");
  lua_pushcfunction(L, classNewIndex);
  lua_setfield(L, mt, "__newindex");
  lua_pushcfunction(L, classCollect);
  lua_setfield(L, mt, "__gc");
  // Stored as SWIG[cls.name], replacing any earlier metatable under that name.
  lua_setfield(L, -2, cls.name);
  lua_pop(L, 1);
}

}  // namespace Quill::Scripting
