/*
 * Loads engine data: a text model format with surfaces, bones, animation sequences and their
 * events; a process-wide cache of models by file name; per-surface texture slots that hold
 * references; proxies attached to an entity's bone; and raw or run-length TGA images decoded to
 * 0xAARRGGBB pixels, top row first. Parsing stops at the first bad line, and the cache remembers
 * failed loads as null.
 */
#include "Platform/engine/Models.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/Render.h"
#include "Platform/engine/Shaders.h"
#include "Platform/engine/TextFormat.h"
#include "Platform/engine/Vision.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

bool parseFloat(const std::string& text, float& out) { return VTextFormat::ParseFloat(text, out); }

// name=value words into a map; false (with the word) for a word without '=' or value.
bool readValues(const std::vector<std::string>& words, size_t from, std::map<std::string, std::string>& values,
                std::string& bad) {
  for (size_t i = from; i < words.size(); ++i) {
    size_t eq = words[i].find('=');
    // A word beginning with '=' passes with an empty name; a name given twice keeps its last
    // value.
    if (eq == std::string::npos || eq + 1 == words[i].size()) {
      bad = words[i];
      return false;
    }
    values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
  }
  return true;
}

}  // namespace

// ---- models ----

int VDynamicMesh::GetSurfaceIndexByName(const char* name) const {
  // A null name and an unknown name both give -1; among duplicate names the first wins.
  for (size_t i = 0; name && i < mSurfaces.size(); ++i)
    if (mSurfaces[i].name == name) return static_cast<int>(i);
  return -1;
}

int VDynamicMesh::GetBoneIndex(const char* name) const {
  for (size_t i = 0; name && i < mBones.size(); ++i)
    if (mBones[i].name == name) return static_cast<int>(i);
  return -1;
}

// A surface gets no draw calls when it names no effect or its library or effect fails to load;
// otherwise each shader of the effect's default technique becomes one draw call for that surface's
// index.
VisShaderSet_cl* VDynamicMesh::CreateDefaultShaderSet() const {
  auto* set = new VisShaderSet_cl();
  for (size_t i = 0; i < mSurfaces.size(); ++i) {
    const VisSurface_cl& s = mSurfaces[i];
    if (s.effect.empty()) continue;
    VShaderEffectLib* library = Vision::Shaders.LoadShaderLibrary(s.shaderLibrary.c_str());
    VSmartPtr<VCompiledEffect> effect(library ? Vision::Shaders.CreateEffect(s.effect.c_str(), library) : nullptr);
    if (!effect) continue;
    VCompiledTechnique* technique = effect->GetDefaultTechnique();
    for (int p = 0; p < technique->GetShaderCount(); ++p)
      set->AddDrawCall(static_cast<int>(i), s.name, technique->GetShader(p));
  }
  return set;
}

namespace {
// Each bone line looks its parent up among the earlier bones, each event line its sequence: a
// file of millions would take hours. Shipped models have a few dozen.
constexpr std::size_t MaxBones = 1024;
constexpr std::size_t MaxSequences = 1024;
}  // namespace

std::unique_ptr<VDynamicMesh> VDynamicMesh::Parse(const std::string& text, const std::string& fileName,
                                                  std::string& error) {
  error.clear();
  std::vector<VTextLine> lines;
  std::string headerError;
  // A null result with an empty error means the text is not in this format, as opposed to a failed
  // parse.
  if (!VTextFormat::Read(text, fileName, "vmodel", lines, headerError)) return nullptr;  // a plain model
  auto mesh = std::make_unique<VDynamicMesh>();
  mesh->mFileName = fileName;
  // A library line applies to the surface lines after it, until the next library line.
  std::string library;
  for (const VTextLine& line : lines) {
    auto fail = [&](const std::string& why) {
      error = VTextFormat::Where(fileName, line.number) + why;
      return nullptr;
    };
    std::map<std::string, std::string> v;
    std::string bad;
    if (line.keyword == "library") {
      if (line.words.size() != 1) return fail("a library line needs one file");
      library = line.words[0];
    } else if (line.keyword == "surface") {
      if (!readValues(line.words, 0, v, bad)) return fail("expected name=value, found \"" + bad + "\"");
      // Keys left out become empty strings through operator[].
      VisSurface_cl s{v["name"], v["base"], v["lightmap"], library, v["effect"]};
      if (!s.effect.empty() && library.empty()) return fail("a surface with an effect needs a library line above it");
      mesh->mSurfaces.push_back(std::move(s));
    } else if (line.keyword == "bone") {
      // The first word is the bone's name; the name=value pairs start from the second.
      if (line.words.empty() || !readValues(line.words, 1, v, bad)) return fail("expected bone <name> [parent=<bone>]");
      if (mesh->mBones.size() >= MaxBones) return fail("more than " + std::to_string(MaxBones) + " bones");
      int parent = -1;
      // A parent must appear on an earlier line, and the bone is added only after the lookup, so
      // no bone can be its own ancestor.
      if (v.count("parent") && (parent = mesh->GetBoneIndex(v["parent"].c_str())) < 0)
        return fail("unknown parent bone \"" + v["parent"] + "\"");
      mesh->mBones.push_back({line.words[0], parent});
    } else if (line.keyword == "sequence") {
      float length = 0.0f;
      if (line.words.empty() || !readValues(line.words, 1, v, bad) || !parseFloat(v["length"], length))
        return fail("expected sequence <name> length=<seconds>");
      if (mesh->mSequences.size() >= MaxSequences) return fail("more than " + std::to_string(MaxSequences) + " sequences");
      mesh->mSequences.push_back({line.words[0], length, {}});
    } else if (line.keyword == "event") {
      float time = 0.0f;
      // The event goes to the first sequence of that name declared above it; sequences later in
      // the file are not yet in the list.
      if (line.words.empty() || !readValues(line.words, 1, v, bad) || !parseFloat(v["time"], time) || v["name"].empty())
        return fail("expected event <sequence> time=<seconds> name=<event>");
      auto it = std::find_if(mesh->mSequences.begin(), mesh->mSequences.end(),
                             [&](const SequenceDesc& d) { return d.name == line.words[0]; });
      if (it == mesh->mSequences.end()) return fail("unknown sequence \"" + line.words[0] + "\"");
      it->events.emplace_back(time, v["name"]);
    } else {
      // Any unknown keyword rejects the whole file; no partly filled model is returned.
      return fail("unknown line \"" + line.keyword + "\"");
    }
  }
  return mesh;
}

VisModelManager_cl& VisModelManager_cl::GlobalManager() {
  // Created on first use and shared by every caller.
  static VisModelManager_cl manager;
  return manager;
}

VDynamicMesh* VisModelManager_cl::FindModel(const char* fileName) {
  // Null and empty names return null without touching the cache.
  if (!fileName || !*fileName) return nullptr;
  auto it = mModels.find(std::string_view(fileName));
  if (it != mModels.end()) return it->second.get();
  std::string text, error;
  std::unique_ptr<VDynamicMesh> mesh;
  if (VTextFormat::ReadDataFile(fileName, text)) {
    mesh = VDynamicMesh::Parse(text, fileName, error);
    // A file that cannot be read, or a text not in the model format, is not logged here.
    if (!error.empty()) hkvLog::Error("Model %s could not be loaded: %s", fileName, error.c_str());
  }
  VDynamicMesh* loaded = mesh.get();
  // The result is cached even when null, so a file that failed is read and reported only once.
  mModels[fileName] = std::move(mesh);
  return loaded;
}

// ---- texture sets ----

VisSurfaceTextureSet_cl::VisSurfaceTextureSet_cl(int surfaceCount)
    : mTextures(static_cast<size_t>(std::max(surfaceCount, 0) * SlotsPerSurface), nullptr) {}

VisSurfaceTextureSet_cl::~VisSurfaceTextureSet_cl() {
  // Releases the reference each filled slot took in SetTexture.
  for (VTextureObject* t : mTextures)
    if (t) t->Release();
}

bool VisSurfaceTextureSet_cl::SetTexture(int surface, int slot, VTextureObject* texture) {
  if (surface < 0 || surface >= GetSurfaceCount() || slot < 0 || slot >= SlotsPerSurface) return false;
  VTextureObject*& entry = mTextures[static_cast<size_t>(surface * SlotsPerSurface + slot)];
  // AddRef comes before Release, so setting the texture a slot already holds cannot drop its last
  // reference midway.
  if (texture) texture->AddRef();
  if (entry) entry->Release();
  entry = texture;
  return true;
}

VTextureObject* VisSurfaceTextureSet_cl::GetTexture(int surface, int slot) const {
  if (surface < 0 || slot < 0 || slot >= SlotsPerSurface) return nullptr;
  size_t index = static_cast<size_t>(surface * SlotsPerSurface + slot);
  // A surface past the end gives an index past the vector and so null.
  return index < mTextures.size() ? mTextures[index] : nullptr;
}

// ---- bone proxies ----

const VType* VSkeletalBoneProxyObject::GetClassTypeId() {
  static VType type{&Vision::GetEngineModule(), "VSkeletalBoneProxyObject", "VisObject3D_cl"};
  return &type;
}

bool VSkeletalBoneProxyObject::AttachToEntityBone(VisBaseEntity_cl* entity, const char* boneName) {
  VDynamicMesh* mesh = entity ? entity->GetMesh() : nullptr;
  // Warns and fails without an entity, without a mesh, or when the mesh has no bone of that name.
  if (!mesh || mesh->GetBoneIndex(boneName) < 0) {
    hkvLog::Warning("Bone %s not found on %s", boneName ? boneName : "(null)",
                    entity ? entity->GetModelFile() : "(no entity)");
    return false;
  }
  // When attaching fails, nothing is logged and the previous entity and bone stay set.
  if (!AttachToParent(entity)) return false;
  ResetLocalTransformation();
  mEntity = entity;
  mBone = boneName;
  return true;
}

// ---- bitmaps ----

VisBitmap_cl* VisBitmap_cl::LoadBitmapFromFile(const char* fileName) {
  std::string data;
  // A file shorter than the 18-byte header is reported as not found.
  if (!fileName || !VTextFormat::ReadDataFile(fileName, data) || data.size() < 18) {
    hkvLog::Warning("Bitmap %s not found", fileName ? fileName : "(null)");
    return nullptr;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // TGA header fields: ID length, colour map type, image type, 16-bit little-endian width and
  // height, bits per pixel, and descriptor bit 0x20 for a top-left origin.
  const int idLength = bytes[0];
  const int colourMap = bytes[1];
  const int type = bytes[2];
  const int width = bytes[12] | (bytes[13] << 8);
  const int height = bytes[14] | (bytes[15] << 8);
  const int bits = bytes[16];
  const bool topFirst = (bytes[17] & 0x20) != 0;
  // Types 2 and 3 are raw true colour and grey; 10 and 11 are their run-length versions.
  const bool grey = type == 3 || type == 11;
  const bool rle = type == 10 || type == 11;
  const int pixelBytes = bits / 8;
  // Only images without a colour map are taken: grey at 8 bits, colour at 24 or 32.
  const bool ok = colourMap == 0 && (type == 2 || type == 3 || type == 10 || type == 11) && width > 0 && height > 0 &&
                  ((grey && bits == 8) || (!grey && (bits == 24 || bits == 32)));
  if (!ok) {
    hkvLog::Warning("Bitmap %s is no true-colour or grey TGA image", fileName);
    return nullptr;
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The header's size is the file's claim: no memory is reserved for more than an image may hold.
  if (count > MaxPixels) {
    hkvLog::Warning("Bitmap %s claims %d x %d pixels, more than the %zu an image may hold", fileName, width, height,
                    MaxPixels);
    return nullptr;
  }
  std::vector<std::uint32_t> stream;
  stream.reserve(count);
  // Pixel data begins after the header and the image ID field.
  size_t at = 18 + static_cast<size_t>(idLength);
  auto readPixel = [&](std::uint32_t& out) {
    if (at + static_cast<size_t>(pixelBytes) > data.size()) return false;
    const unsigned char* p = bytes + at;
    at += static_cast<size_t>(pixelBytes);
    // Grey bytes are copied into red, green and blue with full alpha; colour is stored blue first,
    // so bytes 10 20 30 give 0xFF302010, and a 32-bit image's fourth byte is its alpha.
    if (grey)
      out = 0xFF000000u | (p[0] << 16) | (p[0] << 8) | p[0];
    else
      out =
          (pixelBytes == 4 ? static_cast<std::uint32_t>(p[3]) << 24 : 0xFF000000u) | (p[2] << 16) | (p[1] << 8) | p[0];
    return true;
  };
  while (stream.size() < count) {
    std::uint32_t pixel = 0;
    if (!rle) {
      if (!readPixel(pixel)) break;
      stream.push_back(pixel);
      continue;
    }
    if (at >= data.size()) break;
    const unsigned char header = bytes[at++];
    // A packet header's low seven bits give a run of 1 to 128 pixels, cut to what the image still
    // needs so that extra data is ignored; 0x83 means four pixels.
    const size_t run = std::min<size_t>((header & 0x7F) + 1, count - stream.size());
    // With the high bit set, one pixel is repeated over the run; with it clear, that many pixels
    // are read one by one.
    if (header & 0x80) {
      if (!readPixel(pixel)) break;
      stream.insert(stream.end(), run, pixel);
    } else {
      for (size_t i = 0; i < run && readPixel(pixel); ++i) stream.push_back(pixel);
    }
  }
  // Data that runs out before every pixel is filled rejects the whole image.
  if (stream.size() < count) {
    hkvLog::Warning("Bitmap %s is cut short", fileName);
    return nullptr;
  }
  std::vector<std::uint32_t> pixels(count);
  for (int row = 0; row < height; ++row) {
    // Bottom-first files are flipped so the stored rows run top down: with height 4, the file's
    // first row becomes row 3.
    const int target = topFirst ? row : height - 1 - row;
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(row) * width, width,
                pixels.begin() + static_cast<std::ptrdiff_t>(target) * width);
  }
  return new VisBitmap_cl(fileName, width, height, std::move(pixels));
}

const std::uint32_t* VisBitmap_cl::GetDataPtr(int x, int y) const {
  // Coordinates outside the image are clamped to its edge: (-5, 12) on a 10 by 10 image reads (0,
  // 9).
  x = std::clamp(x, 0, mWidth - 1);
  y = std::clamp(y, 0, mHeight - 1);
  return &mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}
