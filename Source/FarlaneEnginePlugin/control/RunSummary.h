#pragma once
// The few lines a headless run ends with, so a person sees what the game did: the game day, the
// money, the cargo and the crew of the game that is running.

#include <string>

namespace Quill::Farlane {

class GameManager;

// Empty when no game runs or its world is still being generated.
std::string DescribeRunningGame(const GameManager* manager);

}  // namespace Quill::Farlane
