#pragma once
// What typed engine objects (VTypedObject, SceneObjects.h) offer scripts: named, typed
// properties and the answer of their change hooks; and the colour value type.

#include <cstdint>
#include <string>

// RGBA colour; the word's bytes from the lowest address are blue, green, red, alpha.
struct VColorRef {
  uint8_t b = 0, g = 0, r = 0, a = 0;
  VColorRef() = default;
  VColorRef(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) : b(blue), g(green), r(red), a(alpha) {}
  uint32_t word() const { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }
  bool operator==(const VColorRef& o) const { return word() == o.word(); }
};

// Answer of the before-change hook; only Allow lets a script's write through.
enum VVarChangeRes_e { VCHANGE_IS_ALLOWED_DEFAULT = 0, VCHANGE_IS_NOT_ALLOWED = 1, VCHANGE_IS_ALLOWED = 2 };

class VTypedObject;

// A typed property of one object. Type codes: 0/4 int32, 1 uint32, 2 float, 3 double, 5 bool,
// 6 int32 x3, 7 float x3, 8 double x3, 9-11 and 64-70 character text, 12 engine string,
// 132 colour; the value is laid out by the code.
class VisTypedVariable_cl {
public:
  VisTypedVariable_cl(std::string name, std::string displayName, int typeCode)
      : mName(std::move(name)), mDisplayName(std::move(displayName)), mTypeCode(typeCode) {}
  const std::string& GetName() const { return mName; }
  const std::string& GetDisplayName() const { return mDisplayName; }
  int GetTypeCode() const { return mTypeCode; }
  // Copies the value into buffer in the layout of the type code (text codes: a const char*,
  // null when there is none).
  void GetValueDirect(const VTypedObject* object, void* buffer, bool) const;
  void SetValueDirect(VTypedObject* object, const void* value, bool);
  // Parses text into the property; false when it does not parse.
  bool SetValue(VTypedObject* object, const char* text, bool);

private:
  std::string mName, mDisplayName;
  int mTypeCode;
  unsigned char mRaw[24] = {};
  std::string mText;
  bool mHasText = false;
};
