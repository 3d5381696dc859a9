/*
 * Defines the factory slot, which stays null until something installs one.
 */
#include "host/GameSession.h"

namespace Quill::Farlane {

GameSessionFactory* GameSessionFactory::Installed = nullptr;

}  // namespace Quill::Farlane
