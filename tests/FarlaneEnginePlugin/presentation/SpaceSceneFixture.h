/*
 * Builds a game world from a fixed seed using the shipped data, defines the game states, and hands
 * world, states, prefab loader, camera, ship and click signal to the code under test as one
 * SpaceScene value. The camera only records its preset and emits the transitions a test plays, and
 * the ship only exposes a model entity and counts dock and yard calls. Tests drive the scene by
 * calling Camera::transition, placing Ship::model, switching states with enter() and serving
 * prefab requests with settle(). Log lines are captured from SetUp on, so logged() can search
 * them.
 */
#pragma once
// A started game world of a fixed seed with the shipped data, the game states, a prefab loader and
// the scene pieces the maps and stations follow: a camera whose transitions the test plays and a
// ship model entity the test places.

#include "presentation/AsyncPrefabLoader.h"
#include "presentation/SpaceScene.h"

#include "framework/GameState.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/MeshDrawing.h"
#include "Platform/engine/Renderer.h"
#include "Platform/engine/Sky.h"
#include "Platform/engine/Vision.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace SpaceSceneTest {

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;

struct Camera : ShipCameraView {
  PresetSignal signal;
  std::int32_t preset = 0;
  PresetSignal& presetTransitionSignal() override { return signal; }
  std::int32_t currentPreset() const override { return preset; }
  hkvVec3 cameraObjectPosition() const override { return {}; }
  // The preset is set before emitting, so a listener that reads currentPreset() during the signal
  // already sees the target.
  void transition(std::int32_t from, std::int32_t to, float progress) {
    preset = to;
    signal.emit(from, to, progress);
  }
};

struct Ship : ShipPlacement {
  VisBaseEntity_cl* model = nullptr;
  int docks = 0, yardPlacements = 0;
  VisBaseEntity_cl* shipModelEntity() const override { return model; }
  void dockAtSpaceStation() override { ++docks; }
  void placeInShipYard() override { ++yardPlacements; }
};

class SpaceSceneFixture : public ::testing::Test {
protected:
  // A fixed seed generates the same system on every run, and the tests depend on it, for example
  // on planet 0 being the cataport.
  static constexpr std::uint32_t Seed = 13541846u;

  void SetUp() override {
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    Quill::QuillBase::defineGameStates(states);
    world = makeWorld(Seed);
    ASSERT_TRUE(world);
    ship.model = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(), "models/props/prop.model");
    // Captures every log line so logged() can search them; TearDown clears the listener before
    // removing the objects.
    hkvLog::SetListener([this](hkvLog::Level, const std::string& text) { log.push_back(text); });
  }
  void TearDown() override {
    hkvLog::SetListener(nullptr);
    Vision::Game.RemoveAllObjects();
    Vision::File.RemoveAllSearchPaths();
  }

  // Returns null when the solar system cannot be generated, and SetUp's ASSERT_TRUE then stops the
  // test. Otherwise it buys ship model 0, installs its rooms and starts a new game, in that order.
  static std::unique_ptr<Quill::FarlaneBase::GameWorld> makeWorld(std::uint32_t seed) {
    Quill::FarlaneBase::GalaxySettings settings;
    settings.mSeed = seed;
    auto made = Quill::FarlaneBase::GameWorld::CreateNew(settings);
    if (!made->generateCurrentSolarSystem()) return nullptr;
    made->mPlayer.buyShip(*made->mShipCatalogue.getShipModel(0), false);
    made->installShipModelRooms(0);
    made->startNewGame(Quill::FarlaneBase::WorldStartMode::NewGame);
    return made;
  }

  // The scene holds pointers to the fixture's members, so it is valid only while the fixture
  // lives.
  SpaceScene scene() {
    SpaceScene s;
    s.world = world.get();
    s.states = &states;
    s.loader = &loader;
    s.camera = &camera;
    s.ship = &ship;
    s.clicks = &clicks;
    return s;
  }
  // Serves every prefab request.
  void settle() {
    // Updates the loader at most 2000 times with a 1 ms sleep between updates. It returns once
    // nothing is loading, but never before the fourth update (i > 2), and fails the test if
    // loading never ends.
    for (int i = 0; i < 2000; ++i) {
      loader.update();
      if (!loader.mLoading && i > 2) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "prefabs still loading";
  }
  // Sets exactly these game states and commits them.
  void enter(std::initializer_list<int> set) {
    // The current states are cleared first, so no state from an earlier call carries over;
    // committing once at the end makes the whole set one change.
    states.current = {};
    for (int state : set) states.setState(state);
    states.commit();
  }
  bool logged(const std::string& text) const {
    // Matches a substring of any captured line, so a fragment such as "white is used" is enough.
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  Quill::QuillBase::GameStateMachine states;
  std::unique_ptr<Quill::FarlaneBase::GameWorld> world;
  AsyncPrefabLoader loader;
  Camera camera;
  Ship ship;
  Quill::QuillBase::Signal<void (*)(InputEvent*)> clicks;
  std::vector<std::string> log;
};

}  // namespace SpaceSceneTest
