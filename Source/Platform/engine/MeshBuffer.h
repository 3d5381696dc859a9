#pragma once
// Mesh buffers, headless: vertex data that the caller locks and fills, and the scene object that
// places buffers in the scene. Nothing is drawn; the buffers keep what a renderer would read.

#include "Platform/engine/RefCounter.h"
#include "Platform/engine/SceneObjects.h"
#include "Platform/engine/SmartPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class VCompiledTechnique;

struct VisMBSimpleVertex_t {
  float pos[3];
  std::uint32_t color;  // 0xAARRGGBB
  float texcoord0[2];
};

enum VisMBPrimitiveType_e { MB_PRIMTYPE_TRILIST = 0, MB_PRIMTYPE_TRISTRIP = 1, MB_PRIMTYPE_LINELIST = 2 };

// Render-state flag bits a mesh buffer may carry.
constexpr unsigned int RENDERSTATEFLAG_WRITETOZBUFFER = 0x08;
constexpr unsigned int RENDERSTATEFLAG_USEFOG = 0x10;

struct VSimpleRenderState_t {
  int transparency = 0;  // 0 opaque, 1 additive, 2 alpha blended
  unsigned int flags = RENDERSTATEFLAG_WRITETOZBUFFER | RENDERSTATEFLAG_USEFOG;
};

class VisMeshBuffer_cl : public VRefCounter {
public:
  // Simple vertices only; indexCount 0 means none; primitiveCount -1 derives the count from the
  // vertices. Vertices start zeroed.
  VisMeshBuffer_cl(int vertexCount, VisMBPrimitiveType_e type, int indexCount, int primitiveCount, int usage,
                   bool doubleBuffered);

  // Null while already locked.
  VisMBSimpleVertex_t* LockVertices();
  void UnLockVertices() { mLocked = false; }
  bool IsLocked() const { return mLocked; }
  const std::vector<VisMBSimpleVertex_t>& GetVertices() const { return mVertices; }
  int GetVertexCount() const { return static_cast<int>(mVertices.size()); }
  VisMBPrimitiveType_e GetPrimitiveType() const { return mType; }
  int GetCurrentPrimitiveCount() const;
  int GetUsage() const { return mUsage; }
  bool IsDoubleBuffered() const { return mDoubleBuffered; }

  VSimpleRenderState_t& GetDefaultRenderState() { return mRenderState; }
  void SetBaseTexture(const char* fileName) { mBaseTexture = fileName ? fileName : ""; }
  const std::string& GetBaseTexture() const { return mBaseTexture; }

private:
  std::vector<VisMBSimpleVertex_t> mVertices;
  VisMBPrimitiveType_e mType;
  int mIndexCount;
  int mPrimitiveCount;
  int mUsage;
  bool mDoubleBuffered;
  bool mLocked = false;
  VSimpleRenderState_t mRenderState;
  std::string mBaseTexture;
};

using VisMeshBufferPtr = VSmartPtr<VisMeshBuffer_cl>;

// A scene object showing mesh buffers; counted: the last Release removes it from the scene.
class VisMeshBufferObject_cl : public VisObject3D_cl {
public:
  static VisMeshBufferObject_cl* Create(VisMeshBuffer_cl* buffer);
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  void AddRef() { ++mRefs; }
  void Release() {
    if (--mRefs == 0) Remove();
  }

  void AddMeshBuffer(VisMeshBuffer_cl* buffer) { mBuffers.emplace_back(buffer); }
  void RemoveAllMeshBuffers() { mBuffers.clear(); }
  int GetMeshBufferCount() const { return static_cast<int>(mBuffers.size()); }
  VisMeshBuffer_cl* GetMeshBuffer(int index) const { return mBuffers[static_cast<size_t>(index)].get(); }

  void SetUseEulerAngles(bool on) { mUseEuler = on; }
  bool GetUseEulerAngles() const { return mUseEuler; }
  void SetVisibleBitmask(unsigned int mask) { mVisibleBitmask = mask; }
  unsigned int GetVisibleBitmask() const { return mVisibleBitmask; }
  // The technique the buffers are drawn with; null draws them plain.
  void SetTechnique(VCompiledTechnique* technique);
  VCompiledTechnique* GetTechnique() const;

private:
  VisMeshBufferObject_cl() = default;
  VSmartPtr<VRefCounter> mTechnique;
  std::vector<VisMeshBufferPtr> mBuffers;
  bool mUseEuler = false;
  unsigned int mVisibleBitmask = 0xFFFFFFFFu;
  int mRefs = 0;
};

using VisMeshBufferObjectPtr = VSmartPtr<VisMeshBufferObject_cl>;
