// Crew figures on the ship: built on hiring (at once from the kit's cache), hung into the ship
// model, hidden in stations and outside the ship view, removed on firing, and picked by clicks.
#include "presentation/CrewCharacterManager.h"

#include "../simulation/ships/RoomFixture.h"
#include "FigureTestSupport.h"
#include "presentation/BubbleComponent.h"
#include "presentation/GameStateCamera.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/world/Player.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <array>

using namespace Quill::Farlane;
using namespace Quill::FarlaneBase;
using OrvantaTest::SignalRecorder;

namespace {

// Tests compare a figure's mask with either Shown or 0.
constexpr unsigned int Shown = CrewCharacterManager::ShownMask;

// Eight crew members get ids 50 to 57 and profile seeds 300 to 307, on a real room ship. The
// members are declared so that crew, rooms and world exist before player and manager are built
// from them.
struct ManagerFixture : ::testing::Test, OrvantaTest::CharacterParts {
  ManagerFixture() {
    for (std::size_t s = 0; s < crew.size(); ++s) {
      crew[s].identity().mCharacterId = 50 + static_cast<std::uint32_t>(s);
      crew[s].identity().mRace.mId = 0;
      crew[s].identity().mGender.mId = 0;
      crew[s].identity().mLeaning = -0.5f;
      crew[s].identity().mProfileSeed = 300 + static_cast<std::uint32_t>(s);
    }
    // Flight is set before any hire. FiguresBuiltWhileDockedStartHidden switches to a station
    // first and expects hidden figures.
    player.setTaskEnvironment(TaskEnvironments::SpaceFlight);
    // Every signal the manager listens to belongs to the fixture, so tests can emit tick,
    // environment and need-level changes, or ship clicks, directly.
    signals.tick = &tick;
    signals.taskEnvironment = &player.mTaskEnvironmentChangedSignal;
    signals.needLevel = &player.mCrewNeedLevelSignal;
    signals.ship = &ship;
    manager = std::make_unique<CrewCharacterManager>(player, *kit, nullptr, signals);
  }
  ~ManagerFixture() override { manager.reset(); }

  // Marking the member employed before emitting the hired signal follows the order a real hire
  // uses.
  void hire(int slot) {
    crew[static_cast<std::size_t>(slot)].setEmployed(true);
    player.mCrewMemberHiredSignal.emit(slot, &crew[static_cast<std::size_t>(slot)]);
  }
  // This dereferences figure(slot), so call it only once that slot's figure exists.
  VisBaseEntity_cl* body(int slot) const { return manager->figure(slot)->shipBody(); }
  // Puts a figure's anchors (body and head) at a point of the ship's plane (x, z).
  void place(int slot, float x, float z) {
    body(slot)->SetPosition(hkvVec3(x, 0.0f, z));
    manager->figure(slot)->shipHead()->SetPosition(hkvVec3(x, 0.0f, z));
  }
  // The click passes -1, -1 and a cleared handled flag. The result is whether any listener set
  // that flag.
  bool click(float x, float y) {
    std::uint8_t handled = 0;
    ship.clicks.emit(x, y, -1, -1, &handled);
    return handled != 0;
  }

  // It is static so a default member initialiser can call it. It stores pointers into members,
  // which must outlive world.
  static PlayerWorld worldOf(std::array<CrewMember, 8>& members) {
    PlayerWorld w;
    for (std::size_t s = 0; s < members.size(); ++s) w.crew[s] = &members[s];
    return w;
  }

  std::array<CrewMember, 8> crew;
  RoomTest::RoomWorld rooms;  // the player's real ship
  PlayerWorld world = worldOf(crew);
  Player player{*rooms.ship, world};
  OrvantaTest::TestShipHost ship;
  Quill::QuillBase::Signal<void (*)(float)> tick;
  FigureSignals signals;
  std::unique_ptr<CrewCharacterManager> manager;
};

TEST_F(ManagerFixture, ACachedCharacterIsPlacedDuringTheHiringCall) {
  kit->constructCharacter(person(50));  // the job market showed its photo
  settle();
  hire(0);
  CharacterComponent* figure = manager->figure(0);
  ASSERT_NE(figure, nullptr);
  // The member was cached by the earlier construction, so hiring places the figure inside the call
  // and leaves nothing pending.
  EXPECT_TRUE(manager->pendingIds().empty());
  EXPECT_EQ(figure->crewSlot(), 0);
  EXPECT_EQ(body(0)->GetParent(), ship.model);
  EXPECT_FLOAT_EQ(body(0)->GetLocalOrientation().x, 180.0f);
  EXPECT_EQ(figure->visibleMask(), Shown);
  EXPECT_NE(crew[0].presentedFigureGender(), static_cast<std::int32_t>(Quill::QuillBase::None));
  // The bubble rides on the head.
  EXPECT_NE(figure->shipHead()->GetComponentOfType(BubbleComponent::GetClassTypeId()), nullptr);
}

TEST_F(ManagerFixture, AFigureBuiltLaterArrivesThroughTheKitAndFiringRemovesIt) {
  hire(1);
  EXPECT_EQ(manager->figure(1), nullptr);
  // An uncached member waits as a pending id (51 for slot 1) until settle delivers the figure.
  EXPECT_EQ(manager->pendingIds(), std::vector<std::uint32_t>{51});
  settle();
  ASSERT_NE(manager->figure(1), nullptr);
  VisBaseEntity_cl* first = body(1);

  player.mCrewMemberFiredSignal.emit(1, &crew[1]);
  EXPECT_EQ(manager->figure(1), nullptr);
  // Firing also deletes the body entity from the scene.
  EXPECT_FALSE(Vision::Game.Contains(first));

  // A new member in the same slot gets a figure of its own.
  crew[1].identity().mCharacterId = 99;
  hire(1);
  settle();
  ASSERT_NE(manager->figure(1), nullptr);
  ASSERT_NE(kit->findCached(99), nullptr);
  // The new member's body is the kit's cached entity for id 99, not a reuse of the fired figure.
  EXPECT_EQ(body(1), kit->findCached(99)->mShip[AppearancePart::Body]);
}

TEST_F(ManagerFixture, StationsAndOtherPresetsHideTheFigures) {
  hire(0);
  hire(1);
  settle();
  manager->setCharactersVisible(true);

  player.mTaskEnvironmentChangedSignal.emit(TaskEnvironments::SpaceStation);
  EXPECT_EQ(manager->figure(0)->visibleMask(), 0u);
  EXPECT_EQ(body(1)->GetVisibleBitmask(), 0u);
  player.mTaskEnvironmentChangedSignal.emit(TaskEnvironments::SpaceFlight);
  EXPECT_EQ(body(1)->GetVisibleBitmask(), Shown);

  struct Case {
    std::int32_t environment;
    std::int32_t preset;
    bool visible;
  };
  // Preset 0 shows figures in flight and in fight, and presets 3, 1 and 9 hide them. A station
  // hides them even at preset 0.
  const Case cases[] = {
      {TaskEnvironments::SpaceFlight, 3, false}, {TaskEnvironments::SpaceFlight, 0, true},
      {TaskEnvironments::SpaceFight, 1, false},  {TaskEnvironments::SpaceFight, 0, true},
      {TaskEnvironments::SpaceFlight, 9, false}, {TaskEnvironments::SpaceStation, 0, false},
  };
  for (const Case& c : cases) {
    // The environment signal is emitted only on a change, so each case starts from the environment
    // it names.
    if (c.environment != manager->environment()) player.mTaskEnvironmentChangedSignal.emit(c.environment);
    manager->onCameraPresetChanged(1, c.preset, 0.5f);
    EXPECT_EQ(manager->charactersVisible(), c.visible) << c.environment << " " << c.preset;
    EXPECT_EQ(manager->figure(0)->visibleMask(), c.visible ? Shown : 0u) << c.environment << " " << c.preset;
  }
}

TEST_F(ManagerFixture, FiguresBuiltWhileDockedStartHidden) {
  player.setTaskEnvironment(TaskEnvironments::SpaceStation);
  hire(2);
  settle();
  ASSERT_NE(manager->figure(2), nullptr);
  EXPECT_EQ(body(2)->GetVisibleBitmask(), 0u);
}

TEST_F(ManagerFixture, AClickPicksTheNearestFigureWithinOneUnit) {
  hire(0);
  hire(1);
  hire(2);
  settle();
  SignalRecorder<PlayerCrewMember*> clicked(manager->mCrewMemberClickedSignal);
  place(0, 10.0f, 0.0f);
  place(1, 12.0f, 0.0f);
  place(2, 11.3f, 0.0f);
  // The 0.09 is the squared distance 0.3². Slots 0 and 1 are 1 away, which is also 1.0 squared.
  EXPECT_TRUE(click(11.0f, 0.0f));  // slots 0 and 1 at 1.0, slot 2 at 0.09
  EXPECT_EQ(std::get<0>(clicked.seen.back()), &crew[2]);

  place(2, 40.0f, 0.0f);
  const std::size_t before = clicked.count();
  // A distance of exactly 1.0 is outside the limit, so nothing is picked and the flag stays clear.
  EXPECT_FALSE(click(11.0f, 0.0f));  // exactly 1.0 from both: nobody
  EXPECT_EQ(clicked.count(), before);

  place(0, 10.5f, 0.0f);
  place(1, 11.5f, 0.0f);
  EXPECT_TRUE(click(11.0f, 0.0f));  // equally near: the lower slot wins
  EXPECT_EQ(std::get<0>(clicked.seen.back()), &crew[0]);

  std::uint8_t handled = 1;  // a listener before us took it
  ship.clicks.emit(10.5f, 0.0f, 0, 0, &handled);
  // The count went from before to before + 1 with the tie click, and the pre-handled emit adds
  // nothing to it.
  EXPECT_EQ(clicked.count(), before + 1);
}

TEST_F(ManagerFixture, FiguresMoveWithAReplacedShipModel) {
  hire(0);
  settle();
  VisBaseEntity_cl* newModel = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(100, 0, 0));
  manager->detachCharactersFromShip();
  EXPECT_EQ(body(0)->GetParent(), nullptr);
  manager->attachCharactersToShip(newModel);
  EXPECT_EQ(body(0)->GetParent(), newModel);
  // The body's world x ends at the new model's 100, which shows it now follows that model.
  EXPECT_FLOAT_EQ(body(0)->GetPosition().x, 100.0f);
}

}  // namespace
