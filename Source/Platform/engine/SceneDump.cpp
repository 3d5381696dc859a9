/*
 * Serialises the game's object trees to indented JSON. ToJson takes the parentless objects in the
 * game's order, and describe recurses through their children. For each object it writes type, key,
 * positions and orientation, then fields for entities, particle effects and groups, mesh buffer
 * objects and sound event objects, and the type names of its components. Floats go through
 * rounded, so differences below the fourth decimal do not change the text. WriteToFile writes that
 * text followed by a newline.
 */
#include "Platform/engine/SceneDump.h"

#include "Platform/engine/MeshBuffer.h"
#include "Platform/engine/Models.h"
#include "Platform/engine/Render.h"
#include "Platform/engine/Shaders.h"
#include "Platform/engine/Vision.h"
#include "Platform/sound/SoundObjects.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>

namespace {

using nlohmann::json;

// Rounds to four decimals by scaling: 1.23456 becomes 12345.6, rounds to 12346, and comes back as
// 1.2346.
double rounded(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }
json vec(const hkvVec3& v) { return json::array({rounded(v.x), rounded(v.y), rounded(v.z)}); }

void describeEntity(VisBaseEntity_cl& entity, json& out) {
  out["model"] = entity.GetModelFile();
  out["mask"] = entity.GetVisibleBitmask();
  const hkvVec3& s = entity.GetScaling();
  // Scaling is written only when some axis differs from 1, so unscaled entities carry no scaling
  // key.
  if (s.x != 1.0f || s.y != 1.0f || s.z != 1.0f) out["scaling"] = vec(s);
  // The sequence is written only when the entity has an anim config with a final result and a
  // skeletal input.
  if (VisAnimConfig_cl* config = entity.GetAnimConfig())
    if (VisAnimFinalSkeletalResult_cl* result = config->GetFinalResult())
      if (VisSkeletalAnimControl_cl* control = result->GetSkeletalAnimInput())
        out["sequence"] = {{"name", control->GetAnimSequence()->GetName()},
                           {"time", rounded(control->GetCurrentSequencePosition())},
                           {"finished", control->IsFinished()}};
  if (VisSurfaceTextureSet_cl* set = entity.GetCustomTextureSet()) {
    json textures = json::array();
    for (int i = 0; i < set->GetSurfaceCount(); ++i) {
      VTextureObject* t = set->GetTexture(i, 0);
      // An empty name stands for a surface without a texture, so array positions keep matching
      // surface indexes.
      textures.push_back(t ? t->GetFilename() : std::string());
    }
    out["textures"] = textures;
  }
  // Only a shader set somebody asked for: the dump must not make one.
  VisShaderSet_cl* set = entity.GetShaderSetIfPresent();
  if (!set) return;
  json constants = json::array();
  std::set<const VCompiledShaderPass*> seen;
  for (int i = 0; i < set->GetDrawCallCount(); ++i) {
    const VisShaderSet_cl::DrawCall& call = set->GetDrawCall(i);
    const VCompiledShaderPass* pass = call.pass.get();
    // A pass shared by several draw calls is listed once, under its first call's surface, and
    // passes without pixel constants are skipped.
    if (!pass || !seen.insert(pass).second || pass->GetPixelConstantTable().GetCount() == 0) continue;
    json values = json::object();
    const VShaderConstantTable& table = pass->GetPixelConstantTable();
    for (int c = 0; c < table.GetCount(); ++c) {
      // Each constant is read through its register index and stored under its name as four rounded
      // components.
      auto v = pass->GetPixelConstant(table.Get(c).m_iRegisterIndex);
      values[table.Get(c).name] = json::array({rounded(v[0]), rounded(v[1]), rounded(v[2]), rounded(v[3])});
    }
    constants.push_back({{"surface", call.surfaceName},
                         {"effect", pass->GetEffectName()},
                         {"pass", pass->GetName()},
                         {"values", values}});
  }
  if (!constants.empty()) out["constants"] = constants;
}

json describe(VisObject3D_cl& object) {
  json out = json::object();
  out["type"] = object.GetTypeId()->GetClassName();
  if (object.HasObjectKey()) out["key"] = object.GetObjectKey();
  out["position"] = vec(object.GetPosition());
  out["localPosition"] = vec(object.GetLocalPosition());
  out["orientation"] = vec(object.GetOrientation());
  // These type checks are separate ifs rather than else-ifs, so an object of several of these
  // types gets the fields of every matching block.
  if (object.IsOfType(VisBaseEntity_cl::GetClassTypeId())) describeEntity(static_cast<VisBaseEntity_cl&>(object), out);
  if (object.IsOfType(VisParticleEffect_cl::GetClassTypeId())) {
    auto& effect = static_cast<VisParticleEffect_cl&>(object);
    out["paused"] = effect.IsPaused();
    out["halted"] = effect.IsHalted();
  }
  if (object.IsOfType(VisMeshBufferObject_cl::GetClassTypeId()))
    out["mask"] = static_cast<const VisMeshBufferObject_cl&>(object).GetVisibleBitmask();
  if (object.IsOfType(VisParticleGroup_cl::GetClassTypeId()))
    out["mask"] = static_cast<VisParticleGroup_cl&>(object).GetVisibleBitmask();
  if (object.IsOfType(VFmodEventObject::GetClassTypeId())) {
    auto& sound = static_cast<VFmodEventObject&>(object);
    VFmodEvent* event = sound.GetEvent();
    // An object without an event still gets a sound key, set to null.
    out["sound"] = event ? json{{"event", event->GetEventName()},
                                {"playing", event->IsPlaying()},
                                {"volume", rounded(sound.GetVolume())}}
                         : json(nullptr);
  }
  if (object.GetComponentCount() > 0) {
    json components = json::array();
    for (int i = 0; i < object.GetComponentCount(); ++i)
      components.push_back(object.GetComponent(i)->GetTypeId()->GetClassName());
    out["components"] = components;
  }
  if (object.GetNumChildren() > 0) {
    json children = json::array();
    // Recursion follows child order, so the JSON nesting mirrors the object tree.
    for (int i = 0; i < object.GetNumChildren(); ++i) children.push_back(describe(*object.GetChild(i)));
    out["children"] = children;
  }
  return out;
}

}  // namespace

// The replace error handler writes invalid UTF-8 as replacement characters instead of throwing
// during dump.
std::string VSceneDump::ToJson() {
  json roots = json::array();
  for (VisObject3D_cl* object : Vision::Game.GetObjectsInOrder())
    if (!object->GetParent()) roots.push_back(describe(*object));
  // Object keys come from the game's own names (a ship's among them), which may hold any bytes.
  return json{{"objects", roots}}.dump(1, ' ', false, json::error_handler_t::replace);
}

bool VSceneDump::WriteToFile(const std::string& path, std::string& error) {
  // Truncates any existing file; binary mode writes the newline byte as it is.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open " + path + " for writing";
    return false;
  }
  out << ToJson() << '\n';
  out.close();
  // Checking after close also catches write and flush failures that the open check cannot see.
  if (!out) {
    error = "writing " + path + " failed";
    return false;
  }
  return true;
}
