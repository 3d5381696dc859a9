#pragma once
// Prefabs, headless: a prefab file describes a small tree of scene objects; instantiating it
// creates those objects in the scene.
//
// Prefab file (a readable text among the data files):
//   # comment lines and blank lines are skipped
//   vprefab 1                (first line that is neither)
//   <kind> [name=value ...]  (one object a line, in creation order)
// Kinds: entity, object (a plain 3-D object), effect (a particle effect) and sound (a sound event,
// SoundObjects.h); and component, a component of the object above it (never at the top, never
// with children). Values (no blanks):
//   key=<text>  position=x,y,z  orientation=yaw,pitch,roll (degrees)
//   model=<file> and scale=<s> (entities), file=<effect file> (effects, required)
//   event=<group path> (sounds, required), project=<project path> (sounds; "audio/audio" when
//   absent), paused=1 (sounds: created paused)
//   class=<component class> (components, required); a component's other values are its
//   properties, set by name from their text (VTypedObject::SetVariable)
// A line indented deeper than the object line above it makes a child of that object; lines at the
// outermost indentation are the prefab's top-level objects. A prefab may hold no objects.

#include "Platform/engine/SceneObjects.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Resource flag of a prefab whose file, or a model or effect file it names, was not found.
constexpr unsigned int VRESOURCEFLAG_ISMISSING = 0x8;

struct VPrefabInstanceInfo {
  // Hand the created objects back in m_Instances...
  bool m_bOutputInstances = false;
  // ...and with them the objects below the top-level ones (all of them, in creation order).
  bool m_bOutputChildren = false;
  // Where the top-level objects go: relative to the parent when there is one, else in the world.
  hkvVec3 m_vInstancePos;
  hkvVec3 m_vInstanceEuler;
  // Scales the instance's entities by its diagonal (and its effects by the first entry).
  hkvMat3 m_InstanceScaling;
  VisObject3D_cl* m_pParentObject = nullptr;
  std::vector<VisObject3D_cl*> m_Instances;
};

class VPrefab {
public:
  enum class Kind { Entity, Object, Effect, Sound, Component };
  struct ObjectDesc {
    Kind kind = Kind::Object;
    int parent = -1;  // index of an earlier object, -1 at the top
    std::string key;
    std::string model;
    std::string effectFile;
    std::string soundEvent;
    std::string soundProject;
    bool soundPaused = false;
    std::string componentClass;
    std::vector<std::pair<std::string, std::string>> properties;  // a component's, in file order
    hkvVec3 position;
    hkvVec3 orientation;
    float scale = 1.0f;
  };

  VPrefab(std::string fileName, std::vector<ObjectDesc> objects, unsigned int resourceFlags)
      : mFileName(std::move(fileName)), mObjects(std::move(objects)), mResourceFlags(resourceFlags) {}
  const std::string& GetFilename() const { return mFileName; }
  unsigned int GetResourceFlags() const { return mResourceFlags; }
  const std::vector<ObjectDesc>& GetObjects() const { return mObjects; }

  // Creates the objects in the scene; false (nothing created) for a prefab with missing resources.
  // A component whose class has no factory, or that its object refuses, is left out with an error
  // in the log; a property it does not take is logged and skipped.
  bool Instantiate(VPrefabInstanceInfo& info) const;

  // Parses prefab text; on failure returns null and names the line in error.
  static std::unique_ptr<VPrefab> Parse(const std::string& text, const std::string& fileName, std::string& error);

private:
  void addComponent(const ObjectDesc& d, VisObject3D_cl* owner) const;

  std::string mFileName;
  std::vector<ObjectDesc> mObjects;
  unsigned int mResourceFlags;
};

class VPrefabManager {
public:
  static VPrefabManager& GlobalManager();

  // Loads a prefab once and keeps it. A file that is not among the data files gives a prefab
  // flagged VRESOURCEFLAG_ISMISSING (as does one naming a missing model or effect file); null
  // for an empty path or a malformed file (with the error in the log).
  VPrefab* LoadPrefab(const char* fileName);
  // Drops every loaded prefab; objects already made stay.
  void PurgeAll() { mPrefabs.clear(); }

private:
  std::map<std::string, std::unique_ptr<VPrefab>> mPrefabs;
};

// The component classes prefabs may name, each with the function that makes a default instance;
// the plug-in registers its component types at load time.
namespace Vision {
using ComponentCreator = IVObjectComponent* (*)();
void RegisterComponentFactory(const VType* type, ComponentCreator create);
void UnregisterComponentFactory(const VType* type);
// A new default component of the class, or null when no factory is registered for it.
IVObjectComponent* CreateComponent(const char* className);
}  // namespace Vision
