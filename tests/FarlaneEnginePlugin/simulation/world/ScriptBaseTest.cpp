// What every script-driven quest and event owns: reservations, timers, texts, types, and how the
// world saves and rebuilds them. The scripts here are C++ (ScriptlessScripts.h).

#include "ScriptlessScripts.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"
#include "support/LogCapture.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;

// Members initialize in declaration order, so `loaders` binds the scriptless loaders and resets
// the rules before ScriptWorld() builds the world and fills its boards. The hold and cabin are
// then added to that world's ship.
struct ScriptBaseTest : ::testing::Test {
  ScriptlessLoaders loaders;
  std::unique_ptr<GameWorld> world = ScriptWorld();
  Player& player = world->mPlayer;
  Room* hold = AddRoom(*world, TempRooms::Cargo);
  Room* cabin = AddRoom(*world, TempRooms::PassengerCabin);
  // AddRoom gives null when no cell takes the room, so a ship without space stops each test here,
  // before any quest reserves cargo or seats.
  void SetUp() override { ASSERT_TRUE(hold && cabin); }

  // An accepted quest of the player, as the board screen leaves it.
  ScriptlessQuest& accepted(std::uint32_t seed = 77) {
    // The quest is built from the fourth regular entry with the given seed. initScriptBaseValues
    // runs before addQuest, so the name from the seed is in place when the player takes ownership;
    // `made` then refers to the object in the player's list.
    const QuestScriptEntry& entry = world->mQuestScripts.regular()[3];
    LuaBaseContext context;
    context.world = world.get();
    std::unique_ptr<Quest> quest = entry.create(seed, context);
    auto& made = static_cast<ScriptlessQuest&>(*quest);
    made.initScriptBaseValues();
    player.addQuest(std::move(quest));
    made.connectSignals();
    return made;
  }
};

TEST_F(ScriptBaseTest, CargoIsBlockedOnceAndOnlyWhenItFits) {
  ScriptlessQuest& quest = accepted();
  int signals = 0;
  // The callback pairs a plain function with a user pointer; each cargo-change signal increments
  // `signals`, so the test can count them.
  Quill::QuillBase::Callback<void (*)(const Player::CargoList*)> listener(
      {[](void* count, const Player::CargoList*) { ++*static_cast<int*>(count); }, &signals});
  listener.connect(player.mCargoChangedSignal);
  EXPECT_FALSE(quest.blockRequiredCargo()) << "nothing required";
  EXPECT_EQ(signals, 0);
  const std::int32_t free = player.getFreeCargoSpace();
  ASSERT_GT(free, 0);
  // Asking one unit more than is free must be refused and must leave the hold untouched.
  quest.requireFreeCargoSpace(free + 1);
  EXPECT_FALSE(quest.blockRequiredCargo());
  quest.requireFreeCargoSpace(free);
  EXPECT_TRUE(quest.blockRequiredCargo());
  // The second call is refused because the quest already holds its block; the counts below show
  // the first call changed the hold once.
  EXPECT_FALSE(quest.blockRequiredCargo()) << "blocked once";
  EXPECT_EQ(player.getFreeCargoSpace(), 0);
  EXPECT_EQ(quest.mBlockedCargo, free);
  EXPECT_EQ(signals, 1);
  // cleanUp returns the whole block, so free space goes back to exactly the amount read before.
  quest.cleanUp();
  EXPECT_EQ(player.getFreeCargoSpace(), free);
  EXPECT_EQ(player.getBlockedCargoSpace(), 0);
}

TEST_F(ScriptBaseTest, PassengersBoardOnlyWhenTheCountsFitAndLeaveWithTheQuest) {
  ScriptlessQuest& quest = accepted();
  const std::int32_t seats = world->mPlayerShip.getPassengerSeats();
  ASSERT_GE(seats, 3);
  quest.requireFreePassengerSeats(3);
  EXPECT_FALSE(quest.addRequiredPassengers3(2, 2, 0, 0)) << "2 + 2 is not the 3 required";
  EXPECT_EQ(player.getNumberOfPassengers(), 0);
  // Counts of 2 and 1 add up to exactly the 3 seats required, so all three passengers board
  // together and the quest counts them.
  EXPECT_TRUE(quest.addRequiredPassengers3(2, 1, 0, 0));
  EXPECT_EQ(player.getNumberOfPassengers(), 3);
  EXPECT_EQ(quest.getPassengerCount(), 3);
  quest.requireFreePassengerSeats(seats);
  EXPECT_FALSE(quest.addRequiredPassengers2(0, 0, 0)) << "three seats are taken";
  quest.cleanUp();
  EXPECT_EQ(player.getNumberOfPassengers(), 0);
  // cleanUp has already taken the passengers off, so nothing is left to remove and the call
  // reports false.
  EXPECT_FALSE(quest.removeAddedPassengers());
}

TEST_F(ScriptBaseTest, QuestGoodsCarryTheirCustomsValuesAndNothingForNoAmount) {
  ScriptlessQuest& quest = accepted();
  // An amount of zero or a negative amount adds no entry.
  quest.blockIllegalCargo3("relics", 0, 10, 20, 30);
  quest.blockIllegalCargo3("relics", -2, 10, 20, 30);
  EXPECT_TRUE(player.mQuestGoods.empty());
  // The one-argument form takes only a name and an amount and fills the customs values itself.
  quest.blockIllegalCargo1("gum", 2);
  // The expectations show the argument order: fine 40, ban days 7, then unit value 90.
  quest.blockIllegalCargo3("relics", 3, 40, 7, 90);
  ASSERT_EQ(player.mQuestGoods.size(), 2u);
  EXPECT_EQ(player.mQuestGoods[0].unitValue, 1250.0f);
  EXPECT_EQ(player.mQuestGoods[0].banDays, 15.0f);
  EXPECT_EQ(player.mQuestGoods[1].unitValue, 90.0f);
  EXPECT_EQ(player.mQuestGoods[1].fine, 40.0f);
  EXPECT_EQ(player.mQuestGoods[1].banDays, 7.0f);
  // Each entry records the owning script's unique id.
  EXPECT_EQ(player.mQuestGoods[1].ownerScriptId, static_cast<std::uint32_t>(quest.getUniqueLuaScriptID()));
  quest.freeIllegalCargo();
  EXPECT_TRUE(player.mQuestGoods.empty());
}

TEST_F(ScriptBaseTest, TheDeadlineCountsDownInTenthsAndFiresOnceAtItsTime) {
  ScriptlessQuest& quest = accepted();
  struct Case {
    double days;
    float remaining;
  };
  // Remaining days are rounded to tenths. For example, 1.24 becomes 1.2, 1.25 becomes 1.3, 2.46
  // becomes 2.5, and 0.04 becomes 0.
  for (const Case& c : std::vector<Case>{{1.24, 1.2f}, {1.25, 1.3f}, {2.46, 2.5f}, {0.04, 0.0f}}) {
    quest.setDeadline(c.days, 10.0);
    EXPECT_FLOAT_EQ(quest.getRemainingTimeToEvent(), c.remaining) << c.days;
  }
  // The earlier calls (such as InitScriptBaseValues from accepted()) are cleared, so only the
  // clock ticks below are counted.
  quest.calls.clear();
  quest.setDeadline(1.0, 10.0);
  world->mClock.mTenMinutesSignal.emit(10.5);
  EXPECT_FLOAT_EQ(quest.getRemainingTimeToEvent(), 0.5f);
  world->mClock.mTenMinutesSignal.emit(11.0);
  world->mClock.mTenMinutesSignal.emit(11.5);
  // The tick at 10.5 only reports the change in remaining time. The two later ticks add a single
  // TimedEvent, and the deadline is cleared after it fires.
  EXPECT_EQ(quest.calls, (std::vector<std::string>{"TimedEventRemainingChanged", "TimedEvent"}));
  EXPECT_EQ(quest.mDeadline, LuaBase::NoDeadline);
}

TEST_F(ScriptBaseTest, TheRealTimerFiresOnceWhenTheFramesReachIt) {
  ScriptlessQuest& quest = accepted();
  quest.calls.clear();
  quest.setRealTimer(0.5f);
  // Ten frames of 0.125 add up to 1.25, well past 0.5, but only one RealTimedEvent is recorded.
  // The timer is reset once it has fired.
  for (int frame = 0; frame < 10; ++frame) world->mClock.mLateRealTimeSignal.emit(0.125f);
  EXPECT_EQ(quest.calls, std::vector<std::string>{"RealTimedEvent"});
  EXPECT_EQ(quest.mRealTimer, LuaBase::NoRealTimer);
}

TEST_F(ScriptBaseTest, CleanUpEmptiesTheConditionalEvent) {
  ScriptlessQuest& quest = accepted();
  quest.mGoodConditions.push_back({1, 2});
  quest.mPlanetConditions.push_back(0);
  quest.mRequiredFreeCargo = 4;
  quest.mConditionMask = 0x3;
  quest.mConditionalEventActive = true;
  // setTimer sets a deadline, and the last check shows that cleanUp clears it along with the
  // conditions.
  quest.setTimer(3.0);
  quest.cleanUp();
  // Once the mask is back to AllConditions, the conditional event counts as fulfilled.
  EXPECT_EQ(quest.mConditionMask, LuaBase::AllConditions);
  EXPECT_TRUE(quest.areAllConditionsFullfilled());
  EXPECT_FALSE(quest.mConditionalEventActive);
  EXPECT_TRUE(quest.mGoodConditions.empty());
  EXPECT_TRUE(quest.mPlanetConditions.empty());
  EXPECT_EQ(quest.mRequiredFreeCargo, 0);
  EXPECT_EQ(quest.mDeadline, LuaBase::NoDeadline);
}

TEST_F(ScriptBaseTest, PlanetNamesFallBackToTheOrbitedPlanetAndThenToAnErrorText) {
  ScriptlessQuest& quest = accepted();
  PlanetaryObject* start = world->mActiveSolarSystem.getPlanet(2);
  PlanetaryObject* orbited = world->mPlayerShip.getOrbitedPlanet();
  ASSERT_TRUE(start && orbited && start != orbited);
  quest.mContext.startPlanet = 2;
  EXPECT_EQ(quest.getStartingPlanetName(), start->getName());
  // While the quest is suspended, the name comes from the planet the ship orbits rather than from
  // startPlanet.
  quest.mContext.suspended = true;
  EXPECT_EQ(quest.getStartingPlanetName(), orbited->getName());
  // With no world there is no planet to look up, so both names fall back to fixed error texts.
  quest.mContext.world = nullptr;
  EXPECT_EQ(quest.getStartingPlanetName(), "ERR:NoStartingPlanet");
  EXPECT_EQ(quest.getTargetPlanetName(), "ERR:NoTargetPlanet");
}

TEST_F(ScriptBaseTest, TypesDecideTheIconAndOnlyQuestTypesAreTaken) {
  struct Case {
    std::int32_t first, second, third;
    bool taken;
    std::int32_t icon;
  };
  constexpr std::int32_t none = QuestTypes::InvalidQuestType;
  // Each case gives a fresh quest three types. No type at all, or a value that is not a quest type
  // (6 or -1 here) in any slot, is refused and leaves NoIcon. Every mix that includes Campaign
  // shows icon 0.
  const std::vector<Case> cases = {
      {QuestTypes::Campaign, none, none, true, 0},
      {QuestTypes::CargoTransport, QuestTypes::Smuggle, none, true, 4},
      {QuestTypes::Fight, none, QuestTypes::PassengerTransport, true, 2},
      {QuestTypes::PassengerTransport, QuestTypes::Epic, QuestTypes::Campaign, true, 0},
      {none, none, none, false, Quest::NoIcon},
      {6, none, none, false, Quest::NoIcon},
      {QuestTypes::Fight, -1, none, false, Quest::NoIcon},
  };
  for (const Case& c : cases) {
    ScriptlessQuest quest;
    EXPECT_EQ(quest.setType(c.first, c.second, c.third), c.taken) << c.first << "," << c.second << "," << c.third;
    EXPECT_EQ(quest.getIconId(), c.icon);
  }
}

TEST_F(ScriptBaseTest, TextsOfAnOfferChangeSilentlyThoseOfAnAcceptedQuestAreAnnounced) {
  int announced = 0;
  Quill::QuillBase::Callback<void (*)(const Player::QuestList*)> listener(
      {[](void* count, const Player::QuestList*) { ++*static_cast<int*>(count); }, &announced});
  listener.connect(player.mQuestsChangedSignal);
  // This is an offer on planet 1's board that has not been accepted; changing its texts must not
  // raise the player's quest signal.
  Quest* offer = world->getPlanetaryObjects()[1]->getBulletinBoard().getOffer(0);
  ASSERT_NE(offer, nullptr);
  offer->setDescription("new");
  offer->setInterstellarDescription("away");
  EXPECT_EQ(announced, 0);
  ScriptlessQuest& quest = accepted();
  // The count restarts after accepting, so only the description change below is measured.
  announced = 0;
  quest.setDescription("new");
  EXPECT_EQ(announced, 1);
}

// Text 3679 comes from the text database: whatever it holds is filled, never run as a format.
TEST_F(ScriptBaseTest, TheAwayTextIsFilledSafelyAndCut) {
  // It is static so that the capture-less lambda, which must convert to a plain function pointer,
  // can read it.
  static std::string format;
  // The global lookup is saved here and restored at the end, so later tests see the original
  // texts.
  const TextLookup previous = GameWorld::LocalizedText;
  GameWorld::LocalizedText = {[](void*, std::int32_t id) { return id == Quest::AwayText ? format.c_str() : "left"; },
                              nullptr};
  ScriptlessQuest& quest = accepted();
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string name = world->getSolarSystemName(0, 0, 0)->name;
  // The placeholders take the system name and then the coordinates, in order, whatever letter
  // follows the percent sign. %n and %x are left as literal text. Text longer than the limit is
  // cut to 254 characters.
  const std::vector<Case> cases = {
      {"%s (%i, %i)", name + " (0, 0)"},
      {"%n%n %x %s%s", "%n%n %x " + name + "0"},
      {std::string(300, 'e'), std::string(254, 'e')},
  };
  for (const Case& c : cases) {
    format = c.text;
    quest.mRemainingTimeToEvent = 0.0f;
    quest.updateInterstellarDescription();
    EXPECT_EQ(quest.getInterstellarDescription(), c.expected);
  }
  format = "%s";
  // Once time remains, the filled text is followed by a tagged part that carries the "left" lookup
  // and the remaining 2.5.
  quest.mRemainingTimeToEvent = 2.5f;
  quest.updateInterstellarDescription();
  EXPECT_EQ(quest.getInterstellarDescription(), name + "<MD>4|left| 2.5 | 131");
  // A description set explicitly is kept, and updateInterstellarDescription no longer overwrites
  // it.
  quest.setInterstellarDescription("mine");
  quest.updateInterstellarDescription();
  EXPECT_EQ(quest.getInterstellarDescription(), "mine");
  GameWorld::LocalizedText = previous;
}

TEST_F(ScriptBaseTest, ASavedQuestKeepsItsValuesAndItsDeadline) {
  ScriptlessQuest& quest = accepted(4242);
  quest.mCustomInt2 = -7;
  quest.mCustomDouble3 = 2.25;
  quest.mLuaStep = 5;
  quest.mContext.affectedRooms = {3, 9};
  // This message is saved before any deadline exists, so it holds NoDeadline and the unset start
  // planet.
  OrvantaPB::Quest none;
  quest.save(none);
  EXPECT_EQ(none.deadline(), LuaBase::NoDeadline);
  EXPECT_EQ(none.start_planet(), 4294967295u);
  quest.setDeadline(2.46, world->getGameTime());
  OrvantaPB::Quest message;
  quest.save(message);

  ScriptlessQuest loaded;
  loaded.mContext.world = world.get();
  // 9.0 is a marker that shows whether load touches the remaining time.
  loaded.mRemainingTimeToEvent = 9.0f;
  loaded.load(none);
  EXPECT_EQ(loaded.mRemainingTimeToEvent, 9.0f) << "no deadline: untouched";
  // Both messages are loaded into the same object. affectedRooms still holds {3, 9}, so loading
  // replaces the list instead of appending to it.
  loaded.load(message);
  // The deadline set 2.46 days ahead comes back as 2.5 remaining, rounded to tenths as before.
  EXPECT_FLOAT_EQ(loaded.getRemainingTimeToEvent(), 2.5f);
  EXPECT_EQ(loaded.mCustomInt2, -7);
  EXPECT_EQ(loaded.mCustomDouble3, 2.25);
  EXPECT_EQ(loaded.mLuaStep, 5u);
  EXPECT_EQ(loaded.mState, Quest::State::Accepted);
  EXPECT_EQ(loaded.mContext.affectedRooms, (std::vector<std::int32_t>{3, 9})) << "loaded twice, listed once";
  EXPECT_EQ(loaded.getUniqueLuaScriptID(), quest.getUniqueLuaScriptID());
}

TEST_F(ScriptBaseTest, ARandomEventFromAnOlderWriterKeepsNoRealTimer) {
  ScriptlessEvent event;
  event.mContext.world = world.get();
  event.mEventType = RandomEventTypes::LeftOrbit;
  event.mEventIndex = 2;
  OrvantaPB::RandomEvent message;
  event.save(message);
  // Clearing the field produces a message without a real timer. Loading it keeps NoRealTimer and
  // runs InitScriptBaseValues before ReloadScript.
  message.clear_real_timer();
  ScriptlessEvent loaded;
  loaded.load(message);
  EXPECT_EQ(loaded.mRealTimer, LuaBase::NoRealTimer);
  EXPECT_EQ(loaded.calls, (std::vector<std::string>{"InitScriptBaseValues", "ReloadScript"}));
}

// The world saves offered and accepted quests and running events, and rebuilds them through the
// lists; finished ones and events naming no script stay behind.
TEST_F(ScriptBaseTest, TheWorldSavesAndRebuildsItsQuestsAndEvents) {
  ScriptlessQuest& running = accepted(500);
  running.mCustomInt1 = 12;
  // The finished quest must not be written. Only `running` should appear in the save.
  ScriptlessQuest& done = accepted(501);
  done.setQuestState(Quest::State::Finished);
  auto event = std::make_unique<ScriptlessEvent>();
  LuaBaseContext context;
  context.world = world.get();
  Start(*event, 9, context);
  event->mEventType = RandomEventTypes::DuringFlight;
  event->mEventIndex = 4;
  player.addRandomEvent(std::move(event));

  OrvantaPB::Game game;
  world->writeSave(game);
  EXPECT_EQ(game.player().quests_size(), 1);
  ASSERT_EQ(game.player().random_events_size(), 1);
  // The random-event database is written in full, whatever events the player holds.
  EXPECT_EQ(game.random_event_database().event_lists_size(), 20);
  // A copy of the saved event with script index 99 has no matching entry. applySave drops it and
  // logs that it did.
  OrvantaPB::RandomEvent* stray = game.mutable_player()->add_random_events();
  *stray = game.player().random_events(0);
  stray->set_script_index(99);

  // The receiving world uses the same settings and generates its current system before the save is
  // applied.
  auto loaded = GameWorld::CreateNew(ScriptWorldSettings(13541846u));
  loaded->generateCurrentSolarSystem();
  // The capture starts before applySave so that the drop message can be found afterwards.
  LogCapture log;
  ASSERT_TRUE(loaded->applySave(game));
  ASSERT_EQ(loaded->mPlayer.getQuests().size(), 1u);
  const auto& quest = static_cast<const ScriptlessQuest&>(*loaded->mPlayer.getQuests()[0]);
  EXPECT_EQ(quest.mSeed, 500u);
  EXPECT_EQ(quest.mCustomInt1, 12);
  EXPECT_EQ(quest.mState, Quest::State::Accepted);
  ASSERT_EQ(loaded->mPlayer.getRandomEvents().size(), 1u);
  const auto& rebuilt = static_cast<const ScriptlessEvent&>(*loaded->mPlayer.getRandomEvents()[0]);
  EXPECT_EQ(rebuilt.mEventIndex, 4);
  EXPECT_EQ(rebuilt.mEventState, RandomEvent::State::Running);
  bool dropped = false;
  for (const std::string& line : log.texts()) dropped |= line.find("index 99 was dropped") != std::string::npos;
  EXPECT_TRUE(dropped);
}

}  // namespace
}  // namespace OrvantaTest
