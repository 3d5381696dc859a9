// The player ship's outside in a running game after it leaves an orbit: under way, docked again
// and in the hyper tunnel the hull shows its panel or its interior as the view calls for, no
// shield bubble without a shield, and each room its dirt, damage and wreck parts by its state,
// only while the rooms are in sight.
#include "support/RunningGame.h"

#include "control/GameWorldSession.h"
#include "framework/GameState.h"
#include "host/SceneTree.h"
#include "presentation/GameStateCamera.h"
#include "presentation/PlayerShip.h"
#include "presentation/SpaceShipRoomComponent.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::Room;
using Quill::FarlaneBase::TempRooms;
using Quill::QuillBase::GameState;

class ShipOutsideInGameTest : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    if (HasFatalFailure()) return;
    manager = &running(GameMode::NewCampaignGame, 1);
    ASSERT_EQ(manager->getLoadPhase(), 7);
    world = &RunningGame::world();
    ship = dynamic_cast<PlayerShip*>(manager->getPresentation().playerShip.get());
    camera = dynamic_cast<GameStateCamera*>(manager->getPresentation().camera.get());
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(camera, nullptr);
  }

  static bool shown(VisObject3D_cl* part) {
    return part && static_cast<VisBaseEntity_cl*>(part)->GetVisibleBitmask() != 0;
  }
  // What the camera's view and the rooms' wear call for that the scene does not show, one note
  // each; empty when the ship looks as it should.
  std::string mismatches() {
    std::string found;
    const auto expect = [&](VisObject3D_cl* part, bool wanted, const std::string& what) {
      if (part && shown(part) != wanted) found += " " + what + (wanted ? " hidden" : " shown");
    };
    const std::int32_t preset = camera->currentPresetId();
    const bool inside = preset == 0 || preset == 6;
    expect(ship->hullPart(0), !inside, "panel");
    expect(ship->hullPart(1), inside, "inner");
    expect(ship->hullPart(2), false, "shield");
    for (RoomSlot* slot : ship->activeSlots()) {
      if (!slot->roomObject) continue;
      const Room& room = *slot->room;
      const std::string name = "room (" + std::to_string(room.mColumn) + "," + std::to_string(room.mRow) + ")";
      const float damage = room.damage(), dirt = room.dirt();
      expect(slot->roomObject, inside, name);
      const auto part = [&](const char* key) { return findChildByKey<VisBaseEntity_cl>(slot->roomObject, key); };
      expect(part("l1"), inside && dirt >= 0.3f, name + " l1");
      expect(part("l2"), inside && dirt >= 0.6f, name + " l2");
      expect(part("d1"), inside && damage >= 0.5f, name + " d1");
      expect(part("d2"), inside && damage >= 0.75f && damage < 1.0f, name + " d2");
      expect(part("ba"), inside && damage >= 1.0f, name + " ba");
    }
    return found.empty() ? found : "preset " + std::to_string(preset) + ":" + found;
  }
  void setView(std::int32_t state) {
    auto& states = manager->getStateMachine();
    for (std::int32_t view : {GameState::ShipView, GameState::SolarView, GameState::SpaceStationView})
      states.clearState(view);
    states.setState(state);
    states.commit();
    frames(2);
  }
  // The wear that shows: a room dirty and worn to its first parts, another wrecked: two holds, the
  // ship flies without them.
  void wearRooms() {
    const auto hold = [](const Quill::FarlaneBase::RoomType& type) { return type.mKind == TempRooms::Cargo; };
    Room* dirty = installRoom(hold);
    Room* wrecked = installRoom(hold);
    ASSERT_NE(dirty, nullptr);
    ASSERT_NE(wrecked, nullptr);
    dirty->changeDirt(0.4f, true);
    dirty->repair(-0.6f, true);
    wrecked->repair(-1.0f, true);
    this->dirty = dirty;
    ASSERT_TRUE(framesUntil([&] {
      for (RoomSlot* slot : ship->activeSlots())
        if (!slot->component) return false;
      return true;
    })) << "the rooms' prefabs arrived";
  }

  GameManager* manager = nullptr;
  GameWorld* world = nullptr;
  PlayerShip* ship = nullptr;
  GameStateCamera* camera = nullptr;
  Room* dirty = nullptr;
};

// Docked, under way, docked again, in the hyper tunnel and in the next system the hull and the rooms
// look as the view of the moment calls for: the outside in the station, solar and tunnel views, the
// interior with its worn rooms in the ship view.
TEST_F(ShipOutsideInGameTest, AfterLeavingOrbitTheShipShowsWhatItsViewAndItsRoomsCallFor) {
  for (const auto& room : world->mPlayerShip.interior().rooms())
    ASSERT_NE(room->mKind, TempRooms::ShieldRoom) << "a ship without a shield";
  setView(GameState::ShipView);
  wearRooms();
  EXPECT_EQ(mismatches(), "") << "docked, in the ship view";
  setView(GameState::SpaceStationView);
  EXPECT_EQ(mismatches(), "") << "docked, in the station view";
  // Worn further out of sight: to both dirt parts and the second damage part.
  dirty->changeDirt(0.3f, true);
  dirty->repair(-0.2f, true);
  frames(1);
  EXPECT_EQ(mismatches(), "") << "worn in the station view";

  Quill::FarlaneBase::PlanetaryObject* home = world->mPlayerShip.getOrbitedPlanet();
  ASSERT_NE(home, nullptr);
  Quill::FarlaneBase::PlanetaryObject* target = world->mActiveSolarSystem.getPlanet(home->getIndex() == 0 ? 1 : 0);
  world->mPlayer.startFlight(false, world->mPlayerShip.calculateTrajectoryToPlanet(target, 1.0f, 0.0f));
  ASSERT_TRUE(framesUntil([&] { return world->mPlayerShip.getOrbitedPlanet() == nullptr; }, 200));
  frames(2);
  EXPECT_EQ(mismatches(), "") << "under way";
  setView(GameState::ShipView);
  EXPECT_EQ(mismatches(), "") << "under way, in the ship view";
  setView(GameState::SolarView);
  EXPECT_EQ(mismatches(), "") << "under way, in the solar view";

  manager->setTimeSpeed(3, true);
  ASSERT_TRUE(framesUntil([&] { return world->mPlayerShip.getOrbitedPlanet() == target; }, 40000));
  frames(2);
  EXPECT_EQ(mismatches(), "") << "docked after the flight";

  // Off to the next system from the inside and back out: the departure leaves the orbit again.
  setView(GameState::ShipView);
  EXPECT_EQ(mismatches(), "") << "docked after the flight, in the ship view";
  setView(GameState::SpaceStationView);
  const Quill::FarlaneBase::SolarSystemCoordinate here = world->mCurrentSolarSystem;
  const Quill::FarlaneBase::SolarSystemCoordinate next{here.sectorX, here.sectorY, here.systemIndex == 0 ? 1 : 0};
  const Quill::FarlaneBase::SolarSystemRecord* record = world->getSolarSystemName(next.sectorX, next.sectorY, next.systemIndex);
  ASSERT_NE(record, nullptr);
  manager->departToSolarSystem(*record, next);
  ASSERT_TRUE(framesUntil([&] { return manager->getStateMachine().isSet(GameState::PlayerShipHyperTunnel); }));
  frames(2);
  EXPECT_EQ(camera->currentPresetId(), 13);
  EXPECT_EQ(mismatches(), "") << "in the hyper tunnel";
  ASSERT_TRUE(framesUntil([&] { return manager->getLoadPhase() == 7; }));
  frames(2);
  EXPECT_EQ(mismatches(), "") << "arrived in the next system";
}

}  // namespace
