// Sound manager, fading sound events and the music manager over the sound plug-in stand-in.
#include "framework/GameState.h"
#include "host/FadingSoundEvent.h"
#include "host/Game.h"
#include "host/MusicManager.h"
#include "host/SoundManager.h"
#include "simulation/planets/Planet.h"

#include "Platform/engine/Vision.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quill::Farlane;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateMachine;
using OrvantaTest::TestHome;

namespace {

// Two cues share a prefix, one cue is no music cue, one group is called "audio".
constexpr const char* TestProject =
    "category sfx 0.8\n"
    "event gui/intercom_incoming sfx\n"
    "event gui/intercom_outgoing sfx\n"
    "event gui/click sfx\n"
    "event ship/audio/hum sfx\n"
    "cue M_menu\ncue M_spacestation\ncue M_flight\ncue M_fight\ncue Sting\n"
    "parameter 1 variation\nparameter 2 place\n";

// Each test starts from a reset sound plug-in and a freshly written project file on the search
// path. A SoundManager built in the test body therefore reads TestProject, unless the test calls
// project() first to overwrite it.
struct SoundManagerFixture : ::testing::Test {
  TestHome home;
  // Bound to the plug-in's global manager, which SetUp and TearDown both reset, so that events and
  // cues left by one test never reach the next.
  VFmodManager& fmod = VFmodManager::GlobalManager();
  void SetUp() override {
    fmod.Reset();
    Vision::File.AddSearchPath((home.path() + "data").c_str());
    // Written before any test body runs; the file is read when a SoundManager is constructed, so a
    // test that wants another project must rewrite it before that point.
    project(TestProject);
  }
  void TearDown() override {
    // Tests point this static signal at a local UpdateSignal; clearing it keeps a later test from
    // reaching a signal whose scope has ended.
    FadingSoundEvent::WorldUpdateSignal = nullptr;
    fmod.Reset();
    Vision::File.RemoveAllSearchPaths();
  }
  void project(const std::string& text) {
    OrvantaTest::writeFile(home.path() + "data/audio/audio.fmodproject", text);
  }
  // Linear search over the manager's live events, returning the first with exactly this name or
  // null. Tests use the null result to tell that an event was released.
  VFmodEvent* eventNamed(const std::string& name) {
    for (VFmodEvent* e : fmod.GetEvents())
      if (e->GetEventName() == name) return e;
    return nullptr;
  }
  // Reads through the global gSoundManager, so a SoundManager must be alive when this is called;
  // -1 lies outside the 0 to 1 range the variation checks expect.
  float parameter(unsigned int id) {
    float value = -1.0f;
    gSoundManager->getMusicSystem()->getParameterValue(id, &value);
    return value;
  }
};

// Emits a call with no movie on the game's Scaleform signal, so listeners see it as if the
// interface movie had called method. args outlives the emit because both happen inside this
// function.
void movieCall(const char* method, std::vector<VScaleformValue> args) {
  VOnExternalInterfaceCall call(nullptr, method, args.data(), static_cast<unsigned int>(args.size()));
  Game::ScaleformSignal.emit(call);
}

TEST_F(SoundManagerFixture, LoadsTheProjectAndCollectsMusicCues) {
  {
    // Scoped so that its destructor has run before the checks after the block.
    SoundManager sound;
    EXPECT_EQ(gSoundManager, &sound);
    ASSERT_NE(sound.getMusicSystem(), nullptr);
    std::vector<std::string> names;
    // The expected list is the project's M_ cues in file order with that prefix removed; "Sting"
    // has no such prefix and is not collected.
    for (const auto& cue : sound.mCues) names.push_back(cue.name);
    EXPECT_EQ(names, (std::vector<std::string>{"menu", "spacestation", "flight", "fight"}));
    for (const char* name : {"gui/intercom_incoming", "gui/intercom_outgoing"}) {
      VFmodEvent* intercom = eventNamed(name);
      ASSERT_NE(intercom, nullptr) << name;
      EXPECT_EQ(intercom->GetFlags(), 20);
      EXPECT_TRUE(intercom->IsPaused());
    }
    float volume = 0.0f;
    EXPECT_TRUE(sound.getEffectsVolume(volume));
    EXPECT_FLOAT_EQ(volume, 0.8f);
    // Music is started just before destruction, so the checks below show whether the destructor
    // ends it.
    sound.playMusic("menu");
  }
  // After destruction the global pointer is null, and the music system has no live prompts, no
  // active cues and no loaded sound data.
  EXPECT_EQ(gSoundManager, nullptr);
  FMOD::MusicSystem* music = nullptr;
  ASSERT_EQ(fmod.GetEventSystem()->getMusicSystem(&music), FMOD_OK);
  EXPECT_EQ(music->livePrompts(), 0);
  EXPECT_TRUE(music->activeCues().empty());
  EXPECT_FALSE(music->soundDataLoaded());
  EXPECT_TRUE(fmod.GetEvents().empty());  // both intercom events released
}

TEST_F(SoundManagerFixture, PlayMusicBeginsTheMatchingCueAndEndsTheOthers) {
  SoundManager sound;
  FMOD::MusicSystem* music = sound.getMusicSystem();
  sound.playMusic("flight");
  EXPECT_EQ(music->activeCues(), std::vector<std::string>{"M_flight"});
  bool paused = true;
  music->getPaused(&paused);
  EXPECT_FALSE(paused);
  // The variation parameter (id 1) is drawn when a cue begins and lies in [0, 1).
  const float firstVariation = parameter(1);
  EXPECT_GE(firstVariation, 0.0f);
  EXPECT_LT(firstVariation, 1.0f);

  sound.playMusic("fight");
  EXPECT_EQ(music->activeCues(), std::vector<std::string>{"M_fight"});
  // The log shows the old cue ended between the two begins, leaving exactly one cue active.
  EXPECT_EQ(music->promptLog(), (std::vector<std::string>{"begin M_flight", "end M_flight", "begin M_fight"}));
  // Each playMusic call draws a new variation.
  EXPECT_NE(parameter(1), firstVariation);

  // A longer request matches by its beginning; an unknown one stops all music.
  sound.playMusic("spacestation_night");
  // "spacestation_night" begins with the cue name "spacestation", so M_spacestation plays; "jazz"
  // begins no cue name, so nothing plays.
  EXPECT_EQ(music->activeCues(), std::vector<std::string>{"M_spacestation"});
  sound.playMusic("jazz");
  EXPECT_TRUE(music->activeCues().empty());
}

TEST_F(SoundManagerFixture, WithoutMusicOrEffectsCategoryNothingHappens) {
  // This project has neither an sfx category nor any cues, so there is no music system and no
  // effects volume.
  project("event gui/intercom_incoming fx\nevent gui/intercom_outgoing fx\n");
  SoundManager sound;
  EXPECT_EQ(sound.getMusicSystem(), nullptr);
  EXPECT_TRUE(sound.mCues.empty());
  // Both calls must return quietly without a music system or an sfx category.
  sound.playMusic("menu");
  sound.setEffectsVolume(0.5f);
  float volume = 0.0f;
  EXPECT_FALSE(sound.getEffectsVolume(volume));
}

TEST_F(SoundManagerFixture, EffectsVolumeSetsTheSfxCategory) {
  SoundManager sound;
  sound.setEffectsVolume(0.3f);
  float volume = 0.0f;
  ASSERT_TRUE(sound.getEffectsVolume(volume));
  EXPECT_FLOAT_EQ(volume, 0.3f);
}

TEST_F(SoundManagerFixture, MoviePlaysEventsByName) {
  SoundManager sound;
  const std::size_t before = fmod.GetEvents().size();
  // Only an exact, case-sensitive "playFmodEvent" with one non-empty string argument plays an
  // event.
  movieCall("playFmodEvent", {VScaleformValue("gui/click")});
  VFmodEvent* click = eventNamed("gui/click");
  ASSERT_NE(click, nullptr);
  EXPECT_TRUE(click->IsPlaying());
  movieCall("playFmodEvent", {VScaleformValue("")});
  movieCall("playFmodEvent", {VScaleformValue(3)});
  movieCall("playFmodEvent", {});
  movieCall("playfmodevent", {VScaleformValue("gui/click")});
  // The empty string, the int argument, the missing argument and the lower-case method name each
  // added no event; only the first call added one.
  EXPECT_EQ(fmod.GetEvents().size(), before + 1);
}

TEST_F(SoundManagerFixture, EditorListStartsWithABlankAndDropsTheProjectName) {
  SoundManager sound;
  std::vector<std::string> list;
  sound.listEventNames(list);
  // A single blank leads the list. The "audio" group inside "ship/audio/hum" is dropped, giving
  // "ship/hum", while the gui names pass unchanged.
  EXPECT_EQ(list, (std::vector<std::string>{" ", "gui/intercom_incoming", "gui/intercom_outgoing", "gui/click",
                                            "ship/hum"}));
}

TEST_F(SoundManagerFixture, FadeGlidesOverOneSecondOfWorldUpdates) {
  SoundManager sound;
  FadingSoundEvent::UpdateSignal world;
  FadingSoundEvent::WorldUpdateSignal = &world;
  FadingSoundEvent fader("gui/click", VFMOD_FLAG_PAUSED | VFMOD_FLAG_NODISPOSE);
  ASSERT_NE(fader.mEvent, nullptr);
  // The starting volume 0.2 is recorded as the first history entry.
  fader.mEvent->SetVolume(0.2f);
  fader.fullVolume = 1.0f;
  fader.fadeIn();
  EXPECT_FALSE(fader.mEvent->IsPaused());
  EXPECT_TRUE(fader.connected);
  // The fade covers the 0.8 gap over one second: at 0.25 s per update it adds 0.2 per step and
  // reaches 1.0 after four steps, and the last two updates change nothing.
  for (int step = 0; step < 6; ++step) world.emit(0.25f);
  EXPECT_FALSE(fader.fading);
  const std::vector<float> expected = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};  // the changes
  const std::vector<float>& history = fader.mEvent->GetVolumeHistory();
  // Five entries, not seven, show that the fade stops at full volume and that history holds only
  // changes.
  ASSERT_EQ(history.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(history[i], expected[i], 1e-6f) << i;

  fader.fadeOut();
  // Eight half-second updates give four seconds, well over the one-second fade to zero.
  for (int step = 0; step < 8; ++step) world.emit(0.5f);
  float volume = -1.0f;
  ASSERT_TRUE(fader.mEvent->GetVolume(volume));
  EXPECT_EQ(volume, 0.0f);
  EXPECT_TRUE(fader.mEvent->IsPlaying());  // silent, not stopped
  // The update callback stays connected after the fade ends.
  EXPECT_TRUE(world.isConnected(fader.mUpdateCallback));
}

TEST_F(SoundManagerFixture, FadeFollowsTheWorldOfTheNextGame) {
  SoundManager sound;
  FadingSoundEvent intercom("gui/click", VFMOD_FLAG_PAUSED | VFMOD_FLAG_NODISPOSE);
  ASSERT_NE(intercom.mEvent, nullptr);
  intercom.fullVolume = 1.0f;
  intercom.mEvent->SetVolume(0.0f);
  {
    // firstGame is destroyed at the end of this block; the later fadeOut must attach to
    // secondGame, which was installed afterwards.
    FadingSoundEvent::UpdateSignal firstGame;
    FadingSoundEvent::WorldUpdateSignal = &firstGame;
    intercom.fadeIn();
    for (int step = 0; step < 3; ++step) firstGame.emit(0.5f);
    float volume = -1.0f;
    ASSERT_TRUE(intercom.mEvent->GetVolume(volume));
    ASSERT_EQ(volume, 1.0f);
  }
  FadingSoundEvent::UpdateSignal secondGame;
  FadingSoundEvent::WorldUpdateSignal = &secondGame;
  intercom.fadeOut();
  // Two seconds of updates from the new world alone take the volume from 1 to 0 and end the fade.
  for (int step = 0; step < 4; ++step) secondGame.emit(0.5f);
  float volume = -1.0f;
  ASSERT_TRUE(intercom.mEvent->GetVolume(volume));
  EXPECT_EQ(volume, 0.0f);
  EXPECT_FALSE(intercom.fading);
}

TEST_F(SoundManagerFixture, TheIntercomRingsFadeOnEveryFrameWithoutAWorld) {
  SoundManager sound;
  VFmodEvent* rings[2] = {sound.mIntercomIncoming->mEvent, sound.mIntercomOutgoing->mEvent};
  ASSERT_NE(rings[0], nullptr);
  ASSERT_NE(rings[1], nullptr);
  const auto volume = [](VFmodEvent* event) {
    float value = -1.0f;
    event->GetVolume(value);
    return value;
  };
  // A paused game updates no world; the frames go on.
  FadingSoundEvent::WorldUpdateSignal = nullptr;
  // The rings are driven by Game::UpdateSceneBeginSignal here. Five frames of 0.25 s add up to
  // 1.25 s, more than one fade.
  const auto frames = [](int count) {
    for (int i = 0; i < count; ++i) Game::UpdateSceneBeginSignal.emit(0.25f);
  };
  rings[0]->SetVolume(0.0f);
  sound.playIntercom(IntercomSounds::Line::Incoming);
  EXPECT_FALSE(rings[0]->IsPaused());
  EXPECT_TRUE(rings[1]->IsPaused()) << "the other ring stays quiet";
  frames(5);
  EXPECT_EQ(volume(rings[0]), 1.0f);
  // Stopping fades both lines, so the outgoing ring, which never rang, also reads 0.
  sound.stopIntercom();
  frames(5);
  EXPECT_EQ(volume(rings[0]), 0.0f);
  EXPECT_EQ(volume(rings[1]), 0.0f);
}

TEST_F(SoundManagerFixture, TheIntercomResumesOnlyMusicItPaused) {
  SoundManager sound;
  FMOD::MusicSystem* music = sound.getMusicSystem();
  const auto paused = [music] {
    bool value = false;
    music->getPaused(&value);
    return value;
  };
  sound.playMusic("fight");
  sound.pauseMusic();
  EXPECT_TRUE(paused());
  sound.resumeMusic();
  EXPECT_FALSE(paused());
  EXPECT_EQ(music->activeCues(), std::vector<std::string>{"M_fight"});
  // Paused by the intro, say: the intercom leaves it so.
  music->setPaused(true);
  // The music is already paused by someone else, so pauseMusic records nothing to undo, and
  // resumeMusic must leave it paused.
  sound.pauseMusic();
  sound.resumeMusic();
  EXPECT_TRUE(paused());
  // A new cue while the intercom rings plays on, and a later resume changes nothing.
  sound.playMusic("fight");
  sound.pauseMusic();
  sound.playMusic("flight");
  music->setPaused(true);
  // playMusic came after pauseMusic, so the test expects this resume to leave the outside pause in
  // place.
  sound.resumeMusic();
  EXPECT_TRUE(paused());
}

TEST_F(SoundManagerFixture, FadeWithoutEventOrVolumeDoesNothing) {
  SoundManager sound;
  FadingSoundEvent::UpdateSignal world;
  FadingSoundEvent::WorldUpdateSignal = &world;
  // An event missing from the project gives a fader with no event; fadeIn then neither fades nor
  // connects.
  FadingSoundEvent missing("gui/nothing", 0);
  missing.fadeIn();
  EXPECT_FALSE(missing.fading);
  EXPECT_FALSE(missing.connected);

  FadingSoundEvent disposed("gui/click", 0);
  disposed.mEvent->Stop();  // a stopped disposable event has no volume to start from
  disposed.fadeIn();
  EXPECT_FALSE(disposed.fading);
  // No fader connected to the world signal.
  EXPECT_TRUE(world.empty());
}

TEST_F(SoundManagerFixture, DeletingAFaderStopsAndReleasesItsEvent) {
  // The project is loaded directly, without a SoundManager, so this fader holds the only reference
  // (count 1).
  ASSERT_TRUE(fmod.LoadEventProject("audio/audio"));
  auto fader = std::make_unique<FadingSoundEvent>("gui/click", VFMOD_FLAG_NODISPOSE);
  VFmodEvent* event = fader->mEvent;
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetRefCount(), 1);
  fader.reset();
  // Destroying the fader stops and releases the event, so it leaves the manager's list.
  EXPECT_EQ(eventNamed("gui/click"), nullptr);
}

namespace {

// Builds the SoundManager before the MusicManager, and TearDown destroys them in the reverse
// order.
struct MusicFixture : SoundManagerFixture {
  std::unique_ptr<SoundManager> sound;
  GameStateMachine machine;
  std::unique_ptr<MusicManager> musicManager;
  void SetUp() override {
    SoundManagerFixture::SetUp();
    sound = std::make_unique<SoundManager>();
    Quill::QuillBase::defineGameStates(machine);
    musicManager = std::make_unique<MusicManager>(&machine);
  }
  void TearDown() override {
    musicManager.reset();
    sound.reset();
    SoundManagerFixture::TearDown();
  }
  std::vector<std::string> playing() { return sound->getMusicSystem()->activeCues(); }
  // Clears every state from 0 to GameStateCount - 1 before setting the listed ones, so each commit
  // describes the whole state set rather than a change on top of the last.
  void commit(std::initializer_list<int> states) {
    for (int s = 0; s < Quill::QuillBase::GameStateCount; ++s) machine.clearState(s);
    for (int s : states) machine.setState(s);
    machine.commit();
  }
};

}  // namespace

TEST_F(MusicFixture, CueFollowsTheGameState) {
  const struct {
    std::initializer_list<int> states;
    const char* cue;
  } cases[] = {
      {{GameState::MainMenu}, "M_menu"},
      {{GameState::PlayerShipFlying, GameState::ShipView}, "M_flight"},
      {{GameState::PlayerShipFlying, GameState::SpaceFight}, "M_fight"},
      {{GameState::PlayerShipDocked, GameState::SpaceBar}, "M_spacestation"},
      {{GameState::PlayerShipHyperTunnel}, "M_menu"},  // no rule matches: the fallback
      {{GameState::PlayerShipDockedAtCataport}, "M_spacestation"},
      {{GameState::SpaceFight}, "M_menu"},
  };
  for (const auto& c : cases) {
    commit(c.states);
    EXPECT_EQ(playing(), std::vector<std::string>{c.cue}) << c.cue;
  }
}

TEST_F(MusicFixture, SameCueDoesNotRestartTheMusic) {
  commit({GameState::PlayerShipDocked});
  const std::size_t prompts = sound->getMusicSystem()->promptLog().size();
  float variation = -1.0f;
  sound->getMusicSystem()->getParameterValue(1, &variation);
  commit({GameState::PlayerShipDocked, GameState::Trade});
  // Index 1 is "spacestation" in the cue order menu, spacestation, flight, fight taken from the
  // project.
  EXPECT_EQ(musicManager->mCurrent, 1);
  // Docked and Docked plus Trade both map to the station cue, so no prompt is sent and the
  // variation is not redrawn.
  EXPECT_EQ(sound->getMusicSystem()->promptLog().size(), prompts);
  float after = -1.0f;
  sound->getMusicSystem()->getParameterValue(1, &after);
  EXPECT_EQ(after, variation);
}

TEST_F(MusicFixture, DockAndUndockSetThePlaceParameter) {
  PlanetaryObject inner(nullptr, 5000.0f, 10.0f, 0.0f, "Inner", "", 1.0f, 1.0f, 1);
  PlanetaryObject outer(nullptr, 20000.0f, 10.0f, 0.0f, "Outer", "", 1.0f, 1.0f, 2);
  using Quill::FarlaneBase::MusicType;
  const MusicType::Enum themes[] = {MusicType::NeutralMusic,  MusicType::AgricultureMusic, MusicType::HighTechMusic,
                                    MusicType::PiratesMusic,  MusicType::WellnessMusic,    MusicType::HighTechMusic};
  // Fills inner's six theme slots, which the dock loop picks from.
  std::copy(std::begin(themes), std::end(themes), inner.mMusicThemes);

  // A second generator with seed 42: the test expects each onDocked to draw one nextUInt and set
  // the place parameter (id 2) to themes[value % 6].
  Quill::QuillBase::QuillRandom expected(42);
  for (int dock = 0; dock < 4; ++dock) {
    musicManager->onDocked(&inner);
    EXPECT_EQ(parameter(2), static_cast<float>(themes[expected.nextUInt() % 6])) << dock;
  }

  // A local signal stands in for leaving an orbit; the place parameter depends on which planet is
  // passed first, and a null second argument leaves the last value.
  Quill::QuillBase::Signal<void (*)(PlanetaryObject*, PlanetaryObject*)> leftOrbit;
  musicManager->mUndockedCallback.connect(leftOrbit);
  leftOrbit.emit(&outer, &inner);
  EXPECT_EQ(parameter(2), 0.0f);
  leftOrbit.emit(&inner, &outer);
  EXPECT_EQ(parameter(2), 1.0f);
  leftOrbit.emit(&outer, nullptr);  // heading for a ship
  EXPECT_EQ(parameter(2), 1.0f);
}

}  // namespace
