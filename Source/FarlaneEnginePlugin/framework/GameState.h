#pragma once
// The game's 43 named states: where the ship is, which station place, camera view and clipboard
// page is open, and overlays. Four groups hold states that exclude each other.

#include "framework/StateMachine.h"

namespace Quill::QuillBase {

inline constexpr int GameStateCount = 43;
using GameStateBits = StateBits<GameStateCount>;
using GameStateMachine = StateMachine<GameStateCount>;
using GameStateHolder = QuillStateHolder<GameStateCount>;
using GameStateCallbackHelper = QuillStateCallbackHelper<GameStateCount>;

struct GameState {
  enum Enum {
    PlayerShipDocked = 0,
    PlayerShipFlying = 1,
    ShipYard = 2,
    EditRooms = 3,
    BuyRooms = 4,
    SpaceBar = 5,
    Trade = 6,
    Scan = 7,
    NavigationPlanning = 8,
    Clipboard = 9,
    TaskList = 10,
    PlanetInfo = 11,
    ShipView = 12,
    SolarView = 13,
    SpaceStationView = 14,
    MainMenu = 15,
    PauseMenu = 16,
    Unnamed17 = 17,
    SpaceStation = 18,
    PlanetScan = 19,
    BulletinBoard = 20,
    OrbitMenu = 21,
    LoadingScreen = 22,
    Loot = 23,
    SpaceFight = 24,
    SpaceFightView = 25,
    ViewMode = 26,
    Intercom = 27,
    Diplomacy = 28,
    Smuggle = 29,
    Unnamed30 = 30,
    HeroView = 31,
    GalaxyTravelViewe = 32,
    CataportView = 33,
    PlayerShipDockedAtCataport = 34,
    PlayerShipHyperTunnel = 35,
    SetSocialize = 36,
    ClipboardCrew = 37,
    ClipboardTasks = 38,
    ClipboardFinance = 39,
    ClipboardResearch = 40,
    ClipboardMissions = 41,
    ClipboardOverview = 42,
  };

  // Names as the game shows them in its console; 17 and 30 keep the machine's default name.
  static constexpr const char* Names[GameStateCount] = {
      "PlayerShipDocked", "PlayerShipFlying", "ShipYard", "EditRooms", "BuyRooms", "SpaceBar", "Trade", "Scan",
      "NavigationPlanning", "Clipboard", "TaskList", "PlanetInfo", "ShipView", "SolarView", "SpaceStationView",
      "MainMenu", "PauseMenu", "17", "SpaceStation", "PlanetScan", "BulletinBoard", "OrbitMenu", "LoadingScreen",
      "Loot", "SpaceFight", "SpaceFightView", "ViewMode", "Intercom", "Diplomacy", "Smuggle", "30", "HeroView",
      "GalaxyTravelViewe", "CataportView", "PlayerShipDockedAtCataport", "PlayerShipHyperTunnel", "SetSocialize",
      "ClipboardCrew", "ClipboardTasks", "ClipboardFinance", "ClipboardResearch", "ClipboardMissions",
      "ClipboardOverview"};
};

struct GameStateGroup {
  enum Enum { Ship = 0, Place = 1, View = 2, ClipboardPage = 3, Count = 4 };

  static constexpr GameStateBits Masks[Count] = {
      GameStateBits::FromWords(0x3u, 0xcu),
      GameStateBits::FromWords(0x340164u, 0x0u),
      GameStateBits::FromWords(0x82007000u, 0x3u),
      GameStateBits::FromWords(0x0u, 0x7e0u),
  };
};

// What the game manager does to a fresh machine outside the editor: the four groups and the names.
inline void defineGameStates(GameStateMachine& machine) {
  machine.addExclusiveGroups(GameStateGroup::Count);
  for (int g = 0; g < GameStateGroup::Count; ++g) machine.groups[g] = GameStateGroup::Masks[g];
  for (int i = 0; i < GameStateCount; ++i) machine.names[i] = GameState::Names[i];
}

}  // namespace Quill::QuillBase
