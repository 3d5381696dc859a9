/*
 * Keeps the save slots on this device and the backend's copies in step. A synchronisation starts
 * with requestAllSaveData(). compareSaveData() then marks both sides of each slot against the
 * slots known from the last run and fills an upload queue, the profile's download queue, a
 * deletion queue and a conflict list. Each queue runs one transfer at a time, driven by backend
 * replies and by update() polling the worker tasks. checkSyncFinished() records the new known
 * slots, and abandon() clears everything and bumps mGeneration so that late replies are ignored.
 */
#include "online/CloudSaveSync.h"

#include "framework/QuillLog.h"
#include "framework/RecordFile.h"
#include "orvanta.pb.h"

#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quill::Farlane {

using GameSparks::Core::GS;
using GameSparks::Core::GSResponse;
using QuillBase::LogLevel;
using QuillBase::quillLog;
using json = nlohmann::json;

namespace {

constexpr int SlotCount = PlayerProfileImpl::SlotCount;

// These statuses offer nothing to the other side: the slot is empty, or it holds the same save as
// after the last synchronisation.
bool inE(int status) { return status == SaveSlotStatus::Empty || status == SaveSlotStatus::Unchanged; }
// These statuses carry something to act on. Deleted is among them, so the comparison tests its
// Deleted cases before the general inF ones.
bool inF(int status) {
  return status == SaveSlotStatus::Loadable || status == SaveSlotStatus::Changed || status == SaveSlotStatus::Deleted ||
         status == SaveSlotStatus::Present || status == SaveSlotStatus::OtherGame;
}

// "scriptData" -> "data" of a reply without errors; nothing otherwise.
std::optional<json> replyData(const GSResponse& response) {
  if (response.GetHasErrors()) return std::nullopt;
  const json& doc = response.GetDocument();
  if (!doc.is_object()) return std::nullopt;
  auto script = doc.find("scriptData");
  if (script == doc.end() || !script->is_object()) return std::nullopt;
  auto data = script->find("data");
  if (data == script->end()) return std::nullopt;
  return *data;
}

bool integerIn(const json& value, long long low, long long high, long long& out) {
  if (!value.is_number()) return false;
  const double number = value.get<double>();
  if (!(number >= static_cast<double>(low) && number <= static_cast<double>(high))) return false;
  out = static_cast<long long>(number);
  return static_cast<double>(out) == number;
}

// Same game id and play times within 0.01 of each other count as the same save. This absorbs the
// rounding of the factor-1000 round trip through the backend.
bool sameSave(const SaveSlotInfo& a, const SaveSlotInfo& b) {
  return a.gameId == b.gameId && std::fabs(a.playTime - b.playTime) < 0.01f;
}

// Re-marks a record against what both sides held after the last synchronisation.
void markAgainstKnown(SaveSlotInfo& record, const SaveSlotInfo& known) {
  // Example with a known record of gameId 7: an Empty side becomes Deleted, gameId 9 becomes
  // OtherGame, and gameId 7 is Unchanged or Changed depending on play time.
  if (record.status == SaveSlotStatus::Empty) record.status = SaveSlotStatus::Deleted;
  else if (record.gameId != known.gameId) record.status = SaveSlotStatus::OtherGame;
  else if (sameSave(record, known)) record.status = SaveSlotStatus::Unchanged;
  else record.status = SaveSlotStatus::Changed;
}

}  // namespace

CloudSaveSync::CloudSaveSync(PlayerProfileImpl& profile) : mProfile(profile) {}
CloudSaveSync::~CloudSaveSync() = default;

void CloudSaveSync::print(const char* text) {
  if (VActionManager* console = Vision::GetActionManager()) console->Print("%s", text);
}

// Each reply callback captures the generation at send time. After abandon() bumps mGeneration, a
// late reply reaches no handler. A null handler sends the event without reacting to the answer.
void CloudSaveSync::sendEvent(const char* key, void (CloudSaveSync::*handler)(const GSResponse&),
                              const std::vector<std::pair<const char*, long long>>& numbers,
                              const std::vector<std::pair<const char*, std::string>>& texts) {
  GameSparks::Api::Requests::LogEventRequest request(client());
  request.SetEventKey(key);
  for (const auto& [name, value] : numbers) request.SetEventAttribute(name, value);
  for (const auto& [name, value] : texts) request.SetEventAttribute(name, value);
  const std::uint32_t generation = mGeneration;
  request.Send([this, handler, generation](GS&, const GSResponse& response) {
    if (handler && generation == mGeneration) (this->*handler)(response);
  });
}

// ---- counter ----

void CloudSaveSync::testSaveSyncCounter() {
  GameSparks::Api::Requests::LogEventRequest request(client());
  request.SetEventKey("SAVE_GET_COUNTER");
  // The signal carries true when the backend counter differs from the local one. This includes a
  // reply without an integer: value stays -1, which no unsigned counter equals.
  request.Send([this](GS&, const GSResponse& response) {
    long long value = -1;
    const std::optional<json> data = replyData(response);
    if (data && data->is_number()) value = data->is_number_integer() ? data->get<long long>() : -1;
    mCounterTestSignal.emit(value != static_cast<long long>(mProfile.saveSyncCounter()));
  });
  // The records of the last synchronisation's transfers are cleared when the request goes out, not
  // when its reply arrives.
  mUploaded.clear();
  mDownloaded.clear();
  mDeleted.clear();
}

void CloudSaveSync::onSyncCounter(const GSResponse& response) {
  const std::optional<json> data = replyData(response);
  long long value = 0;
  // Without the counter the synchronisation cannot be recorded as complete; the next one
  // compares again (the known slots already match the transfers made).
  if (!data || !integerIn(*data, 0, std::numeric_limits<std::uint32_t>::max(), value))
    return abandon("the backend sent no save counter");
  print("got sync counter, saving local profile.");
  // The counter is stored and the profile saved before the signal fires, so a listener reading the
  // profile sees the new counter.
  mProfile.setSaveSyncCounter(static_cast<std::uint32_t>(value));
  mProfile.saveProfile();
  mCounterStoredSignal.emit();
}

// ---- comparison ----

void CloudSaveSync::requestAllSaveData() { sendEvent("GET_ALL_SAVEDATA", &CloudSaveSync::onAllSaveData); }

void CloudSaveSync::onAllSaveData(const GSResponse& response) {
  // Without the backend's list every known slot would look deleted in the cloud, and the
  // comparison would delete the local saves: an unusable reply ends the synchronisation.
  const std::optional<json> data = replyData(response);
  if (!data || !data->is_object()) return abandon("the backend sent no slot list");
  auto slots = data->find("slots");
  if (slots == data->end() || !slots->is_array()) return abandon("the backend's slot list is missing");
  // The array is serialised again here and parsed again in compareSaveData(), which also takes an
  // absent list as an empty one.
  compareSaveData(slots->dump());
}

void CloudSaveSync::compareSaveData(const std::optional<std::string>& slotsJson) {
  print("Gamespark Savedata recieved, comparing to local data.");
  // Every cloud slot starts as Empty, so a slot absent from the reply stays Empty.
  SaveSlotInfo local[SlotCount], remote[SlotCount];
  for (int s = 0; s < SlotCount; ++s) {
    local[s] = mProfile.getSaveSlotInfo(s);
    // An unreadable local save is treated as no save: it can be filled by a download but is never
    // uploaded.
    if (local[s].status == SaveSlotStatus::Unreadable) local[s].status = SaveSlotStatus::Empty;
    remote[s].slotNumber = s;
    remote[s].status = SaveSlotStatus::Empty;
  }
  const json slots = slotsJson ? json::parse(*slotsJson, nullptr, false) : json::array();
  if (slots.is_array()) {
    for (const json& entry : slots) {
      long long slot = 0, gameId = 0;
      // A record the game cannot place or read whole is not the cloud's copy of a slot.
      if (!entry.is_object() || !entry.contains("slotNumber") || !entry.contains("playtime") ||
          !entry.contains("gameID") || !entry.contains("shipName") || !entry.contains("uploadID") ||
          !integerIn(entry["slotNumber"], 0, SlotCount - 1, slot) ||
          !integerIn(entry["gameID"], std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max(),
                     gameId) ||
          !entry["playtime"].is_number() || !entry["shipName"].is_string() || !entry["uploadID"].is_string() ||
          entry["uploadID"].get<std::string>().empty()) {
        quillLog(LogLevel::Warning, "compareSaveData: a cloud slot record was skipped");
        continue;
      }
      // A later record with the same slot number overwrites an earlier one.
      SaveSlotInfo& record = remote[slot];
      // The backend's play time is scaled by 0.001, the inverse of the factor used when PLAYTIME
      // is sent. Example: 125000 becomes 125.0.
      record.playTime = static_cast<float>(entry["playtime"].get<double>() * 0.001);
      record.gameId = static_cast<std::uint32_t>(gameId);
      record.slotNumber = static_cast<int>(slot);
      record.shipName = entry["shipName"].get<std::string>();
      record.uploadId = entry["uploadID"].get<std::string>();
      record.status = SaveSlotStatus::Present;
    }
  }
  // Only slots known from the last run are re-marked. The others keep their first marks, so a slot
  // new on one side meets Empty on the other and is transferred.
  for (const SaveSlotInfo& known : mProfile.knownRemoteSlots()) {
    if (known.slotNumber < 0 || known.slotNumber >= SlotCount) continue;
    markAgainstKnown(remote[known.slotNumber], known);
    markAgainstKnown(local[known.slotNumber], known);
  }
  // Examples of the decision per slot. Local Deleted with cloud Unchanged queues a cloud deletion.
  // Local Changed with cloud Unchanged queues an upload. Local Unchanged with cloud Deleted
  // deletes the local save. Local Empty with cloud Present queues a download. Both sides Changed
  // to different saves becomes a conflict. A pair that matches no branch does nothing.
  for (int s = 0; s < SlotCount; ++s) {
    const int l = local[s].status, r = remote[s].status;
    if (l == SaveSlotStatus::Deleted && inE(r)) {
      mDeletionQueue.push_back(s);
    } else if (inF(l) && inE(r)) {
      mUploadQueue.push_back(local[s]);
    } else if (inE(l) && r == SaveSlotStatus::Deleted) {
      mProfile.deleteSaveSlot(s);  // counts the deletion in the sync counter
    } else if (inE(l) && inF(r)) {
      // Downloads go on the profile's queue, which onDownloadFinished() and abandon() also work
      // on.
      mProfile.downloadQueue().push_back(remote[s]);
    } else if (l == SaveSlotStatus::Deleted && r == SaveSlotStatus::Deleted) {
    } else if (inF(l) && r == SaveSlotStatus::Deleted) {
      mUploadQueue.push_back(local[s]);
    } else if (inF(l) && inF(r)) {
      // The same save on both sides (a transfer that landed before its synchronisation ended, or
      // a profile that lost its known slots) leaves nothing to decide.
      if (l != SaveSlotStatus::Deleted && sameSave(local[s], remote[s])) continue;
      mConflicts.push_back({local[s], remote[s]});
    }
  }
  mUploaded.clear();
  mDownloaded.clear();
  mDeleted.clear();
  mSyncProgressSignal.emit();
  // When there is any conflict, nothing starts. update() also holds back while the list is
  // non-empty.
  if (!mConflicts.empty()) {
    mConflictsSignal.emit(mConflicts);
    return;
  }
  // An empty plan still finishes through checkSyncFinished(), which records the known slots and
  // asks for the counter.
  if (mUploadQueue.empty() && mProfile.downloadQueue().empty() && mDeletionQueue.empty()) {
    checkSyncFinished();
    return;
  }
  // All three queues start side by side. Each start function returns at once if its queue is empty
  // or busy.
  startNextUpload();
  startNextDownload();
  startNextDelete();
}

// The chain is started only when the queue was empty. Otherwise confirmUpload() or update()
// reaches the new entry later.
void CloudSaveSync::queueUpload(const SaveSlotInfo& slot) {
  const bool wasEmpty = mUploadQueue.empty();
  mUploadQueue.push_back(slot);
  if (wasEmpty) startNextUpload();
}

void CloudSaveSync::queueDownload(const SaveSlotInfo& slot) {
  const bool wasEmpty = mProfile.downloadQueue().empty();
  mProfile.downloadQueue().push_back(slot);
  if (wasEmpty) startNextDownload();
}

// Deletions are matched by their queued slot number and conflicts by the slot of their local side.
bool CloudSaveSync::reservesSlot(int slot) const {
  // A slot still to be deleted in the cloud could lose a save moved into it to that deletion; a
  // slot still in conflict may yet be filled by the player's choice.
  return std::find(mDeletionQueue.begin(), mDeletionQueue.end(), slot) != mDeletionQueue.end() ||
         std::any_of(mConflicts.begin(), mConflicts.end(),
                     [slot](const SaveSlotConflict& c) { return c.local.slotNumber == slot; });
}

// Moves the local save to a free slot, then downloads the cloud's save into the conflict's slot.
// Returns false when the slot is out of range, no slot is free, the move cannot be verified, or
// the local save is unreadable while Steam remote storage still has its file or cannot be asked.
bool CloudSaveSync::keepBoth(const SaveSlotConflict& conflict) {
  const int slot = conflict.local.slotNumber;
  if (slot < 0 || slot >= SlotCount) return false;
  QuillBase::ByteBuffer local;
  const bool readable = mProfile.readSaveSlot(slot, local);
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  // An unreadable save that remote storage does not have is taken as deleted on this device. One
  // that is still present, or cannot be checked, is refused rather than overwritten.
  if (!readable && (!storage || storage->FileExists(PlayerProfileImpl::SlotFileName(slot).c_str()))) return false;
  // A save deleted on this device since the last synchronisation leaves only the cloud's to keep.
  if (readable) {
    const int free = mProfile.findFreeSaveSlot();
    if (free == -1) return false;
    mProfile.moveSaveSlot(free, slot);
    QuillBase::ByteBuffer moved;
    // The moved copy is read back and compared byte for byte with the original before anything is
    // downloaded over the old slot.
    if (!mProfile.readSaveSlot(free, moved) || moved.size != local.size ||
        !std::equal(local.data, local.data + local.size, moved.data)) {
      quillLog(LogLevel::Warning, "keepBoth: slot %d could not be moved to slot %d", slot, free);
      return false;
    }
    // Uploaded from its new place, or the next synchronisation would find it known to the cloud
    // but missing there, and delete it.
    queueUpload(mProfile.getSaveSlotInfo(free));
  }
  // The download goes through the same queue as the others and writes into the conflict's slot,
  // which the move has just emptied.
  queueDownload(conflict.remote);
  return true;
}

// ---- uploads ----

void CloudSaveSync::startNextUpload() {
  QuillHttpsUploadTask& task = mProfile.uploadTask();
  // One upload at a time, and none while the last one waits for its confirmation.
  if (mUpload != Upload::Idle || mUploadQueue.empty() || task.GetState() == TASKSTATE_INPROGRESS ||
      task.GetState() == TASKSTATE_PENDING) {
    // The second logged flag is 1 when the queue holds entries; the third is 1 when the task is
    // not in progress.
    quillLog(LogLevel::Info, "PlayerProfileImpl::startNextUpload: nicht gestartet (upload state: %i, uploadingslots.size: %i, uploadtaskstate!=exec: %i",
             static_cast<int>(mUpload), mUploadQueue.empty() ? 0 : 1, task.GetState() != TASKSTATE_INPROGRESS ? 1 : 0);
    return;
  }
  const SaveSlotInfo& front = mUploadQueue.front();
  // A slot number of -1 or an unreadable save drops the entry. The read fills task.data directly.
  if (front.slotNumber == -1 || !mProfile.readSaveSlot(front.slotNumber, task.data)) {
    quillLog(LogLevel::Info, "PlayerProfileImpl::startNextUpload: Konnte Slot nicht laden, um ihn hochzuladen!?");
    mUploadQueue.erase(mUploadQueue.begin());
    // The rest of the queue still goes, and an emptied queue may finish the synchronisation.
    if (!checkSyncFinished()) startNextUpload();
    return;
  }
  task.formFieldName = "file";
  task.fileName = PlayerProfileImpl::SlotFileName(front.slotNumber);
  task.contentType = "application/octet-stream";
  // AwaitingUrl blocks further starts until onUploadUrl() runs. Any confirmation kept from an
  // earlier upload is discarded.
  mUpload = Upload::AwaitingUrl;
  mEarlyConfirmation.reset();
  GameSparks::Api::Requests::GetUploadUrlRequest request(client());
  const std::uint32_t generation = mGeneration;
  request.Send([this, generation](GS&, const GSResponse& response) {
    if (generation == mGeneration) onUploadUrl(response);
  });
  print("Upload URL requested");
}

void CloudSaveSync::onUploadUrl(const GSResponse& response) {
  const std::optional<std::string> url = response.GetHasErrors() ? std::nullopt : response.GetString("url");
  // Waiting for ever would block the upload queue: without a URL the synchronisation ends.
  if (!url) return abandon("no upload URL");
  QuillHttpsUploadTask& task = mProfile.uploadTask();
  task.url = *url;
  mUpload = Upload::Transferring;
  // From here update() watches the worker task and moves on when it reports finished.
  Vision::GetThreadManager()->ScheduleTask(&task, 4);
}

void CloudSaveSync::onUploadComplete(const std::string& uploadId) {
  // Paired with the one upload in flight; anything else is not this device's upload.
  if (mUpload == Upload::Transferring) {
    // A confirmation can arrive before update() sees the task finish. It is kept here and applied
    // once the state reaches AwaitingCompletion.
    mEarlyConfirmation = uploadId;
  } else if (mUpload == Upload::AwaitingCompletion) {
    confirmUpload(uploadId);
  } else {
    // A service may send any number of them.
    if (auto line = mLogFold.Pass("an upload confirmation arrived while no upload was waiting for one"))
      quillLog(LogLevel::Info, "%s", line->c_str());
  }
}

// Example: a playTime of 12.3456 is sent as floor(12345.6) = 12345. The game id goes as a signed
// 32-bit value, within the range compareSaveData() accepts back. The entry counts as uploaded as
// soon as the event is sent; the reply is only printed.
void CloudSaveSync::confirmUpload(const std::string& uploadId) {
  if (mUploadQueue.empty()) return;
  print("Upload complete, saving savegame infos.");
  const SaveSlotInfo front = mUploadQueue.front();
  sendEvent("SET_SAVDATA", &CloudSaveSync::onSetSaveDataResponse,
            {{"SLOT_NR", front.slotNumber},
             {"GAME_ID", static_cast<std::int32_t>(front.gameId)},
             {"PLAYTIME", static_cast<long long>(std::floor(front.playTime * 1000.0f))}},
            {{"SHIP_NAME", front.shipName}, {"UPLOAD_ID", uploadId}});
  mUploaded.push_back(front);
  mUploadQueue.erase(mUploadQueue.begin());
  mUpload = Upload::Idle;
  mEarlyConfirmation.reset();
  if (!checkSyncFinished()) startNextUpload();
}

void CloudSaveSync::onSetSaveDataResponse(const GSResponse& response) {
  print(response.GetHasErrors() ? "SetSaveDataRequest ERROR!" : "SetSaveDataRequest Success!");
}

// ---- downloads ----

void CloudSaveSync::startNextDownload() {
  QuillHttpsDownloadTask& task = mProfile.downloadTask();
  // Two flags keep one download in flight. mWaitingForDownloadUrl covers the request until its URL
  // arrives, and mDownloadRunning covers the time from scheduling until update() sees the task
  // finish.
  if (mWaitingForDownloadUrl || mDownloadRunning || mProfile.downloadQueue().empty() ||
      task.GetState() == TASKSTATE_INPROGRESS || task.GetState() == TASKSTATE_PENDING)
    return;
  mWaitingForDownloadUrl = true;
  GameSparks::Api::Requests::GetUploadedRequest request(client());
  // The queued record's uploadId names the cloud file. The entry stays at the front until
  // onDownloadFinished() stores it.
  request.SetUploadId(mProfile.downloadQueue().front().uploadId);
  const std::uint32_t generation = mGeneration;
  request.Send([this, generation](GS&, const GSResponse& response) {
    if (generation == mGeneration) onDownloadUrl(response);
  });
  print("Starting next Download");
}

void CloudSaveSync::onDownloadUrl(const GSResponse& response) {
  const std::optional<std::string> url = response.GetHasErrors() ? std::nullopt : response.GetString("url");
  if (!url) return abandon("no download URL");
  print("Requested download url arrived");
  QuillHttpsDownloadTask& task = mProfile.downloadTask();
  task.url = *url;
  Vision::GetThreadManager()->ScheduleTask(&task, 4);
  mDownloadRunning = true;
  mWaitingForDownloadUrl = false;
}

void CloudSaveSync::onDownloadFinished() {
  mDownloadRunning = false;
  std::vector<SaveSlotInfo>& queue = mProfile.downloadQueue();
  // An empty queue means no entry is waiting for this data.
  if (queue.empty()) return;
  print("Download finished, saving in local slot.");
  QuillHttpsDownloadTask& task = mProfile.downloadTask();
  const SaveSlotInfo front = queue.front();
  // Only a whole save goes into a slot: an error page or a cut body would replace a good one.
  OrvantaPB::Game game;
  if (!task.succeeded() || task.data.size == 0 || !QuillBase::RecordFile::parse(game, task.data.data, task.data.size))
    return abandon("the downloaded save is not usable");
  // A failed write also ends the whole synchronisation rather than skipping just this slot.
  if (!mProfile.writeSaveSlot(front.slotNumber, task.data.data, static_cast<int>(task.data.size)))
    return abandon("the downloaded save could not be written");
  task.data.reset();
  mDownloaded.push_back(front);
  queue.erase(queue.begin());
  if (!checkSyncFinished()) startNextDownload();
}

// ---- deletions ----

void CloudSaveSync::startNextDelete() {
  // One deletion request runs at a time; its reply clears mDeleteRunning.
  if (mDeletionQueue.empty() || mDeleteRunning) return;
  mDeleteRunning = true;
  sendEvent("DEL_SAVE_SLOT", &CloudSaveSync::onDeleteResponse, {{"SLOT_NR", mDeletionQueue.front()}});
}

// An error reply still removes the slot from the queue and records it as deleted; the error is
// only printed.
void CloudSaveSync::onDeleteResponse(const GSResponse& response) {
  print(response.GetHasErrors() ? "DeleteSlotRequest ERROR!" : "DeleteSlotRequest Success!");
  mDeleteRunning = false;
  if (mDeletionQueue.empty()) return;
  mDeleted.push_back(mDeletionQueue.front());
  mDeletionQueue.erase(mDeletionQueue.begin());
  if (!checkSyncFinished()) startNextDelete();
}

// ---- the end of a synchronisation ----

bool CloudSaveSync::checkSyncFinished() {
  // Any outstanding queue entry or conflict means the run is not finished. Progress is signalled,
  // and false tells the caller to start its queue's next entry.
  if (!mProfile.downloadQueue().empty() || !mUploadQueue.empty() || !mDeletionQueue.empty() || !mConflicts.empty()) {
    mSyncProgressSignal.emit();
    return false;
  }
  // The known slots become every non-empty local slot, so the next comparison treats each of them
  // as held by both sides.
  std::vector<SaveSlotInfo>& known = mProfile.knownRemoteSlots();
  known.clear();
  for (int s = 0; s < SlotCount; ++s) {
    SaveSlotInfo info = mProfile.getSaveSlotInfo(s);
    if (info.status != SaveSlotStatus::Empty) known.push_back(info);
  }
  mSyncFinishedSignal.emit();
  // onSyncCounter() handles the reply, storing the counter and saving the profile.
  sendEvent("SAVE_GET_COUNTER", &CloudSaveSync::onSyncCounter);
  print("Syncing finished, requesting sync counter");
  return true;
}

void CloudSaveSync::abandon(const char* why) {
  quillLog(LogLevel::Warning, "cloud save synchronisation ended: %s", why);
  print("Syncing failed, nothing more is transferred.");
  // Bumping the generation makes every reply already in flight skip its handler.
  ++mGeneration;
  mUploadQueue.clear();
  mProfile.downloadQueue().clear();
  mDeletionQueue.clear();
  mConflicts.clear();
  mUpload = Upload::Idle;
  mEarlyConfirmation.reset();
  mWaitingForDownloadUrl = false;
  mDeleteRunning = false;
  // A transfer still on its worker finishes there; its result is no longer looked at.
  mDownloadRunning = false;
  mSyncFailedSignal.emit();
}

// An upload stays Transferring until its worker task finishes. It then waits in AwaitingCompletion
// for at most CompletionTimeoutSeconds, counted down by dt, unless a confirmation has already
// arrived, which is applied at once.
void CloudSaveSync::update(float dt) {
  QuillHttpsUploadTask& upload = mProfile.uploadTask();
  if (mUpload == Upload::Transferring && upload.GetState() == TASKSTATE_FINISHED) {
    if (!upload.succeeded()) return abandon("the upload failed");
    mUpload = Upload::AwaitingCompletion;
    mCompletionWait = CompletionTimeoutSeconds;
    if (mEarlyConfirmation) return confirmUpload(*mEarlyConfirmation);
  } else if (mUpload == Upload::AwaitingCompletion) {
    mCompletionWait -= dt;
    if (mCompletionWait <= 0.0f) return abandon("the backend never confirmed the upload");
  }
  if (mDownloadRunning && mProfile.downloadTask().GetState() == TASKSTATE_FINISHED) onDownloadFinished();
  // A transfer of an ended synchronisation may still hold its task: the queue goes on once it is free.
  const auto busy = [](const VThreadedTask& task) {
    return task.GetState() == TASKSTATE_PENDING || task.GetState() == TASKSTATE_INPROGRESS;
  };
  if (!mConflicts.empty()) return;  // transfers wait for the player's choices
  // These calls restart queues whose start was refused while a task from an abandoned run still
  // held the worker.
  if (!mDownloadRunning && !mWaitingForDownloadUrl && !mProfile.downloadQueue().empty() && !busy(mProfile.downloadTask()))
    startNextDownload();
  if (mUpload == Upload::Idle && !mUploadQueue.empty() && !busy(upload)) startNextUpload();
}

// ---- profile merge ----

void CloudSaveSync::resetShownTutorials() {
  // Nothing is sent without an authenticated session. The reply is only printed.
  if (!client().GetAuthenticated()) return;
  GameSparks::Api::Requests::LogEventRequest request(client());
  request.SetEventKey("TUT_RESET_SHOWN");
  request.Send([](GS&, const GSResponse& response) {
    if (const std::optional<GameSparks::Core::GSData> errors = response.GetErrors())
      print(("TUT_RESET_SHOWN Error: " + errors->GetJSON()).c_str());
    else
      print("TUT_RESET_SHOWN Success");
  });
}

// Stage bits: 0 is set on the call that sends both requests. Bits 1 and 3 are set as each reply
// arrives, and those calls send their follow-ups. Bits 2 and 4 are set when the follow-ups answer.
// The signal fires once the lowest ProfileStages bits are all set.
void CloudSaveSync::syncProfile(int stage) {
  if (!client().GetAuthenticated()) return;
  if (stage == 0) {
    mProfileStages = 0;
    GameSparks::Api::Requests::LogEventRequest tutorials(client());
    tutorials.SetEventKey("TUT_GET_SHOWN");
    tutorials.Send([this](GS&, const GSResponse& response) {
      // A failed reply skips the merge but still moves on to stage 1, so the local tutorial list
      // is uploaded in any case.
      if (std::optional<json> data = replyData(response)) mProfile.mergeShownTutorials(data->dump());
      syncProfile(1);
    });
    GameSparks::Api::Requests::LogEventRequest achievements(client());
    achievements.SetEventKey("GET_ACHIEVEMENTS");
    achievements.Send([this](GS&, const GSResponse& response) {
      if (std::optional<json> data = replyData(response)) mProfile.mergeRemoteAchievements(data->dump());
      syncProfile(3);
    });
  } else if (stage == 1) {
    GameSparks::Api::Requests::LogEventRequest request(client());
    request.SetEventKey("TUTS_SET_SHOWN");
    request.SetEventAttribute("TUTS_JSON", mProfile.shownTutorialsJson());
    request.Send([this](GS&, const GSResponse& response) {
      print(response.GetHasErrors() ? "Tutorial Messages DIDN'T sync successfully" : "Tutorial Messages synced successfully");
      syncProfile(2);
    });
  } else if (stage == 3) {
    GameSparks::Api::Requests::LogEventRequest request(client());
    request.SetEventKey("SET_ACHIEVEMENTS");
    request.SetEventAttribute("ACHIEVEMENTS", mProfile.takeAchievementsJson());
    request.Send([this](GS&, const GSResponse& response) {
      print(response.GetHasErrors() ? "Achievements DIDN'T sync successfully" : "Achievements synced successfully");
      syncProfile(4);
    });
  }
  // Stages outside 0 to ProfileStages-1 set no bit.
  if (stage < 0 || stage >= ProfileStages) return;
  mProfileStages |= 1u << stage;
  if (mProfileStages == (1u << ProfileStages) - 1u) {
    print("Profile Sync complete.");
    mProfile.mProfileSyncSignal.emit();
  }
}

}  // namespace Quill::Farlane
