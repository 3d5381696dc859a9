#pragma once
// Storefront client stand-in: start-up and shut-down, remote storage as files in
// "<storage folder>/remote/", and crash reports ("minidumps") in the storage folder.
// ORVANTA_STOREFRONT_FAIL=1 makes start-up fail.

#include <cstdint>
#include <string>

bool SteamAPI_Init();
void SteamAPI_Shutdown();
bool SteamAPI_IsRunning();

// Both are safe to call from a crash handler.
void SteamAPI_SetMiniDumpComment(const char* comment);
void SteamAPI_WriteMiniDump(uint32_t exceptionCode, void* exceptionInfo, uint32_t buildId);
// The file the last crash report went to (empty when none was written).
std::string SteamAPI_LastMiniDumpPath();

class ISteamRemoteStorage {
public:
  // File names are flat: a name with a path separator or ".." is refused.
  bool FileWrite(const char* name, const void* data, int32_t size);
  int32_t FileRead(const char* name, void* data, int32_t size);
  bool FileExists(const char* name);
  // The size on disk; INT32_MAX for any larger file.
  int32_t GetFileSize(const char* name);
  // False when the file does not exist or cannot be removed.
  bool FileDelete(const char* name);

  std::string GetFolder() const;

  // Fuzzing keeps the files in memory instead: thousands of runs a second write, rename and read
  // files of a throw-away folder, where the file system would take all the time. The names and
  // the answers stay those of the folder; switching either way starts from no files.
  void SetInMemory(bool inMemory);

private:
  bool mInMemory = false;
};

// Null unless the storefront is running.
ISteamRemoteStorage* SteamRemoteStorage();
