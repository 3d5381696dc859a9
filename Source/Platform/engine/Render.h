#pragma once
// Rendering, headless: nothing reaches a screen, but a frame still runs its render hooks, the
// overlay pass records the textured quads drawn into it, textures load from the data files with
// their real size, and the main render context's camera turns screen points into rays.

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/Math.h"
#include "Platform/engine/SmartPtr.h"

#include <string>
#include <vector>

// The passes a frame renders, in this order; each raises Vision::Callbacks.OnRenderHook.
enum VisRenderHookPass : unsigned int { VRH_SCENE = 1, VRH_OVERLAY = 2 };

class VisRenderHookDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisRenderHookDataObject_cl(VCallback* sender, unsigned int entryConst)
      : IVisCallbackDataObject_cl(sender), m_iEntryConst(entryConst) {}
  unsigned int m_iEntryConst;
};

class VScaleformMovieInstance;

// A loaded texture, reference counted; the last Release frees it. A texture loaded from a movie
// file (".swf") holds that movie: its content is what the movie draws, and the movie's invokes are
// recorded like those of any movie.
class VTextureObject {
public:
  VTextureObject(std::string fileName, int width, int height)
      : mFileName(std::move(fileName)), mWidth(width), mHeight(height) {}
  void AddRef() { ++mRefs; }
  void Release() {
    if (--mRefs <= 0) delete this;
  }
  int GetRefCount() const { return mRefs; }
  int GetTextureWidth() const { return mWidth; }
  int GetTextureHeight() const { return mHeight; }
  const std::string& GetFilename() const { return mFileName; }

  // Null for an image texture.
  VScaleformMovieInstance* GetMovie() const { return mMovie; }
  // A paused movie is not advanced; an image texture ignores it.
  void SetPaused(bool paused) { mPaused = paused; }
  bool IsPaused() const { return mPaused; }

private:
  friend class VisTextureManager_cl;
  ~VTextureObject();
  std::string mFileName;
  int mWidth;
  int mHeight;
  int mRefs = 0;
  VScaleformMovieInstance* mMovie = nullptr;
  bool mPaused = false;
};

using VTextureObjectPtr = VSmartPtr<VTextureObject>;

class VisRenderableTexture_cl;
struct VisRenderableTextureConfig_t;

class VisTextureManager_cl {
public:
  // A new texture a render context can draw into; null for a size below 1. The caller holds it.
  VisRenderableTexture_cl* CreateRenderableTexture(const char* name, const VisRenderableTextureConfig_t& config,
                                                   int flags);
  // Reads the size of a TGA file among the data files; null (and a warning) when
  // it is missing or no TGA. A ".swf" file gives a texture holding that movie (512 x 128).
  // The caller holds the reference.
  VTextureObject* Load2DTexture(const char* fileName);
};

// What the overlay pass drew this frame.
struct VOverlayQuad {
  float x0, y0, x1, y1;  // screen pixels, top left and bottom right
  float u0, v0, u1, v1;  // texture coordinates
  std::string texture;   // file name, empty without a texture
};

class VisRenderer2D_cl {
public:
  // Only inside the overlay pass; false (nothing drawn) elsewhere.
  bool DrawTexturedQuad(float x0, float y0, float x1, float y1, VTextureObject* texture, float u0 = 0.0f,
                        float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f);
  const std::vector<VOverlayQuad>& GetLastFrameQuads() const { return mLastFrame; }

  // The engine's frame: the render passes with their hooks.
  void RenderFrame();

private:
  bool mInOverlay = false;
  std::vector<VOverlayQuad> mCurrent;
  std::vector<VOverlayQuad> mLastFrame;
};

// A perspective camera: position, the direction it looks in, its up direction and its field of
// view; it traces through the screen (the current video size).
class VisObject3D_cl;

class VisContextCamera_cl {
public:
  void Set(const hkvVec3& position, const hkvVec3& lookDirection, const hkvVec3& up, float fovY);
  const hkvVec3& GetPosition() const {
    follow();
    return mPosition;
  }
  const hkvVec3& GetDirection() const {
    follow();
    return mForward;
  }
  const hkvVec3& GetUp() const {
    follow();
    return mUp;
  }
  // From now on the camera sits on the object, moved by the offset in its space, and looks along
  // the object's x axis with its z axis up; null lets it stay where it is.
  void AttachToEntity(VisObject3D_cl* object, const hkvVec3& offset);
  VisObject3D_cl* GetParentEntity() const { return mParent; }
  // Horizontal and vertical field of view in degrees; a 0 follows the other through the aspect
  // ratio. Set() gives a vertical one. The render context that owns the camera projects with it.
  void SetFOV(float fovX, float fovY) {
    mFovX = fovX;
    mFovY = fovY;
  }
  void GetFOV(float& fovX, float& fovY) const {
    fovX = mFovX;
    fovY = mFovY;
  }
  // The tangents of half the horizontal and half the vertical angle of view on a picture of that size.
  void GetHalfExtents(float width, float height, float& halfWidth, float& halfHeight) const;
  // The unit direction from the camera through the screen point; false when the video has no size.
  bool GetTraceDirFromScreenPos(float x, float y, hkvVec3& direction) const;

private:
  void follow() const;
  mutable hkvVec3 mPosition{0.0f, 0.0f, 1000.0f};
  mutable hkvVec3 mForward{0.0f, 0.0f, -1.0f};
  mutable hkvVec3 mUp{0.0f, 1.0f, 0.0f};
  float mFovX = 90.0f;
  float mFovY = 0.0f;
  mutable VisObject3D_cl* mParent = nullptr;
  hkvVec3 mOffset;
};


namespace Vision {
extern VisTextureManager_cl TextureManager;
extern VisRenderer2D_cl Renderer2D;
}
