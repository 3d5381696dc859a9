#pragma once
#include <string>

namespace Platform::OS {

// The per-user storage folder: $ORVANTA_HOME, else $XDG_DATA_HOME/Orvanta/, else
// ~/.local/share/Orvanta/; created when missing. Always ends in '/'; empty when it cannot be made
// or written, with the reason in `error` when given. It holds the profile with its password, so it
// is kept private to the user (0700) when it is ours to change.
std::string userStorageFolder(std::string* error = nullptr);

// Narrows a folder or file to the user alone (`mode` 0700 or 0600) when the user owns it and it
// is not a shared folder (sticky bit, like /tmp). False only when a change was due and failed.
bool restrictToUser(const std::string& path, unsigned mode);

// One launcher a storage folder: an exclusive lock on "<folder>orvanta.lock", held until the
// process ends. Busy when another process holds it; Failed (reason in `error`) when the lock file
// cannot be made or locked.
enum class StorageLock { Held, Busy, Failed };
StorageLock lockStorageFolder(const std::string& folder, std::string* error = nullptr);

}  // namespace Platform::OS
