#pragma once
// Storefront user statistics stand-in: achievements by API name, kept in
// "<storage folder>/remote/userstats.json" ({"achieved": [names]}), and the callback queue that
// delivers the result of a statistics request on the next SteamAPI_RunCallbacks.

#include <cstdint>

enum EResult : int32_t {
  k_EResultOK = 1,
  k_EResultFail = 2,
};

struct UserStatsReceived_t {
  static constexpr int k_iCallback = 1101;
  uint64_t m_nGameID = 0;
  EResult m_eResult = k_EResultFail;
  uint64_t m_steamIDUser = 0;
};

class CCallbackBase {
public:
  virtual ~CCallbackBase() = default;
  virtual void Run(void* param) = 0;
};

// One callback object per id; registering again replaces it.
void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
// Delivers every queued result to the callback registered for its id (dropped without one).
void SteamAPI_RunCallbacks();

class ISteamUserStats {
public:
  // Reads the statistics file and queues a UserStatsReceived_t: OK, or Fail when the file exists
  // but cannot be read. False when the storefront is not running.
  bool RequestCurrentStats();
  // False for an empty name or before the statistics were received.
  bool GetAchievement(const char* name, bool* achieved);
  bool SetAchievement(const char* name);
  bool ClearAchievement(const char* name);
  // Writes the statistics file; false when it cannot be written.
  bool StoreStats();
};

// Null unless the storefront is running.
ISteamUserStats* SteamUserStats();
