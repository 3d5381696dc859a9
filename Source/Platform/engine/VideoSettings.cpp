// Video settings of the stand-in: adapter modes, the gamma ramp and resolution changes.
#include <algorithm>
#include <mutex>
#include <optional>

#include "Platform/engine/Vision.h"

namespace {

struct GammaRamp {
  float red = 1.0f, green = 1.0f, blue = 1.0f;
};

// When empty, the list is derived from GetModes. Any set vector replaces it, and an empty one
// makes the mode count 0.
std::optional<std::vector<VVideoMode>> gAdapterModes;
GammaRamp gGamma;
GammaRamp gSavedGamma;
// RestoreGamma refuses until SaveGamma has run at least once.
bool gGammaSaved = false;
int gGammaSets = 0;
int gResolutionChanges = 0;

// Returns a fresh copy on each call. By default every mode appears twice, so 3 listed modes give 6
// entries.
std::vector<VVideoMode> adapterModes() {
  if (gAdapterModes) return *gAdapterModes;
  std::vector<VVideoMode> modes;
  for (const VVideoMode& m : VVideo::GetModes()) {
    modes.push_back(m);  // 60 Hz
    modes.push_back(m);  // 144 Hz
  }
  return modes;
}

}  // namespace

int VVideo::GetAdapterModeCount(int adapter, int bitsPerPixel) {
  // Only adapter 0 at 32 bits per pixel has modes.
  if (adapter != 0 || bitsPerPixel != 32) return 0;
  return static_cast<int>(adapterModes().size());
}

bool VVideo::EnumAdapterModes(int adapter, int bitsPerPixel, VVideoMode* modes) {
  // modes must have room for GetAdapterModeCount entries, because the whole list is copied in.
  if (!modes || GetAdapterModeCount(adapter, bitsPerPixel) == 0) return false;
  const std::vector<VVideoMode> list = adapterModes();
  std::copy(list.begin(), list.end(), modes);
  return true;
}

void VVideo::SetAdapterModes(const std::vector<VVideoMode>& modes) { gAdapterModes = modes; }
void VVideo::ResetAdapterModes() { gAdapterModes.reset(); }

bool VVideo::SetGamma(int adapter, float red, float green, float blue) {
  if (adapter != 0) return false;
  gGamma = {red, green, blue};
  ++gGammaSets;
  return true;
}

bool VVideo::SaveGamma(int adapter) {
  if (adapter != 0) return false;
  gSavedGamma = gGamma;
  gGammaSaved = true;
  return true;
}

bool VVideo::RestoreGamma(int adapter) {
  if (adapter != 0 || !gGammaSaved) return false;
  gGamma = gSavedGamma;
  return true;
}

void VVideo::GetGamma(float& red, float& green, float& blue) {
  red = gGamma.red;
  green = gGamma.green;
  blue = gGamma.blue;
}

int VVideo::GetGammaSetCount() { return gGammaSets; }

// The flags argument is not read.
int VisVideo_cl::ChangeScreenResolution(int width, int height, bool fullscreen, int) {
  VVideo& video = Vision::Video;
  if (!video.IsInitialized() || width <= 0 || height <= 0) return 0;
  const std::vector<VVideoMode> modes = adapterModes();
  if (fullscreen) {
    // A full-screen size must match a listed mode exactly.
    if (std::none_of(modes.begin(), modes.end(), [&](const VVideoMode& m) { return m.width == width && m.height == height; }))
      return 0;
  } else {
    // Width and height are checked against separate maxima that may come from different modes.
    // With 1920x1080 and 1280x1024 listed, a 1920x1024 window is accepted.
    int maxWidth = 0, maxHeight = 0;
    for (const VVideoMode& m : modes) {
      maxWidth = std::max(maxWidth, m.width);
      maxHeight = std::max(maxHeight, m.height);
    }
    if (width > maxWidth || height > maxHeight) return 0;
  }
  // Both the live size and the configuration change; the retrace and multisampling settings are
  // left as they are.
  video.mWidth = width;
  video.mHeight = height;
  video.mConfig.width = width;
  video.mConfig.height = height;
  video.mConfig.fullscreen = fullscreen;
  ++gResolutionChanges;
  // The callback fires after the update, so listeners read the new size.
  Vision::Callbacks.OnVideoChanged.TriggerCallbacks();
  return 1;
}

int VisVideo_cl::GetChangeCount() { return gResolutionChanges; }
