// A passenger job in the running game: the mission is taken at the board, two passengers sit in
// the bay while the ship flies. Their needs grow at their own rates while seated, a hungry one
// walks to the snack bay and back to a seat, their mood rises by itself and falls with the dirt
// and damage of the bay, and a save with a Continue in flight brings back the needs and the mood
// as they were (an older save without the mood brings them back content). A bay rebuilt while
// docked leaves them waiting unseated until the ship leaves.
#include "control/FarlaneEnginePlugin.h"
#include "control/GameWorldSession.h"
#include "framework/GameState.h"
#include "framework/RecordFile.h"
#include "orvanta.pb.h"
#include "support/RunningGame.h"

#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/Passenger.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/Room.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/Quest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;
using Base::TempActivities;
using Base::TempNeeds;
using Base::TempRooms;

constexpr float DailyRate = 1.0f / 7.0f;  // food and toilet: a full need in a week

class PassengersInFlight : public OrvantaTest::RunningGame {
protected:
  // The game goes before the console it was given.
  void TearDown() override {
    GameManager::DestroyGameManager();
    if (consoleUp) GetEnginePlugin()->OnDeInit();
    RunningGame::TearDown();
  }

  // A campaign game whose ship has a passenger bay and a canteen with its snack bay; the mission
  // for two passengers, put on the docked planet's board by the console, is taken there.
  void startWithPassengerJob() {
    GetEnginePlugin()->OnInit();
    consoleUp = true;
    manager = &running(GameMode::NewCampaignGame, Slot);
    frames(1);
    game = &world();
    bay = installRoom([](const Base::RoomType& type) { return type.mKind == TempRooms::PassengerBay; });
    ASSERT_NE(bay, nullptr);
    ASSERT_NE(installRoom([](const Base::RoomType& type) { return type.mKind == TempRooms::Canteen; }), nullptr);
    Vision::GetActionManager()->Execute("spawnquest scripts/quests/passengers/rudeawakening.lua");
    auto& states = manager->getStateMachine();
    states.setState(Quill::QuillBase::GameState::BulletinBoard);
    states.commit();
    const VScaleformValue first(0);
    mMovie->ExternalCall("MissionAccepted", &first, 1);
    states.clearState(Quill::QuillBase::GameState::BulletinBoard);
    states.commit();
    ASSERT_EQ(game->mPlayer.getPassengers().size(), 2u) << "the mission boarded its passengers";
  }
  // Off on the longest flight the system offers, at fast-forward; the passengers take their seats.
  void departOnLongFlight(float atLeastDays) {
    Base::Trajectory longest;
    for (std::size_t i = 0; i < game->mActiveSolarSystem.getPlanetCount(); ++i) {
      const Base::Trajectory plan =
          game->mPlayerShip.calculateTrajectoryToPlanet(game->mActiveSolarSystem.getPlanet(i), 1.0f, 0.0f);
      if (plan.mConverged && plan.mTotalDuration > longest.mTotalDuration) longest = plan;
    }
    ASSERT_GT(longest.mTotalDuration, atLeastDays);
    game->mPlayer.startFlight(false, longest);
    manager->setTimeSpeed(1, true);
  }
  // Frames until `days` game days have passed, the ship still under way.
  void fly(double days) {
    const double end = game->getGameTime() + days;
    while (game->getGameTime() < end) frames(1);
    ASSERT_EQ(game->mPlayerShip.getOrbitedPlanet(), nullptr) << "the flight ended early";
  }
  bool seated(const Base::Passenger& passenger) const {
    const Base::CharacterActivity* seat = passenger.seat();
    return seat && seat->mActivityId == TempActivities::Sitting && passenger.needSystem().targetActivity() == seat &&
           passenger.state() == Base::PassengerState::AtActivity;
  }
  static float need(const Base::Passenger& passenger, std::uint32_t id) {
    const Base::Need* need = passenger.needSystem().findNeed(id);
    return need ? need->mValue : -1.0f;
  }
  static float rateFactor(const Base::Passenger& passenger, std::uint32_t id) {
    return passenger.needSystem().findNeed(id)->mRateMultiplier;
  }

  static constexpr int Slot = 1;
  bool consoleUp = false;
  GameManager* manager = nullptr;
  Base::GameWorld* game = nullptr;
  Base::Room* bay = nullptr;
};

TEST_F(PassengersInFlight, SeatedNeedsGrowAtTheirRatesAndAHungryPassengerEatsAndReturnsToASeat) {
  ASSERT_NO_FATAL_FAILURE(startWithPassengerJob());
  ASSERT_NO_FATAL_FAILURE(departOnLongFlight(4.0f));
  const double departed = game->getGameTime();
  ASSERT_NO_FATAL_FAILURE(fly(1.0));
  const auto elapsed = static_cast<float>(game->getGameTime() - departed);
  for (const auto& passenger : game->mPlayer.getPassengers()) {
    EXPECT_TRUE(seated(*passenger));
    EXPECT_EQ(game->mPlayerShip.interior().getRoomAt(static_cast<std::int32_t>(passenger->seat()->mGridPosition[0]),
                                                     static_cast<std::int32_t>(passenger->seat()->mGridPosition[1])),
              bay);
    for (std::uint32_t id : {TempNeeds::NeedForFood, TempNeeds::NeedForToilet})
      EXPECT_NEAR(need(*passenger, id), elapsed * DailyRate * rateFactor(*passenger, id), 0.01f) << "need " << id;
  }

  // Hunger grows until a passenger gets up for the snack bay...
  const Base::Passenger* hungry = nullptr;
  float beforeTheMeal = 0.0f;
  const double limit = game->getGameTime() + 2.0;
  while (!hungry && game->getGameTime() < limit) {
    std::vector<float> before;
    for (const auto& passenger : game->mPlayer.getPassengers()) before.push_back(need(*passenger, TempNeeds::NeedForFood));
    frames(1);
    for (std::size_t i = 0; i < before.size(); ++i)
      if (const Base::CharacterActivity* target = game->mPlayer.getPassengers()[i]->needSystem().targetActivity();
          target && target->mActivityId == TempActivities::Eat_SnackBay) {
        hungry = game->mPlayer.getPassengers()[i].get();
        beforeTheMeal = before[i];
      }
  }
  ASSERT_NE(hungry, nullptr) << "nobody went to eat";
  // ...eats there, and comes back to a seat less hungry.
  const double left = game->getGameTime();
  while (!seated(*hungry) && game->getGameTime() < left + 1.0) frames(1);
  EXPECT_TRUE(seated(*hungry)) << "back in a seat";
  EXPECT_LT(need(*hungry, TempNeeds::NeedForFood), beforeTheMeal - 0.1f) << "the meal stilled the hunger";
  EXPECT_EQ(game->mPlayerShip.getOrbitedPlanet(), nullptr);
}

TEST_F(PassengersInFlight, MoodRisesByItselfAndFallsWithTheBaysDirtAndDamage) {
  ASSERT_NO_FATAL_FAILURE(startWithPassengerJob());
  ASSERT_NO_FATAL_FAILURE(departOnLongFlight(2.0f));
  ASSERT_NO_FATAL_FAILURE(fly(0.1));
  struct Case {
    float dirt, damage, perDay;
  };
  // +0.1 a day by itself, less 0.4 a day for each full measure of dirt and of damage.
  for (const Case& c : {Case{0.0f, 0.0f, 0.1f}, Case{1.0f, 0.0f, -0.3f}, Case{0.5f, 0.5f, -0.3f}, Case{1.0f, 0.5f, -0.5f}}) {
    SCOPED_TRACE(testing::Message() << "dirt " << c.dirt << " damage " << c.damage);
    bay->changeDirt(c.dirt - bay->dirt(), false);
    bay->repair(bay->damage() - c.damage, false);
    for (const auto& passenger : game->mPlayer.getPassengers()) passenger->setMood(0.5f);
    const double from = game->getGameTime();
    ASSERT_NO_FATAL_FAILURE(fly(0.1));
    const auto days = static_cast<float>(game->getGameTime() - from);
    for (const auto& passenger : game->mPlayer.getPassengers()) {
      ASSERT_TRUE(seated(*passenger));
      // The bay wears a little meanwhile under its sitters.
      EXPECT_NEAR(passenger->mood(), 0.5f + c.perDay * days, 0.005f);
    }
  }
}

TEST_F(PassengersInFlight, ABayRebuiltWhileDockedLeavesThePassengersWaitingAtTheStation) {
  ASSERT_NO_FATAL_FAILURE(startWithPassengerJob());
  const Base::RoomType* upgraded = game->mShipCatalogue.getRoomType(TempRooms::PassengerBay, 1);
  ASSERT_NE(upgraded, nullptr);
  game->mPlayerShip.interior().upgradeRooms(*upgraded);
  EXPECT_EQ(game->mPlayer.getPassengerState(), Base::Player::PassengerStates::AtStation);
  frames(20);
  for (const auto& passenger : game->mPlayer.getPassengers()) {
    EXPECT_EQ(passenger->seat(), nullptr) << "nobody sits down in a docked ship";
    EXPECT_EQ(need(*passenger, TempNeeds::NeedForFood), 0.0f);
  }
  // The departure seats them in the new bay.
  ASSERT_NO_FATAL_FAILURE(departOnLongFlight(1.0f));
  frames(2);
  for (const auto& passenger : game->mPlayer.getPassengers()) EXPECT_TRUE(seated(*passenger));
}

TEST_F(PassengersInFlight, AContinueInFlightBringsBackTheirNeedsAndMood) {
  ASSERT_NO_FATAL_FAILURE(startWithPassengerJob());
  ASSERT_NO_FATAL_FAILURE(departOnLongFlight(3.0f));
  ASSERT_NO_FATAL_FAILURE(fly(1.2));
  const std::uint32_t mission = game->mPlayer.getPassengers().front()->questId();
  ASSERT_TRUE(game->mPlayer.decreasePassengerMood(mission, 0.4f, 0.4f, 0));
  struct Kept {
    std::vector<float> needs;
    float mood;
  };
  const auto kept = [this] {
    std::vector<Kept> all;
    for (const auto& passenger : game->mPlayer.getPassengers()) {
      Kept k{{}, passenger->mood()};
      for (std::uint32_t id : {TempNeeds::NeedForFood, TempNeeds::NeedForToilet, TempNeeds::NeedForSitting})
        k.needs.push_back(need(*passenger, id));
      all.push_back(k);
    }
    return all;
  };
  const std::vector<Kept> atTheQuit = kept();
  ASSERT_GT(atTheQuit.front().needs.front(), 0.1f);
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();

  manager = &running(GameMode::LoadGame, Slot);
  game = &world();
  const std::vector<Kept> continued = kept();
  ASSERT_EQ(continued.size(), atTheQuit.size());
  for (std::size_t i = 0; i < continued.size(); ++i) {
    // The loading's first frames already tick them a little.
    for (std::size_t n = 0; n < continued[i].needs.size(); ++n)
      EXPECT_NEAR(continued[i].needs[n], atTheQuit[i].needs[n], 0.001f) << "passenger " << i << " need " << n;
    EXPECT_NEAR(continued[i].mood, atTheQuit[i].mood, 0.001f) << "passenger " << i;
  }
  for (const auto& passenger : game->mPlayer.getPassengers()) EXPECT_TRUE(seated(*passenger));
  // And they go on from there.
  ASSERT_NO_FATAL_FAILURE(fly(0.2));
  EXPECT_GT(need(*game->mPlayer.getPassengers().front(), TempNeeds::NeedForFood), atTheQuit.front().needs.front());

  // A save from before passengers kept their mood: they come back content, their needs as saved.
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  OrvantaPB::Game saved;
  ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(Slot), saved));
  std::vector<float> food;
  for (OrvantaPB::PlayersPassenger& record : *saved.mutable_player()->mutable_passengers()) {
    record.mutable_passenger()->clear_mood();
    food.push_back(record.passenger().need_system().needs(0).value());
  }
  ASSERT_TRUE(Quill::QuillBase::RecordFile::writeFile(slotFile(Slot), saved));
  manager = &running(GameMode::LoadGame, Slot);
  game = &world();
  ASSERT_EQ(game->mPlayer.getPassengers().size(), food.size());
  for (std::size_t i = 0; i < food.size(); ++i) {
    EXPECT_NEAR(game->mPlayer.getPassengers()[i]->mood(), 1.0f, 0.001f);
    EXPECT_NEAR(need(*game->mPlayer.getPassengers()[i], TempNeeds::NeedForFood), food[i], 0.001f);
  }
}

}  // namespace
