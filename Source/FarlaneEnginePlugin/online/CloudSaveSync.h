#pragma once
// Mirrors the six save slots in the backend: compares the local slots, the backend's slot records
// and the slots both sides held after the last completed synchronisation, then uploads, downloads
// and deletes one slot of each kind at a time, and finally records the known slots and the
// backend's save counter. Also runs the profile merge (tutorials and achievements) in its stages.
//
// A synchronisation that cannot finish (an error where the slot list or a transfer URL was
// expected, a failed or unusable transfer, an upload the backend never confirms) ends as a whole:
// nothing more is written, the known slots and the counter stay as they were, so the next
// synchronisation compares again and nothing is lost.

#include "framework/Signal.h"
#include "online/PlayerProfileImpl.h"
#include "online/SaveSlotInfo.h"

#include "Platform/engine/LogFold.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quill::Farlane {

class CloudSaveSync : public PlayerProfileImpl::BackendSync {
public:
  // How long an upload may wait, after its transfer, for the backend to confirm the stored file.
  static constexpr float CompletionTimeoutSeconds = 5.0f;
  // Each profile synchronisation stage 0..4 is reached once before it counts as complete.
  static constexpr int ProfileStages = 5;

  explicit CloudSaveSync(PlayerProfileImpl& profile);
  ~CloudSaveSync() override;
  CloudSaveSync(const CloudSaveSync&) = delete;
  CloudSaveSync& operator=(const CloudSaveSync&) = delete;

  // BackendSync
  void testSaveSyncCounter() override;
  void syncProfile(int stage) override;
  void update(float dt) override;
  void onUploadComplete(const std::string& uploadId) override;
  bool reservesSlot(int slot) const override;
  void resetShownTutorials() override;

  // Asks for the backend's slot records; the comparison follows their arrival.
  void requestAllSaveData();
  // slotsJson: the "slots" array of the backend's records as JSON text; nothing when the reply
  // had no such array (every slot then counts as absent in the cloud).
  void compareSaveData(const std::optional<std::string>& slotsJson);
  // Append; a transfer of that kind starts at once when its queue was empty.
  void queueUpload(const SaveSlotInfo& slot);
  void queueDownload(const SaveSlotInfo& slot);
  // The player keeps both sides of a conflict: this device's save moves to a free slot and goes up
  // from there, the cloud's comes down into its own slot. False, with nothing changed on either
  // side, when no slot is free or the move fails.
  bool keepBoth(const SaveSlotConflict& conflict);
  void startNextUpload();
  void startNextDownload();
  void startNextDelete();
  // True once nothing is queued or in conflict: the known slots are rebuilt and the counter asked for.
  bool checkSyncFinished();
  // Ends the running synchronisation without writing anything more.
  void abandon(const char* why);

  const std::vector<SaveSlotInfo>& uploadQueue() const { return mUploadQueue; }
  const std::vector<SaveSlotInfo>& uploadedList() const { return mUploaded; }
  const std::vector<SaveSlotInfo>& downloadQueue() const { return mProfile.downloadQueue(); }
  const std::vector<SaveSlotInfo>& downloadedList() const { return mDownloaded; }
  const std::vector<int>& deletionQueue() const { return mDeletionQueue; }
  const std::vector<int>& deletedList() const { return mDeleted; }
  const std::vector<SaveSlotConflict>& conflicts() const { return mConflicts; }
  void clearConflicts() { mConflicts.clear(); }
  bool isAwaitingUploadConfirmation() const { return mUpload == Upload::AwaitingCompletion; }

  QuillBase::Signal<void (*)(bool)> mCounterTestSignal;  // true: the counters differ
  QuillBase::Signal<void (*)()> mSyncProgressSignal;
  QuillBase::Signal<void (*)(const std::vector<SaveSlotConflict>&)> mConflictsSignal;
  QuillBase::Signal<void (*)()> mSyncFinishedSignal;
  QuillBase::Signal<void (*)()> mCounterStoredSignal;
  // The synchronisation ended without finishing (see abandon).
  QuillBase::Signal<void (*)()> mSyncFailedSignal;

private:
  enum class Upload { Idle, AwaitingUrl, Transferring, AwaitingCompletion };

  void onAllSaveData(const GameSparks::Core::GSResponse& response);
  void onUploadUrl(const GameSparks::Core::GSResponse& response);
  void onDownloadUrl(const GameSparks::Core::GSResponse& response);
  void onDownloadFinished();
  void onDeleteResponse(const GameSparks::Core::GSResponse& response);
  void onSetSaveDataResponse(const GameSparks::Core::GSResponse& response);
  void onSyncCounter(const GameSparks::Core::GSResponse& response);
  void confirmUpload(const std::string& uploadId);
  void sendEvent(const char* key, void (CloudSaveSync::*handler)(const GameSparks::Core::GSResponse&),
                 const std::vector<std::pair<const char*, long long>>& numbers = {},
                 const std::vector<std::pair<const char*, std::string>>& texts = {});
  GameSparks::Core::GS& client() { return mProfile.backendClient(); }
  static void print(const char* text);

  PlayerProfileImpl& mProfile;
  std::vector<SaveSlotInfo> mUploadQueue;
  std::vector<SaveSlotInfo> mUploaded;
  std::vector<SaveSlotInfo> mDownloaded;
  std::vector<int> mDeletionQueue;
  std::vector<int> mDeleted;
  std::vector<SaveSlotConflict> mConflicts;
  Upload mUpload = Upload::Idle;
  float mCompletionWait = 0.0f;
  // A confirmation that came while its transfer was still being finished on the worker.
  std::optional<std::string> mEarlyConfirmation;
  bool mWaitingForDownloadUrl = false;
  bool mDownloadRunning = false;
  bool mDeleteRunning = false;
  // Replies to requests of an abandoned synchronisation are ignored.
  std::uint32_t mGeneration = 0;
  std::uint32_t mProfileStages = 0;
  hkvLogFold mLogFold;
};

}  // namespace Quill::Farlane
