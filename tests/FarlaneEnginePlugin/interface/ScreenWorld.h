#pragma once
// A started game world, its game states and a recording movie, for the screens that mirror a
// running game; the shipped texts are installed in English.
#include "host/Game.h"
#include "host/UISync.h"
#include "host/VisionSignals.h"

#include "framework/GameState.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include "support/ShippedTexts.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvantaTest {

class ScreenWorld : public ::testing::Test {
protected:
  static constexpr std::uint32_t Seed = 13541846u;

  void SetUp() override {
    ASSERT_TRUE(installShippedTexts()) << "build/Data/locadb missing";
    Quill::QuillBase::defineGameStates(states);
    Quill::FarlaneBase::GalaxySettings settings;
    settings.mSeed = Seed;
    world = Quill::FarlaneBase::GameWorld::CreateNew(settings);
    ASSERT_TRUE(world->generateCurrentSolarSystem());
    world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(0), false);
    world->installShipModelRooms(0);
    world->startNewGame(Quill::FarlaneBase::WorldStartMode::NewGame);
  }
  void TearDown() override { Quill::Farlane::UISync::DestroyUISync(Quill::Farlane::UISyncType::LocaDatabase); }

  // The movie calls the game.
  void call(const char* method, std::vector<VScaleformValue> args = {}) {
    movie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  // The invokes of `path` since the last clear, oldest first.
  std::vector<std::vector<VScaleformValue>> invokes(const std::string& path) const {
    std::vector<std::vector<VScaleformValue>> found;
    for (const auto& record : movie->GetInvokes())
      if (record.path == path) found.push_back(record.args);
    return found;
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> found;
    for (const auto& record : movie->GetInvokes()) found.push_back(record.path);
    return found;
  }
  static std::string text(int id) { return OrvantaTest::shippedText(id); }

  Quill::Farlane::VisionSignals bridge;  // movie calls reach Game::ScaleformSignal
  Quill::QuillBase::GameStateMachine states;
  std::unique_ptr<Quill::FarlaneBase::GameWorld> world;
  VScaleformMovieInstancePtr movie{new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720)};
};

}  // namespace OrvantaTest
