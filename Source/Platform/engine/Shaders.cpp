/*
 * Loads shader libraries from text data files and builds effects whose passes hold constant values
 * instead of compiled programs. LoadShaderLibrary reads and parses a library once and caches it
 * under its normalised name. CreateEffect then turns one effect description into a technique of
 * fresh passes. Each pass gets its own constant table, whose registers number the ps names in
 * order. Shader sets and techniques hold passes through counted pointers, so several draw calls
 * can share one pass until a caller clones it.
 */
#include "Platform/engine/Shaders.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/SceneChanges.h"
#include "Platform/engine/TextFormat.h"
#include "Platform/engine/Vision.h"

#include <cstring>

namespace Vision {
VisShaders_cl Shaders;
}

const VShaderConstantTable::Entry* VShaderConstantTable::FindByName(const char* name) const {
  if (!name) return nullptr;
  for (const Entry& e : mEntries)
    if (e.name == name) return &e;
  return nullptr;
}

VCompiledShaderPass::VCompiledShaderPass(std::string name, std::string effectName, VShaderConstantTable pixelConstants)
    : mName(std::move(name)),
      mEffectName(std::move(effectName)),
      mPixelConstants(std::move(pixelConstants)),
      mValues(static_cast<size_t>(mPixelConstants.GetCount()), std::array<float, 4>{0, 0, 0, 0}) {}

// The copy's write count starts at zero; its constants, render state, values and program flag
// match the original.
VCompiledShaderPass* VCompiledShaderPass::Clone() const {
  auto* copy = new VCompiledShaderPass(mName, mEffectName, mPixelConstants);
  copy->mRenderState = mRenderState;
  copy->mValues = mValues;
  copy->mHasPrograms = mHasPrograms;
  return copy;
}

bool VCompiledShaderPass::SetPixelConstant(int reg, float r, float g, float b, float a) {
  // Registers run from 0 to the constant count minus one, so a pass with three constants rejects
  // reg 3.
  if (reg < 0 || reg >= static_cast<int>(mValues.size())) return false;
  mValues[static_cast<size_t>(reg)] = {r, g, b, a};
  ++mWrites;
  return true;
}

std::array<float, 4> VCompiledShaderPass::GetPixelConstant(int reg) const {
  if (reg < 0 || reg >= static_cast<int>(mValues.size())) return {0, 0, 0, 0};
  return mValues[static_cast<size_t>(reg)];
}

bool VCompiledShaderPass::GetPixelConstantByName(const char* name, std::array<float, 4>& value) const {
  const VShaderConstantTable::Entry* e = mPixelConstants.FindByName(name);
  if (!e) return false;
  // A constant's register index is its position in the ps list, so it indexes mValues directly.
  value = GetPixelConstant(e->m_iRegisterIndex);
  return true;
}

const VShaderEffectLib::EffectDesc* VShaderEffectLib::FindEffect(const char* name) const {
  if (!name) return nullptr;
  for (const EffectDesc& e : mEffects)
    if (e.name == name) return &e;
  return nullptr;
}

std::unique_ptr<VShaderEffectLib> VShaderEffectLib::Parse(const std::string& text, const std::string& fileName,
                                                          std::string& error) {
  std::vector<VTextLine> lines;
  if (!VTextFormat::Read(text, fileName, "vshaderlib", lines, error)) return nullptr;
  std::vector<EffectDesc> effects;
  for (const VTextLine& line : lines) {
    // Puts "file:line: " before the reason and returns a null that converts to the empty
    // unique_ptr Parse answers with.
    auto fail = [&](const std::string& why) {
      error = VTextFormat::Where(fileName, line.number) + why;
      return nullptr;
    };
    if (line.keyword == "effect") {
      if (line.words.size() != 1) return fail("an effect needs one name");
      effects.push_back({line.words[0], {}});
    } else if (line.keyword == "pass") {
      if (effects.empty()) return fail("a pass outside an effect");
      if (line.words.empty()) return fail("a pass needs a name");
      PassDesc pass{line.words[0], {}};
      for (size_t i = 1; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        // Each further word must be ps= with at least one name after it. Several ps= words append
        // to the same list, so their registers keep counting on.
        if (word.rfind("ps=", 0) != 0 || word.size() == 3)
          return fail("expected ps=<constants>, found \"" + word + "\"");
        size_t start = 3;
        // Splits on commas: "ps=A,B" gives A, then B. A doubled or trailing comma yields an empty
        // name and fails. For "ps=A,", start reaches 5, which equals the size, and the name read
        // there is empty.
        while (start <= word.size()) {
          size_t comma = word.find(',', start);
          std::string name = word.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
          if (name.empty()) return fail("an empty constant name");
          pass.pixelConstants.push_back(name);
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
      }
      effects.back().passes.push_back(std::move(pass));
    } else {
      return fail("unknown line \"" + line.keyword + "\"");
    }
  }
  return std::make_unique<VShaderEffectLib>(fileName, std::move(effects));
}

void VisShaderSet_cl::AddDrawCall(int surfaceIndex, const std::string& surfaceName, VCompiledShaderPass* pass) {
  // The draw call takes its own reference to the pass, and adding a call signals DrawingChanged.
  mCalls.push_back({surfaceIndex, surfaceName, VCompiledShaderPassPtr(pass)});
  VSceneChanges::DrawingChanged();
}

VisShaderSet_cl* VisShaderSet_cl::Clone() const {
  auto* copy = new VisShaderSet_cl();
  // Copying the counted pointers adds a reference to each pass, so both sets draw with the same
  // pass objects.
  copy->mCalls = mCalls;
  return copy;
}

VShaderEffectLib* VisShaders_cl::LoadShaderLibrary(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  std::string name = fileName;
  for (char& c : name)
    if (c == '\\') c = '/';
  while (!name.empty() && name.front() == '/') name.erase(name.begin());
  auto it = mLibraries.find(name);
  if (it != mLibraries.end()) return it->second.get();
  std::string text, error;
  if (!VTextFormat::ReadDataFile(name.c_str(), text)) {
    hkvLog::Error("Shader library %s not found", name.c_str());
    return nullptr;
  }
  std::unique_ptr<VShaderEffectLib> library = VShaderEffectLib::Parse(text, name, error);
  // A failed load is not cached, so a later call reads the file and reports the error again.
  if (!library) {
    hkvLog::Error("Shader library %s could not be loaded: %s", name.c_str(), error.c_str());
    return nullptr;
  }
  VShaderEffectLib* loaded = library.get();
  mLibraries[name] = std::move(library);
  return loaded;
}

VCompiledEffect* VisShaders_cl::CreateEffect(const char* effectName, VShaderEffectLib* library) {
  const VShaderEffectLib::EffectDesc* desc = library ? library->FindEffect(effectName) : nullptr;
  if (!desc) {
    hkvLog::Warning("Shader effect %s not found", effectName ? effectName : "(null)");
    return nullptr;
  }
  auto* technique = new VCompiledTechnique();
  for (const VShaderEffectLib::PassDesc& p : desc->passes) {
    VShaderConstantTable table;
    for (const std::string& c : p.pixelConstants) table.Add(c);
    // Every call makes new passes, so constant writes to one effect never reach another effect
    // made from the same description.
    technique->AddShader(new VCompiledShaderPass(p.name, desc->name, std::move(table)));
  }
  return new VCompiledEffect(desc->name, technique);
}

void VisShaders_cl::InvalidateShaders() {
  // The callback data names the callback it is raised for.
  IVisCallbackDataObject_cl data(&Vision::Callbacks.OnInvalidateShaders);
  Vision::Callbacks.OnInvalidateShaders.TriggerCallbacks(&data);
}

void VisShaders_cl::RebuildShaders() {
  IVisCallbackDataObject_cl data(&Vision::Callbacks.OnRebuildShaders);
  Vision::Callbacks.OnRebuildShaders.TriggerCallbacks(&data);
}
