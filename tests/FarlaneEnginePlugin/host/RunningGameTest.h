#pragma once
// A fixture with the engine's frame loop, remote storage in a fresh home, the world double as the
// game's world and a game manager the test creates; everything goes at the end of the test.

#include "host/GameManager.h"
#include "host/VisionSignals.h"

#include "support/TestHome.h"
#include "WorldDouble.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvantaTest {

using namespace Quill::Farlane;

class RunningGameTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SteamAPI_Init());
    mPreviousFactory = GameSessionFactory::Installed;
    GameSessionFactory::Installed = &mFactory;
    VEngineClock::SetFixedStep(Step);
    mMovie = new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720);
    hkvLog::SetListener([this](hkvLog::Level, const std::string& text) { mLog.push_back(text); });
    Vision::GetTimer()->Freeze(false);
  }
  void TearDown() override {
    GameManager::DestroyGameManager();
    GameSessionFactory::Installed = mPreviousFactory;
    hkvLog::SetListener(nullptr);
    Vision::GetTimer()->Freeze(false);
    Vision::GetTimer()->SetTimeScale(1.0f);
    Vision::GetTimer()->EnableTimeScaling(false);
    VEngineClock::SetFixedStep(0.0);
    SteamAPI_Shutdown();
  }

  GameManager& create(GameMode::Enum mode = GameMode::NewGame, int slot = 0) {
    GameManager::CreateGameManager(mMovie.get(), mode, slot);
    return GameManager::GlobalManager();
  }
  // Frames, each after the generation (if one runs) has finished: the tests do not race it.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      if (GameManager* manager = GameManager::Find())
        Vision::GetThreadManager()->WaitForTask(const_cast<SolarSystemGenerationTask*>(&manager->getGenerationTask()));
      VisionRunFrame();
    }
  }
  // Frames until the generation has run and the manager took it up.
  void untilGenerated(GameManager& manager) {
    for (int i = 0; i < 1000 && (manager.getLoadPhase() == 2 || manager.getLoadPhase() == 3 || i < 2); ++i) frames(1);
  }
  GameManager& running(GameMode::Enum mode = GameMode::NewGame) {
    GameManager& manager = create(mode);
    untilGenerated(manager);
    mMovie->ExternalCall("guiLoaded_main");
    frames(1);
    return manager;
  }
  WorldDouble& world() { return *mFactory.last; }
  bool logged(const std::string& text) const {
    for (const auto& line : mLog)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::string slotFile(int slot) const {
    return SteamRemoteStorage()->GetFolder() + "saveslot" + std::to_string(slot) + ".sav";
  }

  static constexpr double Step = 0.2;
  OrvantaTest::TestHome mHome;
  WorldDoubleFactory mFactory;
  GameSessionFactory* mPreviousFactory = nullptr;
  VisionSignals mBridge;
  VScaleformMovieInstancePtr mMovie;
  std::vector<std::string> mLog;
};

}  // namespace OrvantaTest
