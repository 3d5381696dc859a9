#pragma once
// Video stand-in: no window, a fixed list of modes and the current size.

#include <vector>

struct VVideoMode {
  int width;
  int height;
};

// The engine's current video configuration.
struct VVideoConfig {
  int width = 1280;
  int height = 720;
  bool fullscreen = true;
  bool waitVRetrace = true;
  int multisampling = 0;  // 0 off, 1 2x, 2 4x, 3 8x
};

class VVideo {
public:
  static const std::vector<VVideoMode>& GetModes();

  bool IsInitialized() const { return mInitialized; }
  int GetXRes() const { return mInitialized ? mWidth : 0; }
  int GetYRes() const { return mInitialized ? mHeight : 0; }
  // Switches to a listed mode and raises the video-changed callback; false for an unlisted index
  // or before initialisation.
  bool SetMode(int index);

  // Engine start and shut-down; start raises the video-initialised callback.
  void Init();
  void DeInit();

  VVideoConfig& GetConfig() { return mConfig; }

  // Adapter modes at a colour depth: every listed size at 60 and 144 Hz, so sizes repeat; only
  // 32 bits per pixel are offered. SetAdapterModes replaces the list (tests, other adapters).
  static int GetAdapterModeCount(int adapter, int bitsPerPixel);
  static bool EnumAdapterModes(int adapter, int bitsPerPixel, VVideoMode* modes);
  static void SetAdapterModes(const std::vector<VVideoMode>& modes);
  static void ResetAdapterModes();

  // Gamma ramp of the adapter (1.0 = neutral per channel); SaveGamma keeps the current ramp
  // for RestoreGamma. SetGamma counts its calls.
  static bool SetGamma(int adapter, float red, float green, float blue);
  static bool SaveGamma(int adapter);
  static bool RestoreGamma(int adapter);
  static void GetGamma(float& red, float& green, float& blue);
  static int GetGammaSetCount();

private:
  friend class VisVideo_cl;
  bool mInitialized = false;
  int mWidth = 1280;
  int mHeight = 720;
  VVideoConfig mConfig;
};

class VisVideo_cl {
public:
  // Applies a new size and window mode (and the configuration's retrace and multisampling);
  // raises the video-changed callback. 0 when refused: before initialisation, a size of zero or
  // less, a full-screen size the adapter does not list, or a window larger than the largest mode.
  static int ChangeScreenResolution(int width, int height, bool fullscreen, int flags);
  // Number of accepted changes (for checks).
  static int GetChangeCount();
};
