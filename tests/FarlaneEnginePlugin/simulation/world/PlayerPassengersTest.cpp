// Passengers aboard the player's ship in a real game world: seats, boarding and leaving, the
// scripts' operations, mood, walking to meals and back, and their save records.

#include "CrewWorldFixture.h"
#include "framework/QuillRandom.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"

#include <algorithm>
#include <set>
#include <vector>

#include "orvanta.pb.h"

using namespace CrewWorldTest;

namespace {

// Two quests, so that operations on one can be seen to leave the other's passengers alone.
constexpr std::uint32_t QuestId = 7;
constexpr std::uint32_t OtherQuestId = 8;

// Stores whether each passenger reported itself aboard at the moment it was announced, which lets
// the tests check the order of announcing and leaving.
struct Recorder {
  void added(Passenger* p) { events.push_back({'+', p, p->isAboard()}); }
  void removed(Passenger* p) { events.push_back({'-', p, p->isAboard()}); }
  void state(bool travelling) { states.push_back(travelling); }
  struct Event {
    char kind;
    Passenger* passenger;
    bool aboard;
  };
  std::vector<Event> events;
  std::vector<bool> states;
};

class PlayerPassengersTest : public ::testing::Test {
protected:
  // Two passenger bays (four seats), a kitchen, a snack bay, a toilet and a cockpit.
  PlayerPassengersTest() : game(CrewWorld::NewGame()), world(*game), player(world.mPlayer) {
    for (int kind : {TempRooms::PassengerBay, TempRooms::PassengerBay, TempRooms::Kitchen, TempRooms::Canteen,
                     TempRooms::ToiletRoom, TempRooms::Cockpit})
      rooms.push_back(CrewWorld::Place(world, kind));
    added.bind<&Recorder::added>(&recorder);
    added.connect(player.mPassengerAddedSignal);
    removed.bind<&Recorder::removed>(&recorder);
    removed.connect(player.mPassengerRemovedSignal);
    state.bind<&Recorder::state>(&recorder);
    state.connect(player.mPassengerStateChangedSignal);
  }

  // Returns the passengers in the Player's list order, which the tests index in boarding order.
  std::vector<Passenger*> passengers() const {
    std::vector<Passenger*> list;
    for (const auto& p : player.getPassengers()) list.push_back(p.get());
    return list;
  }

  std::unique_ptr<GameWorld> game;
  GameWorld& world;
  Player& player;
  std::vector<Room*> rooms;
  Recorder recorder;
  Quill::QuillBase::Callback<void (*)(Passenger*)> added, removed;
  Quill::QuillBase::Callback<void (*)(bool)> state;
};

TEST_F(PlayerPassengersTest, SeatsLimitBoardingAndScriptsTakeTheirPassengersAway) {
  for (Room* room : rooms) ASSERT_NE(room, nullptr);
  ASSERT_EQ(world.mPlayerShip.getPassengerSeats(), 4);
  ASSERT_TRUE(player.addPassengers(3, QuestId));
  // With three of four seats taken, a request for two is refused as a whole, and the count stays
  // at 3.
  EXPECT_FALSE(player.addPassengers(2, OtherQuestId)) << "two passengers need two free seats";
  EXPECT_EQ(player.getNumberOfPassengers(), 3);
  ASSERT_TRUE(player.addPassengers(1, OtherQuestId));
  EXPECT_EQ(player.getFreePassengerSeats(), 0);
  EXPECT_TRUE(player.hasPassengersOnBoard(4));

  // Under way every passenger goes straight to a seat of its own and sits down.
  std::set<CharacterActivity*> seats;
  for (Passenger* p : passengers()) {
    ASSERT_NE(p->seat(), nullptr);
    EXPECT_EQ(p->seat()->mActivityId, TempActivities::Sitting);
    EXPECT_EQ(p->state(), PassengerState::AtActivity);
    EXPECT_EQ(p->context().mRoom->mKind, TempRooms::PassengerBay);
    seats.insert(p->seat());
  }
  EXPECT_EQ(seats.size(), 4u);

  // A removed passenger is announced while still aboard, then leaves and frees its seat.
  const std::vector<Passenger*> before = passengers();
  recorder.events.clear();
  // All three passengers of the quest are removed and announced in boarding order. A second
  // removal finds none and returns false.
  EXPECT_TRUE(player.removePassengers(QuestId, 0));
  ASSERT_EQ(recorder.events.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder.events[i].kind, '-');
    EXPECT_EQ(recorder.events[i].passenger, before[i]);
    EXPECT_TRUE(recorder.events[i].aboard);
  }
  EXPECT_EQ(passengers(), std::vector<Passenger*>{before[3]});
  EXPECT_FALSE(player.removePassengers(QuestId, 0));
  EXPECT_TRUE(player.addPassengers(3, QuestId)) << "the seats are free again";
}

TEST_F(PlayerPassengersTest, DockedPassengersWaitForTheDepartureToBeSeated) {
  // In orbit, new passengers board without a seat.
  world.mPlayerShip.setMovementState(Quill::FarlaneBase::PlayerShip::MovementState::Orbit);
  ASSERT_TRUE(player.addPassengers(2, QuestId));
  for (Passenger* p : passengers()) EXPECT_EQ(p->seat(), nullptr);
  // Raising the food need here lets the test show that seating clears it.
  for (Passenger* p : passengers()) p->needSystem().increaseNeed(TempNeeds::NeedForFood, 0.5f);

  player.setPassengerState(Player::PassengerStates::Travelling);
  for (Passenger* p : passengers()) {
    EXPECT_NE(p->seat(), nullptr);
    EXPECT_EQ(p->needSystem().findNeed(TempNeeds::NeedForFood)->mValue, 0.0f) << "seating resets the needs";
  }
  EXPECT_EQ(recorder.states, std::vector<bool>{true});

  // A presentation built later hears every passenger again, and the state unless it is none.
  player.setPassengerState(Player::PassengerStates::None);
  for (Passenger* p : passengers()) EXPECT_EQ(p->seat(), nullptr);
  recorder.events.clear();
  recorder.states.clear();
  player.reTriggerPassengerSignals();
  EXPECT_EQ(recorder.events.size(), 2u);
  EXPECT_TRUE(recorder.states.empty());
}

TEST_F(PlayerPassengersTest, ScriptOperationsOnAQuestsPassengers) {
  // With no passengers of the quest, the mood is 0 and a decrease reports false.
  EXPECT_EQ(player.getPassengerMoodValue(QuestId), 0.0f) << "no passengers: no mood";
  EXPECT_FALSE(player.decreasePassengerMood(QuestId, 0.2f, 0.2f, 0));
  ASSERT_TRUE(player.addPassengers(3, QuestId));
  ASSERT_TRUE(player.addPassengers(1, OtherQuestId));
  const std::vector<Passenger*> all = passengers();

  // A fixed amount draws nothing.
  Quill::QuillBase::QuillRandom expected = player.random();
  EXPECT_TRUE(player.decreasePassengerMood(QuestId, 0.2f, 0.2f, 0));
  EXPECT_EQ(player.random().nextUInt(), expected.nextUInt());
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(all[i]->mood(), 0.8f);
  EXPECT_FLOAT_EQ(all[3]->mood(), 1.0f);
  all[0]->setMood(0.2f);
  // All three quest moods are averaged: (0.2 + 0.8 + 0.8) / 3 = 0.6. The other quest's passenger
  // is not included.
  EXPECT_FLOAT_EQ(player.getPassengerMoodValue(QuestId), (0.2f + 0.8f + 0.8f) / 3.0f);
  // A drop of 2.0 from 1.0 stops at 0.
  EXPECT_TRUE(player.decreasePassengerMood(OtherQuestId, 2.0f, 2.0f, 0));
  EXPECT_EQ(all[3]->mood(), 0.0f);

  // Two of three candidates: two different passengers change, each once.
  EXPECT_TRUE(player.increasePassengerNeed(QuestId, TempNeeds::NeedForToilet, 0.25f, 0.25f, 2));
  int changed = 0;
  for (int i = 0; i < 3; ++i) {
    const float value = all[i]->needSystem().findNeed(TempNeeds::NeedForToilet)->mValue;
    EXPECT_TRUE(value == 0.0f || value == 0.25f) << value;
    changed += value == 0.25f;
  }
  EXPECT_EQ(changed, 2);
  // The call fails when no passenger of the quest has the need at all.
  EXPECT_FALSE(player.increasePassengerNeed(QuestId, TempNeeds::NeedForSleep, 0.25f, 0.25f, 0))
      << "nobody of the quest has that need";

  // A random need: the drawn id is below the count of needs minus one, so only food (id 1) can
  // change among the passengers' food, toilet and sitting needs.
  for (Passenger* p : all) p->needSystem().resetNeeds();
  EXPECT_TRUE(player.randomizePassengerNeeds(QuestId, 0.5f, 0.5f, 0));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(all[i]->needSystem().findNeed(TempNeeds::NeedForToilet)->mValue, 0.0f);
    EXPECT_EQ(all[i]->needSystem().findNeed(TempNeeds::NeedForSitting)->mValue, 0.0f);
  }
}

TEST_F(PlayerPassengersTest, MoodRisesByItselfAndFallsWithTheSeatsDirtAndDamage) {
  struct Case {
    float dirt, damage, perDay;
  };
  // The per-day changes fit 0.1 - 0.4 * dirt - 0.4 * damage; for example 0.1 - 0.2 - 0.1 = -0.2
  // for dirt 0.5 and damage 0.25.
  const Case cases[] = {{0.0f, 0.0f, 0.1f}, {1.0f, 0.0f, -0.3f}, {1.0f, 1.0f, -0.7f}, {0.5f, 0.25f, -0.2f}};
  ASSERT_TRUE(player.addPassengers(1, QuestId));
  Passenger& p = *passengers()[0];
  double now = world.getGameTime();
  Room* room = nullptr;
  for (const Case& c : cases) {
    // Re-seating each case fetches the room whose dirt and damage are set next.
    p.setSeat(nullptr);
    ASSERT_TRUE(p.takeSeat());
    room = p.context().mRoom;
    ASSERT_NE(room, nullptr);
    // Both calls pass differences, so the room ends at exactly the case's dirt and damage.
    room->changeDirt(c.dirt - room->dirt(), false);
    room->repair(room->damage() - c.damage, false);
    // A tick at the present time first, so the tick after setting the mood spans only the 0.1-day
    // step: for the last case, 0.5 + (-0.2 * 0.1) = 0.48.
    p.tick(now);
    p.setMood(0.5f);
    p.needSystem().resetNeeds();
    p.tick(now += 0.1);
    EXPECT_NEAR(p.mood(), 0.5f + c.perDay * 0.1f, 1e-4f) << c.dirt << " " << c.damage;
  }
  // Kept within [0, 1].
  room->changeDirt(-room->dirt(), false);
  room->repair(room->damage(), false);
  p.setMood(0.99f);
  // A clean seat gives +0.1 over a day, so 0.99 would reach 1.09; the mood stops at 1.0.
  p.tick(now += 1.0);
  EXPECT_EQ(p.mood(), 1.0f);
}

TEST_F(PlayerPassengersTest, AHungryPassengerWalksToAMealAndBackToASeat) {
  ASSERT_TRUE(player.addPassengers(1, QuestId));
  Passenger& p = *passengers()[0];
  std::set<std::int32_t> visited;
  std::set<std::uint32_t> states;
  float hungerPeak = 0.0f;
  bool ateAndSatAgain = false;
  // One-minute steps (60 seconds per update) for up to three days, stopping once the passenger has
  // eaten and is sitting again.
  for (int minute = 0; minute < 3 * 1440 && !ateAndSatAgain; ++minute) {
    world.update(60.0f);
    states.insert(p.state());
    hungerPeak = std::max(hungerPeak, p.needSystem().findNeed(TempNeeds::NeedForFood)->mValue);
    // Only activities actually reached, in AtActivity state, count as visited, not ones the
    // passenger was still walking to.
    if (p.seat() && p.state() == PassengerState::AtActivity) visited.insert(p.seat()->mActivityId);
    ateAndSatAgain = (visited.count(TempActivities::Eat_Kitchen) || visited.count(TempActivities::Eat_SnackBay)) &&
                     p.seat() && p.seat()->mActivityId == TempActivities::Sitting && p.state() == PassengerState::AtActivity;
  }
  EXPECT_GT(hungerPeak, 0.3f);
  EXPECT_TRUE(ateAndSatAgain) << "visited " << visited.size() << " places";
  EXPECT_TRUE(states.count(PassengerState::Walking));
  EXPECT_LT(p.needSystem().findNeed(TempNeeds::NeedForFood)->mValue, hungerPeak);
}

TEST_F(PlayerPassengersTest, AQueueOfFourAtTheMealKeepsThePassengerSeated) {
  ASSERT_TRUE(player.addPassengers(1, QuestId));
  Passenger& p = *passengers()[0];
  CharacterActivity* seat = p.seat();
  ASSERT_NE(seat, nullptr);
  std::vector<std::unique_ptr<NeedSystem>> queue;
  std::vector<CharacterActivity*> meals;
  for (std::int32_t id : {TempActivities::Eat_Kitchen, TempActivities::Eat_SnackBay})
    for (CharacterActivity* meal : world.mPlayerShip.flightEnvironment()->getActivities(id)) {
      meals.push_back(meal);
      for (int i = 0; i < 4; ++i) {
        queue.push_back(std::make_unique<NeedSystem>(nullptr));
        meal->addParticipant(queue.back().get());
      }
    }
  ASSERT_FALSE(meals.empty());
  p.needSystem().increaseNeed(TempNeeds::NeedForFood, 0.9f);
  double now = world.getGameTime();
  // A remaining time of zero makes the seat's activity end at the next tick, so the passenger
  // chooses again.
  seat->mRemainingTime = 0.0f;
  p.tick(now += 0.001);
  EXPECT_EQ(p.seat(), seat);
  EXPECT_EQ(p.state(), PassengerState::AtActivity);
  EXPECT_EQ(seat->mRemainingTime, seat->mDuration) << "the seat starts over";

  // Three ahead are worth the wait.
  for (CharacterActivity* meal : meals) meal->removeParticipant(meal->participants().back());
  seat->mRemainingTime = 0.0f;
  p.tick(now += 0.001);
  ASSERT_NE(p.seat(), seat);
  EXPECT_NE(std::find(meals.begin(), meals.end(), p.seat()), meals.end());
  EXPECT_EQ(p.state(), PassengerState::Walking);
  for (CharacterActivity* meal : meals)
    for (const auto& waiting : queue) meal->removeParticipant(waiting.get());
}

TEST_F(PlayerPassengersTest, WithoutAFreeSeatOnePopupTellsThePlayer) {
  ASSERT_TRUE(player.addPassengers(1, QuestId));
  Passenger& p = *passengers()[0];
  p.setSeat(nullptr);
  // With every sitting activity unavailable, seating has to fail.
  for (const auto& activity : world.mPlayerShip.flightEnvironment()->getActivities(TempActivities::Sitting))
    activity->mAvailable = false;
  const std::size_t before = world.mPopupQueue.getPopups().size();
  EXPECT_FALSE(p.takeSeat());
  ASSERT_EQ(world.mPopupQueue.getPopups().size(), before + 1);
  // The popup's title and its single Ok button are checked exactly.
  EXPECT_EQ(world.mPopupQueue.getPopups().back().title, "Error in passenger system");
  EXPECT_EQ(world.mPopupQueue.getPopups().back().buttons, std::vector<std::string>{"Ok"});
}

TEST_F(PlayerPassengersTest, SavedPassengersComeBackOnlyWithTheScriptsThatBookedThem) {
  ASSERT_TRUE(player.addPassengers(2, QuestId));
  ASSERT_TRUE(player.addStyledPassengers(1, PassengerStyle::MilitaryPassenger, OtherQuestId,
                                         PassengerType::VIP_Passenger, 1));
  // Running half a day and lowering one quest's mood make the needs and moods differ from their
  // starting values, so the comparisons after loading mean something.
  CrewWorld::Run(world, 0.5);
  ASSERT_TRUE(player.decreasePassengerMood(QuestId, 0.25f, 0.25f, 0));
  OrvantaPB::Player record;
  player.save(record);
  // Passengers are written by a separate call after save(); the record keeps them in list order
  // with indexes 0 to 2.
  player.savePassengers(record);
  ASSERT_EQ(record.passengers_size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(record.passengers(i).index(), static_cast<std::uint32_t>(i));
    EXPECT_FALSE(record.passengers(i).passenger().unused_flag());
  }
  record.mutable_passengers(0)->mutable_passenger()->set_unused_flag(true);  // never read

  struct Case {
    const char* what;
    std::vector<std::uint32_t> restored;
    std::int32_t booked;
    std::vector<std::uint32_t> owners;
  };
  // Each case gives the restored quest ids and a booked count. Only the passengers accounted for
  // by those come back, in their saved order.
  const Case cases[] = {
      {"the scripts account for every passenger", {}, 3, {QuestId, QuestId, OtherQuestId}},
      {"only the other quest came back", {OtherQuestId}, 1, {OtherQuestId}},
      {"no script came back", {}, 0, {}},
  };
  const std::vector<Passenger*> was = passengers();
  for (const Case& c : cases) {
    auto fresh = CrewWorld::NewGame();
    // The fresh game has only the two passenger bays, which is enough for four seats.
    for (int kind : {TempRooms::PassengerBay, TempRooms::PassengerBay}) CrewWorld::Place(*fresh, kind);
    fresh->mPlayer.loadPassengers(record, GameWorld::CurrentSaveVersion, c.restored, c.booked);
    std::vector<std::uint32_t> owners;
    for (const auto& p : fresh->mPlayer.getPassengers()) owners.push_back(p->questId());
    EXPECT_EQ(owners, c.owners) << c.what;
    // Only the case that brings all three back compares their details.
    if (owners.size() != 3) continue;
    for (int i = 0; i < 3; ++i) {
      const Passenger& a = *was[i];
      const Passenger& b = *fresh->mPlayer.getPassengers()[i];
      EXPECT_EQ(b.seed(), a.seed());
      EXPECT_EQ(b.gender(), a.gender());
      EXPECT_EQ(b.style(), a.style());
      EXPECT_EQ(b.passengerType(), a.passengerType());
      EXPECT_EQ(b.boardingTime(), a.boardingTime());
      EXPECT_NE(b.seat(), nullptr) << "travelling: seated again";
      for (std::uint32_t need : {TempNeeds::NeedForFood, TempNeeds::NeedForToilet, TempNeeds::NeedForSitting})
        EXPECT_EQ(b.needSystem().findNeed(need)->mValue, a.needSystem().findNeed(need)->mValue)
            << "seated again with the saved needs";
      EXPECT_EQ(b.mood(), a.mood());
    }
    EXPECT_EQ(fresh->mPlayer.getPassengers()[2]->style(), PassengerStyle::MilitaryPassenger);
    EXPECT_EQ(fresh->mPlayer.getPassengers()[2]->passengerType(), PassengerType::VIP_Passenger);
  }
}

TEST_F(PlayerPassengersTest, APassengerWithASingleNeedIsLeftAloneByRandomNeeds) {
  ASSERT_TRUE(player.addPassengers(1, QuestId));
  OrvantaPB::Player record;
  player.save(record);
  player.savePassengers(record);
  auto* needs = record.mutable_passengers(0)->mutable_passenger()->mutable_need_system()->mutable_needs();
  // Keeps only the first saved need, so the loaded passenger has a single need.
  needs->DeleteSubrange(1, needs->size() - 1);
  // The original passenger is removed first, so the loaded one is the only one aboard.
  player.removePassengers(QuestId, 0);
  player.loadPassengers(record, GameWorld::CurrentSaveVersion, {QuestId}, 1);
  ASSERT_EQ(player.getNumberOfPassengers(), 1);
  Passenger& p = *passengers()[0];
  const float before = p.needSystem().need(0)->mValue;
  // With a single need, the range of ids the random pick can draw is empty, so the call succeeds
  // but leaves the value unchanged.
  EXPECT_TRUE(player.randomizePassengerNeeds(QuestId, 0.5f, 0.5f, 0));
  EXPECT_EQ(p.needSystem().need(0)->mValue, before);
}

}  // namespace
