// The game-state mirror: the state bits in the movie and the clipboard opened, switched and closed
// by movie calls.
#include "interface/GameStateUISync.h"

#include "host/Game.h"
#include "host/VisionSignals.h"

#include "framework/FrameworkTextIds.h"
#include "framework/LocaDatabase.h"

#include "support/LocaTexts.h"
#include "support/ShippedTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateMachine;
using Quill::QuillBase::LocaDatabase;
using Quill::QuillBase::Signal;

namespace {

class GameStateMirror : public ::testing::Test {
protected:
  void SetUp() override {
    // The state machine is prepared before the shipped texts are installed, and the texts are
    // required because opening a clipboard page sends a tip string that the tests expect to be
    // non-empty.
    Quill::QuillBase::defineGameStates(states);
    ASSERT_TRUE(OrvantaTest::installShippedTexts()) << "build/Data/locadb missing";
  }
  void TearDown() override {
    // The mirror is dropped before the registry's loca database entry is destroyed, so no mirror
    // from this test is left to answer calls on the static Game::ScaleformSignal that later tests
    // emit.
    sync.reset();
    UISync::DestroyUISync(UISyncType::LocaDatabase);
  }
  // The mirror is given the raw movie pointer, the state machine and the change signal;
  // constructing it sends the full bit array once, which is why a test can set bits first and
  // check a single setStates right after create().
  void create() { sync = std::make_unique<GameStateUISync>(movie.get(), states, &statesChanged); }
  // What the game manager does once a frame.
  void commit() {
    states.commit();
    if (states.changed) statesChanged.emit();
  }
  void call(const char* name, std::vector<VScaleformValue> args = {}) {
    // An empty argument list is passed as a null pointer with count 0, the same shape a movie call
    // without arguments has.
    movie->ExternalCall(name, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  std::vector<int> setBits() const {
    std::vector<int> bits;
    // Bits are scanned from 0 upward, so the result is sorted and can be compared directly with
    // sorted expectation lists.
    for (int i = 0; i < Quill::QuillBase::GameStateCount; ++i)
      if (states.isSet(i)) bits.push_back(i);
    return bits;
  }
  // The returned pointers point into the movie's record, so they are only read before the next
  // ClearInvokes.
  std::vector<const VScaleformMovieInstance::InvokeRecord*> invokes(const std::string& path) const {
    std::vector<const VScaleformMovieInstance::InvokeRecord*> found;
    for (const auto& r : movie->GetInvokes())
      if (r.path == path) found.push_back(&r);
    return found;
  }
  // The bits of the last "setStates" the movie got.
  std::vector<int> sentBits() const {
    const auto sent = invokes("_root.guiManager.setStates");
    // {-1} can never equal a real bit list, so a missing send fails the comparison instead of
    // passing as an empty set of bits.
    if (sent.empty()) return {-1};
    const auto& args = sent.back()->args;
    EXPECT_EQ(args.size(), 1u);
    // The movie gets one array of 43 bools, one per state; for example, with bits 0 and 13 set,
    // only elements 0 and 13 are true and the loop returns {0, 13}.
    EXPECT_EQ(args[0].GetArraySize(), 43u);
    std::vector<int> bits;
    for (unsigned i = 0; i < args[0].GetArraySize(); ++i) {
      const VScaleformValue element = args[0].GetArrayElement(i);
      EXPECT_TRUE(element.IsBool()) << i;
      if (element.GetBool()) bits.push_back(static_cast<int>(i));
    }
    return bits;
  }

  VScaleformMovieInstancePtr movie{new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720)};
  VisionSignals bridge;
  GameStateMachine states;
  Signal<void (*)(void)> statesChanged;
  std::unique_ptr<GameStateUISync> sync;
};

TEST_F(GameStateMirror, SendsAll43BitsAtOnceAndAfterEachChangingCommit) {
  for (int s : {0, 13, 17, 30, 42}) states.setState(s);
  create();
  EXPECT_EQ(sentBits(), (std::vector<int>{0, 13, 17, 30, 42}));

  states.clearState(17);
  // SpaceFight is bit 24, as the expected list after the commit shows: 17 drops out and 24
  // appears.
  states.setState(GameState::SpaceFight);
  EXPECT_EQ(invokes("_root.guiManager.setStates").size(), 1u) << "bits reach the movie only at the commit";
  commit();
  EXPECT_EQ(invokes("_root.guiManager.setStates").size(), 2u);
  EXPECT_EQ(sentBits(), (std::vector<int>{0, 13, 24, 30, 42}));
  commit();  // nothing changed: the game manager does not report it
  EXPECT_EQ(invokes("_root.guiManager.setStates").size(), 2u);
}

TEST_F(GameStateMirror, WithoutAMovieCallsStillSetTheBits) {
  // With a null movie the mirror still reacts to calls that arrive through Game::ScaleformSignal,
  // so page 1 still sets Clipboard and ClipboardTasks.
  GameStateUISync blind(nullptr, states, &statesChanged);
  states.setState(GameState::ShipView);
  commit();
  VScaleformValue arg(1);
  VOnExternalInterfaceCall open(nullptr, "OpenClipboard", &arg, 1);
  Game::ScaleformSignal.emit(open);
  EXPECT_TRUE(states.isSet(GameState::Clipboard));
  EXPECT_TRUE(states.isSet(GameState::ClipboardTasks));
}

TEST_F(GameStateMirror, OpenClipboardFromAClosedClipboard) {
  create();
  struct Case {
    const char* label;
    std::vector<VScaleformValue> args;
    std::vector<int> bits;
    bool tip;
  };
  // Only a single int from 0 to 5 selects a page bit and a tip, for example 3 selects
  // ClipboardResearch. An int 6, -1, a string, a float 2.0 or a second argument all open the bare
  // clipboard with no tip.
  const std::vector<Case> cases = {
      {"no argument", {}, {GameState::Clipboard}, false},
      {"crew page", {VScaleformValue(0)}, {GameState::Clipboard, GameState::ClipboardCrew}, true},
      {"research page", {VScaleformValue(3)}, {GameState::Clipboard, GameState::ClipboardResearch}, true},
      {"overview page", {VScaleformValue(5)}, {GameState::Clipboard, GameState::ClipboardOverview}, true},
      {"page 6", {VScaleformValue(6)}, {GameState::Clipboard}, false},
      {"page -1", {VScaleformValue(-1)}, {GameState::Clipboard}, false},
      {"page as text", {VScaleformValue("2")}, {GameState::Clipboard}, false},
      {"page as number", {VScaleformValue(2.0f)}, {GameState::Clipboard}, false},
      {"one argument too many", {VScaleformValue(2), VScaleformValue(1)}, {GameState::Clipboard}, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a closed clipboard, because an opening call made while the Clipboard
    // bit is set closes it instead.
    states.current = {};
    movie->ClearInvokes();
    call("OpenClipboard", c.args);
    EXPECT_EQ(setBits(), c.bits) << c.label;
    const auto tips = invokes("_root.guiManager.clipboard_SetTip");
    ASSERT_EQ(tips.size(), c.tip ? 1u : 0u) << c.label;
    if (!c.tip) continue;
    ASSERT_EQ(tips[0]->args.size(), 2u);
    EXPECT_TRUE(tips[0]->args[0].IsString());
    EXPECT_NE(std::string(tips[0]->args[0].GetString()), "") << c.label;
    // The second tip argument is the int 2 in every page case listed.
    EXPECT_EQ(tips[0]->args[1], VScaleformValue(2));
  }
}

TEST_F(GameStateMirror, TheClipboardTipIsOneOfTheLoadingTips) {
  std::set<std::string> tips;
  std::vector<int> ids;
  for (int i = 0; i < Quill::QuillBase::LoadingTips::Count; ++i) {
    ids.push_back(1089 + i);
    // Tip ids run upward from 1089, one for each loading tip, and the set collects their shipped
    // English texts.
    tips.insert(OrvantaTest::shippedText(1089 + i));
  }
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
  // ClipboardTipId wraps its input onto 1089 to 1150: 0 gives 1089, 61 gives 1150 and 62 wraps
  // back to 1089.
  EXPECT_EQ(GameStateUISync::ClipboardTipId(0), 1089);
  EXPECT_EQ(GameStateUISync::ClipboardTipId(61), 1150);
  EXPECT_EQ(GameStateUISync::ClipboardTipId(62), 1089);
  // Only the low 32 bits of the calendar time count.
  EXPECT_EQ(GameStateUISync::ClipboardTipId(0x100000000ull + 5), 1089 + 5);

  create();
  call("OpenClipboard", {VScaleformValue(1)});
  const auto sent = invokes("_root.guiManager.clipboard_SetTip");
  ASSERT_EQ(sent.size(), 1u);
  // Whichever tip is chosen, its text has to be one of the loading tip texts gathered above.
  EXPECT_EQ(tips.count(sent[0]->args[0].GetString()), 1u);
}

TEST_F(GameStateMirror, OpenClipboardWhileOpenClosesItWhateverTheArgument) {
  create();
  for (const std::vector<VScaleformValue>& args :
       {std::vector<VScaleformValue>{}, {VScaleformValue(4)}, {VScaleformValue("x")}}) {
    states.current = {};
    states.setState(GameState::ShipView);
    states.setState(GameState::Clipboard);
    states.setState(GameState::ClipboardFinance);
    movie->ClearInvokes();
    call("OpenClipboard", args);
    // Clipboard and its page bit are cleared whatever the argument is, ShipView is kept, and no
    // tip is sent.
    EXPECT_EQ(setBits(), std::vector<int>{GameState::ShipView});
    EXPECT_TRUE(invokes("_root.guiManager.clipboard_SetTip").empty());
  }
}

TEST_F(GameStateMirror, NothingChangesDuringTheHyperTunnel) {
  create();
  for (bool open : {false, true}) {
    states.current = {};
    states.setState(GameState::PlayerShipHyperTunnel);
    if (open) {
      states.setState(GameState::Clipboard);
      states.setState(GameState::ClipboardCrew);
    }
    // The bits are captured per iteration, so each round checks that both calls leave that round's
    // bits exactly as they were.
    const std::vector<int> before = setBits();
    call("OpenClipboard", {VScaleformValue(2)});
    call("Clipboard_SetActiveScreen", {VScaleformValue(2)});
    EXPECT_EQ(setBits(), before) << (open ? "open" : "closed");
  }
  EXPECT_TRUE(invokes("_root.guiManager.clipboard_SetTip").empty());
}

TEST_F(GameStateMirror, SetActiveScreenSwitchesOnlyTheClipboardPage) {
  create();
  for (int index = 0; index < GameStateUISync::ClipboardScreenCount; ++index) {
    states.current = {};
    states.setState(GameState::Clipboard);
    states.setState(GameState::ClipboardMissions);
    states.setState(GameState::SolarView);
    call("Clipboard_SetActiveScreen", {VScaleformValue(index)});
    // The page bit is 37 plus the index, and the previous page bit (ClipboardMissions) is cleared.
    // Sorting is needed because SolarView's number is not ordered against the others.
    std::vector<int> expected = {GameState::Clipboard, GameState::SolarView, 37 + index};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(setBits(), expected) << index;
  }
  // The page bit is set even while the clipboard bit is not: that bit is the opening call's.
  states.current = {};
  call("Clipboard_SetActiveScreen", {VScaleformValue(1)});
  // Index 1 maps to ClipboardTasks, that is bit 38.
  EXPECT_EQ(setBits(), std::vector<int>{GameState::ClipboardTasks});
}

TEST_F(GameStateMirror, SetActiveScreenIgnoresBadArguments) {
  create();
  // Out of range, empty, text, bool and two-argument calls must all leave both clipboard bits
  // untouched; the failure label is only the argument count.
  const std::vector<std::vector<VScaleformValue>> bad = {
      {VScaleformValue(6)}, {VScaleformValue(-1)}, {}, {VScaleformValue("1")}, {VScaleformValue(true)},
      {VScaleformValue(1), VScaleformValue(2)}};
  for (const auto& args : bad) {
    states.current = {};
    states.setState(GameState::Clipboard);
    states.setState(GameState::ClipboardCrew);
    call("Clipboard_SetActiveScreen", args);
    EXPECT_EQ(setBits(), (std::vector<int>{GameState::Clipboard, GameState::ClipboardCrew})) << args.size();
  }
}

TEST_F(GameStateMirror, ClosingClearsThePageSoTheNextOpeningShowsNone) {
  create();
  call("OpenClipboard", {VScaleformValue(2)});
  // Closing clears both the Clipboard bit and the page bit, so the next opening without an
  // argument sets Clipboard alone.
  call("close_clipboard");
  EXPECT_EQ(setBits(), std::vector<int>{});
  call("OpenClipboard");
  EXPECT_EQ(setBits(), std::vector<int>{GameState::Clipboard});
  commit();
  EXPECT_EQ(sentBits(), std::vector<int>{GameState::Clipboard});
}

TEST_F(GameStateMirror, OtherCallNamesChangeNothing) {
  create();
  states.setState(GameState::Clipboard);
  // Call names are matched exactly and case-sensitively; near misses change no bits.
  for (const char* name : {"openClipboard", "Close_clipboard", "OpenClipboardNow", "clipboard_SetActiveScreen"}) {
    call(name, {VScaleformValue(2)});
  }
  EXPECT_EQ(setBits(), std::vector<int>{GameState::Clipboard});
}

TEST_F(GameStateMirror, TheRegistryMakesItOnlyForARunningGame) {
  UISync::CreateUISync(movie.get(), UISyncType::GameState);
  // Without registry.game links there is no state machine to mirror, so the registry entry stays
  // null.
  EXPECT_EQ(UISync::mRegistry[UISyncType::GameState], nullptr) << "no game states linked";

  // Once the states and change signal are linked, the mirror is created and sends the current
  // bits, here MainMenu only.
  UISync::mRegistry.game = {&states, &statesChanged};
  states.setState(GameState::MainMenu);
  UISync::CreateUISync(movie.get(), UISyncType::GameState);
  auto* made = UISync::mRegistry.get<GameStateUISync>(UISyncType::GameState);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(sentBits(), std::vector<int>{GameState::MainMenu});
  states.setState(GameState::PauseMenu);
  commit();
  EXPECT_EQ(sentBits(), (std::vector<int>{GameState::MainMenu, GameState::PauseMenu}));

  UISync::DestroyUISync(UISyncType::GameState);
  UISync::mRegistry.game = {};
  movie->ClearInvokes();
  states.setState(GameState::Loot);
  commit();
  call("close_clipboard");
  // After the mirror is destroyed and unlinked, a changing commit and a close call both leave the
  // movie's record empty.
  EXPECT_TRUE(movie->GetInvokes().empty()) << "a destroyed mirror neither sends nor listens";
}

}  // namespace
