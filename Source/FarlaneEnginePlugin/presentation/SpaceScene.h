#pragma once
// The running game as the maps, markers and stations see it: the world they follow, the game
// states, the prefab loader, the camera whose transitions they fade with, the player ship's scene
// and the pointer input. The game manager's presentation maker fills it; a missing piece leaves
// out what depends on it.

#include "presentation/ShipSceneViews.h"

#include "framework/GameState.h"
#include "framework/Signal.h"

#include "Platform/engine/Vision.h"

namespace Quill::FarlaneBase {
class GameWorld;
}

namespace Quill::Farlane {

class AsyncPrefabLoader;
struct InputEvent;

// The player ship's scene as the maps and stations need it (the player ship implements it).
class ShipPlacement {
public:
  virtual ~ShipPlacement() = default;
  // The ship's model entity; null while it is not loaded.
  virtual VisBaseEntity_cl* shipModelEntity() const = 0;
  virtual void dockAtSpaceStation() = 0;
  virtual void placeInShipYard() = 0;
};

struct SpaceScene {
  FarlaneBase::GameWorld* world = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
  AsyncPrefabLoader* loader = nullptr;
  ShipCameraView* camera = nullptr;
  ShipPlacement* ship = nullptr;
  // The pointer's click signal (screen pixels).
  QuillBase::Signal<void (*)(InputEvent*)>* clicks = nullptr;

  bool hasState(int state) const { return states && states->isSet(state); }
};

}  // namespace Quill::Farlane
