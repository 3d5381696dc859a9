// Engine objects with typed properties, for scripts: class name and type tests, reading,
// writing and listing properties, with the object's change hooks asked and told.

#include "Platform/engine/Log.h"
#include "scripting/ScriptBinding.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
}

namespace Quill::Scripting {

namespace {

// Argument rules for the object bindings below: the three object kinds name gTypeVTypedObject as
// their type, kText takes a C string, and kValue accepts any script value, which SetProperty then
// reads straight from stack slot 3.
const ArgRule kObjP{ArgKind::Object, "VTypedObject *", &gTypeVTypedObject};
const ArgRule kObjCP{ArgKind::Object, "VTypedObject const *", &gTypeVTypedObject};
const ArgRule kObjRef{ArgKind::ObjectRef, "VTypedObject const &", &gTypeVTypedObject};
const ArgRule kText{ArgKind::Text, "char const *"};
const ArgRule kValue{ArgKind::Any, "value"};

// Returns argument i's object pointer as stored, with no null test of its own; GetType and
// GetNumProperties test it themselves before use.
VTypedObject* O(Call& c, int i) { return static_cast<VTypedObject*>(c.a[static_cast<size_t>(i)].ptr); }

// Type codes whose value is handled as a char pointer: 9 to 11, and 64 to 70 except 66. So
// isCharText(65) is true and isCharText(66) is false.
bool isCharText(int code) { return (code >= 9 && code <= 11) || (code >= 64 && code <= 70 && code != 66); }

// Script-visible name of a property type code; null for codes scripts cannot handle.
const char* typeName(int code) {
  // Codes outside these ranges yield null. getProperty and GetPropertyType turn that into nil, and
  // GetProperties into "unknown"; setProperty does not consult this table.
  if (code >= 0 && code <= 4) return "number";
  if (code == 5) return "boolean";
  if (code >= 6 && code <= 8) return "hkvVec3";
  if (isCharText(code) || code == 12) return "string";
  if (code == 132) return "VColorRef";
  return nullptr;
}

// Tries the internal variable name first and falls back to the display name, so an internal name
// wins when the two match different variables.
VisTypedVariable_cl* findByNameOrDisplay(VTypedObject* object, const char* name) {
  VisTypedVariable_cl* variable = object->GetVariable(name);
  return variable ? variable : object->GetVariableByDisplayName(name);
}

// Failure record a property routine fills: message and flag.
// A refused value's message: a literal, since the error it raises skips every destructor.
struct Capture {
  // Read by SetProperty only when failed is set; both failing branches of setProperty assign a
  // literal here.
  const char* message = "";
  bool failed = false;
};

// Pushes exactly one value on every path. It pushes nil for an unknown name, an unsupported code,
// or a null text of a code other than 12; otherwise it pushes the value decoded from the
// variable's raw bytes.
int getProperty(lua_State* L, VTypedObject* object, const char* name) {
  VisTypedVariable_cl* variable = findByNameOrDisplay(object, name);
  if (!variable) {
    hkvLog::Warning("Called getter of unknown property '%s'", name ? name : "");
    lua_pushnil(L);
    return 1;
  }
  int code = variable->GetTypeCode();
  // Sized for the widest layout handled, three doubles at offsets 0, 8 and 16; zeroed so unused
  // bytes read as zero.
  unsigned char buffer[24] = {};
  if (!typeName(code)) {
    hkvLog::Warning("Called getter of unknown type %d (%s)", code, name);
    lua_pushnil(L);
    return 1;
  }
  variable->GetValueDirect(object, buffer, true);
  // Copies sizeof(T) bytes from offset at into a T. The argument only selects T, and memcpy avoids
  // reading a misaligned or differently typed object in place.
  auto read = [&buffer]<class T>(T, size_t at = 0) {
    T v;
    std::memcpy(&v, buffer + at, sizeof v);
    return v;
  };
  switch (code) {
    case 0: case 4: lua_pushnumber(L, read(int32_t{})); break;
    case 1: lua_pushnumber(L, read(uint32_t{})); break;
    case 2: lua_pushnumber(L, read(float{})); break;
    // Doubles are narrowed to float before pushing, so 0.1 reaches the script as
    // 0.100000001490116.
    case 3: lua_pushnumber(L, static_cast<float>(read(double{}))); break;
    case 5: lua_pushboolean(L, buffer[0] != 0); break;
    // Integer vector components sit at byte offsets 0, 4 and 8 and are converted to float.
    case 6: pushValue(L, &gTypeVec3, hkvVec3(float(read(int32_t{})), float(read(int32_t{}, 4)), float(read(int32_t{}, 8)))); break;
    case 7: pushValue(L, &gTypeVec3, hkvVec3(read(float{}), read(float{}, 4), read(float{}, 8))); break;
    // Double components sit 8 bytes apart, at 0, 8 and 16.
    case 8: pushValue(L, &gTypeVec3, hkvVec3(float(read(double{})), float(read(double{}, 8)), float(read(double{}, 16)))); break;
    case 132: {
      VColorRef color;
      std::memcpy(&color, buffer, 4);
      pushValue(L, &gTypeColor, color);
      break;
    }
    default: {
      // Text codes hold a char pointer in the first bytes. A null pointer yields an empty string
      // for code 12 and nil for the other text codes.
      const char* text = read(static_cast<const char*>(nullptr));
      if (text) lua_pushstring(L, text);
      else if (code == 12) lua_pushstring(L, "");
      else lua_pushnil(L);
    }
  }
  return 1;
}

// Looks up the variable, builds a text form of the value, asks OnVariableValueChanging, packs the
// value by type code, stores it, then calls OnVariableValueChanged. A vector or colour that cannot
// be converted is recorded in capture, and the routine returns before storing or notifying, so the
// caller raises the error after textCopy has been destroyed.
void setProperty(lua_State* L, VTypedObject* object, const char* name, int valueIndex, Capture& capture) {
  VisTypedVariable_cl* variable = findByNameOrDisplay(object, name);
  if (!variable) {
    hkvLog::Warning("Called setter of unknown property '%s'", name ? name : "");
    return;
  }
  // lua_tostring turns a number slot into text; read the number first.
  double number = lua_tonumber(L, valueIndex);
  // The pushed copy is converted rather than the argument slot. The text is copied into a
  // std::string so it stays valid after the pop; values other than strings and numbers leave text
  // null.
  std::string textCopy;
  const char* text = nullptr;
  if (lua_type(L, valueIndex) == LUA_TSTRING || lua_type(L, valueIndex) == LUA_TNUMBER) {
    lua_pushvalue(L, valueIndex);
    textCopy = lua_tostring(L, -1);
    lua_pop(L, 1);
    text = textCopy.c_str();
  }
  // Any answer other than VCHANGE_IS_ALLOWED drops the write silently, with no changed notice and
  // no error.
  if (object->OnVariableValueChanging(variable, text) != VCHANGE_IS_ALLOWED) return;
  int code = variable->GetTypeCode();
  unsigned char buffer[24] = {};
  auto store = [&](auto value, size_t at = 0) { std::memcpy(buffer + at, &value, sizeof value); };
  auto wrapped = [&](ScriptType* type) -> void* {
    void* out = nullptr;
    // Null unless the slot is userdata that convertObject accepts as type, so a plain number or
    // table is refused.
    if (!lua_isuserdata(L, valueIndex) || !convertObject(L, valueIndex, type, &out)) return nullptr;
    return out;
  };
  switch (code) {
    // Non-finite numbers store 0, and others truncate toward zero: 3.9 stores 3 and -2.7 stores
    // -2.
    case 0: case 4: store(static_cast<int32_t>(std::isfinite(number) ? std::trunc(number) : 0)); break;
    // Passing through int64 wraps negatives modulo 2^32, so -1 stores 4294967295.
    case 1: store(static_cast<uint32_t>(static_cast<int64_t>(std::isfinite(number) ? std::trunc(number) : 0))); break;
    case 2: store(static_cast<float>(number)); break;
    case 3: store(number); break;
    // Follows Lua truthiness: only nil and false store 0.
    case 5: buffer[0] = lua_toboolean(L, valueIndex) ? 1 : 0; break;
    case 6: case 7: case 8: {
      auto* v = static_cast<hkvVec3*>(wrapped(&gTypeVec3));
      if (!v) {
        capture.message = "Expected argument of type hkvVec3";
        capture.failed = true;
        return;
      }
      // Code 6 truncates each float component to int32, so (1.9, -1.9, 0) stores 1, -1 and 0.
      if (code == 6) { store(int32_t(std::trunc(v->x))); store(int32_t(std::trunc(v->y)), 4); store(int32_t(std::trunc(v->z)), 8); }
      if (code == 7) { store(v->x); store(v->y, 4); store(v->z, 8); }
      if (code == 8) { store(double(v->x)); store(double(v->y), 8); store(double(v->z), 16); }
      break;
    }
    case 132: {
      auto* color = static_cast<VColorRef*>(wrapped(&gTypeColor));
      if (!color) {
        capture.message = "Expected argument of type VColorRef";
        capture.failed = true;
        return;
      }
      std::memcpy(buffer, color, 4);
      break;
    }
    // Text codes are written through SetValue with the text form, which is null for a value that
    // is neither string nor number; other codes only log a warning. Both paths still send the
    // changed notice.
    default:
      if (isCharText(code) || code == 12) {
        variable->SetValue(object, text, true);
      } else {
        hkvLog::Warning("Called setter of unknown type %d (%s)", code, name);
      }
      object->OnVariableValueChanged(variable, text);
      return;
  }
  variable->SetValueDirect(object, buffer, true);
  object->OnVariableValueChanged(variable, text);
}

int pushBool(Call& c, bool v) {
  lua_pushboolean(c.L, v);
  return 1;
}

// Builds a Binding with one Form whose minimum and maximum argument counts both equal the number
// of rules. The body is wrapped in a lambda that returns the count of pushed values, and gone is
// passed as the Form's last field.
#define OBJ(name, check, args, gone, ...)                                                \
  Binding {                                                                               \
    name, { Form{check, "VTypedObject_" name, (int)std::size(args), (int)std::size(args), args, \
                 [](Call& c) -> int __VA_ARGS__, {}, gone} }                              \
  }
using A = std::vector<ArgRule>;

// Joined texts name the binding's class, not the object's own (GetType gives that).
void objectText(char* out, size_t size, void*) { std::snprintf(out, size, "%s", VTypedObject::GetClassTypeId()->GetClassName()); }
// %p prints the object's address after the class name.
void objectFullText(char* out, size_t size, void* object) {
  std::snprintf(out, size, "%s: 0x%p", VTypedObject::GetClassTypeId()->GetClassName(), object);
}
const TextOf kObjectText{"VTypedObject", &gTypeVTypedObject, objectText, objectFullText};

const std::vector<Binding> kObjectMethods = {
    OBJ("GetType", "GetType", A{kObjCP}, false, {
      if (!O(c, 0)) { lua_pushnil(c.L); return 1; }
      lua_pushstring(c.L, O(c, 0)->GetTypeId()->GetClassName());
      return 1;
    }),
    OBJ("IsOfType", "IsOfType", (A{kObjP, kText}), true, { return pushBool(c, O(c, 0)->IsOfTypeName(c.a[1].text)); }),
    OBJ("GetPropertyType", "GetPropertyType", (A{kObjP, kText}), true, {
      const char* name = c.a[1].text;
      if (!name) { lua_pushnil(c.L); return 1; }
      VisTypedVariable_cl* variable = O(c, 0)->GetVariable(name);
      const char* type = variable ? typeName(variable->GetTypeCode()) : nullptr;
      if (!type) {
        // Reached both for a missing property and for a code that typeName rejects. Lookup here
        // uses the internal name only, unlike GetProperty and SetProperty, which also try display
        // names.
        hkvLog::Warning("Type of property '%s' is unknown in Lua.", name);
        lua_pushnil(c.L);
        return 1;
      }
      lua_pushstring(c.L, type);
      return 1;
    }),
    Binding{"__eq", {Form{"operator ==", "VTypedObject___eq", 2, 2, {kObjP, kObjRef},
                          [](Call& c) { return pushBool(c, O(c, 0) == O(c, 1)); }, {}, true}}},
    OBJ("GetProperty", "GetProperty", (A{kObjP, kText}), true, { return getProperty(c.L, O(c, 0), c.a[1].text); }),
    OBJ("GetProperties", "GetProperties", A{kObjP}, true, {
      VTypedObject* object = O(c, 0);
      int n = object->GetNumVariables();
      lua_createtable(c.L, n, 0);
      for (int i = 0; i < n; ++i) {
        // Each entry is a table with Name and Type, stored at 1-based index i + 1; a type that
        // typeName rejects is listed as "unknown" rather than dropped.
        const char* name = object->GetVariableName(i);
        VisTypedVariable_cl* variable = object->GetVariable(name);
        const char* type = variable ? typeName(variable->GetTypeCode()) : nullptr;
        lua_createtable(c.L, 0, 2);
        lua_pushstring(c.L, name);
        lua_setfield(c.L, -2, "Name");
        lua_pushstring(c.L, type ? type : "unknown");
        lua_setfield(c.L, -2, "Type");
        lua_rawseti(c.L, -2, i + 1);
      }
      return 1;
    }),
    OBJ("SetProperty", "SetProperty", (A{kObjP, kText, kValue}), true, {
      Capture capture;
      setProperty(c.L, O(c, 0), c.a[1].text, 3, capture);
      if (capture.failed) failure(c.L, "VTypedObject_SetProperty", capture.message);
      return 0;
    }),
    Binding{"GetNumProperties", {Form{"GetNumVariables", "VTypedObject_GetNumProperties", 1, 1, {kObjCP}, [](Call& c) {
              // A null object counts as having 0 properties.
              lua_pushnumber(c.L, O(c, 0) ? O(c, 0)->GetNumVariables() : 0);
              return 1;
            }}}},
    Binding{"UpdateProperty", {Form{"SetVariable", "VTypedObject_UpdateProperty", 3, 3, {kObjP, kText, kText},
                                    [](Call& c) { return pushBool(c, O(c, 0)->SetVariable(c.a[1].text, c.a[2].text)); }, {}, true}}},
    Binding{"__concat", {}, nullptr, {}, [](lua_State* L) { return concatWith(L, kObjectText); }},
    Binding{"__tostring", {}, nullptr, {}, [](lua_State* L) { return toStringWith(L, kObjectText); }},
};

const std::vector<Attribute> kNoAttributes;

}  // namespace

// Built once, on first call, and reused; the constructor and free-function slots are null.
const ScriptClass& typedObjectClass() {
  static const ScriptClass cls{"VTypedObject", &gTypeVTypedObject, nullptr, nullptr, &kObjectMethods, &kNoAttributes};
  return cls;
}

}  // namespace Quill::Scripting
