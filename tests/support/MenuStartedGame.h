#pragma once
// A running game started as the launcher starts one: the system manager with its movie and input,
// and a new game chosen in its menu. The pointer reaches the game through the system manager's
// input (VInputManager's mouse), movie calls through the system manager's movie.
#include "control/SystemManager.h"
#include "support/RunningGame.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/SolarTraveller.h"

#include "Platform/engine/Input.h"
#include "Platform/engine/MeshDrawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace OrvantaTest {

class MenuStartedGame : public RunningGame {
protected:
  using SystemManager = Quill::Farlane::SystemManager;

  // The game of the menu's start mode (0 free, 1 campaign, 2 epic) in the slot, until its
  // screens are up. The game starts from the menu, as in the launcher: a press would otherwise
  // still skip the menu's intro and take the camera with it. Its sound manager loads the sound
  // project itself.
  void startFromMenu(int slot, int mode) {
    mSound.reset();
    protobufShutdown = SystemManager::ShutdownProtobufLibrary;
    SystemManager::ShutdownProtobufLibrary = [] {};  // later tests still use the records
    SystemManager::CreateSystemManager("en");
    movie = SystemManager::Get().getMovie();
    ASSERT_NE(movie, nullptr);
    call("guiLoaded_base");
    frames(1);
    call("MainMenu_GameSlotNew", {VScaleformValue(slot), VScaleformValue(mode)});
    ASSERT_NO_FATAL_FAILURE(untilPlaying());
  }
  // The game the system manager starts, until it runs with its screens up.
  void untilPlaying() {
    ASSERT_TRUE(framesUntil([] { return GameManager::Find() != nullptr; }));
    manager = GameManager::Find();
    untilGenerated(*manager);
    call("guiLoaded_main");
    untilReady(*manager);
    ASSERT_EQ(manager->getLoadPhase(), 7);
    frames(1);
  }
  void TearDown() override {
    VInputManager::GetMouse().Reset();
    SystemManager::DestroySystemManager();
    if (protobufShutdown) SystemManager::ShutdownProtobufLibrary = protobufShutdown;
    VFmodManager::GlobalManager().Reset();
    RunningGame::TearDown();
  }
  // A pilot hired and put at the helm on every shift of a flight.
  void hirePilot() {
    Quill::FarlaneBase::CrewMember* pilot = hireCrewMember(Quill::FarlaneBase::TempSkills::PilotingSkill);
    ASSERT_NE(pilot, nullptr);
    const std::uint32_t helm = Quill::FarlaneBase::TempTask::PilotShipTask;
    pilot->setShiftPlan(Quill::FarlaneBase::TaskEnvironments::SpaceFlight, {helm, helm, helm, helm});
  }
  // The navigation bar's solar map, once the camera has come to it.
  void openSolarMap() {
    call("solarMapNavigation_pressed", {VScaleformValue(2)});
    frames(150);
  }
  // The travel panel's go button's status argument (then the flight time and the message).
  static constexpr int TravelPanelReady = 0;
  static constexpr int TravelPanelRefused = 1;
  // The map's markers are not covered by the interface: a click on one reaches the map.
  void uncoverMap() {
    movie->SetFunctionAnswer("_root.guiManager.isGUIElementAtPos",
                             [](const VScaleformValue*, unsigned) { return VScaleformValue(false); });
  }
  // A click on the ship's marker where the solar map shows it; the travel panel's last go button,
  // empty when the panel last shown is not the ship's (none opened, or a planet beside the marker
  // took the click).
  std::vector<VScaleformValue> clickOn(Quill::FarlaneBase::SolarTraveller& traveller) {
    movie->ClearInvokes();
    const hkvVec2 at = traveller.getPosition(0.0f);
    float x = 0.0f, y = 0.0f;
    if (!Vision::Project2D(hkvVec3(at.x, at.y, 0.0f), x, y)) return {};
    VMouse& mouse = VInputManager::GetMouse();
    mouse.SetPosition(x, y);
    frames(1);
    mouse.SetButton(0, true);
    frames(1);
    mouse.SetButton(0, false);
    frames(1);
    std::vector<VScaleformValue> go;
    bool captain = false;
    for (const auto& record : movie->GetInvokes()) {
      if (record.path == "_root.guiManager.setTravelInfoCaptainName") captain = true;
      if (record.path == "_root.guiManager.setTravelInfoPlanetName") captain = false;
      if (record.path == "_root.guiManager.setTravelInfoGoButton") go = record.args;
    }
    return captain ? go : std::vector<VScaleformValue>{};
  }
  void call(const char* method, std::vector<VScaleformValue> args = {}) {
    movie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }

  void (*protobufShutdown)() = nullptr;
  VScaleformMovieInstance* movie = nullptr;
  GameManager* manager = nullptr;
};

}  // namespace OrvantaTest
