// The player profile and the six save slots in remote storage.
#include "online/PlayerProfileImpl.h"

#include "Platform/storefront/Storefront.h"

#include "Records/RecordLogCapture.h"
#include "Records/SampleRecords.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <limits>

#include <filesystem>

#include <sys/stat.h>

using Quill::Farlane::PlayerProfileImpl;
using Quill::Farlane::SaveSlotInfo;
using Quill::Farlane::SaveSlotStatus;
using Quill::QuillBase::ByteBuffer;

namespace {

class PlayerProfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Storage must be up before the profile is created. TearDown destroys the profile before
    // shutting storage down, because destroying it saves the profile.
    ASSERT_TRUE(SteamAPI_Init());
    mStorage = SteamRemoteStorage();
    mProfile = PlayerProfileImpl::CreatePlayerProfile();
  }
  void TearDown() override {
    PlayerProfileImpl::DestroyPlayerProfile();
    SteamAPI_Shutdown();
  }

  // The remote storage keeps its files under the test home's "remote/" folder, so tests can
  // inspect and damage them directly.
  std::string remotePath(const std::string& name) const { return mHome.path() + "remote/" + name; }
  bool remoteExists(const std::string& name) const { return std::filesystem::exists(remotePath(name)); }
  std::string remoteBytes(const std::string& name) const { return OrvantaTest::readFile(remotePath(name)); }
  void putRemote(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(mStorage->FileWrite(name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())));
  }
  void putSlot(int slot, const OrvantaPB::Game& game) { putRemote(PlayerProfileImpl::SlotFileName(slot), game.SerializeAsString()); }
  // A directory where the storage writes its temporary file makes every write of that name fail.
  void breakWritesOf(const std::string& name) { std::filesystem::create_directories(remotePath(name) + ".partial"); }
  // Uses EXPECT rather than ASSERT, so a missing or unparsable file fails the test but still
  // returns a default record to the caller.
  OrvantaPB::PlayerProfile storedProfile() {
    OrvantaPB::PlayerProfile record;
    EXPECT_TRUE(record.ParseFromString(remoteBytes("playerprofile")));
    return record;
  }
  // Destroys the profile (which saves it) and starts a fresh one that loads the file.
  void reopen() {
    PlayerProfileImpl::DestroyPlayerProfile();
    mProfile = PlayerProfileImpl::CreatePlayerProfile();
    ASSERT_TRUE(mProfile->loadProfile());
  }

  OrvantaTest::TestHome mHome;
  RecordLogCapture mRecordLog;
  ISteamRemoteStorage* mStorage = nullptr;
  PlayerProfileImpl* mProfile = nullptr;
};

// Version 20 is the newest that the status table below treats as Loadable.
OrvantaPB::Game sampleGame(std::uint32_t saveVersion = 20) {
  OrvantaPB::Game game = OrvantaSamples::makeGame({1, 1, 1, 0, 0});
  game.set_save_version(saveVersion);
  return game;
}

// ---- slot summaries

TEST_F(PlayerProfileTest, SlotStatusFollowsTheSaveVersion) {
  // The boundaries are checked on both sides. Versions up to 8 are Outdated, 9 through 20 are
  // Loadable, and 21 and above are Newer.
  const struct {
    std::uint32_t version;
    int status;
  } cases[] = {{0, SaveSlotStatus::Outdated},  {8, SaveSlotStatus::Outdated}, {9, SaveSlotStatus::Loadable},
               {20, SaveSlotStatus::Loadable}, {21, SaveSlotStatus::Newer},   {1000, SaveSlotStatus::Newer}};
  for (const auto& c : cases) {
    // The same slot is overwritten in each case, so each summary has to reflect the file as it is
    // at that moment.
    putSlot(2, sampleGame(c.version));
    EXPECT_EQ(mProfile->getSaveSlotInfo(2).status, c.status) << "version " << c.version;
  }
}

TEST_F(PlayerProfileTest, SlotSummaryCarriesTheSavesIdentity) {
  OrvantaPB::Game game = sampleGame();
  // 41.75 is exact in a float, so the double-to-float narrowing of playTime can be compared
  // precisely.
  game.set_game_time(41.75);
  game.set_game_id(0xfeedbeefu);
  game.set_game_seed(0x556afe71u);
  game.mutable_player()->mutable_ship()->set_name("Dusty Lark");
  putSlot(4, game);
  SaveSlotInfo info = mProfile->getSaveSlotInfo(4);
  EXPECT_EQ(info.slotNumber, 4);
  EXPECT_EQ(info.status, SaveSlotStatus::Loadable);
  EXPECT_EQ(info.gameId, 0xfeedbeefu);
  EXPECT_FLOAT_EQ(info.playTime, 41.75f);
  EXPECT_EQ(info.worldSeed, 0x556afe71u);
  EXPECT_EQ(info.shipName, "Dusty Lark");
  EXPECT_TRUE(info.uploadId.empty());

  // When the id, seed and ship name are cleared, the summary gives 0, 0 and an empty string rather
  // than stale values.
  game.clear_game_id();
  game.clear_game_seed();
  game.mutable_player()->mutable_ship()->clear_name();
  putSlot(4, game);
  info = mProfile->getSaveSlotInfo(4);
  EXPECT_EQ(info.gameId, 0u);
  EXPECT_EQ(info.worldSeed, 0u);
  EXPECT_EQ(info.shipName, "");

  // A game time no game reaches shows as day 0: the menus turn the days into whole numbers.
  for (double time : {1e300, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    game.set_game_time(time);
    putSlot(4, game);
    // Huge, negative, NaN and infinite game times all give exactly 0.0f.
    EXPECT_EQ(mProfile->getSaveSlotInfo(4).playTime, 0.0f) << time;
  }
}

TEST_F(PlayerProfileTest, CampaignFlagComesFromTheCampaignQuestScripts) {
  const struct {
    std::uint32_t scriptId;
    int campaign;
  } cases[] = {{77777, 1}, {110000, 1}, {110006, 1}, {109999, 0}, {110007, 0}, {77778, 0}};
  for (const auto& c : cases) {
    OrvantaPB::Game game = sampleGame();
    // The first quest gets a script id outside the campaign set, so only the second quest decides
    // the flag. Only 77777 and 110000 through 110006 count; their neighbours 77778, 109999 and
    // 110007 do not.
    game.mutable_player()->mutable_quests(0)->set_script_id(12);
    OrvantaPB::Quest* second = game.mutable_player()->add_quests();
    *second = game.player().quests(0);
    second->set_script_id(c.scriptId);
    putSlot(0, game);
    EXPECT_EQ(mProfile->getSaveSlotInfo(0).campaign, c.campaign) << c.scriptId;
  }
}

TEST_F(PlayerProfileTest, MissingDamagedAndUnavailableSlotsHaveTheirOwnStatus) {
  // Out-of-range slots -1 and 6 report Empty rather than failing, and -1 is echoed back as the
  // slot number.
  EXPECT_EQ(mProfile->getSaveSlotInfo(-1).status, SaveSlotStatus::Empty);
  EXPECT_EQ(mProfile->getSaveSlotInfo(-1).slotNumber, -1);
  EXPECT_EQ(mProfile->getSaveSlotInfo(3).status, SaveSlotStatus::Empty);
  EXPECT_EQ(mProfile->getSaveSlotInfo(6).status, SaveSlotStatus::Empty);

  putRemote("saveslot3.sav", "\x0a\xff\xff garbage");
  EXPECT_EQ(mProfile->getSaveSlotInfo(3).status, SaveSlotStatus::Unreadable);
  OrvantaPB::Game incomplete = sampleGame();
  incomplete.clear_player();
  // A game without its player record is Unreadable, even though its bytes can be serialized and
  // parsed partially.
  putRemote("saveslot3.sav", incomplete.SerializePartialAsString());
  EXPECT_EQ(mProfile->getSaveSlotInfo(3).status, SaveSlotStatus::Unreadable);

  putSlot(3, sampleGame());
  // With storage shut down, an existing file reports Empty, not Unreadable. It reads as Loadable
  // again once storage is back.
  SteamAPI_Shutdown();
  EXPECT_EQ(mProfile->getSaveSlotInfo(3).status, SaveSlotStatus::Empty);
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_EQ(mProfile->getSaveSlotInfo(3).status, SaveSlotStatus::Loadable);
}

// ---- slot files

TEST_F(PlayerProfileTest, ReadingASlotFillsTheBufferWithExactlyTheFile) {
  ASSERT_TRUE(mProfile->writeSaveSlot(1, "abcdef", 6));
  ByteBuffer buffer;
  ASSERT_TRUE(mProfile->readSaveSlot(1, buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data), buffer.size), "abcdef");
  // The test pins the buffer capacity at 64 for a 6-byte file.
  EXPECT_EQ(buffer.capacity, 64u);

  // A buffer that held a longer save before must not keep its tail.
  ByteBuffer reused;
  ASSERT_TRUE(reused.reserve(200));
  reused.size = 200;
  ASSERT_TRUE(mProfile->readSaveSlot(1, reused));
  // The reused buffer's size drops from 200 to 6.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reused.data), reused.size), "abcdef");

  ByteBuffer none;
  EXPECT_FALSE(mProfile->readSaveSlot(2, none));
  EXPECT_FALSE(mProfile->readSaveSlot(-1, none));
  EXPECT_FALSE(mProfile->readSaveSlot(6, none));
}

TEST_F(PlayerProfileTest, WritingASlotRefusesNothingToWriteAndReportsStorageFailures) {
  // A zero length is refused before any file is created. Slots 6 and -1 are refused as out of
  // range.
  EXPECT_FALSE(mProfile->writeSaveSlot(0, "x", 0));
  EXPECT_FALSE(remoteExists("saveslot0.sav"));
  EXPECT_FALSE(mProfile->writeSaveSlot(6, "x", 1));
  EXPECT_FALSE(mProfile->writeSaveSlot(-1, "x", 1));
  EXPECT_FALSE(remoteExists("saveslot6.sav"));

  ASSERT_TRUE(mProfile->writeSaveSlot(0, "old", 3));
  breakWritesOf("saveslot0.sav");
  // A failed write leaves the previous "old" bytes in place rather than a truncated or empty file.
  EXPECT_FALSE(mProfile->writeSaveSlot(0, "newer", 5));
  EXPECT_EQ(remoteBytes("saveslot0.sav"), "old");

  SteamAPI_Shutdown();
  EXPECT_FALSE(mProfile->writeSaveSlot(1, "x", 1));
  ASSERT_TRUE(SteamAPI_Init());
}

TEST_F(PlayerProfileTest, DeletingASlotAlwaysMovesTheSyncCounter) {
  mProfile->setSaveSyncCounter(5);
  ASSERT_TRUE(mProfile->writeSaveSlot(2, "save", 4));
  mProfile->deleteSaveSlot(2);
  EXPECT_FALSE(remoteExists("saveslot2.sav"));
  // Each delete adds 99 whether or not the file existed: 5 becomes 104, then 203. An invalid slot
  // leaves the counter alone.
  EXPECT_EQ(mProfile->saveSyncCounter(), 104u);
  mProfile->deleteSaveSlot(2);
  EXPECT_EQ(mProfile->saveSyncCounter(), 203u);
  mProfile->deleteSaveSlot(-1);
  EXPECT_EQ(mProfile->saveSyncCounter(), 203u);
  // The profile is saved by whoever finishes the change, not here.
  EXPECT_FALSE(remoteExists("playerprofile"));
}

TEST_F(PlayerProfileTest, MovingASlotCarriesItsBytesAndDeletesTheSource) {
  ASSERT_TRUE(mProfile->writeSaveSlot(1, "one", 3));
  ASSERT_TRUE(mProfile->writeSaveSlot(4, "four", 4));
  mProfile->moveSaveSlot(4, 1);
  EXPECT_EQ(remoteBytes("saveslot4.sav"), "one");
  EXPECT_FALSE(remoteExists("saveslot1.sav"));
  // A move counts once, so 0 becomes 99, not once for the write and once for the delete.
  EXPECT_EQ(mProfile->saveSyncCounter(), 99u);

  // From an empty slot: nothing written, the counter still moves.
  mProfile->moveSaveSlot(5, 1);
  EXPECT_FALSE(remoteExists("saveslot5.sav"));
  EXPECT_EQ(mProfile->saveSyncCounter(), 198u);

  // A source of -1 is ignored: nothing is read, written or counted.
  mProfile->moveSaveSlot(2, -1);
  EXPECT_EQ(mProfile->saveSyncCounter(), 198u);

  // Target none: the move deletes the source.
  mProfile->moveSaveSlot(-1, 4);
  EXPECT_FALSE(remoteExists("saveslot4.sav"));
  // 198 plus 99 gives 297.
  EXPECT_EQ(mProfile->saveSyncCounter(), 297u);
}

TEST_F(PlayerProfileTest, MovingASlotNeverLosesTheSave) {
  ASSERT_TRUE(mProfile->writeSaveSlot(3, "keep me", 7));
  // Moving a slot onto itself must not delete the file it just wrote.
  mProfile->moveSaveSlot(3, 3);
  EXPECT_EQ(remoteBytes("saveslot3.sav"), "keep me");

  breakWritesOf("saveslot0.sav");
  // The write to slot 0 fails, so source 3 is kept and the counter stays at 0. A failed move is
  // not counted.
  mProfile->moveSaveSlot(0, 3);
  EXPECT_EQ(remoteBytes("saveslot3.sav"), "keep me");
  EXPECT_FALSE(remoteExists("saveslot0.sav"));
  EXPECT_EQ(mProfile->saveSyncCounter(), 0u);

  // Without storage nothing can be read, so nothing is moved or counted.
  SteamAPI_Shutdown();
  mProfile->moveSaveSlot(1, 3);
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_EQ(remoteBytes("saveslot3.sav"), "keep me");
  EXPECT_EQ(mProfile->saveSyncCounter(), 0u);
}

TEST_F(PlayerProfileTest, FreeSlotSkipsFilesAndQueuedDownloads) {
  // The lowest slot that has no file and is not waiting in the download queue wins. -1 means all
  // six are taken.
  EXPECT_EQ(mProfile->findFreeSaveSlot(), 0);
  ASSERT_TRUE(mProfile->writeSaveSlot(0, "a", 1));
  ASSERT_TRUE(mProfile->writeSaveSlot(2, "c", 1));
  EXPECT_EQ(mProfile->findFreeSaveSlot(), 1);
  SaveSlotInfo download;
  download.slotNumber = 1;
  mProfile->downloadQueue().push_back(download);
  EXPECT_EQ(mProfile->findFreeSaveSlot(), 3);
  for (int slot : {3, 4, 5}) ASSERT_TRUE(mProfile->writeSaveSlot(slot, "x", 1));
  EXPECT_EQ(mProfile->findFreeSaveSlot(), -1);
}

// ---- the profile file

void fillProfile(PlayerProfileImpl& profile) {
  profile.setRegistered(true);
  profile.setCredentials("pilot", "s3cret pass");
  for (int t : {60, 0, 17}) profile.setTutorialShown(t);
  profile.addAchievementProgress(3, 12);
  profile.setAchievementBaseline(3, 10);
  profile.addAchievementProgress(30, 1);
  profile.addUniqueAchievementValue(5, 7);
  profile.addUniqueAchievementValue(5, 0xfffffff0u);
  profile.addUniqueAchievementValue(5, 7);
  profile.unlockAchievement(29);
  profile.unlockAchievement(1);
  profile.setSaveSyncCounter(4242);
  SaveSlotInfo known;
  known.slotNumber = 2;
  known.gameId = 0xdeadbeefu;
  known.playTime = 12.5f;
  known.shipName = "not stored";
  known.uploadId = "not stored either";
  profile.knownRemoteSlots().push_back(known);
}

TEST_F(PlayerProfileTest, ProfileSurvivesSavingAndLoading) {
  fillProfile(*mProfile);
  reopen();
  EXPECT_TRUE(mProfile->isRegistered());
  EXPECT_EQ(mProfile->userName(), "pilot");
  EXPECT_EQ(mProfile->password(), "s3cret pass");
  for (int t = 0; t < PlayerProfileImpl::TutorialCount; ++t)
    EXPECT_EQ(mProfile->isTutorialShown(t), t == 0 || t == 17 || t == 60) << t;
  EXPECT_EQ(mProfile->achievementProgress(3), 12);
  EXPECT_EQ(mProfile->achievementBaseline(3), 10);
  EXPECT_EQ(mProfile->achievementProgress(30), 1);
  EXPECT_EQ(mProfile->uniqueAchievementValues(5), (std::vector<std::uint32_t>{7, 0xfffffff0u}));
  EXPECT_TRUE(mProfile->isAchievementUnlocked(1));
  EXPECT_TRUE(mProfile->isAchievementUnlocked(29));
  EXPECT_FALSE(mProfile->isAchievementUnlocked(2));
  EXPECT_EQ(mProfile->saveSyncCounter(), 4242u);
  ASSERT_EQ(mProfile->knownRemoteSlots().size(), 1u);
  const SaveSlotInfo& known = mProfile->knownRemoteSlots()[0];
  EXPECT_EQ(known.slotNumber, 2);
  EXPECT_EQ(known.gameId, 0xdeadbeefu);
  EXPECT_FLOAT_EQ(known.playTime, 12.5f);
  EXPECT_EQ(known.shipName, "");
  EXPECT_EQ(known.uploadId, "");

  // The stored lists come out in ascending order, whatever order the flags were set in.
  OrvantaPB::PlayerProfile record = storedProfile();
  EXPECT_EQ(std::vector<std::uint32_t>(record.shown_tutorials().begin(), record.shown_tutorials().end()),
            (std::vector<std::uint32_t>{0, 17, 60}));
  EXPECT_EQ(std::vector<std::uint32_t>(record.unlocked_achievements().begin(), record.unlocked_achievements().end()),
            (std::vector<std::uint32_t>{1, 29}));
}

TEST_F(PlayerProfileTest, ProfileLeavesOutWhatHasNoValue) {
  // Registered without a user name: no credentials. Progress 0 or below: neither it nor its baseline.
  mProfile->setRegistered(true);
  // Achievement 4 nets to 0 and 6 to -2, so both are dropped along with 4's baseline of 9. Only
  // achievement 7, with progress 5 and baseline 2, remains.
  mProfile->addAchievementProgress(4, 3);
  mProfile->addAchievementProgress(4, -3);
  mProfile->setAchievementBaseline(4, 9);
  mProfile->addAchievementProgress(6, -2);
  mProfile->addAchievementProgress(7, 5);
  mProfile->setAchievementBaseline(7, 2);
  ASSERT_TRUE(mProfile->saveProfile());
  OrvantaPB::PlayerProfile record = storedProfile();
  EXPECT_FALSE(record.has_credentials());
  EXPECT_TRUE(record.registered());
  ASSERT_EQ(record.achievement_progress_size(), 1);
  EXPECT_EQ(record.achievement_progress(0).achievement(), 7u);
  ASSERT_EQ(record.achievement_sync_baseline_size(), 1);
  EXPECT_EQ(record.achievement_sync_baseline(0).achievement(), 7u);
  EXPECT_EQ(record.achievement_sync_baseline(0).value(), 2u);
  // The sync counter is written even at 0. Without unique values, no unique-value entry is
  // written.
  EXPECT_TRUE(record.has_save_sync_counter());
  EXPECT_EQ(record.unique_achievement_values_size(), 0);

  // Credentials of an account that is not registered are not kept either.
  mProfile->setRegistered(false);
  mProfile->setCredentials("pilot", "pw");
  EXPECT_FALSE(storedProfile().has_credentials());
}

TEST_F(PlayerProfileTest, LoadingFailsWithoutChangingTheProfile) {
  // Loading with no profile file fails.
  EXPECT_FALSE(mProfile->loadProfile());

  fillProfile(*mProfile);
  const std::vector<std::string> broken = {
      "", "\x08", "not a profile at all",
      OrvantaPB::PlayerProfile().SerializePartialAsString(),  // registered flag missing
  };
  // Empty, cut-off, foreign and flagless bytes must each fail to load and leave the counter, known
  // slots and tutorial flags exactly as fillProfile set them.
  for (const std::string& bytes : broken) {
    putRemote("playerprofile", bytes);
    EXPECT_FALSE(mProfile->loadProfile()) << bytes.size();
    EXPECT_EQ(mProfile->saveSyncCounter(), 4242u);
    EXPECT_EQ(mProfile->knownRemoteSlots().size(), 1u);
    EXPECT_TRUE(mProfile->isTutorialShown(17));
  }
}

TEST_F(PlayerProfileTest, LoadingReplacesTheKnownSlotsAndKeepsWhatTheFileLacks) {
  fillProfile(*mProfile);
  OrvantaPB::PlayerProfile record;
  record.set_registered(false);
  record.add_shown_tutorials(2);
  record.add_shown_tutorials(61);  // no place for these: skipped
  record.add_unlocked_achievements(31);
  OrvantaPB::AchievementValue* far = record.add_achievement_progress();
  far->set_achievement(1000);
  far->set_value(1);
  OrvantaPB::UniqueAchievementValue* unique = record.add_unique_achievement_values();
  unique->set_achievement(5);
  unique->add_values(9);
  unique->add_values(7);
  putRemote("playerprofile", record.SerializeAsString());
  ASSERT_TRUE(mProfile->loadProfile());
  // Known slots, the sync counter and the registered flag are taken from the file, even when that
  // empties or zeroes them. Credentials the file lacks stay as they were.
  EXPECT_TRUE(mProfile->knownRemoteSlots().empty());
  EXPECT_EQ(mProfile->saveSyncCounter(), 0u);
  EXPECT_FALSE(mProfile->isRegistered());
  EXPECT_EQ(mProfile->userName(), "pilot");
  // Tutorial flags are merged: 2 is added, 17 stays, and 61 lies past the last index and is
  // skipped.
  EXPECT_TRUE(mProfile->isTutorialShown(2));
  EXPECT_TRUE(mProfile->isTutorialShown(17));
  EXPECT_EQ(mProfile->achievementProgress(3), 12);
  // Unique values are merged as well: the 7 already held is not added twice, and 9 is appended
  // after the existing values.
  EXPECT_EQ(mProfile->uniqueAchievementValues(5), (std::vector<std::uint32_t>{7, 0xfffffff0u, 9}));
}

// A profile file's lists are held to the cap as a backend reply is: the excess is not read.
TEST_F(PlayerProfileTest, AProfileOfMoreUniqueValuesThanAListHoldsLoadsItsFirst) {
  OrvantaPB::PlayerProfile record;
  record.set_registered(false);
  OrvantaPB::UniqueAchievementValue* unique = record.add_unique_achievement_values();
  unique->set_achievement(5);
  const auto most = static_cast<std::int32_t>(PlayerProfileImpl::MaxUniqueAchievementValues);
  // Writes most+2 values counting down to 1, so only the first most are kept. If most were 10, the
  // held list would run from 12 down to 3.
  for (std::int32_t v = most + 2; v > 0; --v) unique->add_values(v);
  putRemote("playerprofile", record.SerializeAsString());
  ASSERT_TRUE(mProfile->loadProfile());
  const std::vector<std::uint32_t>& held = mProfile->uniqueAchievementValues(5);
  ASSERT_EQ(held.size(), static_cast<std::size_t>(most));
  EXPECT_EQ(held.front(), static_cast<std::uint32_t>(most + 2));
  EXPECT_EQ(held.back(), 3u);
}

TEST_F(PlayerProfileTest, AFailedProfileWriteKeepsTheOldFile) {
  fillProfile(*mProfile);
  // The file already exists here, so fillProfile leaves a saved profile behind.
  const std::string before = remoteBytes("playerprofile");
  ASSERT_FALSE(before.empty());
  breakWritesOf("playerprofile");
  mProfile->setSaveSyncCounter(1);
  // With the temporary file blocked, the save fails and the earlier file is left byte for byte.
  EXPECT_FALSE(mProfile->saveProfile());
  EXPECT_EQ(remoteBytes("playerprofile"), before);

  SteamAPI_Shutdown();
  // Without storage, both saving and loading report failure.
  EXPECT_FALSE(mProfile->saveProfile());
  EXPECT_FALSE(mProfile->loadProfile());
  ASSERT_TRUE(SteamAPI_Init());
}

// ---- start-up

TEST_F(PlayerProfileTest, FirstStartCopiesLocalSavesIntoRemoteStorage) {
  const std::string local = mHome.path() + "local/";
  std::filesystem::create_directories(local);
  OrvantaTest::writeFile(local + "saveslot0.sav", "local zero");
  // Empty local files are skipped. A slot that already has a remote file keeps the remote bytes.
  // Local files stay where they are.
  OrvantaTest::writeFile(local + "saveslot1.sav", "");  // an empty file is not copied
  OrvantaTest::writeFile(local + "saveslot2.sav", "local two");
  OrvantaTest::writeFile(local + "saveslot5.sav", std::string(300, 'x'));
  putRemote("saveslot2.sav", "cloud two");
  mProfile->init(local);
  EXPECT_EQ(remoteBytes("saveslot0.sav"), "local zero");
  EXPECT_FALSE(remoteExists("saveslot1.sav"));
  EXPECT_EQ(remoteBytes("saveslot2.sav"), "cloud two");
  EXPECT_EQ(remoteBytes("saveslot5.sav"), std::string(300, 'x'));
  EXPECT_TRUE(std::filesystem::exists(local + "saveslot0.sav"));
}

TEST_F(PlayerProfileTest, StartWithAProfileCopiesNothing) {
  const std::string local = mHome.path() + "local/";
  std::filesystem::create_directories(local);
  OrvantaTest::writeFile(local + "saveslot0.sav", "local zero");
  fillProfile(*mProfile);
  reopen();
  // A loaded profile means this is not a first start: no local save is copied and the loaded
  // counter is kept.
  mProfile->init(local);
  EXPECT_FALSE(remoteExists("saveslot0.sav"));
  EXPECT_EQ(mProfile->saveSyncCounter(), 4242u);
}

TEST_F(PlayerProfileTest, AnUnreadableProfileIsKeptBeforeItIsReplaced) {
  const std::string local = mHome.path() + "local/";
  std::filesystem::create_directories(local);
  OrvantaTest::writeFile(local + "saveslot3.sav", "local three");
  putRemote("playerprofile", "damaged profile");
  // An unparsable profile counts as a first start, so local slot 3 is copied. The damaged bytes
  // are kept under playerprofile.unreadable.
  mProfile->init(local);
  EXPECT_EQ(remoteBytes("saveslot3.sav"), "local three");
  PlayerProfileImpl::DestroyPlayerProfile();
  mProfile = PlayerProfileImpl::CreatePlayerProfile();
  EXPECT_EQ(remoteBytes("playerprofile.unreadable"), "damaged profile");
  EXPECT_TRUE(mProfile->loadProfile());
}

TEST_F(PlayerProfileTest, EveryUnreadableProfileKeepsItsOwnRescueCopy) {
  const std::string local = mHome.path() + "local/";
  for (const char* damaged : {"first damage", "second damage", "third damage"}) {
    PlayerProfileImpl::DestroyPlayerProfile();
    putRemote("playerprofile", damaged);
    mProfile = PlayerProfileImpl::CreatePlayerProfile();
    mProfile->init(local);
  }
  // The first rescue copy is never overwritten. Later ones get .2, .3 and so on.
  EXPECT_EQ(remoteBytes("playerprofile.unreadable"), "first damage");
  EXPECT_EQ(remoteBytes("playerprofile.unreadable.2"), "second damage");
  EXPECT_EQ(remoteBytes("playerprofile.unreadable.3"), "third damage");
}

// A profile that parses but lost its end would otherwise be replaced by what survived of it.
TEST_F(PlayerProfileTest, TheProfileBeforeASaveIsKeptAsABackup) {
  fillProfile(*mProfile);
  ASSERT_TRUE(mProfile->saveProfile());
  const std::string full = remoteBytes("playerprofile");
  const std::string cut = full.substr(0, full.size() / 2);
  putRemote("playerprofile", cut);
  reopen();
  // The cut file parsed, so reopen saved over it and moved the cut bytes to the backup. Saving
  // identical bytes later leaves that backup unchanged.
  EXPECT_EQ(remoteBytes("playerprofile.backup"), cut);
  PlayerProfileImpl::DestroyPlayerProfile();
  putRemote("playerprofile", full);
  mProfile = PlayerProfileImpl::CreatePlayerProfile();
  ASSERT_TRUE(mProfile->loadProfile());
  ASSERT_TRUE(mProfile->saveProfile());  // the same bytes again: the backup stays as it was
  EXPECT_EQ(remoteBytes("playerprofile.backup"), cut);
}

// The profile holds the password: it and every copy kept of it are the user's alone, whatever
// the process's file-creation mask would allow.
TEST_F(PlayerProfileTest, TheProfileAndItsCopiesAreReadableByTheUserOnly) {
  // A zero umask would let any permission through, so only the profile code can account for the
  // 0600 checked below. The old mask is restored before the checks.
  const mode_t oldMask = ::umask(0);
  putRemote("playerprofile", "damaged profile");
  PlayerProfileImpl::DestroyPlayerProfile();
  mProfile = PlayerProfileImpl::CreatePlayerProfile();
  mProfile->init(mHome.path() + "local/");  // keeps the damaged file as a rescue copy
  fillProfile(*mProfile);
  ASSERT_TRUE(mProfile->saveProfile());
  mProfile->setCredentials("pilot", "another pass");
  ASSERT_TRUE(mProfile->saveProfile());  // keeps the previous one as a backup
  ::umask(oldMask);

  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(mHome.path() + "remote"))
    if (entry.path().filename().string().rfind("playerprofile", 0) == 0) copies.push_back(entry.path().string());
  EXPECT_GE(copies.size(), 2u);  // the profile and its backup at least
  for (const std::string& path : copies) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Masking with 07777 also catches setuid, setgid and sticky bits, not just the read, write and
    // execute bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u) << path;
  }
}

// ---- hooks

TEST_F(PlayerProfileTest, HooksReachTheProfileWhileItExists) {
  // Setting a tutorial flag through the hook does not save the profile. Resetting the tutorials
  // and unlocking an achievement do, as the later storedProfile checks show.
  PlayerProfileImpl::SetTutorialShownCallback(7);
  EXPECT_TRUE(mProfile->isTutorialShown(7));
  EXPECT_TRUE(PlayerProfileImpl::IsTutorialShownCallback(7));
  EXPECT_FALSE(PlayerProfileImpl::IsTutorialShownCallback(8));
  EXPECT_FALSE(remoteExists("playerprofile"));  // setting a flag does not save
  EXPECT_TRUE(PlayerProfileImpl::AnyTutorialShownCallback());
  PlayerProfileImpl::ResetTutorialsCallback();
  EXPECT_FALSE(PlayerProfileImpl::AnyTutorialShownCallback());
  EXPECT_EQ(storedProfile().shown_tutorials_size(), 0);

  // Progress hooks return the running total, 3 then 5. Unique-value hooks return how many distinct
  // values are held, so a repeated 11 still gives 1.
  EXPECT_EQ(PlayerProfileImpl::AddAchievementProgressCallback(4, 3), 3);
  EXPECT_EQ(PlayerProfileImpl::AddAchievementProgressCallback(4, 2), 5);
  EXPECT_EQ(PlayerProfileImpl::AddUniqueAchievementValueCallback(4, 11), 1);
  EXPECT_EQ(PlayerProfileImpl::AddUniqueAchievementValueCallback(4, 11), 1);
  EXPECT_EQ(PlayerProfileImpl::AddUniqueAchievementValueCallback(4, 12), 2);
  mProfile->setAchievementBaseline(4, 3);
  // The reset clears the progress and the unique values but keeps the baseline.
  PlayerProfileImpl::ResetAchievementProgressCallback(4);
  EXPECT_EQ(mProfile->achievementProgress(4), 0);
  EXPECT_TRUE(mProfile->uniqueAchievementValues(4).empty());
  EXPECT_EQ(mProfile->achievementBaseline(4), 3);

  EXPECT_FALSE(PlayerProfileImpl::IsAchievementUnlockedCallback(9));
  PlayerProfileImpl::UnlockAchievementCallback(9);
  EXPECT_TRUE(PlayerProfileImpl::IsAchievementUnlockedCallback(9));
  EXPECT_EQ(storedProfile().unlocked_achievements_size(), 1);
}

TEST_F(PlayerProfileTest, HooksRefuseIndicesOutsideTheProfile) {
  // Valid tutorial indices run from 0 to 60 and achievements from 0 to 30. Anything outside is
  // ignored and reads back as false or 0.
  for (int bad : {-1, 61, 1000}) {
    PlayerProfileImpl::SetTutorialShownCallback(bad);
    EXPECT_FALSE(PlayerProfileImpl::IsTutorialShownCallback(bad));
  }
  EXPECT_FALSE(PlayerProfileImpl::AnyTutorialShownCallback());
  for (int bad : {-1, 31, 1000}) {
    EXPECT_EQ(PlayerProfileImpl::AddAchievementProgressCallback(bad, 5), 0);
    EXPECT_EQ(PlayerProfileImpl::AddUniqueAchievementValueCallback(bad, 5), 0);
    PlayerProfileImpl::UnlockAchievementCallback(bad);
    EXPECT_FALSE(PlayerProfileImpl::IsAchievementUnlockedCallback(bad));
  }
}

TEST_F(PlayerProfileTest, DestroyingClearsTheHooksAndSavesTheProfile) {
  EXPECT_EQ(PlayerProfileImpl::Get(), mProfile);
  // Creating while a profile exists returns that same instance rather than a second one.
  EXPECT_EQ(PlayerProfileImpl::CreatePlayerProfile(), mProfile);
  PlayerProfileImpl::SetTutorialShownCallback(3);
  // Destroying saves the profile, so tutorial 3 shows up in the stored file, and every hook is
  // emptied.
  PlayerProfileImpl::DestroyPlayerProfile();
  EXPECT_EQ(PlayerProfileImpl::Get(), nullptr);
  EXPECT_TRUE(PlayerProfileImpl::SetTutorialShownCallback.empty());
  EXPECT_TRUE(PlayerProfileImpl::IsTutorialShownCallback.empty());
  EXPECT_TRUE(PlayerProfileImpl::ResetTutorialsCallback.empty());
  EXPECT_TRUE(PlayerProfileImpl::AnyTutorialShownCallback.empty());
  EXPECT_TRUE(PlayerProfileImpl::AddAchievementProgressCallback.empty());
  EXPECT_TRUE(PlayerProfileImpl::UnlockAchievementCallback.empty());
  EXPECT_TRUE(PlayerProfileImpl::AddUniqueAchievementValueCallback.empty());
  EXPECT_TRUE(PlayerProfileImpl::IsAchievementUnlockedCallback.empty());
  EXPECT_TRUE(PlayerProfileImpl::ResetAchievementProgressCallback.empty());
  // Callers may still call them: they do nothing.
  EXPECT_FALSE(PlayerProfileImpl::IsTutorialShownCallback(3));
  EXPECT_EQ(PlayerProfileImpl::AddAchievementProgressCallback(1, 1), 0);
  EXPECT_EQ(storedProfile().shown_tutorials(0), 3u);
  // A second destroy with no profile present is accepted.
  PlayerProfileImpl::DestroyPlayerProfile();

  // A new profile installs the hooks again and sees the flag saved by the previous destroy.
  mProfile = PlayerProfileImpl::CreatePlayerProfile();
  EXPECT_FALSE(PlayerProfileImpl::SetTutorialShownCallback.empty());
  EXPECT_TRUE(mProfile->loadProfile());
  EXPECT_TRUE(PlayerProfileImpl::IsTutorialShownCallback(3));
}

}  // namespace
