#pragma once
// The interface plug-in's model preview: shows a model-preview component's rendered texture in a
// named image of a movie. Headless, reassigning records which texture the image shows; the
// image keeps following the component's target, so a re-rendered target shows at once.

#include "Platform/engine/RenderContexts.h"
#include "Platform/movie/Scaleform.h"

#include <string>

class VScaleformModelPreview : public VRefCounter {
public:
  VScaleformModelPreview(VScaleformMovieInstance* movie, VisBaseEntity_cl* entity, const char* imageName,
                         const char* movieFile, int width, int height, float fov, int flags);
  ~VScaleformModelPreview() override = default;

  // The component whose target the image shows; the caller keeps the component alive.
  void SetPreviewComponent(VModelPreviewComponent* component) { mComponent = component; }
  VModelPreviewComponent* GetPreviewComponent() const { return mComponent; }
  // Puts the component's current target into the image; false without component or target.
  bool Reassign();

  VScaleformMovieInstance* GetMovie() const { return mMovie.get(); }
  VisBaseEntity_cl* GetEntity() const { return mEntity; }
  const std::string& GetImageName() const { return mImageName; }
  const std::string& GetMovieFile() const { return mMovieFile; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  float GetFOV() const { return mFov; }
  // The texture the image shows; null before a successful Reassign.
  VisRenderableTexture_cl* GetShownTexture() const { return mShown.get(); }
  int GetReassignCount() const { return mReassignCount; }

private:
  VScaleformMovieInstancePtr mMovie;
  VisBaseEntity_cl* mEntity;
  std::string mImageName;
  std::string mMovieFile;
  int mWidth;
  int mHeight;
  float mFov;
  VModelPreviewComponent* mComponent = nullptr;
  VisRenderableTexturePtr mShown;
  int mReassignCount = 0;
};
