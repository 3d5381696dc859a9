/*
 * Applies visibility masks and scaling to every object under a root, walking depth-first with each
 * object before its children. maskKind and applyMask decide how each object type takes a mask.
 * VisibleBitmaskTree keeps the list one walk produced and replays it while the root and the
 * scene's hierarchy counter stay the same.
 */
#include "host/SceneTree.h"

#include "Platform/engine/SceneChanges.h"

namespace Quill::Farlane {

namespace {
// Recursion depth equals tree depth; a null child is skipped.
template <class Visit> void walk(VisObject3D_cl* object, const Visit& visit) {
  if (!object) return;
  visit(object);
  for (int i = 0; i < object->GetNumChildren(); ++i) walk(object->GetChild(i), visit);
}
}  // namespace

namespace {
// 0 entity, 1 particle effect, 2 particle group, -1 nothing that takes a mask.
int maskKind(const VisObject3D_cl* o) {
  // The tests run in this order and the first match wins.
  if (o->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl))) return 0;
  if (o->IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl))) return 1;
  if (o->IsOfType(V_RUNTIME_CLASS(VisParticleGroup_cl))) return 2;
  return -1;
}

void applyMask(VisObject3D_cl* o, int kind, unsigned int mask) {
  if (kind == 0) {
    static_cast<VisBaseEntity_cl*>(o)->SetVisibleBitmask(mask);
  } else if (kind == 1) {
    auto* effect = static_cast<VisParticleEffect_cl*>(o);
    effect->SetVisibleBitmask(mask);
    // A mask of 0 only hides; it leaves halted or paused effects as they are.
    if (mask != 0) {
      effect->SetHalted(false);
      effect->SetPause(false);
    }
  } else if (kind == 2) {
    static_cast<VisParticleGroup_cl*>(o)->SetVisibleBitmask(mask);
  }
}
}  // namespace

void setVisibleBitmaskRecursive(VisObject3D_cl* object, unsigned int mask) {
  walk(object, [mask](VisObject3D_cl* o) { applyMask(o, maskKind(o), mask); });
}

void VisibleBitmaskTree::set(VisObject3D_cl* root, unsigned int mask) {
  const unsigned long hierarchy = VSceneChanges::Hierarchy();
  // Walks again on the first call, for another root, or once VSceneChanges::Hierarchy has moved
  // on; otherwise the stored list is replayed without a walk.
  if (!mKnown || root != mRoot || hierarchy != mHierarchy) {
    mReached.clear();
    walk(root, [this](VisObject3D_cl* o) {
      // Objects of no mask kind are left out, so the replay touches only what applyMask changes.
      if (const int kind = maskKind(o); kind >= 0) mReached.push_back({o, kind});
    });
    mRoot = root;
    mHierarchy = hierarchy;
    mKnown = true;
  }
  for (const Reached& r : mReached) applyMask(r.object, r.kind, mask);
}

void reapplyVisibleBitmaskRecursive(VisObject3D_cl* object, unsigned int mask) {
  walk(object, [mask](VisObject3D_cl* o) {
    if (o->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl))) {
      auto* entity = static_cast<VisBaseEntity_cl*>(o);
      if (entity->GetVisibleBitmask() != 0) entity->SetVisibleBitmask(mask);
    } else if (o->IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl))) {
      auto* effect = static_cast<VisParticleEffect_cl*>(o);
      const VisParticleGroup_cl* first = effect->GetParticleGroup(0);
      // The effect counts as shown by its first group's mask; an effect without groups is skipped.
      if (first && first->GetVisibleBitmask() != 0) effect->SetVisibleBitmask(mask);
    }
  });
}

void setScalingRecursive(VisObject3D_cl* object, float scale) {
  walk(object, [scale](VisObject3D_cl* o) {
    if (o->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl)))
      static_cast<VisBaseEntity_cl*>(o)->SetScaling(hkvVec3(scale, scale, scale));
    else if (o->IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl)))
      static_cast<VisParticleEffect_cl*>(o)->SetScaling(scale);
  });
}

}  // namespace Quill::Farlane
