#pragma once
// Models, headless: readable model files with their surfaces (base and lightmap texture and the
// shader effect that draws them), bones and animation sequences with named events; texture sets
// that replace the textures of an entity's surfaces; objects that hang on a bone of an entity;
// and bitmaps whose pixels are read from TGA files.
//
// Model file (a readable text among the data files):
//   # comment lines and blank lines are skipped
//   vmodel 1                         (first line that is neither)
//   library <shader library>         (for the surfaces below it)
//   surface [name=<text>] [base=<texture>] [lightmap=<texture>] [effect=<effect of the library>]
//   bone <name> [parent=<bone>]
//   sequence <name> length=<seconds>
//   event <sequence> time=<seconds> name=<event name>
// A model file that does not start with "vmodel 1" is a plain model: it has no surfaces, bones or
// sequences.

#include "Platform/engine/RefCounter.h"
#include "Platform/engine/SceneObjects.h"
#include "Platform/engine/SmartPtr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class VTextureObject;
class VisShaderSet_cl;

struct VisSurface_cl {
  std::string name;
  std::string baseTexture;
  std::string lightmapTexture;
  std::string shaderLibrary;
  std::string effect;
  const char* GetName() const { return name.c_str(); }
};

class VDynamicMesh {
public:
  struct BoneDesc {
    std::string name;
    int parent;  // -1 for a root bone
  };
  struct SequenceDesc {
    std::string name;
    float length;
    std::vector<std::pair<float, std::string>> events;  // (time, name)
  };

  const std::string& GetFilename() const { return mFileName; }
  int GetSurfaceCount() const { return static_cast<int>(mSurfaces.size()); }
  const VisSurface_cl& GetSurface(int index) const { return mSurfaces[static_cast<size_t>(index)]; }
  // -1 when no surface has the name.
  int GetSurfaceIndexByName(const char* name) const;
  int GetBoneCount() const { return static_cast<int>(mBones.size()); }
  const BoneDesc& GetBone(int index) const { return mBones[static_cast<size_t>(index)]; }
  // -1 when the model has no bone of that name.
  int GetBoneIndex(const char* name) const;
  int GetSequenceCount() const { return static_cast<int>(mSequences.size()); }
  const SequenceDesc& GetSequence(int index) const { return mSequences[static_cast<size_t>(index)]; }

  // The draw calls of the model: one for every pass of each surface's effect, surfaces in order.
  // A surface without effect, or whose library or effect is missing, draws nothing.
  VisShaderSet_cl* CreateDefaultShaderSet() const;

  // Parses model text; on failure returns null and names the line in error. A text that is no
  // readable model gives null with an empty error.
  static std::unique_ptr<VDynamicMesh> Parse(const std::string& text, const std::string& fileName, std::string& error);

private:
  std::string mFileName;
  std::vector<VisSurface_cl> mSurfaces;
  std::vector<BoneDesc> mBones;
  std::vector<SequenceDesc> mSequences;
};

class VisModelManager_cl {
public:
  static VisModelManager_cl& GlobalManager();
  // The readable model of a data file, loaded once; null (silently) for a missing or plain model
  // file, null with an error for a malformed readable one.
  VDynamicMesh* FindModel(const char* fileName);
  void PurgeAll() {
    mModels.clear();
    ++mGeneration;
    VSceneChanges::DrawingChanged();
  }
  // Changes when the models loaded so far are let go: an answer of FindModel holds until then.
  unsigned GetGeneration() const { return mGeneration; }

private:
  std::map<std::string, std::unique_ptr<VDynamicMesh>, std::less<>> mModels;
  unsigned mGeneration = 1;
};

// Textures that replace those of an entity's surfaces (texture 0 the base, 1 the lightmap).
class VisSurfaceTextureSet_cl : public VRefCounter {
public:
  explicit VisSurfaceTextureSet_cl(int surfaceCount);
  ~VisSurfaceTextureSet_cl() override;
  int GetSurfaceCount() const { return static_cast<int>(mTextures.size()) / SlotsPerSurface; }
  // False for a surface or slot out of range. The set holds a reference to the texture.
  bool SetTexture(int surface, int slot, VTextureObject* texture);
  VTextureObject* GetTexture(int surface, int slot) const;
  static constexpr int SlotsPerSurface = 2;

private:
  std::vector<VTextureObject*> mTextures;
};

// A scene object that follows one bone of an entity.
class VSkeletalBoneProxyObject : public VisObject3D_cl {
public:
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }
  // Attaches to the entity at the bone; false (nothing changes) for a null entity or a bone its
  // model does not have.
  bool AttachToEntityBone(VisBaseEntity_cl* entity, const char* boneName);
  const char* GetBoneName() const { return mBone.c_str(); }
  VisBaseEntity_cl* GetBoneEntity() const { return mEntity; }

private:
  VisBaseEntity_cl* mEntity = nullptr;
  std::string mBone;
};

// The pixels of an image, 32-bit 0xAARRGGBB, first row at the top.
class VisBitmap_cl : public VRefCounter {
public:
  // True-colour (24 or 32 bit) and grey TGA images, plain or run-length encoded; null (and a
  // warning) for a missing or unreadable file.
  static VisBitmap_cl* LoadBitmapFromFile(const char* fileName);
  // Larger images are refused from their header, before anything is allocated.
  static constexpr std::size_t MaxPixels = 4096u * 4096u;
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // The pixel at (x, y), clamped into the image.
  const std::uint32_t* GetDataPtr(int x, int y) const;
  const std::string& GetFilename() const { return mFileName; }

private:
  VisBitmap_cl(std::string fileName, int width, int height, std::vector<std::uint32_t> pixels)
      : mFileName(std::move(fileName)), mWidth(width), mHeight(height), mPixels(std::move(pixels)) {}
  std::string mFileName;
  int mWidth;
  int mHeight;
  std::vector<std::uint32_t> mPixels;
};
