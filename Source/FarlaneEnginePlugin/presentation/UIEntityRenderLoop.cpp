/*
 * Each frame of an active loop draws the preview entity's tree. findDraws walks that tree into the
 * collection and keeps the entities that have draw calls. OnRenderLoop repeats the walk only on
 * the first frame or when the scene's change counter has moved, then prepares the collection and
 * clears the target before issuing the kept draws.
 */
#include "presentation/UIEntityRenderLoop.h"

#include "Platform/engine/SceneChanges.h"

namespace Quill::Farlane {

UIEntityRenderLoop::UIEntityRenderLoop(VModelPreviewComponent* component) : mComponent(component) {}

void UIEntityRenderLoop::collect(VisObject3D_cl* object) {
  // Children are appended before their parent, so the root entity lands last in the collection and
  // first in the reversed draw list.
  for (int i = 0; i < object->GetNumChildren(); ++i) collect(object->GetChild(i));
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) mCollection.AppendEntry(static_cast<VisBaseEntity_cl*>(object));
}

void UIEntityRenderLoop::findDraws() {
  mCollection.Clear();
  if (VisBaseEntity_cl* entity = mComponent ? mComponent->GetPreviewEntity() : nullptr) collect(entity);
  mDraws.clear();
  for (int i = mCollection.GetNumEntries() - 1; i >= 0; --i) {
    // Entities with a mesh and draw calls; a plain entity has nothing to draw.
    VisBaseEntity_cl* entity = mCollection.GetEntry(i);
    VisShaderSet_cl* set = entity->GetMesh() ? entity->GetActiveShaderSet() : nullptr;
    const int count = set ? set->GetDrawCallCount() : 0;
    if (count > 0) mDraws.push_back({entity, count, set});
  }
  mFound = true;
  mFoundAt = VSceneChanges::TreesOrDrawing();  // a default shader set made just now moved it
  // A new draw list makes the record of last frame's draws meaningless, so it starts empty.
  mStamp = {};
}

void UIEntityRenderLoop::OnRenderLoop(void* /*userData*/) {
  if (!mActive) return;
  if (!mFound || VSceneChanges::TreesOrDrawing() != mFoundAt) findDraws();
  Vision::RenderLoopHelper.PrepareEntitiesForRendering(mCollection);
  Vision::RenderLoopHelper.ClearAndRenderEntities(VIS_CLEAR_COLOR | VIS_CLEAR_DEPTH | VIS_CLEAR_STENCIL, 0, mDraws.data(),
                                                  static_cast<int>(mDraws.size()), mStamp);
}

}  // namespace Quill::Farlane
