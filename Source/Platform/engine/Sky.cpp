/*
 * Loads cube face textures into sky layers, keeps a new sky at one layer or more, and defines the
 * world that holds the active sky.
 */
#include "Platform/engine/Sky.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"

namespace Vision {
VisWorld_cl World;
}

void VSkyLayer::SetCubeMapTextureFiles(const char* right, const char* left, const char* front, const char* back,
                                       const char* top, const char* bottom) {
  const char* files[FaceCount] = {right, left, front, back, top, bottom};
  // A null file name empties its face, and each face drops the texture it held before.
  for (int i = 0; i < FaceCount; ++i) mFaces[i] = files[i] ? Vision::TextureManager.Load2DTexture(files[i]) : nullptr;
}

VTextureObject* VSkyLayer::GetCubeMapFace(int face) const {
  return face >= 0 && face < FaceCount ? mFaces[face].get() : nullptr;
}

// A count of zero or less still makes one layer.
VSky::VSky(int layerCount) : mLayers(static_cast<std::size_t>(layerCount < 1 ? 1 : layerCount)) {}

VSkyLayer* VSky::GetLayer(int index) {
  return index >= 0 && index < GetLayerCount() ? &mLayers[static_cast<std::size_t>(index)] : nullptr;
}
