// What the game manager joins up in a running game: every link its screens and popups need, in
// every kind of game; popups that stop the clock until the last is answered; tooltips answered by
// the world; the time bar following the ship's flight; the options screen of the pause menu; the
// music following the docking; the developer's world report; the texts of each language where the
// screens show them.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "host/OptionsManager.h"
#include "host/OptionsUISync.h"
#include "host/SoundManager.h"
#include "interface/CrewUISync.h"
#include "interface/GameTimeUISync.h"
#include "interface/PlayerUISync.h"

#include "framework/LocaDatabase.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/DescriptionSource.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"
#include "simulation/world/TipQueue.h"

#include "Platform/engine/Input.h"
#include "Platform/sound/Fmod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

using namespace Quill::Farlane;
using Quill::FarlaneBase::SpaceShip;
using Quill::QuillBase::GameState;

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

class LinksInGame : public OrvantaTest::RunningGame {};

TEST_F(LinksInGame, EveryKindOfGameBindsEveryRequiredLink) {
  constexpr int Slot = 1;
  for (GameMode::Enum mode : {GameMode::NewGame, GameMode::NewCampaignGame, GameMode::NewEpicQuestGame,
                              GameMode::LoadGame}) {
    SCOPED_TRACE(mode);
    GameManager& manager = running(mode, Slot);
    ASSERT_EQ(manager.getLoadPhase(), 7);
    // A load that fell back to a new game would not test the loaded one.
    if (mode == GameMode::LoadGame) {
      EXPECT_FALSE(logged("a new game starts instead"));
    }
    EXPECT_TRUE(manager.missingLinks().empty()) << joined(manager.missingLinks());
    EXPECT_FALSE(logged("left the link"));
    if (mode == GameMode::NewGame) {
      // A link left empty is named.
      const auto* crew = UISync::mRegistry.game.crew;
      UISync::mRegistry.game.crew = nullptr;
      EXPECT_EQ(manager.missingLinks(), std::vector<std::string>{"UISyncGameLinks.crew"});
      UISync::mRegistry.game.crew = crew;
    }
    GameManager::TryToSaveContinueFile();
    GameManager::DestroyGameManager();
  }
  std::filesystem::remove(slotFile(Slot));
}

// A campaign game, with the options screen and the sound the system manager would give it.
class JoinedUp : public OrvantaTest::RunningScreens {
protected:
  JoinedUp() : RunningScreens(2) {}
  void beforeGame() override {
    mAnswerPopups = false;  // the popups are these tests' to answer
    mSound.reset();         // the sound manager loads the project itself
    sound = std::make_unique<SoundManager>();
    options = std::make_unique<OptionsManager>();
    options->attachLocaDatabase(UISync::mRegistry.locaDatabase);
    UISync::CreateUISync(mMovie.get(), UISyncType::Options);
    optionsScreen()->attachOptions(options.get(), mHome.path());
  }
  void afterGame() override {
    UISync::DestroyUISync(UISyncType::Options);
    options.reset();
    sound.reset();
    VFmodManager::GlobalManager().Reset();
  }
  OptionsUISync* optionsScreen() { return UISync::mRegistry.get<OptionsUISync>(UISyncType::Options); }
  double gameTime() const { return manager->getWorld()->getGameTime(); }
  // Answers the game's popups until none is open (the start of a game may bring some).
  void answerAllPopups() {
    for (int i = 0; i < 20 && world->mPopupQueue.isPopupOpen(); ++i) call("PopupButtonClicked", {VScaleformValue(0)});
    ASSERT_FALSE(world->mPopupQueue.isPopupOpen());
  }
  std::vector<VScaleformValue> last(const std::string& path) const {
    const auto all = invokes(path);
    return all.empty() ? std::vector<VScaleformValue>{} : all.back();
  }
  std::string etaText() const { return mMovie->GetVariable(GameTimeUISync::EtaTextPath).GetString(); }
  // In flight with a crew member hired; the key of the crew's morale tip, which shows that member
  // (0 when there is none).
  int inFlightWithACrewMember() {
    answerAllPopups();
    EXPECT_NE(hireCrewMember(0), nullptr);
    startFlight();
    const auto crewTips = invokes("_root.guiManager.crewBar_setTooltips");
    return crewTips.empty() ? 0 : crewTips.back().at(0).GetArrayElement(0).GetInt();
  }
  // In the pause menu's options, as the player chooses it.
  void chooseLanguage(int language) {
    call("PauseMenuButtonPressed");
    call("OptionsChanged", {VScaleformValue(OptionsUISync::Setting::Language), VScaleformValue(language - 1)});
    call("OptionsAccepted");
    call("PauseMainButtonPressed", {VScaleformValue(0)});
    ASSERT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), language);
    frames(1);
    answerAllPopups();
  }

  std::unique_ptr<SoundManager> sound;
  std::unique_ptr<OptionsManager> options;
};

TEST_F(JoinedUp, PopupsStopTheClockUntilTheLastIsAnswered) {
  answerAllPopups();
  frames(3);
  ASSERT_FALSE(manager->isPaused());
  world->mPopupQueue.addPopup(0, "Pirates", "They hail you.", {"Fight", "Flee"}, "");
  world->mPopupQueue.addPopup(0, "Cargo", "A crate drifts by.", {"OK"}, "");
  const double stopped = gameTime();
  frames(10);
  EXPECT_TRUE(manager->isPaused());
  EXPECT_EQ(gameTime(), stopped);
  EXPECT_EQ(last("_root.guiManager.showPopup").at(0).GetArrayElement(1).ToText(), "\"Pirates\"");

  // The first answer brings the second popup: the clock stays stopped.
  call("PopupButtonClicked", {VScaleformValue(1)});
  frames(10);
  EXPECT_TRUE(manager->isPaused());
  EXPECT_EQ(gameTime(), stopped);
  EXPECT_EQ(last("_root.guiManager.showPopup").at(0).GetArrayElement(1).ToText(), "\"Cargo\"");

  call("PopupButtonClicked", {VScaleformValue(0)});
  frames(10);
  EXPECT_FALSE(manager->isPaused());
  EXPECT_GT(gameTime(), stopped);
}

TEST_F(JoinedUp, APopupAnsweredUnderThePauseMenuLeavesTheGamePaused) {
  answerAllPopups();
  call("PauseMenuButtonPressed");
  world->mPopupQueue.addPopup(0, "Mail", "News.", {"OK"}, "");
  call("PopupButtonClicked", {VScaleformValue(0)});
  const double stopped = gameTime();
  frames(5);
  EXPECT_TRUE(manager->isPaused());
  EXPECT_EQ(gameTime(), stopped);
  call("PauseMenuButtonPressed");
  frames(5);
  EXPECT_GT(gameTime(), stopped);
}

TEST_F(JoinedUp, APopupsPictureReachesTheMovie) {
  const std::string folder = mHome.path() + "pictures/textures/luatextures/";
  std::filesystem::create_directories(folder);
  std::string tga(18, '\0');
  tga[2] = 2, tga[12] = 1, tga[14] = 1, tga[16] = 32;
  OrvantaTest::writeFile(folder + "captain.tga", tga + std::string(4, '\x7f'));
  Vision::File.AddSearchPath((mHome.path() + "pictures").c_str());
  answerAllPopups();
  world->mPopupQueue.addPopup(0, "Captain", "Hello.", {"OK"}, "captain.tga");
  EXPECT_EQ(last("_root.guiManager.showPopup").at(0).GetArrayElement(5).ToText(), "true");
  const VScaleformImageResource& slot = manager->getPopupManager().getPictureSlot().image;
  EXPECT_EQ(slot.GetSubMovie(), "scaleform/popup.swf");
  EXPECT_EQ(slot.GetImageName(), "popup_picture");
  EXPECT_EQ(slot.GetAssignedTexture(), "textures/luatextures/captain.tga");
}

TEST_F(JoinedUp, TooltipsAreAnsweredByTheWorldAndTheSettingIsSent) {
  EXPECT_EQ(invokes("_root.guiManager.clipboard_setTooltips").size(), 1u);
  EXPECT_EQ(last("_root.guiManager.clipboard_setTooltips").at(0).ToText(), "[1]");

  // The world's generic entry.
  call("ShowTooltip", {VScaleformValue(Quill::FarlaneBase::DescriptionSource::GenericKey)});
  ASSERT_EQ(last("_root.guiManager.showTooltip").size(), 4u);
  EXPECT_STREQ(last("_root.guiManager.showTooltip")[0].GetString(),
               UISync::mRegistry.locaDatabase->getLocalizedString(Quill::FarlaneBase::DescriptionSource::GenericTitleText));

  // The crew bar's needs of the selected crew member.
  ASSERT_NE(hireCrewMember(2), nullptr);
  call("selectMemberPressed", {VScaleformValue(0)});
  auto* crew = UISync::mRegistry.get<CrewUISync>(UISyncType::Crew);
  ASSERT_NE(crew, nullptr);
  mMovie->ClearInvokes();
  call("ShowTooltip", {VScaleformValue(crew->getTooltipProviderId())});
  ASSERT_EQ(last("_root.guiManager.showTooltip").size(), 4u);
  const std::string title = last("_root.guiManager.showTooltip")[0].GetString();
  EXPECT_EQ(title.rfind(UISync::mRegistry.locaDatabase->getLocalizedString(CrewUISync::MoraleTooltipText), 0), 0u)
      << title;
}

TEST_F(JoinedUp, TheTimeBarCountsDownTheArrivalAndShowsEveryKind) {
  auto eta = [this] {
    const std::vector<VScaleformValue> shown = last("_root.guiManager.timeBar_showETA");
    return shown.size() == 2 ? shown[0].ToText() + " " + shown[1].ToText() : std::string("none");
  };
  answerAllPopups();
  startFlight();
  // On its trajectory; without a pilot on board the flight is flagged, with the same arrival.
  const std::int32_t flying = world->mPlayerShip.getMovementState();
  ASSERT_TRUE(flying == SpaceShip::MovementState::OnTrajectory || flying == SpaceShip::MovementState::FlaggedTrajectory);
  EXPECT_EQ(eta(), "true 0");
  const Quill::FarlaneBase::Trajectory& flight = world->mPlayerShip.getTrajectory();
  const double arrival = flight.mStartTime + flight.mTotalDuration;
  frames(1);
  const double first = std::stod(etaText());
  EXPECT_NEAR(first, arrival - gameTime(), 0.01);
  // The events of the flight may stop the clock: they are answered as they come.
  ASSERT_TRUE(framesUntil([&] {
    answerAllPopups();
    return std::stod(etaText()) < first;
  }, 200));

  const struct {
    std::int32_t state;
    const char* shown;
  } cases[] = {{SpaceShip::MovementState::Drift, "true 1"}, {3, "true 2"}, {5, "true 3"}, {0, "false 0"}};
  for (const auto& c : cases) {
    world->mPlayerShip.setMovementState(c.state);
    EXPECT_EQ(eta(), c.shown) << c.state;
  }
}

// A language chosen in the pause menu's options writes every decimal on the screens with its own
// sign: the time bar's arrival estimate and the crew's morale tip, in each language the game ships.
TEST_F(JoinedUp, TheScreensWriteDecimalsAsTheChosenLanguageDoes) {
  const int crewTip = inFlightWithACrewMember();
  ASSERT_NE(crewTip, 0) << "no crew tip";
  const struct {
    int language;
    const char* decimal;  // a number with two decimals as the language writes it
  } cases[] = {{Quill::QuillBase::Language::German, "^[0-9]+,[0-9]{2}$"},
               {Quill::QuillBase::Language::Russian, "^[0-9]+,[0-9]{2}$"},
               {Quill::QuillBase::Language::French, "^[0-9]+,[0-9]{2}$"},
               {Quill::QuillBase::Language::Spanish, "^[0-9]+,[0-9]{2}$"},
               {Quill::QuillBase::Language::English, "^[0-9]+\\.[0-9]{2}$"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    chooseLanguage(c.language);
    const std::regex decimal(c.decimal);
    EXPECT_TRUE(std::regex_match(etaText(), decimal)) << etaText();

    call("ShowTooltip", {VScaleformValue(crewTip)});
    const auto tip = last("_root.guiManager.showTooltip");
    ASSERT_EQ(tip.size(), 4u);
    const std::string title = tip[0].GetString();
    const std::string::size_type colon = title.rfind(": ");
    ASSERT_NE(colon, std::string::npos) << title;
    EXPECT_TRUE(std::regex_match(title.substr(colon + 2), std::regex(std::string(c.decimal).replace(1, 0, "-?"))))
        << title;
  }
}

// The tips the screens put together from a label of the texts and a value write the colon between
// them as the language's own texts do: French with a space before it ("Moral : 0,70", "Points de
// coque : 2000,0 / 2000,0"), as in the database's "Hackers : 0"; the other languages without.
TEST_F(JoinedUp, TipsPutTogetherOnTheScreensWriteTheLanguagesColon) {
  const int crewTip = inFlightWithACrewMember();
  ASSERT_NE(crewTip, 0) << "no crew tip";
  world->spawnPirateShip();
  frames(2);
  const auto fightTips = last("_root.guiManager.spacefight_InitTooltips");
  ASSERT_EQ(fightTips.size(), 2u) << "no fight screen";
  const int hullTip = fightTips[0].GetArrayElement(0).GetInt();
  using Quill::QuillBase::Language;
  const struct {
    int language;
    const char* colon;
  } cases[] = {{Language::French, " : "}, {Language::English, ": "}, {Language::German, ": "},
               {Language::Spanish, ": "}, {Language::Russian, ": "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    chooseLanguage(c.language);
    // A label (ending in a letter), the colon, a number.
    const std::regex labelled(std::string("^[^:]*[^ :]") + c.colon + "-?[0-9]");
    std::vector<std::string> lines;
    call("ShowTooltip", {VScaleformValue(crewTip)});
    const auto crew = last("_root.guiManager.showTooltip");
    ASSERT_EQ(crew.size(), 4u);
    lines.push_back(crew[0].GetString());
    // The body: a line a morale effect.
    const std::string body = crew[1].GetString();
    for (std::size_t from = 0; !body.empty();) {
      const std::size_t to = body.find("<BR>", from);
      lines.push_back(body.substr(from, to - from));
      if (to == std::string::npos) break;
      from = to + 4;
    }
    call("ShowTooltip", {VScaleformValue(hullTip)});
    const auto hull = last("_root.guiManager.showTooltip");
    ASSERT_EQ(hull.size(), 4u);
    lines.push_back(hull[1].GetString());
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_search(line, labelled)) << line;
  }
}

// A game started in a language the options offer, as after a player chose it in the main menu.
class InTheChosenLanguage : public JoinedUp, public ::testing::WithParamInterface<int> {
protected:
  void beforeGame() override {
    JoinedUp::beforeGame();
    options->mLanguage = GetParam();
    options->applyLanguage();
    // The ship yard's offers go to the movie while the game loads, long before a test looks.
    mMovie->SetFunctionAnswer("_root.guiManager.InitData_Items", [this](const VScaleformValue* args, unsigned count) {
      if (count == 1) yardItems = args[0];
      return VScaleformValue();
    });
  }
  // Frames until the popup is on screen, the popups before it answered; its [kind, title, text,
  // buttons, ...] as the movie got them.
  VScaleformValue shownPopup(const std::function<bool(std::int32_t)>& wanted) {
    for (int i = 0; i < 3000; ++i) {
      if (world->mPopupQueue.isPopupOpen() && wanted(world->mPopupQueue.getOpenPopupId()))
        return last("_root.guiManager.showPopup").at(0);
      if (world->mPopupQueue.isPopupOpen()) call("PopupButtonClicked", {VScaleformValue(0)});
      frames(1);
    }
    ADD_FAILURE() << "the popup never showed";
    return VScaleformValue();
  }

  VScaleformValue yardItems;
};

std::size_t codePoints(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Where the game shows them, texts read as their language writes them: the torpedo's description
// in the ship yard; the popup of a loan that fell due, whose title fits the space of the English
// "Loan due" (twice its 8 characters or 10 more: 18) and whose text names the lender "Cheap-O-Cash
// Bros." with one point; the French fight tips, which say what is defended or attacked with its
// article; the fight dialogue's button, which reads as the language's other OK buttons.
TEST_P(InTheChosenLanguage, TheScreensShowTheTextsAsTheLanguageWritesThem) {
  using Quill::QuillBase::Language;
  struct Case {
    int language;
    const char* torpedo;
    const char* loanTitle;  // null: held to its space only
    const char* loanText;   // null: held to one point after the lender only
    const char* ok;
  };
  static const Case cases[] = {
      {Language::German,
       "Ein zielsuchender Torpedo mit schwerem Sprengkopf. Er ist gepanzert und muss abgeschossen werden, bevor er "
       "einschlägt.",
       nullptr, nullptr, "OK"},
      {Language::Russian,
       "Самонаводящаяся торпеда с тяжёлой боеголовкой. Торпеда бронирована: её нужно сбить, пока она не попала в "
       "цель.",
       "Платёж по кредиту", "Кредит, взятый у Cheap-O-Cash Bros., пора вернуть. Сумма к возврату: 5500.", "ОК"},
      {Language::French,
       "Une torpille à tête chercheuse dotée d'une lourde charge. Blindée, elle doit être abattue avant l'impact.",
       nullptr, nullptr, "OK"},
      {Language::Spanish,
       "Un torpedo guiado con una cabeza explosiva pesada. Está blindado: hay que derribarlo antes de que impacte.",
       nullptr, nullptr, "OK"},
  };
  const Case& c = *std::find_if(std::begin(cases), std::end(cases), [](const Case& each) {
    return each.language == GetParam();
  });
  ASSERT_EQ(UISync::mRegistry.locaDatabase->getLanguage(), c.language);

  // The ship yard of the station the campaign starts at: an item a kind of ammunition.
  bool torpedoShown = false;
  for (unsigned i = 0; i < yardItems.GetArraySize(); ++i) {
    const VScaleformValue item = yardItems.GetArrayElement(i);
    torpedoShown = torpedoShown || (item.GetArraySize() > 10 && item.GetArrayElement(10).IsString() &&
                                    item.GetArrayElement(10).GetString() == std::string(c.torpedo));
  }
  EXPECT_TRUE(torpedoShown) << "the yard's items: " << yardItems.ToText();

  // A loan of the first lender, taken on the finance page, falls due when its 25 days are over:
  // the clock is set on to a moment before the hour after them, when the player looks at the loans.
  answerAllPopups();
  call("ClipboardCredit_Borrow", {VScaleformValue(0)});
  ASSERT_TRUE(world->mPlayer.hasLoan(0));
  world->mClock.setGameTime(std::floor(gameTime()) + 26.0 - 0.0001);
  const auto* finance = UISync::mRegistry.get<PlayerUISync>(UISyncType::Player);
  const VScaleformValue due = shownPopup([&](std::int32_t open) { return open == finance->getLoanPopupId(); });
  ASSERT_GE(due.GetArraySize(), 3u);
  const std::string title = due.GetArrayElement(1).GetString(), text = due.GetArrayElement(2).GetString();
  EXPECT_LE(codePoints(title), 18u) << title;
  if (c.loanTitle) {
    EXPECT_EQ(title, c.loanTitle);
  }
  EXPECT_NE(text.find("Cheap-O-Cash Bros."), std::string::npos) << text;
  EXPECT_EQ(text.find(".."), std::string::npos) << text;
  if (c.loanText) {
    EXPECT_EQ(text, c.loanText);
  }
  call("PopupButtonClicked", {VScaleformValue(0)});
  answerAllPopups();

  // A pirate on the way: the fight's tips on its screen, then the dialogue the intercom opens.
  mAnswerPopups = true;
  startFlight();
  world->spawnPirateShip();
  frames(2);
  const auto fightTips = last("_root.guiManager.spacefight_InitTooltips");
  ASSERT_EQ(fightTips.size(), 2u) << "no fight screen";
  // Tips 3 to 5 defend the weapons, the navigation and the shields; 6 to 8 attack them.
  static const std::regex frenchTip("^(Défense|Attaque) (des|de la) [a-z]");
  for (unsigned tip = 3; tip <= 8; ++tip) {
    call("ShowTooltip", {fightTips[0].GetArrayElement(tip)});
    const auto shown = last("_root.guiManager.showTooltip");
    ASSERT_EQ(shown.size(), 4u);
    const std::string tipTitle = shown[0].GetString();
    EXPECT_FALSE(tipTitle.empty()) << tip;
    if (c.language == Language::French) {
      EXPECT_TRUE(std::regex_search(tipTitle, frenchTip)) << tipTitle;
    }
  }
  call("CallingShip");
  ASSERT_TRUE(framesUntil([&] { return manager->getStateMachine().isSet(GameState::Diplomacy); }, 100));
  const auto dialogue = last("_root.guiManager.diplomacy_initData");
  ASSERT_EQ(dialogue.size(), 1u);
  EXPECT_EQ(std::string(dialogue[0].GetArrayElement(5).GetString()), c.ok);
}

INSTANTIATE_TEST_SUITE_P(EveryTranslation, InTheChosenLanguage,
                         ::testing::Values(Quill::QuillBase::Language::German, Quill::QuillBase::Language::Russian,
                                           Quill::QuillBase::Language::French, Quill::QuillBase::Language::Spanish),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(Quill::QuillBase::Language::Code(info.param));
                         });

TEST_F(JoinedUp, ThePauseMenusOptionsKnowTheRunningGame) {
  answerAllPopups();
  PlayerProfileImpl::Get()->setTutorialShown(3);
  call("PauseMenuButtonPressed");
  const VScaleformValue possible = last("_root.guiManager.pausemenuSetOptions_possibleSettings").at(0);
  ASSERT_EQ(possible.GetArraySize(), 11u);
  EXPECT_EQ(possible.GetArrayElement(0).GetArrayElement(0).GetInt(), OptionsUISync::Setting::Gamma);
  const VScaleformValue tutorials = possible.GetArrayElement(10);
  EXPECT_EQ(tutorials.GetArrayElement(0).GetInt(), OptionsUISync::Setting::Tutorials);
  EXPECT_EQ(tutorials.GetArraySize(), 6u) << "the reset button is offered";
  EXPECT_EQ(last("_root.guiManager.pausemenuSetOptions_currentSettings").at(0).GetArraySize(), 11u);

  call("OptionsChanged", {VScaleformValue(OptionsUISync::Setting::Tutorials), VScaleformValue(0)});
  EXPECT_FALSE(world->mTipQueue.mEnabled);
  call("OptionsChanged", {VScaleformValue(OptionsUISync::Setting::Tutorials), VScaleformValue(1)});
  EXPECT_TRUE(world->mTipQueue.mEnabled);

  call("OptionsReset", {VScaleformValue(1)});
  // The question goes as every popup of the game does: one array of kind, title, text and buttons.
  const auto question = last("_root.guiManager.showPopup");
  ASSERT_EQ(question.size(), 1u);
  ASSERT_EQ(question[0].GetArraySize(), 4u);
  EXPECT_EQ(question[0].GetArrayElement(0).GetInt(), 0);
  EXPECT_EQ(question[0].GetArrayElement(3).GetArraySize(), 2u);
  call("PopupButtonClicked", {VScaleformValue(0)});
  EXPECT_FALSE(PlayerProfileImpl::Get()->anyTutorialShown());
  EXPECT_EQ(last("_root.guiManager.pausemenuSetOptions_possibleSettings").at(0).GetArrayElement(10).GetArraySize(), 4u);

  // After the game the screen offers everything again.
  GameManager::DestroyGameManager();
  call("MainMenuButtonPressed", {VScaleformValue(2)});
  EXPECT_EQ(last("_root.guiManager.setOptions_possibleSettings").at(0).GetArraySize(), 14u);
}

TEST_F(JoinedUp, TheMusicFollowsTheShipOutOfOrbitAndIntoTheNext) {
  FMOD::MusicSystem* music = sound->getMusicSystem();
  ASSERT_NE(music, nullptr);
  answerAllPopups();
  music->setParameterValue(MusicManager::PlaceParameter, -1.0f);
  startFlight();
  float place = -1.0f;
  music->getParameterValue(MusicManager::PlaceParameter, &place);
  EXPECT_TRUE(place == 0.0f || place == 1.0f) << place;

  call("SetSpeed", {VScaleformValue(1)});
  Quill::FarlaneBase::PlanetaryObject* docked = nullptr;
  ASSERT_TRUE(framesUntil([&] {
    answerAllPopups();
    docked = world->mPlayerShip.getMovementState() == 0 ? world->mPlayerShip.getOrbitedPlanet() : nullptr;
    return docked != nullptr;
  }));
  music->getParameterValue(MusicManager::PlaceParameter, &place);
  bool oneOfItsThemes = false;
  for (auto theme : docked->mMusicThemes) oneOfItsThemes = oneOfItsThemes || static_cast<float>(theme) == place;
  EXPECT_TRUE(oneOfItsThemes) << place;
}

TEST_F(JoinedUp, TheDumpKeyWritesTheWorldReportOnce) {
  const std::string report = mHome.path() + "out/" + GameManager::DumpFileName;
  std::filesystem::create_directories(mHome.path() + "out");
  const std::string output = Vision::File.GetOutputDirectory();
  Vision::File.SetOutputDirectory(mHome.path() + "out/");
  Vision::Key.SetKeyDown(GameManager::DumpKey, true);
  frames(1);
  ASSERT_TRUE(std::filesystem::exists(report));
  std::filesystem::remove(report);
  frames(2);
  EXPECT_FALSE(std::filesystem::exists(report)) << "held down, the key writes once";
  Vision::Key.SetKeyDown(GameManager::DumpKey, false);
  frames(1);
  Vision::Key.SetKeyDown(GameManager::DumpKey, true);
  frames(1);
  Vision::Key.SetKeyDown(GameManager::DumpKey, false);
  Vision::File.SetOutputDirectory(output);

  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  const std::string dump = text.str();
  EXPECT_EQ(dump.rfind("Gametime: ", 0), 0u);
  for (const char* part : {"------------ TraitOverview ------------", "------------ GoodOverview ------------",
                           "----------- TraderOverview -----------", "---- Trader 31 ----", "Total Stock: "})
    EXPECT_NE(dump.find(part), std::string::npos) << part;
  // Every planet but the first has its block.
  EXPECT_NE(dump.find("Planet"), std::string::npos);
}

}  // namespace
