// The options screen: what it sends the movie, and what the movie's calls change. The pause menu's
// variant of a running game is tested in the running game (OptionsInTheRunningGameTest.cpp).
#include "host/OptionsUISync.h"

#include "host/OptionsManager.h"
#include "host/SoundManager.h"
#include "host/VisionSignals.h"
#include "online/PlayerProfileImpl.h"

#include "framework/FrameworkTextIds.h"
#include "framework/LocaDatabase.h"
#include "framework/QuillSQLiteDatabase.h"
#include "support/LocaTexts.h"
#include "support/TestHome.h"

#include "Platform/sound/Fmod.h"
#include "Platform/storefront/Storefront.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::Language;
using Quill::QuillBase::LocaDatabase;
using Setting = OptionsUISync::Setting;

namespace {

// Reads the whole shipped text database as raw bytes. If the file cannot be opened, the stream
// reads nothing and the vector comes back empty, which SetUp rejects before building a
// LocaDatabase from it.
std::vector<char> ShippedLocadb() {
  std::ifstream in(ORVANTA_DATA_DIR "/locadb", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The player profile the screen asks about shown tutorials and has forget them.
struct Profile {
  // The Steam API is started before the profile is created, and the destructor undoes the two
  // steps in reverse order.
  Profile() {
    SteamAPI_Init();
    PlayerProfileImpl::CreatePlayerProfile();
  }
  ~Profile() {
    PlayerProfileImpl::DestroyPlayerProfile();
    SteamAPI_Shutdown();
  }
  // Marking tutorial 3 as shown makes anyTutorialShown true. With that set, the screen adds the
  // reset button to the tutorials entry, which then has six elements instead of four.
  void showTutorial() { PlayerProfileImpl::Get()->setTutorialShown(3); }
  bool anyShown() const { return PlayerProfileImpl::Get()->anyTutorialShown(); }
};

// Each test gets a fresh video mode, text database, OptionsManager and options screen. The screen
// is bound to a movie that records every call the game makes into it.
class OptionsScreen : public ::testing::Test {
protected:
  void SetUp() override {
    // Remembers whether video was already up, so that TearDown only shuts down video that this
    // test started.
    videoWasUp = Vision::Video.IsInitialized();
    Vision::Video.Init();
    VVideo::ResetAdapterModes();
    // Starts every test at 1280x720 fullscreen. The opening test expects this to be the first
    // entry of the mode list (current resolution index 0).
    ASSERT_EQ(VisVideo_cl::ChangeScreenResolution(1280, 720, true, 0), 1);
    const std::vector<char> image = ShippedLocadb();
    ASSERT_FALSE(image.empty()) << "build/Data/locadb missing";
    // Text database setup runs before the OptionsManager exists. Because of that, useTexts skips
    // the attach, and the next line does it explicitly.
    useTexts(new LocaDatabase(image.data(), static_cast<std::uint32_t>(image.size())));
    options = std::make_unique<OptionsManager>();
    options->attachLocaDatabase(UISync::mRegistry.locaDatabase);
    // The screen is created through the registry and then looked up by its type, so the test
    // drives the same instance the movie's calls reach.
    UISync::CreateUISync(movie.get(), UISyncType::Options);
    screen = UISync::mRegistry.get<OptionsUISync>(UISyncType::Options);
    ASSERT_NE(screen, nullptr);
    // The home path is the directory where accepting writes the "options" file (see the resolution
    // test).
    screen->attachOptions(options.get(), home.path());
  }
  void TearDown() override {
    // The screen keeps the raw OptionsManager pointer given to attachOptions, so it is destroyed
    // before options is reset.
    UISync::DestroyUISync(UISyncType::Options);
    UISync::DestroyUISync(UISyncType::LocaDatabase);
    options.reset();
    // Undoes any resolution change from accepting a different mode. It also undoes the FMOD state
    // and search paths added by the sound test.
    VisVideo_cl::ChangeScreenResolution(1280, 720, true, 0);
    if (!videoWasUp) Vision::Video.DeInit();
    VFmodManager::GlobalManager().Reset();
    Vision::File.RemoveAllSearchPaths();
  }
  bool videoWasUp = false;

  // Removes whatever LocaDatabase sync is registered, then installs the new database in English.
  // It reattaches it to the options when they already exist, as happens when a test swaps
  // databases mid-test.
  void useTexts(LocaDatabase* loca) {
    UISync::DestroyUISync(UISyncType::LocaDatabase);
    loca->setLanguage(Language::English);
    UISync::mRegistry.locaDatabase = loca;
    if (options) options->attachLocaDatabase(loca);
  }
  // Looks the id up in whichever database is installed at the time, so expected strings follow
  // useTexts.
  static const char* text(int id) { return UISync::mRegistry.locaDatabase->getLocalizedString(id); }

  // The movie calls the game, through the engine bridge.
  void call(const char* method, std::vector<VScaleformValue> args = {}) {
    // With no arguments, the bridge gets a null pointer and a count of zero rather than a pointer
    // into an empty vector.
    movie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  // Paths in the order the game invoked them on the movie, for checking both which calls were sent
  // and their sequence.
  std::vector<std::string> calledPaths() const {
    std::vector<std::string> paths;
    for (const auto& c : movie->GetInvokes()) paths.push_back(c.path);
    return paths;
  }
  // Searches from the newest record backwards, so the latest call on a path wins. Returns null if
  // the path was never called.
  const VScaleformMovieInstance::InvokeRecord* lastCall(const std::string& path) const {
    const auto& calls = movie->GetInvokes();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->path == path) return &*it;
    }
    return nullptr;
  }
  // Flattens a movie array of integers. The current settings arrive this way, one integer per
  // setting index.
  std::vector<int> intsOf(const VScaleformValue& array) const {
    std::vector<int> values;
    for (unsigned i = 0; i < array.GetArraySize(); ++i) values.push_back(array.GetArrayElement(i).GetInt());
    return values;
  }

  OrvantaTest::TestHome home;
  VisionSignals bridge;
  // The movie is built with the fixture, before SetUp passes it to CreateUISync. Tests read what
  // was sent through GetInvokes and clear it with ClearInvokes.
  VScaleformMovieInstancePtr movie{new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720)};
  std::unique_ptr<OptionsManager> options;
  OptionsUISync* screen = nullptr;
  // Declared last, so the profile is constructed after the movie and destroyed first. It exists
  // for the whole test, including when the screen asks about shown tutorials.
  Profile profile;
};

TEST_F(OptionsScreen, OpeningFromTheMainMenuSendsLabelsAllFourteenSettingsAndTheirValues) {
  profile.showTutorial();
  // The main menu button value 2 opens the options screen. Opening sends labels, possible values
  // and current values, in that order.
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  EXPECT_EQ(screen->getMode(), OptionsUISync::Mode::MainMenu);
  EXPECT_TRUE(screen->isOpen());
  EXPECT_EQ(calledPaths(), (std::vector<std::string>{"_root.guiManager.setOptions_labelTexts",
                                                     "_root.guiManager.setOptions_possibleSettings",
                                                     "_root.guiManager.setOptions_currentSettings"}));

  const VScaleformValue labels = lastCall("_root.guiManager.setOptions_labelTexts")->args.at(0);
  ASSERT_EQ(labels.GetArraySize(), 3u);
  EXPECT_STREQ(labels.GetArrayElement(1).GetString(), text(3309));

  const VScaleformValue possible = lastCall("_root.guiManager.setOptions_possibleSettings")->args.at(0);
  // One entry per setting, each starting with its own index. Element 3 is 1 only for settings 8
  // and 9. Only setting 12, the tutorials, carries two extra elements here, because a tutorial was
  // marked shown.
  ASSERT_EQ(possible.GetArraySize(), 14u);
  for (unsigned i = 0; i < 14; ++i) {
    const VScaleformValue entry = possible.GetArrayElement(i);
    EXPECT_EQ(entry.GetArrayElement(0).GetInt(), static_cast<int>(i));
    EXPECT_EQ(entry.GetArrayElement(3).GetInt(), (i == 8 || i == 9) ? 1 : 0) << i;
    EXPECT_EQ(entry.GetArraySize(), i == 12 ? 6u : 4u) << i;
  }
  const VScaleformValue resolutions = possible.GetArrayElement(0).GetArrayElement(2);
  ASSERT_FALSE(options->mVideoModes.empty());
  ASSERT_EQ(resolutions.GetArraySize(), options->mVideoModes.size());
  // Each resolution is shown as width, " X ", height. For example, a 1280 by 720 mode reads "1280
  // X 720".
  EXPECT_EQ(resolutions.GetArrayElement(0).ToText(),
            "\"" + std::to_string(options->mVideoModes[0].width) + " X " +
                std::to_string(options->mVideoModes[0].height) + "\"");
  const VScaleformValue gamma = possible.GetArrayElement(2);
  EXPECT_STREQ(gamma.GetArrayElement(1).GetString(), "Gamma");
  // Eleven gamma steps: text 3311 for step 0, the digits 1 to 9, then "Max". The current step is
  // gamma times ten, truncated, so a gamma of 0.5 shows as step 5.
  EXPECT_EQ(gamma.GetArrayElement(2).ToText(),
            "[\"" + std::string(text(3311)) + "\", \"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", \"8\", \"9\", \"Max\"]");
  EXPECT_EQ(possible.GetArrayElement(11).GetArrayElement(2).ToText(), "[\"Software\", \"Hardware\"]");
  const VScaleformValue tutorials = possible.GetArrayElement(12);
  // The extra tutorial elements are a 1 and the reset button's text 1559.
  EXPECT_EQ(tutorials.GetArrayElement(4).GetInt(), 1);
  EXPECT_STREQ(tutorials.GetArrayElement(5).GetString(), text(1559));
  const VScaleformValue languages = possible.GetArrayElement(13).GetArrayElement(2);
  // Five languages, named by language ids 1 to 5. The current index is the language id minus one,
  // so id 1 is index 0.
  ASSERT_EQ(languages.GetArraySize(), 5u);
  EXPECT_EQ(languages.GetArrayElement(0).GetString(), UISync::mRegistry.locaDatabase->getLanguageName(1));
  EXPECT_EQ(languages.GetArrayElement(4).GetString(), UISync::mRegistry.locaDatabase->getLanguageName(5));

  const std::vector<int> current = intsOf(lastCall("_root.guiManager.setOptions_currentSettings")->args.at(0));
  ASSERT_EQ(current.size(), 14u);
  EXPECT_EQ(current[Setting::Resolution], 0);  // the engine runs at the first mode
  EXPECT_EQ(current[Setting::Fullscreen], options->mFullscreen ? 1 : 0);
  EXPECT_EQ(current[Setting::Gamma], static_cast<int>(options->mGamma * 10.0f));
  EXPECT_EQ(current[Setting::Multisampling], options->mMultisampling);
  EXPECT_EQ(current[Setting::Tutorials], 1);
  EXPECT_EQ(current[Setting::Language], options->mLanguage - 1);
}

TEST_F(OptionsScreen, MainMenuButtonOpensOnlyForItsOwnValueAndOnlyOnce) {
  call("MainMenuButtonPressed", {VScaleformValue(1)});
  // Only the integer 2 opens the screen. Another integer, or the string "2", is ignored and sends
  // nothing.
  call("MainMenuButtonPressed", {VScaleformValue("2")});
  EXPECT_TRUE(movie->GetInvokes().empty());
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  // A second press while the screen is open sends nothing more, so the invoke count stays at the
  // three from the first opening.
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  EXPECT_EQ(movie->GetInvokes().size(), 3u);
  // Without a profile hook, or when nothing was shown, there is no reset button.
  const VScaleformValue possible = lastCall("_root.guiManager.setOptions_possibleSettings")->args.at(0);
  EXPECT_EQ(possible.GetArrayElement(12).GetArraySize(), 4u);
}

TEST_F(OptionsScreen, GammaAppliesAtOnceAndDiscardingRestoresTheValueSeenAtOpening) {
  const float opened = options->mGamma;
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  // Gamma is stored as the step divided by ten, here 7 giving 0.7, immediately rather than on
  // accept.
  call("OptionsChanged", {VScaleformValue(Setting::Gamma), VScaleformValue(7)});
  EXPECT_FLOAT_EQ(options->mGamma, 0.7f);
  EXPECT_EQ(screen->getCurrent(Setting::Gamma), 7);
  // Discarding puts back the gamma read when the screen opened and closes the screen.
  call("OptionsDiscarded");
  EXPECT_FLOAT_EQ(options->mGamma, opened);
  EXPECT_EQ(screen->getMode(), OptionsUISync::Mode::Closed);
  EXPECT_FALSE(screen->isOpen());
}

TEST_F(OptionsScreen, EveryTenthShownComesBackAsTheSameStep) {
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  for (int step = 0; step <= 10; ++step) {
    // Each step goes to a float tenth and back through the times-ten integer conversion. The loop
    // checks that every step from 0 to 10 reopens as itself after being accepted.
    call("OptionsChanged", {VScaleformValue(Setting::Gamma), VScaleformValue(step)});
    call("OptionsAccepted");
    call("MainMenuButtonPressed", {VScaleformValue(2)});
    EXPECT_EQ(screen->getCurrent(Setting::Gamma), step);
  }
}

TEST_F(OptionsScreen, ResolutionTakesEffectOnlyOnAcceptWhichWritesTheOptionsFile) {
  ASSERT_GE(options->mVideoModes.size(), 2u);
  const int width = options->mWidth;
  const int height = options->mHeight;
  const auto& target = options->mVideoModes.back();
  const std::string file = home.path() + "options";

  call("MainMenuButtonPressed", {VScaleformValue(2)});
  // Selects the last mode in the list. Unlike gamma, this leaves the stored width unchanged until
  // the change is accepted.
  call("OptionsChanged", {VScaleformValue(Setting::Resolution),
                          VScaleformValue(static_cast<int>(options->mVideoModes.size()) - 1)});
  EXPECT_EQ(options->mWidth, width);
  // Closing drops the pending mode. Width, height and the real screen size stay as they were, and
  // no options file is written.
  call("OptionsClosed");
  EXPECT_EQ(options->mWidth, width);
  EXPECT_EQ(options->mHeight, height);
  EXPECT_EQ(Vision::Video.GetXRes(), width);
  EXPECT_FALSE(std::filesystem::exists(file));

  call("MainMenuButtonPressed", {VScaleformValue(2)});
  call("OptionsChanged", {VScaleformValue(Setting::Resolution),
                          VScaleformValue(static_cast<int>(options->mVideoModes.size()) - 1)});
  call("OptionsChanged", {VScaleformValue(Setting::Fullscreen), VScaleformValue(0)});
  // Accepting applies the mode and the fullscreen choice together, changes the real resolution,
  // closes the screen, and writes the options file in the home directory.
  call("OptionsAccepted");
  EXPECT_EQ(options->mWidth, target.width);
  EXPECT_EQ(options->mHeight, target.height);
  EXPECT_FALSE(options->mFullscreen);
  EXPECT_EQ(Vision::Video.GetXRes(), target.width);
  EXPECT_EQ(screen->getMode(), OptionsUISync::Mode::Closed);
  EXPECT_EQ(screen->getSaved(Setting::Fullscreen), 0);
  EXPECT_TRUE(std::filesystem::exists(file));

  // A mode index outside the list keeps the size.
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  // Index 99 is past the end of the mode list.
  call("OptionsChanged", {VScaleformValue(Setting::Resolution), VScaleformValue(99)});
  call("OptionsAccepted");
  EXPECT_EQ(options->mWidth, target.width);
}

TEST_F(OptionsScreen, WithoutSoundTheVolumesReadZeroAndChangesAreKept) {
  // The options start with no sound manager attached.
  ASSERT_EQ(options->mSoundManager, nullptr);
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  EXPECT_EQ(screen->getCurrent(Setting::MusicVolume), 0);
  EXPECT_EQ(screen->getCurrent(Setting::EffectsVolume), 0);
  // Volumes are stored as tenths: 4 becomes 0.4 and 6 becomes 0.6.
  call("OptionsChanged", {VScaleformValue(Setting::MusicVolume), VScaleformValue(4)});
  call("OptionsChanged", {VScaleformValue(Setting::EffectsVolume), VScaleformValue(6)});
  EXPECT_FLOAT_EQ(options->mMusicVolume, 0.4f);
  EXPECT_FLOAT_EQ(options->mEffectsVolume, 0.6f);
}

TEST_F(OptionsScreen, VolumesComeFromTheSoundSystemAndGoBackOnDiscard) {
  // A minimal FMOD project: an effects category at 0.7 holding two GUI events, plus a music cue.
  // The search path lets SoundManager find it under the home directory.
  OrvantaTest::writeFile(home.path() + "data/audio/audio.fmodproject",
                         "category sfx 0.7\nevent gui/intercom_incoming sfx\nevent gui/intercom_outgoing sfx\n"
                         "cue M_menu\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  SoundManager sound;
  ASSERT_NE(sound.getMusicSystem(), nullptr);
  sound.getMusicSystem()->setVolume(0.9f);
  options->attachSoundManager(&sound);

  call("MainMenuButtonPressed", {VScaleformValue(2)});
  // Both volumes are read from the sound system when the screen opens: music 0.9 shows as 9 and
  // the sfx category 0.7 shows as 7.
  EXPECT_EQ(screen->getCurrent(Setting::MusicVolume), 9);
  EXPECT_EQ(screen->getCurrent(Setting::EffectsVolume), 7);
  call("OptionsChanged", {VScaleformValue(Setting::MusicVolume), VScaleformValue(3)});
  call("OptionsChanged", {VScaleformValue(Setting::EffectsVolume), VScaleformValue(5)});
  float volume = 0.0f;
  // Volume changes reach the sound system as soon as they are made, before any accept.
  sound.getMusicSystem()->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.3f);
  ASSERT_TRUE(sound.getEffectsVolume(volume));
  EXPECT_FLOAT_EQ(volume, 0.5f);

  call("OptionsDiscarded");
  sound.getMusicSystem()->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.9f);
  ASSERT_TRUE(sound.getEffectsVolume(volume));
  EXPECT_FLOAT_EQ(volume, 0.7f);
  EXPECT_FLOAT_EQ(options->mMusicVolume, 0.9f);
  // The sound manager is local to this test, while the options live until TearDown. The pointer is
  // cleared so the options do not keep the address of a destroyed object.
  options->mSoundManager = nullptr;
}

TEST_F(OptionsScreen, LanguageReachesTheTextsOnlyOnAccept) {
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  // Index 0 is stored as German, one past index, in the options at once. The installed texts
  // remain English until accept.
  call("OptionsChanged", {VScaleformValue(Setting::Language), VScaleformValue(0)});
  EXPECT_EQ(options->mLanguage, Language::German);
  EXPECT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), Language::English);
  call("OptionsAccepted");
  EXPECT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), Language::German);

  movie->ClearInvokes();
  // Sends only the language index, here 0 for German, to the movie's SetLanguage.
  screen->sendLanguage();
  ASSERT_EQ(movie->GetInvokes().size(), 1u);
  EXPECT_EQ(movie->GetInvokes()[0].path, "_root.guiManager.SetLanguage");
  EXPECT_EQ(movie->GetInvokes()[0].args.at(0).GetInt(), 0);
}

TEST_F(OptionsScreen, PauseMainButtonRevertsForItsTwoValuesOnly) {
  const float opened = options->mGamma;
  struct Case { VScaleformValue value; bool reverts; };
  for (const Case& c : {Case{VScaleformValue(1), false}, Case{VScaleformValue("0"), false},
                        Case{VScaleformValue(0), true}, Case{VScaleformValue(2), true}}) {
    // Opens the pause variant of the screen and changes gamma to 0.9 before pressing the pause
    // main button.
    call("PauseMenuButtonPressed");
    call("OptionsChanged", {VScaleformValue(Setting::Gamma), VScaleformValue(9)});
    // Only the integers 0 and 2 revert the change. The integer 1 and the string "0" leave 0.9 in
    // place.
    call("PauseMainButtonPressed", {c.value});
    EXPECT_FLOAT_EQ(options->mGamma, c.reverts ? opened : 0.9f) << c.value.ToText();
    // Discarding after each case restores the gamma from opening, so every case starts from the
    // same value.
    call("OptionsDiscarded");
  }
}

TEST_F(OptionsScreen, ClosingBeforeTheScreenWasEverOpenedKeepsTheScreenMode) {
  options->mFullscreen = false;
  const int width = options->mWidth;
  // The screen was never opened, so it has no values from an opening to restore. Closing must not
  // touch the fullscreen flag or the width.
  call("PauseMainButtonPressed", {VScaleformValue(0)});
  call("OptionsClosed");
  EXPECT_FALSE(options->mFullscreen);
  EXPECT_EQ(options->mWidth, width);
}

TEST_F(OptionsScreen, MalformedCallsChangeNothing) {
  profile.showTutorial();
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  const float gamma = options->mGamma;
  movie->ClearInvokes();
  // Each of these calls is malformed: too few or too many arguments, a float value instead of an
  // integer, a setting index past 13 or below 0, a reset index that is a string or missing, a text
  // fill with no target, and a popup answer with no popup open.
  call("OptionsChanged", {VScaleformValue(Setting::Gamma)});
  call("OptionsChanged", {VScaleformValue(Setting::Gamma), VScaleformValue(7), VScaleformValue(1)});
  call("OptionsChanged", {VScaleformValue(Setting::Gamma), VScaleformValue(7.0f)});
  call("OptionsChanged", {VScaleformValue(14), VScaleformValue(1)});
  call("OptionsChanged", {VScaleformValue(-1), VScaleformValue(1)});
  call("OptionsReset", {VScaleformValue("1")});
  call("OptionsReset");
  call("FillLocalizedStrings", {VScaleformValue("OPTIONS_ON")});
  call("PopupButtonClicked", {VScaleformValue(0)});  // no popup of this screen pending
  EXPECT_FLOAT_EQ(options->mGamma, gamma);
  EXPECT_EQ(screen->getPopupKind(), OptionsUISync::PopupKind::None);
  EXPECT_EQ(screen->getPendingReset(), OptionsUISync::NoPendingReset);
  EXPECT_TRUE(profile.anyShown());
  // None of the malformed calls sends anything to the movie.
  EXPECT_TRUE(movie->GetInvokes().empty());
}

TEST_F(OptionsScreen, FillsAMovieArrayWithTextsByIdentifier) {
  VScaleformValue identifiers;
  identifiers.SetEmptyArray();
  identifiers.SetArraySize(3);
  identifiers.SetArrayElement(0, VScaleformValue("OPTIONS_ON"));
  identifiers.SetArrayElement(1, VScaleformValue("NO_SUCH_TEXT"));
  identifiers.SetArrayElement(2, VScaleformValue("OPTIONS_RESOLUTION"));
  VScaleformValue old;
  old.SetEmptyArray();
  old.SetArraySize(7);
  movie->SetVariable("_root.texts", old);

  // Each identifier is replaced by its text and an unknown identifier by an empty string. The
  // seven-element array at the given path is replaced by a three-element one.
  call("FillLocalizedStrings", {identifiers, VScaleformValue("_root.texts")});
  EXPECT_EQ(movie->GetVariable("_root.texts").ToText(),
            "[\"" + std::string(text(3314)) + "\", \"\", \"" + text(3315) + "\"]");
}

TEST_F(OptionsScreen, ConfirmedResetForgetsTheTutorialsAndReopens) {
  profile.showTutorial();
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  movie->ClearInvokes();
  // A reset does not happen at once. It records reset 3 as pending and asks for confirmation
  // through the popup.
  call("OptionsReset", {VScaleformValue(3)});
  EXPECT_EQ(screen->getPendingReset(), 3);
  EXPECT_EQ(screen->getPopupKind(), OptionsUISync::PopupKind::ResetTutorials);
  const auto popup = lastCall("_root.guiManager.showPopup");
  ASSERT_NE(popup, nullptr);
  // One array, as every popup: kind, title, text, buttons.
  ASSERT_EQ(popup->args.size(), 1u);
  const VScaleformValue& shown = popup->args[0];
  ASSERT_EQ(shown.GetArraySize(), 4u);
  EXPECT_EQ(shown.GetArrayElement(0).GetInt(), 0);
  EXPECT_STREQ(shown.GetArrayElement(1).GetString(), text(3306));
  EXPECT_STREQ(shown.GetArrayElement(2).GetString(), text(3307));
  // The popup has kind 0, title 3306, question 3307, and the two buttons 3257 and 3258.
  EXPECT_EQ(shown.GetArrayElement(3).ToText(), "[\"" + std::string(text(3257)) + "\", \"" + text(3258) + "\"]");

  movie->ClearInvokes();
  // Button 0 confirms: the profile forgets all shown tutorials, the whole screen is sent again,
  // and the popup is hidden with a two-argument call. The pending reset and popup kind are then
  // cleared.
  call("PopupButtonClicked", {VScaleformValue(0)});
  EXPECT_FALSE(profile.anyShown());
  EXPECT_EQ(calledPaths(), (std::vector<std::string>{"_root.guiManager.setOptions_labelTexts",
                                                     "_root.guiManager.setOptions_possibleSettings",
                                                     "_root.guiManager.setOptions_currentSettings",
                                                     "_root.guiManager.setPopupVisibility"}));
  EXPECT_EQ(movie->GetInvokes().back().args.size(), 2u);
  EXPECT_EQ(screen->getPopupKind(), OptionsUISync::PopupKind::None);
  EXPECT_EQ(screen->getPendingReset(), OptionsUISync::NoPendingReset);
}

// A small text database with a long multi-byte confirmation text.
std::vector<std::uint8_t> LongQuestionImage(const std::string& question) {
  // Builds an in-memory SQLite text database with just the three text tables. It holds language 2
  // as English and identifier 3307, whose English text is the given question.
  Quill::QuillBase::QuillSQLiteDatabase db;
  EXPECT_TRUE(db.createEmptyDatabaseToMemory());
  sqlite3_stmt* insert = nullptr;
  const std::string sql =
      "CREATE TABLE loca_language (id INTEGER PRIMARY KEY, code TEXT, name TEXT);"
      "CREATE TABLE loca_stringidentifier (id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
      "CREATE TABLE loca_localizedstring (language_id INTEGER, stringIdentifier_id INTEGER, localizedString TEXT);"
      "INSERT INTO loca_language VALUES (2, 'en', 'English');"
      "INSERT INTO loca_stringidentifier VALUES (3307, 'OPTIONS_RESET_TEXT');";
  EXPECT_EQ(sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_prepare_v2(db.db, "INSERT INTO loca_localizedstring VALUES (2, 3307, ?)", -1, &insert, nullptr),
            SQLITE_OK);
  // SQLITE_TRANSIENT makes SQLite take its own copy of the text. A length of -1 makes it read the
  // string up to its terminating zero.
  sqlite3_bind_text(insert, 1, question.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  // Copies the database image into the returned vector, which the caller then hands to
  // LocaDatabase.
  return {db.imageData(), db.imageData() + db.imageSize()};
}

TEST_F(OptionsScreen, ConfirmationTextIsCutAfter63BytesWithoutBreakingACharacter) {
  struct Case { std::string question; std::string shown; };
  // Seventy single-byte letters are cut to exactly 63.
  const std::string ascii(70, 'a');
  // 62 single bytes, then two-byte letters: the one at bytes 62..63 would be split.
  const std::string split = std::string(62, 'b') + "ÄÖÜ";
  // Sixty-one bytes plus one two-byte letter is exactly 63 bytes, so nothing is cut.
  const std::string exact = std::string(61, 'c') + "Ä";  // 63 bytes: kept whole
  for (const Case& c : {Case{ascii, std::string(63, 'a')}, Case{split, std::string(62, 'b')},
                        Case{exact, exact}}) {
    const auto image = LongQuestionImage(c.question);
    useTexts(new LocaDatabase(image.data(), static_cast<std::uint32_t>(image.size())));
    // The reset question is shown even though the screen was not opened in this test.
    call("OptionsReset", {VScaleformValue(0)});
    EXPECT_EQ(lastCall("_root.guiManager.showPopup")->args.at(0).GetArrayElement(2).GetString(), c.shown);
    // Answers the popup with the second button before the next case installs another database.
    call("PopupButtonClicked", {VScaleformValue(1)});
  }
}

TEST(OptionsScreenTexts, EveryTextIdTheScreenUsesHasAnEnglishText) {
  // Ids 3306 to 3321, the popup buttons 3257 and 3258, ids 1559 and 5116, and every loading tip id
  // must all have an English text in the shipped database.
  std::vector<int> ids = {1559, 3257, 3258, 5116};
  for (int id = 3306; id <= 3321; ++id) ids.push_back(id);
  for (int i = 0; i < Quill::QuillBase::LoadingTips::Count; ++i) ids.push_back(Quill::QuillBase::LoadingTips::Id(i));
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
}

TEST(OptionsScreenWithoutMovie, CallsAreSkippedAndSettingsStillApply) {
  OptionsManager options;
  // With a null movie, nothing can be sent, but the screen's mode and its settings still change.
  OptionsUISync screen(nullptr);
  screen.attachOptions(&options, "/nonexistent/");
  screen.open(OptionsUISync::Mode::MainMenu);
  EXPECT_EQ(screen.getMode(), OptionsUISync::Mode::MainMenu);
  VScaleformValue args[] = {VScaleformValue(Setting::Gamma), VScaleformValue(3)};
  VOnExternalInterfaceCall change(nullptr, "OptionsChanged", args, 2);
  // The call is delivered directly to the screen rather than through a movie. Step 3 is stored as
  // a gamma of 0.3.
  screen.onMovieCall(change);
  EXPECT_FLOAT_EQ(options.mGamma, 0.3f);
  // Both send methods are called with no movie and must return without anything to send to.
  screen.sendPauseTip();
  screen.sendLanguage();
}

}  // namespace
