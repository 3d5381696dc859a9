#pragma once
// The sky, headless: a counted sky object with layers (a tint colour, a mapping and six cube
// textures each) and the world's active sky. Nothing is drawn; the frame's sky pass (hook 0x40)
// runs before the scene pass, and the sky keeps what the game set.

#include "Platform/engine/Math.h"
#include "Platform/engine/RefCounter.h"
#include "Platform/engine/Render.h"
#include "Platform/engine/SmartPtr.h"

#include <string>
#include <vector>

// The frame's sky pass: raised before the scene pass (Render.h's passes).
constexpr unsigned int VRH_SKY = 0x40;

// How a layer's textures wrap around the camera.
enum VIS_SKY_MAPPINGTYPE { VIS_SKYMAPPING_SPHERICAL = 0, VIS_SKYMAPPING_CUBEMAP = 1, VIS_SKYMAPPING_CYLINDRICAL = 2 };

struct hkvVec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  constexpr hkvVec4() = default;
  constexpr hkvVec4(float xIn, float yIn, float zIn, float wIn) : x(xIn), y(yIn), z(zIn), w(wIn) {}
};

class VSkyLayer {
public:
  static constexpr int FaceCount = 6;  // right, left, front, back, top, bottom
  void SetColor(const hkvVec4& colour) { mColour = colour; }
  const hkvVec4& GetColor() const { return mColour; }
  void SetMapping(VIS_SKY_MAPPINGTYPE mapping) { mMapping = mapping; }
  VIS_SKY_MAPPINGTYPE GetMapping() const { return mMapping; }
  // The six cube faces in the order right, left, front, back, top, bottom. A file that cannot be
  // loaded leaves its face empty (and warns); the others are kept.
  void SetCubeMapTextureFiles(const char* right, const char* left, const char* front, const char* back,
                              const char* top, const char* bottom);
  // Null for an empty face or an index out of range.
  VTextureObject* GetCubeMapFace(int face) const;

private:
  hkvVec4 mColour{1.0f, 1.0f, 1.0f, 1.0f};
  VIS_SKY_MAPPINGTYPE mMapping = VIS_SKYMAPPING_SPHERICAL;
  VTextureObjectPtr mFaces[FaceCount];
};

class VSky : public VRefCounter {
public:
  // At least one layer.
  explicit VSky(int layerCount);
  int GetLayerCount() const { return static_cast<int>(mLayers.size()); }
  // Null for an index out of range.
  VSkyLayer* GetLayer(int index);
  // The engine's per-sky switches (for example depth writes); off at creation.
  void SetSetting(unsigned int bit, bool on) { mSettings = on ? (mSettings | bit) : (mSettings & ~bit); }
  unsigned int GetSettings() const { return mSettings; }

private:
  std::vector<VSkyLayer> mLayers;
  unsigned int mSettings = 0;
};

using VSkyPtr = VSmartPtr<VSky>;

// The sky setting the game switches on: the sky is drawn behind everything (no depth writes).
constexpr unsigned int VIS_SKY_NO_DEPTH_WRITE = 0x1;

class VisWorld_cl {
public:
  // The world holds a reference to the active sky; null removes it.
  void SetActiveSky(VSky* sky) {
    mSky = sky;
    ++mSetCount;
  }
  VSky* GetActiveSky() const { return mSky.get(); }
  // How often the active sky was set (the same sky again counts too).
  int GetActiveSkySetCount() const { return mSetCount; }

private:
  VSkyPtr mSky;
  int mSetCount = 0;
};

namespace Vision {
extern VisWorld_cl World;
}
