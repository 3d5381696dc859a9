// The quest and random-event objects as their scripts see them: argument checks and their
// messages, attributes, and what the methods with logic of their own do.

#include "ScriptWorld.h"
#include "simulation/world/PopupQueue.h"

#include "scripting/LuaQuest.h"
#include "scripting/LuaRandomEvent.h"
#include "scripting/QuillModule.h"
#include "scripting/ScriptBinding.h"
#include "scripting/ScriptGame.h"
#include "simulation/world/GameWorld.h"
#include "support/ScriptTestSupport.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using OrvantaTest::ScriptHost;

// Builds a started world, a LuaQuest and a LuaRandomEvent that both point at it, and a ScriptHost
// that compiles each Lua snippet as the body of a `Run(self)` function. Tests pass either object
// as `self`, then read back the global `result` or the first line of the error, and compare it
// with an expected part or with the object's C++ state. SetUp creates the callback helper before
// anything scripted exists, and TearDown releases the objects and the host before destroying it. A
// separate fixture-less test checks that a binding form too wide for a call aborts when it is
// built.
struct HostBindings : ::testing::Test {
  // Made by the member initializer before SetUp runs, so SetUp can point both contexts at it.
  std::unique_ptr<GameWorld> world = OrvantaTest::StartedScriptWorld();
  std::unique_ptr<LuaQuest> quest;
  std::unique_ptr<LuaRandomEvent> event;
  std::unique_ptr<ScriptHost> host;

  void SetUp() override {
    QuillLUACallbackHelper::Create();
    host = std::make_unique<ScriptHost>();
    quest = std::make_unique<LuaQuest>();
    quest->mContext.world = world.get();
    event = std::make_unique<LuaRandomEvent>();
    event->mContext.world = world.get();
  }
  void TearDown() override {
    // Released in reverse order of creation, so nothing scripted outlives the helper destroyed
    // below.
    quest.reset();
    event.reset();
    host.reset();
    QuillLUACallbackHelper::Destroy();
  }
  // Runs `body` with self; `result` as text, or the error's first line.
  std::string run(VTypedObject* self, const std::string& body) {
    // A load failure returns the whole last error, not trimmed to its first line.
    if (!host->load("function Run(self)\n" + body + "\nend\n")) return host->manager.GetLastError();
    if (!host->script->ExecuteFunctionArg("Run", "t", self)) {
      std::string error = host->manager.GetLastError();
      // With a single-line error, find gives npos and substr keeps the whole text.
      return error.substr(0, error.find('\n'));
    }
    return host->global("result");
  }
  std::string onQuest(const std::string& body) { return run(quest.get(), body); }
  std::string onEvent(const std::string& body) { return run(event.get(), body); }
  struct Case {
    const char* code;
    const char* expected;  // the result, or a part of the error
  };
  void expectCases(VTypedObject* self, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string got = run(self, c.code);
      // A containment check, so `expected` may be any part of the result or error, such as a
      // message without its location prefix.
      EXPECT_NE(got.find(c.expected), std::string::npos) << c.code << "\n  got: " << got;
    }
  }
};

TEST_F(HostBindings, ArgumentsAreCheckedInOrder) {
  // Counts include self: `self:getRandomNumber(1)` is two arguments against a form that takes
  // exactly three. The count is checked before types, and types before values. The equal ends in
  // the last case are accepted and give 4.
  expectCases(quest.get(), {
      {"result = self:getRandomNumber(1)", "Error (t.lua:2) in getRandomNumber expected 3..3 args, got 2"},
      {"result = self:setInterSolar(1)", "Error (t.lua:2) in setInterSolar (arg 2), expected 'bool' got 'number'"},
      {"result = self.setName(nil, 'x')", "in setName (arg 1), expected 'LuaQuest *' got 'nil'"},
      {"result = self.setName({}, 'x')", "in LuaQuest_setName (arg 1), expected 'LuaQuest *' got 'table'"},
      {"result = self:requireRandomPlanet(1, 2, 3, 4, 5)", "(arg 6), expected 'bool' got 'number'"},
      {"result = self:solarTravellerSetRandomSeed(1, -4)", "number must not be negative"},
      {"result = self:getRandomNumber(5, 3)", "in getRandomNumber, the high end lies below the low end"},
      {"result = self:getRandomNumber(-2147483648, 2147483647)", "the range is wider than 32 bits"},
      {"result = self:setType(6)", "in setType, a quest type lies outside 0 to 5"},
      {"result = self:setType(2, 17)", "a quest type lies outside 0 to 5"},
      {"result = self:getRandomNumber(4, 4)", "4"},
  });
  // The event's forms are separate: `self:getPlanetName(1, 2)` counts three arguments against
  // exactly two.
  expectCases(event.get(), {
      {"result = self:getPlanetName(1, 2)", "Error (t.lua:2) in getPlanetName expected 2..2 args, got 3"},
      {"result = self:addRequiredPassengers2(1, 2, {})", "(arg 4), expected 'PassengerType::Enum' got 'table'"},
  });
}

TEST_F(HostBindings, AQuestMethodOnAnEventOrAGoneQuestIsRefused) {
  host->load("function Keep(self) kept = self end\n"
             "function UseQuest(self) return kept:setName('x') end\n");
  // Keep stores the quest in a Lua global that survives the C++ object it refers to.
  ASSERT_TRUE(host->script->ExecuteFunctionArg("Keep", "t", static_cast<VTypedObject*>(quest.get())));
  quest.reset();
  // UseQuest gets the event as self but calls through the kept reference, so the refusal comes
  // from the destroyed quest behind it, not from the event.
  ASSERT_FALSE(host->script->ExecuteFunctionArg("UseQuest", "t", static_cast<VTypedObject*>(event.get())));
  EXPECT_NE(host->manager.GetLastError().find("in LuaQuest_setName (arg 1), expected 'LuaQuest *' got 'deleted native object'"),
            std::string::npos)
      << host->manager.GetLastError();
}

TEST_F(HostBindings, AttributesConvertToTheirDeclaredTypes) {
  // CampaignPart prints as 4294967295 through '%.0f'. Integer attributes truncate toward zero (2.9
  // gives 2, -2.9 gives -2). A negative value for LuaStep is refused and leaves the 7 written
  // before it. A name with no attribute, such as `mine`, keeps what the script writes to it.
  expectCases(quest.get(), {
      {"result = self.LuaStep", "0"},
      {"result = string.format('%.0f', self.CampaignPart)", "4294967295"},
      {"result = self.CustomInt3 + self.CustomDouble2", "0"},
      {"self.CustomInt1 = 2.9 result = self.CustomInt1", "2"},
      {"self.CustomInt1 = -2.9 result = self.CustomInt1", "-2"},
      {"self.CustomDouble1 = 0.1 result = self.CustomDouble1 == 0.1", "true"},
      {"self.LuaStep = 7 self.LuaStep = -1", "number must not be negative"},
      {"result = self.LuaStep", "7"},
      {"self.mine = 'kept' result = self.mine .. self.LuaStep", "kept7"},
  });
  expectCases(event.get(), {
      {"result = self.EventRoomUniqueID", "0"},
      {"self.EventPlanetUniqueID = -1", "number must not be negative"},
      {"self.EventCrewMemberUniqueID = 12.7 result = self.EventCrewMemberUniqueID", "12"},
      {"result = self:getCrewEnvironment()", std::to_string(world->mPlayer.getTaskEnvironmentKind()).c_str()},
  });
}

TEST_F(HostBindings, TextsTakeNumbersAndNilIsEmpty) {
  // `setName(5)` stores the number as the text "5", and `setDescription(nil)` stores an empty
  // text.
  onQuest("self:setName(5) self:setDescription(nil)");
  EXPECT_EQ(quest->getName(), "5");
  EXPECT_EQ(quest->getDescription(), "");
}

TEST_F(HostBindings, QuestTypesAreOnlyAdded) {
  // The result of this call is not checked. Only the types afterwards are: Fight and Smuggle are
  // recorded, and Campaign is not.
  onQuest("self:setType(Quill.Fight, 9999, Quill.Smuggle)");
  EXPECT_TRUE(quest->hasType(QuestTypes::Fight));
  EXPECT_TRUE(quest->hasType(QuestTypes::Smuggle));
  EXPECT_FALSE(quest->hasType(QuestTypes::Campaign));
  // A second call adds Campaign without clearing the Fight set earlier.
  onQuest("self:setType(Quill.Campaign)");
  EXPECT_TRUE(quest->hasType(QuestTypes::Campaign));
  EXPECT_TRUE(quest->hasType(QuestTypes::Fight));
}

TEST_F(HostBindings, MessagesRememberTheLatestPopup) {
  const PopupQueue& popups = world->mPopupQueue;
  std::string first = onQuest("result = self:showMessage('T', 'X')");
  // With no button texts given, the popup gets a single "OK" button.
  EXPECT_EQ(popups.getPopups().back().buttons, std::vector<std::string>{"OK"});
  onQuest("result = self:showMessage('T', 'X', nil, 'Later')");
  EXPECT_EQ(popups.getPopups().back().buttons, std::vector<std::string>{"OK"}) << "the list ends at the first nil";
  std::string second = onQuest("result = self:showMessageWithImage('pic.png', 'T', 'X', 'Yes', 'No')");
  EXPECT_EQ(popups.getPopups().back().picture, "pic.png");
  EXPECT_EQ(popups.getPopups().back().buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_NE(first, second);
  // showMessage returns the new popup's id as its result, and mMessagePopupId follows the latest
  // popup posted.
  EXPECT_EQ(std::to_string(quest->mMessagePopupId), second);
}

// A composed message is written from the texts its identifiers have in the shown language, with
// their markers filled, words and numbers as they are, a list one after the other; the popup keeps
// what it was made of, the values in the order of their markers. A text without words leaves a
// gap, as the script's own look-up does; what cannot be written is refused with its reason, a table
// that holds itself included.
TEST_F(HostBindings, AComposedMessageIsWrittenFromItsTextsAndKeepsWhatItWasMadeOf) {
  Quill::Scripting::ScriptGame game;
  game.world = world.get();
  // Gives texts only for AWAY and DONE, and an empty text for any other identifier. DONE's %ODD%
  // has no value in any case and its bare "100%" has no closing marker, so both must appear as
  // written.
  game.textByIdentifier = {[](void*, const char* identifier) -> const char* {
                             const std::string name = identifier;
                             if (name == "AWAY") return "a planet of %SYSTEM%";
                             if (name == "DONE") return "Delivered to %PLANET%: %REWARD% cr. %ODD% 100%";
                             return "";
                           },
                           nullptr};
  // Must be bound before the scripts run and unbound once they are done.
  Quill::Scripting::bindScriptGame(game);
  const PopupQueue& popups = world->mPopupQueue;
  const struct Case {
    const char* code;
    const char* text;  // the popup's text, or a part of the error
  } cases[] = {
      {"self:showComposedMessage('T', {id = 'DONE', values = {REWARD = 1000, PLANET = {id = 'AWAY', values = {SYSTEM = "
       "'Sol'}}}})",
       "Delivered to a planet of Sol: 1000 cr. %ODD% 100%"},
      {"self:showComposedMessage('T', {'Paid: ', 2.5, {id = 'AWAY'}})", "Paid: 2.5a planet of %SYSTEM%"},
      {"self:showComposedMessage('T', true)", "a text is neither words, a number nor a table"},
      {"self:showComposedMessage('T')", "expected 3..7 args, got 2"},
      {"self:showComposedMessage('T', {id = 5})", "a text's id is not a text identifier"},
      {"self:showComposedMessage('T', {id = 'DONE', values = {'x'}})", "a text's value is named by no marker"},
      {"self:showComposedMessage('T', {id = 'DONE', values = 'x'})", "a text's values are not a table"},
      {"self:showComposedMessage('T', {'[', {id = 'NONE'}, ']'})", "[]"},
      {"self:showComposedMessage('T', {id = 'DONE', values = {PLANET = string.rep('x', 20000)}})",
       "a text is longer than texts may be"},
      {"self:showComposedMessage('T', {{{{{'deep'}}}}})", "a text lies deeper within texts than texts may"},
      {"local t = {} t[1] = t self:showComposedMessage('T', t)", "a text lies deeper within texts than texts may"},
      {"local t = {} for i = 1, 100 do t[i] = 'x' end self:showComposedMessage('T', t)",
       "a text has more parts than texts may"},
  };
  for (const Case& c : cases) {
    const std::size_t before = popups.getPopups().size();
    const std::string error = onQuest(c.code);
    // A case that posts no popup is an error case, so its text is looked for in the error. A case
    // that posts one must match the popup's text exactly.
    if (popups.getPopups().size() == before) {
      EXPECT_NE(error.find(c.text), std::string::npos) << c.code << "\n  got: " << error;
      continue;
    }
    EXPECT_EQ(popups.getPopups().back().text, c.text) << c.code << "\n  error: " << error;
  }
  // Repeats the first case so that the last popup holds the nested composition inspected below.
  onQuest(cases[0].code);
  Quill::Scripting::unbindScriptGame(world.get());
  OrvantaPB::ScriptMessage parts;
  // The composition is stored as a serialized ScriptMessage, separate from the written text.
  ASSERT_TRUE(parts.ParseFromString(popups.getPopups().back().composition));
  EXPECT_EQ(parts.composed_title().words(), "T");
  ASSERT_EQ(parts.composed_text().values_size(), 2);
  // Values are kept in the order their markers appear in DONE's text: %PLANET% comes before
  // %REWARD%, so PLANET is index 0 even though the script wrote REWARD first.
  EXPECT_EQ(parts.composed_text().values(0).marker(), "PLANET");
  EXPECT_EQ(parts.composed_text().values(0).text().values(0).text().words(), "Sol");
  EXPECT_EQ(parts.composed_text().values(1).text().number(), 1000.0) << "kept as a number, to be written in any language";
}

// The longest call forms (self and six or seven arguments) reach the game whole.
TEST_F(HostBindings, TheLongestCallFormsArriveWhole) {
  const PopupQueue& popups = world->mPopupQueue;
  // Self plus six arguments: the title, the text and four buttons.
  onQuest("result = self:showMessage('T', 'X', 'A', 'B', 'C', 'D')");
  EXPECT_EQ(popups.getPopups().back().buttons, (std::vector<std::string>{"A", "B", "C", "D"}));
  onEvent("result = self:showMessageWithImage('pic.png', 'T', 'X', 'A', 'B', 'C', 'D')");
  EXPECT_EQ(popups.getPopups().back().picture, "pic.png");
  EXPECT_EQ(popups.getPopups().back().buttons, (std::vector<std::string>{"A", "B", "C", "D"}));
  // The same seven-argument form reached through the module function, with no self.
  onQuest("result = Quill.PostPopupWithImage('pic.png', 'T', 'X', 'A', 'B', 'C', 'D')");
  EXPECT_EQ(popups.getPopups().back().buttons, (std::vector<std::string>{"A", "B", "C", "D"}));
  // Only checks that the result holds a digit, so any planet id is accepted.
  EXPECT_NE(onQuest("result = self:requireRandomPlanet(0, 9, -1, -1, false, true)").find_first_of("0123456789"),
            std::string::npos);
  // Self plus eight arguments counts nine against at most eight, so the longest accepted form is
  // self plus seven.
  EXPECT_NE(onQuest("self:showMessageWithImage('p', 'T', 'X', 'A', 'B', 'C', 'D', 'E')").find("expected 4..8 args, got 9"),
            std::string::npos);
}

// A form wider than a call's argument array is refused when it is built, not when it is called.
TEST(HostBindingForms, AFormWiderThanACallStopsTheProgramWhenBuilt) {
  using namespace Quill::Scripting;
  const ArgRule text{ArgKind::Text, "char const *"};
  const auto thunk = [](Call&) { return 0; };
  // kMaxArguments + 1 rules against a maximum of kMaxArguments + 1. The expected "takes 9
  // arguments" means kMaxArguments is 8 here.
  EXPECT_DEATH(Form("tooWide", "tooWide", 0, kMaxArguments + 1, std::vector<ArgRule>(kMaxArguments + 1, text), thunk),
               "tooWide takes 9 arguments");
  // A single rule is given, so the count alone is enough to make the form abort.
  EXPECT_DEATH(Form("tooWide", "tooWide", 0, kMaxArguments + 1, {text}, thunk), "tooWide takes 9 arguments");
}

TEST_F(HostBindings, MoneyIsPaidForTheRightReason) {
  std::vector<std::pair<float, int>> paid;
  struct Log {
    std::vector<std::pair<float, int>>* paid;
    void add(float amount, int reason) { paid->push_back({amount, reason}); }
  } log{&paid};
  Quill::QuillBase::Callback<void (*)(float, int)> listener;
  // Binds Log::add to this local log. The connection must outlive both script calls below.
  listener.bind<&Log::add>(&log);
  listener.connect(world->mPlayer.mMoneyChangedSignal);
  onQuest("self:givePlayerMoney(-500)");
  onEvent("self:givePlayerMoney(250)");
  // The amount passes through unchanged, including the negative one. The reason depends on the
  // caller: Missions for the quest, RandomEvents for the event.
  EXPECT_EQ(paid, (std::vector<std::pair<float, int>>{{-500.0f, TransactionType::Missions}, {250.0f, TransactionType::RandomEvents}}));
}

TEST_F(HostBindings, TimersAreWrittenInPlace) {
  onQuest("self:setTimer(2.5) self:setRealTimer(30)");
  // setTimer takes a span added to the current game time, not an absolute time.
  EXPECT_DOUBLE_EQ(quest->mDeadline, world->getGameTime() + 2.5);
  EXPECT_FLOAT_EQ(quest->mRealTimer, 30.0f);
  onQuest("self:clearTimer() self:clearRealTimer()");
  // After clearing, both timers hold the fixed values this test expects.
  EXPECT_EQ(quest->mDeadline, 999999999.0);
  EXPECT_EQ(quest->mRealTimer, 999999.0f);
}

}  // namespace
