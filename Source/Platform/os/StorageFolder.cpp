#include "Platform/os/StorageFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Platform::OS {

std::string userStorageFolder() {
  namespace fs = std::filesystem;
  fs::path folder;
  if (const char* home = std::getenv("ORVANTA_HOME"); home && *home) {
    folder = home;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    folder = fs::path(xdg) / "Orvanta";
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    folder = fs::path(user) / ".local" / "share" / "Orvanta";
  } else {
    return {};
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return {};
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace Platform::OS
