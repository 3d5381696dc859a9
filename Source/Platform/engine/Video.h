#pragma once
// Video stand-in: no window, a fixed list of modes and the current size.

#include <vector>

struct VVideoMode {
  int width;
  int height;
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

private:
  bool mInitialized = false;
  int mWidth = 1280;
  int mHeight = 720;
};
