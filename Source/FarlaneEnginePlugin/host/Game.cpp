/*
 * Defines the game's constants and two helpers that place engine content in the scene. spawnPrefab
 * loads a prefab, instantiates it at a position and orientation under an optional parent, and
 * hands back its first created object only when that object is an entity. Otherwise it removes
 * what it created. createParticleEffect loads an effect file and makes one instance of it with
 * zero orientation.
 */
#include "host/Game.h"

#include "host/SceneTree.h"

#include <vector>

namespace Quill::Farlane::Game {

// The signals and PassphotoFOV are built by the load-time table (LoadTimeRegistration.cpp).
const float NormalGameTimeFactor = 500.0f;
const float SpeedUpFactor = 16.0f;
const int PortraitWidth = 120;
const int PortraitHeight = 150;
const int PassPhotoWidth = 180;
const int PassphotoHeight = 220;
const float PortraitFOV = 10.286f;
const hkvVec3 PortraitCamPosition(0.0f, 2.4868f, 2.2068f);
const hkvVec3 PortraitCamOrientation(-90.0f, 0.0f, 0.0f);
const char* const FMOD_PROJECT_PATH = "audio/audio";

VisBaseEntity_cl* spawnPrefab(const char* prefabPath, const hkvVec3& position, const hkvVec3& orientation,
                              VisObject3D_cl* parent) {
  // A null or empty path answers null before the prefab manager is asked.
  if (!prefabPath || !*prefabPath) return nullptr;
  VPrefab* prefab = VPrefabManager::GlobalManager().LoadPrefab(prefabPath);
  // A prefab the manager flags as missing counts the same as one that failed to load.
  if (!prefab || (prefab->GetResourceFlags() & VRESOURCEFLAG_ISMISSING)) return nullptr;
  VPrefabInstanceInfo info;
  // Both flags are needed so m_Instances lists the created objects, which the entity check and the
  // removal below read.
  info.m_bOutputInstances = true;
  info.m_bOutputChildren = true;
  info.m_vInstancePos = position;
  info.m_vInstanceEuler = orientation;
  // Identity scaling keeps the prefab at its authored size.
  info.m_InstanceScaling = hkvMat3::Identity();
  info.m_pParentObject = parent;
  if (!prefab->Instantiate(info) || info.m_Instances.empty()) return nullptr;
  VisObject3D_cl* first = info.m_Instances.front();
  // The caller gets an entity or nothing: an instance led by another kind of object is taken
  // back rather than handed out under the wrong type.
  if (!first->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl))) {
    // Only objects whose parent is `parent` (null when none was given) are collected and removed.
    std::vector<VisObject3D_cl*> tops;
    for (VisObject3D_cl* object : info.m_Instances)
      if (object->GetParent() == parent) tops.push_back(object);
    for (VisObject3D_cl* object : tops) object->Remove();
    return nullptr;
  }
  // The mask is applied to the entity and every object below it.
  setVisibleBitmaskRecursive(first, 0xffe88fffu);
  return static_cast<VisBaseEntity_cl*>(first);
}

VisParticleEffect_cl* createParticleEffect(const char* effectFile, hkvVec3 position) {
  VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(effectFile, false);
  if (!file) return nullptr;
  // The instance gets zero orientation and a last argument of 0.
  return file->CreateParticleEffectInstance(position, hkvVec3(0.0f, 0.0f, 0.0f), 0);
}

}  // namespace Quill::Farlane::Game
