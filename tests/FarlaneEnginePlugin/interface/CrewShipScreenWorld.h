#pragma once
// A screen world on the large ship, under way with room for a crew and a lab, for the screens
// that show the crew and its work; the synchroniser under test goes before the world.
#include "FarlaneEnginePlugin/interface/ScreenWorld.h"
#include "FarlaneEnginePlugin/simulation/world/CrewWorldFixture.h"

#include <memory>

namespace OrvantaTest {

template <class Sync>
class CrewShipScreenWorld : public ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    world = CrewWorldTest::CrewWorld::NewGame();
    states.setState(Quill::QuillBase::GameState::PlayerShipFlying);
    states.commit();
  }
  void TearDown() override {
    sync.reset();
    ScreenWorld::TearDown();
  }

  std::unique_ptr<Sync> sync;
};

}  // namespace OrvantaTest
