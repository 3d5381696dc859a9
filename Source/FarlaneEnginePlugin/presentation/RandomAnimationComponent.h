#pragma once
// Plays editor-configured animations of a prop entity at random for ever: each slot has a chance,
// a repetition count and a sound event.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"

#include "Platform/engine/Archive.h"
#include "Platform/engine/VarList.h"
#include "Platform/engine/Vision.h"

#include <cstdint>

namespace Quill::Farlane {

class AnimationManagementComponent;

class RandomAnimationComponent : public IVObjectComponent {
public:
  static constexpr int Slots = 20;
  static constexpr std::uint8_t ArchiveVersion = 3;
  // The editor asks for the values a property may take.
  static constexpr int StandardValuesMessage = 11009;

  static VType sType;
  // The editor-visible properties of the type; built when the plug-in loads.
  static VisVariableList_cl* sVarList;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }

  RandomAnimationComponent();
  ~RandomAnimationComponent() override;
  RandomAnimationComponent(const RandomAnimationComponent&) = delete;
  RandomAnimationComponent& operator=(const RandomAnimationComponent&) = delete;

  void SetOwner(VisTypedEngineObject_cl* owner) override;
  bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // Answers only the editor's sound-event list, which a headless build has no editor to ask for.
  void MessageFunction(int, void*, void*) override {}
  // The slots; the override properties are editor-only and stay out.
  void Serialize(VArchive& archive);
  // An editor property by its name ("Animation[3]", "Chance[3]", "OverrideSFX", ...) from its
  // text, as a prefab gives it; false for an unknown name, a slot outside 0..19 or a bad number.
  bool SetVariable(const char* name, const char* value) override;

  void update(float dt);
  void pickAnimation();
  // The eligible slot whose running share of the total chance first reaches draw; -1 when no
  // slot has a name, a chance and repetitions.
  int chooseSlot(float draw) const;
  void playOverrideAnimation(const char* sound, const char* name, std::int32_t repetitions);

  const VString& currentAnimation() const { return mCurrentName; }
  std::int32_t currentRepetitions() const { return mCurrentRepetitions; }
  std::int32_t repetitionsPlayed() const { return mRepetitionsPlayed; }
  AnimationManagementComponent* animation() const { return mAnimation; }
  QuillBase::QuillRandom& random() { return mRandom; }

  // Editor properties.
  VString OverrideAnim;
  std::int32_t OverrideRepetitions = 1;
  VString OverrideSFX;
  VString Animation[Slots];
  float Chance[Slots] = {};
  std::int32_t Repetitions[Slots];
  VString SFX[Slots];

  // Cleared while the space station hides the room it stands in.
  std::uint8_t mEnabled = 1;

private:
  bool eligible(int slot) const { return !Animation[slot].empty() && Chance[slot] != 0.0f && Repetitions[slot] != 0; }

  VisBaseEntity_cl* mOwnerEntity = nullptr;
  AnimationManagementComponent* mAnimation = nullptr;
  VString mCurrentName;
  float mCurrentChance = 0.0f;
  std::int32_t mCurrentRepetitions = 1;
  VString mCurrentSound;
  std::int32_t mRepetitionsPlayed = 0;
  QuillBase::QuillRandom mRandom;
  QuillBase::Callback<void (*)(float)> mUpdateCallback{0};
};

}  // namespace Quill::Farlane

// The type's editor properties appended to list; DeInit with null frees the type's own list.
__attribute__((visibility("default"))) void RandomAnimationComponent_BuildVarList(VisVariableList_cl* list);
__attribute__((visibility("default"))) void RandomAnimationComponent_DeInitVarList(VisVariableList_cl* list);
