/*
 * Keeps the arguments a model preview is made with, and lets Reassign take the linked component's
 * current render target as the shown texture.
 */
#include "Platform/movie/ScaleformModelPreview.h"

VScaleformModelPreview::VScaleformModelPreview(VScaleformMovieInstance* movie, VisBaseEntity_cl* entity,
                                               const char* imageName, const char* movieFile, int width, int height,
                                               float fov, int /*flags*/)
    : mMovie(movie),
      mEntity(entity),
      mImageName(imageName ? imageName : ""),
      mMovieFile(movieFile ? movieFile : ""),
      mWidth(width),
      mHeight(height),
      mFov(fov) {}

bool VScaleformModelPreview::Reassign() {
  VisRenderableTexture_cl* texture = mComponent ? mComponent->GetRenderableTexture() : nullptr;
  // Without a component or target, the previous texture and the reassign count stay as they were.
  if (!texture) return false;
  mShown = texture;
  ++mReassignCount;
  return true;
}
