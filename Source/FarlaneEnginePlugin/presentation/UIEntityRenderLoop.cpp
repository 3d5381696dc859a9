#include "presentation/UIEntityRenderLoop.h"

#include "Platform/engine/SceneChanges.h"

namespace Quill::Farlane {

namespace {
// Entities with a mesh and draw calls; a plain entity has nothing to draw.
bool drawable(VisBaseEntity_cl* entity, int& count, const void*& list) {
  VisShaderSet_cl* set = entity->GetMesh() ? entity->GetActiveShaderSet() : nullptr;
  count = set ? set->GetDrawCallCount() : 0;
  list = set;
  return count > 0;
}
}  // namespace

UIEntityRenderLoop::UIEntityRenderLoop(VModelPreviewComponent* component) : mComponent(component) {}

void UIEntityRenderLoop::collect(VisObject3D_cl* object) {
  for (int i = 0; i < object->GetNumChildren(); ++i) collect(object->GetChild(i));
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) mCollection.AppendEntry(static_cast<VisBaseEntity_cl*>(object));
}

void UIEntityRenderLoop::OnRenderLoop(void* /*userData*/) {
  if (!mActive) return;
  VisBaseEntity_cl* entity = mComponent ? mComponent->GetPreviewEntity() : nullptr;
  const unsigned long hierarchy = VSceneChanges::Hierarchy();
  if (!mCollected || entity != mCollectedFrom || hierarchy != mCollectedAt) {
    mCollection.Clear();
    if (entity) collect(entity);
    mCollected = true;
    mCollectedFrom = entity;
    mCollectedAt = hierarchy;
    mDrawsValid = false;
  }
  const unsigned long drawing = VSceneChanges::Drawing();
  const unsigned models = VisModelManager_cl::GlobalManager().GetGeneration();
  if (!mDrawsValid || drawing != mDrawsAt || models != mDrawsModels) {
    // Last entry first, as they are drawn.
    mDraws.clear();
    for (int i = mCollection.GetNumEntries() - 1; i >= 0; --i) {
      Draw draw{mCollection.GetEntry(i), 0, nullptr};
      if (drawable(draw.entity, draw.count, draw.list)) mDraws.push_back(draw);
    }
    mDrawsValid = true;
    mDrawsAt = VSceneChanges::Drawing();  // a default shader set made just now moved it
    mDrawsModels = models;
  }
  Vision::RenderLoopHelper.ClearScreen(VIS_CLEAR_COLOR | VIS_CLEAR_DEPTH | VIS_CLEAR_STENCIL, 0, 1.0f, 0, 1);
  Vision::RenderLoopHelper.PrepareEntitiesForRendering(mCollection);
  for (const Draw& draw : mDraws) Vision::RenderLoopHelper.RenderEntityWithSurfaceShaderList(draw.entity, draw.count, draw.list);
}

}  // namespace Quill::Farlane
