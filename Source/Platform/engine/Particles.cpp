/*
 * Ties particle effects and their group objects together: the effect keeps raw pointers to its
 * groups, each group keeps a back pointer to its effect, and whichever is destroyed first unhooks
 * itself from the other. An effect file is a list of group names. Creating an instance puts the
 * effect into the scene first and then adds one group per name, so each group follows it there.
 * The manager keeps every parsed file alive in mFiles and maps file names only for the shared,
 * non-unique loads.
 */
#include "Platform/engine/Particles.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/TextFormat.h"

#include <algorithm>

VisParticleGroup_cl::~VisParticleGroup_cl() {
  if (mEffect) {
    auto& groups = mEffect->mGroups;
    // Removing itself keeps the effect from holding a pointer to a destroyed group.
    groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
  }
}

VisParticleEffect_cl::~VisParticleEffect_cl() {
  // Clearing the back pointers keeps a group destroyed later from touching this effect's freed
  // list.
  for (VisParticleGroup_cl* g : mGroups) g->mEffect = nullptr;
}

VisParticleGroup_cl* VisParticleEffect_cl::GetParticleGroup(int index) const {
  return index >= 0 && index < GetParticleGroupCount() ? mGroups[static_cast<size_t>(index)] : nullptr;
}

void VisParticleEffect_cl::SetVisibleBitmask(unsigned int mask) {
  for (VisParticleGroup_cl* g : mGroups) g->SetVisibleBitmask(mask);
}

VisParticleGroup_cl* VisParticleEffect_cl::AddParticleGroup(const char* name) {
  auto* group = new VisParticleGroup_cl();
  group->SetObjectKey(name);
  group->mEffect = this;
  mGroups.push_back(group);
  group->AttachToParent(this);
  group->ResetLocalTransformation();
  // An effect that lives in the scene takes its groups there with it.
  if (Vision::Game.Contains(this)) Vision::Game.AddObject(group);
  return group;
}

VisParticleEffect_cl* VisParticleEffectFile_cl::CreateParticleEffectInstance(const hkvVec3& position,
                                                                             const hkvVec3& orientation,
                                                                             unsigned int) {
  auto* effect = new VisParticleEffect_cl();
  effect->SetPosition(position);
  effect->SetOrientation(orientation);
  Vision::Game.AddObject(effect);
  for (const std::string& name : mGroups) effect->AddParticleGroup(name.c_str());
  return effect;
}

std::unique_ptr<VisParticleEffectFile_cl> VisParticleEffectFile_cl::Parse(const std::string& text,
                                                                          const std::string& fileName,
                                                                          std::string& error) {
  std::vector<VTextLine> lines;
  if (!VTextFormat::Read(text, fileName, "vparticles", lines, error)) return nullptr;
  std::vector<std::string> groups;
  for (const VTextLine& line : lines) {
    if (line.keyword != "group") {
      error = VTextFormat::Where(fileName, line.number) + "unknown keyword \"" + line.keyword + "\"";
      return nullptr;
    }
    // Each line must be exactly "group <name>": "group sparks" adds one group, while "group a b"
    // or a bare "group" fails. Repeated names are accepted.
    if (line.words.size() != 1) {
      error = VTextFormat::Where(fileName, line.number) + "group takes one name";
      return nullptr;
    }
    groups.push_back(line.words[0]);
  }
  if (groups.empty()) {
    // This error names the file but no line, since no single line is at fault.
    error = fileName + ": an effect needs at least one group";
    return nullptr;
  }
  return std::make_unique<VisParticleEffectFile_cl>(fileName, std::move(groups));
}

VisParticleGroupManager_cl& VisParticleGroupManager_cl::GlobalManager() {
  static VisParticleGroupManager_cl manager;
  return manager;
}

VisParticleEffectFile_cl* VisParticleGroupManager_cl::LoadFromFile(const char* fileName, bool forceUnique) {
  if (!fileName || !*fileName) return nullptr;
  // forceUnique skips the cache and never records its copy, so later shared loads still answer the
  // cached file or read a fresh one.
  if (!forceUnique) {
    auto it = mByName.find(fileName);
    if (it != mByName.end()) return it->second;
  }
  std::string text, error;
  if (!VTextFormat::ReadDataFile(fileName, text)) {
    hkvLog::Error("Particle effect %s not found", fileName);
    return nullptr;
  }
  std::unique_ptr<VisParticleEffectFile_cl> file = VisParticleEffectFile_cl::Parse(text, fileName, error);
  // Failures are not cached, so each later call reads the file again and logs again.
  if (!file) {
    hkvLog::Error("Particle effect %s could not be loaded: %s", fileName, error.c_str());
    return nullptr;
  }
  VisParticleEffectFile_cl* loaded = file.get();
  mFiles.push_back(std::move(file));
  if (!forceUnique) mByName[fileName] = loaded;
  return loaded;
}

void VisParticleGroupManager_cl::PurgeAll() {
  mByName.clear();
  // Every file pointer handed out by LoadFromFile is destroyed here along with its owner.
  mFiles.clear();
}
