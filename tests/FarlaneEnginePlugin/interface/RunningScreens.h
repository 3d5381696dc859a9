#pragma once
// A new campaign game run until its screens exist, with the game's data folder searched and the
// shipped English texts installed: movie calls go in, recorded invokes come out.
#include "FarlaneEnginePlugin/host/RunningGameTest.h"

#include "host/GameWorldSession.h"
#include "online/PlayerProfileImpl.h"
#include "support/ShippedTexts.h"

#include "simulation/world/GameWorld.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace OrvantaTest {

class RunningScreens : public RunningGameTest {
protected:
  explicit RunningScreens(int slot) : mSlot(slot) {}

  // What the game needs before it is made, and its undoing after the game is gone.
  virtual void beforeGame() {}
  virtual void afterGame() {}

  void SetUp() override {
    RunningGameTest::SetUp();
    previousPaths = Vision::File.GetSearchPaths();
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    ASSERT_TRUE(installShippedTexts());
    beforeGame();
    GameSessionFactory::Installed = mPreviousFactory;  // the GameWorld's
    PlayerProfileImpl::CreatePlayerProfile();
    manager = &create(GameMode::NewCampaignGame, mSlot);
    untilGenerated(*manager);
    mMovie->ExternalCall("guiLoaded_main");
    // The screens come when the game is ready, which may wait for the ship's background loads.
    for (int i = 0; i < 3000 && manager->getLoadPhase() != 7; ++i) frameAndWait();
    ASSERT_EQ(manager->getLoadPhase(), 7);
    world = &dynamic_cast<GameWorldSession&>(*manager->getWorld()).world();
  }
  void TearDown() override {
    GameManager::DestroyGameManager();
    std::filesystem::remove(slotFile(mSlot));
    RunningGameTest::TearDown();
    PlayerProfileImpl::DestroyPlayerProfile();
    UISync::DestroyUISync(UISyncType::LocaDatabase);
    afterGame();
    Vision::File.RemoveAllSearchPaths();
    for (const std::string& path : previousPaths) Vision::File.AddSearchPath(path.c_str());
  }

  // One frame, with a moment for the background loader.
  void frameAndWait() {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void call(const char* method, std::vector<VScaleformValue> args = {}) {
    mMovie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  std::vector<std::vector<VScaleformValue>> invokes(const std::string& path) const {
    std::vector<std::vector<VScaleformValue>> found;
    for (const auto& record : mMovie->GetInvokes())
      if (record.path == path) found.push_back(record.args);
    return found;
  }

  GameManager* manager = nullptr;
  Quill::FarlaneBase::GameWorld* world = nullptr;

private:
  const int mSlot;
  std::vector<std::string> previousPaths;
};

}  // namespace OrvantaTest
