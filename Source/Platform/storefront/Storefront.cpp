#include "Platform/storefront/Storefront.h"

#include "Platform/engine/Log.h"
#include "Platform/os/StorageFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool gRunning = false;
ISteamRemoteStorage gRemoteStorage;
std::string gRemoteFolder;
// The files while the storage is in memory.
std::map<std::string, std::vector<char>> gMemoryFiles;
// Fixed buffers: the crash path may not allocate.
char gDumpFolder[4096];
char gComment[1024];
char gLastDump[4096 + 64];

void writeText(int fd, const char* text) {
  size_t len = std::strlen(text);
  while (len > 0) {
    ssize_t n = ::write(fd, text, len);
    if (n <= 0) return;
    text += n;
    len -= static_cast<size_t>(n);
  }
}

void formatUnsigned(char* out, unsigned long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && n < 23);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  out[n] = '\0';
}

constexpr const char* PartialSuffix = ".partial";

bool validName(const char* name) {
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0;
}
}  // namespace

bool SteamAPI_Init() {
  const char* fail = std::getenv("ORVANTA_STOREFRONT_FAIL");
  if (fail && std::strcmp(fail, "1") == 0) return false;
  std::string storage = Platform::OS::userStorageFolder();
  if (storage.empty()) {
    hkvLog::Error("Storefront: no storage folder for remote storage and crash reports");
    return false;
  }
  gRemoteFolder = storage + "remote/";
  std::error_code ec;
  std::filesystem::create_directories(gRemoteFolder, ec);
  // Files from older versions were written readable by everyone: narrow them to the user.
  Platform::OS::restrictToUser(gRemoteFolder, 0700);
  // A write cut short by a kill leaves its ".partial" file behind; the file it was to replace is whole.
  // A link at such a name (dangling or not) goes too: it is never written through.
  for (const auto& entry : std::filesystem::directory_iterator(gRemoteFolder, ec)) {
    const bool link = entry.is_symlink(ec);
    if (entry.path().extension() == PartialSuffix && (link || entry.is_regular_file(ec)))
      std::filesystem::remove(entry.path(), ec);
    else if (!link && entry.is_regular_file(ec))
      Platform::OS::restrictToUser(entry.path().string(), 0600);
  }
  std::strncpy(gDumpFolder, storage.c_str(), sizeof gDumpFolder - 1);
  gRunning = true;
  hkvLog::Info("Storefront started");
  return true;
}

void SteamAPI_Shutdown() {
  if (!gRunning) return;
  gRunning = false;
  hkvLog::Info("Storefront shut down");
}

bool SteamAPI_IsRunning() { return gRunning; }

void SteamAPI_SetMiniDumpComment(const char* comment) {
  std::strncpy(gComment, comment ? comment : "", sizeof gComment - 1);
  gComment[sizeof gComment - 1] = '\0';
}

void SteamAPI_WriteMiniDump(uint32_t exceptionCode, void*, uint32_t buildId) {
  if (!gDumpFolder[0]) return;
  char path[4096 + 64];
  char number[24];
  std::strcpy(path, gDumpFolder);
  std::strcat(path, "crash-");
  formatUnsigned(number, static_cast<unsigned long>(std::time(nullptr)));
  std::strcat(path, number);
  std::strcat(path, "-");
  formatUnsigned(number, static_cast<unsigned long>(::getpid()));
  std::strcat(path, number);
  std::strcat(path, ".txt");
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  writeText(fd, "Orvanta crash report\ncode: ");
  formatUnsigned(number, exceptionCode);
  writeText(fd, number);
  writeText(fd, "\nbuild: ");
  formatUnsigned(number, buildId);
  writeText(fd, number);
  writeText(fd, "\ncomment: ");
  writeText(fd, gComment);
  if (!gComment[0] || gComment[std::strlen(gComment) - 1] != '\n') writeText(fd, "\n");
  writeText(fd, "backtrace:\n");
  void* frames[64];
  int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, fd);
  ::close(fd);
  std::memcpy(gLastDump, path, std::strlen(path) + 1);
}

std::string SteamAPI_LastMiniDumpPath() { return gLastDump; }

ISteamRemoteStorage* SteamRemoteStorage() { return gRunning ? &gRemoteStorage : nullptr; }

std::string ISteamRemoteStorage::GetFolder() const { return gRemoteFolder; }

void ISteamRemoteStorage::SetInMemory(bool inMemory) {
  mInMemory = inMemory;
  gMemoryFiles.clear();
}

bool ISteamRemoteStorage::FileWrite(const char* name, const void* data, int32_t size) {
  if (!validName(name) || size < 0 || (size > 0 && !data)) return false;
  if (mInMemory) {
    const char* bytes = static_cast<const char*>(data);
    gMemoryFiles[name].assign(bytes, bytes + size);
    return true;
  }
  // Written beside and renamed over, so a failed write never leaves half a file.
  // The file on disk before the rename and the rename itself after it, so a power cut leaves the
  // old file or the new one. Readable by the user alone: the profile holds a password.
  std::string path = gRemoteFolder + name;
  std::string temp = path + PartialSuffix;
  // Made afresh and never through a link: whatever stands at the temporary name is removed first.
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temp.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = ::open(temp.c_str(), flags, 0600);
  if (fd < 0) {
    hkvLog::Warning("Remote storage: cannot write %s: %s", name, std::strerror(errno));
    return false;
  }
  const char* bytes = static_cast<const char*>(data);
  std::size_t left = static_cast<std::size_t>(size);
  bool written = ::fchmod(fd, 0600) == 0;
  while (written && left > 0) {
    const ssize_t n = ::write(fd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  const int writeError = written ? 0 : errno;
  if (written && ::fsync(fd) != 0) written = false;
  const int syncError = written ? 0 : errno;
  if (::close(fd) != 0 && written) written = false;
  if (!written) {
    const int why = writeError ? writeError : syncError;
    hkvLog::Warning("Remote storage: cannot write %s: %s", name, std::strerror(why ? why : EIO));
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    hkvLog::Warning("Remote storage: cannot replace %s: %s", name, std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  const int folder = ::open(gRemoteFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

int32_t ISteamRemoteStorage::FileRead(const char* name, void* data, int32_t size) {
  if (!validName(name) || size <= 0 || !data) return 0;
  if (mInMemory) {
    const auto file = gMemoryFiles.find(name);
    if (file == gMemoryFiles.end()) return 0;
    const std::size_t count = std::min(file->second.size(), static_cast<std::size_t>(size));
    std::memcpy(data, file->second.data(), count);
    return static_cast<int32_t>(count);
  }
  std::ifstream in(gRemoteFolder + name, std::ios::binary);
  if (!in) return 0;
  in.read(static_cast<char*>(data), size);
  return static_cast<int32_t>(in.gcount());
}

bool ISteamRemoteStorage::FileExists(const char* name) {
  if (mInMemory) return validName(name) && gMemoryFiles.count(name) != 0;
  std::error_code ec;
  return validName(name) && std::filesystem::is_regular_file(gRemoteFolder + name, ec);
}

int32_t ISteamRemoteStorage::GetFileSize(const char* name) {
  if (!FileExists(name)) return 0;
  if (mInMemory) return static_cast<int32_t>(gMemoryFiles[name].size());
  std::error_code ec;
  auto size = std::filesystem::file_size(gRemoteFolder + name, ec);
  // Larger files are reported as the largest size, never wrapped into a small or negative one.
  return ec ? 0 : static_cast<int32_t>(std::min<std::uintmax_t>(size, std::numeric_limits<int32_t>::max()));
}

bool ISteamRemoteStorage::FileDelete(const char* name) {
  if (!FileExists(name)) return false;
  if (mInMemory) return gMemoryFiles.erase(name) == 1;
  std::error_code ec;
  return std::filesystem::remove(gRemoteFolder + name, ec) && !ec;
}
