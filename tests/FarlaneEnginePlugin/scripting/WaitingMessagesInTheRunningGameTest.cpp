// The messages of ended scripts that wait in a save, as a continued game shows them: each closes
// as a live one does, whatever the slot says of its buttons, and one saved with what it was made of
// is written in the language of the continued game.

#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "framework/RecordFile.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/ComposedText.h"
#include "simulation/world/PopupQueue.h"
#include "support/LocaTexts.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

constexpr int MessageSlot = 3;

OrvantaPB::ComposedText Words(const std::string& words) {
  OrvantaPB::ComposedText text;
  text.set_words(words);
  return text;
}

// The saved reward of a delivery to Vega, written from its texts in German, and what it was made of.
OrvantaPB::ScriptMessage& GermanReward(OrvantaPB::Game& g) {
  OrvantaPB::ScriptMessage& message = *g.add_ended_script_messages();
  message.set_title("Malz");
  message.set_text("Die Ware ist auf Vega angekommen. Du hast 1000 Cr. verdient.");
  message.mutable_composed_title()->set_identifier("QST_MALT_TITLE");
  OrvantaPB::ComposedText& text = *message.mutable_composed_text();
  text.set_identifier("QST_MALT_DONE");
  for (const auto& [marker, value] : {std::pair<const char*, const char*>{"PLANET", "Vega"}, {"REWARD", "1000"}}) {
    OrvantaPB::ComposedValue& filled = *text.add_values();
    filled.set_marker(marker);
    *filled.mutable_text() = Words(value);
  }
  return message;
}

class WaitingMessages : public OrvantaTest::RunningScreens {
protected:
  WaitingMessages() : RunningScreens(MessageSlot) {}

  void SetUp() override {
    RunningScreens::SetUp();
    if (HasFatalFailure()) return;
    GameManager::TryToSaveContinueFile();
    ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(MessageSlot), base));
  }
  // The game's save, edited, continued up to its screens.
  void continueWith(const std::function<void(OrvantaPB::Game&)>& edit) {
    GameManager::DestroyGameManager();
    OrvantaPB::Game saved = base;
    saved.clear_ended_script_messages();
    edit(saved);
    ASSERT_TRUE(Quill::QuillBase::RecordFile::writeFile(slotFile(MessageSlot), saved));
    continueSlot();
  }
  // The slot as it is, continued up to its screens.
  void continueSlot() {
    GameManager::DestroyGameManager();
    world = nullptr;
    mLog.clear();
    mMovie->ClearInvokes();
    manager = &create(GameMode::LoadGame, MessageSlot);
    untilGenerated(*manager);
    mMovie->ExternalCall("guiLoaded_main");
    untilReady(*manager);
    ASSERT_EQ(manager->getLoadPhase(), 7);
    world = &RunningGame::world();
  }
  // The texts and buttons of the popups shown since the load, one line each.
  std::vector<std::string> shownPopups() const {
    std::vector<std::string> shown;
    for (const auto& args : invokes("_root.guiManager.showPopup")) {
      std::string line = std::string(args[0].GetArrayElement(2).GetString()) + " |";
      const VScaleformValue buttons = args[0].GetArrayElement(3);
      for (unsigned i = 0; i < buttons.GetArraySize(); ++i) line += std::string(" ") + buttons.GetArrayElement(i).GetString();
      shown.push_back(line);
    }
    return shown;
  }

  OrvantaPB::Game base;
};

// The shipped English text of the identifier with its markers filled.
std::string English(const char* identifier, const Quill::FarlaneBase::MarkerValues& values = {}) {
  return Quill::FarlaneBase::fillMarkers(OrvantaTest::shippedTextNamed(identifier), values);
}

// A waiting message the slot gives no buttons gets the "OK" a live one gets, and closing it lets
// the clock run; one with nothing in it is left out with its reason; four buttons stay as saved.
// A message saved in German with what it was made of comes back in the game's English; one whose
// parts cannot be written (a text no language has, parts nested past the limit) shows the words
// saved, as an older save that holds only the words does. Saved again, the slot continues the same
// way.
TEST_F(WaitingMessages, EveryWaitingMessageClosesAndTheClockRuns) {
  const struct Case {
    const char* name;
    std::function<void(OrvantaPB::Game&)> edit;
    std::vector<std::string> shown;
    const char* logged;
  } cases[] = {
      {"a reward without buttons",
       [](OrvantaPB::Game& g) {
         OrvantaPB::ScriptMessage* message = g.add_ended_script_messages();
         message->set_title("Malt");
         message->set_text("You earned 2200 cr.");
       },
       {"You earned 2200 cr. | OK"},
       ""},
      {"a message with no fields at all", [](OrvantaPB::Game& g) { g.add_ended_script_messages(); }, {},
       "A saved message with neither title nor text was dropped"},
      {"a message of four buttons",
       [](OrvantaPB::Game& g) {
         OrvantaPB::ScriptMessage* message = g.add_ended_script_messages();
         message->set_text("Which way?");
         for (const char* button : {"North", "South", "East", "West"}) message->add_buttons(button);
       },
       {"Which way? | North South East West"},
       ""},
      {"a reward saved in German with what it was made of", [](OrvantaPB::Game& g) { GermanReward(g); },
       {English("QST_MALT_DONE", {{"PLANET", "Vega"}, {"REWARD", "1000"}}) + " | OK"},
       ""},
      {"a reward made of a text no language has",
       [](OrvantaPB::Game& g) { GermanReward(g).mutable_composed_text()->set_identifier("QST_NO_SUCH_TEXT"); },
       {"Die Ware ist auf Vega angekommen. Du hast 1000 Cr. verdient. | OK"},
       "A saved message could not be written in the shown language; it is shown as saved"},
      {"a reward of parts nested past the limit",
       [](OrvantaPB::Game& g) {
         OrvantaPB::ComposedText* text = GermanReward(g).mutable_composed_text();
         for (unsigned depth = 0; depth < Quill::FarlaneBase::ComposedTextLimits::Depth; ++depth)
           text = text->add_pieces();
       },
       {"Die Ware ist auf Vega angekommen. Du hast 1000 Cr. verdient. | OK"},
       "A saved message could not be written in the shown language; it is shown as saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mAnswerPopups = false;
    continueWith(c.edit);
    for (int round = 0; round < 2 && !HasFatalFailure(); ++round) {
      SCOPED_TRACE(round == 0 ? "continued" : "saved as it waited and continued again");
      EXPECT_EQ(shownPopups(), c.shown);
      // The text no language has was looked for on purpose.
      mMissing->clear();
      if (*c.logged) {
        EXPECT_EQ(logged(c.logged), round == 0) << c.logged;
      }
      GameManager::TryToSaveContinueFile();
      // The player answers with the first button, as the popup shows it.
      mAnswerPopups = true;
      const double before = world->getGameTime();
      frames(20);
      EXPECT_FALSE(world->mPopupQueue.isPopupOpen());
      EXPECT_GT(world->getGameTime(), before) << "the clock runs";
      mAnswerPopups = false;
      if (round == 0) continueSlot();
    }
  }
}

}  // namespace
