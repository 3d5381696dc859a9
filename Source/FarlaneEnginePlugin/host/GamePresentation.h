#pragma once
// The scene objects of a running game, as the game manager drives them. Each is optional: the
// presentation module installs a maker that builds them once the solar system is generated, and
// an absent object answers at once (a docking animation that is not shown has finished).

#include "framework/GameState.h"
#include "framework/MissingLinks.h"

#include <cstdint>
#include <memory>

namespace Quill::Farlane {

class AsyncPrefabLoader;
class GameSession;
class InputManager;

// The 3D player ship with its rooms.
class PlayerShipPresenter {
public:
  virtual ~PlayerShipPresenter() = default;
  // "departure" or "arrival".
  virtual void playDockingAnimation(const char* sequence) = 0;
  virtual bool isDockingAnimationFinished() const = 0;
  virtual void enterHyperTube() = 0;
  virtual void leaveHyperTube() = 0;
  virtual void dockAtSpaceStation() = 0;
  virtual void updateThrusterEffects(bool on) = 0;
  // Ammunition and cargo boxes, marked room cells.
  virtual void refreshProps() = 0;
};

class SolarMapPresenter {
public:
  virtual ~SolarMapPresenter() = default;
  virtual void createPlanets() = 0;
  virtual void createBackground(std::uint32_t systemSeed) = 0;
  virtual void clear() = 0;
};

class GalaxyMapPresenter {
public:
  virtual ~GalaxyMapPresenter() = default;
  virtual void generate() = 0;
};

class StationPresenter {
public:
  virtual ~StationPresenter() = default;
  // Shows the orbited station (or cataport) and anchors the camera preset to it.
  virtual void showOrbitedStation() = 0;
  virtual void clearStations() = 0;
};

// The markers of the other ships in the solar system.
class TravellerMarkerPresenter {
public:
  virtual ~TravellerMarkerPresenter() = default;
  // After a system was entered and the solar map filled.
  virtual void connectSignals() = 0;
  // After the world has left a system.
  virtual void clear() = 0;
};

class CrewFigurePresenter {
public:
  virtual ~CrewFigurePresenter() = default;
  virtual void buildCrewFigures() = 0;
  virtual void releaseCachedCharacters(bool keepCrew) = 0;
};

class StateCameraPresenter {
public:
  virtual ~StateCameraPresenter() = default;
  virtual void setTravelling(bool travelling) = 0;
};

class AtmosphereSoundPresenter {
public:
  virtual ~AtmosphereSoundPresenter() = default;
  virtual void initSounds() = 0;
};

class FightScenePresenter {
public:
  virtual ~FightScenePresenter() = default;
};

// What a game shows; every member may be null in a build without the presentation.
struct GamePresentation {
  std::unique_ptr<PlayerShipPresenter> playerShip;
  std::unique_ptr<SolarMapPresenter> solarMap;
  std::unique_ptr<GalaxyMapPresenter> galaxyMap;
  std::unique_ptr<StationPresenter> stations;
  std::unique_ptr<CrewFigurePresenter> crewFigures;
  std::unique_ptr<StateCameraPresenter> camera;
  std::unique_ptr<AtmosphereSoundPresenter> atmosphere;
  std::unique_ptr<FightScenePresenter> fightScene;
  std::unique_ptr<TravellerMarkerPresenter> travellerMarkers;

  // With the scene, every object but the fight's (the game manager keeps that one itself).
  void requireLinks(QuillBase::MissingLinks& missing) const {
    if (!missing.withScene) return;
    missing.require("GamePresentation", "playerShip", playerShip);
    missing.require("GamePresentation", "solarMap", solarMap);
    missing.require("GamePresentation", "galaxyMap", galaxyMap);
    missing.require("GamePresentation", "stations", stations);
    missing.require("GamePresentation", "crewFigures", crewFigures);
    missing.require("GamePresentation", "camera", camera);
    missing.require("GamePresentation", "atmosphere", atmosphere);
    missing.require("GamePresentation", "travellerMarkers", travellerMarkers);
  }
};

// What the game's owners lend the scene objects: the game states, the background prefab loader,
// the player's input. Any may be absent (a test without a menu has no input).
struct PresentationServices {
  QuillBase::GameStateMachine* states = nullptr;
  AsyncPrefabLoader* loader = nullptr;
  InputManager* input = nullptr;

  // The input only where the system manager runs the game.
  void requireLinks(QuillBase::MissingLinks& missing) const {
    missing.require("PresentationServices", "states", states);
    missing.require("PresentationServices", "loader", loader);
    if (missing.withSystem) missing.require("PresentationServices", "input", input);
  }
};

// Builds the scene objects of a game once its first solar system is generated.
using GamePresentationMaker = void (*)(GameSession& world, GamePresentation& presentation,
                                       const PresentationServices& services);

}  // namespace Quill::Farlane
