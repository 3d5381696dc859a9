// The jobs of a board in the running game: the reward a job names is written as the game's
// language writes numbers.
#include "support/RunningGame.h"

#include "framework/LocaDatabase.h"
#include "host/UISync.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Quest.h"
#include "simulation/world/QuestScriptDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Base = Quill::FarlaneBase;
using Quill::Farlane::GameMode;
using Quill::QuillBase::Language;

class JobRewards : public OrvantaTest::RunningGame {};

// A job of 3600 credits: grouped in English as the summary's money is, whole where the language's
// texts keep four digits whole ("1000 Credits").
TEST_F(JobRewards, AJobNamesItsRewardAsTheLanguageWritesNumbers) {
  running(GameMode::NewGame);
  Base::GameWorld& game = world();
  game.mQuestScripts.replaceRegularScripts("scripts/quests/fight/specialsquad.lua", Base::GameWorld::QuestScriptLoader);
  Base::BulletinBoard& board = game.mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
  Quill::QuillBase::LocaDatabase& texts = *Quill::Farlane::UISync::mRegistry.locaDatabase;
  const struct {
    int language;
    const char* reward;
  } cases[] = {
      {Language::English, "Reward: 3,600 cr."},
      {Language::German, "Belohnung: 3600 Cr."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Language::Code(c.language));
    texts.setLanguage(c.language);
    board.clearOffers();
    board.createOffers(1);
    ASSERT_EQ(board.getOfferCount(), 1);
    const std::string description = board.getOffer(0)->getDescription();
    EXPECT_NE(description.find(c.reward), std::string::npos) << description;
  }
  texts.setLanguage(Language::English);
}

}  // namespace
