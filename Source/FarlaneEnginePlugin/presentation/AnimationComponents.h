#pragma once
// Skeletal animation on scene entities: a marker component prefabs may carry, and the component
// that plays named sequences of its entity's model, one animation control per sequence name.

#include "presentation/AnimationSetPlayer.h"

#include "Platform/engine/Vision.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quill::Farlane {

// The model's skeletal sequence of that name; null, with a warning naming both, when the model
// has none (a sequence the game plays and the model lacks is missing data) or the name is empty.
VisAnimSequence_cl* findSequence(const char* modelFile, const char* name);

// Carried by prefabs; nothing reads it.
class AnimationComponentHelper : public IVObjectComponent {
public:
  static VType sType;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }
  ~AnimationComponentHelper() override = default;
  void MessageFunction(int, void*, void*) override {}
};

class AnimationManagementComponent : public IVObjectComponent {
public:
  static VType sType;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }
  ~AnimationManagementComponent() override;
  void MessageFunction(int id, void* paramA, void* paramB) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  // The object's component, added when it has none; null when the object cannot take one.
  static AnimationManagementComponent* GetOrCreate(VisTypedEngineObject_cl* object);
  // Only entities with a model can be animated; error says why not.
  static bool canAnimate(VisTypedEngineObject_cl* object, VString& error);

  // Plays the model's sequence of that name once from its start. False, with the current
  // animation stopped, when the model has no such sequence.
  bool playAnimation(const char* name);
  void stopAnimation();
  bool isPlaying() const;

  VisBaseEntity_cl* entity() const { return mEntity; }
  VisSkeletalAnimControl_cl* currentControl() const { return mCurrent.get(); }
  VisAnimFinalSkeletalResult_cl* finalResult() const { return mFinalResult.get(); }
  int cachedControlCount() const { return static_cast<int>(mControls.size()); }
  // The player is told whenever the current animation is set or cleared or one of the controls
  // reaches its end, while it lives.
  void watch(const AnimationSetPlayer& player);

private:
  // The control of that name made before, or null.
  VisSkeletalAnimControl_cl* findControl(const char* name);
  void releaseAll();
  void setCurrent(VisSkeletalAnimControl_cl* control);
  void noteChange();

  VisBaseEntity_cl* mEntity = nullptr;
  VSmartPtr<VisAnimConfig_cl> mConfig;
  VSmartPtr<VisAnimFinalSkeletalResult_cl> mFinalResult;
  // One control per name. Callers mostly pass the same static texts, so each name remembers where
  // it was last asked from (beside the list, in order, read together): the address finds it, the
  // text confirms it.
  struct NamedControl {
    std::string name;
    VSmartPtr<VisSkeletalAnimControl_cl> control;
  };
  std::vector<NamedControl> mControls;
  std::vector<const char*> mLastAskedAs;
  VSmartPtr<VisSkeletalAnimControl_cl> mCurrent;
  std::vector<std::shared_ptr<AnimationSetPlayer::Watch>> mWatchers;
};

}  // namespace Quill::Farlane
