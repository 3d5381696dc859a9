#pragma once
// The running game as the player ship's scene sees it: the simulation it follows and the views of
// the presentation objects around it. The game manager fills it when it builds the ship.

#include "presentation/ShipSceneViews.h"

#include "framework/GameState.h"

namespace Quill::FarlaneBase {
class Player;
class SpaceShip;
class TimeKeeper;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class AsyncPrefabLoader;

struct ShipScene {
  FarlaneBase::TimeKeeper* clock = nullptr;
  FarlaneBase::Player* player = nullptr;
  // The ship the scene shows (set when the ship is bound).
  FarlaneBase::SpaceShip* ship = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
  AsyncPrefabLoader* loader = nullptr;
  // Views; null while their owner is not built.
  ShipCameraView* camera = nullptr;
  StationAnchors* stations = nullptr;
  PassengerFigureDresser* passengerDresser = nullptr;
  CrewFigureHolder* crewFigures = nullptr;
  // The passenger's figure gender (true: female); the passenger class answers it once it exists.
  bool (*passengerIsFemale)(const FarlaneBase::Passenger*) = nullptr;
  // True while the ship screen's synchroniser exists (rooms then show a construction placeholder).
  bool (*shipScreenOpen)() = nullptr;

  bool hasState(int state) const { return states && states->isSet(state); }
};

}  // namespace Quill::Farlane
