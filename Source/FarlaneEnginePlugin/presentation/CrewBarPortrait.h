#pragma once
// A live portrait of a crew member on the crew bar: the character's portrait figure rendered
// every frame by a model preview into a named image of the interface movie.

#include "presentation/ModelPreviewComponent.h"
#include "presentation/UIEntityRenderLoop.h"

#include "Platform/movie/ScaleformModelPreview.h"

#include <memory>

namespace Quill::Farlane {

class ScaleformModelPreview : public VScaleformModelPreview {
public:
  using VScaleformModelPreview::VScaleformModelPreview;
  ~ScaleformModelPreview() override = default;
};

class CrewBarPortrait {
public:
  static constexpr const char* MovieFile = "scaleform/crewBar.swf";

  // The entity is the portrait body of the construction kit's record; it stays the kit's.
  CrewBarPortrait(VScaleformMovieInstance* movie, VisBaseEntity_cl* entity, const char* imageName);
  ~CrewBarPortrait();
  CrewBarPortrait(const CrewBarPortrait&) = delete;
  CrewBarPortrait& operator=(const CrewBarPortrait&) = delete;

  VisBaseEntity_cl* entity() const { return mEntity; }
  ScaleformModelPreview* preview() const { return mPreview.get(); }
  ModelPreviewComponent* component() const { return mComponent.get(); }
  int width() const { return mWidth; }
  int height() const { return mHeight; }

private:
  VisBaseEntity_cl* mEntity;
  VSmartPtr<ScaleformModelPreview> mPreview;
  std::unique_ptr<ModelPreviewComponent> mComponent;
  int mWidth;
  int mHeight;
};

}  // namespace Quill::Farlane
