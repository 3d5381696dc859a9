// Popups shown one at a time with their answers back to the queue, notifications and tooltips.
// The pause while a popup is open, the world's tooltip providers and the picture in the movie are
// the running game's (PopupsInTheRunningGameTest.cpp).
#include "interface/PopupManager.h"

#include "host/Game.h"
#include "host/VisionSignals.h"

#include "support/TestHome.h"

#include "Platform/engine/Vision.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::FarlaneBase::Notification;
using Quill::FarlaneBase::Popup;
using Quill::FarlaneBase::PopupQueue;
using Quill::FarlaneBase::TooltipKey;
using Quill::FarlaneBase::TooltipRequestCallback;
using Quill::FarlaneBase::TooltipRequestSignal;
using Quill::QuillBase::Callback;
using Quill::QuillBase::GameStateMachine;

namespace {

// The smallest TGA header the texture manager accepts: true colour, 4 x 2.
std::string TgaImage() {
  std::string header(18, '\0');
  header[2] = 2;
  header[12] = 4;
  header[14] = 2;
  header[16] = 32;
  // The pixel data follows the 18-byte header: 4 by 2 pixels at four bytes each is 32 bytes of
  // 0x7f, so the file holds one whole image and nothing after it.
  return header + std::string(4 * 2 * 4, '\x7f');
}

// Records the queue's two signals as text lines in the order they fire, so take() can compare them
// in one list with what the movie was sent.
struct GameProbe {
  std::vector<std::string> log;
  void closed(const Popup* popup, std::int32_t button) {
    log.push_back("closed " + std::to_string(popup->id) + " by " + std::to_string(button));
  }
  void activated(const Notification* n) { log.push_back("activated " + std::to_string(n->id)); }
};

// Fills the out strings only when asked for its own key and leaves them untouched otherwise, so an
// unknown key gets no answer and no tooltip is shown.
struct TooltipProvider {
  TooltipKey key = 7;
  std::string title, body;
  void answer(TooltipKey asked, std::string* t, std::string* b) {
    if (asked != key) return;
    *t = title;
    *b = body;
  }
};

class Popups : public ::testing::Test {
protected:
  // The queue's signals are wired to the probe before any test adds a popup, so every close and
  // activation lands in game.log; the manager stays unconnected until a test calls connect().
  void SetUp() override {
    Quill::QuillBase::defineGameStates(states);
    manager = std::make_unique<PopupManager>(movie.get(), &states, nullptr);
    closedCallback.bind<&GameProbe::closed>(&game);
    queue.mPopupClosedSignal.connect(closedCallback);
    activatedCallback.bind<&GameProbe::activated>(&game);
    queue.mNotificationActivatedSignal.connect(activatedCallback);
    tooltipCallback.bind<&TooltipProvider::answer>(&provider);
    tooltipRequests.connect(tooltipCallback);
  }
  // Search paths are process-wide, so removing them keeps the picture test's temporary folder from
  // being seen by later tests.
  void TearDown() override {
    manager.reset();
    Vision::File.RemoveAllSearchPaths();
  }
  // The tooltip setting is passed by address, so a later change to tooltipSetting is what
  // sendTooltipSetting() reads.
  void connect() { manager->connectToWorld({&queue, &tooltipRequests, &tooltipSetting}); }
  // An empty argument list is passed as a null pointer with count 0 rather than the data of an
  // empty vector.
  void call(const char* name, std::vector<VScaleformValue> args = {}) {
    movie->ExternalCall(name, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  // Drops as many leading characters as "_root.guiManager." has, without checking them, and
  // appends each argument's text, so an invoke of "_root.guiManager.setPopupVisibility" with true
  // reads "setPopupVisibility true".
  std::vector<std::string> sent() const {
    std::vector<std::string> lines;
    for (const auto& r : movie->GetInvokes()) {
      std::string line = r.path.substr(std::string("_root.guiManager.").size());
      for (const auto& v : r.args) line += " " + v.ToText();
      lines.push_back(line);
    }
    return lines;
  }
  // Movie lines come first and probe lines after, whatever order they happened in, which is why
  // the expected "closed" lines sit last; both are cleared so each take sees only what happened
  // since the previous one.
  std::vector<std::string> take() {
    std::vector<std::string> lines = sent();
    lines.insert(lines.end(), game.log.begin(), game.log.end());
    movie->ClearInvokes();
    game.log.clear();
    return lines;
  }

  VScaleformMovieInstancePtr movie{new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720)};
  // Kept for the fixture's lifetime so calls on the movie are passed on to Game::ScaleformSignal.
  VisionSignals bridge;
  GameStateMachine states;
  PopupQueue queue;
  TooltipRequestSignal tooltipRequests;
  // Sent on connect; the first test expects "clipboard_setTooltips [1]" from this value.
  std::uint32_t tooltipSetting = 1;
  GameProbe game;
  TooltipProvider provider;
  Callback<void (*)(const Popup*, std::int32_t)> closedCallback;
  Callback<void (*)(const Notification*)> activatedCallback;
  TooltipRequestCallback tooltipCallback;
  // Declared last so it is destroyed before the queue and signals it is connected to.
  std::unique_ptr<PopupManager> manager;
};

TEST_F(Popups, HeldBackUntilTheWorldIsConnectedThenShownOneAtATime) {
  // Kind 0, no picture, and the values {12, -3}, which reappear as the fifth element of showPopup.
  const int first = queue.addPopup(0, "Pirates", "They hail you.", {"Fight", "Flee"}, "", {12, -3});
  const int second = queue.addPopup(0, "Cargo", "A crate drifts by.", {"OK"}, "");
  // Both popups wait in the queue while no world is connected.
  EXPECT_TRUE(take().empty()) << "nothing before the game is ready";

  connect();
  EXPECT_EQ(take(), (std::vector<std::string>{
                        "setPopupVisibility true",
                        "showPopup [0, \"Pirates\", \"They hail you.\", [\"Fight\", \"Flee\"], [12, -3], false]",
                        "clipboard_setTooltips [1]",
                    }));

  // Button 1 is "Flee"; closing it hides the popup before the next queued one is shown.
  call("PopupButtonClicked", {VScaleformValue(1)});
  EXPECT_EQ(take(), (std::vector<std::string>{
                        "setPopupVisibility false",
                        "setPopupVisibility true",
                        "showPopup [0, \"Cargo\", \"A crate drifts by.\", [\"OK\"], [], false]",
                        "closed " + std::to_string(first) + " by 1",
                    }));

  call("PopupButtonClicked", {VScaleformValue(0)});
  EXPECT_EQ(take(), (std::vector<std::string>{"setPopupVisibility false", "closed " + std::to_string(second) + " by 0"}));
  EXPECT_FALSE(queue.isPopupOpen());

  // A popup posted in a running game appears at once.
  queue.addPopup(0, "Mail", "News.", {"OK"}, "");
  // setPopupVisibility and showPopup; the tooltip setting is not resent.
  EXPECT_EQ(take().size(), 2u);
}

// Kinds 4, 6 and 7 go to showPopup_Research with the extra text in place of values and picture
// flag, while kind 5 takes the ordinary path.
TEST_F(Popups, ResearchKindsCarryTheExtraTextInsteadOfValuesAndPicture) {
  connect();
  take();
  struct Case {
    int kind;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {4, "showPopup_Research [4, \"T\", \"X\", [\"OK\"], \"more\"]"},
      {6, "showPopup_Research [6, \"T\", \"X\", [\"OK\"], \"more\"]"},
      {7, "showPopup_Research [7, \"T\", \"X\", [\"OK\"], \"more\"]"},
      {5, "showPopup [5, \"T\", \"X\", [\"OK\"], [9], false]"},
  };
  for (const Case& c : cases) {
    queue.addPopup(c.kind, "T", "X", {"OK"}, "", {9}, "more");
    // Index 0 is the "setPopupVisibility true" that comes before each showPopup.
    EXPECT_EQ(sent().at(1), c.expected) << c.kind;
    // Closing each popup lets the next case's popup be shown at once instead of waiting in the
    // queue.
    call("PopupButtonClicked", {VScaleformValue(0)});
    take();
  }
}

TEST_F(Popups, APictureIsShownOnlyWhenItsFileLoads) {
  OrvantaTest::TestHome home;
  const std::string folder = home.path() + "data/textures/luatextures/";
  std::filesystem::create_directories(folder);
  OrvantaTest::writeFile(folder + "captain.tga", TgaImage());
  OrvantaTest::writeFile(folder + "broken.tga", "no image");
  // 21 characters of folder leave 42 for the name: this one is cut to the name of a real file.
  const std::string longName = std::string(38, 'p') + ".tgaX";
  OrvantaTest::writeFile(folder + longName.substr(0, 42), TgaImage());
  // The manager's names are relative to this search path: "textures/luatextures/" plus the picture
  // name.
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  connect();

  struct Case {
    std::string picture;
    bool shown;
  };
  // A loadable file, a missing one, a file that is not an image, an overlong name and no name;
  // only the first shows a picture.
  for (const Case& c : std::vector<Case>{{"captain.tga", true}, {"missing.tga", false}, {"broken.tga", false},
                                         {longName, false}, {"", false}}) {
    take();
    queue.addPopup(0, "T", "X", {"OK"}, c.picture);
    const std::string flag = c.shown ? "true]" : "false]";
    // The picture flag is the last element of the showPopup line, so only its closing characters
    // are compared.
    EXPECT_EQ(sent().at(1).substr(sent().at(1).size() - flag.size()), flag) << c.picture;
    call("PopupButtonClicked", {VScaleformValue(0)});
  }
  // The later failing cases did not replace the texture loaded for captain.tga.
  ASSERT_TRUE(manager->getPictureSlot().texture);
  EXPECT_EQ(manager->getPictureSlot().texture->GetFilename(), "textures/luatextures/captain.tga");
}

TEST_F(Popups, ButtonClicksThatNameNoButtonOfTheOpenPopupAreIgnored) {
  connect();
  // A click with no popup open must not disturb the popup added next.
  call("PopupButtonClicked", {VScaleformValue(0)});  // no popup open
  queue.addPopup(0, "T", "X", {"Yes", "No"}, "");
  take();
  // No argument, an index past the two buttons, a negative index, a string and a float: none names
  // a button by an integer index in range.
  for (const std::vector<VScaleformValue>& args :
       {std::vector<VScaleformValue>{}, {VScaleformValue(2)}, {VScaleformValue(-1)}, {VScaleformValue("1")},
        {VScaleformValue(1.0f)}}) {
    call("PopupButtonClicked", args);
  }
  EXPECT_TRUE(take().empty());
  // The popup is still waiting for a valid answer.
  EXPECT_TRUE(queue.isPopupOpen());
}

TEST_F(Popups, WithoutAWorldClicksAndActivationsDoNothing) {
  // Nothing is connected yet, so the popup and the notification only wait in the queue.
  queue.addPopup(0, "T", "X", {"OK"}, "");
  queue.postNotification("sick", 2);
  call("PopupButtonClicked", {VScaleformValue(0)});
  call("notificationActivated", {VScaleformValue(1)});
  call("ShowTooltip", {VScaleformValue(provider.key)});
  EXPECT_TRUE(take().empty());

  connect();
  // Connecting shows the popup; disconnecting leaves it open in the queue, and the take below
  // discards those invokes.
  manager->disconnectFromWorld();
  take();
  // Posted after the disconnect, so it is not forwarded.
  queue.postNotification("later", 0);
  call("PopupButtonClicked", {VScaleformValue(0)});
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(queue.isPopupOpen());
}

TEST_F(Popups, NotificationsAreForwardedAndActivatedByTheirId) {
  connect();
  take();
  const int sick = queue.postNotification("Mira fell sick.", 2);
  const int other = queue.postNotification("Docked.", 0);
  // Each notification goes out as [id, the number given to postNotification, text].
  EXPECT_EQ(take(), (std::vector<std::string>{"addNotification [" + std::to_string(sick) + ", 2, \"Mira fell sick.\"]",
                                              "addNotification [" + std::to_string(other) + ", 0, \"Docked.\"]"}));

  // Only a single integer argument naming a posted id activates; the string, the extra argument
  // and the missing argument are ignored.
  call("notificationActivated", {VScaleformValue(other)});
  call("notificationActivated", {VScaleformValue("1")});
  call("notificationActivated", {VScaleformValue(sick), VScaleformValue(0)});
  call("notificationActivated");
  EXPECT_EQ(take(), std::vector<std::string>{"activated " + std::to_string(other)});
}

TEST_F(Popups, TooltipsAskTheProvidersAndShowOnlyAnAnswer) {
  connect();
  provider.title = "Engine";
  provider.body = "Moves the ship.";
  take();
  call("ShowTooltip", {VScaleformValue(provider.key)});
  EXPECT_EQ(take(), std::vector<std::string>{"showTooltip \"Engine\" \"Moves the ship.\" 0 0"});

  // An empty title with a body is still an answer and is shown.
  provider.title.clear();
  call("ShowTooltip", {VScaleformValue(provider.key)});
  EXPECT_EQ(take(), std::vector<std::string>{"showTooltip \"\" \"Moves the ship.\" 0 0"});

  // Neither string is filled, so no tooltip goes out; wrong argument counts and a float key are
  // ignored too.
  call("ShowTooltip", {VScaleformValue(provider.key + 1)});  // nobody's key
  call("ShowTooltip", {VScaleformValue(provider.key), VScaleformValue(1)});
  call("ShowTooltip", {VScaleformValue(7.0f)});
  call("ShowTooltip");
  EXPECT_TRUE(take().empty());
}

TEST_F(Popups, TheTooltipSettingIsTheWorldsCurrentOne) {
  // Read when connect() runs.
  tooltipSetting = 0;
  connect();
  EXPECT_EQ(take(), std::vector<std::string>{"clipboard_setTooltips [0]"});
  tooltipSetting = 3;
  // Resends the value that tooltipSetting holds now.
  manager->sendTooltipSetting();
  EXPECT_EQ(take(), std::vector<std::string>{"clipboard_setTooltips [3]"});
}

TEST_F(Popups, WithoutAMovieTheQueueStillGetsItsAnswers) {
  // With no movie nothing is sent, yet the manager still answers the queue.
  manager->setMovie(nullptr);
  connect();
  queue.addPopup(0, "T", "X", {"OK"}, "");
  queue.postNotification("n", 0);
  VScaleformValue button(0);
  // With no movie to call through, the click is emitted straight on Game::ScaleformSignal.
  VOnExternalInterfaceCall click(nullptr, "PopupButtonClicked", &button, 1);
  Game::ScaleformSignal.emit(click);
  // The first popup of this fresh queue has id 1, and only the probe's line appears because there
  // is no movie.
  EXPECT_EQ(take(), (std::vector<std::string>{"closed 1 by 0"}));
}

TEST_F(Popups, ADestroyedManagerNoLongerListens) {
  connect();
  // Destroyed after connecting, so the tests below check that nothing it connected still reacts.
  manager.reset();
  take();
  queue.addPopup(0, "T", "X", {"OK"}, "");
  queue.postNotification("n", 0);
  call("PopupButtonClicked", {VScaleformValue(0)});
  EXPECT_TRUE(take().empty());
  // Nobody answered the popup, so the queue keeps it open.
  EXPECT_TRUE(queue.isPopupOpen());
}

}  // namespace
