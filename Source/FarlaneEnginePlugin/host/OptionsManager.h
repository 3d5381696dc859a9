#pragma once
// The player's settings: video mode, gamma, post-processing, multisampling, vertical sync,
// volumes, scan lines, cursor, language, the last played save slot and the cross-save flag.
// Applies them to the engine, the sound and the interface movie and keeps them in the file
// "options" of the storage folder.

#include <string>
#include <vector>

#include "framework/Signal.h"

namespace OrvantaOptions {
class Options;
}

namespace Quill::QuillBase {
class LocaDatabase;
}

namespace Quill::Farlane {

class InputManager;
class SoundManager;

class OptionsManager {
public:
  struct VideoMode {
    int width;
    int height;
  };

  static constexpr const char* FileName = "options";
  static constexpr unsigned int FileVersion = 2;

  // Defaults, then the engine's current video configuration, post-processing, texture filter,
  // the saved gamma ramp and the adapter's modes.
  OptionsManager();
  // Gives the screen its gamma ramp from before the game back.
  ~OptionsManager();
  OptionsManager(const OptionsManager&) = delete;
  OptionsManager& operator=(const OptionsManager&) = delete;

  // Takes the volumes the sound system has now.
  void attachSoundManager(SoundManager* soundManager);
  // Where applyLanguage switches the texts and save reads the current language.
  void attachLocaDatabase(QuillBase::LocaDatabase* database) { mLocaDatabase = database; }
  // The input manager draws the game's cursor while the hardware cursor is off.
  void attachInputManager(InputManager* input) { mInputManager = input; }

  // Reads "options" of the folder and applies it; a missing or damaged file changes nothing.
  // False when nothing was applied.
  bool load(const std::string& folder);
  // Writes the settings to "options" of the folder; false (and a log line) when it was not written.
  bool save(const std::string& folder) const;
  // The window settings of the file, for the launcher before any manager exists; false when the
  // file is missing or damaged. Absent fields read as 0 / false.
  static bool loadVideoSettings(const char* folder, bool& fullscreen, int& width, int& height);

  void apply(const OrvantaOptions::Options& message);
  OrvantaOptions::Options toMessage() const;

  void setVideoMode(bool fullscreen, int width, int height);
  bool applyVideoMode();
  void setGamma(float value);
  void setTextureFilter(int value);
  void applyFxaa();
  void applyGlow();
  void applyMultisampling();
  void setVsync(bool value);
  void setScanlines(bool value);
  void setHardwareCursor(bool value);
  void applyLanguage();

  QuillBase::Signal<void (*)(int, int)> mResolutionChangedSignal;
  int mLastSaveSlot = -1;
  std::vector<VideoMode> mVideoModes;
  SoundManager* mSoundManager = nullptr;
  int mWidth = 1280;
  int mHeight = 720;
  bool mFullscreen = true;
  float mGamma = 0.5f;
  int mFxaa = 1;
  int mTextureFilter = 1;
  int mMultisampling = 0;
  int mGlow = 1;
  bool mVsync = true;
  bool mScanlines = true;
  bool mHardwareCursor = true;
  bool mCrossSaveAutoSync = false;
  float mEffectsVolume = 1.0f;
  float mMusicVolume = 1.0f;
  bool mTutorialsEnabled = true;
  int mLanguage = 2;
  // Whether a language can be chosen: one with texts (any known id while no texts are attached).
  bool acceptsLanguage(int id) const;

private:
  static std::string filePath(const std::string& folder);
  void applyTextureFilterMode();
  void applyGammaRamp();
  void reapplyResolution();
  void enumerateVideoModes();

  QuillBase::LocaDatabase* mLocaDatabase = nullptr;
  InputManager* mInputManager = nullptr;
};

}  // namespace Quill::Farlane
