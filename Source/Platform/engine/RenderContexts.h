#pragma once
// Off-screen rendering, headless: render contexts that draw into renderable textures through a
// render loop once a frame, the helper calls a loop makes, and the model-preview component that
// owns such a context with its own camera. Nothing is rasterised: a target records what was
// cleared and drawn into it during its last frame, so pictures can be checked by what they show.

#include "Platform/engine/Math.h"
#include "Platform/engine/MeshDrawing.h"
#include "Platform/engine/RefCounter.h"
#include "Platform/engine/SceneObjects.h"
#include "Platform/engine/SmartPtr.h"

#include <string>
#include <vector>

class VisRenderContext_cl;

struct VisRenderableTextureConfig_t {
  int m_iWidth = 0;
  int m_iHeight = 0;
};

// A texture a render context draws into. Its content is what the last frame rendered into it.
class VisRenderableTexture_cl : public VRefCounter {
public:
  VisRenderableTexture_cl(std::string name, const VisRenderableTextureConfig_t& config)
      : mName(std::move(name)), mConfig(config) {}
  const std::string& GetName() const { return mName; }
  const VisRenderableTextureConfig_t& GetConfig() const { return mConfig; }
  int GetTextureWidth() const { return mConfig.m_iWidth; }
  int GetTextureHeight() const { return mConfig.m_iHeight; }

  // Frames that rendered into it, clears it took and the entities drawn since its last clear.
  int GetRenderCount() const { return mRenderCount; }
  int GetClearCount() const { return mClearCount; }
  unsigned int GetClearColour() const { return mClearColour; }
  const std::vector<const VisBaseEntity_cl*>& GetDrawnEntities() const { return mDrawn; }

private:
  friend class VisRenderLoopHelper_cl;
  friend class VisRenderContext_cl;
  friend class VisRenderer_cl;
  // What a frame writes first, beside the reference count: one cache line for a portrait's frame.
  int mRenderCount = 0;
  int mClearCount = 0;
  unsigned int mClearColour = 0;
  // Set from one engine-wide count by every clear and draw, so no two records of any targets share
  // a value: a loop that finds the value it left knows the drawn list is the one it made.
  unsigned long mRecordSerial = 0;
  std::vector<const VisBaseEntity_cl*> mDrawn;
  std::string mName;
  VisRenderableTextureConfig_t mConfig;
};
using VisRenderableTexturePtr = VSmartPtr<VisRenderableTexture_cl>;

// Run by its render context once a frame, with the context's target current.
class IVisRenderLoop_cl : public VRefCounter {
public:
  virtual void OnRenderLoop(void* userData) = 0;
};
using IVisRenderLoopPtr = VSmartPtr<IVisRenderLoop_cl>;

// A list of entities to draw; grows by its growth step when full.
class VisEntityCollection_cl {
public:
  VisEntityCollection_cl(int capacity, int growth) : mGrowth(growth < 1 ? 1 : growth) { mEntries.reserve(capacity); }
  void Clear() { mEntries.clear(); }
  void AppendEntry(VisBaseEntity_cl* entity) {
    if (mEntries.size() == mEntries.capacity()) mEntries.reserve(mEntries.capacity() + mGrowth);
    mEntries.push_back(entity);
  }
  int GetNumEntries() const { return static_cast<int>(mEntries.size()); }
  VisBaseEntity_cl* GetEntry(int index) const { return mEntries[static_cast<std::size_t>(index)]; }
  int GetCapacity() const { return static_cast<int>(mEntries.capacity()); }

private:
  std::vector<VisBaseEntity_cl*> mEntries;
  int mGrowth;
};

// One entity's draw as RenderEntityWithSurfaceShaderList takes it.
struct VisEntityDraw {
  const VisBaseEntity_cl* entity;
  int count;
  const void* list;
};

// The record a loop's ClearAndRenderEntities left in a target; empty before the first.
struct VisDrawRecordStamp {
  const VisRenderableTexture_cl* target = nullptr;
  unsigned long serial = 0;
};

// Clear flags of ClearScreen.
constexpr unsigned int VIS_CLEAR_COLOR = 1, VIS_CLEAR_DEPTH = 2, VIS_CLEAR_STENCIL = 4;

// What a render loop may do to the target of the context being rendered.
class VisRenderLoopHelper_cl {
public:
  // Outside a render loop nothing happens.
  void ClearScreen(unsigned int flags, unsigned int colour, float depth, unsigned int stencil, int last);
  // Readies the collection's entities (animation and light state); nothing to do headless.
  void PrepareEntitiesForRendering(const VisEntityCollection_cl& /*collection*/) {}
  // Draws the entity with the given number of shader assignments into the current target.
  void RenderEntityWithSurfaceShaderList(const VisBaseEntity_cl* entity, int count, const void* list);
  // ClearScreen, then RenderEntityWithSurfaceShaderList for each draw in order. Given the stamp of
  // the caller's last call with the very same draws, a colour clear of a target nothing touched
  // since finds that target's drawn list already as these draws make it, and only counts the clear.
  // A caller whose draws changed empties its stamp.
  void ClearAndRenderEntities(unsigned int flags, unsigned int colour, const VisEntityDraw* draws, int count,
                              VisDrawRecordStamp& stamp);

  // Mesh buffers drawn from a render hook (MeshDrawing.h); every RenderMeshes between begin and
  // end is recorded with the matrix, streams, texture, viewport and depth range current then.
  void BeginMeshRendering();
  void ResetMeshStreams();
  void AddMeshStreams(const VisMeshBuffer_cl* buffer, unsigned int streamMask);
  void SetMeshTransformationMatrix(const hkvMat4& matrix);
  void BindMeshTexture(VTextureObject* texture, int stage);
  // Outside begin and end nothing is drawn.
  void RenderMeshes(const VCompiledShaderPass* pass, VisMBPrimitiveType_e type, int firstPrimitive,
                    int primitiveCount, int vertexCount);
  void EndMeshRendering();

  // The context whose loop is running, null outside.
  VisRenderContext_cl* GetCurrentContext() const { return mCurrent; }

private:
  friend class VisRenderer_cl;
  void clear(VisRenderableTexture_cl& target, unsigned int flags, unsigned int colour);
  VisRenderContext_cl* mCurrent = nullptr;
};

namespace Vision {
extern VisRenderLoopHelper_cl RenderLoopHelper;
}

// The engine's model preview: an off-screen render context of its own with a camera object,
// a renderable texture as its target, and the entity it shows.
class VModelPreviewComponent : public IVObjectComponent {
public:
  VModelPreviewComponent(const char* name, int flags);
  ~VModelPreviewComponent() override;
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  // Makes the context and its width x height target; false for sizes below 1 or a second call.
  bool InitComponent(int width, int height, float fov, int flags);
  // What the preview shows changes with it (VSceneChanges::Drawing).
  void SetPreviewEntity(VisBaseEntity_cl* entity) {
    mEntity = entity;
    VSceneChanges::DrawingChanged();
  }
  VisBaseEntity_cl* GetPreviewEntity() const { return mEntity; }
  // Near and far planes that hold the preview entity's extent.
  void SetClipPlaneFromExtent();
  // The camera keeps the model in frame.
  void SetFitModel() { mFitModel = true; }
  bool IsFitModel() const { return mFitModel; }
  VisRenderableTexture_cl* GetRenderableTexture() const { return mTexture.get(); }
  VisRenderContext_cl* GetRenderContext() const { return mContext; }
  // The camera object of the context; positioned by the caller.
  VisObject3D_cl* GetCameraObject() { return &mCamera; }
  const std::string& GetName() const { return mName; }

private:
  std::string mName;
  VisRenderContext_cl* mContext = nullptr;
  VisRenderableTexturePtr mTexture;
  VisBaseEntity_cl* mEntity = nullptr;
  VisObject3D_cl mCamera;
  bool mFitModel = false;
};
