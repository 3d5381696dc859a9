#pragma once
// The script binding machinery: every bound function, method and attribute accessor is one
// descriptor (names, argument range, declared types, defaults, thunk); one checker turns the
// script's arguments into C++ values or raises the script-visible error, one dispatcher picks
// among overloaded forms, and one pair of index handlers serves every bound class.
//
// Numbers: Lua here counts in doubles. Each is converted at the boundary to the declared type:
// float for floats, checked truncation toward zero for ints (NaN, infinities and values out of
// range are argument errors), negatives refused for unsigned.
//
// A bound game object (quest, random event, engine object) always carries its VTypedObject
// pointer; a class that derives from VTypedObject casts down from it.

#include "Platform/engine/ScriptManager.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace Quill::Scripting {

struct ScriptClass;

// A type that crosses into scripts.
struct ScriptType {
  const char* mangled;
  // What swig_type shows; several equivalent spellings are separated by '|'.
  const char* readable;
  const ScriptClass* cls = nullptr;
  // The engine class whose objects carry this type (game objects only).
  const VType* engineType = nullptr;
};

// Layout of every bound value; the engine's object proxies use the same three words.
struct BoundObject {
  ScriptType* type;
  std::int32_t own;
  void* ptr;
};
static_assert(sizeof(BoundObject) == sizeof(VScriptProxyRecord));

enum class ArgKind {
  Int,
  UInt,
  // A channel number: any number; the thunk applies the channel rule.
  Channel,
  Float,
  // Declared double: the number unchanged.
  Double,
  Text,
  Bool,
  // T * and T const *: must not be nil; converted.
  Object,
  // Converted straight away; nil stands for no object.
  ObjectOrNil,
  // T const &: must be a userdata that converts.
  ObjectRef,
  Any,
};

struct ArgRule {
  ArgKind kind;
  // The declared type as messages show it ("int", "hkvVec3 const &").
  const char* text;
  ScriptType* type = nullptr;
};

// One argument after checking: numbers already converted to their declared type.
struct Arg {
  double num = 0;
  const char* text = nullptr;
  void* ptr = nullptr;
  bool flag = false;
};

// The most arguments (self included) any bound form takes: showMessageWithImage's self and seven.
inline constexpr int kMaxArguments = 8;

struct Call {
  lua_State* L;
  int count;
  std::array<Arg, kMaxArguments> a;
};

using Thunk = int (*)(Call& call);

struct Form {
  // Stops the program when the form takes more arguments than a Call holds: a binding that
  // could write past the array is a build mistake, caught the first time the forms are built.
  Form(const char* checkName, const char* convName, int minArgs, int maxArgs, std::vector<ArgRule> args, Thunk thunk,
       std::vector<double> defaults = {}, bool goneCheck = false);

  const char* checkName;
  const char* convName;
  int minArgs, maxArgs;
  std::vector<ArgRule> args;
  Thunk thunk;
  // Values of the arguments a shorter call leaves out, by position.
  std::vector<double> defaults = {};
  // Refuses a self whose native object has gone.
  bool goneCheck = false;
};

// A name a script calls: one form, or several tried in order.
struct Binding {
  const char* scriptName;
  std::vector<Form> forms;
  // For overloads: the conversion name and the prototypes of the no-fit text.
  const char* overloadName = nullptr;
  std::vector<const char*> prototypes = {};
  // A hand-written function instead of forms (__concat, __tostring).
  lua_CFunction raw = nullptr;
};

struct Attribute {
  const char* name;
  Binding getter;
  Binding setter;
};

struct ScriptClass {
  const char* name;
  ScriptType* type;
  // Constructor (stored in the module under the class name), or none.
  const Binding* constructor;
  // Frees a value the script owns.
  void (*destructor)(void* object);
  const std::vector<Binding>* methods;
  const std::vector<Attribute>* attributes;
};

// The types scripts can observe.
extern ScriptType gTypeLuaQuest, gTypeLuaRandomEvent, gTypeVTypedObject, gTypeVec2, gTypeVec3, gTypeVec4,
    gTypeColor, gTypeULong;

// Pushes a closure that runs the binding through the checker.
void pushBinding(lua_State* L, const Binding* binding);

// Raises "Error (source:line) in name expected min..max args, got n".
[[noreturn]] void countError(lua_State* L, const char* name, int min, int max, int given);
// Raises "Error (source:line) in name (arg n), expected 'x' got 'y'".
[[noreturn]] void argError(lua_State* L, const char* name, int position, const char* expected, const char* actual);
// Raises "Error (source:line) in name, message".
[[noreturn]] void failure(lua_State* L, const char* name, const char* message);

// What swig_type shows for a value.
const char* scriptTypeName(lua_State* L, int index);
// Object conversion; false when the value does not convert to want (nil gives null).
bool convertObject(lua_State* L, int index, const ScriptType* want, void** out);
// A value copied into its userdata (not owned), with its class's metatable.
void pushValueCopy(lua_State* L, ScriptType* type, const void* value, size_t size);
template <class T> void pushValue(lua_State* L, ScriptType* type, const T& value) {
  pushValueCopy(L, type, &value, sizeof(T));
}
// A new owned object with its class's metatable.
void pushOwned(lua_State* L, ScriptType* type, void* object);

// Builds the class metatable in the registry table "SWIG" (index handlers, .get/.set/.fn, the
// double-underscore methods, __gc).
void registerClass(lua_State* L, const ScriptClass& cls);

// __concat and __tostring of a class: the object's text joined to the other operand, and its
// full text (null: the class name, ": " and the joined text).
struct TextOf {
  const char* cls;
  ScriptType* type;
  void (*text)(char* out, size_t size, void* object);
  void (*fullText)(char* out, size_t size, void* object);
};
int concatWith(lua_State* L, const TextOf& t);
int toStringWith(lua_State* L, const TextOf& t);

// The class records of the engine value types and of VTypedObject.
const ScriptClass& vec3Class();
const ScriptClass& colorClass();
const ScriptClass& typedObjectClass();
// The nine colour variables: name, value.
struct ColorVariable {
  const char* name;
  VColorRef value;
};
extern const std::vector<ColorVariable> kColorVariables;

}  // namespace Quill::Scripting
