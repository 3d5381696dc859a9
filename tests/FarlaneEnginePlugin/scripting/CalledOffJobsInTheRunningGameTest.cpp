// Every job the boards offer, accepted and then called off from the mission list in a running game,
// in every language the game ships: once the player confirms, the message the screen shows is the
// text of the job's own kind with the job's planet, never the text of a deadline passed or a deal
// gone wrong, and the job is over.
#include "support/RunningGame.h"

#include "control/GameWorldSession.h"
#include "framework/GameState.h"
#include "framework/LocaDatabase.h"
#include "scripting/LuaQuest.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/QuestScriptDatabase.h"

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace Base = Quill::FarlaneBase;
using Quill::QuillBase::GameState;
using Quill::QuillBase::Language;

// The kind of job a board script is, by its folder, and the text of calling that kind off.
const std::map<std::string, std::string> CalledOffTextOfFolder = {
    {"deliveries", "QST_DELIVERY_CANCELED"},
    {"passengers", "QST_PASSENGERS_CANCELED"},
    {"fight", "QST_FIGHT_CANCELED"},
    {"smuggle", "QST_SMUGGLE_CANCELED"},
};

std::string folderOf(const std::string& path) {
  const std::size_t end = path.rfind('/');
  const std::size_t begin = path.rfind('/', end - 1) + 1;
  return path.substr(begin, end - begin);
}

// The key of the script's texts, as its source names it.
std::string textKeyOf(const std::string& path) {
  std::ifstream in(std::string(ORVANTA_DATA_DIR) + "/" + path);
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::regex key("key = \"([A-Z0-9]+)\"");
  std::smatch found;
  return std::regex_search(source, found, key) ? found[1].str() : std::string();
}

std::string withPlanet(std::string text, const std::string& planet) {
  for (std::size_t at; (at = text.find("%PLANET%")) != std::string::npos;) text.replace(at, 8, planet);
  return text;
}

class CalledOffJobs : public OrvantaTest::RunningGame {
protected:
  // The text of the last popup the screen was asked to show since the movie's calls were cleared.
  std::string lastPopupShown() const {
    std::string text;
    for (const auto& record : mMovie->GetInvokes())
      if (record.path == "_root.guiManager.showPopup") text = record.args[0].GetArrayElement(2).GetString();
    return text;
  }
  // How many offers the board screen last listed.
  unsigned boardShown() const {
    unsigned listed = 0;
    for (const auto& record : mMovie->GetInvokes())
      if (record.path == "_root.guiManager.InitData_Missions") listed = record.args[0].GetArraySize();
    return listed;
  }
  void press(int button) {
    const VScaleformValue argument(button);
    mMovie->ExternalCall("PopupButtonClicked", &argument, 1);
  }
};

TEST_F(CalledOffJobs, EveryBoardJobCalledOffTellsItsOwnKindInEveryLanguage) {
  // The free game: no campaign popup comes between.
  GameManager& manager = running(GameMode::NewGame);
  ASSERT_EQ(manager.getLoadPhase(), 7);
  Base::GameWorld& game = world();
  mAnswerPopups = false;  // the confirmation and the message are the test's to answer
  auto& session = dynamic_cast<Quill::Farlane::GameWorldSession&>(*manager.getWorld());
  // Room for the largest delivery and passenger group.
  for (int i = 0; i < 4; ++i) {
    installRoom([](const Base::RoomType& type) { return type.mStats.mCargoCapacity > 0; });
    installRoom([](const Base::RoomType& type) { return type.mStats.mPassengerSeats > 0; });
  }
  std::vector<std::string> paths;
  for (const Base::QuestScriptEntry& entry : game.mQuestScripts.regular()) paths.push_back(entry.scriptPath);
  ASSERT_GT(paths.size(), 40u);
  Base::BulletinBoard& board = game.mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
  Quill::QuillBase::LocaDatabase& texts = *Quill::Farlane::UISync::mRegistry.locaDatabase;
  auto& states = manager.getStateMachine();

  for (int language = Language::English; language < Language::Count; ++language) {
    SCOPED_TRACE(texts.getLanguageName(language));
    texts.setLanguage(language);
    int calledOff = 0;
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      const auto kind = CalledOffTextOfFolder.find(folderOf(path));
      ASSERT_NE(kind, CalledOffTextOfFolder.end()) << "a board script of no known kind";
      ASSERT_TRUE(session.spawnQuest(path, 1));
      if (board.getOfferCount() == 0) continue;
      auto* job = dynamic_cast<Base::LuaQuest*>(board.getOffer(0));
      ASSERT_NE(job, nullptr);
      mMovie->ClearInvokes();
      states.setState(GameState::BulletinBoard);
      states.commit();
      // The screen leaves out an offer whose planets the ship cannot reach in time.
      if (boardShown() == 0) {
        states.clearState(GameState::BulletinBoard);
        states.commit();
        continue;
      }
      const VScaleformValue first(0);
      mMovie->ExternalCall("MissionAccepted", &first, 1);
      states.clearState(GameState::BulletinBoard);
      states.commit();
      ASSERT_EQ(job->getQuestState(), Base::Quest::State::Accepted);
      ASSERT_GT(job->getRemainingTimeToEvent(), 1.0f) << "days are left";
      ASSERT_FALSE(job->mPlanetRequirements.empty());
      const std::string planet =
          game.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(job->mPlanetRequirements.back().planetIndex))
              ->getName();

      mMovie->ClearInvokes();
      const VScaleformValue id(job->getUniqueLuaScriptID());
      mMovie->ExternalCall("CanceledMission", &id, 1);
      ASSERT_TRUE(game.mPopupQueue.isPopupOpen()) << "the player is asked first";
      press(0);
      const std::string shown = lastPopupShown();
      EXPECT_EQ(shown, withPlanet(texts.getLocalizedString(kind->second.c_str()), planet));
      const std::string failText = texts.getLocalizedString(("QST_" + textKeyOf(path) + "_FAIL").c_str());
      ASSERT_FALSE(failText.empty());
      EXPECT_NE(shown, withPlanet(failText, planet));
      press(0);
      frames(2);
      for (const auto& owned : game.mPlayer.getQuests()) {
        const auto* quest = dynamic_cast<const Base::Quest*>(owned.get());
        EXPECT_FALSE(quest && quest->getUniqueLuaScriptID() == id.GetInt() &&
                     quest->getQuestState() == Base::Quest::State::Accepted)
            << "the job is over";
      }
      ++calledOff;
    }
    EXPECT_GT(calledOff, 40) << "most jobs are offered and called off";
  }
  texts.setLanguage(Language::English);
}

}  // namespace
