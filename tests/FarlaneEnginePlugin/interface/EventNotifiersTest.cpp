// The crew and ship notification feeds on a started game.
#include "interface/EventNotifiers.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"
#include "FarlaneEnginePlugin/simulation/world/PlayerFixture.h"

#include "framework/TextFormatter.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/PopupQueue.h"

using namespace Quill::Farlane;

namespace {

class Feeds : public OrvantaTest::ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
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
  OrvantaTest::RecordingCrewMember first, second, other;
  first.name = "Vela";
  auto& player = world->mPlayer;
  player.mCrewMemberDiedSignal.emit(2, &first);
  player.mCrewMemberDiedSignal.emit(5, &other);
  player.mCrewMemberDiedSignal.emit(2, &second);
  ASSERT_EQ(crew.posted().size(), 3u);
  EXPECT_EQ(rechecks, 3);
  EXPECT_EQ(world->mPopupQueue.getNotifications().back().kind, 2);
  const std::string expected = Quill::QuillBase::formatText(text(3266).c_str(), {std::string("Vela")});
  EXPECT_EQ(world->mPopupQueue.getNotifications()[world->mPopupQueue.getNotifications().size() - 3].text, expected);

  player.mCrewMemberHiredSignal.emit(2, &first);
  ASSERT_EQ(crew.posted().size(), 1u);
  EXPECT_EQ(crew.posted()[0].slot, 5);
  EXPECT_GE(world->mPopupQueue.getNotifications().size(), 3u);  // the notifications themselves stay
  player.mCrewMemberFiredSignal.emit(5, &other);
  EXPECT_EQ(rechecks, 4);
}

TEST_F(Feeds, EachDestructionOfARoomPostsOne) {
  auto& rooms = world->mPlayerShip.interior().rooms();
  ASSERT_FALSE(rooms.empty());
  Quill::FarlaneBase::Room& room = *rooms.front();
  room.repair(-0.5f, true);
  EXPECT_TRUE(ship.posted().empty());  // damaged, not destroyed
  room.repair(-1.0f, true);
  ASSERT_EQ(ship.posted().size(), 1u);
  EXPECT_EQ(lastNotification(), Quill::QuillBase::formatText(text(3275).c_str(), {text(room.mNameTextId)}));
  room.repair(1.0f, true);
  room.repair(-1.0f, true);
  EXPECT_EQ(ship.posted().size(), 2u);
  EXPECT_EQ(ship.posted()[1].room, &room);
  EXPECT_EQ(rechecks, 2);
}

}  // namespace
