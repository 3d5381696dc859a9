#pragma once
// A new campaign game in a save slot of its own, run until its screens exist: movie calls go in,
// recorded invokes come out.
#include "support/RunningGame.h"

#include <filesystem>
#include <string>
#include <vector>

namespace OrvantaTest {

class RunningScreens : public RunningGame {
protected:
  explicit RunningScreens(int slot) : mSlot(slot) {}

  // What the game needs before it is made, and its undoing after the game is gone.
  virtual void beforeGame() {}
  virtual void afterGame() {}

  void SetUp() override {
    RunningGame::SetUp();
    if (HasFatalFailure()) return;
    beforeGame();
    manager = &running(GameMode::NewCampaignGame, mSlot);
    ASSERT_EQ(manager->getLoadPhase(), 7);
    world = &RunningGame::world();
  }
  void TearDown() override {
    GameManager::DestroyGameManager();
    std::filesystem::remove(slotFile(mSlot));
    RunningGame::TearDown();
    afterGame();
  }

  void call(const char* method, std::vector<VScaleformValue> args = {}) {
    mMovie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  // Through the navigation screen: its first planet label, then the start button.
  void startFlight() {
    call("solarMapNavigation_pressed", {VScaleformValue(2)});
    frames(1);
    call("solarMapPlanetLabel_pressed", {VScaleformValue(0)});
    frames(1);
    call("flightPlanStartFlightButtonPressed");
    frames(1);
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
};

}  // namespace OrvantaTest
