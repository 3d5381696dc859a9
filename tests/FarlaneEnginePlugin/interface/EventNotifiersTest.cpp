// The crew and ship notification feeds on a started game.
#include "interface/EventNotifiers.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"
#include "FarlaneEnginePlugin/simulation/world/CrewWorldFixture.h"

#include "framework/TextFormatter.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/PopupQueue.h"

using namespace Quill::Farlane;

namespace {

// Connects both notifiers to the popup queue with a shared recheck callback. The callback counts
// calls in rechecks through the pointer it was given.
class Feeds : public OrvantaTest::ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    // The lambda captures nothing, so it reaches the fixture through the void pointer passed
    // alongside it.
    const OwnerRecheck recheck([](void* self) { ++static_cast<Feeds*>(self)->rechecks; }, this);
    crew.connect(world->mPlayer, world->mPopupQueue, recheck);
    ship.connect(world->mPlayerShip.interior(), world->mPopupQueue, recheck);
  }
  std::string lastNotification() const { return world->mPopupQueue.getNotifications().back().text; }

  int rechecks = 0;
  CrewEventNotifier crew;
  ShipEventNotifier ship;
};

TEST_F(Feeds, DeathsStayRememberedUntilTheirSlotIsHiredAgain) {
  using CrewWorldTest::CrewWorld;
  auto& player = world->mPlayer;
  std::vector<Quill::FarlaneBase::CrewMember*> hired;
  // Six hires fill slots 0 to 5 in order, as the asserts below confirm.
  for (std::uint32_t seed = 1; seed <= 6; ++seed)
    hired.push_back(&CrewWorld::Hire(*world, CrewWorld::Applicant(*world, seed, 2, 0, 1, 2)));
  ASSERT_EQ(player.getCrewMember(2), hired[2]);
  ASSERT_EQ(player.getCrewMember(5), hired[5]);
  // Each death posts one entry and triggers one recheck. The first death's notification is second
  // to last, and the last notification has kind 2.
  hired[2]->die();
  hired[5]->die();
  ASSERT_EQ(crew.posted().size(), 2u);
  EXPECT_EQ(crew.posted()[0].slot, 2);
  EXPECT_EQ(rechecks, 2);
  const auto& notifications = world->mPopupQueue.getNotifications();
  const std::string expected = Quill::QuillBase::formatText(text(3266).c_str(), {hired[2]->getName()});
  ASSERT_GE(notifications.size(), 2u);
  EXPECT_EQ(notifications[notifications.size() - 2].text, expected);
  EXPECT_EQ(notifications.back().kind, 2);

  // The dead keep their slot until fired; the slot's next hire forgets the death.
  player.fireCrewMemberInSlot(2);
  // Firing the dead member triggers a recheck but keeps both posted deaths.
  EXPECT_EQ(rechecks, 3);
  EXPECT_EQ(crew.posted().size(), 2u);
  // Hiring into slot 2 drops that slot's death and leaves only slot 5.
  EXPECT_EQ(&CrewWorld::Hire(*world, CrewWorld::Applicant(*world, 7, 2, 0, 1, 2)), player.getCrewMember(2));
  ASSERT_EQ(crew.posted().size(), 1u);
  EXPECT_EQ(crew.posted()[0].slot, 5);
  EXPECT_GE(notifications.size(), 2u);  // the notifications themselves stay
}

TEST_F(Feeds, EachDestructionOfARoomPostsOne) {
  auto& rooms = world->mPlayerShip.interior().rooms();
  ASSERT_FALSE(rooms.empty());
  Quill::FarlaneBase::Room& room = *rooms.front();
  // A negative repair damages the room. Half damage does not destroy it, but a further full loss
  // does and posts once.
  room.repair(-0.5f, true);
  EXPECT_TRUE(ship.posted().empty());  // damaged, not destroyed
  room.repair(-1.0f, true);
  ASSERT_EQ(ship.posted().size(), 1u);
  EXPECT_EQ(lastNotification(), Quill::QuillBase::formatText(text(3275).c_str(), {text(room.mNameTextId)}));
  // Repairing and destroying the same room again posts a second entry for it. The two rechecks
  // match the two posts.
  room.repair(1.0f, true);
  room.repair(-1.0f, true);
  EXPECT_EQ(ship.posted().size(), 2u);
  EXPECT_EQ(ship.posted()[1].room, &room);
  EXPECT_EQ(rechecks, 2);
}

}  // namespace
