// The messages of ended scripts that wait in a save, as a continued game shows them: each closes
// as a live one does, whatever the slot says of its buttons.

#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "framework/RecordFile.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/PopupQueue.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

constexpr int MessageSlot = 3;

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

// A waiting message the slot gives no buttons gets the "OK" a live one gets, and closing it lets
// the clock run; one with nothing in it is left out with its reason; four buttons stay as saved.
// Saved again, the slot continues the same way.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mAnswerPopups = false;
    continueWith(c.edit);
    for (int round = 0; round < 2 && !HasFatalFailure(); ++round) {
      SCOPED_TRACE(round == 0 ? "continued" : "saved as it waited and continued again");
      EXPECT_EQ(shownPopups(), c.shown);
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
