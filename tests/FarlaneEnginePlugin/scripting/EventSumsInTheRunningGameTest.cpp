// Random events whose first answer costs or pays money, met in a running game: the answer's button
// and the line that follows name the sum, and the purse moves by exactly that sum, in every
// language the game ships.
#include "support/RunningGame.h"

#include "framework/LocaDatabase.h"
#include "scripting/LuaRandomEvent.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/RandomEventDatabase.h"

#include <cmath>
#include <string>

namespace {

namespace Base = Quill::FarlaneBase;
using Quill::Farlane::GameMode;

struct SumEvent {
  const char* name;
  const char* key;  // of its texts
  const char* script;
  std::int32_t trigger;
  float money;  // what the first answer moves
};

const SumEvent SumEvents[] = {
    {"engine_trouble", "ENGINEBROKEN", "scripts/randomEvents/LeftOrbit/EngineBroken.lua", Base::RandomEventTypes::LeftOrbit, -350.0f},
    {"drifting_probe", "DRIFTINGPROBE", "scripts/randomEvents/DuringFlight/DriftingProbe.lua", Base::RandomEventTypes::DuringFlight,
     150.0f},
};

class EventSums : public OrvantaTest::RunningGame, public ::testing::WithParamInterface<SumEvent> {};

TEST_P(EventSums, TheFirstAnswerNamesTheSumItMoves) {
  const SumEvent& event = GetParam();
  const std::string sum = std::to_string(static_cast<int>(std::fabs(event.money)));
  // No campaign: its own popups would come first.
  running(GameMode::NewGame);
  Base::GameWorld& game = world();
  mAnswerPopups = false;  // the event's popup is the test's to answer
  game.mRandomEventScripts = Base::RandomEventDatabase{};
  game.mRandomEventScripts.addScript(event.script, event.trigger, 1.0f, Base::GameWorld::RandomEventScriptLoader);
  game.mRandomEventScripts.pool(event.trigger).mProbability = 1e6f;
  Base::PlanetaryObject* far = game.mActiveSolarSystem.getPlanet(game.mActiveSolarSystem.getPlanetCount() - 1);
  game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(far, 1.0f, 0.0f));
  GameManager::GlobalManager().setTimeSpeed(1, true);
  for (int i = 0; i < 5000 && !game.mPopupQueue.isPopupOpen(); ++i) frames(1);
  ASSERT_TRUE(game.mPopupQueue.isPopupOpen());
  ASSERT_FALSE(game.mPlayer.getRandomEvents().empty());
  const Base::Popup& question = game.mPopupQueue.getPopups().front();
  ASSERT_FALSE(question.buttons.empty());
  EXPECT_NE(question.buttons[0].find(sum), std::string::npos) << question.buttons[0];

  const float money = game.mPlayer.getMoney();
  const auto cargo = game.mPlayer.getCargo().size();
  const VScaleformValue first(0);
  mMovie->ExternalCall("PopupButtonClicked", &first, 1);
  frames(1);
  EXPECT_EQ(game.mPlayer.getMoney(), money + event.money);
  EXPECT_EQ(game.mPlayer.getCargo().size(), cargo) << "nothing but money changes hands";
  ASSERT_FALSE(game.mPopupQueue.getNotifications().empty());
  const std::string& outcome = game.mPopupQueue.getNotifications().back().text;
  EXPECT_NE(outcome.find(sum), std::string::npos) << outcome;

  // The same in every language the game ships.
  Quill::QuillBase::LocaDatabase& texts = *Quill::Farlane::UISync::mRegistry.locaDatabase;
  for (int language = Quill::QuillBase::Language::German; language < Quill::QuillBase::Language::Count; ++language) {
    texts.setLanguage(language);
    for (const char* part : {"_A", "_OUTA"}) {
      const std::string line = texts.getLocalizedString((std::string("EVT_") + event.key + part).c_str());
      EXPECT_NE(line.find(sum), std::string::npos) << texts.getLanguageName(language) << ": " << line;
    }
  }
  texts.setLanguage(Quill::QuillBase::Language::English);
}

INSTANTIATE_TEST_SUITE_P(Events, EventSums, ::testing::ValuesIn(SumEvents),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
