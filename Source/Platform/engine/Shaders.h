#pragma once
// Shaders, headless: readable shader libraries with effects and their passes, private copies of
// passes, shader sets (which pass draws which surface of an entity) and the values written into
// a pass's named constants. Nothing is compiled; a pass keeps whether its shader programs are
// present and the constant values it was given, so callers can be checked.
//
// Shader library file (a readable text among the data files):
//   # comment lines and blank lines are skipped
//   vshaderlib 1                 (first line that is neither)
//   effect <name>                (one or more)
//     pass <name> [ps=A,B,...]   (the effect's passes; ps names the pixel-stage constants,
//                                 whose registers count from 0 in that order)

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/RefCounter.h"
#include "Platform/engine/SmartPtr.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VShaderEffectLib;

// The named constants of one shader stage.
class VShaderConstantTable {
public:
  struct Entry {
    std::string name;
    int m_iRegisterIndex;
  };
  void Add(const std::string& name) { mEntries.push_back({name, static_cast<int>(mEntries.size())}); }
  // Null when the stage has no constant of that name.
  const Entry* FindByName(const char* name) const;
  int GetCount() const { return static_cast<int>(mEntries.size()); }
  const Entry& Get(int index) const { return mEntries[static_cast<size_t>(index)]; }

private:
  std::vector<Entry> mEntries;
};

struct VPassRenderState {
  int blendMode = 0;
  bool depthWrite = true;
};

// One pass of an effect: its constant tables, its render state and the values of its constants.
class VCompiledShaderPass : public VRefCounter {
public:
  VCompiledShaderPass(std::string name, std::string effectName, VShaderConstantTable pixelConstants);

  const std::string& GetName() const { return mName; }
  // The effect the pass was made for (a copy keeps its original's).
  const std::string& GetEffectName() const { return mEffectName; }
  const VShaderConstantTable& GetPixelConstantTable() const { return mPixelConstants; }
  VPassRenderState& GetRenderState() { return mRenderState; }

  // A private copy: the same constants, render state and values; the original is untouched by
  // later writes to the copy.
  VCompiledShaderPass* Clone() const;

  // Writes a float4 into a pixel-stage register; false for a register the stage does not have.
  bool SetPixelConstant(int reg, float r, float g, float b, float a);
  // The last value written, (0, 0, 0, 0) before any.
  std::array<float, 4> GetPixelConstant(int reg) const;
  // By the constant's name; false when the stage has none of that name.
  bool GetPixelConstantByName(const char* name, std::array<float, 4>& value) const;
  int GetPixelConstantWriteCount() const { return mWrites; }

  // A lost device drops the programs; they come back from the pass's shader resource.
  void ClearShaderPrograms() { mHasPrograms = false; }
  void CopyShadersFromResource() { mHasPrograms = true; }
  bool HasShaderPrograms() const { return mHasPrograms; }

private:
  std::string mName;
  std::string mEffectName;
  VShaderConstantTable mPixelConstants;
  VPassRenderState mRenderState;
  std::vector<std::array<float, 4>> mValues;
  int mWrites = 0;
  bool mHasPrograms = true;
};

using VCompiledShaderPassPtr = VSmartPtr<VCompiledShaderPass>;

class VCompiledTechnique : public VRefCounter {
public:
  int GetShaderCount() const { return static_cast<int>(mPasses.size()); }
  VCompiledShaderPass* GetShader(int index) const { return mPasses[static_cast<size_t>(index)].get(); }
  void AddShader(VCompiledShaderPass* pass) { mPasses.emplace_back(pass); }

private:
  std::vector<VCompiledShaderPassPtr> mPasses;
};

class VCompiledEffect : public VRefCounter {
public:
  explicit VCompiledEffect(std::string name, VCompiledTechnique* technique)
      : mName(std::move(name)), mTechnique(technique) {}
  const std::string& GetName() const { return mName; }
  VCompiledTechnique* GetDefaultTechnique() const { return mTechnique.get(); }

private:
  std::string mName;
  VSmartPtr<VCompiledTechnique> mTechnique;
};

class VShaderEffectLib {
public:
  struct PassDesc {
    std::string name;
    std::vector<std::string> pixelConstants;
  };
  struct EffectDesc {
    std::string name;
    std::vector<PassDesc> passes;
  };
  VShaderEffectLib(std::string fileName, std::vector<EffectDesc> effects)
      : mFileName(std::move(fileName)), mEffects(std::move(effects)) {}
  const std::string& GetFilename() const { return mFileName; }
  const EffectDesc* FindEffect(const char* name) const;
  int GetEffectCount() const { return static_cast<int>(mEffects.size()); }

  // Parses library text; on failure returns null and names the line in error.
  static std::unique_ptr<VShaderEffectLib> Parse(const std::string& text, const std::string& fileName,
                                                 std::string& error);

private:
  std::string mFileName;
  std::vector<EffectDesc> mEffects;
};

// Which pass draws which surface of an entity: one draw call per pass of each surface's effect.
class VisShaderSet_cl : public VRefCounter {
public:
  struct DrawCall {
    int surfaceIndex;
    std::string surfaceName;
    VCompiledShaderPassPtr pass;
  };
  int GetDrawCallCount() const { return static_cast<int>(mCalls.size()); }
  const DrawCall& GetDrawCall(int index) const { return mCalls[static_cast<size_t>(index)]; }
  void AddDrawCall(int surfaceIndex, const std::string& surfaceName, VCompiledShaderPass* pass);
  // Redirects a draw call to another pass.
  void SetPass(int index, VCompiledShaderPass* pass) { mCalls[static_cast<size_t>(index)].pass = pass; }
  // A new set with the same draw calls and passes (the passes are shared, not copied).
  VisShaderSet_cl* Clone() const;

private:
  std::vector<DrawCall> mCalls;
};

class VisShaders_cl {
public:
  // Backslashes count as slashes and a leading one is dropped ("\Shaders\x.ShaderLib" is the data
  // file "Shaders/x.ShaderLib"). Loaded once and kept; null (and an error) when missing or malformed.
  VShaderEffectLib* LoadShaderLibrary(const char* fileName);
  // A fresh effect of the library with new passes; null (and a warning) for an unknown effect.
  VCompiledEffect* CreateEffect(const char* effectName, VShaderEffectLib* library);

  // The device lost its shaders / has them back: raises OnInvalidateShaders / OnRebuildShaders.
  void InvalidateShaders();
  void RebuildShaders();

  void PurgeAll() { mLibraries.clear(); }

private:
  std::map<std::string, std::unique_ptr<VShaderEffectLib>> mLibraries;
};

namespace Vision {
extern VisShaders_cl Shaders;
}
