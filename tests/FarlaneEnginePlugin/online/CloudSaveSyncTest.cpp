// Cross-device saves through the main menu's cross-save dialog against the loopback backend: two
// devices (two storage folders) of one account upload, download and delete slots, resolve a
// conflict, survive a backend that fails in every way without losing a save, and merge their
// tutorials and achievements.
#include "interface/CrossSaveUISync.h"
#include "interface/MainMenu.h"
#include "online/CloudSaveSync.h"
#include "online/PlayerProfileImpl.h"

#include "LoopbackBackend.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"
#include "Platform/storefront/Storefront.h"
#include "Records/SampleRecords.h"
#include "host/Game.h"
#include "control/SystemManager.h"
#include "support/HangGuard.h"
#include "support/KeptSearchPaths.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

using OrvantaTools::LoopbackBackend;
using Quill::Farlane::CloudSaveSync;
using Quill::Farlane::CrossSaveUISync;
using Quill::Farlane::PlayerProfileImpl;
using Quill::Farlane::SystemManager;
using Fault = LoopbackBackend::Fault;
using Message = CrossSaveUISync::Message;

namespace {

constexpr const char* Password = "cloud-Pass-2931";

// A loadable save of the given game, ship and play time (game days).
std::string save(std::uint32_t gameId, const char* ship, double days) {
  OrvantaPB::Game game = OrvantaSamples::makeGame({1, 1, 1, 0, 0}, gameId);
  game.set_save_version(20);
  game.set_game_id(gameId);
  game.set_game_time(days);
  game.mutable_player()->mutable_ship()->set_name(ship);
  return game.SerializeAsString();
}

class CloudSaveSyncTest : public ::testing::Test {
protected:
  void SetUp() override {
    hkvLog::SetListener([this](hkvLog::Level, const std::string& line) {
      std::lock_guard<std::mutex> lock(mLogMutex);
      mLog += line + "\n";
    });
    mMovie = new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720);
  }
  void TearDown() override {
    closeDevice();
    hkvLog::SetListener(nullptr);
    setenv("ORVANTA_HOME", mHome.path().c_str(), 1);
  }

  // Switches to the device whose storage folder is <home>/<name>/; its profile is loaded, set up
  // for the loopback backend (or whatever listens on `port`) and shown in the dialog.
  void useDevice(const std::string& name, int port = 0) {
    closeDevice();
    mFolder = mHome.path() + name + "/";
    std::filesystem::create_directories(mFolder);
    setenv("ORVANTA_HOME", mFolder.c_str(), 1);
    OrvantaTest::writeFile(mFolder + "backend.json",
                           R"({"host": "127.0.0.1", "port": )" + std::to_string(port ? port : mBackend.port()) +
                               R"(, "apiKey": "loopbackKey", "apiSecret": "loopbackSecret", "caFile": ")" +
                               mBackend.caFile() + "\"}");
    ASSERT_TRUE(SteamAPI_Init());
    mProfile = PlayerProfileImpl::CreatePlayerProfile();
    mProfile->init(mFolder);
    mDialog = std::make_unique<CrossSaveUISync>();
    mDialog->init(mMovie.get());
    mDialog->show();
    mFinished = 0;
    mFinishedCallback.delegate = Quill::QuillBase::Delegate<void (*)()>([](void* n) { ++*static_cast<int*>(n); }, &mFinished);
    mFinishedCallback.connect(mDialog->mFinishedSignal);
    mSync = &mProfile->cloudSync();
  }
  void closeDevice() {
    if (!mProfile) return;
    mDialog.reset();
    PlayerProfileImpl::DestroyPlayerProfile();
    SteamAPI_Shutdown();
    mProfile = nullptr;
  }

  void call(const char* name, std::initializer_list<VScaleformValue> args = {}) {
    std::vector<VScaleformValue> values(args);
    VOnExternalInterfaceCall c(mMovie.get(), name, values.data(), static_cast<unsigned>(values.size()));
    mDialog->onInterfaceCall(c);
  }
  // Frames with real time between them until the dialog reports one of the states (-1: a hang).
  int runUntilState(std::initializer_list<int> states, float dt = 0.01f) {
    const std::size_t seen = mMovie->GetInvokes().size();
    const auto deadline = std::chrono::steady_clock::now() + OrvantaTest::HangGuard;
    while (std::chrono::steady_clock::now() < deadline) {
      Quill::Farlane::Game::UpdateSceneBeginSignal.emit(dt);
      const auto& invokes = mMovie->GetInvokes();
      for (std::size_t i = seen; i < invokes.size(); ++i) {
        if (invokes[i].path != "_root.guiManager.crossSave_setState" || invokes[i].args.empty()) continue;
        for (int s : states)
          if (invokes[i].args[0].GetInt() == s) return s;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
  }
  // Frames until the condition holds (false: a hang).
  bool runUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + OrvantaTest::HangGuard;
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      Quill::Farlane::Game::UpdateSceneBeginSignal.emit(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The whole chain a player starts with the dialog's sync button, to its end.
  int manualSync() {
    call("crossSave_manualSync");
    return runUntilState({Message::Complete, Message::Failed, Message::Conflict, Message::WrongCredentials});
  }
  void registerAccount(const std::string& user) {
    call("crossSave_registered", {VScaleformValue(user.c_str()), VScaleformValue(Password)});
    ASSERT_EQ(runUntilState({Message::Registered, Message::Failed, Message::NameTaken}), Message::Registered);
    call("crossSave_close");  // the first synchronisation
    ASSERT_EQ(runUntilState({Message::Complete, Message::Failed}), Message::Complete);
  }
  void logIn(const std::string& user) {
    call("crossSave_loggingIn", {VScaleformValue(user.c_str()), VScaleformValue(Password)});
    ASSERT_EQ(runUntilState({Message::Complete, Message::Failed, Message::Conflict}), Message::Complete);
  }

  void putSlot(int slot, const std::string& bytes) {
    ASSERT_TRUE(mProfile->writeSaveSlot(slot, bytes.data(), static_cast<int>(bytes.size())));
  }
  std::string slotBytes(int slot) const { return OrvantaTest::readFile(mFolder + "remote/saveslot" + std::to_string(slot) + ".sav"); }
  bool hasSlot(int slot) const { return std::filesystem::exists(mFolder + "remote/saveslot" + std::to_string(slot) + ".sav"); }
  std::vector<int> knownSlots() const {
    std::vector<int> slots;
    for (const auto& k : mProfile->knownRemoteSlots()) slots.push_back(k.slotNumber);
    return slots;
  }
  // The backend's slot records by slot number: upload id.
  std::map<int, std::string> cloudSlots(const std::string& user) const {
    std::map<int, std::string> slots;
    for (const auto& r : nlohmann::json::parse(mBackend.slotRecords(user)))
      slots[r["slotNumber"].get<int>()] = r["uploadID"].get<std::string>();
    return slots;
  }
  std::string cloudFile(const std::string& user, int slot) const {
    auto slots = cloudSlots(user);
    return slots.count(slot) ? mBackend.file(slots[slot]).value_or("") : "";
  }
  std::string log() {
    std::lock_guard<std::mutex> lock(mLogMutex);
    return mLog;
  }

  LoopbackBackend mBackend;
  OrvantaTest::TestHome mHome;
  std::string mFolder;
  VScaleformMovieInstancePtr mMovie;
  PlayerProfileImpl* mProfile = nullptr;
  CloudSaveSync* mSync = nullptr;
  std::unique_ptr<CrossSaveUISync> mDialog;
  int mFinished = 0;
  Quill::QuillBase::Callback<void (*)()> mFinishedCallback{0};
  std::mutex mLogMutex;
  std::string mLog;
};

TEST_F(CloudSaveSyncTest, TwoDevicesShareTheirSlotsAndDeletionsTravelBothWays) {
  const std::string first = save(11, "Kestrel", 2.5), third = save(33, "Heron", 7.25);
  useDevice("A");
  putSlot(0, first);
  putSlot(2, third);
  registerAccount("pilot");
  EXPECT_TRUE(cloudFile("pilot", 0) == first);
  EXPECT_TRUE(cloudFile("pilot", 2) == third);
  EXPECT_EQ(mBackend.saveCounter("pilot"), 2);
  EXPECT_EQ(mProfile->saveSyncCounter(), 2u);
  EXPECT_EQ(knownSlots(), (std::vector<int>{0, 2}));
  EXPECT_EQ(mFinished, 1);
  const nlohmann::json records = nlohmann::json::parse(mBackend.slotRecords("pilot"));
  for (const auto& r : records) {
    if (r["slotNumber"] == 2) {
      EXPECT_EQ(r["playtime"], 7250);
      EXPECT_EQ(r["shipName"], "Heron");
      EXPECT_EQ(r["gameID"], 33);
    }
  }

  // Device B sees another counter and takes both slots byte for byte.
  useDevice("B");
  logIn("pilot");
  EXPECT_TRUE(slotBytes(0) == first);
  EXPECT_TRUE(slotBytes(2) == third);
  EXPECT_FALSE(hasSlot(1));
  EXPECT_EQ(knownSlots(), (std::vector<int>{0, 2}));
  EXPECT_EQ(mProfile->saveSyncCounter(), 2u);
  EXPECT_EQ(mBackend.serviceRequestCount(".GetUploadedRequest"), 2);

  // A third synchronisation finds equal counters and moves nothing.
  EXPECT_EQ(manualSync(), Message::Complete);
  EXPECT_EQ(mBackend.serviceRequestCount(".GetUploadedRequest"), 2);
  EXPECT_EQ(mBackend.serviceRequestCount(".GetUploadUrlRequest"), 2);
  EXPECT_EQ(mBackend.serviceRequestCount("GET_ALL_SAVEDATA"), 2);

  // B deletes slot 2: the cloud copy goes; A then loses its unchanged slot 2 as well.
  mProfile->deleteSaveSlot(2);
  EXPECT_EQ(manualSync(), Message::Complete);
  EXPECT_EQ(cloudSlots("pilot").count(2), 0u);
  EXPECT_EQ(cloudSlots("pilot").count(0), 1u);
  useDevice("A");
  EXPECT_EQ(manualSync(), Message::Complete);
  EXPECT_FALSE(hasSlot(2));
  EXPECT_TRUE(slotBytes(0) == first);
  EXPECT_EQ(knownSlots(), (std::vector<int>{0}));
  EXPECT_EQ(mProfile->saveSyncCounter(), static_cast<std::uint32_t>(mBackend.saveCounter("pilot")));
}

// A save's ship name may hold any bytes. Its slot still goes up when the dialog closes: the record
// names the ship with U+FFFD for each byte that is not UTF-8, the save itself travels byte for byte.
TEST_F(CloudSaveSyncTest, AShipNameThatIsNotUtf8StillSynchronises) {
  const std::string odd = save(5, "Lark\xff\xc3(", 3.0);
  useDevice("A");
  putSlot(0, odd);
  registerAccount("pilot");
  const nlohmann::json records = nlohmann::json::parse(mBackend.slotRecords("pilot"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["shipName"], "Lark\xEF\xBF\xBD\xEF\xBF\xBD(");
  EXPECT_TRUE(cloudFile("pilot", 0) == odd);
  useDevice("B");
  logIn("pilot");
  EXPECT_TRUE(slotBytes(0) == odd);
}

// Upload confirmations that no upload waits for change nothing, however many a service pushes,
// and the log says so once.
TEST_F(CloudSaveSyncTest, StrayUploadConfirmationsAreIgnoredWithOneLogLine) {
  useDevice("A");
  putSlot(0, save(6, "Plover", 2.0));
  registerAccount("pilot");
  const std::string uploaded = cloudSlots("pilot").at(0);
  mBackend.pushToClients(R"({"@class": ".UploadCompleteMessage", "uploadId": "stray"})", 200);
  ASSERT_TRUE(runUntil([&] { return mBackend.pushesWaiting() == 0; }));
  // Answered after the pushed messages: by the end of this synchronisation all have come.
  EXPECT_EQ(manualSync(), Message::Complete);
  const std::string text = log();
  const std::string line = "an upload confirmation arrived while no upload was waiting for one";
  ASSERT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
  EXPECT_EQ(cloudSlots("pilot"), (std::map<int, std::string>{{0, uploaded}}));
}

// Both devices changed slot 0 after they last agreed: one conflict, nothing moves until the
// player chooses; each choice does what it offers. (A deletion on device A makes the counters
// differ, so the next synchronisation on B compares the slots.)
TEST_F(CloudSaveSyncTest, AConflictWaitsForThePlayersChoice) {
  const std::string base = save(5, "Lark", 1.0), spare = save(6, "Spare", 1.0);
  const std::string fromA = save(5, "Lark", 3.0), fromB = save(5, "Lark", 4.0);
  const struct {
    int choice;
    std::string slot0, slot1, cloud0, cloud1;
  } cases[] = {
      {0, fromA, "", fromA, ""},         // take the cloud's
      {1, fromB, "", fromB, ""},         // keep this device's and upload it
      {2, fromA, fromB, fromA, fromB},   // keep both: this device's moves to the free slot 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    const std::string user = "pilot" + std::to_string(c.choice);
    const std::string a = "A" + std::to_string(c.choice), b = "B" + std::to_string(c.choice);
    useDevice(a);
    putSlot(0, base);
    putSlot(5, spare);
    registerAccount(user);
    useDevice(b);
    logIn(user);
    useDevice(a);
    putSlot(0, fromA);
    mProfile->deleteSaveSlot(5);
    EXPECT_EQ(manualSync(), Message::Complete);
    useDevice(b);
    putSlot(0, fromB);
    const int uploadsBefore = mBackend.serviceRequestCount(".GetUploadUrlRequest");
    const int downloadsBefore = mBackend.serviceRequestCount(".GetUploadedRequest");
    ASSERT_EQ(manualSync(), Message::Conflict);
    const auto& conflict = mMovie->GetInvokes().back();
    ASSERT_EQ(conflict.args.size(), 2u);
    EXPECT_STREQ(conflict.args[1].GetArrayElement(0).GetString(), "Lark (3)");
    EXPECT_STREQ(conflict.args[1].GetArrayElement(1).GetString(), "Lark (4)");
    EXPECT_TRUE(conflict.args[1].GetArrayElement(2).GetBool());
    EXPECT_FALSE(hasSlot(5)) << "the deletion from A reached B";
    for (int i = 0; i < 50; ++i) Quill::Farlane::Game::UpdateSceneBeginSignal.emit(0.01f);
    EXPECT_EQ(mBackend.serviceRequestCount(".GetUploadUrlRequest"), uploadsBefore);
    EXPECT_EQ(mBackend.serviceRequestCount(".GetUploadedRequest"), downloadsBefore);

    call("crossSave_conflictSolution", {VScaleformValue(c.choice)});
    ASSERT_EQ(runUntilState({Message::Complete, Message::Failed}), Message::Complete);
    EXPECT_TRUE(slotBytes(0) == c.slot0);
    EXPECT_TRUE(slotBytes(1) == c.slot1);
    EXPECT_TRUE(cloudFile(user, 0) == c.cloud0);
    EXPECT_TRUE(cloudFile(user, 1) == c.cloud1);
    // Whatever was chosen survives the next full synchronisation.
    mProfile->deleteSaveSlot(4);
    EXPECT_EQ(manualSync(), Message::Complete);
    EXPECT_TRUE(slotBytes(0) == c.slot0);
    EXPECT_TRUE(slotBytes(1) == c.slot1);
  }
}

// Choices the dialog should never send change nothing: no conflict, an unknown choice, or
// keeping the local save when no slot is free.
TEST_F(CloudSaveSyncTest, ConflictChoicesThatCannotBeCarriedOutTouchNothing) {
  useDevice("A");
  for (int slot = 0; slot < PlayerProfileImpl::SlotCount; ++slot) putSlot(slot, save(1, "Full", slot + 1.0));
  call("crossSave_conflictSolution", {VScaleformValue(1)});  // no conflict at all
  EXPECT_TRUE(mSync->uploadQueue().empty());
  registerAccount("pilot");
  useDevice("B");
  for (int slot = 0; slot < PlayerProfileImpl::SlotCount; ++slot) putSlot(slot, save(2, "Other", slot + 1.0));
  call("crossSave_loggingIn", {VScaleformValue("pilot"), VScaleformValue(Password)});
  ASSERT_EQ(runUntilState({Message::Conflict, Message::Complete, Message::Failed}), Message::Conflict);
  EXPECT_FALSE(mMovie->GetInvokes().back().args[1].GetArrayElement(2).GetBool()) << "no free slot";
  for (int choice : {2, 3, -1}) call("crossSave_conflictSolution", {VScaleformValue(choice)});
  EXPECT_EQ(mDialog->pendingConflicts().size(), 6u);
  for (int slot = 0; slot < PlayerProfileImpl::SlotCount; ++slot) EXPECT_TRUE(slotBytes(slot) == save(2, "Other", slot + 1.0));
  EXPECT_TRUE(mSync->uploadQueue().empty());
  EXPECT_TRUE(mSync->downloadQueue().empty());
}

// A slot without a file is no place to keep both when the same synchronisation still deletes that
// slot in the cloud: the deletion could land after the moved save's record and cost the save on
// the next synchronisation. Keeping both is then refused, and the other choices still work.
TEST_F(CloudSaveSyncTest, KeepingBothNeverUsesASlotWaitingForItsCloudDeletion) {
  useDevice("A");
  for (int slot = 0; slot < 5; ++slot) putSlot(slot, save(40 + slot, "Kept", slot + 1.0));
  registerAccount("pilot");
  useDevice("B");
  logIn("pilot");
  const std::string mine = save(40, "Kept", 9.0), own = save(50, "Own", 1.0);
  putSlot(5, own);
  mProfile->deleteSaveSlot(3);  // the cloud copy goes with the next synchronisation
  putSlot(0, mine);
  useDevice("A");
  putSlot(0, save(40, "Kept", 8.0));
  mProfile->deleteSaveSlot(5);  // empty, but the next synchronisation compares the slots
  EXPECT_EQ(manualSync(), Message::Complete);
  useDevice("B");
  ASSERT_EQ(manualSync(), Message::Conflict);
  EXPECT_FALSE(mMovie->GetInvokes().back().args[1].GetArrayElement(2).GetBool()) << "slot 3 is not free";
  const std::size_t before = mMovie->GetInvokes().size();
  ASSERT_EQ(mSync->uploadQueue().size(), 1u);  // slot 5, waiting for the choice
  call("crossSave_conflictSolution", {VScaleformValue(2)});
  ASSERT_GT(mMovie->GetInvokes().size(), before) << "the dialog answers the refused choice";
  EXPECT_EQ(mMovie->GetInvokes().back().args[0].GetInt(), Message::Conflict);
  EXPECT_FALSE(hasSlot(3));
  EXPECT_TRUE(slotBytes(0) == mine);
  EXPECT_EQ(mSync->uploadQueue().size(), 1u);
  EXPECT_TRUE(mSync->downloadQueue().empty());
  EXPECT_EQ(mDialog->pendingConflicts().size(), 1u);

  call("crossSave_conflictSolution", {VScaleformValue(1)});
  ASSERT_EQ(runUntilState({Message::Complete, Message::Failed}), Message::Complete);
  EXPECT_TRUE(cloudFile("pilot", 0) == mine);
  EXPECT_TRUE(cloudFile("pilot", 5) == own);
  EXPECT_EQ(cloudSlots("pilot").count(3), 0u);
}

// Whatever goes wrong on the way, the dialog says so (state 5), no save or profile value
// changes, and the next synchronisation completes what the failed one could not. The faults
// start once the slots are compared, when slot 0 is to come down and slot 3 to go up.
TEST_F(CloudSaveSyncTest, AFailingBackendLosesNothingAndALaterSyncCompletes) {
  const std::string first = save(7, "Osprey", 3.5);
  useDevice("A");
  putSlot(0, first);
  registerAccount("pilot");
  const std::string mine = save(9, "Local", 1.0);
  const struct {
    const char* name;
    std::function<void()> arrange;
    float dt;
    bool beforeLogin;      // else once the slots are compared
    bool downloadSound;    // the download itself was sound: it may land before the synchronisation ends
  } cases[] = {
      {"short download", [&] { mBackend.setFault(Fault::ShortBody); }, 0.01f, false, false},
      {"error page", [&] { mBackend.setFault(Fault::ErrorPage); }, 0.01f, false, false},
      {"garbage", [&] { mBackend.setFault(Fault::Garbage); }, 0.01f, false, false},
      {"transfer stalls", [&] { mBackend.setFault(Fault::Stall); }, 0.01f, false, false},
      {"service stalls", [&] { mBackend.setFault(Fault::SilentService); }, 0.25f, true, false},
      {"upload never confirmed", [&] { mBackend.withholdUploadComplete(true); }, 0.25f, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useDevice(std::string("B-") + c.name);
    mProfile->downloadTask().limits.lowSpeedSeconds = 1;
    mProfile->uploadTask().limits.lowSpeedSeconds = 1;
    putSlot(3, mine);
    if (c.beforeLogin) c.arrange();
    call("crossSave_loggingIn", {VScaleformValue("pilot"), VScaleformValue(Password)});
    if (!c.beforeLogin) {
      ASSERT_TRUE(runUntil([&] { return !mSync->downloadQueue().empty(); }));
      c.arrange();
    }
    EXPECT_EQ(runUntilState({Message::Complete, Message::Failed}, c.dt), Message::Failed);
    if (!c.downloadSound) {
      EXPECT_FALSE(hasSlot(0)) << "nothing half-downloaded was written";
    } else if (hasSlot(0)) {
      EXPECT_TRUE(slotBytes(0) == first) << "a sound download lands whole";
    }
    EXPECT_TRUE(slotBytes(3) == mine);
    EXPECT_TRUE(knownSlots().empty());
    EXPECT_EQ(mProfile->saveSyncCounter(), 0u);
    EXPECT_EQ(mDialog->dialogState(), CrossSaveUISync::DialogState::Idle);
    mBackend.setFault(Fault::None);
    mBackend.withholdUploadComplete(false);
    EXPECT_EQ(manualSync(), Message::Complete) << "a slot that landed before the end is no conflict";
    EXPECT_TRUE(slotBytes(0) == first);
    EXPECT_TRUE(slotBytes(3) == mine);
    EXPECT_TRUE(cloudFile("pilot", 3) == mine);
    EXPECT_EQ(mProfile->saveSyncCounter(), static_cast<std::uint32_t>(mBackend.saveCounter("pilot")));
    // The next device would find slot 3 in the cloud: it goes again.
    mProfile->deleteSaveSlot(3);
    EXPECT_EQ(manualSync(), Message::Complete);
  }
}

// A slot that holds the same save on both sides is nothing to decide, even when the profile does
// not know it (a transfer that landed before its synchronisation ended, or a profile lost while the
// saves stayed): no conflict and no transfer; the slot becomes known. A differing one still asks.
TEST_F(CloudSaveSyncTest, TheSameSaveOnBothSidesIsNoConflict) {
  const std::string shared = save(12, "Twin", 4.5), other = save(13, "Other", 2.0);
  useDevice("A");
  putSlot(0, shared);
  putSlot(1, other);
  registerAccount("pilot");
  useDevice("B");
  putSlot(0, shared);
  putSlot(1, save(13, "Other", 3.0));
  const int uploads = mBackend.serviceRequestCount(".GetUploadUrlRequest");
  const int downloads = mBackend.serviceRequestCount(".GetUploadedRequest");
  call("crossSave_loggingIn", {VScaleformValue("pilot"), VScaleformValue(Password)});
  ASSERT_EQ(runUntilState({Message::Complete, Message::Failed, Message::Conflict}), Message::Conflict);
  ASSERT_EQ(mDialog->pendingConflicts().size(), 1u);
  EXPECT_EQ(mDialog->pendingConflicts()[0].local.slotNumber, 1);
  call("crossSave_conflictSolution", {VScaleformValue(0)});
  ASSERT_EQ(runUntilState({Message::Complete, Message::Failed}), Message::Complete);
  EXPECT_EQ(mBackend.serviceRequestCount(".GetUploadUrlRequest"), uploads);
  EXPECT_EQ(mBackend.serviceRequestCount(".GetUploadedRequest"), downloads + 1);
  EXPECT_TRUE(slotBytes(0) == shared);
  EXPECT_TRUE(slotBytes(1) == other);
  EXPECT_EQ(knownSlots(), (std::vector<int>{0, 1}));
}

TEST_F(CloudSaveSyncTest, AnAbsentBackendFailsTheSyncAfterFiveSeconds) {
  const int closedPort = [] {
    LoopbackBackend gone;
    return gone.port();
  }();
  useDevice("A", closedPort);
  putSlot(1, save(3, "Alone", 2.0));
  call("crossSave_loggingIn", {VScaleformValue("pilot"), VScaleformValue(Password)});
  EXPECT_EQ(runUntilState({Message::Complete, Message::Failed}, 0.25f), Message::Failed);
  EXPECT_TRUE(slotBytes(1) == save(3, "Alone", 2.0));
  EXPECT_EQ(mProfile->saveSyncCounter(), 0u);
  // The client tries again every second; the log says so once, not every second.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
  runUntil([until] { return std::chrono::steady_clock::now() >= until; });
  const std::string text = log();
  std::size_t failures = 0;
  for (std::size_t at = text.find("connection ended"); at != std::string::npos; at = text.find("connection ended", at + 1))
    ++failures;
  EXPECT_EQ(failures, 1u) << text;
}

// What the backend answers where the slot list or a transfer URL belongs is checked: each of
// these is refused without touching a slot.
TEST_F(CloudSaveSyncTest, MaliciousAndTruncatedRepliesAreRefusedWithoutTouchingASlot) {
  const std::string cloud = save(4, "Cloud", 5.0);
  // An outdated save: never uploaded nor replaced, so it shows whether anything touched it.
  OrvantaPB::Game old = OrvantaSamples::makeGame({1, 1, 1, 0, 0}, 8);
  old.set_save_version(1);
  const std::string local = old.SerializeAsString();
  useDevice("A");
  putSlot(0, cloud);
  registerAccount("pilot");
  LoopbackBackend otherAuthority;
  otherAuthority.putFile("x", cloud);
  const std::string upload = cloudSlots("pilot")[0];
  auto slotsReply = [](const std::string& slots) {
    return R"({"@class": ".LogEventResponse", "scriptData": {"data": {"slots": )" + slots + "}}}";
  };
  auto urlReply = [](const std::string& url) { return R"({"@class": ".GetUploadedResponse", "url": ")" + url + "\"}"; };
  const struct {
    const char* name;
    const char* key;
    std::string frame;
    bool completes;  // the synchronisation ends normally (the bad entries were skipped)
  } cases[] = {
      {"not JSON", "GET_ALL_SAVEDATA", "{\"slots\": [", false},
      {"error reply", "GET_ALL_SAVEDATA", R"({"@class": ".LogEventResponse", "error": {"code": "BROKEN"}})", false},
      {"no data", "GET_ALL_SAVEDATA", R"({"@class": ".LogEventResponse", "scriptData": {}})", false},
      {"slots not a list", "GET_ALL_SAVEDATA", slotsReply("\"all\""), false},
      {"slot 6", "GET_ALL_SAVEDATA",
       slotsReply(R"([{"slotNumber": 6, "playtime": 1, "gameID": 1, "shipName": "x", "uploadID": ")" + upload + "\"}]"), true},
      {"slot -1", "GET_ALL_SAVEDATA",
       slotsReply(R"([{"slotNumber": -1, "playtime": 1, "gameID": 1, "shipName": "x", "uploadID": ")" + upload + "\"}]"), true},
      {"missing upload id", "GET_ALL_SAVEDATA", slotsReply(R"([{"slotNumber": 1, "playtime": 1, "gameID": 1, "shipName": "x"}])"), true},
      {"text slot number", "GET_ALL_SAVEDATA",
       slotsReply(R"([{"slotNumber": "1", "playtime": 1, "gameID": 1, "shipName": "x", "uploadID": ")" + upload + "\"}]"), true},
      {"download URL error", ".GetUploadedRequest", R"({"@class": ".GetUploadedResponse", "error": {"uploadId": "INVALID"}})", false},
      {"http URL", ".GetUploadedRequest", urlReply("http://127.0.0.1:" + std::to_string(mBackend.port()) + "/download/x"), false},
      {"file URL", ".GetUploadedRequest", urlReply("file:///etc/passwd"), false},
      {"another authority", ".GetUploadedRequest", urlReply(otherAuthority.issueDownloadUrl("x")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useDevice(std::string("B-") + c.name);
    putSlot(1, local);
    mBackend.scriptReply(c.key, {c.frame});
    call("crossSave_loggingIn", {VScaleformValue("pilot"), VScaleformValue(Password)});
    EXPECT_EQ(runUntilState({Message::Complete, Message::Failed}), c.completes ? Message::Complete : Message::Failed);
    mBackend.scriptReply(c.key, {""});
    EXPECT_TRUE(slotBytes(1) == local);
    EXPECT_FALSE(hasSlot(6));
    if (std::string(c.key) == ".GetUploadedRequest") {
      EXPECT_FALSE(hasSlot(0));
    }
    for (int slot : {2, 3, 4, 5}) EXPECT_FALSE(hasSlot(slot));
  }
}

// Tutorials and achievements of both devices end up on both as unions, and syncing again and
// again never adds a device's progress twice.
TEST_F(CloudSaveSyncTest, TutorialsAndAchievementsMergeWithoutInflating) {
  useDevice("A");
  mProfile->setTutorialShown(3);
  mProfile->addAchievementProgress(4, 5);
  mProfile->unlockAchievement(9);
  registerAccount("pilot");
  useDevice("B");
  mProfile->setTutorialShown(7);
  mProfile->addAchievementProgress(4, 2);
  logIn("pilot");
  EXPECT_TRUE(mProfile->isTutorialShown(3));
  EXPECT_TRUE(mProfile->isTutorialShown(7));
  EXPECT_TRUE(mProfile->isAchievementUnlocked(9));
  EXPECT_EQ(mProfile->achievementProgress(4), 7);
  for (int again = 0; again < 3; ++again) EXPECT_EQ(manualSync(), Message::Complete);
  EXPECT_EQ(mProfile->achievementProgress(4), 7);
  useDevice("A");
  for (int again = 0; again < 3; ++again) EXPECT_EQ(manualSync(), Message::Complete);
  EXPECT_TRUE(mProfile->isTutorialShown(7));
  EXPECT_EQ(mProfile->achievementProgress(4), 7);
  EXPECT_EQ(mBackend.shownTutorials("pilot"), "[3,7]");
  const nlohmann::json stored = nlohmann::json::parse(mBackend.achievements("pilot"));
  EXPECT_EQ(stored[4]["Value"], 7);
  EXPECT_EQ(stored[9]["unlocked"], 1);
}

// Forgetting the shown tutorials (the options screen's reset) forgets them on the backend too
// while logged in; logged out nothing is sent.
TEST_F(CloudSaveSyncTest, ResettingTheTutorialsWhileLoggedInResetsThemOnTheBackend) {
  useDevice("A");
  mProfile->setTutorialShown(3);
  mProfile->resetTutorials();
  EXPECT_EQ(log().find("TUT_RESET_SHOWN"), std::string::npos) << "not logged in: nothing is sent";
  mProfile->setTutorialShown(3);
  registerAccount("pilot");
  ASSERT_EQ(mBackend.shownTutorials("pilot"), "[3]");
  Quill::FarlaneBase::ProfileHooks::ResetTutorialsCallback();
  EXPECT_FALSE(mProfile->anyTutorialShown());
  EXPECT_TRUE(runUntil([&] { return log().find("TUT_RESET_SHOWN Success") != std::string::npos; })) << log();
  EXPECT_EQ(mBackend.shownTutorials("pilot"), "[]");
}

// The storefront follows a synchronisation both ways: what another device unlocked and saw reaches
// this device's storefront statistics and the profile kept in its remote storage, and an
// achievement only this device's storefront held reaches the other device's.
TEST_F(CloudSaveSyncTest, ASyncCarriesAchievementsAndTutorialsIntoTheStorefront) {
  const auto achievedOnStorefront = [this] {
    return nlohmann::json::parse(OrvantaTest::readFile(mFolder + "remote/userstats.json"))["achieved"].get<std::vector<std::string>>();
  };
  useDevice("A");
  mProfile->unlockAchievement(9);
  mProfile->setTutorialShown(3);
  registerAccount("pilot");
  std::filesystem::create_directories(mHome.path() + "B/remote");
  OrvantaTest::writeFile(mHome.path() + "B/remote/userstats.json", R"({"achieved": ["Burn"]})");
  useDevice("B");
  logIn("pilot");
  EXPECT_EQ(achievedOnStorefront(), (std::vector<std::string>{"Burn", "Dreadnaught"}));
  useDevice("B");  // the profile as the storefront's remote storage keeps it, before its statistics arrive
  EXPECT_TRUE(mProfile->isTutorialShown(3));
  EXPECT_TRUE(mProfile->isAchievementUnlocked(9));
  EXPECT_TRUE(mProfile->isAchievementUnlocked(4));

  useDevice("A");
  EXPECT_EQ(manualSync(), Message::Complete);
  EXPECT_TRUE(mProfile->isAchievementUnlocked(4));
  EXPECT_EQ(achievedOnStorefront(), (std::vector<std::string>{"Burn", "Dreadnaught"}));
}

TEST_F(CloudSaveSyncTest, NeitherThePasswordNorTheSecretNorAOneTimeUrlReachesTheLog) {
  VScaleformManager& movies = VScaleformManager::GlobalManager();
  ASSERT_TRUE(movies.SetRecordFile(mHome.path() + "movie.jsonl"));
  useDevice("A");
  putSlot(0, save(1, "Quiet", 1.0));
  registerAccount("pilot");
  useDevice("B");
  logIn("pilot");
  const std::string captured = log();
  EXPECT_NE(captured.find("Syncing finished"), std::string::npos) << "the console output is captured";
  for (const char* secret : {Password, "loopbackSecret", "/upload/", "/download/"})
    EXPECT_EQ(captured.find(secret), std::string::npos) << secret;
  // Nor the movie log: the account page shows the stored password, and the player types one.
  mDialog->show();
  const VScaleformValue typed[] = {VScaleformValue("pilot"), VScaleformValue(Password)};
  mMovie->ExternalCall("crossSave_loggingIn", typed, 2);
  mMovie->ExternalCall("crossSave_changedPassword", typed + 1, 1);
  movies.SetRecordFile("");
  const std::string record = OrvantaTest::readFile(mHome.path() + "movie.jsonl");
  EXPECT_NE(record.find("crossSave_changedPassword"), std::string::npos);
  EXPECT_NE(record.find("\"masked\""), std::string::npos);
  EXPECT_EQ(record.find(Password), std::string::npos);
}

// The main menu's cross-save button opens the dialog: the login form without an account, the
// account page with one.
TEST_F(CloudSaveSyncTest, TheMenusCrossSaveButtonOpensTheDialog) {
  useDevice("A");
  mDialog.reset();
  Quill::Farlane::MainMenu menu;
  menu.loadScene(mMovie.get(), false);
  const auto press = [&] {
    const VScaleformValue button[1] = {VScaleformValue(Quill::Farlane::MainMenu::Button::CrossSave)};
    VOnExternalInterfaceCall c(mMovie.get(), "MainMenuButtonPressed", button, 1);
    menu.onInterfaceCall(c);
  };
  const auto lastState = [&] {
    const auto& invokes = mMovie->GetInvokes();
    for (auto it = invokes.rbegin(); it != invokes.rend(); ++it)
      if (it->path == "_root.guiManager.crossSave_setState") return *it;
    return VScaleformMovieInstance::InvokeRecord{};
  };
  press();
  EXPECT_EQ(lastState().args.at(0).GetInt(), Message::Form);
  EXPECT_EQ(mMovie->GetInvokes().back().path, "_root.guiManager.crossSave_Show");
  EXPECT_TRUE(mMovie->GetInvokes().back().args.at(0).GetBool());
  EXPECT_EQ(menu.crossSave().dialogState(), CrossSaveUISync::DialogState::Open);
  mProfile->setCredentials("pilot", Password);
  press();
  const auto account = lastState();
  ASSERT_EQ(account.args.at(0).GetInt(), Message::Account);
  EXPECT_FALSE(account.args.at(1).GetArrayElement(0).GetBool());  // no automatic synchronisation
  EXPECT_STREQ(account.args.at(1).GetArrayElement(1).GetString(), "pilot");
  menu.unloadScene();
}

namespace {

// The program itself on a device's storage folder: the system manager starts, reads the options and
// the profile found there and loads the main menu, as at every start.
class MenuLoadSyncTest : public CloudSaveSyncTest {
protected:
  void SetUp() override {
    CloudSaveSyncTest::SetUp();
    mSearchPaths.emplace();
    Vision::File.RemoveAllSearchPaths();
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    Vision::Video.Init();
    ASSERT_EQ(VisVideo_cl::ChangeScreenResolution(1280, 720, true, 0), 1);
    // Records are still used after the program has shut down.
    mProtobufShutdown = SystemManager::ShutdownProtobufLibrary;
    SystemManager::ShutdownProtobufLibrary = [] {};
  }
  void TearDown() override {
    stopProgram();
    SystemManager::ShutdownProtobufLibrary = mProtobufShutdown;
    // What the engine's own end would unload: the sound project the program loaded at its start.
    VFmodManager::GlobalManager().Reset();
    Vision::Video.DeInit();
    mSearchPaths.reset();
    CloudSaveSyncTest::TearDown();
  }

  VScaleformMovieInstance& startProgram() {
    closeDevice();
    EXPECT_TRUE(SteamAPI_Init());
    SystemManager::CreateSystemManager("en");
    mProgramRunning = true;
    return *SystemManager::Get().getMovie();
  }
  void stopProgram() {
    if (!mProgramRunning) return;
    SystemManager::DestroySystemManager();
    SteamAPI_Shutdown();
    mProgramRunning = false;
  }
  // Frames with real time between them, for `seconds` of real time or until the condition holds.
  bool frames(float seconds, const std::function<bool()>& until = [] { return false; }) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
      if (until()) return true;
      Quill::Farlane::Game::UpdateSceneBeginSignal.emit(0.016f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return until();
  }
  static std::vector<const VScaleformMovieInstance::InvokeRecord*> invokes(VScaleformMovieInstance& movie,
                                                                          const std::string& path) {
    std::vector<const VScaleformMovieInstance::InvokeRecord*> found;
    for (const auto& record : movie.GetInvokes())
      if (record.path == path) found.push_back(&record);
    return found;
  }
  static bool slotListShows(VScaleformMovieInstance& movie, const std::string& text) {
    for (const auto* record : invokes(movie, "_root.guiManager.mainmenuSetSlotData")) {
      const VScaleformValue& slots = record->args.at(0);
      for (unsigned i = 0; i < slots.GetArraySize(); ++i)
        if (slots.GetArrayElement(i).IsString() && std::string(slots.GetArrayElement(i).GetString()).find(text) != std::string::npos)
          return true;
    }
    return false;
  }

  std::optional<OrvantaTest::KeptSearchPaths> mSearchPaths;
  void (*mProtobufShutdown)() = nullptr;
  bool mProgramRunning = false;
};

}  // namespace

// With automatic synchronisation off the menu's load asks the backend nothing; once the player
// turns it on in the dialog, the next start synchronises unseen: the cloud's slot comes down, the
// counter is stored and the menu's slot list shows it, without the dialog ever opening.
TEST_F(MenuLoadSyncTest, TheMenuSynchronisesUnseenWhenItLoadsOnlyWithAutomaticSyncOn) {
  const std::string cloud = save(21, "Albatross", 6.0);
  useDevice("A");
  registerAccount("pilot");
  useDevice("B");
  logIn("pilot");
  useDevice("A");
  putSlot(1, cloud);
  mProfile->deleteSaveSlot(4);  // empty, but the synchronisation compares the slots
  ASSERT_EQ(manualSync(), Message::Complete);
  useDevice("B");
  const int logins = mBackend.serviceRequestCount(".AuthenticationRequest");
  const int counterTests = mBackend.serviceRequestCount("SAVE_GET_COUNTER");

  VScaleformMovieInstance* movie = &startProgram();
  frames(1.0f);
  EXPECT_EQ(mBackend.serviceRequestCount(".AuthenticationRequest"), logins);
  EXPECT_EQ(mBackend.serviceRequestCount("SAVE_GET_COUNTER"), counterTests);
  EXPECT_TRUE(invokes(*movie, "_root.guiManager.crossSave_setState").empty());
  EXPECT_FALSE(hasSlot(1));

  // The dialog's switch, as the player flips it; the options file keeps it.
  const VScaleformValue on[1] = {VScaleformValue(true)};
  VOnExternalInterfaceCall flip(movie, "crossSave_changedAutoSync", on, 1);
  Quill::Farlane::Game::ScaleformSignal.emit(flip);
  stopProgram();

  movie = &startProgram();
  ASSERT_TRUE(frames(static_cast<float>(OrvantaTest::HangGuard.count()), [&] { return slotListShows(*movie, "Albatross"); }));
  EXPECT_EQ(mBackend.serviceRequestCount(".AuthenticationRequest"), logins + 1);
  EXPECT_TRUE(slotBytes(1) == cloud);
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->saveSyncCounter(), static_cast<std::uint32_t>(mBackend.saveCounter("pilot")));
  ASSERT_EQ(profile->knownRemoteSlots().size(), 1u);
  EXPECT_EQ(profile->knownRemoteSlots()[0].slotNumber, 1);
  for (const auto* show : invokes(*movie, "_root.guiManager.crossSave_Show")) EXPECT_FALSE(show->args.at(0).GetBool());
  for (const auto* state : invokes(*movie, "_root.guiManager.crossSave_setState"))
    EXPECT_NE(state->args.at(0).GetInt(), Message::Failed);
}

}  // namespace
