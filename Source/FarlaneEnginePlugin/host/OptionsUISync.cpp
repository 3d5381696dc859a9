/*
 * Keeps the options screen of the interface movie and the OptionsManager in step. Calls from the
 * movie arrive through the game's Scaleform signal at onMovieCall. That method opens the screen,
 * stores a changed value in mCurrent and applies it at once through applySetting, or it accepts,
 * discards or answers the reset-tutorials popup. Opening reads every setting into mCurrent and
 * copies it to mSaved, the baseline that closeAndRevert restores and accept replaces; resolution
 * and full screen are held back until accept. Settings travel as small integers indexed by
 * Setting, with gamma and volumes in tenths and languages counted from 0.
 */
#include "host/OptionsUISync.h"

#include "host/Game.h"
#include "host/OptionsManager.h"
#include "host/SoundManager.h"

#include "Platform/engine/Log.h"

#include "framework/FrameworkTextIds.h"
#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"
#include "simulation/world/ProfileHooks.h"

#include <cstdio>
#include <ctime>

namespace Quill::Farlane {

using QuillBase::LogLevel;
using QuillBase::quillLog;

namespace {

// Ids of localized texts passed to LocalizedText for the screen's labels, value names and popup.
struct Text {
  enum : int {
    ResetTitle = 3306,
    ResetQuestion = 3307,
    OptionsTitle = 3308,
    Accept = 3309,
    Discard = 3310,
    Off = 3311,
    MusicVolume = 3312,
    EffectsVolume = 3313,
    On = 3314,
    Resolution = 3315,
    Fullscreen = 3316,
    TextureFilter = 3317,
    TextureFilterStandard = 3318,
    TextureFilterHigh = 3319,
    Cursor = 3320,
    Tutorials = 3321,
    ResetTutorials = 1559,
    Yes = 3257,
    No = 3258,
    Language = 5116,
  };
};

// The popup's text field holds 63 bytes.
constexpr std::size_t PopupTextBytes = 63;

// Cut after at most `bytes` bytes without splitting a UTF-8 character.
std::string CutText(const char* text, std::size_t bytes) {
  // The whole text is copied first; when it already fits, it is returned unchanged.
  std::string cut(text);
  if (cut.size() <= bytes) return cut;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
  cut.resize(end);
  return cut;
}

// A setting shown as tenths: truncated like the screen shows it. The float product is exact for
// the eleven steps the screen writes (v × 0.1, v = 0..10).
int Tenths(float value) {
  // Truncates rather than rounds, e.g. 0.65 gives 6 and 1.0 gives 10.
  return static_cast<int>(value * 10.0f);
}

float FromTenths(int value) {
  // Inverse of Tenths for the screen's steps: 7 gives 0.7f.
  return static_cast<float>(value) * 0.1f;
}

}  // namespace

OptionsUISync::OptionsUISync(VScaleformMovieInstance* movie) : UISync(movie) {
  // -1 in every slot marks the values as unset until readSettings fills them; closeAndRevert
  // relies on this for full screen.
  mCurrent.fill(-1);
  mSaved.fill(-1);
  mMovieCallback.bind<&OptionsUISync::onMovieCall>(this);
  // Every Scaleform external call of the game now reaches onMovieCall.
  Game::ScaleformSignal.connect(mMovieCallback);
}

OptionsUISync::~OptionsUISync() {
  // Must run before the object goes, or the signal would keep calling into a destroyed screen.
  Game::ScaleformSignal.disconnect(mMovieCallback);
}

// Only stores the pointer and folder; nothing is read until open.
void OptionsUISync::attachOptions(OptionsManager* options, std::string storageFolder) {
  mOptions = options;
  mStorageFolder = std::move(storageFolder);
}

// Null switches the screen to its main-menu set of entries; see isShown.
void OptionsUISync::setRunningGame(bool* worldTutorialsEnabled) {
  mWorldTutorialsEnabled = worldTutorialsEnabled;
}

// ---- calls from the movie ----

void OptionsUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  // Shared output for the single integer argument of most calls.
  int value = 0;
  if (IsCall(call, "MainMenuButtonPressed")) {
    // Only argument 2 opens the main-menu variant, and not again while it is already showing.
    if (IntArgument(call, 0, value) && value == 2 && mMode != Mode::MainMenu) open(Mode::MainMenu);
  } else if (IsCall(call, "PauseMenuButtonPressed")) {
    if (mMode != Mode::PauseMenu) open(Mode::PauseMenu);
    // A new tip goes out on every press, also when the screen was already open.
    sendPauseTip();
  } else if (IsCall(call, "OptionsAccepted")) {
    accept();
  } else if (IsCall(call, "OptionsClosed") || IsCall(call, "OptionsDiscarded")) {
    // Closing and discarding are handled alike: everything changed since opening is put back.
    closeAndRevert();
  } else if (IsCall(call, "PauseMainButtonPressed")) {
    // Only arguments 0 and 2 leave with a revert; other buttons leave the settings as they are.
    if (IntArgument(call, 0, value) && (value == 0 || value == 2)) closeAndRevert();
  } else if (IsCall(call, "OptionsChanged", 2)) {
    int index = 0;
    // Both arguments must be integers, else the call is dropped without a change.
    if (!IntArgument(call, 0, index) || !IntArgument(call, 1, value)) return;
    if (index < 0 || index >= SettingCount) {
      quillLog(LogLevel::Warning, "OptionsUISync: no setting %d", index);
      return;
    }
    // The value is stored even for resolution and full screen, which applySetting skips; accept
    // picks them up from mCurrent.
    mCurrent[static_cast<std::size_t>(index)] = value;
    applySetting(index);
  } else if (IsCall(call, "FillLocalizedStrings", 2)) {
    if (call.m_pArgs[0].IsArray() && call.m_pArgs[1].IsString()) {
      // The first argument lists text ids, the second names the movie variable that receives the
      // texts.
      fillLocalizedStrings(call.m_pArgs[0], call.m_pArgs[1].GetString());
    }
  } else if (IsCall(call, "OptionsReset")) {
    if (!IntArgument(call, 0, value)) return;
    // Kept until a popup button clears it again.
    mPendingReset = value;
    showResetPopup();
  } else if (IsCall(call, "PopupButtonClicked")) {
    // Clicks while no popup of this screen is up are ignored.
    if (mPopupKind == PopupKind::None || !IntArgument(call, 0, value)) return;
    onPopupButton(value);
  }
}

void OptionsUISync::onPopupButton(int button) {
  if (mPopupKind == PopupKind::ResetTutorials && button == 0) {
    FarlaneBase::ProfileHooks::ResetTutorialsCallback();
    // Resetting changes whether the tutorials entry offers its reset button, so an open screen is
    // sent again; this also rereads the settings, making the shown values the new baseline for
    // revert.
    if (mMode != Mode::Closed) open(static_cast<Mode::Enum>(mMode));
  }
  // Only outside a running game does this screen hide the popup itself.
  if (!isGameRunning()) invokeMovie("_root.guiManager.setPopupVisibility", false, false);
  mPopupKind = PopupKind::None;
  // Any button, including No, ends the popup and forgets the pending reset.
  mPendingReset = NoPendingReset;
}

void OptionsUISync::showResetPopup() {
  VScaleformValue buttons = createArray();
  buttons.SetArraySize(2);
  buttons.SetArrayElement(0, VScaleformValue(LocalizedText(Text::Yes)));
  buttons.SetArrayElement(1, VScaleformValue(LocalizedText(Text::No)));
  const std::string title = LocalizedText(Text::ResetTitle);
  // Only the question is cut to the popup's field; the title goes out whole.
  const std::string question = CutText(LocalizedText(Text::ResetQuestion), PopupTextBytes);
  // The movie takes every popup as one array: kind, title, text, buttons.
  VScaleformValue popup = createArray();
  popup.SetArraySize(4);
  popup.SetArrayElement(0, VScaleformValue(0));
  popup.SetArrayElement(1, VScaleformValue(title.c_str()));
  popup.SetArrayElement(2, VScaleformValue(question.c_str()));
  popup.SetArrayElement(3, buttons);
  invokeMovie("_root.guiManager.showPopup", popup);
  // Marks the popup as up so PopupButtonClicked is handled.
  mPopupKind = PopupKind::ResetTutorials;
}

void OptionsUISync::fillLocalizedStrings(const VScaleformValue& identifiers, const char* variablePath) {
  // Without a movie there is no variable to fill.
  if (!mMovie) return;
  VScaleformValue texts = mMovie->GetVariable(variablePath);
  // A missing or non-array variable is replaced by a new array.
  if (!texts.IsArray()) mMovie->createScaleformArray(texts);
  const unsigned count = identifiers.GetArraySize();
  // Sized to the identifiers so that entry i answers identifier i.
  texts.SetArraySize(count);
  QuillBase::LocaDatabase* loca = mRegistry.locaDatabase;
  for (unsigned i = 0; i < count; ++i) {
    const VScaleformValue identifier = identifiers.GetArrayElement(i);
    // A non-string identifier, or no database, gives an empty text at that position.
    const char* text = loca && identifier.IsString() ? loca->getLocalizedString(identifier.GetString()) : "";
    texts.SetArrayElement(i, VScaleformValue(text));
  }
  // Stored back under the same path once every text is set.
  mMovie->SetVariable(variablePath, texts);
}

// ---- opening, applying, accepting, reverting ----

void OptionsUISync::readSettings() {
  const OptionsManager& o = *mOptions;
  int resolution = -1;
  // The resolution entry is the index of the first video mode equal to the current output size, or
  // -1 when none matches.
  const int width = Vision::Video.GetXRes();
  const int height = Vision::Video.GetYRes();
  for (std::size_t i = 0; i < o.mVideoModes.size(); ++i) {
    if (o.mVideoModes[i].width == width && o.mVideoModes[i].height == height) {
      resolution = static_cast<int>(i);
      break;
    }
  }
  // Order must follow Setting, since indices from the movie and applySetting address this array.
  // Booleans become 0/1, gamma and volumes become tenths, and the language counts from 0 where the
  // options count from 1.
  mCurrent = {resolution,
              o.mFullscreen ? 1 : 0,
              Tenths(o.mGamma),
              o.mFxaa,
              o.mTextureFilter,
              o.mMultisampling,
              o.mGlow,
              o.mVsync ? 1 : 0,
              Tenths(musicVolume()),
              Tenths(effectsVolume()),
              o.mScanlines ? 1 : 0,
              o.mHardwareCursor ? 1 : 0,
              o.mTutorialsEnabled ? 1 : 0,
              o.mLanguage - 1};
  // The baseline closeAndRevert goes back to; opening again therefore keeps whatever was applied
  // in between.
  mSaved = mCurrent;
}

void OptionsUISync::open(Mode::Enum variant) {
  if (!mOptions) {
    quillLog(LogLevel::Warning, "OptionsUISync: no options to show");
    return;
  }
  // Any variant other than PauseMenu, including Closed, opens the main-menu one.
  const bool pauseMenu = variant == Mode::PauseMenu;
  // Fresh values first, so the entries sent below show the present state.
  readSettings();
  sendLabels();
  sendSettings(pauseMenu);
  mOpen = true;
  mMode = pauseMenu ? Mode::PauseMenu : Mode::MainMenu;
}

void OptionsUISync::applySetting(int index) {
  if (!mOptions) return;
  OptionsManager& o = *mOptions;
  // The value the movie sent, already stored in mCurrent.
  const int v = mCurrent[static_cast<std::size_t>(index)];
  // Post-processing is switched only on a real change: applying it is not free.
  const auto storeAndApply = [&](int& member, void (OptionsManager::*apply)()) {
    if (v == member) return;
    member = v;
    (o.*apply)();
  };
  switch (index) {
    case Setting::Gamma:
      // Setters run even for an unchanged value; only the three post-processing members are
      // guarded.
      o.setGamma(FromTenths(v));
      break;
    case Setting::Fxaa:
      storeAndApply(o.mFxaa, &OptionsManager::applyFxaa);
      break;
    case Setting::TextureFilter:
      o.setTextureFilter(v);
      break;
    case Setting::Multisampling:
      storeAndApply(o.mMultisampling, &OptionsManager::applyMultisampling);
      break;
    case Setting::Glow:
      storeAndApply(o.mGlow, &OptionsManager::applyGlow);
      break;
    case Setting::Vsync:
      o.setVsync(v != 0);
      break;
    case Setting::MusicVolume:
      // Compared as floats: 7 tenths becomes 0.7f and matches a stored 0.7f exactly, so the music
      // system is touched only on a change.
      if (FromTenths(v) != o.mMusicVolume) {
        o.mMusicVolume = FromTenths(v);
        // Without a music system only the stored volume changes.
        if (FMOD::MusicSystem* music = musicSystem()) music->setVolume(o.mMusicVolume);
      }
      break;
    case Setting::EffectsVolume:
      if (FromTenths(v) != o.mEffectsVolume) {
        o.mEffectsVolume = FromTenths(v);
        // Without a sound manager only the stored volume changes.
        if (o.mSoundManager) o.mSoundManager->setEffectsVolume(o.mEffectsVolume);
      }
      break;
    case Setting::Scanlines:
      o.setScanlines(v != 0);
      break;
    case Setting::Cursor:
      o.setHardwareCursor(v != 0);
      break;
    case Setting::Tutorials:
      o.mTutorialsEnabled = v != 0;
      // In a running game the world's flag follows at once.
      if (mWorldTutorialsEnabled) *mWorldTutorialsEnabled = o.mTutorialsEnabled;
      break;
    case Setting::Language:
      // The screen's 0-based index becomes the options' 1-based language; applyLanguage on accept
      // makes it take effect.
      if (o.acceptsLanguage(v + 1)) o.mLanguage = v + 1;
      else hkvLog::Warning("Options screen: language %d has no texts; keeping language %d", v + 1, o.mLanguage);
      break;
    default:  // resolution and full screen wait for accept
      break;
  }
}

void OptionsUISync::applyVideoMode(const std::array<int, SettingCount>& values) {
  OptionsManager& o = *mOptions;
  int width = o.mWidth;
  int height = o.mHeight;
  // -1 (current size not in the list) or any out-of-range index keeps the present size, so only
  // the full-screen flag may change. Example: a size missing from mVideoModes leaves width and
  // height at o.mWidth and o.mHeight.
  const int mode = values[Setting::Resolution];
  if (mode >= 0 && static_cast<std::size_t>(mode) < o.mVideoModes.size()) {
    width = o.mVideoModes[static_cast<std::size_t>(mode)].width;
    height = o.mVideoModes[static_cast<std::size_t>(mode)].height;
  }
  o.setVideoMode(values[Setting::Fullscreen] != 0, width, height);
}

void OptionsUISync::accept() {
  if (!mOptions) return;
  // Language first, then the video mode, each taken from the values applySetting or the movie
  // left.
  mOptions->applyLanguage();
  applyVideoMode(mCurrent);
  // The accepted values become the baseline for any later revert.
  mSaved = mCurrent;
  if (mMode != Mode::Closed) {
    mOpen = false;
    mMode = Mode::Closed;
  }
  // Written even when the screen was not shown, e.g. for an OptionsAccepted call while Closed.
  mOptions->save(mStorageFolder);
}

void OptionsUISync::closeAndRevert() {
  if (mMode != Mode::Closed) {
    mOpen = false;
    mMode = Mode::Closed;
  }
  if (!mOptions) return;
  // Only settings that differ from the baseline are reapplied, one by one through applySetting;
  // resolution and full screen fall through there and are handled below.
  for (int i = 0; i < SettingCount; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (mCurrent[index] == mSaved[index]) continue;
    mCurrent[index] = mSaved[index];
    applySetting(i);
  }
  // Before the screen was ever opened there is nothing to go back to; the "unset" values would
  // otherwise switch a windowed game to full screen.
  if (mSaved[Setting::Fullscreen] < 0) return;
  // Runs whether or not resolution or full screen changed.
  applyVideoMode(mSaved);
}

// ---- calls to the movie ----

bool OptionsUISync::isShown(int index) const {
  // Outside a running game every entry is shown.
  if (!isGameRunning()) return true;
  // During a game 11 of the 14 entries remain.
  return index != Setting::Resolution && index != Setting::Fullscreen && index != Setting::Language;
}

void OptionsUISync::sendLabels() {
  VScaleformValue labels = createArray();
  labels.SetArraySize(3);
  // Order: title, accept, discard.
  labels.SetArrayElement(0, VScaleformValue(LocalizedText(Text::OptionsTitle)));
  labels.SetArrayElement(1, VScaleformValue(LocalizedText(Text::Accept)));
  labels.SetArrayElement(2, VScaleformValue(LocalizedText(Text::Discard)));
  invokeMovieMethod("_root.guiManager.setOptions_labelTexts", &labels);
  mLabelsSent = true;
}

VScaleformValue OptionsUISync::possibleSetting(int index) {
  // Ten texts after Off give eleven values, one for each tenth 0..10 that Tenths yields.
  static const char* const Tenth[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Max"};
  std::vector<std::string> values;
  std::string label;
  const auto offOn = [&] {
    values = {LocalizedText(Text::Off), LocalizedText(Text::On)};
  };
  const auto tenths = [&] {
    values = {LocalizedText(Text::Off)};
    values.insert(values.end(), std::begin(Tenth), std::end(Tenth));
  };
  bool resetButton = false;
  switch (index) {
    case Setting::Resolution: {
      label = LocalizedText(Text::Resolution);
      char text[32];
      for (const auto& mode : mOptions->mVideoModes) {
        // Each mode reads like "1920 X 1080"; 32 bytes hold any two ints in this form.
        std::snprintf(text, sizeof text, "%d X %d", mode.width, mode.height);
        values.emplace_back(text);
      }
      break;
    }
    case Setting::Fullscreen: label = LocalizedText(Text::Fullscreen); offOn(); break;
    case Setting::Gamma: label = "Gamma"; tenths(); break;
    case Setting::Fxaa: label = "FXAA"; offOn(); break;
    case Setting::TextureFilter:
      label = LocalizedText(Text::TextureFilter);
      values = {LocalizedText(Text::TextureFilterStandard), LocalizedText(Text::TextureFilterHigh)};
      break;
    case Setting::Multisampling:
      label = "Multisampling";
      // Four values, so the setting ranges 0..3.
      values = {LocalizedText(Text::Off), "2x", "4x", "8x"};
      break;
    case Setting::Glow: label = "Glow"; offOn(); break;
    case Setting::Vsync: label = "Vsync"; offOn(); break;
    case Setting::MusicVolume: label = LocalizedText(Text::MusicVolume); tenths(); break;
    case Setting::EffectsVolume: label = LocalizedText(Text::EffectsVolume); tenths(); break;
    case Setting::Scanlines: label = "Scanlines"; offOn(); break;
    case Setting::Cursor:
      label = LocalizedText(Text::Cursor);
      values = {"Software", "Hardware"};
      break;
    case Setting::Tutorials:
      label = LocalizedText(Text::Tutorials);
      offOn();
      // The player profile answers; without one no tutorial was shown.
      resetButton = FarlaneBase::ProfileHooks::AnyTutorialShownCallback();
      break;
    case Setting::Language: {
      label = LocalizedText(Text::Language);
      QuillBase::LocaDatabase* loca = mRegistry.locaDatabase;
      // One name per language id from German to Spanish in id order; empty names when no database
      // is registered keep the list length the same.
      for (int id = QuillBase::Language::German; id <= QuillBase::Language::Spanish; ++id) {
        values.push_back(loca ? loca->getLanguageName(id) : std::string());
      }
      break;
    }
    default:
      break;
  }

  VScaleformValue valueTexts = createArray();
  valueTexts.SetArraySize(static_cast<unsigned>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    valueTexts.SetArrayElement(static_cast<unsigned>(i), VScaleformValue(values[i].c_str()));
  }
  VScaleformValue entry = createArray();
  // Entry layout: index, label, value texts, slider flag, and with the reset button two more, 1
  // and its label.
  entry.SetArraySize(resetButton ? 6 : 4);
  entry.SetArrayElement(0, VScaleformValue(index));
  entry.SetArrayElement(1, VScaleformValue(label.c_str()));
  entry.SetArrayElement(2, valueTexts);
  // Only the two volumes are drawn as sliders.
  const bool slider = index == Setting::MusicVolume || index == Setting::EffectsVolume;
  entry.SetArrayElement(3, VScaleformValue(slider ? 1 : 0));
  if (resetButton) {
    entry.SetArrayElement(4, VScaleformValue(1));
    entry.SetArrayElement(5, VScaleformValue(LocalizedText(Text::ResetTutorials)));
  }
  return entry;
}

void OptionsUISync::sendSettings(bool pauseMenu) {
  VScaleformValue possible = createArray();
  VScaleformValue current = createArray();
  // Positions are packed over hidden entries, so in a running game a setting may sit at a lower
  // position than its index; element 0 of each entry still carries the index.
  unsigned count = 0;
  for (int i = 0; i < SettingCount; ++i) {
    if (!isShown(i)) continue;
    possible.SetArrayElement(count, possibleSetting(i));
    current.SetArrayElement(count, VScaleformValue(mCurrent[static_cast<std::size_t>(i)]));
    ++count;
  }
  // The pause menu has its own pair of movie methods.
  invokeMovieMethod(pauseMenu ? "_root.guiManager.pausemenuSetOptions_possibleSettings"
                              : "_root.guiManager.setOptions_possibleSettings",
                    &possible);
  invokeMovieMethod(pauseMenu ? "_root.guiManager.pausemenuSetOptions_currentSettings"
                              : "_root.guiManager.setOptions_currentSettings",
                    &current);
}

void OptionsUISync::sendLanguage() {
  if (!mOptions) return;
  // The options count languages from 1, the movie from 0.
  invokeMovie("_root.guiManager.SetLanguage", mOptions->mLanguage - 1);
}

int OptionsUISync::PauseTipId(std::uint64_t calendarTime) {
  // Only the low 32 bits count, and the tip changes every second. Example with Count 10 and low
  // bits 1234567: FirstId + 7.
  const auto low = static_cast<std::uint32_t>(calendarTime);
  return QuillBase::LoadingTips::FirstId + static_cast<int>(low % QuillBase::LoadingTips::Count);
}

void OptionsUISync::sendPauseTip() {
  const int id = PauseTipId(static_cast<std::uint64_t>(std::time(nullptr)));
  invokePauseMenuSetTip(mMovie, VScaleformValue(LocalizedText(id)));
}

// ---- sound ----

FMOD::MusicSystem* OptionsUISync::musicSystem() const {
  // Needs attached options; it is reached from readSettings and applySetting, which only run after
  // checking for them.
  SoundManager* sound = mOptions->mSoundManager;
  return sound ? sound->getMusicSystem() : nullptr;
}

float OptionsUISync::musicVolume() const {
  float volume = 0.0f;
  // A failing getVolume leaves 0.
  if (FMOD::MusicSystem* music = musicSystem()) music->getVolume(&volume);
  return volume;
}

float OptionsUISync::effectsVolume() const {
  float volume = 0.0f;
  // Without an sfx category the volume keeps its 0.
  if (SoundManager* sound = mOptions->mSoundManager) sound->getEffectsVolume(volume);
  return volume;
}

}  // namespace Quill::Farlane
