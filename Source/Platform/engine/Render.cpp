/*
 * Headless textures, overlay recording and camera math. Load2DTexture tells movies from images by
 * the ".swf" suffix and reads an image's size from its TGA header. RenderFrame raises the render
 * hook once for each pass in turn, allows DrawTexturedQuad only during the overlay pass, and
 * publishes that frame's quads once all passes are done. The camera keeps forward and up square to
 * each other; when it is attached to an object, follow() refreshes them from that object, and the
 * getters and ray tracing call it first.
 */
#include "Platform/engine/Render.h"
#include "Platform/engine/MeshDrawing.h"
#include "Platform/engine/Sky.h"
#include "Platform/engine/SceneObjects.h"

#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"

#include <cmath>

namespace Vision {
VisTextureManager_cl TextureManager;
VisRenderer2D_cl Renderer2D;
}  // namespace Vision

// ---- textures ----

VTextureObject::~VTextureObject() {
  // Releases the reference Load2DTexture took on the movie.
  if (mMovie) mMovie->Release();
}

VTextureObject* VisTextureManager_cl::Load2DTexture(const char* fileName) {
  const std::string name = fileName ? fileName : "";
  // Case-sensitive suffix test; a name that is only ".swf" falls through to the image path.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".swf") == 0) {
    if (!Vision::File.Exists(fileName)) {
      hkvLog::Warning("Texture %s not found", fileName);
      return nullptr;
    }
    auto* texture = new VTextureObject(name, 512, 128);
    texture->mMovie = new VScaleformMovieInstance(name, 512, 128);
    texture->mMovie->AddRef();
    return texture;
  }
  IVFileInStream* in = fileName ? Vision::File.Open(fileName) : nullptr;
  if (!in) {
    hkvLog::Warning("Texture %s not found", fileName ? fileName : "(null)");
    return nullptr;
  }
  // Zero-filled, so a short read leaves image type 0 and is rejected below.
  unsigned char header[18] = {};
  size_t got = in->Read(header, sizeof header);
  in->Close();
  // Colour-mapped, true-colour and grey images, plain or run-length encoded.
  const unsigned char type = header[2];
  const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  // Little-endian 16-bit fields at bytes 12 and 14: bytes 0x00,0x02 give 512.
  const int width = header[12] | (header[13] << 8);
  const int height = header[14] | (header[15] << 8);
  if (got != sizeof header || !knownType || width == 0 || height == 0) {
    hkvLog::Warning("Texture %s is no TGA image", fileName);
    return nullptr;
  }
  // Returned with a reference count of zero; the first reference is the caller's.
  return new VTextureObject(fileName, width, height);
}

// ---- overlay drawing ----

bool VisRenderer2D_cl::DrawTexturedQuad(float x0, float y0, float x1, float y1, VTextureObject* texture, float u0,
                                        float v0, float u1, float v1) {
  if (!mInOverlay) return false;
  mCurrent.push_back({x0, y0, x1, y1, u0, v0, u1, v1, texture ? texture->GetFilename() : std::string()});
  return true;
}

void VisRenderer2D_cl::RenderFrame() {
  // Quads from the previous frame are dropped here; after the swap, GetLastFrameQuads shows only
  // complete frames.
  mCurrent.clear();
  Vision::MeshDrawing.beginFrame();
  // Set before each trigger so that mesh drawing knows which pass its hooks run in.
  Vision::MeshDrawing.mHookPass = VRH_SKY;
  VisRenderHookDataObject_cl sky(&Vision::Callbacks.OnRenderHook, VRH_SKY);
  Vision::Callbacks.OnRenderHook.TriggerCallbacks(&sky);
  Vision::MeshDrawing.mHookPass = VRH_SCENE;
  VisRenderHookDataObject_cl scene(&Vision::Callbacks.OnRenderHook, VRH_SCENE);
  Vision::Callbacks.OnRenderHook.TriggerCallbacks(&scene);
  mInOverlay = true;
  Vision::MeshDrawing.mHookPass = VRH_OVERLAY;
  VisRenderHookDataObject_cl overlay(&Vision::Callbacks.OnRenderHook, VRH_OVERLAY);
  Vision::Callbacks.OnRenderHook.TriggerCallbacks(&overlay);
  mInOverlay = false;
  Vision::MeshDrawing.mHookPass = 0;
  mLastFrame.swap(mCurrent);
  Vision::MeshDrawing.endFrame();
}

// ---- camera ----

namespace {
hkvVec3 cross(const hkvVec3& a, const hkvVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
hkvVec3 normalised(const hkvVec3& v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back unchanged rather than being divided by zero.
  return length > 0.0f ? hkvVec3(v.x / length, v.y / length, v.z / length) : v;
}
}  // namespace

void VisContextCamera_cl::Set(const hkvVec3& position, const hkvVec3& lookDirection, const hkvVec3& up, float fovY) {
  mParent = nullptr;
  mPosition = position;
  mForward = normalised(lookDirection);
  // Keeps the up direction square to the view.
  hkvVec3 right = normalised(cross(mForward, up));
  // Rebuilt from right and forward, so up ends up perpendicular to forward even when the given up
  // was not.
  mUp = cross(right, mForward);
  // Zero makes the horizontal angle follow the vertical one through the aspect ratio.
  mFovX = 0.0f;
  mFovY = fovY;
}

// With fovY 90 and fovX 0 on 800x600, halfHeight = tan 45 = 1 and halfWidth = 800/600 ≈ 1.33; with
// the defaults (fovX 90, fovY 0) the results are 1 and 0.75.
void VisContextCamera_cl::GetHalfExtents(float width, float height, float& halfWidth, float& halfHeight) const {
  constexpr float HalfDegree = 0.5f * 3.14159265f / 180.0f;
  halfWidth = std::tan(mFovX * HalfDegree);
  halfHeight = halfWidth * height / width;
  if (mFovY > 0.0f) {
    halfHeight = std::tan(mFovY * HalfDegree);
    if (mFovX <= 0.0f) halfWidth = halfHeight * width / height;
  }
}

bool VisContextCamera_cl::GetTraceDirFromScreenPos(float x, float y, hkvVec3& direction) const {
  const float width = static_cast<float>(Vision::Video.GetXRes());
  const float height = static_cast<float>(Vision::Video.GetYRes());
  if (width <= 0.0f || height <= 0.0f) return false;
  // Refreshes the placement from the attached object before it is used.
  follow();
  // The same view as the context's projection, or a click lands off what is drawn.
  float halfWidth = 0.0f, halfHeight = 0.0f;
  GetHalfExtents(width, height, halfWidth, halfHeight);
  // Screen y grows downwards.
  const float sx = (2.0f * x / width - 1.0f) * halfWidth;
  const float sy = (1.0f - 2.0f * y / height) * halfHeight;
  const hkvVec3 right = cross(mForward, mUp);
  direction = normalised({mForward.x + right.x * sx + mUp.x * sy, mForward.y + right.y * sx + mUp.y * sy,
                          mForward.z + right.z * sx + mUp.z * sy});
  return true;
}

void VisContextCamera_cl::AttachToEntity(VisObject3D_cl* object, const hkvVec3& offset) {
  // A null object only stops following; the last position and direction stay.
  mParent = object;
  mOffset = offset;
}

void VisContextCamera_cl::follow() const {
  if (!mParent) return;
  // The object went with its scene: the camera stays where it was last.
  if (!Vision::Game.Contains(mParent)) {
    mParent = nullptr;
    return;
  }
  const hkvMat3 rotation = mParent->GetRotationMatrix();
  const hkvVec3 base = mParent->GetPosition();
  const hkvVec3 moved = rotation * mOffset;
  mPosition = {base.x + moved.x, base.y + moved.y, base.z + moved.z};
  // The object's x axis becomes the view direction and its z axis the up direction.
  mForward = rotation * hkvVec3(1.0f, 0.0f, 0.0f);
  mUp = rotation * hkvVec3(0.0f, 0.0f, 1.0f);
}
