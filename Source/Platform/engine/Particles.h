#pragma once
// Particle effects, headless: effect files list their particle groups; an instance is a scene
// object with one child object per group. Nothing is simulated; the effect keeps whether it is
// paused or halted, its scaling and, in each group, its visible bitmask.
//
// Effect file (a readable text among the data files):
//   # comment lines and blank lines are skipped
//   vparticles 1        (first line that is neither)
//   group <name>        (one or more; the name becomes the group object's key)

#include "Platform/engine/SceneObjects.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class VisParticleEffect_cl;

class VisParticleGroup_cl : public VisObject3D_cl {
public:
  ~VisParticleGroup_cl() override;
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  void SetVisibleBitmask(unsigned int mask) { mVisibleBitmask = mask; }
  unsigned int GetVisibleBitmask() const { return mVisibleBitmask; }
  // The effect the group belongs to; null for a group on its own or once its effect is gone.
  VisParticleEffect_cl* GetParentEffect() const { return mEffect; }

private:
  friend class VisParticleEffect_cl;
  VisParticleEffect_cl* mEffect = nullptr;
  unsigned int mVisibleBitmask = 0xFFFFFFFFu;
};

class VisParticleEffect_cl : public VisObject3D_cl {
public:
  ~VisParticleEffect_cl() override;
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  int GetParticleGroupCount() const { return static_cast<int>(mGroups.size()); }
  VisParticleGroup_cl* GetParticleGroup(int index) const;
  // The effect is shown where its groups are: the mask goes to every group.
  void SetVisibleBitmask(unsigned int mask);

  // A paused effect keeps its particles frozen; a halted one emits no new ones.
  void SetPause(bool paused) { mPaused = paused; }
  bool IsPaused() const { return mPaused; }
  void SetHalted(bool halted) { mHalted = halted; }
  bool IsHalted() const { return mHalted; }

  void SetScaling(float scaling) { mScaling = scaling; }
  float GetScaling() const { return mScaling; }

  // Used by the effect file: adds a group as the last child.
  VisParticleGroup_cl* AddParticleGroup(const char* name);

private:
  friend class VisParticleGroup_cl;
  std::vector<VisParticleGroup_cl*> mGroups;
  bool mPaused = false;
  bool mHalted = false;
  float mScaling = 1.0f;
};

class VisParticleEffectFile_cl {
public:
  VisParticleEffectFile_cl(std::string fileName, std::vector<std::string> groups)
      : mFileName(std::move(fileName)), mGroups(std::move(groups)) {}
  const std::string& GetFilename() const { return mFileName; }
  const std::vector<std::string>& GetGroupNames() const { return mGroups; }

  // A new effect in the scene at the position, with the orientation (Euler degrees); the random
  // seed is kept for the simulation and has no effect here.
  VisParticleEffect_cl* CreateParticleEffectInstance(const hkvVec3& position, const hkvVec3& orientation,
                                                     unsigned int randomSeed = 0);

  // Parses effect file text; on failure returns null and names the line in error.
  static std::unique_ptr<VisParticleEffectFile_cl> Parse(const std::string& text, const std::string& fileName,
                                                          std::string& error);

private:
  std::string mFileName;
  std::vector<std::string> mGroups;
};

class VisParticleGroupManager_cl {
public:
  static VisParticleGroupManager_cl& GlobalManager();

  // Loads an effect file once and keeps it; forceUnique loads a fresh copy that the manager
  // keeps as well. Null (and an error) when the file is missing or malformed.
  VisParticleEffectFile_cl* LoadFromFile(const char* fileName, bool forceUnique = false);
  // Drops every loaded file; instances already made stay.
  void PurgeAll();

private:
  std::map<std::string, VisParticleEffectFile_cl*> mByName;
  std::vector<std::unique_ptr<VisParticleEffectFile_cl>> mFiles;
};
