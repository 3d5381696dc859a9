// The module's game functions on a world started from a fixed seed: argument checks, the
// answers they give and what they change.

#include "ScriptWorld.h"
#include "framework/TransactionType.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"

#include "scripting/PlayerScriptPassengers.h"
#include "scripting/QuillModule.h"
#include "scripting/ScriptGame.h"
#include "support/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using namespace Quill::Scripting;
using OrvantaTest::ScriptHost;

// Text lookup for the bound game: "GREETING" gives "Hello" and every other identifier gives an
// empty string, which the RewardsAndTexts test uses for its nil and unknown cases.
const char* TextOf(const char* identifier) { return std::string(identifier) == "GREETING" ? "Hello" : ""; }

// Each test gets a fresh world started from a fixed seed, a ScriptGame bound to it, the Lua
// callback helper and a script host; `run` executes one chunk and reports either `result` or the
// error.
struct GameFunctions : ::testing::Test {
  std::unique_ptr<GameWorld> world;
  std::unique_ptr<ScriptHost> host;
  // Declared after `world` because it is built on `world->mPlayer`; members are destroyed in
  // reverse order, so the passengers go before the world they point into.
  std::unique_ptr<PlayerScriptPassengers> passengers;

  void SetUp() override {
    world = OrvantaTest::StartedScriptWorld();
    ScriptGame game;
    game.world = world.get();
    passengers = std::make_unique<PlayerScriptPassengers>(world->mPlayer);
    game.passengers = passengers.get();
    // The delegate carries a null context; the captureless lambda ignores it and forwards the
    // identifier to TextOf.
    game.textByIdentifier = Quill::QuillBase::Delegate<const char* (*)(const char*)>(
        [](void*, const char* id) { return TextOf(id); }, nullptr);
    // The game is bound before the callback helper and the host exist; TearDown undoes these three
    // steps in reverse order.
    bindScriptGame(game);
    QuillLUACallbackHelper::Create();
    host = std::make_unique<ScriptHost>();
  }
  void TearDown() override {
    host.reset();
    QuillLUACallbackHelper::Destroy();
    unbindScriptGame(world.get());
  }
  // Runs the chunk; the text of `result`, or the error it raised.
  std::string run(const std::string& code) {
    // An empty error means the chunk ran, so the global `result` is read back as text; otherwise
    // the error text itself is returned, which lets one Case hold either kind of answer.
    std::string error = host->errorOf(code);
    return error.empty() ? host->global("result") : error;
  }
  struct Case {
    const char* code;
    const char* expected;  // the result's text, or a part of the error
  };
  // Each check is a substring match, so an expected "9" would also accept "19"; where an exact
  // answer matters, the tests compare `run` with EXPECT_EQ instead.
  void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string got = run(c.code);
      EXPECT_NE(got.find(c.expected), std::string::npos) << c.code << "\n  got: " << got;
    }
  }
  Player& player() { return world->mPlayer; }
};

// Every bad call is made first, and the checks afterwards show that none of them changed money,
// hull or cargo. A numeric string such as '12' passes as an int, and 0.5 is accepted as a quest
// count and yields nil.
TEST_F(GameFunctions, ArgumentsAreCheckedBeforeTheGameIsTouched) {
  float money = player().getMoney();
  const float hull = world->mPlayerShip.getHull();
  expectCases({
      {"result = Quill.GetPlayerCreditAmount(1)", "Error (t.lua:1) in GetPlayerCreditAmount expected 0..0 args, got 1"},
      {"result = Quill.HasPlayerFreeCargoSpace({})",
       "Error (t.lua:1) in HasPlayerFreeCargoSpace (arg 1), expected 'int' got 'table'"},
      {"result = Quill.HasPlayerFreeCargoSpace('12')", "true"},
      {"result = Quill.AddCargoToPlayer(1, 0/0)", "in AddCargoToPlayer (arg 2), expected 'int' got 'nan'"},
      {"result = Quill.AddCargoToPlayer(1, 1e12)", "(arg 2), expected 'int' got 'number out of range'"},
      {"result = Quill.DecreaseCrewMemberMoral(1, true)", "(arg 2), expected 'float' got 'boolean'"},
      {"result = Quill.PostPopup('t')", "in PostPopup expected 2..6 args, got 1"},
      {"result = Quill.PostPopupWithImage('p', 't', 'x', 'a', 'b', 'c', 'd', 'e')", "expected 3..7 args, got 8"},
      {"result = Quill.PostNotification({})", "(arg 1), expected 'char const *' got 'table'"},
      {"result = Quill.AddQuestToQuestlog('quests/x', -1)", "number must not be negative"},
      {"result = Quill.AddQuestToQuestlog('quests/x', 0.5)", "nil"},
      // A float the game keeps (and saves) is a number a float holds, as an int is one an int holds.
      {"result = Quill.DamageShipHullPercentage(0/0)", "in DamageShipHullPercentage (arg 1), expected 'float' got 'nan'"},
      {"result = Quill.DamageShipHullPercentage(1e300)", "(arg 1), expected 'float' got 'number out of range'"},
      {"result = Quill.DamageShipHullPercentage(-1/0)", "(arg 1), expected 'float' got 'inf'"},
  });
  EXPECT_EQ(player().getMoney(), money);
  EXPECT_EQ(world->mPlayerShip.getHull(), hull);
  EXPECT_TRUE(player().getCargo().empty());
  // `rfind(..., 0) == 0` holds only when the text begins with the message, so no "Error (t.lua:1)"
  // position may precede it.
  EXPECT_EQ(run("result = Quill.AddQuestToQuestlog('quests/x', -1)").rfind("number must not be negative\n", 0), 0u)
      << "the bare message, without a position";
}

TEST_F(GameFunctions, WithoutARunningGameEveryFunctionFails) {
  // With the game unbound, each Quill function reports that no game is running instead of touching
  // the world.
  unbindScriptGame(world.get());
  EXPECT_NE(run("result = Quill.GetPlayerCreditAmount()").find("in GetPlayerCreditAmount, no game is running"),
            std::string::npos);
  EXPECT_NE(run("result = Quill.UnlockReward(0)").find("no game is running"), std::string::npos);
  // The failed UnlockReward left the world's unlock flag untouched.
  EXPECT_FALSE(world->mPirateShipUnlocked);
}

TEST_F(GameFunctions, CargoJoinsAndLeavesTheHoldWithoutMoney) {
  float money = player().getMoney();
  std::int32_t free = player().getFreeCargoSpace();
  ASSERT_GT(free, 10);
  // Traced: 7 plus 2 gives 9 of good 3; removing 10 fails and leaves 9; removing 4 leaves 5.
  expectCases({
      {"result = Quill.GetPlayerFreeCargoSpace()", std::to_string(free).c_str()},
      {"result = Quill.AddCargoToPlayer(3, 7)", "true"},
      {"result = Quill.AddCargoToPlayer(3, 2) and Quill.GetPlayerCargoAmount(3)", "9"},
      {"result = Quill.GetPlayerCargoAmount(4)", "0"},
      {"result = Quill.RemoveCargoFromPlayer(3, 10)", "false"},
      {"result = Quill.GetPlayerCargoAmount(3)", "9"},
      {"result = Quill.RemoveCargoFromPlayer(3, 4) and Quill.GetPlayerCargoAmount(3)", "5"},
      {"result = Quill.HasPlayerFreeCargoSpace(0)", "true"},
  });
  // One unit more than the free space is refused; exactly the free space fills the hold, after
  // which 1 more unit no longer fits.
  EXPECT_EQ(run("result = Quill.AddCargoToPlayer(5, Quill.GetPlayerFreeCargoSpace() + 1)"), "false");
  EXPECT_EQ(run("result = Quill.AddCargoToPlayer(5, Quill.GetPlayerFreeCargoSpace())"), "true");
  EXPECT_EQ(run("result = Quill.HasPlayerFreeCargoSpace(1)"), "false");
  EXPECT_EQ(run("result = Quill.HasPlayerFreeCargoSpace(0)"), "true") << "0 >= 0 with a full hold";
  // Cargo was added and removed without any trade, so the money is unchanged.
  EXPECT_EQ(player().getMoney(), money);
}

TEST_F(GameFunctions, MoneyIsComparedAndTruncated) {
  // Adds whatever sets the fractional part to .75; for example, 1000.2 gains 0.55 and becomes
  // 1000.75, so the whole credits are 1000, Has(1000) is true and Has(1001) is false.
  player().addMoney(0.75f - (player().getMoney() - static_cast<float>(static_cast<int>(player().getMoney()))),
                    TransactionType::Trade);
  auto whole = static_cast<int>(player().getMoney());
  expectCases({
      {"result = Quill.GetPlayerCreditAmount()", std::to_string(whole).c_str()},
      {("result = Quill.HasPlayerCreditAmount(" + std::to_string(whole) + ")").c_str(), "true"},
      {("result = Quill.HasPlayerCreditAmount(" + std::to_string(whole + 1) + ")").c_str(), "false"},
  });
}

TEST_F(GameFunctions, PassengerCallsReachThePlayersPassengersAndSeatsAreCounted) {
  const std::int32_t seats = world->mPlayerShip.getPassengerSeats();
  ASSERT_GE(seats, 3) << "the passenger cabin";
  // After three passengers board, seats−3 remain, so asking for or adding seats−2 must fail.
  const std::string free = std::to_string(seats - 3);
  const std::string toilet = std::to_string(TempNeeds::NeedForToilet);
  expectCases({
      {"result = Quill.AddPassengers(12, 3)", "true"},
      {"result = Quill.GetAmountOfPassengerOnBoard()", "3"},
      {"result = Quill.HasAmmountOfPassengersOnBoard(3)", "true"},
      {"result = Quill.GetAmountOfFreePassengerSeats()", free.c_str()},
      {("result = Quill.HasAmountOfFreePassengerSeats(" + std::to_string(seats - 2) + ")").c_str(), "false"},
      {("result = Quill.AddPassengers(13, " + std::to_string(seats - 2) + ")").c_str(), "false"},
      {"result = Quill.RandomizePassengerNeeds(12, 0.5, 0.2, 0)", "true"},
      {("result = Quill.IncreasePassengerNeed(12, " + toilet + ", 0.1, 0.3, 2)").c_str(), "true"},
      {("result = Quill.IncreasePassengerNeed(13, " + toilet + ", 0.1, 0.3, 2)").c_str(), "false"},  // nobody of that quest
      {"result = Quill.IncreasePassengerNeed(12, 4, 0.1, 0.3, 2)", "false"},  // not a passenger's need
      {"result = Quill.SetPassengerMoodThreshold(5, 0.3)", "false"},
  });
  // 12.9 names quest 12; a fixed amount lowers every passenger's mood by it.
  const float mood = player().getPassengerMoodValue(12);
  EXPECT_EQ(run("result = Quill.DecreasePassengerMood(12.9, 0.25, 0.25, 0)"), "true");
  EXPECT_FLOAT_EQ(player().getPassengerMoodValue(12), mood - 0.25f);
  EXPECT_FLOAT_EQ(std::stof(run("result = Quill.GetPassengerMoodValue(12)")), mood - 0.25f);
  EXPECT_EQ(run("result = Quill.RemovePassengers(12, 0)"), "true") << "0: all of the quest";
  EXPECT_EQ(run("result = Quill.GetAmountOfPassengerOnBoard()"), "0");
  // Quest 12 has no passengers left to remove, so the call gives false.
  EXPECT_EQ(run("result = Quill.RemovePassengers(12, 0)"), "false");
}

TEST_F(GameFunctions, PopupsEndTheirButtonsAtTheFirstMissingOne) {
  const PopupQueue& queue = world->mPopupQueue;
  std::size_t before = queue.getPopups().size();
  // PostPopup returns the new popup's id, which is compared with the queued popup's id below.
  std::string first = run("result = Quill.PostPopup('Title', 'Text')");
  // The buttons stop at the first nil, so "Never" is dropped and only "Yes" remains.
  run("result = Quill.PostPopup('T', 'X', 'Yes', nil, 'Never')");
  run("result = Quill.PostPopupWithImage('crate.png', 'T', 'X', 'A', 'B')");
  run("result = Quill.PostPopup(nil, nil)");
  ASSERT_EQ(queue.getPopups().size(), before + 4);
  // The popups queued after `before` are the four posted here, in the order they were posted.
  auto popup = std::next(queue.getPopups().begin(), static_cast<long>(before));
  EXPECT_EQ(std::to_string(popup->id), first);
  // A popup posted without buttons gets a single "OK".
  EXPECT_EQ(popup->buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(popup->picture, "");
  ++popup;
  EXPECT_EQ(popup->buttons, std::vector<std::string>{"Yes"});
  ++popup;
  EXPECT_EQ(popup->picture, "crate.png");
  EXPECT_EQ(popup->buttons, (std::vector<std::string>{"A", "B"}));
  ++popup;
  EXPECT_EQ(popup->title, "") << "a nil text counts as empty";
}

TEST_F(GameFunctions, NotificationsComeFirstAndCountUp) {
  const auto& notes = world->mPopupQueue.getNotifications();
  std::size_t before = notes.size();
  // Notification ids count up, so the second id is greater than the first.
  EXPECT_EQ(run("local a = Quill.PostNotification('one') result = Quill.PostNotification('two') > a"), "true");
  run("result = Quill.PostPopupAndNotification('T', 'told', 'Go')");
  run("result = Quill.PostPopupAndNotificationWithImage('p.png', 'T', 'shown')");
  ASSERT_EQ(notes.size(), before + 4);
  // The two notifications from this test come first, so the one posted alongside a popup sits at
  // index before+2, with kind 1.
  EXPECT_EQ(notes[before + 2].text, "told");
  EXPECT_EQ(notes[before + 2].kind, 1);
  EXPECT_EQ(notes[before + 3].text, "shown");
  EXPECT_EQ(world->mPopupQueue.getPopups().back().picture, "p.png");
}

TEST_F(GameFunctions, ADockedShipCannotBeAttacked) {
  // The ship starts in orbit; the fight checks depend on that state.
  ASSERT_EQ(world->mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::Orbit);
  struct Counter {
    int n = 0;
    void hit() { ++n; }
  } requests;
  Quill::QuillBase::Callback<void (*)()> listener;
  // The counter is bound to the pirate spawn signal, so `requests.n` counts how often a fight was
  // requested.
  listener.bind<&Counter::hit>(&requests);
  listener.connect(player().mPirateSpawnSignal);
  expectCases({
      {"result = Quill.TriggerSpaceFight()", "false"},
      {"result = Quill.SpaceFightIsPossible()", "false"},
  });
  // In orbit the fight was refused and no request reached the signal.
  EXPECT_EQ(requests.n, 0);
  world->mPlayerShip.setMovementState(Quill::FarlaneBase::PlayerShip::MovementState::Drift);
  expectCases({
      {"result = Quill.SpaceFightIsPossible()", "true"},
      {"result = Quill.TriggerSpaceFight()", "true"},
  });
  // Once drifting, one TriggerSpaceFight produced exactly one request.
  EXPECT_EQ(requests.n, 1);
}

TEST_F(GameFunctions, OrbitedPlanetTraitsAndRingResearch) {
  PlanetaryObject* planet = world->mPlayerShip.getOrbitedPlanet();
  ASSERT_NE(planet, nullptr);
  ASSERT_GT(planet->getTraitCount(), 0u);
  // The orbited planet's first trait must be reported; the unknown trait 9999 and ring 7 in a
  // fresh world must not.
  std::int32_t trait = planet->getTrait(0)->traitIndex;
  EXPECT_EQ(run("result = Quill.HasCurrentOrbitingPlanetTrait(" + std::to_string(trait) + ")"), "true");
  EXPECT_EQ(run("result = Quill.HasCurrentOrbitingPlanetTrait(9999)"), "false");
  EXPECT_EQ(run("result = Quill.HasRingResearched(7)"), "false");
}

TEST_F(GameFunctions, HullAndRooms) {
  SpaceShip& ship = world->mPlayerShip;
  // The hull is first halved from its maximum, so both repairing and damaging have room to act.
  ship.changeHull(-ship.getMaxHull() / 2);
  float hull = ship.getHull();
  run("Quill.DamageShipHullPercentage(0.5)");
  // The percentage is taken from the current hull: 0.5 leaves half of `hull`.
  EXPECT_FLOAT_EQ(ship.getHull(), hull / 2);
  run("Quill.DamageShipHull(-10)");
  EXPECT_FLOAT_EQ(ship.getHull(), hull / 2 + 10);
  // Negative damage repairs, and a huge repair stops at the maximum hull.
  run("Quill.DamageShipHull(-1e6)");
  EXPECT_FLOAT_EQ(ship.getHull(), ship.getMaxHull());

  const auto& rooms = ship.interior().rooms();
  ASSERT_FALSE(rooms.empty());
  const Room& room = *rooms.front();
  std::string id = std::to_string(room.mUniqueId);
  // An unknown room id gives false; type 27 touches no rooms and returns 0.
  expectCases({
      {("result = Quill.IncreaseRoomDamage(" + id + ", 0.5)").c_str(), "true"},
      {("result = Quill.IncreaseRoomDamagePercentage(" + id + ", 0.5)").c_str(), "true"},
      {("result = Quill.IncreaseRoomDirt(" + id + ", 0.25)").c_str(), "true"},
      {"result = Quill.IncreaseRoomDamage(987654, 0.5)", "false"},
      {"result = Quill.IncreaseRoomTypeDamage(27, 0.1, 1)", "0"},
      {"result = Quill.IncreaseRoomTypeDirtPercentage(27, 0.1, 1)", "0"},
  });
  // Damage 0.5 followed by 0.5 as a percentage brings the room to 0.75.
  EXPECT_FLOAT_EQ(room.damage(), 0.75f);
  EXPECT_FLOAT_EQ(room.dirt(), 0.25f);
  // The first room's own type returns 1 instead of the 0 that type 27 returned.
  EXPECT_EQ(run("result = Quill.IncreaseRoomTypeDirt(" + std::to_string(room.mKind) + ", 0.1, 1)"), "1");
}

TEST_F(GameFunctions, CrewQueriesWithoutSuchCrewMember) {
  // Crew id 4242 does not exist, so the queries give nil or −1 and the actions give false.
  // AddUniqueCrewMember with 4 or −1 gives 0.
  expectCases({
      {"result = Quill.GetCrewMemberName(4242)", "nil"},
      {"result = Quill.GetCrewMemberLevel(4242)", "-1"},
      {"result = Quill.GetGenderByUniqueID(4242)", "-1"},
      {"result = Quill.DecreaseCrewMemberMoral(4242, 0.1)", "false"},
      {"result = Quill.MakeCrewMemberSick(4242, 1)", "false"},
      {"result = Quill.HealCrewMember(4242)", "false"},
      {"result = Quill.FireCrewMember(4242)", "false"},
      {"result = Quill.IncreaseCrewMemberNeed(4242, 10, 0.1)", "false"},
      {"result = Quill.GetNumberOfFreeCrewMemberSlots() + Quill.GetNumberOfCrewMembers()", "8"},
      {"result = Quill.AddUniqueCrewMember(4)", "0"},
      {"result = Quill.AddUniqueCrewMember(-1)", "0"},
  });
  // Neither AddUniqueCrewMember call added a crew member.
  EXPECT_EQ(player().getNumberOfCrewMembers(), 0);
}

// A function that finds nothing gives one value, nil, not none: a script passes the result on as
// an argument (`tostring(f(x))` would stop with "value expected" on none).
TEST_F(GameFunctions, NothingFoundIsOneNilValue) {
  for (const char* call : {
           "Quill.GetCrewMemberName(4242)",
           "Quill.AddQuestToQuestlog('no/such/script', 1)",
           "Quill.AddQuestToQuestlog(nil, 1)",
           "Quill.LuaQuest_Cast(nil)",
           "Quill.LuaRandomEvent_Cast(nil)",
       }) {
    SCOPED_TRACE(call);
    // `select('#', ...)` counts the values returned; 1 means a nil was pushed and the result did
    // not come back empty.
    EXPECT_EQ(run(std::string("result = select('#', ") + call + ")"), "1");
    EXPECT_EQ(run(std::string("result = tostring(") + call + ")"), "nil");
  }
}

TEST_F(GameFunctions, RewardsAndTexts) {
  // An unknown or nil identifier yields an empty string instead of nil, so concatenating the
  // result does not raise an error.
  expectCases({
      {"result = Quill.GetLocalizedString('GREETING')", "Hello"},
      {"result = '[' .. Quill.GetLocalizedString(nil) .. ']'", "[]"},
      {"result = '[' .. Quill.GetLocalizedString('NO_SUCH_TEXT') .. ']'", "[]"},
  });
  // Reward id 7 does not unlock the pirate ship; only the named constant UnlockPirateShipI does.
  run("Quill.UnlockReward(7)");
  EXPECT_FALSE(world->mPirateShipUnlocked);
  run("Quill.UnlockReward(Quill.UnlockPirateShipI)");
  EXPECT_TRUE(world->mPirateShipUnlocked);
}

}  // namespace
