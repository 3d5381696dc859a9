/*
 * Finds the per-user storage folder from three environment variables in fixed priority, creates it
 * when missing, narrows its permissions and takes a process-long lock file in it.
 * lockStorageFolder appends the lock file name directly, so it needs the trailing '/' that
 * userStorageFolder adds.
 */
#include "Platform/os/StorageFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::OS {

bool restrictToUser(const std::string& path, unsigned mode) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  // A path the user does not own, or a sticky shared folder, is left unchanged and counts as
  // success, because only the owner may chmod it.
  if (info.st_uid != ::geteuid() || (info.st_mode & S_ISVTX)) return true;
  // Compares every mode bit, including setuid, setgid and sticky, so chmod runs only when they
  // differ.
  if ((info.st_mode & 07777) == mode) return true;
  return ::chmod(path.c_str(), mode) == 0;
}

std::string userStorageFolder(std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return std::string();
  };
  fs::path folder;
  if (const char* home = std::getenv("ORVANTA_HOME"); home && *home) {
    folder = home;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    folder = fs::path(xdg) / "Orvanta";
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    folder = fs::path(user) / ".local" / "share" / "Orvanta";
  } else {
    return fail("no storage folder: neither ORVANTA_HOME, XDG_DATA_HOME nor HOME is set");
  }
  std::error_code ec;
  const bool existed = fs::exists(folder, ec);
  // An existing path that is not a directory is refused rather than replaced.
  if (existed && !fs::is_directory(folder, ec))
    return fail("storage folder \"" + folder.string() + "\" is not a folder");
  if (!existed) {
    fs::create_directories(folder, ec);
    // The directory check after create_directories catches a failure that leaves `ec` unset.
    if (ec || !fs::is_directory(folder, ec))
      return fail("storage folder \"" + folder.string() + "\" cannot be created: " + ec.message());
  }
  // Needs both write and search permission for the real user, or no file inside could be made.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return fail("storage folder \"" + folder.string() + "\" is not writable");
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  // The result is ignored: a folder that cannot be narrowed is still used.
  restrictToUser(text, 0700);
  if (error) error->clear();
  return text;
}

StorageLock lockStorageFolder(const std::string& folder, std::string* error) {
  const std::string path = folder + "orvanta.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open \"" + path + "\": " + std::strerror(errno);
    return StorageLock::Failed;
  }
  int result;
  // Retries while a signal interrupts flock; LOCK_NB makes a lock held elsewhere fail at once
  // instead of blocking.
  do result = ::flock(fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result == 0) return StorageLock::Held;  // the descriptor stays open: the lock lasts the process
  const int why = errno;
  ::close(fd);
  if (why == EWOULDBLOCK) return StorageLock::Busy;
  if (error) *error = "cannot lock \"" + path + "\": " + std::strerror(why);
  return StorageLock::Failed;
}

}  // namespace Platform::OS
