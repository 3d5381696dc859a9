#include "host/SceneTree.h"

namespace Quill::Farlane {

namespace {
template <class Visit> void walk(VisObject3D_cl* object, const Visit& visit) {
  if (!object) return;
  visit(object);
  for (int i = 0; i < object->GetNumChildren(); ++i) walk(object->GetChild(i), visit);
}
}  // namespace

void setVisibleBitmaskRecursive(VisObject3D_cl* object, unsigned int mask) {
  walk(object, [mask](VisObject3D_cl* o) {
    if (o->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl))) {
      static_cast<VisBaseEntity_cl*>(o)->SetVisibleBitmask(mask);
    } else if (o->IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl))) {
      auto* effect = static_cast<VisParticleEffect_cl*>(o);
      effect->SetVisibleBitmask(mask);
      if (mask != 0) {
        effect->SetHalted(false);
        effect->SetPause(false);
      }
    } else if (o->IsOfType(V_RUNTIME_CLASS(VisParticleGroup_cl))) {
      static_cast<VisParticleGroup_cl*>(o)->SetVisibleBitmask(mask);
    }
  });
}

void reapplyVisibleBitmaskRecursive(VisObject3D_cl* object, unsigned int mask) {
  walk(object, [mask](VisObject3D_cl* o) {
    if (o->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl))) {
      auto* entity = static_cast<VisBaseEntity_cl*>(o);
      if (entity->GetVisibleBitmask() != 0) entity->SetVisibleBitmask(mask);
    } else if (o->IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl))) {
      auto* effect = static_cast<VisParticleEffect_cl*>(o);
      const VisParticleGroup_cl* first = effect->GetParticleGroup(0);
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
