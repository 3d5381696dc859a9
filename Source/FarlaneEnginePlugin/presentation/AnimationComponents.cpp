/*
 * Gives each animated entity one component that owns its skeletal configuration and plays
 * sequences of the entity's model by name. SetOwner builds the configuration and final result when
 * the component is attached. playAnimation then creates or reuses one control per name, makes it
 * the final result's input and the current control, and registers the entity as that control's
 * event listener. Every change of the current control, and the end of the current one reported
 * through MessageFunction, is passed on to the watching players. releaseAll undoes the attachment
 * on detach or destruction.
 */
#include "presentation/AnimationComponents.h"

#include "presentation/AnimationSetPlayer.h"

#include "Platform/engine/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Quill::Farlane {

// Null when the model has no sequence collection or no sequence of that name.
VisAnimSequence_cl* findSequence(const char* modelFile, const char* name) {
  VisAnimSequenceSetCollection_cl* sequences = Vision::Animation.GetSequenceCollection(modelFile);
  VisAnimSequence_cl* sequence = sequences ? sequences->GetSequence(name, VIS_MODELANIM_SKELETAL) : nullptr;
  // An empty name is an animation set without entries: nothing to play, nothing missing.
  if (!sequence && name && *name)
    hkvLog::Warning("Sequence %s not in model %s", name, modelFile ? modelFile : "(null)");
  return sequence;
}

AnimationManagementComponent::~AnimationManagementComponent() { releaseAll(); }

void AnimationManagementComponent::setCurrent(VisSkeletalAnimControl_cl* control) {
  mCurrent = control;
  noteChange();
}

// A watch whose player has gone holds a null player and is skipped; watch() prunes such entries.
void AnimationManagementComponent::noteChange() {
  for (const auto& watch : mWatchers)
    if (AnimationSetPlayer* player = watch->player) player->noteTargetChange();
}

// Each player shares a single watch object, so repeated calls from addTarget register it once and
// it is told once per change.
void AnimationManagementComponent::watch(const AnimationSetPlayer& player) {
  std::erase_if(mWatchers, [](const auto& w) { return w->player == nullptr; });
  if (std::find(mWatchers.begin(), mWatchers.end(), player.watch()) == mWatchers.end())
    mWatchers.push_back(player.watch());
}

void AnimationManagementComponent::MessageFunction(int id, void* paramA, void* paramB) {
  // Only this component's controls have its entity listening, and only the current one's end
  // changes what it plays: a control it played before runs on to its end unheard by the players.
  if (id == VIS_MSG_EVENT && reinterpret_cast<std::intptr_t>(paramA) == EVENT_ANIM_SEQUENCE_FINISHED &&
      paramB == mCurrent.get())
    noteChange();
}

AnimationManagementComponent* AnimationManagementComponent::GetOrCreate(VisTypedEngineObject_cl* object) {
  // Returns the component the object already has, so calls made through here never add a second
  // one.
  if (!object) return nullptr;
  if (auto* found = static_cast<AnimationManagementComponent*>(object->GetComponentOfType(&sType))) return found;
  auto* component = new AnimationManagementComponent();
  if (!object->AddComponent(component)) {
    // Refused (logged by the object): the component is still ours.
    delete component;
    return nullptr;
  }
  return component;
}

bool AnimationManagementComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return canAnimate(object, error);
}

bool AnimationManagementComponent::canAnimate(VisTypedEngineObject_cl* object, VString& error) {
  if (!object) {
    error = "no object";
    return false;
  }
  if (!object->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl))) {
    error = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
    return false;
  }
  // An empty model file name means no model, and CreateSkeletalConfig in SetOwner needs one.
  if (!*static_cast<VisBaseEntity_cl*>(object)->GetModelFile()) {
    error = "Entity needs a model assigned";
    return false;
  }
  return true;
}

void AnimationManagementComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  // On detach, releaseAll runs before mEntity is cleared, because it still needs that address to
  // unregister the listeners.
  if (!owner) {
    releaseAll();
    mEntity = nullptr;
    return;
  }
  mEntity = static_cast<VisBaseEntity_cl*>(owner);
  VisAnimFinalSkeletalResult_cl* result = nullptr;
  mConfig = VisAnimConfig_cl::CreateSkeletalConfig(mEntity->GetModelFile(), &result);
  // playAnimation feeds each control into this final result; without it, playing always fails.
  mFinalResult = result;
  mEntity->SetAnimConfig(mConfig.get());
}

void AnimationManagementComponent::releaseAll() {
  // The owner may be half destroyed here: only its address is used.
  for (NamedControl& entry : mControls) entry.control->GetEventListener()->RemoveEventListener(mEntity);
  mControls.clear();
  mLastAskedAs.clear();
  // Clearing the current control notifies the watching players.
  setCurrent(nullptr);
  mFinalResult = nullptr;
  mConfig = nullptr;
}

bool AnimationManagementComponent::playAnimation(const char* name) {
  // Without an owner (not yet attached, or detached) nothing plays, and any current animation is
  // stopped.
  if (!mEntity || !mFinalResult || !name) {
    stopAnimation();
    return false;
  }
  VisSkeletalAnimControl_cl* control = findControl(name);
  if (!control) {
    VisAnimSequence_cl* sequence = findSequence(mEntity->GetModelFile(), name);
    if (!sequence) {
      stopAnimation();
      return false;
    }
    control = VisSkeletalAnimControl_cl::Create(mEntity->GetModelFile(), sequence, 0, 1.0f, false);
    // The name and the address it was asked from are appended together, keeping both lists the
    // same length and order for findControl.
    mControls.push_back({name, VSmartPtr<VisSkeletalAnimControl_cl>(control)});
    mLastAskedAs.push_back(name);
    // The entity hears this control's events, so MessageFunction learns when it finishes.
    control->GetEventListener()->AddEventListener(mEntity);
  }
  control->Play();
  // A reused control restarts from position 0 rather than resuming.
  control->SetCurrentSequencePosition(0.0f);
  mFinalResult->SetSkeletalAnimInput(control);
  setCurrent(control);
  return true;
}

// The first loop compares the caller's address and confirms it with the text, since the same
// address may later hold different text. For example, when "walk" is first found by the full scan,
// its address is stored, and later calls with that same static text stop in the first loop.
VisSkeletalAnimControl_cl* AnimationManagementComponent::findControl(const char* name) {
  for (std::size_t i = 0; i < mLastAskedAs.size(); ++i)
    if (mLastAskedAs[i] == name && std::strcmp(mControls[i].name.c_str(), name) == 0) return mControls[i].control.get();
  for (std::size_t i = 0; i < mControls.size(); ++i)
    if (std::strcmp(mControls[i].name.c_str(), name) == 0) {
      // Stores the new address for this name in place of the old one.
      mLastAskedAs[i] = name;
      return mControls[i].control.get();
    }
  return nullptr;
}

void AnimationManagementComponent::stopAnimation() {
  // With no current control there is no change and no notification.
  if (!mCurrent) return;
  mCurrent->SetFinished(true);
  setCurrent(nullptr);
}

// A stopped animation counts as not playing, since stopAnimation marks the control finished and
// clears the current one.
bool AnimationManagementComponent::isPlaying() const { return mCurrent && !mCurrent->IsFinished(); }

}  // namespace Quill::Farlane
