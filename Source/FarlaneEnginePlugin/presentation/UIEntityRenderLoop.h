#pragma once
// The render loop of model previews: draws only the preview entity and what is attached to it,
// on a cleared transparent target. An inactive loop draws nothing, so a finished snapshot keeps
// its picture.

#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"

#include <vector>

namespace Quill::Farlane {

class UIEntityRenderLoop : public IVisRenderLoop_cl {
public:
  static constexpr int CollectionCapacity = 20;

  explicit UIEntityRenderLoop(VModelPreviewComponent* component);

  void OnRenderLoop(void* userData) override;

  void setActive(bool active) { mActive = active; }
  bool isActive() const { return mActive; }
  const VisEntityCollection_cl& collection() const { return mCollection; }
  VModelPreviewComponent* component() const { return mComponent; }

private:
  void collect(VisObject3D_cl* object);
  void findDraws();

  // A portrait draws the same tree with the same shader sets frame after frame: what a frame
  // reads comes first, and the tree is walked again only when the scene's trees or what their
  // entities draw changed (which includes the preview showing another entity).
  bool mActive = true;
  bool mFound = false;
  unsigned long mFoundAt = 0;
  // The record the draws left in the target last frame.
  VisDrawRecordStamp mStamp;
  // The collection's entities that draw, last entry first, as they are drawn.
  std::vector<VisEntityDraw> mDraws;
  VModelPreviewComponent* mComponent;
  VisEntityCollection_cl mCollection{CollectionCapacity, 1};
};

}  // namespace Quill::Farlane
