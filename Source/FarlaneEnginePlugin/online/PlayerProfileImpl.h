#pragma once
// What outlives a single game: shown tutorials, achievement state, the backend account, the state
// of the last cloud synchronisation, and the six save slots. The profile is the remote-storage file
// "playerprofile", slot n is "saveslot<n>.sav"; both live in the storefront's remote storage.
//
// The simulation reaches the profile only through the nine ProfileHooks, so it need not know this
// class exists; they are bound while the one profile exists and empty otherwise.

#include "framework/ByteBuffer.h"
#include "framework/Signal.h"
#include "online/AsyncProcessStep.h"
#include "online/NativePlatformDescription.h"
#include "Platform/backend/GS.h"
#include "online/QuillHttpsTasks.h"
#include "online/SaveSlotInfo.h"
#include "Platform/storefront/UserStats.h"
#include "simulation/world/ProfileHooks.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace OrvantaPB {
class PlayerProfile;
}

class ISteamRemoteStorage;

namespace Quill::Farlane {

class CloudSaveSync;

class PlayerProfileImpl : public FarlaneBase::ProfileHooks {
public:
  static constexpr int SlotCount = 6;
  static constexpr int TutorialCount = 61;
  static constexpr int AchievementCount = 31;
  // Values an achievement's list may hold: an achievement counts a few dozen distinct values (the
  // goods traded); a profile or a backend reply holding more is refused beyond this, with a log line.
  static constexpr std::size_t MaxUniqueAchievementValues = 10000;
  static constexpr const char* ProfileFileName = "playerprofile";
  // An unreadable profile is kept here before the next save replaces it.
  static constexpr const char* UnreadableProfileFileName = "playerprofile.unreadable";
  // The profile as it was before the last save replaced it.
  static constexpr const char* ProfileBackupFileName = "playerprofile.backup";
  // The rescue copy for the n-th unreadable profile: the plain name first, then ".2", ".3", ...
  static std::string UnreadableProfileCopyName(int n);
  // Every delete (and every move) of a slot changes the counter by this much, so the backend's
  // copy no longer matches and the next synchronisation looks at the slots again.
  static constexpr std::uint32_t DeleteCounterStep = 99;

  // Creates the one profile and binds the hooks (ProfileHooks, SetTutorialShownCallback ...); returns the existing one when called twice.
  static PlayerProfileImpl* CreatePlayerProfile();
  // Clears the hooks, then destroys the profile (which saves itself). Nothing without a profile.
  static void DestroyPlayerProfile();
  // Null outside CreatePlayerProfile .. DestroyPlayerProfile.
  static PlayerProfileImpl* Get();

  // Loads the profile; when there is none (or it cannot be read), copies the local slot files
  // "<localSaveFolder>saveslot<n>.sav" into remote storage for slots that have no remote file.
  // localSaveFolder is the system manager's storage folder, empty when there is none.
  void init(const std::string& localSaveFolder);

  // Writes "playerprofile"; false when it could not be written (the old file then stays whole).
  bool saveProfile();
  // False when the file is missing, short or does not parse; the profile is then unchanged.
  bool loadProfile();

  SaveSlotInfo getSaveSlotInfo(int slot);
  // True when the whole slot file is in `out` (its size set to the file's size).
  bool readSaveSlot(int slot, QuillBase::ByteBuffer& out);
  bool writeSaveSlot(int slot, const void* data, int size);
  void deleteSaveSlot(int slot);
  void moveSaveSlot(int target, int source);
  // First slot without a file that no queued download will fill and the synchronisation does not
  // reserve; -1 when all are taken.
  int findFreeSaveSlot();

  void setCredentials(const std::string& userName, const std::string& password);

  // Tutorial and achievement state behind the hooks.
  void setTutorialShown(int tutorial);
  bool isTutorialShown(int tutorial) const;
  bool anyTutorialShown() const;
  void resetTutorials();
  int addAchievementProgress(int achievement, int amount);
  void unlockAchievement(int achievement);
  int addUniqueAchievementValue(int achievement, std::uint32_t value);
  bool isAchievementUnlocked(int achievement) const;
  void resetAchievementProgress(int achievement);

  // Read by the cloud synchronisation and the menus.
  bool isRegistered() const { return mRegistered; }
  void setRegistered(bool registered) { mRegistered = registered; }
  const std::string& userName() const { return mUserName; }
  const std::string& password() const { return mPassword; }
  std::uint32_t saveSyncCounter() const { return mSaveSyncCounter; }
  void setSaveSyncCounter(std::uint32_t counter) { mSaveSyncCounter = counter; }
  std::vector<SaveSlotInfo>& knownRemoteSlots() { return mKnownRemoteSlots; }
  std::vector<SaveSlotInfo>& downloadQueue() { return mDownloadQueue; }
  int achievementProgress(int achievement) const;
  std::int32_t achievementBaseline(int achievement) const;
  void setAchievementBaseline(int achievement, std::int32_t baseline);
  const std::vector<std::uint32_t>& uniqueAchievementValues(int achievement) const;

  static std::string SlotFileName(int slot);

  // Storefront names of the achievements, by index.
  static const char* const ACHIEVEMENT_API_NAMES[AchievementCount];
  // The storefront's statistics arrived: achievements unlocked on either side become unlocked on
  // both. Delivered by SteamAPI_RunCallbacks.
  void onUserStatsReceived(const UserStatsReceived_t& result);
  void syncSteamAchievement(int achievement);

  // Profile merge with the backend. Remote state only ever adds: shown tutorials and unlocked
  // achievements are unions, unique values are appended, and progress grows by what the backend
  // holds beyond what this device last sent. Malformed entries are skipped.
  // `data` is the reply's "scriptData" -> "data" object.
  void mergeShownTutorials(const std::string& dataJson);
  void mergeRemoteAchievements(const std::string& dataJson);
  // The "TUTS_JSON" attribute: every shown tutorial id, ascending.
  std::string shownTutorialsJson() const;
  // The "ACHIEVEMENTS" attribute for all achievements; what it reports as progress becomes the
  // baseline, so the next merge adds only what other devices added since.
  std::string takeAchievementsJson();

  // What the backend client connects with; made by init from the storage folder's backend settings
  // (unconfigured before init or without settings).
  const GameSparksConfiguration::NativePlatformDescription& platformDescription() const;
  // One transfer of each kind at a time: the tasks are reused and must not be changed while their
  // engine state is pending or in progress. Their limits trust the configured authority only.
  QuillHttpsUploadTask& uploadTask() { return mUploadTask; }
  QuillHttpsDownloadTask& downloadTask() { return mDownloadTask; }

  // Backend chains. Each push appends steps; nothing runs before the next update. A failed step
  // cancels the whole queue and calls the failure delegate once.
  void update(float dt);
  void pushGamesparksLogin();
  void pushGamesparksRegistration(const std::string& userName, const std::string& password);
  void pushTestSaveSyncCounter();
  void pushBasicProfileSync();
  void pushPasswordChange(const std::string& newPassword);
  void cancelAllSteps();
  std::size_t queuedStepCount() const { return mSteps.size(); }
  void setFailureDelegate(QuillBase::Delegate<void (*)()> failure) { mFailureDelegate = failure; }

  // Account operations; their outcome arrives in the signals below during a later update.
  void authenticate();
  void registerWithGamesparks(const std::string& userName, const std::string& displayName, const std::string& password);
  void changePassword(const std::string& newPassword);
  void logout();
  // Connects the client with the platform description (again after a logout).
  void startUpGamesparks();
  GameSparks::Core::GS& backendClient() { return mBackend; }

  // What the counter test and the profile sync do is provided by the save synchronisation; without
  // one bound the counter test sends nothing and a profile sync waits.
  struct BackendSync {
    virtual void testSaveSyncCounter() = 0;
    virtual void syncProfile(int flags) = 0;
    // Every profile update, after the backend client delivered what arrived.
    virtual void update(float) {}
    // The backend stored an upload (its UploadCompleteMessage).
    virtual void onUploadComplete(const std::string&) {}
    // A slot the running synchronisation will still delete in the cloud or has yet to decide.
    virtual bool reservesSlot(int) const { return false; }
    // The player forgot the shown tutorials: the backend forgets them too (when logged in).
    virtual void resetShownTutorials() {}
    virtual ~BackendSync() = default;
  };
  void setBackendSync(BackendSync* sync) { mBackendSync = sync; }
  // The profile's own save synchronisation, bound as its BackendSync from creation on.
  CloudSaveSync& cloudSync() { return *mCloudSync; }
  void testSaveSyncCounter();
  void syncProfile(int flags);

  QuillBase::Signal<void (*)(bool)> mBackendAvailableSignal;
  QuillBase::Signal<void (*)(int)> mLoginSignal;
  QuillBase::Signal<void (*)(int)> mRegistrationSignal;
  QuillBase::Signal<void (*)(int)> mPasswordSignal;
  QuillBase::Signal<void (*)()> mProfileSyncSignal;

private:
  PlayerProfileImpl() = default;
  ~PlayerProfileImpl();
  PlayerProfileImpl(const PlayerProfileImpl&) = delete;
  PlayerProfileImpl& operator=(const PlayerProfileImpl&) = delete;

  void onBackendAvailable(bool available);
  void onLoginResponse(const GameSparks::Core::GSResponse& response);
  void onRegistrationResponse(const GameSparks::Core::GSResponse& response);
  void onPasswordChangeResponse(const GameSparks::Core::GSResponse& response);

  void buildRecord(OrvantaPB::PlayerProfile& record) const;
  void applyRecord(const OrvantaPB::PlayerProfile& record);
  void keepUnreadableProfile();
  void keepProfileBackup(ISteamRemoteStorage& storage, const std::vector<std::uint8_t>& replacement);
  // Rescue copies beyond this are not made: a profile that never reads would fill the disk.
  static constexpr int MaxRescueCopies = 100;
  void copyLocalSaveSlots(const std::string& localSaveFolder);

  std::uint8_t mTutorialShown[TutorialCount] = {};
  std::int32_t mAchievementProgress[AchievementCount] = {};
  std::vector<std::uint32_t> mUniqueAchievementValues[AchievementCount];
  std::uint8_t mAchievementUnlocked[AchievementCount] = {};
  std::int32_t mAchievementBaseline[AchievementCount] = {};
  bool mRegistered = false;
  // The backend login sends the password itself, so it is kept as entered.
  std::string mUserName;
  std::string mPassword;
  std::vector<SaveSlotInfo> mDownloadQueue;
  // The values of each list again, for a look-up per value: merging a list is linear in its size.
  std::unordered_set<std::uint32_t> mUniqueAchievementSeen[AchievementCount];
  bool mUniqueAchievementValuesFull[AchievementCount] = {};
  std::vector<SaveSlotInfo> mKnownRemoteSlots;
  std::uint32_t mSaveSyncCounter = 0;
  std::unique_ptr<GameSparksConfiguration::NativePlatformDescription> mPlatform;
  QuillHttpsUploadTask mUploadTask;
  QuillHttpsDownloadTask mDownloadTask;
  struct UserStatsCallback : CCallbackBase {
    PlayerProfileImpl* owner = nullptr;
    void Run(void* param) override { owner->onUserStatsReceived(*static_cast<UserStatsReceived_t*>(param)); }
  } mUserStatsCallback;
  GameSparks::Core::GS mBackend;
  std::list<std::unique_ptr<AsyncProcessStep>> mSteps;
  QuillBase::Delegate<void (*)()> mFailureDelegate;
  std::string mPendingNewPassword;
  BackendSync* mBackendSync = nullptr;
  QuillBase::Callback<void (*)(float)> mUpdateCallback;
  // After the client: it goes first, while the client it sends through still exists.
  std::unique_ptr<CloudSaveSync> mCloudSync;
};

}  // namespace Quill::Farlane
