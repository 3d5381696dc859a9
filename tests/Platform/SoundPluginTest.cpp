// The sound plug-in stand-in: event projects from readable files, events, categories and music.
#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

using OrvantaTest::TestHome;

namespace {

// Each test begins and ends with the process-wide manager reset and the search paths cleared, so a
// project written or loaded by one test is never found by the next. During a test, the only search
// path added here is the temporary home's "data" folder.
struct SoundFixture : ::testing::Test {
  TestHome home;
  VFmodManager& fmod = VFmodManager::GlobalManager();
  void SetUp() override {
    fmod.Reset();
    Vision::File.AddSearchPath((home.path() + "data").c_str());
  }
  void TearDown() override {
    fmod.Reset();
    Vision::File.RemoveAllSearchPaths();
  }
  // Writes a project file under "data/" with ".fmodproject" appended, so a test then loads it by
  // the same path without the extension, as in LoadEventProject("audio/audio").
  void writeProject(const std::string& path, const std::string& text) {
    OrvantaTest::writeFile(home.path() + "data/" + path + ".fmodproject", text);
  }
  // Gives null whenever getMusicSystem answers anything but FMOD_OK, so tests can compare with
  // nullptr; a project without a cue has no music system.
  FMOD::MusicSystem* music() {
    FMOD::MusicSystem* m = nullptr;
    return fmod.GetEventSystem()->getMusicSystem(&m) == FMOD_OK ? m : nullptr;
  }
};

// Replaces the temporary home with the shipped data folder, so the real project file is the one
// parsed. Loading it a second time succeeds but still leaves one project.
TEST_F(SoundFixture, ShippedProjectHoldsWhatTheGamePlays) {
  Vision::File.RemoveAllSearchPaths();
  Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
  ASSERT_TRUE(fmod.LoadEventProject("audio/audio"));
  EXPECT_TRUE(fmod.LoadEventProject("audio/audio"));  // once only
  int projects = 0;
  fmod.GetEventSystem()->getNumProjects(&projects);
  EXPECT_EQ(projects, 1);
  FMOD::EventCategory* sfx = nullptr;
  EXPECT_EQ(fmod.GetEventSystem()->getCategory("sfx", &sfx), FMOD_OK);
  // Event names are "group/event", and a group may be nested, as in "station/copper/copper_idle".
  for (const char* event : {"gui/intercom_incoming", "gui/intercom_outgoing", "station/copper/copper_idle"})
    EXPECT_NE(fmod.CreateEvent("audio/audio", event, 0), nullptr) << event;
  ASSERT_NE(music(), nullptr);
  std::vector<FMOD_MUSIC_ENTITY> cues;
  music()->getCues(cues);
  std::vector<std::string> names;
  for (const auto& c : cues) names.push_back(c.name);
  // The comparison is ordered, so the cues must come back in this exact sequence.
  EXPECT_EQ(names, (std::vector<std::string>{"M_menu", "M_spacestation", "M_flight", "M_fight"}));
  EXPECT_EQ(music()->setParameterValue(1, 0.5f), FMOD_OK);
  EXPECT_EQ(music()->setParameterValue(2, 3.0f), FMOD_OK);
}

// Each text goes to a fresh EventSystem, whose error must begin with "file:line: reason". Only the
// prefix is compared, so the wording after the reason may change. A refused text leaves no project
// and no music system behind.
TEST_F(SoundFixture, MissingOrMalformedProjectLoadsNothing) {
  EXPECT_FALSE(fmod.LoadEventProject("audio/none"));
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"category sfx 1.0\nevent noGroup sfx\n", "x.fmodproject:2: expected: event"},
      {"category sfx 1.5\n", "x.fmodproject:1: expected: category"},
      {"category sfx loud\n", "x.fmodproject:1: expected: category"},
      {"cue\n", "x.fmodproject:1: expected: cue"},
      {"parameter one variation\n", "x.fmodproject:1: expected: parameter"},
      {"event gui/a sfx extra words\n", "x.fmodproject:1: too many words"},
      {"# fine\nsound gui/a\n", "x.fmodproject:2: unknown keyword"},
  };
  for (const auto& c : cases) {
    std::string error;
    FMOD::EventSystem system;
    EXPECT_FALSE(system.loadProject("x", c.text, "x.fmodproject", error)) << c.text;
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    int projects = -1;
    system.getNumProjects(&projects);
    FMOD::MusicSystem* m = nullptr;
    EXPECT_EQ(projects, 0);
    EXPECT_NE(system.getMusicSystem(&m), FMOD_OK);
  }
  // The first line is valid, yet the manager keeps nothing from the file: the "sfx" category is
  // not found after the refused load.
  writeProject("audio/bad", "category sfx 1.0\nbogus\n");
  EXPECT_FALSE(fmod.LoadEventProject("audio/bad"));
  FMOD::EventCategory* sfx = nullptr;
  EXPECT_NE(fmod.GetEventSystem()->getCategory("sfx", &sfx), FMOD_OK);
}

// An event made without flags starts playing and is disposed when stopped, so its later calls
// fail. With PAUSED and NODISPOSE it starts paused, and Stop keeps it alive. It leaves the
// manager's list only when the extra reference taken here is released.
TEST_F(SoundFixture, EventsFollowTheirFlags) {
  writeProject("audio/audio", "category sfx 1.0\nevent gui/a sfx\nevent gui/deep/b sfx\n");
  ASSERT_TRUE(fmod.LoadEventProject("audio/audio"));
  EXPECT_EQ(music(), nullptr);  // no cue, no music
  EXPECT_EQ(fmod.CreateEvent("audio/audio", "gui/missing", 0), nullptr);
  EXPECT_EQ(fmod.CreateEvent("audio/audio", "a", 0), nullptr);  // events live in groups
  EXPECT_EQ(fmod.CreateEvent("audio/other", "gui/a", 0), nullptr);

  VFmodEvent* plain = fmod.CreateEvent("audio/audio", "gui/a", 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->IsPlaying());
  EXPECT_TRUE(plain->Stop());
  float volume = 0.0f;
  EXPECT_FALSE(plain->GetVolume(volume));  // disposed when stopped
  EXPECT_FALSE(plain->SetPaused(false));

  VFmodEvent* kept = fmod.CreateEvent("audio/audio", "gui/deep/b", VFMOD_FLAG_PAUSED | VFMOD_FLAG_NODISPOSE);
  ASSERT_NE(kept, nullptr);
  kept->AddRef();
  EXPECT_TRUE(kept->IsPaused());
  EXPECT_FALSE(kept->IsPlaying());
  // Volumes above 1 are refused, so 0.25 is the value Stop leaves and GetVolume reads back.
  EXPECT_FALSE(kept->SetVolume(1.5f));
  EXPECT_TRUE(kept->SetVolume(0.25f));
  EXPECT_TRUE(kept->Stop());
  EXPECT_TRUE(kept->GetVolume(volume));
  EXPECT_FLOAT_EQ(volume, 0.25f);
  // A room sound is set every frame: its history keeps the latest changes only, so memory stays flat.
  for (int frame = 0; frame < 1000; ++frame) EXPECT_TRUE(kept->SetVolume(0.25f));
  // A value equal to the last recorded one is not recorded again, so 1001 sets of 0.25 leave one
  // entry.
  EXPECT_EQ(kept->GetVolumeHistory(), std::vector<float>{0.25f});
  // Each of these 1000 values differs from the last one. The history keeps the latest 256, so the
  // oldest kept is frame 1000 - 256 = 744, giving 0.744, and the newest is 0.999.
  for (int frame = 0; frame < 1000; ++frame) kept->SetVolume(static_cast<float>(frame) / 1000.0f);
  const std::vector<float>& history = kept->GetVolumeHistory();
  ASSERT_EQ(history.size(), 256u);
  EXPECT_FLOAT_EQ(history.front(), 744.0f / 1000.0f);
  EXPECT_FLOAT_EQ(history.back(), 999.0f / 1000.0f);
  // The stopped "plain" event is still listed here, and only "kept" leaves the list at Release.
  EXPECT_EQ(fmod.GetEvents().size(), 2u);
  kept->Release();
  EXPECT_EQ(fmod.GetEvents(), std::vector<VFmodEvent*>{plain});
}

// getCues with "_b" narrows the list to M_b, and the unknown id 99 is refused. Calling begin twice
// still leaves one active cue, and release logs the end and leaves no live prompt. Parameter 2 was
// never declared, so setting it fails. Declared parameter 1 starts at 0, and a negative volume is
// refused.
TEST_F(SoundFixture, MusicPromptsAndParameters) {
  writeProject("audio/audio", "cue M_a\ncue M_b\nparameter 1 variation\n");
  ASSERT_TRUE(fmod.LoadEventProject("audio/audio"));
  ASSERT_NE(music(), nullptr);
  std::vector<FMOD_MUSIC_ENTITY> cues;
  music()->getCues(cues, "_b");
  ASSERT_EQ(cues.size(), 1u);
  FMOD::MusicPrompt* prompt = nullptr;
  EXPECT_NE(music()->prepareCue(99, &prompt), FMOD_OK);
  ASSERT_EQ(music()->prepareCue(cues[0].id, &prompt), FMOD_OK);
  prompt->begin();
  prompt->begin();
  EXPECT_EQ(music()->activeCues(), std::vector<std::string>{"M_b"});
  prompt->release();
  EXPECT_EQ(music()->promptLog(), (std::vector<std::string>{"begin M_b", "end M_b"}));
  EXPECT_EQ(music()->livePrompts(), 0);

  EXPECT_NE(music()->setParameterValue(2, 1.0f), FMOD_OK);
  float value = -1.0f;
  EXPECT_EQ(music()->getParameterValue(1, &value), FMOD_OK);
  EXPECT_EQ(value, 0.0f);
  EXPECT_NE(music()->setVolume(-0.1f), FMOD_OK);
  EXPECT_EQ(music()->setVolume(0.3f), FMOD_OK);
  EXPECT_EQ(music()->getVolume(&value), FMOD_OK);
  EXPECT_FLOAT_EQ(value, 0.3f);
}

// There are no 16-bit modes, and the 32-bit count is twice the length of GetModes. A resolution
// change fails (returns 0) when it is fullscreen but not an adapter mode, wider than the screen,
// or zero wide. Only the two successful changes raise the change count. SaveGamma records 1,1,1,
// and RestoreGamma brings it back after 0.5/0.6/0.7.
TEST(VideoSettingsStandIn, ResolutionGammaAndAdapterModes) {
  // The screen goes back as it was: later tests in this process read its size and state.
  const bool videoWasUp = Vision::Video.IsInitialized();
  Vision::Video.Init();
  const VVideoConfig before = Vision::Video.GetConfig();
  VVideo::ResetAdapterModes();
  EXPECT_EQ(VVideo::GetAdapterModeCount(0, 16), 0);
  const int count = VVideo::GetAdapterModeCount(0, 32);
  EXPECT_EQ(count, 2 * static_cast<int>(VVideo::GetModes().size()));
  std::vector<VVideoMode> modes(static_cast<std::size_t>(count));
  ASSERT_TRUE(VVideo::EnumAdapterModes(0, 32, modes.data()));

  const int changes = VisVideo_cl::GetChangeCount();
  EXPECT_EQ(VisVideo_cl::ChangeScreenResolution(1000, 700, true, 0), 0);   // not an adapter mode
  EXPECT_EQ(VisVideo_cl::ChangeScreenResolution(9000, 700, false, 0), 0);  // larger than the screen
  EXPECT_EQ(VisVideo_cl::ChangeScreenResolution(0, 700, false, 0), 0);
  EXPECT_EQ(VisVideo_cl::ChangeScreenResolution(1000, 700, false, 0), 1);
  EXPECT_EQ(Vision::Video.GetXRes(), 1000);
  EXPECT_FALSE(Vision::Video.GetConfig().fullscreen);
  EXPECT_EQ(VisVideo_cl::ChangeScreenResolution(1920, 1080, true, 0), 1);
  EXPECT_EQ(VisVideo_cl::GetChangeCount(), changes + 2);
  EXPECT_EQ(Vision::Video.GetConfig().width, 1920);

  float r, g, b;
  VVideo::SetGamma(0, 1.0f, 1.0f, 1.0f);
  VVideo::SaveGamma(0);
  VVideo::SetGamma(0, 0.5f, 0.6f, 0.7f);
  VVideo::GetGamma(r, g, b);
  EXPECT_FLOAT_EQ(g, 0.6f);
  EXPECT_TRUE(VVideo::RestoreGamma(0));
  VVideo::GetGamma(r, g, b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(b, 1.0f);

  // The screen is put back to the size and mode read at the start. DeInit runs only if this test
  // was the one to call Init.
  EXPECT_EQ(VisVideo_cl::ChangeScreenResolution(before.width, before.height, before.fullscreen, 0), 1);
  if (!videoWasUp) Vision::Video.DeInit();
}

}  // namespace
