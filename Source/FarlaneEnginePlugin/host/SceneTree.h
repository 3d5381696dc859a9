#pragma once
// Searching and changing whole trees of scene objects.

#include "Platform/engine/Vision.h"

#include <cstring>
#include <vector>

namespace Quill::Farlane {

// The first object of type T with the key in a depth-first pre-order walk of the tree under and
// including object (children in list order, each child's subtree before the next child); an
// object without key has the empty key. Null for a null object or when nothing matches.
template <class T> T* findChildByKey(VisObject3D_cl* object, const char* key) {
  if (!object) return nullptr;
  // The key first: it is the cheaper test and rules out nearly every object.
  if (std::strcmp(object->GetObjectKey(), key ? key : "") == 0 && object->IsOfType(V_RUNTIME_CLASS(T)))
    return static_cast<T*>(object);
  for (int i = 0; i < object->GetNumChildren(); ++i)
    if (T* found = findChildByKey<T>(object->GetChild(i), key)) return found;
  return nullptr;
}

// Entities take the mask; particle effects take it and, when it is not 0, are un-halted and
// un-paused so that a shown effect runs; particle groups take it. Every child is visited.
void setVisibleBitmaskRecursive(VisObject3D_cl* object, unsigned int mask);
// setVisibleBitmaskRecursive for an owner that sets one tree's mask every frame: the objects the
// walk reaches are kept and visited again in the same order while the scene's hierarchy stays
// unchanged (any attach, detach or deletion anywhere finds them again).
class VisibleBitmaskTree {
public:
  void set(VisObject3D_cl* root, unsigned int mask);

private:
  struct Reached {
    VisObject3D_cl* object;
    int kind;  // 0 entity, 1 particle effect, 2 particle group
  };
  VisObject3D_cl* mRoot = nullptr;
  unsigned long mHierarchy = 0;
  bool mKnown = false;
  std::vector<Reached> mReached;
};

// The same walk, but only what is shown now takes the mask: an entity whose mask is not 0, an
// effect whose first group exists and is not hidden. Particle groups are left alone.
void reapplyVisibleBitmaskRecursive(VisObject3D_cl* object, unsigned int mask);
// Every entity gets the uniform scaling, every particle effect the scaling.
void setScalingRecursive(VisObject3D_cl* object, float scale);

}  // namespace Quill::Farlane
