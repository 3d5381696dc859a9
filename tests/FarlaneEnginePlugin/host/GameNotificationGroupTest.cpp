// The flight requirement check in a running game: a ship under way that can no longer travel is
// stopped once, and the player is told what is missing; a ship lost in a fight is told only that.
#include "host/GameNotificationGroup.h"

#include "control/GameWorldSession.h"
#include "host/UISync.h"
#include "support/RunningGame.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/ArenaShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;

class GameNotificationGroupTest : public OrvantaTest::RunningGame {
protected:
  // A new campaign game whose ship has just left the start planet for the first planet; nobody
  // aboard pilots.
  Quill::FarlaneBase::GameWorld& underWay(GameManager& manager) {
    // The cast is to a reference, so if the manager's world is some other kind of session it
    // throws std::bad_cast and the test fails there instead of reading a wrong object.
    Quill::FarlaneBase::GameWorld& world = dynamic_cast<GameWorldSession&>(*manager.getWorld()).world();
    // Index 1 is taken as the target, so the world is expected to hold at least two planetary
    // objects at this point.
    Quill::FarlaneBase::PlanetaryObject* target = world.mPlanetaryObjects[1];
    // The trajectory is computed from where the ship is now and handed straight to startFlight.
    // After this call the state machine has PlayerShipFlying and the ship is OnTrajectory, as the
    // tests below check.
    world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(target, 1.0f, 0.0f));
    return world;
  }
};

// The check is called directly on a ship under way with nobody piloting. The test checks the stop,
// the exact popup, and the remaining time the group records, then checks that a second call adds
// nothing.
TEST_F(GameNotificationGroupTest, AShipThatCannotTravelStopsOnceWithAPopupOfTheReasons) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  Quill::FarlaneBase::GameWorld& world = underWay(manager);
  // A docked ship is left alone by the check, so this confirms that underWay really started the
  // flight before anything else is read.
  ASSERT_TRUE(manager.getStateMachine().isSet(GameState::PlayerShipFlying));
  std::vector<std::int32_t> reasons;
  // The missing requirements are collected here so the expected popup text below can be built from
  // the very same list, in the same order.
  ASSERT_FALSE(world.mPlayer.checkTravelRequirements(&reasons));
  // A new game may already have popups queued, so every popup count in this test is relative to
  // this one.
  const std::size_t before = world.mPopupQueue.getPopups().size();
  // Arrival is read before the check so the remaining time stored by the check can be compared
  // with arrival minus the game time.
  const double arrival = manager.getWorld()->trajectoryEndTime();

  manager.getNotificationGroup().checkFlightRequirements();
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::Drift);
  ASSERT_EQ(world.mPopupQueue.getPopups().size(), before + 1);
  const auto& popup = world.mPopupQueue.getPopups().back();
  EXPECT_EQ(popup.kind, 3);
  EXPECT_EQ(popup.title, OrvantaTest::shippedText(3274));
  EXPECT_EQ(popup.buttons, std::vector<std::string>{OrvantaTest::shippedText(3273)});
  // The expected body is a heading line, then one line per reason run through reasonText, then a
  // closing line. Every line but the last ends in a newline. For example, two reasons r1 and r2
  // give head, newline, r1, newline, r2, newline, tail.
  std::string expected = OrvantaTest::shippedText(3267);
  expected += "\n";
  for (std::int32_t reason : reasons) {
    expected += OrvantaTest::shippedText(GameNotificationGroup::reasonText(reason));
    expected += "\n";
  }
  expected += OrvantaTest::shippedText(3272);
  EXPECT_EQ(popup.text, expected);
  // mRemainingDoubled holds twice the time still left to arrival. With arrival at 100 and game
  // time at 40 it must be 120, within 1e-3.
  EXPECT_NEAR(manager.getNotificationGroup().mRemainingDoubled, 2.0 * (arrival - world.getGameTime()), 1e-3);

  // Stopped already: no second popup.
  manager.getNotificationGroup().checkFlightRequirements();
  EXPECT_EQ(world.mPopupQueue.getPopups().size(), before + 1);
}

// A docked ship fails the requirements too. Even so, the check leaves it in Orbit and queues no
// popup.
TEST_F(GameNotificationGroupTest, NothingHappensWhileTheShipIsDocked) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  Quill::FarlaneBase::GameWorld& world = dynamic_cast<GameWorldSession&>(*manager.getWorld()).world();
  // nullptr is passed where the list of reasons is not wanted, and the call still returns the
  // plain verdict.
  ASSERT_FALSE(world.mPlayer.checkTravelRequirements(nullptr));
  const std::size_t before = world.mPopupQueue.getPopups().size();
  manager.getNotificationGroup().checkFlightRequirements();
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::Orbit);
  EXPECT_EQ(world.mPopupQueue.getPopups().size(), before);
}

// With a pilot on duty in every shift the requirements hold, so the check keeps the ship on its
// trajectory and stays silent.
TEST_F(GameNotificationGroupTest, AShipWithAPilotOnDutyFliesOn) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  Quill::FarlaneBase::GameWorld& world = dynamic_cast<GameWorldSession&>(*manager.getWorld()).world();
  Quill::FarlaneBase::CrewMember* pilot = hireCrewMember(2);  // piloting
  ASSERT_NE(pilot, nullptr);
  const std::uint32_t task = Quill::FarlaneBase::TempTask::PilotShipTask;
  // All four entries of the space-flight shift plan are the pilot task, so whichever entry
  // applies, the pilot is at the helm.
  pilot->setShiftPlan(Quill::FarlaneBase::TaskEnvironments::SpaceFlight, {task, task, task, task});
  // The pilot is hired and planned before the flight starts, so the requirement check below
  // already sees the ship crewed.
  underWay(manager);
  ASSERT_TRUE(world.mPlayer.checkTravelRequirements(nullptr));
  const std::size_t before = world.mPopupQueue.getPopups().size();
  manager.getNotificationGroup().checkFlightRequirements();
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::OnTrajectory);
  EXPECT_EQ(world.mPopupQueue.getPopups().size(), before);
}

// The check is never called by hand here. Emitting the fight-ended signal alone stops the ship and
// queues a popup, so the notification group must be connected to that signal.
TEST_F(GameNotificationGroupTest, TheEndOfAFightRunsTheCheck) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  Quill::FarlaneBase::GameWorld& world = underWay(manager);
  const std::size_t before = world.mPopupQueue.getPopups().size();
  world.mPlayer.mSpaceFightEndedSignal.emit();
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::Drift);
  EXPECT_EQ(world.mPopupQueue.getPopups().size(), before + 1);
}

// A pirate's last hit breaks the ship apart and wrecks its cockpit: the room's notification runs
// the check on a ship that can no longer travel, but the game over is what the player is told,
// and the wreck does not take up its course again.
TEST_F(GameNotificationGroupTest, AShipLostInAFightIsNotToldToSetANewCourse) {
  using namespace Quill::FarlaneBase;
  GameManager& manager = running(GameMode::NewCampaignGame);
  GameWorld& world = dynamic_cast<GameWorldSession&>(*manager.getWorld()).world();
  CrewMember* pilot = hireCrewMember(TempSkills::PilotingSkill);
  ASSERT_NE(pilot, nullptr);
  const std::uint32_t helm = TempTask::PilotShipTask;
  pilot->setShiftPlan(TaskEnvironments::SpaceFlight, {helm, helm, helm, helm});
  underWay(manager);
  // The flight runs for 100 frames before a pirate is spawned. The 20 frames after that give the
  // fight time to start, which the next assertion needs.
  frames(100);
  world.spawnPirateShip();
  frames(20);
  ASSERT_TRUE(world.mSpacefightArena.isRunning());
  // Popups raised by the fight's start are answered, then automatic answering is turned off, so
  // popups raised by the loss stay in the queue to be read.
  answerPopups();
  mAnswerPopups = false;
  const std::size_t before = world.mPopupQueue.getPopups().size();

  // A single hit of 1e9 damage on the arena's player ship is what this test relies on to lose the
  // fight.
  world.mSpacefightArena.mPlayerShip->takeDamage(1.0e9f);
  std::vector<Room*> rooms;
  // collectRooms appends the ship's rooms to the vector. Each cockpit of either kind is wrecked
  // with a repair of -1, so no seat for a pilot is left.
  world.mPlayerShip.collectRooms(rooms);
  bool wrecked = false;
  for (Room* room : rooms)
    if (room->mKind == TempRooms::CockpitSmall || room->mKind == TempRooms::Cockpit) {
      room->repair(-1.0f, true);
      wrecked = true;
    }
  // Without a cockpit to wreck, the requirement check below would fail for some other reason and
  // the test would prove nothing.
  ASSERT_TRUE(wrecked) << "the ship has a cockpit";
  // Two frames let the loss and the room's notification run before anything is read.
  frames(2);
  ASSERT_FALSE(world.mPlayer.checkTravelRequirements(nullptr));
  std::vector<std::string> titles;
  // Only popups queued after the loss are collected, starting at the count taken earlier.
  // std::next wants a signed distance, hence the cast from size_t.
  for (auto it = std::next(world.mPopupQueue.getPopups().begin(), static_cast<std::ptrdiff_t>(before));
       it != world.mPopupQueue.getPopups().end(); ++it)
    titles.push_back(it->title);
  // Exactly one new popup, the game over. A requirement popup beside it would make the list longer
  // and fail the match.
  EXPECT_EQ(titles, std::vector<std::string>{OrvantaTest::shippedText(3629)}) << "the game over alone";
  // The wrecked ship is left drifting rather than put back on its trajectory.
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::Drift);
}

// Reasons 0 to 3 each map to a text id of their own. Any other value, negative or large, gets the
// same id as reason 3.
TEST(GameNotificationGroupReasons, EachReasonHasItsTextAndUnknownOnesShareTheLast) {
  const std::pair<int, int> cases[] = {{0, 3268}, {1, 3269}, {2, 3270}, {3, 3271}, {-1, 3271}, {99, 3271}};
  // The reason is streamed on failure so the report names the failing case.
  for (const auto& [reason, text] : cases) EXPECT_EQ(GameNotificationGroup::reasonText(reason), text) << reason;
}

}  // namespace
