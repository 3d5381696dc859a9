// The invoke helpers and the order in which the interface's handlers see a movie call.
#include "host/Game.h"
#include "host/UISync.h"
#include "host/VisionSignals.h"
#include "interface/GameStateUISync.h"
#include "interface/ScreenUISync.h"

#include "framework/GameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::Callback;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateMachine;

namespace {

// One line per invoke: the path, the argument count in parentheses and each argument's text, e.g.
// "_root.guiManager.answer (3) 1 2.5 true", so a whole sequence compares as strings.
std::string invokeLine(const VScaleformMovieInstance::InvokeRecord& record) {
  std::string line = record.path + " (" + std::to_string(record.args.size()) + ")";
  for (const auto& v : record.args) line += " " + v.ToText();
  return line;
}

TEST(InvokeHelpers, PassEachFixedCountAndAnswerTheResult) {
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  // The answer is the argument count, so getting 3 back proves all three arguments were passed.
  movie->SetFunctionAnswer("_root.guiManager.answer", [](const VScaleformValue*, unsigned count) {
    return VScaleformValue(static_cast<int>(count));
  });
  const VScaleformValue two[] = {VScaleformValue("tip"), VScaleformValue(2)};
  const VScaleformValue three[] = {VScaleformValue(1), VScaleformValue(2.5f), VScaleformValue(true)};
  // Nine values made from ints, the largest fixed count used here.
  const VScaleformValue nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const VScaleformValue four[] = {VScaleformValue(0), VScaleformValue("a"), VScaleformValue("b"), VScaleformValue(3)};

  invokeMovie(movie.get(), "_root.guiManager.done_Complete");
  invokeMovie(movie.get(), "_root.guiManager.clipboard_SetTip", two);
  EXPECT_EQ(invokeMovie(movie.get(), "_root.guiManager.answer", three).GetInt(), 3);
  invokeMovie(movie.get(), "_root.guiManager.nine", nine);
  // The named helpers supply their own path: pausemenuSetTip with one argument, initClipboardCrew
  // with four.
  invokePauseMenuSetTip(movie.get(), VScaleformValue("pause tip"));
  invokeInitClipboardCrew(movie.get(), four);

  std::vector<std::string> seen;
  for (const auto& r : movie->GetInvokes()) seen.push_back(invokeLine(r));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "_root.guiManager.done_Complete (0)",
                      "_root.guiManager.clipboard_SetTip (2) \"tip\" 2",
                      "_root.guiManager.answer (3) 1 2.5 true",
                      "_root.guiManager.nine (9) 1 2 3 4 5 6 7 8 9",
                      "_root.guiManager.pausemenuSetTip (1) \"pause tip\"",
                      "_root.guiManager.initClipboardCrew (4) 0 \"a\" \"b\" 3",
                  }));
}

TEST(InvokeHelpers, WithoutAMovieNothingIsCalledAndTheResultIsUndefined) {
  const VScaleformValue one[] = {VScaleformValue(1)};
  // With a null movie each helper, with or without arguments, returns an undefined value.
  EXPECT_TRUE(invokeMovie(nullptr, "_root.guiManager.a").IsUndefined());
  EXPECT_TRUE(invokeMovie(nullptr, "_root.guiManager.b", one).IsUndefined());
  EXPECT_TRUE(invokePauseMenuSetTip(nullptr, VScaleformValue("x")).IsUndefined());
}

TEST(InvokeHelpers, TextsComeFromTheRegistryAndAreEmptyWithoutIt) {
  // Holds only while no earlier test in the run left a database in the registry.
  ASSERT_EQ(UISync::mRegistry.locaDatabase, nullptr);
  EXPECT_STREQ(UISync::LocalizedText(1089), "");
}

// Every handler of a call runs, in descending priority, first connected first among equals. Each
// probe notes whether the game-state synchroniser had already opened the clipboard.
struct OrderProbe {
  std::vector<std::string>* log;
  const GameStateMachine* states;
  std::string name;
  void onCall(VOnExternalInterfaceCall& call) {
    // Any other call leaves the log untouched.
    if (UISync::IsCall(call, "OpenClipboard")) log->push_back(name + (states->isSet(GameState::Clipboard) ? " +" : " -"));
  }
};

TEST(HandlerOrder, ACallRunsInEveryHandlerByPriorityAndTheTipBoxLast) {
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  VisionSignals bridge;
  std::vector<std::string> log;
  GameStateMachine states;
  Quill::QuillBase::defineGameStates(states);

  OrderProbe tipBox{&log, &states, "tip box"}, economy{&log, &states, "economy"};
  OrderProbe firstAtZero{&log, &states, "first at 0"}, secondAtZero{&log, &states, "second at 0"};
  using MovieCallback = Callback<void (*)(VOnExternalInterfaceCall&)>;
  // Priorities: 0 for two probes, UISync::MovieCallPriority for the economy probe, -100 for the
  // tip box; the expected log places MovieCallPriority below 0 and above -100.
  MovieCallback tipBoxCallback(-100), economyCallback(UISync::MovieCallPriority), first(0), second(0);
  tipBoxCallback.bind<&OrderProbe::onCall>(&tipBox);
  economyCallback.bind<&OrderProbe::onCall>(&economy);
  first.bind<&OrderProbe::onCall>(&firstAtZero);
  second.bind<&OrderProbe::onCall>(&secondAtZero);
  // Lower priorities connected first still run later.
  Game::ScaleformSignal.connect(tipBoxCallback);
  Game::ScaleformSignal.connect(economyCallback);
  Game::ScaleformSignal.connect(first);
  // Connected between the two priority-0 probes: the log's "-" then "+" shows its handler runs
  // after the first and before the second, and has set Clipboard by then.
  GameStateUISync sync(movie.get(), states, nullptr);
  Game::ScaleformSignal.connect(second);

  movie->ExternalCall("OpenClipboard");
  // Worked order: the first-connected 0, the later 0, MovieCallPriority, then -100.
  EXPECT_EQ(log, (std::vector<std::string>{"first at 0 -", "second at 0 +", "economy +", "tip box +"}));
}

}  // namespace

// ---- screens following the state bits ----

namespace {

// A screen that is open while Trade or Smuggle is set; each change value it is told of is
// recorded.
struct MerchantLike : ScreenUISync {
  std::vector<int> changes;
  MerchantLike(VScaleformMovieInstance* movie, GameStateMachine* states)
      : ScreenUISync(movie, states, {GameState::Trade, GameState::Smuggle}) {}
  void onScreenStateChanged(int value) override { changes.push_back(value); }
};

TEST(ScreenStates, AScreenActsOnlyWhenItOpensOrCloses) {
  GameStateMachine states;
  Quill::QuillBase::defineGameStates(states);
  MerchantLike screen(nullptr, &states);
  // States set and cleared in one step take effect together at commit, so the screen judges only
  // the committed result.
  const auto step = [&](std::initializer_list<int> set, std::initializer_list<int> clear) {
    for (int s : set) states.setState(s);
    for (int s : clear) states.clearState(s);
    states.commit();
  };
  step({GameState::ShipView}, {});  // another state: still closed, nothing to do
  step({GameState::Trade}, {});
  step({GameState::Clipboard}, {});  // still open
  step({GameState::Smuggle}, {GameState::Trade});  // another open state: no change
  EXPECT_TRUE(screen.isScreenOpen());
  step({}, {GameState::Smuggle});
  step({}, {GameState::Clipboard});
  // 1 when it first opened and 0 when the last of its states went; the other steps told it
  // nothing.
  EXPECT_EQ(screen.changes, (std::vector<int>{1, 0}));
  EXPECT_FALSE(screen.isScreenOpen());
}

// No states are defined here; destroying the machine alone must clear the screen's pointer.
TEST(ScreenStates, AScreenOutlivingItsMachineLetsGo) {
  auto states = std::make_unique<GameStateMachine>();
  MerchantLike screen(nullptr, states.get());
  states.reset();
  EXPECT_EQ(screen.machine, nullptr);
}

}  // namespace
