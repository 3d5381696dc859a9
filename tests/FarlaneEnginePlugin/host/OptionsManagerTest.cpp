// Options: defaults, the options file, and applying settings to video, sound, movie and texts.
#include "OptionsSave.pb.h"
#include "framework/LocaDatabase.h"
#include "host/OptionsManager.h"
#include "host/SoundManager.h"

#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"
#include "Platform/os/SystemCursor.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <iterator>
#include <memory>

using namespace Quill::Farlane;
using OrvantaTest::TestHome;

namespace {

// Returns the green channel of the engine's gamma ramp. These tests always set all three channels
// alike.
float gammaRamp() {
  float r, g, b;
  VVideo::GetGamma(r, g, b);
  return g;
}

// Looks up the main render context's post-processor of the given type. The component is expected
// to be there.
bool postProcessorActive(const char* type) {
  return VisRenderer_cl::GetMainRenderContext()->GetComponentOfType(type)->IsActive();
}

// Each test starts at 1280 by 720 full screen, with vsync on, no multisampling, a gamma of 1 and a
// cursor counter of 0. TearDown restores all of these and also unloads movies, search paths and
// sound state.
struct OptionsFixture : ::testing::Test {
  TestHome home;
  void SetUp() override {
    videoWasUp = Vision::Video.IsInitialized();
    Vision::Video.Init();
    // The whole video config is copied before any change so TearDown can put it back.
    before = Vision::Video.GetConfig();
    VVideo::ResetAdapterModes();
    // ChangeScreenResolution returns 1 when the engine accepts the mode.
    ASSERT_EQ(VisVideo_cl::ChangeScreenResolution(1280, 720, true, 0), 1);
    Vision::Video.GetConfig().waitVRetrace = true;
    Vision::Video.GetConfig().multisampling = 0;
    VVideo::GetGamma(gammaBefore[0], gammaBefore[1], gammaBefore[2]);
    VVideo::SetGamma(0, 1.0f, 1.0f, 1.0f);
    // The cursor counter is saved and then zeroed, so a later test can read whether the cursor is
    // hidden from its sign.
    cursorBefore = GetCursorDisplayCount();
    ResetCursorDisplayCount();
  }
  void TearDown() override {
    VVideo::ResetAdapterModes();
    // The screen goes back as it was: later tests in this process read its size and state.
    VisVideo_cl::ChangeScreenResolution(before.width, before.height, before.fullscreen, 0);
    Vision::Video.GetConfig() = before;
    if (!videoWasUp) Vision::Video.DeInit();
    VVideo::SetGamma(0, gammaBefore[0], gammaBefore[1], gammaBefore[2]);
    // The counter moves by one a call: shown or hidden as many times as it takes to be back.
    while (GetCursorDisplayCount() < cursorBefore) ShowCursor(1);
    while (GetCursorDisplayCount() > cursorBefore) ShowCursor(0);
    VScaleformManager::GlobalManager().UnloadAllMovies();
    Vision::File.RemoveAllSearchPaths();
    VFmodManager::GlobalManager().Reset();
  }
  bool videoWasUp = false;
  VVideoConfig before;
  float gammaBefore[3] = {1.0f, 1.0f, 1.0f};
  int cursorBefore = 0;
  std::string optionsFile() const { return home.path() + "options"; }
  // SerializePartialToString skips the required-field check, so a message without its version can
  // still be written as a file.
  void writeMessage(const OrvantaOptions::Options& message) {
    std::string bytes;
    ASSERT_TRUE(message.SerializePartialToString(&bytes));
    OrvantaTest::writeFile(optionsFile(), bytes);
  }
  // ParseFromString fails on malformed bytes or a missing required field. EXPECT_TRUE reports that
  // failure without stopping the test.
  OrvantaOptions::Options readMessage() {
    OrvantaOptions::Options message;
    EXPECT_TRUE(message.ParseFromString(OrvantaTest::readFile(optionsFile())));
    return message;
  }
};

// Without a file, a new manager takes size, window flag, vsync and multisampling from the engine's
// config and fixed defaults for the rest. Building it also turns on FXAA and glow and replaces the
// filter mode 7 and bias 0.5 set here with 8 and -0.5.
TEST_F(OptionsFixture, DefaultsAndEngineVideoConfiguration) {
  ASSERT_EQ(VisVideo_cl::ChangeScreenResolution(1600, 900, false, 0), 1);
  Vision::Video.GetConfig().waitVRetrace = false;
  Vision::Video.GetConfig().multisampling = 2;
  VisRenderer_cl::SetDefaultTextureFilterMode(7, 0.5f);
  OptionsManager options;
  EXPECT_EQ(options.mWidth, 1600);
  EXPECT_EQ(options.mHeight, 900);
  EXPECT_FALSE(options.mFullscreen);
  EXPECT_FALSE(options.mVsync);
  EXPECT_EQ(options.mMultisampling, 2);
  EXPECT_EQ(options.mLastSaveSlot, -1);
  EXPECT_EQ(options.mSoundManager, nullptr);
  EXPECT_FLOAT_EQ(options.mGamma, 0.5f);
  EXPECT_EQ(options.mFxaa, 1);
  EXPECT_EQ(options.mTextureFilter, 1);
  EXPECT_EQ(options.mGlow, 1);
  EXPECT_TRUE(options.mScanlines);
  EXPECT_TRUE(options.mHardwareCursor);
  EXPECT_FALSE(options.mCrossSaveAutoSync);
  EXPECT_FLOAT_EQ(options.mEffectsVolume, 1.0f);
  EXPECT_FLOAT_EQ(options.mMusicVolume, 1.0f);
  EXPECT_TRUE(options.mTutorialsEnabled);
  EXPECT_EQ(options.mLanguage, 2);
  EXPECT_TRUE(postProcessorActive("VPostProcessFXAA"));
  EXPECT_TRUE(postProcessorActive("VPostProcessGlow"));
  EXPECT_EQ(VisRenderer_cl::GetDefaultTextureFilterMode(), 8);
  EXPECT_FLOAT_EQ(VisRenderer_cl::GetDefaultTextureLODBias(), -0.5f);
  // Each size once, in the adapter's order, though the adapter lists every size twice.
  ASSERT_EQ(options.mVideoModes.size(), VVideo::GetModes().size());
  for (std::size_t i = 0; i < options.mVideoModes.size(); ++i) {
    EXPECT_EQ(options.mVideoModes[i].width, VVideo::GetModes()[i].width);
    EXPECT_EQ(options.mVideoModes[i].height, VVideo::GetModes()[i].height);
  }
}

// Duplicate sizes are dropped and the first-seen order is kept. The five entries give 800x600,
// 1024x768 and 640x480, in that order.
TEST_F(OptionsFixture, VideoModeListKeepsDistinctSizesAndMayBeEmpty) {
  VVideo::SetAdapterModes({{800, 600}, {1024, 768}, {800, 600}, {640, 480}, {1024, 768}});
  {
    OptionsManager options;
    ASSERT_EQ(options.mVideoModes.size(), 3u);
    EXPECT_EQ(options.mVideoModes[2].width, 640);
  }
  // An adapter with no modes leaves the list empty rather than failing.
  VVideo::SetAdapterModes({});
  OptionsManager options;
  EXPECT_TRUE(options.mVideoModes.empty());
}

TEST_F(OptionsFixture, GammaIsClampedAndOnlyRampsInFullScreen) {
  const struct {
    float value;
    float ramp;  // 0 = no ramp applied
  } cases[] = {{1.0f, 0.5f}, {1.7f, 0.5f}, {-1.0f, 1.5f}, {0.5f, 0.0f}};
  for (const auto& c : cases) {
    OptionsManager options;
    const int sets = VVideo::GetGammaSetCount();
    options.setGamma(c.value);
    if (c.ramp == 0.0f) {
      EXPECT_EQ(VVideo::GetGammaSetCount(), sets) << c.value;
    } else {
      EXPECT_EQ(VVideo::GetGammaSetCount(), sets + 1) << c.value;
      EXPECT_FLOAT_EQ(gammaRamp(), c.ramp) << c.value;
    }
  }
  // In a window the value is still stored, but no ramp is set.
  ASSERT_EQ(VisVideo_cl::ChangeScreenResolution(1280, 720, false, 0), 1);
  OptionsManager windowed;
  const int sets = VVideo::GetGammaSetCount();
  windowed.setGamma(0.9f);
  EXPECT_FLOAT_EQ(windowed.mGamma, 0.9f);
  EXPECT_EQ(VVideo::GetGammaSetCount(), sets);
}

// The ramp found at construction, 1.1 here, is put back when the manager is destroyed, undoing the
// 1.5 set by setGamma(0).
TEST_F(OptionsFixture, DestructionRestoresTheGammaRampOfBefore) {
  VVideo::SetGamma(0, 1.1f, 1.1f, 1.1f);
  {
    OptionsManager options;
    options.setGamma(0.0f);
    EXPECT_FLOAT_EQ(gammaRamp(), 1.5f);
  }
  EXPECT_FLOAT_EQ(gammaRamp(), 1.1f);
}

// A mode is applied only when the size or the flag differs, and the resolution signal fires only
// when the size changes.
TEST_F(OptionsFixture, VideoModeChangesAndTheResolutionSignal) {
  OptionsManager options;
  std::vector<std::pair<int, int>> sizes;
  struct Listener {
    std::vector<std::pair<int, int>>* sizes;
    void onResolution(int w, int h) { sizes->push_back({w, h}); }
  } listener{&sizes};
  Quill::QuillBase::Callback<void (*)(int, int)> callback;
  callback.bind<&Listener::onResolution>(&listener);
  callback.connect(options.mResolutionChangedSignal);

  // Mode changes are counted on the engine's side, so a skipped call leaves the count where it
  // was.
  const int changes = VisVideo_cl::GetChangeCount();
  options.setVideoMode(true, 1280, 720);  // nothing new
  EXPECT_EQ(VisVideo_cl::GetChangeCount(), changes);
  options.setVideoMode(false, 1280, 720);  // same size, other flag: applied, no signal
  EXPECT_EQ(VisVideo_cl::GetChangeCount(), changes + 1);
  EXPECT_FALSE(Vision::Video.GetConfig().fullscreen);
  EXPECT_TRUE(sizes.empty());
  options.setVideoMode(true, 1920, 1080);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1920, 1080}}));
  EXPECT_EQ(Vision::Video.GetXRes(), 1920);

  // The engine's error is written to stderr as a message box line, and it is captured here to
  // check that the refusal was reported.
  testing::internal::CaptureStderr();
  options.setVideoMode(true, 1000, 700);  // the engine refuses it
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("MessageBox [Error] Error setting videomode"), std::string::npos) << err;
  // No second size is signalled, and the engine keeps running at 1920.
  EXPECT_EQ(sizes.size(), 1u);
  EXPECT_EQ(options.mWidth, 1000);  // the members keep the new values
  EXPECT_EQ(Vision::Video.GetXRes(), 1920);
}

// Every stored setting is moved off its default and saved. A fresh manager with the engine reset
// then loads the file, so each value must come from the file and be applied to the engine.
TEST_F(OptionsFixture, SaveAndLoadRoundTrip) {
  {
    OptionsManager options;
    options.setVideoMode(false, 1600, 900);
    options.setGamma(0.7f);
    options.mFxaa = 0;
    options.mMultisampling = 3;
    options.mGlow = 0;
    options.setTextureFilter(0);
    options.setVsync(false);
    options.mEffectsVolume = 0.4f;
    options.mMusicVolume = 0.6f;
    options.setScanlines(false);
    options.setHardwareCursor(false);
    options.mCrossSaveAutoSync = true;
    options.mLastSaveSlot = 3;
    options.mLanguage = 4;
    ASSERT_TRUE(options.save(home.path()));
  }
  const OrvantaOptions::Options stored = readMessage();
  // The file is written as version 2, with the save slot and the language stored unsigned.
  EXPECT_EQ(stored.version(), 2u);
  EXPECT_EQ(stored.last_save_slot(), 3u);
  EXPECT_EQ(stored.language(), 4u);

  // The engine is put back to its starting config, so each engine value checked below must come
  // from the load.
  ASSERT_EQ(VisVideo_cl::ChangeScreenResolution(1280, 720, true, 0), 1);
  Vision::Video.GetConfig().waitVRetrace = true;
  Vision::Video.GetConfig().multisampling = 0;
  OptionsManager loaded;
  ASSERT_TRUE(loaded.load(home.path()));
  EXPECT_EQ(loaded.mWidth, 1600);
  EXPECT_FALSE(loaded.mFullscreen);
  EXPECT_FALSE(Vision::Video.GetConfig().fullscreen);
  EXPECT_FLOAT_EQ(loaded.mGamma, 0.7f);
  EXPECT_EQ(loaded.mFxaa, 0);
  EXPECT_FALSE(postProcessorActive("VPostProcessFXAA"));
  EXPECT_EQ(loaded.mGlow, 0);
  EXPECT_FALSE(postProcessorActive("VPostProcessGlow"));
  EXPECT_EQ(loaded.mMultisampling, 3);
  EXPECT_EQ(Vision::Video.GetConfig().multisampling, 3);
  EXPECT_EQ(loaded.mTextureFilter, 0);
  // Filter setting 0 gives engine mode 7, where the default setting 1 gave 8.
  EXPECT_EQ(VisRenderer_cl::GetDefaultTextureFilterMode(), 7);
  EXPECT_FALSE(loaded.mVsync);
  EXPECT_FALSE(Vision::Video.GetConfig().waitVRetrace);
  EXPECT_FLOAT_EQ(loaded.mEffectsVolume, 0.4f);
  EXPECT_FLOAT_EQ(loaded.mMusicVolume, 0.6f);
  EXPECT_FALSE(loaded.mScanlines);
  EXPECT_FALSE(loaded.mHardwareCursor);
  EXPECT_TRUE(loaded.mCrossSaveAutoSync);
  EXPECT_EQ(loaded.mLastSaveSlot, 3);
  EXPECT_EQ(loaded.mLanguage, 4);
  EXPECT_TRUE(loaded.mTutorialsEnabled);  // never stored

  // No slot played: no field 13, and -1 again after loading.
  loaded.mLastSaveSlot = -1;
  ASSERT_TRUE(loaded.save(home.path()));
  EXPECT_FALSE(readMessage().has_last_save_slot());
  // A manager holding slot 5 reads a file without the field and goes back to -1, so an absent slot
  // means no slot.
  OptionsManager again;
  again.mLastSaveSlot = 5;
  ASSERT_TRUE(again.load(home.path()));
  EXPECT_EQ(again.mLastSaveSlot, -1);
}

// load and loadVideoSettings return false when the file is missing, unparsable, empty or without a
// version. Members and output arguments are then left as they were.
TEST_F(OptionsFixture, MissingOrDamagedFileChangesNothing) {
  OptionsManager options;
  options.mLanguage = 3;
  EXPECT_FALSE(options.load(home.path()));
  bool fullscreen = false;
  int width = 7, height = 7;
  EXPECT_FALSE(OptionsManager::loadVideoSettings(home.path().c_str(), fullscreen, width, height));

  // toMessage gives a full message of the current settings. Width 1920 is set so that accepting
  // this file would show up as a change in mWidth.
  OrvantaOptions::Options noVersion = options.toMessage();
  noVersion.set_width(1920);
  noVersion.clear_version();
  const std::string cases[] = {"garbage bytes \xff\xff\xff", ""};
  for (const std::string& bytes : cases) {
    OrvantaTest::writeFile(optionsFile(), bytes);
    EXPECT_FALSE(options.load(home.path()));
  }
  writeMessage(noVersion);
  EXPECT_FALSE(options.load(home.path()));
  EXPECT_FALSE(OptionsManager::loadVideoSettings(home.path().c_str(), fullscreen, width, height));
  EXPECT_EQ(options.mWidth, 1280);
  EXPECT_EQ(options.mLanguage, 3);
  EXPECT_EQ(width, 7);
}

// A version 1 file loads, but its save slot becomes -1. Fields it lacks keep the manager's values,
// except language, which falls back to 2.
TEST_F(OptionsFixture, OlderAndSparseFiles) {
  OrvantaOptions::Options versionOne;
  versionOne.set_version(1);
  versionOne.set_effects_volume(1.0f);
  versionOne.set_music_volume(1.0f);
  versionOne.set_last_save_slot(2);
  versionOne.set_fullscreen(true);
  versionOne.set_width(1280);
  versionOne.set_height(720);
  writeMessage(versionOne);
  OptionsManager options;
  options.mLanguage = 5;
  options.mLastSaveSlot = 4;
  options.mScanlines = false;
  ASSERT_TRUE(options.load(home.path()));
  EXPECT_EQ(options.mLastSaveSlot, -1);  // a version 1 file loses only its slot
  EXPECT_EQ(options.mLanguage, 2);       // no language stored: English
  EXPECT_FALSE(options.mScanlines);      // absent: left alone
  EXPECT_TRUE(options.mHardwareCursor);

  bool fullscreen = false;
  int width = 0, height = 0;
  // loadVideoSettings is static and fills in only the full-screen flag and the size from the file.
  ASSERT_TRUE(OptionsManager::loadVideoSettings(home.path().c_str(), fullscreen, width, height));
  EXPECT_TRUE(fullscreen);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);

  // A version 2 file without video fields still succeeds and writes false and 0 into the outputs,
  // replacing the values from the previous call.
  OrvantaOptions::Options bare;
  bare.set_version(2);
  bare.set_effects_volume(1.0f);
  bare.set_music_volume(1.0f);
  writeMessage(bare);
  ASSERT_TRUE(OptionsManager::loadVideoSettings(home.path().c_str(), fullscreen, width, height));
  EXPECT_FALSE(fullscreen);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST_F(OptionsFixture, SaveIntoAMissingFolderReportsFailure) {
  OptionsManager options;
  EXPECT_FALSE(options.save(home.path() + "no/such/folder/"));
}

// Attaching a sound manager reads its current volumes into the options: effects from the sfx
// category of the audio project, music from the music system.
TEST_F(OptionsFixture, AppliesToSoundMovieCursorAndTexts) {
  // A small audio project and a movie file are written into the home folder, and a search path
  // makes them findable.
  OrvantaTest::writeFile(home.path() + "data/audio/audio.fmodproject",
                         "category sfx 0.7\nevent gui/intercom_incoming sfx\nevent gui/intercom_outgoing sfx\n"
                         "cue M_menu\n");
  OrvantaTest::writeFile(home.path() + "data/scaleform/GUIManager.gfx", "movie");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  SoundManager sound;
  sound.getMusicSystem()->setVolume(0.9f);
  OptionsManager options;
  options.attachSoundManager(&sound);
  EXPECT_EQ(options.mSoundManager, &sound);
  EXPECT_FLOAT_EQ(options.mEffectsVolume, 0.7f);
  EXPECT_FLOAT_EQ(options.mMusicVolume, 0.9f);

  VScaleformMovieInstancePtr movie = VScaleformManager::GlobalManager().LoadMovie("scaleform/GUIManager.gfx");
  ASSERT_TRUE(movie);
  OrvantaOptions::Options message = options.toMessage();
  message.set_effects_volume(0.2f);
  message.set_music_volume(0.3f);
  message.set_scanlines(false);
  message.set_hardware_cursor(false);
  // apply pushes the message out: the volumes go to the sound manager, scanlines become one call
  // into the movie, and the hardware cursor is switched through the display counter.
  options.apply(message);
  float volume = 0.0f;
  ASSERT_TRUE(sound.getEffectsVolume(volume));
  EXPECT_FLOAT_EQ(volume, 0.2f);
  sound.getMusicSystem()->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.3f);
  ASSERT_EQ(movie->GetInvokes().size(), 1u);
  EXPECT_EQ(movie->GetInvokes()[0].path, "_root.guiManager.scanlinesSetVisibility");
  EXPECT_EQ(movie->GetInvokes()[0].args, std::vector<VScaleformValue>{VScaleformValue(false)});
  // The counter started at 0 in SetUp, so hiding the cursor takes it below 0 and showing it again
  // takes it above 0.
  EXPECT_LT(GetCursorDisplayCount(), 0);
  options.setHardwareCursor(true);
  EXPECT_GT(GetCursorDisplayCount(), 0);

  // The real text database is read whole into memory. LocaDatabase reads from that buffer, which
  // stays alive for the rest of the test.
  std::ifstream in(ORVANTA_DATA_DIR "/locadb", std::ios::binary);
  const std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(image.empty());
  Quill::QuillBase::LocaDatabase loca(image.data(), static_cast<std::uint32_t>(image.size()));
  options.attachLocaDatabase(&loca);
  options.mLanguage = 4;
  EXPECT_EQ(options.toMessage().language(), 0u);  // the texts' language, not yet switched
  // applyLanguage switches the database to mLanguage, and only after that does toMessage report 4.
  options.applyLanguage();
  EXPECT_EQ(loca.getLanguage(), 4);
  EXPECT_EQ(options.toMessage().language(), 4u);
}

// With no music cue in the project the music volume reads 0, and with no sfx category the effects
// volume keeps its default of 1.
TEST_F(OptionsFixture, WithoutMusicTheMusicVolumeReadsZero) {
  OrvantaTest::writeFile(home.path() + "data/audio/audio.fmodproject", "event gui/intercom_incoming sfx\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  SoundManager sound;
  OptionsManager options;
  options.attachSoundManager(&sound);
  EXPECT_FLOAT_EQ(options.mMusicVolume, 0.0f);
  EXPECT_FLOAT_EQ(options.mEffectsVolume, 1.0f);  // no "sfx": kept
}

namespace {

// A file is outside input: values it cannot mean are refused one by one, the rest still apply,
// and the refused value is never written back.
TEST_F(OptionsFixture, SettingsTheFileCannotMeanAreRefusedAndNeverWrittenBack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // spoil sets one field to a value the loader must refuse. kept checks that the saved file still
  // holds the good value for that field.
  struct Case {
    const char* name;
    std::function<void(OrvantaOptions::Options&)> spoil;
    std::function<bool(const OrvantaOptions::Options&)> kept;
  } cases[] = {
      {"language without texts", [](auto& m) { m.set_language(9); }, [](const auto& m) { return m.language() == 4; }},
      {"language far out", [](auto& m) { m.set_language(0xffffffffu); },
       [](const auto& m) { return m.language() == 4; }},
      {"gamma NaN", [&](auto& m) { m.set_gamma(nan); }, [](const auto& m) { return m.gamma() == 0.25f; }},
      {"gamma above 1", [](auto& m) { m.set_gamma(7.0f); }, [](const auto& m) { return m.gamma() == 0.25f; }},
      {"effects NaN", [&](auto& m) { m.set_effects_volume(nan); },
       [](const auto& m) { return m.effects_volume() == 0.5f; }},
      {"music infinite", [&](auto& m) { m.set_music_volume(inf); },
       [](const auto& m) { return m.music_volume() == 0.5f; }},
      {"music negative", [](auto& m) { m.set_music_volume(-0.1f); },
       [](const auto& m) { return m.music_volume() == 0.5f; }},
  };
  // Each case uses a fresh manager and applies the good values first, then writes a file with one
  // spoiled field plus a valid size, loads it and saves again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsManager options;
    OrvantaOptions::Options good = options.toMessage();
    good.set_language(4);
    good.set_gamma(0.25f);
    good.set_effects_volume(0.5f);
    good.set_music_volume(0.5f);
    // The good values are set through apply, not load, so the manager holds language 4, gamma 0.25
    // and both volumes at 0.5 before the bad file is read.
    options.apply(good);
    OrvantaOptions::Options bad = good;
    c.spoil(bad);
    bad.set_width(1920);  // a good setting beside the bad one still applies
    bad.set_height(1080);
    writeMessage(bad);
    // load still returns true, because one refused field does not fail the whole file.
    EXPECT_TRUE(options.load(home.path()));
    EXPECT_EQ(options.mWidth, 1920);
    ASSERT_TRUE(options.save(home.path()));
    // The file saved after the load shows whether the refused value ever reached the members.
    EXPECT_TRUE(c.kept(readMessage()));
  }
}

}  // namespace

}  // namespace
