#pragma once
// The crew's side of a running game's scene: the construction kit with the crew and passenger
// figures, the state camera and the ship ambience, made once the first solar system is generated.

#include "host/GamePresentation.h"
#include "presentation/CharacterEntityConstructionKit.h"
#include "presentation/CrewCharacterManager.h"
#include "presentation/PassengerFigures.h"

#include <memory>

namespace Quill::Farlane {

class AsyncPrefabLoader;
class PlayerShip;
class ShipFigureHost;

// The kit lives as long as the figures that use its records.
class CrewPresentation : public CrewFigurePresenter {
public:
  CrewPresentation(GameSession& world, AsyncPrefabLoader& loader, GameStateCamera* camera);
  ~CrewPresentation() override;
  // The figures stand in this ship from now on: its model, its clicks, its room objects and light.
  void showInShip(PlayerShip& ship);

  void buildCrewFigures() override { if (mManager) mManager->buildCrewFigures(); }
  void releaseCachedCharacters(bool keepCrew) override { mKit.releaseCachedCharacters(keepCrew); }

  CharacterEntityConstructionKit& kit() { return mKit; }
  CrewCharacterManager* manager() { return mManager.get(); }
  PassengerFigures* passengers() { return mPassengers.get(); }

private:
  CharacterEntityConstructionKit mKit;
  std::unique_ptr<ShipFigureHost> mShip;
  std::unique_ptr<CrewCharacterManager> mManager;
  std::unique_ptr<PassengerFigures> mPassengers;
};

// Fills the camera, crew figures and ambience of the game's presentation; the player ship, made
// after them (it follows the camera and re-hangs the figures), is joined with showInShip.
void makeCrewPresentation(GameSession& world, GamePresentation& presentation, const PresentationServices& services);

}  // namespace Quill::Farlane
