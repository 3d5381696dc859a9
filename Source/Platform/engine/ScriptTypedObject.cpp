/*
 * Keeps each typed object's named properties and converts between their stored form and what
 * scripts pass in. Numeric codes store raw bytes in a fixed buffer whose length valueSize takes
 * from the type code. Text codes store a string plus a has-text flag, so a null text stays
 * distinct from an empty one. The object finds properties by name or display name, parses text
 * into them through SetVariable, and tells the script manager when it dies.
 */
#include "Platform/engine/ScriptTypedObject.h"

#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/SceneObjects.h"

#include <cstdlib>
#include <cstring>

namespace {
// Bytes a numeric type code occupies in the raw buffer; 0 for any other code, so the copies below
// move nothing for it.
size_t valueSize(int code) {
  switch (code) {
    case 0: case 1: case 2: case 4: return 4;
    case 3: return 8;
    case 5: return 1;
    case 6: case 7: return 12;
    case 8: return 24;
    case 132: return 4;
    default: return 0;
  }
}
bool isCharText(int code) { return (code >= 9 && code <= 11) || (code >= 64 && code <= 70 && code != 66); }
}  // namespace

void VisTypedVariable_cl::GetValueDirect(const VTypedObject* object, void* buffer, bool) const {
  // Text codes hand out a pointer into the kept string, or null when none was set; the pointer is
  // only valid until the text changes.
  if (isCharText(mTypeCode) || mTypeCode == 12) {
    const char* text = mHasText ? mText.c_str() : nullptr;
    std::memcpy(buffer, &text, sizeof text);
    return;
  }
  std::memcpy(buffer, mRaw, valueSize(mTypeCode));
}

void VisTypedVariable_cl::SetValueDirect(VTypedObject* object, const void* value, bool) {
  if (isCharText(mTypeCode) || mTypeCode == 12) {
    // For text codes, value points to a const char*; a null one clears the text and marks it
    // absent.
    const char* text = *static_cast<const char* const*>(value);
    mHasText = text != nullptr;
    mText = text ? text : "";
    return;
  }
  std::memcpy(mRaw, value, valueSize(mTypeCode));
}

bool VisTypedVariable_cl::SetValue(VTypedObject* object, const char* text, bool) {
  if (isCharText(mTypeCode) || mTypeCode == 12) {
    mHasText = text != nullptr;
    mText = text ? text : "";
    return true;
  }
  // Numeric codes need text. end == text means no number was read, and then nothing is stored.
  // Trailing characters are accepted: "12abc" stores 12.
  if (!text) return false;
  char* end = nullptr;
  switch (mTypeCode) {
    case 0: case 4: { int32_t v = static_cast<int32_t>(std::strtol(text, &end, 10)); if (end == text) return false; std::memcpy(mRaw, &v, 4); return true; }
    case 1: { uint32_t v = static_cast<uint32_t>(std::strtoul(text, &end, 10)); if (end == text) return false; std::memcpy(mRaw, &v, 4); return true; }
    case 2: { float v = std::strtof(text, &end); if (end == text) return false; std::memcpy(mRaw, &v, 4); return true; }
    case 3: { double v = std::strtod(text, &end); if (end == text) return false; std::memcpy(mRaw, &v, 8); return true; }
    // Only TRUE, true and 1 give true; any other text, such as "yes", stores false and still
    // succeeds.
    case 5: { bool v = std::strcmp(text, "TRUE") == 0 || std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0; mRaw[0] = v; return true; }
    default: return false;
  }
}

VTypedObject::~VTypedObject() { IVScriptManager::NotifyObjectDied(this); }

bool VTypedObject::IsOfTypeName(const char* className) const {
  if (!className) return false;
  const VType* t = GetTypeId();
  // The walk stops after 64 levels even if the base chain never reaches null.
  for (int depth = 0; t && depth < 64; ++depth) {
    if (std::strcmp(t->GetClassName(), className) == 0) return true;
    t = t->GetBaseType();
  }
  return false;
}

VisTypedVariable_cl* VTypedObject::GetVariable(const char* name) {
  if (!name) return nullptr;
  for (auto& v : mVariables)
    if (v.GetName() == name) return &v;
  return nullptr;
}

VisTypedVariable_cl* VTypedObject::GetVariableByDisplayName(const char* name) {
  if (!name) return nullptr;
  for (auto& v : mVariables)
    if (v.GetDisplayName() == name) return &v;
  return nullptr;
}

const char* VTypedObject::GetVariableName(int index) const {
  if (index < 0 || index >= GetNumVariables()) return nullptr;
  return mVariables[static_cast<size_t>(index)].GetName().c_str();
}

bool VTypedObject::SetVariable(const char* name, const char* value) {
  VisTypedVariable_cl* variable = GetVariable(name);
  return variable && variable->SetValue(this, value, true);
}

VisTypedVariable_cl* VTypedObject::AddVariable(const std::string& name, int typeCode, const std::string& displayName) {
  // An empty display name falls back to the name.
  return &mVariables.emplace_back(name, displayName.empty() ? name : displayName, typeCode);
}
