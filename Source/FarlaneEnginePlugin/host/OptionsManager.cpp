/*
 * Holds the player's settings and pushes each one to the engine, the sound or the interface movie.
 * load reads the record file into a message, and apply checks and applies it field by field; save
 * builds a message from the current values through toMessage. Most setters return early on an
 * unchanged value, so a file repeating the current settings restarts nothing, while multisampling
 * and vertical sync changes reapply the current resolution. The constructor starts from the
 * engine's running video configuration and saves the gamma ramp that the destructor restores.
 */
#include "host/OptionsManager.h"

#include <algorithm>
#include <filesystem>

#include "OptionsSave.pb.h"
#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"
#include "framework/RecordFile.h"
#include "host/InputManager.h"
#include "host/SoundManager.h"

#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"
#include "Platform/os/MessageBox.h"
#include "Platform/os/SystemCursor.h"

namespace Quill::Farlane {

namespace {

constexpr const char* InterfaceMovie = "scaleform/GUIManager.gfx";
constexpr const char* FxaaType = "VPostProcessFXAA";
constexpr const char* GlowType = "VPostProcessGlow";
constexpr int DefaultLanguage = 2;

// NaN fails both comparisons.
bool UnitValue(float value) { return value >= 0.0f && value <= 1.0f; }

// Looks the movie up by file name; null while it is not loaded.
VScaleformMovieInstance* interfaceMovie() {
  for (VScaleformMovieInstance* movie : VScaleformManager::GlobalManager().GetMovies())
    if (movie->GetFileName() == InterfaceMovie) return movie;
  return nullptr;
}

// A render context without a component of this type leaves it untouched; any setting above 0 turns
// it on.
void activatePostProcessor(const char* type, int setting) {
  if (VPostProcessingBaseComponent* component = VisRenderer_cl::GetMainRenderContext()->GetComponentOfType(type))
    component->SetActive(setting > 0);
}

}  // namespace

// Taking the running configuration makes later setVideoMode calls compare against the real mode,
// so an unchanged mode is not reapplied.
OptionsManager::OptionsManager() {
  const VVideoConfig& config = Vision::Video.GetConfig();
  mWidth = config.width;
  mHeight = config.height;
  mFullscreen = config.fullscreen;
  mMultisampling = config.multisampling;
  mVsync = config.waitVRetrace;
  applyFxaa();
  applyGlow();
  applyTextureFilterMode();
  // Saved before any ramp of ours is set, so the destructor can restore the screen's ramp from
  // before the game.
  VVideo::SaveGamma(0);
  enumerateVideoModes();
}

OptionsManager::~OptionsManager() { VVideo::RestoreGamma(0); }

void OptionsManager::enumerateVideoModes() {
  const int count = VVideo::GetAdapterModeCount(0, 32);
  if (count <= 0) return;
  std::vector<VVideoMode> modes(static_cast<std::size_t>(count));
  if (!VVideo::EnumAdapterModes(0, 32, modes.data())) return;
  // Modes sharing a width and height are kept once, in the adapter's order; a 1920x1080 listed
  // twice appears once.
  for (const VVideoMode& m : modes) {
    const bool known = std::any_of(mVideoModes.begin(), mVideoModes.end(),
                                   [&](const VideoMode& v) { return v.width == m.width && v.height == m.height; });
    if (!known) mVideoModes.push_back({m.width, m.height});
  }
}

void OptionsManager::attachSoundManager(SoundManager* soundManager) {
  mSoundManager = soundManager;
  if (!soundManager) return;
  float volume = 0.0f;
  // Only a successful read is taken; otherwise the effects volume keeps its default of 1.0.
  if (soundManager->getEffectsVolume(volume)) {
    mEffectsVolume = volume;
    soundManager->setEffectsVolume(volume);
  }
  // Zeroed first, so the music volume reads 0 when there is no music system.
  mMusicVolume = 0.0f;
  if (FMOD::MusicSystem* music = soundManager->getMusicSystem()) music->getVolume(&mMusicVolume);
}

std::string OptionsManager::filePath(const std::string& folder) {
  // Examples: "" gives "options", "saves/" and "saves" both give "saves/options".
  if (folder.empty() || folder.back() == '/') return folder + FileName;
  return folder + "/" + FileName;
}

bool OptionsManager::load(const std::string& folder) {
  OrvantaOptions::Options message;
  const std::string path = filePath(folder);
  // A save cut short by a kill leaves its temporary file; the options file itself is whole.
  std::error_code ec;
  std::filesystem::remove(path + ".tmp", ec);
  // A first start has no options file yet: that is not an error, the defaults simply stay.
  if (!std::filesystem::exists(path, ec)) {
    QuillBase::quillLog(QuillBase::LogLevel::Info, "No options file \"%s\" yet: the settings keep their defaults",
                        path.c_str());
    return false;
  }
  // A damaged file returns false before apply, so no setting changes.
  if (!QuillBase::RecordFile::readFile(path, message)) return false;
  apply(message);
  return true;
}

bool OptionsManager::save(const std::string& folder) const {
  const QuillBase::RecordResult result = QuillBase::RecordFile::writeFile(filePath(folder), toMessage());
  if (!result) hkvLog::Warning("Options not saved: %s", result.reason.c_str());
  return result.ok;
}

bool OptionsManager::loadVideoSettings(const char* folder, bool& fullscreen, int& width, int& height) {
  OrvantaOptions::Options message;
  // Static and touching no manager; a null folder or an unreadable file leaves the outputs
  // unchanged.
  if (!folder || !QuillBase::RecordFile::readFile(filePath(folder), message)) return false;
  fullscreen = message.fullscreen();
  width = static_cast<int>(message.width());
  height = static_cast<int>(message.height());
  return true;
}

void OptionsManager::apply(const OrvantaOptions::Options& message) {
  // A file is outside input: settings it cannot mean are refused, and the current value stays
  // (and is what the next save writes).
  if (!message.has_language()) {
    // A file without a language resets it to DefaultLanguage (2) rather than keeping the current
    // one.
    mLanguage = DefaultLanguage;
  } else if (message.language() <= static_cast<std::uint32_t>(QuillBase::Language::Count) &&
             acceptsLanguage(static_cast<int>(message.language()))) {
    // Ids above Count are refused before the cast to int, so a large stored value cannot wrap to a
    // negative id.
    mLanguage = static_cast<int>(message.language());
  } else {
    hkvLog::Warning("Options: language %u has no texts; keeping language %d", message.language(), mLanguage);
  }
  // Not range-checked here; setVideoMode does nothing when the mode already matches.
  setVideoMode(message.fullscreen(), static_cast<int>(message.width()), static_cast<int>(message.height()));
  // UnitValue also refuses NaN, which would slip past setGamma's clamp.
  if (UnitValue(message.gamma())) setGamma(message.gamma());
  else hkvLog::Warning("Options: gamma %g is not between 0 and 1; keeping %g", message.gamma(), mGamma);
  // Any value is stored; applyTextureFilterMode treats every value but 1 alike.
  setTextureFilter(static_cast<int>(message.texture_filter()));
  if (static_cast<int>(message.fxaa()) != mFxaa) {
    mFxaa = static_cast<int>(message.fxaa());
    applyFxaa();
  }
  // Changing multisampling resets the resolution, so it is applied only on a real change.
  if (static_cast<int>(message.multisampling()) != mMultisampling) {
    mMultisampling = static_cast<int>(message.multisampling());
    applyMultisampling();
  }
  if (static_cast<int>(message.glow()) != mGlow) {
    mGlow = static_cast<int>(message.glow());
    applyGlow();
  }
  setVsync(message.vsync());
  if (!UnitValue(message.effects_volume())) {
    hkvLog::Warning("Options: effects volume %g is not between 0 and 1; keeping %g", message.effects_volume(),
                    mEffectsVolume);
  } else if (message.effects_volume() != mEffectsVolume) {
    mEffectsVolume = message.effects_volume();
    // The volume is stored even without a sound manager, so the next save still writes it.
    if (mSoundManager) mSoundManager->setEffectsVolume(mEffectsVolume);
  }
  if (!UnitValue(message.music_volume())) {
    hkvLog::Warning("Options: music volume %g is not between 0 and 1; keeping %g", message.music_volume(),
                    mMusicVolume);
  } else if (message.music_volume() != mMusicVolume) {
    mMusicVolume = message.music_volume();
    if (FMOD::MusicSystem* music = mSoundManager ? mSoundManager->getMusicSystem() : nullptr)
      music->setVolume(mMusicVolume);
  }
  if (message.has_scanlines()) setScanlines(message.scanlines());
  // Only files of version 2 or later carry a trusted slot; otherwise -1, which means no slot.
  mLastSaveSlot = message.version() >= 2 && message.has_last_save_slot() ? static_cast<int>(message.last_save_slot()) : -1;
  // Applied only when present, because setHardwareCursor changes the system's cursor display
  // count.
  if (message.has_hardware_cursor()) setHardwareCursor(message.hardware_cursor());
  if (message.has_cross_save_auto_sync()) mCrossSaveAutoSync = message.cross_save_auto_sync();
}

OrvantaOptions::Options OptionsManager::toMessage() const {
  OrvantaOptions::Options message;
  message.set_version(FileVersion);
  message.set_width(static_cast<std::uint32_t>(mWidth));
  message.set_height(static_cast<std::uint32_t>(mHeight));
  message.set_fullscreen(mFullscreen);
  message.set_gamma(mGamma);
  message.set_fxaa(static_cast<std::uint32_t>(mFxaa));
  message.set_texture_filter(static_cast<std::uint32_t>(mTextureFilter));
  message.set_multisampling(static_cast<std::uint32_t>(mMultisampling));
  message.set_glow(static_cast<std::uint32_t>(mGlow));
  message.set_vsync(mVsync);
  message.set_effects_volume(mEffectsVolume);
  message.set_music_volume(mMusicVolume);
  // -1 is left out, so load reads the absence back as -1.
  if (mLastSaveSlot != -1) message.set_last_save_slot(static_cast<std::uint32_t>(mLastSaveSlot));
  message.set_scanlines(mScanlines);
  message.set_hardware_cursor(mHardwareCursor);
  message.set_cross_save_auto_sync(mCrossSaveAutoSync);
  // Without the texts attached the options' own language is the current one.
  message.set_language(static_cast<std::uint32_t>(mLocaDatabase ? mLocaDatabase->getLanguage() : mLanguage));
  return message;
}

void OptionsManager::setVideoMode(bool fullscreen, int width, int height) {
  if (fullscreen == mFullscreen && width == mWidth && height == mHeight) return;
  // A fullscreen toggle alone emits no signal. Example: 1280x720 windowed to 1280x720 fullscreen
  // emits nothing; to 1920x1080 it emits (1920, 1080) once the mode is applied.
  const bool resized = width != mWidth || height != mHeight;
  mFullscreen = fullscreen;
  mWidth = width;
  mHeight = height;
  if (applyVideoMode() && resized) mResolutionChangedSignal.emit(width, height);
}

bool OptionsManager::applyVideoMode() {
  const VVideoConfig& config = Vision::Video.GetConfig();
  // The resolution is changed only when the engine's mode differs; the gamma ramp is still applied
  // in fullscreen.
  if (config.fullscreen != mFullscreen || config.width != mWidth || config.height != mHeight) {
    if (VisVideo_cl::ChangeScreenResolution(mWidth, mHeight, mFullscreen, 0) == 0) {
      MessageBoxA(nullptr, "Error setting videomode", "Error", MB_OK | MB_ICONWARNING);
      return false;
    }
  }
  if (mFullscreen) applyGammaRamp();
  return true;
}

void OptionsManager::applyGammaRamp() {
  // A higher setting gives a lower ramp value: gamma 0 gives 1.5, 0.5 gives 1.0, 1 gives 0.5.
  const float ramp = 1.5f - mGamma;
  VVideo::SetGamma(0, ramp, ramp, ramp);
}

void OptionsManager::setGamma(float value) {
  value = std::clamp(value, 0.0f, 1.0f);
  if (value == mGamma) return;
  mGamma = value;
  // Windowed, the value is only stored; the next fullscreen applyVideoMode applies it.
  if (mFullscreen) applyGammaRamp();
}

void OptionsManager::setTextureFilter(int value) {
  if (value == mTextureFilter) return;
  mTextureFilter = value;
  applyTextureFilterMode();
}

void OptionsManager::applyTextureFilterMode() {
  // Only setting 1 takes the first filter mode; 0 and any out-of-range value from a file take the
  // second.
  if (mTextureFilter == 1)
    VisRenderer_cl::SetDefaultTextureFilterMode(8, -0.5f);
  else
    VisRenderer_cl::SetDefaultTextureFilterMode(7, 0.5f);
}

void OptionsManager::applyFxaa() { activatePostProcessor(FxaaType, mFxaa); }

void OptionsManager::applyGlow() { activatePostProcessor(GlowType, mGlow); }

void OptionsManager::reapplyResolution() {
  const VVideoConfig& config = Vision::Video.GetConfig();
  // Re-sets the current mode so that changes written into the configuration take effect.
  VisVideo_cl::ChangeScreenResolution(config.width, config.height, config.fullscreen, 0);
}

void OptionsManager::applyMultisampling() {
  // Values outside 1..3 go to the engine as 0, while mMultisampling keeps the raw value that save
  // writes.
  Vision::Video.GetConfig().multisampling = mMultisampling >= 1 && mMultisampling <= 3 ? mMultisampling : 0;
  reapplyResolution();
}

void OptionsManager::setVsync(bool value) {
  if (value == mVsync) return;
  mVsync = value;
  // Written into the configuration before reapplyResolution, which reads it back.
  Vision::Video.GetConfig().waitVRetrace = value;
  reapplyResolution();
}

void OptionsManager::setScanlines(bool value) {
  // Stored even without the interface movie, so the value is still saved.
  mScanlines = value;
  if (VScaleformMovieInstance* movie = interfaceMovie()) {
    const VScaleformValue visible(value);
    movie->Invoke("_root.guiManager.scanlinesSetVisibility", &visible, 1);
  }
}

void OptionsManager::setHardwareCursor(bool value) {
  // The display count is a counter, not a flag: earlier shows or hides must all be undone.
  if (value)
    while (ShowCursor(1) <= 0) {
    }
  else
    while (ShowCursor(0) >= 0) {
    }
  // The drawn cursor is the opposite of the hardware cursor: exactly one of them shows.
  if (mInputManager) mInputManager->setCursorDrawing(!value);
  mHardwareCursor = value;
}

bool OptionsManager::acceptsLanguage(int id) const {
  // With texts attached their list decides; otherwise ids 1 to Count - 1 pass and 0 is refused.
  if (mLocaDatabase) return mLocaDatabase->hasLanguage(id);
  return id > 0 && id < QuillBase::Language::Count;
}

void OptionsManager::applyLanguage() {
  // Without texts attached the language is only stored, and toMessage writes it.
  if (mLocaDatabase) mLocaDatabase->setLanguage(mLanguage);
}

}  // namespace Quill::Farlane
