/*
 * Keeps the player's profile as one record in storefront remote storage: credentials, shown
 * tutorials, achievements, the slots known from the last cloud synchronisation and the save
 * counter. It also reads, writes, moves and deletes the save slot files there. CreatePlayerProfile
 * builds the single instance, attaches a CloudSaveSync as its backend sync, hooks the frame update
 * and binds the global tutorial and achievement callbacks, which DestroyPlayerProfile clears
 * again. init must follow: it loads the backend settings, asks for storefront stats and loads the
 * profile, rescuing an unreadable one and copying local slot files in. Changes reach the file
 * through saveProfile, which rebuilds the record from the fields and first keeps the previous file
 * as a backup.
 */
#include "online/PlayerProfileImpl.h"

#include "online/CloudSaveSync.h"

#include "framework/QuillLog.h"
#include "framework/RecordFile.h"
#include "host/Game.h"

#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

#include "PlayerprofileSave.pb.h"
#include "orvanta.pb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Quill::Farlane {

using QuillBase::ByteBuffer;
using QuillBase::LogLevel;
using QuillBase::quillLog;
using QuillBase::RecordFile;

namespace {

// The days a slot shows: a stored time that is no number of days a game reaches (a damaged or
// crafted file) shows as 0 rather than reaching the menus' whole-day conversions.
float shownPlayTime(double days) {
  // Upper bound on a plausible play time in days. For example, NaN, -1 or 2e6 all show as 0, while
  // 3.5 passes through as 3.5f.
  constexpr double Longest = 1.0e6;
  return std::isfinite(days) && days >= 0.0 && days <= Longest ? static_cast<float>(days) : 0.0f;
}

// The one profile, made by CreatePlayerProfile and freed by DestroyPlayerProfile; Get returns it,
// or null before creation and after destruction.
PlayerProfileImpl* gProfile = nullptr;

// getSaveSlotInfo classes a slot by its save version: above 20 is Newer, below 9 is Outdated, and
// 9 to 20 is Loadable.
constexpr std::uint32_t SaveVersionCurrent = 20;
constexpr std::uint32_t SaveVersionOldestLoadable = 9;

// A fixed set of quest script ids; getSaveSlotInfo marks a slot as campaign when any of its quests
// carries one.
bool isCampaignQuest(std::uint32_t scriptId) {
  return scriptId == 77777u || (scriptId >= 110000u && scriptId <= 110006u);
}

// Valid slots are 0 to SlotCount-1. Callers that accept -1 treat it as no slot before this check.
bool validSlot(int slot) { return slot >= 0 && slot < PlayerProfileImpl::SlotCount; }

// Logs the operation name when the storefront's remote storage is unavailable, so each caller only
// has to check for null.
ISteamRemoteStorage* remoteStorage(const char* operation) {
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  if (!storage) quillLog(LogLevel::Error, "%s: remote storage is not available", operation);
  return storage;
}

// Reads a whole remote file; false when it is missing or delivered short.
bool readRemoteFile(ISteamRemoteStorage& storage, const char* name, ByteBuffer& out) {
  if (!storage.FileExists(name)) return false;
  const std::int32_t size = storage.GetFileSize(name);
  // A negative size is treated like a missing file.
  if (size < 0) return false;
  const auto wanted = static_cast<std::uint32_t>(size);
  // The buffer grows only when it is too small or unallocated; a larger existing buffer is reused.
  if ((out.capacity < wanted || !out.data) && !out.reserve(wanted)) return false;
  // An empty file reads nothing and counts as a complete read of 0 bytes.
  const std::int32_t read = size > 0 ? storage.FileRead(name, out.data, size) : 0;
  // The buffer holds this file and nothing else: a longer earlier content would trail it.
  out.size = wanted;
  // A short read still leaves size at the full length, so callers must go by the false return, not
  // by the buffer's size.
  if (read != size) {
    quillLog(LogLevel::Warning, "%s: read %d of %d bytes", name, read, size);
    return false;
  }
  return true;
}

}  // namespace

// A second call logs a warning and returns the existing profile. The sync is made after the
// profile, since it is constructed with a reference to it. The stats callback gets its owner
// before it is registered, and the frame update is bound to this instance before it connects to
// the scene-begin signal.
PlayerProfileImpl* PlayerProfileImpl::CreatePlayerProfile() {
  if (gProfile) {
    quillLog(LogLevel::Warning, "CreatePlayerProfile: the profile exists already");
    return gProfile;
  }
  gProfile = new PlayerProfileImpl();
  gProfile->mCloudSync = std::make_unique<CloudSaveSync>(*gProfile);
  gProfile->setBackendSync(gProfile->mCloudSync.get());
  gProfile->mUserStatsCallback.owner = gProfile;
  SteamAPI_RegisterCallback(&gProfile->mUserStatsCallback, UserStatsReceived_t::k_iCallback);
  gProfile->mUpdateCallback.bind<&PlayerProfileImpl::update>(gProfile);
  gProfile->mUpdateCallback.connect(Game::UpdateSceneBeginSignal);
  // These global callbacks route calls from other code to this profile's methods;
  // DestroyPlayerProfile empties each of them before deleting the profile.
  SetTutorialShownCallback = decltype(SetTutorialShownCallback)::bind<&PlayerProfileImpl::setTutorialShown>(gProfile);
  IsTutorialShownCallback = decltype(IsTutorialShownCallback)::bind<&PlayerProfileImpl::isTutorialShown>(gProfile);
  ResetTutorialsCallback = decltype(ResetTutorialsCallback)::bind<&PlayerProfileImpl::resetTutorials>(gProfile);
  AnyTutorialShownCallback = decltype(AnyTutorialShownCallback)::bind<&PlayerProfileImpl::anyTutorialShown>(gProfile);
  AddAchievementProgressCallback =
      decltype(AddAchievementProgressCallback)::bind<&PlayerProfileImpl::addAchievementProgress>(gProfile);
  UnlockAchievementCallback = decltype(UnlockAchievementCallback)::bind<&PlayerProfileImpl::unlockAchievement>(gProfile);
  AddUniqueAchievementValueCallback =
      decltype(AddUniqueAchievementValueCallback)::bind<&PlayerProfileImpl::addUniqueAchievementValue>(gProfile);
  IsAchievementUnlockedCallback =
      decltype(IsAchievementUnlockedCallback)::bind<&PlayerProfileImpl::isAchievementUnlocked>(gProfile);
  ResetAchievementProgressCallback =
      decltype(ResetAchievementProgressCallback)::bind<&PlayerProfileImpl::resetAchievementProgress>(gProfile);
  return gProfile;
}

void PlayerProfileImpl::DestroyPlayerProfile() {
  // Callbacks are cleared before the delete, so no call through them reaches the profile during or
  // after its destruction.
  SetTutorialShownCallback = {};
  IsTutorialShownCallback = {};
  ResetTutorialsCallback = {};
  AnyTutorialShownCallback = {};
  AddAchievementProgressCallback = {};
  UnlockAchievementCallback = {};
  AddUniqueAchievementValueCallback = {};
  IsAchievementUnlockedCallback = {};
  ResetAchievementProgressCallback = {};
  delete gProfile;
  gProfile = nullptr;
}

PlayerProfileImpl* PlayerProfileImpl::Get() { return gProfile; }

// Teardown order: stop frame updates, cancel queued steps, shut the backend client down and
// unregister the stats callback. Then cancel and wait for both transfer tasks before the last save
// of the profile.
PlayerProfileImpl::~PlayerProfileImpl() {
  mUpdateCallback.disconnectAll();
  cancelAllSteps();
  mBackend.ShutDown();
  SteamAPI_UnregisterCallback(&mUserStatsCallback);
  // A worker may still be moving bytes into or out of the tasks this profile owns.
  for (VThreadedTask* task : {static_cast<VThreadedTask*>(&mUploadTask), static_cast<VThreadedTask*>(&mDownloadTask)}) {
    Vision::GetThreadManager()->CancelTask(task);
    Vision::GetThreadManager()->WaitForTask(task);
  }
  saveProfile();
}

const GameSparksConfiguration::NativePlatformDescription& PlayerProfileImpl::platformDescription() const {
  // Without mPlatform, for example before init, callers get a static description built without
  // settings, which is never configured.
  static const GameSparksConfiguration::NativePlatformDescription unconfigured(std::nullopt);
  return mPlatform ? *mPlatform : unconfigured;
}

std::string PlayerProfileImpl::SlotFileName(int slot) {
  char name[32];
  // For example, slot 3 gives saveslot3.sav.
  std::snprintf(name, sizeof name, "saveslot%i.sav", slot);
  return name;
}

// Settings come from the local save folder, and both transfer tasks use the same authority file. A
// readable profile ends init here. Otherwise an unreadable file is rescued and local slot files
// are copied in, which only fills slots still missing from remote storage.
void PlayerProfileImpl::init(const std::string& localSaveFolder) {
  mPlatform = std::make_unique<GameSparksConfiguration::NativePlatformDescription>(
      BackendSettings::load(localSaveFolder));
  mUploadTask.limits.caFile = mPlatform->caFile();
  mDownloadTask.limits.caFile = mPlatform->caFile();
  if (ISteamUserStats* stats = SteamUserStats()) stats->RequestCurrentStats();
  if (loadProfile()) return;
  keepUnreadableProfile();
  copyLocalSaveSlots(localSaveFolder);
}

void PlayerProfileImpl::keepUnreadableProfile() {
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  // Nothing is rescued when there is no profile file at all.
  if (!storage || !storage->FileExists(ProfileFileName)) return;
  // The next save replaces the file; what could not be read now may still be worth recovering.
  // Every earlier rescue copy stays: each may hold something the others do not.
  ByteBuffer bytes;
  // The return value is not checked; only an empty buffer stops the rescue.
  readRemoteFile(*storage, ProfileFileName, bytes);
  if (bytes.size == 0) return;
  std::string name;
  // Copies are named by UnreadableProfileCopyName for n = 1 to MaxRescueCopies, and the first
  // unused name is taken.
  for (int n = 1; n <= MaxRescueCopies; ++n) {
    name = UnreadableProfileCopyName(n);
    if (!storage->FileExists(name.c_str())) break;
    // Clearing marks this name as taken; if every name is taken the loop ends with name empty and
    // no copy is written.
    name.clear();
  }
  if (name.empty()) {
    quillLog(LogLevel::Warning, "playerprofile is unreadable; %d rescue copies exist already, none added",
             MaxRescueCopies);
    return;
  }
  if (storage->FileWrite(name.c_str(), bytes.data, static_cast<std::int32_t>(bytes.size)))
    quillLog(LogLevel::Warning, "playerprofile is unreadable; kept as %s", name.c_str());
  else
    quillLog(LogLevel::Error, "playerprofile is unreadable and could not be kept as %s", name.c_str());
}

std::string PlayerProfileImpl::UnreadableProfileCopyName(int n) {
  // n of 1 or less gives the bare name; n = 3 gives the bare name followed by .3.
  return n <= 1 ? std::string(UnreadableProfileFileName) : std::string(UnreadableProfileFileName) + "." + std::to_string(n);
}

// For each slot missing from remote storage, the local file of the same name is read whole and
// written in. Existing remote slots are never overwritten.
void PlayerProfileImpl::copyLocalSaveSlots(const std::string& localSaveFolder) {
  ISteamRemoteStorage* storage = remoteStorage("copy local save slots");
  if (!storage) return;
  for (int slot = 0; slot < SlotCount; ++slot) {
    const std::string name = SlotFileName(slot);
    if (storage->FileExists(name.c_str())) continue;
    const std::string path = localSaveFolder + name;
    if (!Vision::File.Exists(path.c_str())) continue;
    IVFileInStream* in = Vision::File.Open(path.c_str());
    if (!in) continue;
    const size_t size = in->GetSize();
    // Empty files, and files too large for the storefront's 32-bit size, are skipped.
    if (size == 0 || size > static_cast<size_t>(std::numeric_limits<std::int32_t>::max())) {
      in->Close();
      continue;
    }
    ByteBuffer buffer;
    if (!buffer.reserve(size)) {
      in->Close();
      continue;
    }
    const size_t read = in->Read(buffer.data, size);
    in->Close();
    // A partial read is not copied, so no half save reaches remote storage.
    if (read != size) {
      quillLog(LogLevel::Warning, "%s: read %zu of %zu bytes; not copied", path.c_str(), read, size);
      continue;
    }
    if (!writeSaveSlot(slot, buffer.data, static_cast<int>(size)))
      quillLog(LogLevel::Error, "%s could not be copied into remote storage", path.c_str());
  }
}

// Credentials go in only for a registered profile with a user name. Progress and baseline entries
// are both written only for achievements with positive progress. Unique values are stored as
// signed 32-bit numbers.
void PlayerProfileImpl::buildRecord(OrvantaPB::PlayerProfile& record) const {
  if (mRegistered && !mUserName.empty()) {
    record.mutable_credentials()->set_user_name(mUserName);
    record.mutable_credentials()->set_password(mPassword);
  }
  record.set_registered(mRegistered);
  for (int t = 0; t < TutorialCount; ++t)
    if (mTutorialShown[t]) record.add_shown_tutorials(static_cast<std::uint32_t>(t));
  // The known slots keep only number, game id and play time; the status and other slot details are
  // not stored.
  for (const SaveSlotInfo& slot : mKnownRemoteSlots) {
    OrvantaPB::SavegameInfos* info = record.add_synced_slots();
    info->set_slot(static_cast<std::uint32_t>(slot.slotNumber));
    info->set_game_id(slot.gameId);
    info->set_play_time(slot.playTime);
  }
  record.set_save_sync_counter(mSaveSyncCounter);
  for (int a = 0; a < AchievementCount; ++a) {
    if (mAchievementProgress[a] <= 0) continue;
    OrvantaPB::AchievementValue* value = record.add_achievement_progress();
    value->set_achievement(static_cast<std::uint32_t>(a));
    value->set_value(static_cast<std::uint32_t>(mAchievementProgress[a]));
  }
  for (int a = 0; a < AchievementCount; ++a) {
    if (mUniqueAchievementValues[a].empty()) continue;
    OrvantaPB::UniqueAchievementValue* values = record.add_unique_achievement_values();
    values->set_achievement(static_cast<std::uint32_t>(a));
    for (std::uint32_t v : mUniqueAchievementValues[a]) values->add_values(static_cast<std::int32_t>(v));
  }
  for (int a = 0; a < AchievementCount; ++a)
    if (mAchievementUnlocked[a]) record.add_unlocked_achievements(static_cast<std::uint32_t>(a));
  for (int a = 0; a < AchievementCount; ++a) {
    if (mAchievementProgress[a] <= 0) continue;
    OrvantaPB::AchievementValue* value = record.add_achievement_sync_baseline();
    value->set_achievement(static_cast<std::uint32_t>(a));
    value->set_value(static_cast<std::uint32_t>(mAchievementBaseline[a]));
  }
}

// Reads the current profile file and copies it to the backup name when it differs from the bytes
// about to be written. A missing, short, empty or identical file is left alone.
void PlayerProfileImpl::keepProfileBackup(ISteamRemoteStorage& storage, const std::vector<std::uint8_t>& replacement) {
  // A profile that parsed but was cut short would otherwise be overwritten by what survived of it.
  ByteBuffer previous;
  if (!readRemoteFile(storage, ProfileFileName, previous) || previous.size == 0) return;
  if (previous.size == replacement.size() && std::memcmp(previous.data, replacement.data(), previous.size) == 0) return;
  if (!storage.FileWrite(ProfileBackupFileName, previous.data, static_cast<std::int32_t>(previous.size)))
    quillLog(LogLevel::Warning, "saveProfile: the previous playerprofile could not be kept as %s", ProfileBackupFileName);
}

bool PlayerProfileImpl::saveProfile() {
  OrvantaPB::PlayerProfile record;
  buildRecord(record);
  std::vector<std::uint8_t> bytes;
  // Serialised before storage is touched, so a record that cannot be built leaves both the file
  // and its backup as they were.
  if (!RecordFile::serialize(record, bytes)) return false;
  ISteamRemoteStorage* storage = remoteStorage("saveProfile");
  if (!storage) return false;
  // The backup is taken before the write, while the old file is still intact.
  keepProfileBackup(*storage, bytes);
  if (!storage->FileWrite(ProfileFileName, bytes.data(), static_cast<std::int32_t>(bytes.size()))) {
    quillLog(LogLevel::Error, "saveProfile: playerprofile could not be written");
    return false;
  }
  return true;
}

// False for a missing, short or unparseable file; init then treats the profile as unreadable.
// Fields are applied only after a full parse, so a bad file changes nothing in memory.
bool PlayerProfileImpl::loadProfile() {
  ISteamRemoteStorage* storage = remoteStorage("loadProfile");
  if (!storage || !storage->FileExists(ProfileFileName)) return false;
  ByteBuffer bytes;
  if (!readRemoteFile(*storage, ProfileFileName, bytes)) return false;
  OrvantaPB::PlayerProfile record;
  if (!RecordFile::parse(record, bytes.data, bytes.size)) return false;
  applyRecord(record);
  return true;
}

// Applies the record on top of the current state. Only the known slots are cleared first, so
// tutorial flags, unlocks and unique values from the record are added to any already held, while
// progress and baseline entries overwrite theirs.
void PlayerProfileImpl::applyRecord(const OrvantaPB::PlayerProfile& record) {
  // Indices beyond the arrays come from a newer or damaged file; they have no place here.
  auto skipped = [](const char* what, std::uint32_t index) {
    quillLog(LogLevel::Warning, "playerprofile: %s %u is out of range and skipped", what, index);
  };
  if (record.has_credentials()) {
    mUserName = record.credentials().user_name();
    mPassword = record.credentials().password();
  }
  mRegistered = record.registered();
  for (std::uint32_t t : record.shown_tutorials()) {
    if (t < TutorialCount) mTutorialShown[t] = 1;
    else skipped("tutorial", t);
  }
  mKnownRemoteSlots.clear();
  for (const OrvantaPB::SavegameInfos& info : record.synced_slots()) {
    SaveSlotInfo slot;
    slot.slotNumber = static_cast<int>(info.slot());
    slot.gameId = info.game_id();
    slot.playTime = shownPlayTime(info.play_time());
    mKnownRemoteSlots.push_back(slot);
  }
  // A record without a counter starts it at 0.
  mSaveSyncCounter = record.has_save_sync_counter() ? record.save_sync_counter() : 0;
  for (const OrvantaPB::AchievementValue& value : record.achievement_progress()) {
    if (value.achievement() < AchievementCount)
      mAchievementProgress[value.achievement()] = static_cast<std::int32_t>(value.value());
    else skipped("achievement", value.achievement());
  }
  for (const OrvantaPB::UniqueAchievementValue& values : record.unique_achievement_values()) {
    if (values.achievement() >= AchievementCount) {
      skipped("achievement", values.achievement());
      continue;
    }
    // Going through addUniqueAchievementValue drops duplicates and keeps the per-achievement cap;
    // for example, stored values 4, 4, 7 give two entries.
    for (std::int32_t v : values.values())
      addUniqueAchievementValue(static_cast<int>(values.achievement()), static_cast<std::uint32_t>(v));
  }
  for (std::uint32_t a : record.unlocked_achievements()) {
    if (a < AchievementCount) mAchievementUnlocked[a] = 1;
    else skipped("achievement", a);
  }
  for (const OrvantaPB::AchievementValue& value : record.achievement_sync_baseline()) {
    if (value.achievement() < AchievementCount)
      mAchievementBaseline[value.achievement()] = static_cast<std::int32_t>(value.value());
    else skipped("achievement", value.achievement());
  }
}

// Slot -1 and a slot that cannot be read report Empty. A file that does not parse returns with the
// default status and no details.
SaveSlotInfo PlayerProfileImpl::getSaveSlotInfo(int slot) {
  SaveSlotInfo info;
  info.slotNumber = slot;
  if (slot == -1) {
    info.status = SaveSlotStatus::Empty;
    return info;
  }
  ByteBuffer bytes;
  if (!readSaveSlot(slot, bytes)) {
    info.status = SaveSlotStatus::Empty;
    return info;
  }
  OrvantaPB::Game game;
  if (!RecordFile::parse(game, bytes.data, bytes.size)) return info;
  if (game.save_version() > SaveVersionCurrent) info.status = SaveSlotStatus::Newer;
  else if (game.save_version() < SaveVersionOldestLoadable) info.status = SaveSlotStatus::Outdated;
  else info.status = SaveSlotStatus::Loadable;
  const OrvantaPB::Player& player = game.player();
  if (player.ship().has_name()) info.shipName = player.ship().name();
  // A save without a game id reports 0.
  info.gameId = game.has_game_id() ? game.game_id() : 0;
  info.playTime = shownPlayTime(game.game_time());
  if (game.has_game_seed()) info.worldSeed = game.game_seed();
  // The first campaign quest found is enough, so the loop stops there.
  for (const OrvantaPB::Quest& quest : player.quests()) {
    if (isCampaignQuest(quest.script_id())) {
      info.campaign = 1;
      break;
    }
  }
  return info;
}

bool PlayerProfileImpl::readSaveSlot(int slot, ByteBuffer& out) {
  if (!validSlot(slot)) {
    quillLog(LogLevel::Warning, "readSaveSlot: no slot %d", slot);
    return false;
  }
  ISteamRemoteStorage* storage = remoteStorage("readSaveSlot");
  if (!storage) return false;
  return readRemoteFile(*storage, SlotFileName(slot).c_str(), out);
}

bool PlayerProfileImpl::writeSaveSlot(int slot, const void* data, int size) {
  // Empty or null data and slots outside the range are refused before storage is touched.
  if (size < 1 || !data) return false;
  if (!validSlot(slot)) {
    quillLog(LogLevel::Warning, "writeSaveSlot: no slot %d", slot);
    return false;
  }
  ISteamRemoteStorage* storage = remoteStorage("writeSaveSlot");
  if (!storage) return false;
  const std::string name = SlotFileName(slot);
  if (!storage->FileWrite(name.c_str(), data, size)) {
    quillLog(LogLevel::Error, "writeSaveSlot: %s could not be written", name.c_str());
    return false;
  }
  return true;
}

void PlayerProfileImpl::deleteSaveSlot(int slot) {
  // -1 is a quiet no-op; other bad slots are logged and change nothing.
  if (slot == -1) return;
  if (!validSlot(slot)) {
    quillLog(LogLevel::Warning, "deleteSaveSlot: no slot %d", slot);
    return;
  }
  ISteamRemoteStorage* storage = remoteStorage("deleteSaveSlot");
  const std::string name = SlotFileName(slot);
  if (storage && storage->FileExists(name.c_str()) && !storage->FileDelete(name.c_str()))
    quillLog(LogLevel::Error, "deleteSaveSlot: %s could not be deleted", name.c_str());
  // Every call for a valid slot adds DeleteCounterStep to the save counter, even when the file was
  // absent or could not be deleted.
  mSaveSyncCounter += DeleteCounterStep;
}

// Copies source into target, then deletes source. A missing source only runs the delete. An
// existing source that cannot be read, or a failed write, leaves the source in place. A target of
// -1 means the source is only deleted.
void PlayerProfileImpl::moveSaveSlot(int target, int source) {
  if (source == -1) return;
  // Moving a slot onto itself would read it, rewrite it and then delete it.
  if (target == source) return;
  ByteBuffer bytes;
  if (!readSaveSlot(source, bytes)) {
    // Only a missing source may be "moved" (that deletes nothing); half a save is never copied.
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    // With storage gone or the file present, the read failed on real data, so nothing is moved.
    if (!storage || storage->FileExists(SlotFileName(source).c_str())) {
      quillLog(LogLevel::Error, "moveSaveSlot: slot %d could not be read and is kept", source);
      return;
    }
    // An empty buffer skips the write below and leaves only the delete.
    bytes.size = 0;
  }
  if (target != -1 && bytes.size > 0 && !writeSaveSlot(target, bytes.data, static_cast<int>(bytes.size))) {
    quillLog(LogLevel::Error, "moveSaveSlot: slot %d kept, slot %d could not be written", source, target);
    return;
  }
  deleteSaveSlot(source);
}

// Returns the first slot with no file that is neither waiting for a download nor reserved by the
// backend sync; -1 when storage is unavailable or no slot qualifies.
int PlayerProfileImpl::findFreeSaveSlot() {
  ISteamRemoteStorage* storage = remoteStorage("findFreeSaveSlot");
  if (!storage) return -1;
  for (int slot = 0; slot < SlotCount; ++slot) {
    if (storage->FileExists(SlotFileName(slot).c_str())) continue;
    const bool queued = std::any_of(mDownloadQueue.begin(), mDownloadQueue.end(),
                                    [slot](const SaveSlotInfo& info) { return info.slotNumber == slot; });
    if (!queued && !(mBackendSync && mBackendSync->reservesSlot(slot))) return slot;
  }
  return -1;
}

// Saved at once, so the new credentials are in the record on the next load.
void PlayerProfileImpl::setCredentials(const std::string& userName, const std::string& password) {
  mUserName = userName;
  mPassword = password;
  saveProfile();
}

namespace {
// Range check shared by the tutorial and achievement accessors; an out-of-range index is logged
// and then read as absent or zero.
template <int N> bool inRange(int index, const char* what) {
  if (index >= 0 && index < N) return true;
  quillLog(LogLevel::Warning, "%s %d is out of range", what, index);
  return false;
}
}  // namespace

void PlayerProfileImpl::setTutorialShown(int tutorial) {
  if (inRange<TutorialCount>(tutorial, "tutorial")) mTutorialShown[tutorial] = 1;
}

bool PlayerProfileImpl::isTutorialShown(int tutorial) const {
  return inRange<TutorialCount>(tutorial, "tutorial") && mTutorialShown[tutorial] != 0;
}

bool PlayerProfileImpl::anyTutorialShown() const {
  return std::any_of(std::begin(mTutorialShown), std::end(mTutorialShown), [](std::uint8_t f) { return f != 0; });
}

// Clears every flag locally, lets the backend sync reset its side, then saves.
void PlayerProfileImpl::resetTutorials() {
  std::fill(std::begin(mTutorialShown), std::end(mTutorialShown), 0);
  if (mBackendSync) mBackendSync->resetShownTutorials();
  saveProfile();
}

// The amount is added without bounds and may be negative. The new total is returned, or 0 for a
// bad index. Nothing is saved here; the total is written by the next saveProfile.
int PlayerProfileImpl::addAchievementProgress(int achievement, int amount) {
  if (!inRange<AchievementCount>(achievement, "achievement")) return 0;
  mAchievementProgress[achievement] += amount;
  // The storefront shows the player each step towards an achievement; the log keeps it too.
  quillLog(LogLevel::Debug, "Achievement %s: progress %d", ACHIEVEMENT_API_NAMES[achievement],
           mAchievementProgress[achievement]);
  return mAchievementProgress[achievement];
}

// Sets the local flag, sets the achievement on the storefront and stores its stats, then saves the
// profile; the storefront steps are skipped when its stats are unavailable.
void PlayerProfileImpl::unlockAchievement(int achievement) {
  if (!inRange<AchievementCount>(achievement, "achievement")) return;
  mAchievementUnlocked[achievement] = 1;
  if (ISteamUserStats* stats = SteamUserStats()) {
    stats->SetAchievement(ACHIEVEMENT_API_NAMES[achievement]);
    stats->StoreStats();
  }
  saveProfile();
}

// Returns how many distinct values the achievement holds, or 0 for a bad index. A repeated value
// returns the count unchanged. At MaxUniqueAchievementValues, new values are refused, with the
// warning logged once until resetAchievementProgress clears the full flag.
int PlayerProfileImpl::addUniqueAchievementValue(int achievement, std::uint32_t value) {
  if (!inRange<AchievementCount>(achievement, "achievement")) return 0;
  std::vector<std::uint32_t>& values = mUniqueAchievementValues[achievement];
  std::unordered_set<std::uint32_t>& seen = mUniqueAchievementSeen[achievement];
  if (seen.count(value)) return static_cast<int>(values.size());
  if (values.size() >= MaxUniqueAchievementValues) {
    if (!mUniqueAchievementValuesFull[achievement])
      quillLog(LogLevel::Warning, "Achievement %d holds %zu unique values; further values are refused", achievement,
               values.size());
    mUniqueAchievementValuesFull[achievement] = true;
    return static_cast<int>(values.size());
  }
  seen.insert(value);
  values.push_back(value);
  return static_cast<int>(values.size());
}

bool PlayerProfileImpl::isAchievementUnlocked(int achievement) const {
  // Only a flag of exactly 1 counts as unlocked.
  return inRange<AchievementCount>(achievement, "achievement") && mAchievementUnlocked[achievement] == 1;
}

// Clears progress and unique values; the unlock flag and the baseline are kept.
void PlayerProfileImpl::resetAchievementProgress(int achievement) {
  if (!inRange<AchievementCount>(achievement, "achievement")) return;
  mUniqueAchievementValues[achievement].clear();
  mUniqueAchievementSeen[achievement].clear();
  mUniqueAchievementValuesFull[achievement] = false;
  mAchievementProgress[achievement] = 0;
}

int PlayerProfileImpl::achievementProgress(int achievement) const {
  return inRange<AchievementCount>(achievement, "achievement") ? mAchievementProgress[achievement] : 0;
}

std::int32_t PlayerProfileImpl::achievementBaseline(int achievement) const {
  return inRange<AchievementCount>(achievement, "achievement") ? mAchievementBaseline[achievement] : 0;
}

void PlayerProfileImpl::setAchievementBaseline(int achievement, std::int32_t baseline) {
  if (inRange<AchievementCount>(achievement, "achievement")) mAchievementBaseline[achievement] = baseline;
}

const std::vector<std::uint32_t>& PlayerProfileImpl::uniqueAchievementValues(int achievement) const {
  static const std::vector<std::uint32_t> none;
  // An index out of range gives a shared empty list.
  return inRange<AchievementCount>(achievement, "achievement") ? mUniqueAchievementValues[achievement] : none;
}

// clang-format off
// index: storefront API name
const char* const PlayerProfileImpl::ACHIEVEMENT_API_NAMES[AchievementCount] = {
  "Alienated",        // 0
  "LeagueOfAces",     // 1
  "FamilyReunion",    // 2
  "Lanparty",         // 3
  "Burn",             // 4
  "TheBrawler",       // 5
  "RestInPieces",     // 6
  "FatalSlaps",       // 7
  "MrNiceguy",        // 8
  "Dreadnaught",      // 9
  "Overkill",         // 10
  "WowThisIsHuge",    // 11
  "TheHomerun",       // 12
  "CallACab",         // 13
  "MassesOnTheMove",  // 14
  "Stampede",         // 15
  "TolvenarsDelight", // 16
  "CallMeNobody",     // 17
  "MyMetalFriends",   // 18
  "BadTaste",         // 19
  "ATrueZeltonaut",   // 20
  "Slacker",          // 21
  "ShoppingFrenzy",   // 22
  "WasteTheWaste",    // 23
  "EventHorizon",     // 24
  "TheVoidIsTheLimit",// 25
  "OutForAStroll",    // 26
  "Lightspeed",       // 27
  "PerfectHarmony",   // 28
  "UncleScroogesFortune", // 29
  "BreakingWorse",    // 30
};
// clang-format on

void PlayerProfileImpl::onUserStatsReceived(const UserStatsReceived_t& result) {
  // A failed stats result stops here. Otherwise each achievement is reconciled, and the storefront
  // stats are stored once at the end.
  if (result.m_eResult != k_EResultOK) {
    quillLog(LogLevel::Info, "Problem while syncing steam achievements, returncode: %i", static_cast<int>(result.m_eResult));
    return;
  }
  for (int achievement = 0; achievement < AchievementCount; ++achievement) syncSteamAchievement(achievement);
  if (ISteamUserStats* stats = SteamUserStats()) stats->StoreStats();
}

// Unlocks flow both ways. One held only locally is set on the storefront, and one held only on the
// storefront sets the local flag. Nothing changes when the storefront state cannot be read or both
// sides agree.
void PlayerProfileImpl::syncSteamAchievement(int achievement) {
  ISteamUserStats* stats = SteamUserStats();
  if (!stats || !inRange<AchievementCount>(achievement, "achievement")) return;
  const char* name = ACHIEVEMENT_API_NAMES[achievement];
  bool onSteam = false;
  if (!stats->GetAchievement(name, &onSteam)) return;
  const bool local = mAchievementUnlocked[achievement] == 1;
  quillLog(LogLevel::Info, "Checking achievement %s on Steam: %sachieved  Local state: %sachieved", name, onSteam ? "" : "not ",
               local ? "" : "not ");
  if (onSteam == local) return;
  if (local) {
    stats->SetAchievement(name);
    quillLog(LogLevel::Info, "Achievement %s was achieved externally, setting it to achieved on Steam!", name);
  } else {
    // Saved with the next profile save.
    mAchievementUnlocked[achievement] = 1;
  }
}

}  // namespace Quill::Farlane
