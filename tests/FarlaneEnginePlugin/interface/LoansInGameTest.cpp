// Loans in the running game: one that falls due asks for its repayment in a popup whose text and
// button write the amount as the shown language writes numbers.
#include "support/RunningGame.h"

#include "framework/LocaDatabase.h"
#include "framework/TransactionType.h"
#include "host/UISync.h"
#include "interface/PlayerUISync.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Quill::Farlane::GameMode;
using Quill::QuillBase::Language;

class LoansInGame : public OrvantaTest::RunningGame {
protected:
  // The text and buttons of the last popup the movie was asked to show with this title.
  bool shownPopup(const std::string& title, std::string& text, std::string& button) const {
    bool found = false;
    for (const auto& invoke : mMovie->GetInvokes()) {
      if (invoke.path != "_root.guiManager.showPopup" || invoke.args.empty()) continue;
      const VScaleformValue& popup = invoke.args[0];
      if (popup.GetArrayElement(1).GetString() != title) continue;
      text = popup.GetArrayElement(2).GetString();
      button = popup.GetArrayElement(3).GetArrayElement(0).GetString();
      found = true;
    }
    return found;
  }
};

// The lenders of 5,000 and 10,000 credits ask back 5,500 and 12,500: four digits stay whole in the
// languages whose texts write "1000 Credits", five are grouped as their texts group "25 000".
TEST_F(LoansInGame, ADueLoanAsksForItsRepaymentInTheNumbersOfTheShownLanguage) {
  const std::string space = "\xC2\xA0";  // no-break, as the texts have it
  const struct {
    int language;
    std::string small;
    std::string large;
  } cases[] = {
      {Language::English, "5,500", "12,500"},
      {Language::German, "5500", "12.500"},
      {Language::Russian, "5500", "12" + space + "500"},
      {Language::French, "5500", "12" + space + "500"},
      {Language::Spanish, "5500", "12" + space + "500"},
  };
  mAnswerPopups = false;  // the loans' popups are the test's to read
  for (const auto& c : cases) {
    SCOPED_TRACE(Language::Code(c.language));
    running(GameMode::NewGame);
    Quill::Farlane::UISync::mRegistry.locaDatabase->setLanguage(c.language);
    const std::string title = Quill::Farlane::UISync::LocalizedText(Quill::Farlane::PlayerUISync::LoanDueTitleText);
    Quill::FarlaneBase::GameWorld& game = world();
    // The second lender lends only to a player worth 50,000.
    game.mPlayer.addMoney(40000.0f, Quill::FarlaneBase::TransactionType::Trade);
    for (int lender : {0, 1}) {
      const VScaleformValue index(lender);
      mMovie->ExternalCall("ClipboardCredit_Borrow", &index, 1);
      ASSERT_TRUE(game.mPlayer.hasLoan(lender));
    }
    GameManager::GlobalManager().setTimeSpeed(1, true);
    for (const std::string& amount : {c.small, c.large}) {
      mMovie->ClearInvokes();
      std::string text;
      std::string button;
      // Any other popup (an event met while docked) is answered as a player would.
      ASSERT_TRUE(framesUntil(
          [&] {
            if (shownPopup(title, text, button)) return true;
            answerPopups();
            return false;
          },
          20000));
      EXPECT_NE(text.find(amount + "."), std::string::npos) << text;
      EXPECT_NE(button.find(amount), std::string::npos) << button;
      EXPECT_EQ(button.find(amount), button.size() - amount.size()) << "the amount ends the button: " << button;
      const VScaleformValue repay(0);
      mMovie->ExternalCall("PopupButtonClicked", &repay, 1);
    }
    EXPECT_FALSE(game.mPlayer.hasLoan(0));
    EXPECT_FALSE(game.mPlayer.hasLoan(1));
    GameManager::DestroyGameManager();
  }
}

}  // namespace
