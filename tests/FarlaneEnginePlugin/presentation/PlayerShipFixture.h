#pragma once
// The player ship's scene on a real ship of the catalogue (model 0 with its start rooms), a real
// player, the game states, the prefab loader and the shipped data, with a camera and a station
// that the test steers. Files written into the test's own data folder take the place of shipped ones.

#include "../simulation/ships/RoomFixture.h"

#include "presentation/AsyncPrefabLoader.h"
#include "presentation/PlayerShip.h"
#include "presentation/SpaceShipRoomComponent.h"

#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/sound/Fmod.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace ShipSceneTest {

using namespace Quill::FarlaneBase;
using Quill::Farlane::AsyncPrefabLoader;
using ShipView = Quill::Farlane::PlayerShip;
using Quill::Farlane::RoomSlot;
using Quill::Farlane::ShipScene;
using Quill::Farlane::SpaceShipRoomComponent;

struct Host : ShipHost {
  double getGameTime() const override { return 1.0; }
  void raiseAchievementEvent(std::int32_t) override {}
  float getCargoValue() const override { return 0.0f; }
  bool hasMedicOnBoard() const override { return false; }
  const PlanetaryObject* getSystemCentre() const override { return nullptr; }
  MovingSolarObject* findSolarTraveller(std::uint32_t, std::int32_t) override { return nullptr; }
};

struct Camera : Quill::Farlane::ShipCameraView {
  PresetSignal signal;
  std::int32_t preset = 0;
  hkvVec3 position;
  PresetSignal& presetTransitionSignal() override { return signal; }
  std::int32_t currentPreset() const override { return preset; }
  hkvVec3 cameraObjectPosition() const override { return position; }
  void show(std::int32_t next) {
    const std::int32_t previous = preset;
    preset = next;
    signal.emit(previous, next, 1.0f);
  }
};

struct Station : Quill::Farlane::StationAnchors {
  VisObject3D_cl* root = nullptr;
  VisObject3D_cl* yard = nullptr;
  VisObject3D_cl* currentStationRoot() override { return root; }
  PlanetaryObject* currentStationPlanet() override { return nullptr; }
  VisObject3D_cl* shipYardObject() override { return yard; }
};

class ShipSceneFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Vision::File.AddSearchPath((home.path() + "data").c_str());
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    purge();
    Quill::QuillBase::defineGameStates(states);
    const ShipModel& model = *world.ships.getShipModel(0);
    ship.initFromShipModel(model, world.context, &host);
    for (int slot = 0; slot < 10; ++slot) {
      const StartRoomPlacement& start = world.ships.startRoom(model.mId, slot);
      if (!start.empty())
        ship.interior().addRoom(start.mColumn, start.mRow, world.type(start.mKind, start.mVariant), true);
    }
  }
  void TearDown() override {
    view.reset();
    Vision::Game.RemoveAllObjects();
    purge();
    Vision::File.RemoveAllSearchPaths();
  }
  // The shipped prefabs load the sound project they name; it goes with them.
  static void purge() {
    VFmodManager::GlobalManager().Reset();
    VPrefabManager::GlobalManager().PurgeAll();
    VisModelManager_cl::GlobalManager().PurgeAll();
    Vision::Shaders.PurgeAll();
    Vision::Animation.Reset();
  }
  void write(const std::string& path, const std::string& text) {
    OrvantaTest::writeFile(home.path() + "data/" + path, text);
  }

  ShipScene scene() {
    ShipScene s;
    s.clock = &clock;
    s.player = &player;
    s.states = &states;
    s.loader = &loader;
    s.camera = &camera;
    s.stations = &station;
    return s;
  }
  // Builds the scene, binds the ship and waits until every prefab has arrived.
  void build() {
    view = std::make_unique<ShipView>(scene());
    view->connectGame(nullptr, nullptr, nullptr);
    view->setShip(&ship);
    view->loadRoomPrefabs();
    settle();
  }
  void settle() {
    for (int i = 0; i < 2000; ++i) {
      loader.update();
      if (!loader.mLoading && i > 2) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "prefabs still loading";
  }
  // The first place of the grid where a room of the kind fits in the row (-1: any row).
  Room* place(int kind, int wantedRow = -1, int variant = 0) {
    const RoomType& type = world.type(kind, variant);
    ShipInterior& interior = ship.interior();
    for (int row = 0; row < interior.rows(); ++row)
      for (int column = 0; column < interior.columns(); ++column)
        if ((wantedRow < 0 || row == wantedRow) &&
            interior.canPlaceRoom(column, type.mPlacementFlag, row, type.mWidth, nullptr))
          return interior.addRoom(column, row, type, true);
    return nullptr;
  }
  const ShipView::Socket* socketAt(int column, int row) const {
    for (const auto& s : view->sockets().at(static_cast<std::size_t>(row)))
      if (s.column == column) return &s;
    return nullptr;
  }

  OrvantaTest::TestHome home;
  RoomTest::RoomWorld world;
  Host host;
  SpaceShip ship{world.services(), &world.ships};
  PopupQueue popups;
  Player player{ship, [this] {
                  PlayerWorld w;
                  w.popups = &popups;
                  return w;
                }()};
  TimeKeeper clock;
  Quill::QuillBase::GameStateMachine states;
  AsyncPrefabLoader loader;
  Camera camera;
  Station station;
  std::unique_ptr<ShipView> view;
};

}  // namespace ShipSceneTest
