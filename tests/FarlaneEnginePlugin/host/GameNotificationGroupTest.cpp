// The flight requirement check: a ship under way that can no longer travel is stopped once, and
// the player is told what is missing.
#include "host/GameNotificationGroup.h"

#include "host/UISync.h"
#include "RunningGameTest.h"

#include "support/ShippedTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;

class GameNotificationGroupTest : public OrvantaTest::RunningGameTest {
protected:
  void SetUp() override {
    RunningGameTest::SetUp();
    mFactory.startMovement = 1;  // under way when the game starts
    mFactory.startPlace = DockPlace::None;
  }
  void TearDown() override {
    RunningGameTest::TearDown();
    UISync::DestroyUISync(UISyncType::LocaDatabase);
  }
};

TEST_F(GameNotificationGroupTest, AShipThatCannotTravelStopsOnceWithAPopupOfTheReasons) {
  ASSERT_TRUE(OrvantaTest::installShippedTexts());
  GameManager& manager = running();
  OrvantaTest::WorldDouble& w = world();
  w.missingRequirements = {2, 0};
  w.trajectoryEnd = w.getGameTime() + 1.25;
  manager.getNotificationGroup().checkFlightRequirements();
  EXPECT_EQ(w.movement, 2);
  ASSERT_EQ(w.popupQueue.getPopups().size(), 1u);
  const auto& popup = w.popupQueue.getPopups().front();
  EXPECT_EQ(popup.kind, 3);
  EXPECT_EQ(popup.title, UISync::LocalizedText(3274));
  EXPECT_EQ(popup.buttons, std::vector<std::string>{UISync::LocalizedText(3273)});
  std::string expected = UISync::LocalizedText(3267);
  expected += "\n";
  expected += UISync::LocalizedText(3270);
  expected += "\n";
  expected += UISync::LocalizedText(3268);
  expected += "\n";
  expected += UISync::LocalizedText(3272);
  EXPECT_EQ(popup.text, expected);
  EXPECT_FALSE(popup.text.empty());
  EXPECT_NEAR(manager.getNotificationGroup().mRemainingDoubled, 2.5f, 1e-3f);
  EXPECT_NEAR(manager.getNotificationGroup().mRemainingTimesHundred, 250.0f, 0.1f);

  // Stopped already: no second popup.
  manager.getNotificationGroup().checkFlightRequirements();
  EXPECT_EQ(w.popupQueue.getPopups().size(), 1u);
}

TEST_F(GameNotificationGroupTest, NothingHappensUnlessTheShipIsFlyingOrWhenItCanTravel) {
  GameManager& manager = running();
  OrvantaTest::WorldDouble& w = world();
  manager.getNotificationGroup().checkFlightRequirements();  // flying, nothing missing
  EXPECT_EQ(w.movement, 1);
  w.missingRequirements = {1};
  manager.getStateMachine().setExclusiveState(GameState::PlayerShipDocked, Quill::QuillBase::GameStateGroup::Ship);
  manager.getNotificationGroup().checkFlightRequirements();
  EXPECT_EQ(w.movement, 1);
  EXPECT_TRUE(w.popupQueue.getPopups().empty());
}

TEST_F(GameNotificationGroupTest, TheEndOfAFightRunsTheCheck) {
  running();
  OrvantaTest::WorldDouble& w = world();
  w.missingRequirements = {7};
  w.fightEnded.emit();
  EXPECT_EQ(w.movement, 2);
  EXPECT_EQ(w.popupQueue.getPopups().size(), 1u);
}

TEST(GameNotificationGroupReasons, EachReasonHasItsTextAndUnknownOnesShareTheLast) {
  const std::pair<int, int> cases[] = {{0, 3268}, {1, 3269}, {2, 3270}, {3, 3271}, {-1, 3271}, {99, 3271}};
  for (const auto& [reason, text] : cases) EXPECT_EQ(GameNotificationGroup::reasonText(reason), text) << reason;
}

}  // namespace
