/*
 * Reads prefab text into a flat list of object descriptions whose parent indices always point to
 * earlier entries, checks the files they name, and creates scene objects from that list. Parse
 * works in two phases: it turns each text line into an ObjectDesc, finding its parent through a
 * stack of (indent, index) pairs, and then probes models, effects and sound projects, setting a
 * missing flag instead of failing. Instantiate walks the list in file order, so a parent already
 * exists when its children and components are reached; components come from the class-name factory
 * map at the end. VPrefabManager keeps one VPrefab per file name, including an empty flagged one
 * for an absent file.
 */
#include "Platform/engine/Prefabs.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/Particles.h"
#include "Platform/engine/TextFormat.h"
#include "Platform/engine/Vision.h"
#include "Platform/sound/SoundObjects.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool parseFloat(const std::string& text, float& out) { return VTextFormat::ParseFloat(text, out); }

// Splits on commas: the first two parts must end at a comma and the third must not, so "1,2,3"
// parses, "1,2" fails at the second part (no comma) and "1,2,3,4" fails at the third (a comma
// remains).
bool parseVec3(const std::string& text, hkvVec3& out) {
  float v[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t comma = text.find(',', start);
    if ((i < 2) != (comma != std::string::npos)) return false;
    if (!parseFloat(text.substr(start, i < 2 ? comma - start : std::string::npos), v[i])) return false;
    start = comma + 1;
  }
  out = hkvVec3(v[0], v[1], v[2]);
  return true;
}

hkvVec3 add(const hkvVec3& a, const hkvVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

std::unique_ptr<VPrefab> VPrefab::Parse(const std::string& text, const std::string& fileName, std::string& error) {
  std::vector<VTextLine> lines;
  if (!VTextFormat::Read(text, fileName, "vprefab", lines, error)) return nullptr;
  std::vector<ObjectDesc> objects;
  std::vector<std::pair<int, int>> open;  // (indent, object index) of the enclosing objects
  for (const VTextLine& line : lines) {
    // Writes the file and line into error and returns null, which converts to the empty unique_ptr
    // Parse returns.
    auto fail = [&](const std::string& why) {
      error = VTextFormat::Where(fileName, line.number) + why;
      return nullptr;
    };
    ObjectDesc d;
    if (line.keyword == "entity") d.kind = Kind::Entity;
    else if (line.keyword == "object") d.kind = Kind::Object;
    else if (line.keyword == "effect") d.kind = Kind::Effect;
    else if (line.keyword == "sound") d.kind = Kind::Sound;
    else if (line.keyword == "component") d.kind = Kind::Component;
    else return fail("unknown object kind \"" + line.keyword + "\"");
    // Each word must be name=value with a non-empty value; a component keeps every word except
    // class as a property, in order and duplicates included.
    for (const std::string& word : line.words) {
      size_t eq = word.find('=');
      std::string name = word.substr(0, eq);
      std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
      if (eq == std::string::npos || value.empty()) return fail("expected name=value, found \"" + word + "\"");
      bool ok = true;
      if (d.kind == Kind::Component) {
        if (name == "class") d.componentClass = value;
        else d.properties.emplace_back(name, value);
        continue;
      }
      // key, position and orientation apply to every non-component kind, the others only to the
      // kinds tested; a repeated name overwrites the earlier value, and a paused value other than
      // 0 or 1 falls through to the "does not apply" error.
      if (name == "key") d.key = value;
      else if (name == "position") ok = parseVec3(value, d.position);
      else if (name == "orientation") ok = parseVec3(value, d.orientation);
      else if (name == "model" && d.kind == Kind::Entity) d.model = value;
      else if (name == "scale" && d.kind != Kind::Object) ok = parseFloat(value, d.scale);
      else if (name == "file" && d.kind == Kind::Effect) d.effectFile = value;
      else if (name == "event" && d.kind == Kind::Sound) d.soundEvent = value;
      else if (name == "project" && d.kind == Kind::Sound) d.soundProject = value;
      else if (name == "paused" && d.kind == Kind::Sound && (value == "0" || value == "1")) d.soundPaused = value == "1";
      else return fail("\"" + name + "\" does not apply to " + line.keyword);
      if (!ok) return fail("bad value of " + name + ": \"" + value + "\"");
    }
    if (d.kind == Kind::Effect && d.effectFile.empty()) return fail("an effect needs file=<effect file>");
    if (d.kind == Kind::Sound && d.soundEvent.empty()) return fail("a sound needs event=<group path>");
    if (d.kind == Kind::Sound && d.soundProject.empty()) d.soundProject = "audio/audio";
    if (d.kind == Kind::Component && d.componentClass.empty()) return fail("a component needs class=<component class>");
    while (!open.empty() && open.back().first >= line.indent) open.pop_back();
    if (d.kind == Kind::Component && open.empty()) return fail("a component belongs to the object above it");
    // The nearest enclosing entry being a component means this line is indented under it.
    if (!open.empty() && objects[static_cast<size_t>(open.back().second)].kind == Kind::Component)
      return fail("a component holds no objects");
    if (open.empty() && !objects.empty() && line.indent != lines.front().indent)
      return fail("top-level objects must share the first object's indentation");
    d.parent = open.empty() ? -1 : open.back().second;
    // Pushed after the checks so that deeper lines that follow nest under this object.
    open.emplace_back(line.indent, static_cast<int>(objects.size()));
    objects.push_back(std::move(d));
  }
  // Second phase: plain objects and components have no model and are skipped; only an effect is
  // checked by loading it through the particle manager, the rest by file existence.
  unsigned int flags = 0;
  for (const ObjectDesc& d : objects) {
    const std::string project = d.kind == Kind::Sound ? d.soundProject + ".fmodproject" : std::string();
    const std::string& resource = d.kind == Kind::Effect ? d.effectFile : d.kind == Kind::Sound ? project : d.model;
    if (resource.empty()) continue;
    bool found = d.kind == Kind::Effect
                     ? VisParticleGroupManager_cl::GlobalManager().LoadFromFile(resource.c_str()) != nullptr
                     : Vision::File.Exists(resource.c_str());
    if (!found) {
      hkvLog::Warning("Prefab %s: resource %s is missing", fileName.c_str(), resource.c_str());
      flags |= VRESOURCEFLAG_ISMISSING;
    }
  }
  // Missing resources do not fail the parse; the prefab is returned flagged, and Instantiate
  // refuses it.
  return std::make_unique<VPrefab>(fileName, std::move(objects), flags);
}

// Properties are set in file order and a rejected one is logged without stopping the others; a
// component its owner refuses is deleted, because nothing else holds it.
void VPrefab::addComponent(const ObjectDesc& d, VisObject3D_cl* owner) const {
  IVObjectComponent* component = Vision::CreateComponent(d.componentClass.c_str());
  if (!component) {
    hkvLog::Error("Prefab %s: no component class %s", mFileName.c_str(), d.componentClass.c_str());
    return;
  }
  for (const auto& [name, value] : d.properties)
    if (!component->SetVariable(name.c_str(), value.c_str()))
      hkvLog::Error("Prefab %s: component %s does not take %s=%s", mFileName.c_str(), d.componentClass.c_str(),
                    name.c_str(), value.c_str());
  if (!owner || !owner->AddComponent(component)) {
    hkvLog::Error("Prefab %s: object %s refuses component %s", mFileName.c_str(), owner ? owner->GetObjectKey() : "",
                  d.componentClass.c_str());
    delete component;
  }
}

// Clearing first means every false return leaves m_Instances empty.
bool VPrefab::Instantiate(VPrefabInstanceInfo& info) const {
  info.m_Instances.clear();
  if (mResourceFlags & VRESOURCEFLAG_ISMISSING) return false;
  const hkvMat3 rotation = hkvMat3::FromEuler(info.m_vInstanceEuler);
  const hkvMat3& s = info.m_InstanceScaling;
  // Filled in step with mObjects, so d.parent is a valid index into it.
  std::vector<VisObject3D_cl*> created;
  for (const ObjectDesc& d : mObjects) {
    if (d.kind == Kind::Component) {
      // The parent comes earlier in the list, so it is already in created.
      addComponent(d, created[static_cast<size_t>(d.parent)]);
      created.push_back(nullptr);  // keeps the indices of the objects after it
      continue;
    }
    VisObject3D_cl* object = nullptr;
    if (d.kind == Kind::Effect) {
      VisParticleEffectFile_cl* file = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(d.effectFile.c_str());
      VisParticleEffect_cl* effect = file ? file->CreateParticleEffectInstance(hkvVec3(), hkvVec3()) : nullptr;
      // Effects take one uniform factor: scale 2 with a first diagonal entry of 3 gives 6.
      if (effect) effect->SetScaling(d.scale * s.m[0][0]);
      object = effect;
    } else if (d.kind == Kind::Sound) {
      // A silent object when the event cannot be made: the prefab's other objects still stand.
      VFmodManager& sound = VFmodManager::GlobalManager();
      // When the project does not load, the event is null and a VFmodEventObject is still made
      // with it.
      VFmodEvent* event = sound.LoadEventProject(d.soundProject.c_str())
                              ? sound.CreateEvent(d.soundProject.c_str(), d.soundEvent.c_str(),
                                                  VFMOD_FLAG_NODISPOSE | (d.soundPaused ? VFMOD_FLAG_PAUSED : 0))
                              : nullptr;
      object = new VFmodEventObject(event);
    } else if (d.kind == Kind::Entity) {
      auto* entity = new VisBaseEntity_cl();
      entity->SetModelFile(d.model.c_str());
      // Per axis: scale 2 with a diagonal of (1,2,3) gives (2,4,6).
      entity->SetScaling(hkvVec3(d.scale * s.m[0][0], d.scale * s.m[1][1], d.scale * s.m[2][2]));
      object = entity;
    } else {
      object = new VisObject3D_cl();
    }
    // Only the effect branch can leave object null.
    if (!object) {
      // The effect file went away after the prefab was loaded: take back what was made.
      hkvLog::Error("Prefab %s: effect %s could not be created", mFileName.c_str(), d.effectFile.c_str());
      // created.size() equals this object's index, so i lines up with mObjects; only the top-level
      // objects made so far get Remove().
      for (size_t i = 0; i < created.size(); ++i)
        if (mObjects[i].parent < 0) created[i]->Remove();
      info.m_Instances.clear();
      return false;
    }
    Vision::Game.AddObject(object);
    object->SetObjectKey(d.key.c_str());
    // Children attach to the object made for their parent; top-level objects to the instance's
    // parent object, if one is given.
    VisObject3D_cl* parent = d.parent >= 0 ? created[static_cast<size_t>(d.parent)] : info.m_pParentObject;
    if (parent) object->AttachToParent(parent);
    // Children keep the file's local placement; the instance transform reaches them through their
    // parent.
    if (d.parent >= 0) {
      object->SetLocalPosition(d.position);
      object->SetLocalOrientation(d.orientation);
    } else {
      // Top level: the file's placement inside the instance's placement.
      object->SetLocalPosition(add(info.m_vInstancePos, rotation * d.position));
      object->SetLocalOrientation((rotation * hkvMat3::FromEuler(d.orientation)).ToEuler());
    }
    created.push_back(object);
    // Top-level objects are reported whenever output is on, children only with m_bOutputChildren
    // as well.
    if (info.m_bOutputInstances && (d.parent < 0 || info.m_bOutputChildren)) info.m_Instances.push_back(object);
  }
  return true;
}

VPrefabManager& VPrefabManager::GlobalManager() {
  static VPrefabManager manager;
  return manager;
}

// A cached entry, including a flagged empty one, is returned as it is; a malformed file is not
// cached, so each call parses it again and logs again.
VPrefab* VPrefabManager::LoadPrefab(const char* fileName) {
  if (!fileName || !*fileName) return nullptr;
  auto it = mPrefabs.find(fileName);
  if (it != mPrefabs.end()) return it->second.get();
  std::string text, error;
  std::unique_ptr<VPrefab> prefab;
  if (!VTextFormat::ReadDataFile(fileName, text)) {
    hkvLog::Warning("Prefab %s not found", fileName);
    prefab = std::make_unique<VPrefab>(fileName, std::vector<VPrefab::ObjectDesc>{}, VRESOURCEFLAG_ISMISSING);
  } else {
    prefab = VPrefab::Parse(text, fileName, error);
    if (!prefab) {
      hkvLog::Error("Prefab %s could not be loaded: %s", fileName, error.c_str());
      return nullptr;
    }
  }
  VPrefab* loaded = prefab.get();
  // The map owns the prefab; the returned pointer stays valid until PurgeAll.
  mPrefabs[fileName] = std::move(prefab);
  return loaded;
}

namespace {
std::map<std::string, Vision::ComponentCreator>& componentFactories() {
  static std::map<std::string, Vision::ComponentCreator> factories;
  return factories;
}
}  // namespace

void Vision::RegisterComponentFactory(const VType* type, ComponentCreator create) {
  // Keyed by class name, so registering a name again replaces its creator.
  if (type && create) componentFactories()[type->GetClassName()] = create;
}

void Vision::UnregisterComponentFactory(const VType* type) {
  if (type) componentFactories().erase(type->GetClassName());
}

IVObjectComponent* Vision::CreateComponent(const char* className) {
  // A null name is treated like an unregistered one and yields null.
  const auto found = className ? componentFactories().find(className) : componentFactories().end();
  return found == componentFactories().end() ? nullptr : found->second();
}
