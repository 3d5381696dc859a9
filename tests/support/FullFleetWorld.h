#pragma once
// A generated system whose 21 planets bring the full fleets of pirates and traders, with the
// player's entry ship in orbit of its first planet and the game begun.
#include "simulation/world/GameWorld.h"

#include <memory>

namespace OrvantaTest {

std::unique_ptr<Quill::FarlaneBase::GameWorld> FullFleetWorld();

}  // namespace OrvantaTest
