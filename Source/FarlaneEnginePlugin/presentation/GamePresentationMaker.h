#pragma once
// Builds the scene objects of a game once its first solar system is generated (the game
// manager's presentation maker).

#include "host/GamePresentation.h"

namespace Quill::Farlane {

// The player ship, bound to the player's ship with its signals connected and its room prefabs
// requested.
void makeGamePresentation(GameSession& world, GamePresentation& presentation, const PresentationServices& services);

}  // namespace Quill::Farlane
