#pragma once
// The options screen, opened from the main menu or from the pause menu of a running game. It
// shows the fourteen settings as small integers, applies most changes at once, and on accept
// switches the screen mode and language and writes the options file; discarding puts back what
// the screen saw when it opened.

#include "host/UISync.h"

#include "framework/NoneValue.h"
#include "framework/Signal.h"

#include <array>
#include <cstdint>
#include <string>

namespace FMOD {
class MusicSystem;
}

namespace Quill::Farlane {

class OptionsManager;

class OptionsUISync : public UISync {
public:
  static constexpr int SettingCount = 14;
  static constexpr int NoPendingReset = QuillBase::None;

  struct Mode {
    enum Enum { Closed = 0, MainMenu = 1, PauseMenu = 2 };
  };
  struct PopupKind {
    enum Enum { None = 0, ResetTutorials = 4 };
  };
  struct Setting {
    enum Enum {
      Resolution = 0,
      Fullscreen = 1,
      Gamma = 2,
      Fxaa = 3,
      TextureFilter = 4,
      Multisampling = 5,
      Glow = 6,
      Vsync = 7,
      MusicVolume = 8,
      EffectsVolume = 9,
      Scanlines = 10,
      Cursor = 11,
      Tutorials = 12,
      Language = 13
    };
  };

  explicit OptionsUISync(VScaleformMovieInstance* movie);
  ~OptionsUISync() override;

  // The settings the screen works on and the folder the options file goes to. Until they are
  // attached the screen neither opens nor applies anything.
  void attachOptions(OptionsManager* options, std::string storageFolder);
  // While a game runs: the world's tutorial flag, which the tutorials setting switches too.
  // Null when no game runs; the screen then also offers resolution, full screen and language.
  void setRunningGame(bool* worldTutorialsEnabled);
  bool isGameRunning() const { return mWorldTutorialsEnabled != nullptr; }

  void onMovieCall(VOnExternalInterfaceCall& call);

  void open(Mode::Enum variant);
  // Applies what only takes effect on accept, remembers the values and writes the options file.
  void accept();
  // Closes the screen and puts back every setting changed since it opened or was accepted.
  void closeAndRevert();
  // Sends the options' language to the movie (first language is 0 there).
  void sendLanguage();
  void sendPauseTip();
  // The loading tip shown in the pause menu at a calendar time.
  static int PauseTipId(std::uint64_t calendarTime);

  int getMode() const { return mMode; }
  bool isOpen() const { return mOpen; }
  int getCurrent(int index) const { return mCurrent[static_cast<std::size_t>(index)]; }
  int getSaved(int index) const { return mSaved[static_cast<std::size_t>(index)]; }
  int getPendingReset() const { return mPendingReset; }
  int getPopupKind() const { return mPopupKind; }

private:
  void readSettings();
  void applySetting(int index);
  void applyVideoMode(const std::array<int, SettingCount>& values);
  void sendLabels();
  // The possible and the current settings, in entry order, of the entries shown.
  void sendSettings(bool pauseMenu);
  bool isShown(int index) const;
  VScaleformValue possibleSetting(int index);
  void fillLocalizedStrings(const VScaleformValue& identifiers, const char* variablePath);
  void showResetPopup();
  void onPopupButton(int button);

  FMOD::MusicSystem* musicSystem() const;
  float musicVolume() const;  // 0 without music
  float effectsVolume() const;  // 0 without sound

  int mMode = Mode::Closed;
  std::array<int, SettingCount> mCurrent;
  std::array<int, SettingCount> mSaved;
  bool mOpen = false;
  bool mLabelsSent = false;
  int mPendingReset = NoPendingReset;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{0};
  int mPopupKind = PopupKind::None;

  OptionsManager* mOptions = nullptr;
  std::string mStorageFolder;
  bool* mWorldTutorialsEnabled = nullptr;
};

}  // namespace Quill::Farlane
