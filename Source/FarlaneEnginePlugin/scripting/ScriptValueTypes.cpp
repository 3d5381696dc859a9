// Vectors and colours for scripts: their constructors, methods, operators and attributes.

#include "scripting/ScriptBinding.h"

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
}

namespace Quill::Scripting {

namespace {

// Plain float layouts that the getAs methods fill and push with gTypeVec4 and gTypeVec2.
struct Vec4 {
  float x, y, z, w;
};
struct Vec2 {
  float x, y;
};

const ArgRule kVecP{ArgKind::Object, "hkvVec3 *", &gTypeVec3};
const ArgRule kVecCP{ArgKind::Object, "hkvVec3 const *", &gTypeVec3};
const ArgRule kVecRef{ArgKind::ObjectRef, "hkvVec3 const &", &gTypeVec3};
// Like kVecRef but also admits nil, which arrives as a null ptr that __eq, __add and __sub test
// for.
const ArgRule kVecOrNil{ArgKind::ObjectOrNil, "hkvVec3 const &", &gTypeVec3};
const ArgRule kFloat{ArgKind::Float, "float"};
const ArgRule kInt{ArgKind::Int, "int"};
// Used for the second operand of __unm. Lua passes the operand twice to a unary metamethod, and
// the binding ignores the second copy.
const ArgRule kAny{ArgKind::Any, "any"};
const ArgRule kBool{ArgKind::Bool, "bool"};
const ArgRule kColP{ArgKind::Object, "VColorRef *", &gTypeColor};
const ArgRule kColCP{ArgKind::Object, "VColorRef const *", &gTypeColor};
const ArgRule kColRef{ArgKind::ObjectRef, "VColorRef const &", &gTypeColor};
// Channel arguments are not narrowed by their rule; the lambdas call checkChannels and then
// channel to turn the stored number into a byte.
const ArgRule kUByte{ArgKind::Channel, "UBYTE"};
const ArgRule kUInt{ArgKind::Channel, "UINT"};

// Each accessor reinterprets argument slot i: V and C return the stored object pointer as a
// reference, and F returns the stored number narrowed to float.
hkvVec3& V(Call& c, int i) { return *static_cast<hkvVec3*>(c.a[static_cast<size_t>(i)].ptr); }
float F(Call& c, int i) { return static_cast<float>(c.a[static_cast<size_t>(i)].num); }
VColorRef& C(Call& c, int i) { return *static_cast<VColorRef*>(c.a[static_cast<size_t>(i)].ptr); }

// Component-wise helpers shared by the bindings; each takes copies and returns a new vector or
// scalar.
hkvVec3 add(hkvVec3 a, hkvVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
hkvVec3 sub(hkvVec3 a, hkvVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
hkvVec3 scale(hkvVec3 a, float f) { return {a.x * f, a.y * f, a.z * f}; }
// dot((1,2,3),(4,5,6)) = 4 + 10 + 18 = 32.
float dot(hkvVec3 a, hkvVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float lengthSq(hkvVec3 a) { return dot(a, a); }
// length((3,4,0)) = sqrt(25) = 5.
float length(hkvVec3 a) { return std::sqrt(lengthSq(a)); }
// Scales by 1/length with no zero test. Bindings that must cope with a zero vector go through
// normalizeIfNotZero, or through the isZero check in normalizedEnsureUnitLength.
hkvVec3 normalized(hkvVec3 a) { return scale(a, 1.0f / length(a)); }
// cross((1,0,0),(0,1,0)) = (0,0,1).
hkvVec3 cross(hkvVec3 a, hkvVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A tolerance of exactly 0 demands equality; otherwise the closed band [c - e, c + e] counts. So
// within(1.00005f, 1, 0.0001f) is true and within(1.0002f, 1, 0.0001f) is false.
bool within(float v, float c, float e) { return e == 0 ? v == c : v >= c - e && v <= c + e; }
bool isZero(hkvVec3 a, float e) { return within(a.x, 0, e) && within(a.y, 0, e) && within(a.z, 0, e); }
// False if any component is infinite or NaN.
bool isFinite(hkvVec3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// lo is tested first, so when lo is above hi the result is lo: clampC(5, 10, 0) gives 10.
float clampC(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
hkvVec3 clamp(hkvVec3 v, hkvVec3 lo, hkvVec3 hi) {
  return {clampC(v.x, lo.x, hi.x), clampC(v.y, lo.y, hi.y), clampC(v.z, lo.z, hi.z)};
}
// Computes v - 2(v·n)n. For v = (1,-1,0) and n = (0,1,0), the dot is -1 and the result is (1,1,0);
// n is used as given, not normalized.
hkvVec3 reflected(hkvVec3 v, hkvVec3 n) { return sub(v, scale(n, 2 * dot(v, n))); }
bool normalizeIfNotZero(hkvVec3& v, float e) {
  // A near-zero or non-finite vector is left untouched and false is returned, so callers can tell
  // whether v changed.
  if (isZero(v, e) || !isFinite(v)) return false;
  v = normalized(v);
  return true;
}

int pushVec(Call& c, hkvVec3 v) {
  pushValue(c.L, &gTypeVec3, v);
  return 1;
}
// The result is narrowed to float before pushing, so every number these bindings return carries
// float precision.
int pushNum(Call& c, double v) {
  lua_pushnumber(c.L, static_cast<float>(v));
  return 1;
}
int pushBool(Call& c, bool v) {
  lua_pushboolean(c.L, v);
  return 1;
}

// One-form method of a vector: conversion name "hkvVec3_" + name.
#define VEC(name, args, ...) \
  Binding { name, { Form{name, "hkvVec3_" name, (int)std::size(args), (int)std::size(args), args, [](Call& c) -> int __VA_ARGS__} } }
using A = std::vector<ArgRule>;

// Each free function deletes with the type that makeOwned allocated; vec3Class and colorClass
// register them alongside the matching gType.
void freeVec(void* p) { delete static_cast<hkvVec3*>(p); }
void freeColor(void* p) { delete static_cast<VColorRef*>(p); }

// Heap-allocates a copy of value and hands it to pushOwned, so T must match the type that the
// class's free function deletes.
template <class T> int makeOwned(Call& c, ScriptType* type, const T& value) {
  pushOwned(c.L, type, new T(value));
  return 1;
}

// Prints two decimals per component: (1, 2.5, -3) prints as "[1.00,2.50,-3.00]".
void vecText(char* out, size_t size, void* p) {
  auto* v = static_cast<hkvVec3*>(p);
  std::snprintf(out, size, "[%1.2f,%1.2f,%1.2f]", v->x, v->y, v->z);
}
void colorText(char* out, size_t size, void* p) {
  auto* v = static_cast<VColorRef*>(p);
  // (255,0,0,255) prints as "[255,0,0,255]".
  std::snprintf(out, size, "[%d,%d,%d,%d]", v->r, v->g, v->b, v->a);
}
// No full-text routine is given for vectors, unlike colours.
const TextOf kVecText{"hkvVec3", &gTypeVec3, vecText, nullptr};
void colorFullText(char* out, size_t size, void* p) {
  auto* v = static_cast<VColorRef*>(p);
  // (255,0,0,255) prints as "VColorRef: R 255, G 0, B 0, A 255".
  std::snprintf(out, size, "VColorRef: R %d, G %d, B %d, A %d", v->r, v->g, v->b, v->a);
}
const TextOf kColorText{"VColorRef", &gTypeColor, colorText, colorFullText};

// The channel rule: every channel is tested before any is stored.
void checkChannels(Call& c, int from, int to) {
  // Written as !(v >= 0) so that NaN fails as well as negatives; luaL_error does not return.
  for (int i = from; i <= to; ++i) {
    double v = c.a[static_cast<size_t>(i)].num;
    if (!(v >= 0)) luaL_error(c.L, "number must not be negative");
  }
}
uint8_t channel(Call& c, int i) {
  // Truncates toward zero and keeps the low 8 bits, so 12.9 gives 12, 255 gives 255 and 300 gives
  // 44.
  return static_cast<uint8_t>(static_cast<long long>(std::trunc(c.a[static_cast<size_t>(i)].num)) & 0xff);
}

// Forms are told apart by argument count and kinds. Among the one-argument forms, a vector is
// copied, a boolean is ignored and yields the zero vector, and a number fills all three
// components, so hkvVec3(2) is (2,2,2).
const Binding kVecConstructor{
    "hkvVec3",
    {
        Form{"hkvVec3", "new_hkvVec3", 0, 0, {}, [](Call& c) { return makeOwned(c, &gTypeVec3, hkvVec3{}); }},
        Form{"hkvVec3", "new_hkvVec3", 1, 1, {kVecRef}, [](Call& c) { return makeOwned(c, &gTypeVec3, V(c, 0)); }},
        Form{"hkvVec3", "new_hkvVec3", 1, 1, {kBool}, [](Call& c) { return makeOwned(c, &gTypeVec3, hkvVec3{}); }},
        Form{"hkvVec3", "new_hkvVec3", 1, 1, {kFloat},
             [](Call& c) { return makeOwned(c, &gTypeVec3, hkvVec3{F(c, 0), F(c, 0), F(c, 0)}); }},
        Form{"hkvVec3", "new_hkvVec3", 3, 3, {kFloat, kFloat, kFloat},
             [](Call& c) { return makeOwned(c, &gTypeVec3, hkvVec3{F(c, 0), F(c, 1), F(c, 2)}); }},
    },
    "new_hkvVec3",
    {"hkvVec3(bool)", "hkvVec3()", "hkvVec3(hkvVec3 const &)", "hkvVec3(float)", "hkvVec3(float,float,float)"}};

// Overloads told apart by their argument count; the longest form carries the defaults.
Binding vecOverload(const char* name, const char* conv, std::vector<Form> forms, std::vector<const char*> prototypes) {
  // Groups several forms under one script name, with a shared conversion name and a list of
  // prototype texts.
  return Binding{name, std::move(forms), conv, std::move(prototypes)};
}

// getAngleBetween clamps the cosine of the normalized vectors to [-1, 1] before acos, because
// rounding can push it just outside and acos would then give NaN. 57.295776 is 180/pi, so (1,0,0)
// and (0,1,0) give 90. getOrthogonalVector crosses with the y axis when the normalized x exceeds
// 0.8 in size, and with the x axis otherwise, so the two vectors are never near parallel; the
// result is not normalized.
const std::vector<Binding> kVecMethods = {
    VEC("clone", A{kVecCP}, { return pushVec(c, V(c, 0)); }),
    VEC("getNormalized", A{kVecCP}, { return pushVec(c, normalized(V(c, 0))); }),
    VEC("getAsPosition", A{kVecCP}, { pushValue(c.L, &gTypeVec4, Vec4{V(c, 0).x, V(c, 0).y, V(c, 0).z, 1}); return 1; }),
    VEC("getAsDirection", A{kVecCP}, { pushValue(c.L, &gTypeVec4, Vec4{V(c, 0).x, V(c, 0).y, V(c, 0).z, 0}); return 1; }),
    VEC("getAsVec4", (A{kVecCP, kFloat}), { pushValue(c.L, &gTypeVec4, Vec4{V(c, 0).x, V(c, 0).y, V(c, 0).z, F(c, 1)}); return 1; }),
    VEC("getAsVec2", A{kVecCP}, { pushValue(c.L, &gTypeVec2, Vec2{V(c, 0).x, V(c, 0).y}); return 1; }),
    vecOverload("isZero", "hkvVec3_isZero",
                {Form{"isZero", "hkvVec3_isZero", 2, 2, {kVecCP, kFloat}, [](Call& c) { return pushBool(c, isZero(V(c, 0), F(c, 1))); }},
                 Form{"isZero", "hkvVec3_isZero", 1, 1, {kVecCP}, [](Call& c) { return pushBool(c, isZero(V(c, 0), 0.00001f)); }}},
                {"isZero(hkvVec3 const *,float)", "isZero(hkvVec3 const *)"}),
    VEC("isIdentical", (A{kVecCP, kVecRef}), {
      hkvVec3 a = V(c, 0), b = V(c, 1);
      return pushBool(c, a.x == b.x && a.y == b.y && a.z == b.z);
    }),
    VEC("isEqual", (A{kVecCP, kVecRef, kFloat}), {
      hkvVec3 a = V(c, 0), b = V(c, 1);
      float e = F(c, 2);
      return pushBool(c, within(b.x, a.x, e) && within(b.y, a.y, e) && within(b.z, a.z, e));
    }),
    VEC("isValid", A{kVecCP}, { return pushBool(c, isFinite(V(c, 0))); }),
    vecOverload("isNormalized", "hkvVec3_isNormalized",
                {Form{"isNormalized", "hkvVec3_isNormalized", 2, 2, {kVecCP, kFloat},
                      [](Call& c) { return pushBool(c, within(lengthSq(V(c, 0)), 1, F(c, 1))); }},
                 Form{"isNormalized", "hkvVec3_isNormalized", 1, 1, {kVecCP},
                      [](Call& c) { return pushBool(c, within(lengthSq(V(c, 0)), 1, 0.0001f)); }}},
                {"isNormalized(hkvVec3 const *,float)", "isNormalized(hkvVec3 const *)"}),
    VEC("dot", (A{kVecCP, kVecRef}), { return pushNum(c, dot(V(c, 0), V(c, 1))); }),
    VEC("getLength", A{kVecCP}, { return pushNum(c, length(V(c, 0))); }),
    VEC("getLengthSquared", A{kVecCP}, { return pushNum(c, lengthSq(V(c, 0))); }),
    VEC("getLengthInverse", A{kVecCP}, { return pushNum(c, 1.0f / length(V(c, 0))); }),
    VEC("getDistanceTo", (A{kVecCP, kVecRef}), { return pushNum(c, length(sub(V(c, 0), V(c, 1)))); }),
    VEC("getDistanceToSquared", (A{kVecCP, kVecRef}), { return pushNum(c, lengthSq(sub(V(c, 0), V(c, 1)))); }),
    VEC("getAngleBetween", (A{kVecCP, kVecRef}), {
      float cosine = clampC(dot(normalized(V(c, 0)), normalized(V(c, 1))), -1, 1);
      return pushNum(c, std::acos(cosine) * 57.295776f);
    }),
    VEC("setZero", A{kVecP}, { V(c, 0) = {}; return 0; }),
    vecOverload("set", "hkvVec3_set",
                {Form{"set", "hkvVec3_set", 2, 2, {kVecP, kFloat}, [](Call& c) { V(c, 0) = {F(c, 1), F(c, 1), F(c, 1)}; return 0; }},
                 Form{"set", "hkvVec3_set", 4, 4, {kVecP, kFloat, kFloat, kFloat},
                      [](Call& c) { V(c, 0) = {F(c, 1), F(c, 2), F(c, 3)}; return 0; }}},
                {"set(hkvVec3 *,float)", "set(hkvVec3 *,float,float,float)"}),
    VEC("negate", A{kVecP}, { V(c, 0) = scale(V(c, 0), -1); return 0; }),
    VEC("normalize", A{kVecP}, { V(c, 0) = normalized(V(c, 0)); return 0; }),
    VEC("getLengthAndNormalize", A{kVecP}, {
      float l = length(V(c, 0));
      V(c, 0) = normalized(V(c, 0));
      return pushNum(c, l);
    }),
    vecOverload("normalizeIfNotZero", "hkvVec3_normalizeIfNotZero",
                {Form{"normalizeIfNotZero", "hkvVec3_normalizeIfNotZero", 1, 2, {kVecP, kFloat},
                      [](Call& c) { return pushBool(c, normalizeIfNotZero(V(c, 0), F(c, 1))); }, {0, 0.000001}}},
                {"normalizeIfNotZero(hkvVec3 *,float)", "normalizeIfNotZero(hkvVec3 *)"}),
    vecOverload("normalizedEnsureUnitLength", "hkvVec3_normalizedEnsureUnitLength",
                {Form{"normalizedEnsureUnitLength", "hkvVec3_normalizedEnsureUnitLength", 1, 3, {kVecP, kFloat, kVecRef},
                      [](Call& c) {
                        // A third argument serves as the fallback; otherwise a zero or non-finite
                        // vector is replaced by (1,0,0).
                        hkvVec3& v = V(c, 0);
                        hkvVec3 fallback = c.count >= 3 ? V(c, 2) : hkvVec3{1, 0, 0};
                        // F(c, 1) is the tolerance; when only the vector is given, it comes from
                        // the form's default list.
                        if (isZero(v, F(c, 1)) || !isFinite(v)) {
                          v = fallback;
                          // 0 tells the script the fallback was used; otherwise the original
                          // length is returned.
                          return pushNum(c, 0);
                        }
                        // The length is taken before normalizing: (0,3,4) returns 5 and becomes
                        // (0,0.6,0.8).
                        float l = length(v);
                        v = normalized(v);
                        return pushNum(c, l);
                      },
                      {0, 0.00000011920929}}},
                {"normalizedEnsureUnitLength(hkvVec3 *,float,hkvVec3 const &)", "normalizedEnsureUnitLength(hkvVec3 *,float)",
                 "normalizedEnsureUnitLength(hkvVec3 *)"}),
    vecOverload("setLength", "hkvVec3_setLength",
                {Form{"setLength", "hkvVec3_setLength", 2, 3, {kVecP, kFloat, kFloat},
                      [](Call& c) {
                        // The third argument is the tolerance. Normalization is attempted first
                        // and its outcome is reported, while scaling happens either way.
                        bool ok = normalizeIfNotZero(V(c, 0), F(c, 2));
                        // (3,4,0) with length 10 becomes (6,8,0). A vector left unnormalized is
                        // scaled as it stands, so a zero vector stays zero.
                        V(c, 0) = scale(V(c, 0), F(c, 1));
                        return pushBool(c, ok);
                      },
                      {0, 0, 0.000001}}},
                {"setLength(hkvVec3 *,float,float)", "setLength(hkvVec3 *,float)"}),
    VEC("clampTo", (A{kVecP, kVecRef, kVecRef}), { V(c, 0) = clamp(V(c, 0), V(c, 1), V(c, 2)); return 0; }),
    vecOverload("setMin", "hkvVec3_setMin",
                {Form{"setMin", "hkvVec3_setMin", 2, 3, {kVecP, kVecRef, kVecRef},
                      [](Call& c) {
                        // With two arguments, self is combined with the other vector; with three,
                        // self is overwritten by the minimum of the other two. (1,5,2) and (3,0,2)
                        // give (1,0,2).
                        hkvVec3 a = c.count == 3 ? V(c, 1) : V(c, 0), b = c.count == 3 ? V(c, 2) : V(c, 1);
                        // fmin returns the non-NaN operand when one component is NaN.
                        V(c, 0) = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
                        return 0;
                      }}},
                {"setMin(hkvVec3 *,hkvVec3 const &)", "setMin(hkvVec3 *,hkvVec3 const &,hkvVec3 const &)"}),
    vecOverload("setMax", "hkvVec3_setMax",
                {Form{"setMax", "hkvVec3_setMax", 2, 3, {kVecP, kVecRef, kVecRef},
                      [](Call& c) {
                        // Handles arguments as setMin does but takes per-component maxima: (1,5,2)
                        // and (3,0,2) give (3,5,2).
                        hkvVec3 a = c.count == 3 ? V(c, 1) : V(c, 0), b = c.count == 3 ? V(c, 2) : V(c, 1);
                        V(c, 0) = {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
                        return 0;
                      }}},
                {"setMax(hkvVec3 *,hkvVec3 const &)", "setMax(hkvVec3 *,hkvVec3 const &,hkvVec3 const &)"}),
    VEC("setClamped", (A{kVecP, kVecRef, kVecRef, kVecRef}), { V(c, 0) = clamp(V(c, 1), V(c, 2), V(c, 3)); return 0; }),
    VEC("setAbs", (A{kVecP, kVecRef}), {
      hkvVec3 a = V(c, 1);
      V(c, 0) = {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
      return 0;
    }),
    VEC("setCross", (A{kVecP, kVecRef, kVecRef}), { V(c, 0) = cross(V(c, 1), V(c, 2)); return 0; }),
    VEC("setInterpolate", (A{kVecP, kVecRef, kVecRef, kFloat}), {
      V(c, 0) = add(scale(V(c, 1), 1 - F(c, 3)), scale(V(c, 2), F(c, 3)));
      return 0;
    }),
    VEC("makeOrthogonalTo", (A{kVecP, kVecRef}), {
      hkvVec3 n = normalized(V(c, 1));
      V(c, 0) = sub(V(c, 0), scale(n, dot(V(c, 0), n)));
      return 0;
    }),
    VEC("reflect", (A{kVecP, kVecRef}), { V(c, 0) = reflected(V(c, 0), V(c, 1)); return 0; }),
    VEC("cross", (A{kVecCP, kVecRef}), { return pushVec(c, cross(V(c, 0), V(c, 1))); }),
    VEC("getOrthogonalVector", A{kVecCP}, {
      hkvVec3 n = normalized(V(c, 0));
      return pushVec(c, std::fabs(n.x) > 0.8f ? cross(n, {0, 1, 0}) : cross(n, {1, 0, 0}));
    }),
    VEC("getReflected", (A{kVecCP, kVecRef}), { return pushVec(c, reflected(V(c, 0), V(c, 1))); }),
    vecOverload("compMul", "hkvVec3_compMul",
                {Form{"compMul", "hkvVec3_compMul", 2, 2, {kVecCP, kVecRef},
                      [](Call& c) { return pushVec(c, {V(c, 0).x * V(c, 1).x, V(c, 0).y * V(c, 1).y, V(c, 0).z * V(c, 1).z}); }},
                 Form{"compMul", "hkvVec3_compMul", 4, 4, {kVecP, kFloat, kFloat, kFloat},
                      [](Call& c) { return pushVec(c, {V(c, 0).x * F(c, 1), V(c, 0).y * F(c, 2), V(c, 0).z * F(c, 3)}); }}},
                {"compMul(hkvVec3 const *,hkvVec3 const &)", "compMul(hkvVec3 *,float,float,float)"}),
    vecOverload("compDiv", "hkvVec3_compDiv",
                {Form{"compDiv", "hkvVec3_compDiv", 2, 2, {kVecCP, kVecRef},
                      [](Call& c) { return pushVec(c, {V(c, 0).x / V(c, 1).x, V(c, 0).y / V(c, 1).y, V(c, 0).z / V(c, 1).z}); }},
                 Form{"compDiv", "hkvVec3_compDiv", 4, 4, {kVecP, kFloat, kFloat, kFloat},
                      [](Call& c) { return pushVec(c, {V(c, 0).x / F(c, 1), V(c, 0).y / F(c, 2), V(c, 0).z / F(c, 3)}); }}},
                {"compDiv(hkvVec3 const *,hkvVec3 const &)", "compDiv(hkvVec3 *,float,float,float)"}),
    Binding{"__unm", {Form{"operator -", "hkvVec3___unm", 2, 2, {kVecCP, kAny}, [](Call& c) { return pushVec(c, scale(V(c, 0), -1)); }}}},
    Binding{"__len", {Form{"__len", "hkvVec3___len", 1, 1, {kVecCP}, [](Call& c) {
              // Lua's # on a vector yields its length, or 0 when the pointer is null.
              return pushNum(c, c.a[0].ptr ? length(V(c, 0)) : 0);
            }}}},
    Binding{"__eq", {Form{"__eq", "hkvVec3___eq", 2, 2, {kVecCP, kVecOrNil}, [](Call& c) {
              // Comparing with nil yields false rather than an error.
              if (!c.a[1].ptr) return pushBool(c, false);
              hkvVec3 a = V(c, 0), b = V(c, 1);
              // Unlike isIdentical, equality here allows a difference of 0.00001 per component.
              const float e = 0.00001f;
              return pushBool(c, within(b.x, a.x, e) && within(b.y, a.y, e) && within(b.z, a.z, e));
            }}}},
    Binding{"__add", {Form{"__add", "hkvVec3___add", 2, 2, {kVecP, kVecOrNil}, [](Call& c) {
              // Adding nil returns a copy of the left operand unchanged, and subtracting nil below
              // does the same.
              return pushVec(c, c.a[1].ptr ? add(V(c, 0), V(c, 1)) : V(c, 0));
            }}}},
    Binding{"__sub", {Form{"__sub", "hkvVec3___sub", 2, 2, {kVecP, kVecOrNil}, [](Call& c) {
              return pushVec(c, c.a[1].ptr ? sub(V(c, 0), V(c, 1)) : V(c, 0));
            }}}},
    Binding{"__mul", {Form{"__mul", "hkvVec3___mul", 2, 2, {kVecP, kFloat}, [](Call& c) { return pushVec(c, scale(V(c, 0), F(c, 1))); }}}},
    Binding{"__div", {Form{"__div", "hkvVec3___div", 2, 2, {kVecP, kFloat}, [](Call& c) {
              // Divides by multiplying with 1/f: (2,4,6)/2 gives (1,2,3).
              return pushVec(c, scale(V(c, 0), 1.0f / F(c, 1)));
            }}}},
    Binding{"__getitem", {Form{"__getitem__", "hkvVec3___getitem", 2, 2, {kVecP, kInt}, [](Call& c) {
              // Indices 0, 1 and 2 select x, y and z; any other index reads 0 instead of raising
              // an error.
              int i = static_cast<int>(c.a[1].num);
              hkvVec3 v = V(c, 0);
              return pushNum(c, i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : 0.0f);
            }}}},
    Binding{"__setitem", {Form{"__setitem__", "hkvVec3___setitem", 3, 3, {kVecP, kInt, kFloat}, [](Call& c) {
              // Other indices are ignored without error.
              int i = static_cast<int>(c.a[1].num);
              if (i == 0) V(c, 0).x = F(c, 2);
              else if (i == 1) V(c, 0).y = F(c, 2);
              else if (i == 2) V(c, 0).z = F(c, 2);
              return 0;
            }}}},
    Binding{"__concat", {}, nullptr, {}, [](lua_State* L) { return concatWith(L, kVecText); }},
    Binding{"__tostring", {}, nullptr, {}, [](lua_State* L) { return toStringWith(L, kVecText); }},
};

// Builds an attribute from a getter and a setter binding named after the field; the setter skips
// the write when the vector pointer is null.
#define VEC_ATTR(field)                                                                                              \
  Attribute {                                                                                                        \
    #field, Binding{#field, {Form{#field, "hkvVec3_" #field "_get", 1, 1, {kVecP}, [](Call& c) {                    \
                      return pushNum(c, V(c, 0).field);                                                              \
                    }}}},                                                                                            \
        Binding {                                                                                                    \
      #field, {Form{#field, "hkvVec3_" #field "_set", 2, 2, {kVecP, kFloat}, [](Call& c) {                           \
        if (c.a[0].ptr) V(c, 0).field = F(c, 1);                                                                     \
        return 0;                                                                                                    \
      }}}                                                                                                            \
    }                                                                                                                \
  }
const std::vector<Attribute> kVecAttributes = {VEC_ATTR(x), VEC_ATTR(y), VEC_ATTR(z)};

int pushColor(Call& c, VColorRef v) {
  pushValue(c.L, &gTypeColor, v);
  return 1;
}

// The channel forms check every channel before building the colour, then keep the low 8 bits, so
// VColorRef(300, 0, 0) holds red 44. checkChannels rejects a negative channel before anything is
// allocated.
const Binding kColorConstructor{
    "VColorRef",
    {
        Form{"VColorRef", "new_VColorRef", 0, 0, {}, [](Call& c) { return makeOwned(c, &gTypeColor, VColorRef{}); }},
        Form{"VColorRef", "new_VColorRef", 1, 1, {kColRef}, [](Call& c) { return makeOwned(c, &gTypeColor, C(c, 0)); }},
        Form{"VColorRef", "new_VColorRef", 3, 3, {kUByte, kUByte, kUByte}, [](Call& c) {
               checkChannels(c, 0, 2);
               return makeOwned(c, &gTypeColor, VColorRef(channel(c, 0), channel(c, 1), channel(c, 2)));
             }},
        Form{"VColorRef", "new_VColorRef", 4, 4, {kUByte, kUByte, kUByte, kUByte}, [](Call& c) {
               checkChannels(c, 0, 3);
               return makeOwned(c, &gTypeColor, VColorRef(channel(c, 0), channel(c, 1), channel(c, 2), channel(c, 3)));
             }},
    },
    "new_VColorRef",
    {"VColorRef()", "VColorRef(UBYTE,UBYTE,UBYTE,UBYTE)", "VColorRef(UBYTE,UBYTE,UBYTE)", "VColorRef(VColorRef const &)"}};

// Works like VEC but takes a separate check name and uses the conversion name "VColorRef_" + name.
#define COL(name, check, args, ...) \
  Binding { name, { Form{check, "VColorRef_" name, (int)std::size(args), (int)std::size(args), args, [](Call& c) -> int __VA_ARGS__} } }

// Limits to 0..255: capped(300) is 255 and capped(-50) is 0.
uint8_t capped(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
// Applies op to each channel pair as ints, so sums and differences are capped instead of wrapping:
// 200 + 100 gives 255 and 50 - 100 gives 0.
template <class Op> VColorRef perChannel(VColorRef a, VColorRef b, Op op) {
  return VColorRef(capped(op(a.r, b.r)), capped(op(a.g, b.g)), capped(op(a.b, b.b)), capped(op(a.a, b.a)));
}

// Lerp clamps t to [0,1] and truncates each mixed channel, so halfway from 0 to 255 gives 127.
// GetIntensity divides r + g + b by 765 = 3·255, so pure red gives about 0.333. IsZero tests all
// four channels including alpha, while IsBlack ignores alpha, and SetRGB keeps the current alpha.
// The colour-by-colour multiply computes a·b/255 per channel, so 255 times 128 gives 128.
const std::vector<Binding> kColorMethods = {
    COL("Clear", "Clear", A{kColP}, { C(c, 0) = VColorRef{}; return 0; }),
    COL("SetRGBA", "SetRGBA", (A{kColP, kUInt, kUInt, kUInt, kUInt}), {
      checkChannels(c, 1, 4);
      C(c, 0) = VColorRef(channel(c, 1), channel(c, 2), channel(c, 3), channel(c, 4));
      return 0;
    }),
    COL("SetRGB", "SetRGB", (A{kColP, kUInt, kUInt, kUInt}), {
      checkChannels(c, 1, 3);
      C(c, 0) = VColorRef(channel(c, 1), channel(c, 2), channel(c, 3), C(c, 0).a);
      return 0;
    }),
    COL("__eq", "operator ==", (A{kColP, kColRef}), { return pushBool(c, C(c, 0) == C(c, 1)); }),
    COL("__add", "operator +", (A{kColCP, kColRef}), {
      return pushColor(c, perChannel(C(c, 0), C(c, 1), [](int a, int b) { return a + b; }));
    }),
    COL("__sub", "operator -", (A{kColCP, kColRef}), {
      return pushColor(c, perChannel(C(c, 0), C(c, 1), [](int a, int b) { return a - b; }));
    }),
    Binding{"__mul",
            {Form{"operator *", "VColorRef___mul", 2, 2, {kColCP, kColRef},
                  [](Call& c) { return pushColor(c, perChannel(C(c, 0), C(c, 1), [](int a, int b) { return a * b / 255; })); }},
             Form{"operator *", "VColorRef___mul", 2, 2, {kColCP, kFloat},
                  [](Call& c) {
                    // Negative factors act as 0.
                    float f = F(c, 1) < 0 ? 0 : F(c, 1);
                    // Products are limited to 256 and then capped to 255, so 200 × 1.5 = 300 gives
                    // 255 and 100 × 0.5 gives 50; alpha is scaled as well.
                    auto m = [f](uint8_t v) { return capped(static_cast<int>(std::fmin(v * f, 256.0f))); };
                    VColorRef a = C(c, 0);
                    return pushColor(c, VColorRef(m(a.r), m(a.g), m(a.b), m(a.a)));
                  }}},
            "VColorRef___mul",
            {"operator *(VColorRef const *,VColorRef const &)", "operator *(VColorRef const *,float)"}},
    COL("IsZero", "IsZero", A{kColCP}, { return pushBool(c, C(c, 0).word() == 0); }),
    COL("IsBlack", "IsBlack", A{kColCP}, { return pushBool(c, C(c, 0).r == 0 && C(c, 0).g == 0 && C(c, 0).b == 0); }),
    COL("GetIntensity", "GetIntensity", A{kColCP}, {
      return pushNum(c, (C(c, 0).r + C(c, 0).g + C(c, 0).b) * (1.0f / 765.0f));
    }),
    COL("Lerp", "Lerp", (A{kColP, kColRef, kColRef, kFloat}), {
      float t = clampC(F(c, 3), 0, 1);
      VColorRef a = C(c, 1), b = C(c, 2);
      auto mix = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x * (1 - t) + y * t); };
      C(c, 0) = VColorRef(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
      return 0;
    }),
    COL("Clone", "Clone", A{kColP}, { return pushColor(c, C(c, 0)); }),
    COL("clone", "clone", A{kColP}, { return pushColor(c, C(c, 0)); }),
    Binding{"__concat", {}, nullptr, {}, [](lua_State* L) { return concatWith(L, kColorText); }},
    Binding{"__tostring", {}, nullptr, {}, [](lua_State* L) { return toStringWith(L, kColorText); }},
};

// Has the same shape as VEC_ATTR. The getter returns the channel as a number, and the setter
// checks the new value and keeps its low 8 bits.
#define COL_ATTR(field)                                                                                             \
  Attribute {                                                                                                       \
    #field, Binding{#field, {Form{#field, "VColorRef_" #field "_get", 1, 1, {kColP}, [](Call& c) {                 \
                      return pushNum(c, C(c, 0).field);                                                             \
                    }}}},                                                                                           \
        Binding {                                                                                                   \
      #field, {Form{#field, "VColorRef_" #field "_set", 2, 2, {kColP, kUByte}, [](Call& c) {                        \
        checkChannels(c, 1, 1);                                                                                     \
        if (c.a[0].ptr) C(c, 0).field = channel(c, 1);                                                              \
        return 0;                                                                                                   \
      }}}                                                                                                           \
    }                                                                                                               \
  }
const std::vector<Attribute> kColorAttributes = {COL_ATTR(r), COL_ATTR(g), COL_ATTR(b), COL_ATTR(a)};

}  // namespace

// Named colours, all with alpha 255; each entry pairs a name with its colour value.
const std::vector<ColorVariable> kColorVariables = {
    // clang-format off
    // name, colour (r, g, b, a)
    {"V_RGBA_WHITE",  VColorRef(255, 255, 255, 255)},
    {"V_RGBA_GREY",   VColorRef(127, 127, 127, 255)},
    {"V_RGBA_BLACK",  VColorRef(0,   0,   0,   255)},
    {"V_RGBA_RED",    VColorRef(255, 0,   0,   255)},
    {"V_RGBA_YELLOW", VColorRef(255, 255, 0,   255)},
    {"V_RGBA_GREEN",  VColorRef(0,   255, 0,   255)},
    {"V_RGBA_CYAN",   VColorRef(0,   255, 255, 255)},
    {"V_RGBA_BLUE",   VColorRef(0,   0,   255, 255)},
    {"V_RGBA_PURPLE", VColorRef(255, 0,   255, 255)},
    // clang-format on
};

// Built once, on first call; ties the vector constructor, methods, attributes and freeVec to
// gTypeVec3.
const ScriptClass& vec3Class() {
  static const ScriptClass cls{"hkvVec3", &gTypeVec3, &kVecConstructor, freeVec, &kVecMethods, &kVecAttributes};
  return cls;
}

// Works as vec3Class does, for colours, with freeColor.
const ScriptClass& colorClass() {
  static const ScriptClass cls{"VColorRef", &gTypeColor, &kColorConstructor, freeColor, &kColorMethods, &kColorAttributes};
  return cls;
}

}  // namespace Quill::Scripting
