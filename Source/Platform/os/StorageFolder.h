#pragma once
#include <string>

namespace Platform::OS {

// The per-user storage folder: $ORVANTA_HOME, else $XDG_DATA_HOME/Orvanta/, else
// ~/.local/share/Orvanta/; created when missing. Always ends in '/'; empty when it cannot be made.
std::string userStorageFolder();

}  // namespace Platform::OS
