/*
 * Builds a live crew bar portrait. A model preview component renders the given entity through a UI
 * render loop, and the Scaleform preview shows that component's target in the movie's named image.
 */
#include "presentation/CrewBarPortrait.h"

#include "host/Game.h"

namespace Quill::Farlane {

CrewBarPortrait::CrewBarPortrait(VScaleformMovieInstance* movie, VisBaseEntity_cl* entity, const char* imageName)
    : mEntity(entity), mWidth(Game::PortraitWidth), mHeight(Game::PortraitHeight) {
  mPreview = new ScaleformModelPreview(movie, entity, imageName, MovieFile, mWidth, mHeight, Game::PortraitFOV, 0);
  mComponent = std::make_unique<ModelPreviewComponent>();
  mComponent->SetPreviewEntity(entity);
  mComponent->InitComponent(mWidth, mHeight, Game::PortraitFOV, 0);
  if (VisRenderContext_cl* context = mComponent->GetRenderContext())
    context->SetRenderLoop(new UIEntityRenderLoop(mComponent.get()));
  // The component's render context has its loop before the preview gets it, so the image is fed by
  // a working context when Reassign runs.
  mPreview->SetPreviewComponent(mComponent.get());
  mPreview->Reassign();
}

CrewBarPortrait::~CrewBarPortrait() {
  // The preview shows the component's target: let it go before the component.
  mPreview->SetPreviewComponent(nullptr);
}

}  // namespace Quill::Farlane
