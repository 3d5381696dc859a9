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

private:
  void collect(VisObject3D_cl* object);

  VisEntityCollection_cl mCollection{CollectionCapacity, 1};
  VModelPreviewComponent* mComponent;
  bool mActive = true;
  // What the collection was gathered from: a portrait draws the same tree frame after frame, so
  // it is walked again only when the preview entity or some object tree changed.
  bool mCollected = false;
  const VisBaseEntity_cl* mCollectedFrom = nullptr;
  unsigned long mCollectedAt = 0;
  // What of the collection draws, and with what: it changes only with the entities' models and
  // shader sets.
  struct Draw {
    VisBaseEntity_cl* entity;
    int count;
    const void* list;
  };
  std::vector<Draw> mDraws;
  bool mDrawsValid = false;
  unsigned long mDrawsAt = 0;
  unsigned mDrawsModels = 0;
};

}  // namespace Quill::Farlane
