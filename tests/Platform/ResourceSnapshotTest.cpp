// Resource snapshots: the binary list file, loading on a worker thread, cancelling a load.
#include "Platform/engine/ResourceSnapshot.h"
#include "Platform/engine/Vision.h"

#include "support/ResourceSnapshotFile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

using OrvantaTest::snapshotBytes;
using OrvantaTest::TestHome;
// u32 gives the four-byte fields of the list file. Going by the cases below, the layout is: the
// magic "VRES", a version, a name count, then a length and the bytes for each name.
const auto u32 = OrvantaTest::u32Bytes;

namespace {

// Waits for every worker thread, not just this load, so any other queued task is waited for too.
// The result is the snapshot's own flag, so a load that stopped early reads false.
bool waitUntilComplete(const VResourceSnapshot& snapshot) {
  // The snapshot loads on a worker: all of them finished, it has too.
  Vision::GetThreadManager()->WaitForAllThreads();
  return snapshot.IsComplete();
}

// Each test gets a fresh TestHome whose data folder is the only search path. TearDown removes all
// search paths so no test finds another test's files.
struct SnapshotFixture : ::testing::Test {
  TestHome home;
  void SetUp() override { Vision::File.AddSearchPath((home.path() + "data").c_str()); }
  void TearDown() override { Vision::File.RemoveAllSearchPaths(); }
  void write(const std::string& path, const std::string& bytes) {
    OrvantaTest::writeFile(home.path() + "data/" + path, bytes);
  }
  // Opening through Vision::File applies the search path. A file that is not found gives a null
  // stream, which is passed on as it is. Close is only called on a stream that was opened.
  bool read(VResourceSnapshot& snapshot, const char* file, bool loadNow = false) {
    IVFileInStream* in = Vision::File.Open(file);
    bool ok = snapshot.LoadFromBinaryFile(in, loadNow);
    if (in) in->Close();
    return ok;
  }
};

// Two of the three names exist. The missing sounds/gone.wav is still counted as loaded, so the
// loaded count reaches 3, and it is also counted as missing, once.
TEST_F(SnapshotFixture, LoadsItsResourcesOnAWorkerAndCountsMissingOnes) {
  write("models/hull.model", "hull data");
  write("textures/hull.tga", std::string(5000, 'x'));
  write("ship.vres", snapshotBytes({"models/hull.model", "textures/hull.tga", "sounds/gone.wav"}));
  VResourceSnapshot snapshot(1);
  ASSERT_TRUE(read(snapshot, "ship.vres"));
  EXPECT_EQ(snapshot.GetResourceCount(), 3);
  EXPECT_EQ(snapshot.GetResourceName(2), "sounds/gone.wav");
  // Reading the list only fills the names. Nothing loads until the scene manager is given the
  // snapshot.
  EXPECT_EQ(snapshot.GetLoadedResourceCount(), 0);
  EXPECT_FALSE(snapshot.IsComplete());

  // ScheduleSnapshot only accepts a snapshot in STATE_STREAM; an idle one is refused further down.
  snapshot.SetState(VResourceSnapshot::STATE_STREAM);
  ASSERT_TRUE(Vision::GetSceneManager()->ScheduleSnapshot(&snapshot));
  ASSERT_TRUE(waitUntilComplete(snapshot));
  EXPECT_EQ(snapshot.GetLoadedResourceCount(), 3);
  EXPECT_EQ(snapshot.GetMissingResourceCount(), 1);

  // Reset clears the names and both counts and returns the state to STATE_IDLE, so the same object
  // can be read and scheduled again.
  snapshot.Reset();
  EXPECT_EQ(snapshot.GetResourceCount(), 0);
  EXPECT_EQ(snapshot.GetLoadedResourceCount(), 0);
  EXPECT_EQ(snapshot.GetState(), VResourceSnapshot::STATE_IDLE);
}

// With loadNow set, the whole load finishes inside LoadFromBinaryFile, with no state change or
// scheduling. The absent b.model is still counted as missing.
TEST_F(SnapshotFixture, LoadNowLoadsOnTheCallingThread) {
  write("a.model", "a");
  write("a.vres", snapshotBytes({"a.model", "b.model"}));
  VResourceSnapshot snapshot;
  ASSERT_TRUE(read(snapshot, "a.vres", true));
  EXPECT_TRUE(snapshot.IsComplete());
  EXPECT_EQ(snapshot.GetMissingResourceCount(), 1);
}

// Cases in order: wrong magic, version 2, count with no entries, count 2 with one name, length 9
// with only 5 bytes, zero length, and length 100000 with one byte.
TEST_F(SnapshotFixture, RejectsDamagedFilesAndKeepsNothing) {
  const std::string good = snapshotBytes({"a.model"});
  const std::string cases[] = {
      "",
      "VREZ" + u32(1) + u32(0),
      "VRES" + u32(2) + u32(0),
      "VRES" + u32(1),
      "VRES" + u32(1) + u32(2) + u32(7) + "a.model",  // second name missing
      "VRES" + u32(1) + u32(1) + u32(9) + "a.mod",    // name cut short
      "VRES" + u32(1) + u32(1) + u32(0),              // empty name
      "VRES" + u32(1) + u32(1) + u32(100000) + "x",   // absurd length
  };
  // good.vres is read into the same snapshot first, so a failed read is seen to clear what was
  // already there.
  for (const std::string& bytes : cases) {
    write("good.vres", good);
    write("bad.vres", bytes);
    VResourceSnapshot snapshot;
    ASSERT_TRUE(read(snapshot, "good.vres"));
    // The size tells the cases apart in the failure output, since the bytes are binary.
    EXPECT_FALSE(read(snapshot, "bad.vres")) << bytes.size();
    EXPECT_EQ(snapshot.GetResourceCount(), 0) << bytes.size();
  }
  VResourceSnapshot snapshot;
  EXPECT_FALSE(snapshot.LoadFromBinaryFile(nullptr, false));
}

// The snapshot is still idle after reading, so scheduling it is refused, as is null, and nothing
// loads.
TEST_F(SnapshotFixture, SceneManagerTakesOnlyStreamingSnapshots) {
  write("a.vres", snapshotBytes({"a.model"}));
  VResourceSnapshot snapshot;
  ASSERT_TRUE(read(snapshot, "a.vres"));
  EXPECT_FALSE(Vision::GetSceneManager()->ScheduleSnapshot(nullptr));
  EXPECT_FALSE(Vision::GetSceneManager()->ScheduleSnapshot(&snapshot));
  EXPECT_EQ(snapshot.GetLoadedResourceCount(), 0);
  // An empty snapshot is complete at once, so nothing waits for it.
  VResourceSnapshot empty;
  EXPECT_TRUE(empty.IsComplete());
}

// 400 files of 20000 bytes keep the load running when Reset or delete arrives. The first pass
// resets and reuses the object; the second pass deletes it mid-load.
TEST_F(SnapshotFixture, ResetAndDestructionStopARunningLoad) {
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    names.push_back("r" + std::to_string(i) + ".bin");
    write(names.back(), std::string(20000, 'r'));
  }
  write("many.vres", snapshotBytes(names));
  for (bool destroy : {false, true}) {
    auto* snapshot = new VResourceSnapshot(1);
    ASSERT_TRUE(read(*snapshot, "many.vres"));
    snapshot->SetState(VResourceSnapshot::STATE_STREAM);
    ASSERT_TRUE(Vision::GetSceneManager()->ScheduleSnapshot(snapshot));
    if (destroy) {
      delete snapshot;  // must wait for the worker to let go
      continue;
    }
    snapshot->Reset();
    EXPECT_EQ(snapshot->GetResourceCount(), 0);
    EXPECT_EQ(snapshot->GetLoadedResourceCount(), 0);
    // Reusable afterwards.
    ASSERT_TRUE(read(*snapshot, "many.vres"));
    snapshot->SetState(VResourceSnapshot::STATE_STREAM);
    ASSERT_TRUE(Vision::GetSceneManager()->ScheduleSnapshot(snapshot));
    EXPECT_TRUE(waitUntilComplete(*snapshot));
    EXPECT_EQ(snapshot->GetMissingResourceCount(), 0);
    delete snapshot;
  }
}

namespace {
// Holds one worker busy, yielding in a loop, until release is set from the test thread.
struct Blocker : VThreadedTask {
  std::atomic<bool> release{false};
  void Run(VManagedThread*) override {
    while (!release.load()) std::this_thread::yield();
  }
};
}  // namespace

// Every worker runs a Blocker before the snapshot is scheduled, so its load can only wait in the
// queue. Reset must then take it off the queue rather than wait for a worker.
TEST_F(SnapshotFixture, ResetDropsALoadQueuedBehindBusyWorkers) {
  VThreadManager* threads = Vision::GetThreadManager();
  std::vector<Blocker> blockers(size_t(threads->GetWorkerCount()));
  for (Blocker& b : blockers) threads->ScheduleTask(&b, 1000);
  for (Blocker& b : blockers)
    while (b.GetState() != TASKSTATE_INPROGRESS) std::this_thread::yield();

  write("a.model", "a");
  write("a.vres", snapshotBytes({"a.model"}));
  VResourceSnapshot snapshot;
  ASSERT_TRUE(read(snapshot, "a.vres"));
  snapshot.SetState(VResourceSnapshot::STATE_STREAM);
  ASSERT_TRUE(Vision::GetSceneManager()->ScheduleSnapshot(&snapshot));
  EXPECT_FALSE(Vision::GetSceneManager()->ScheduleSnapshot(&snapshot));  // already loading
  // Returns although no worker is free.
  snapshot.Reset();
  EXPECT_EQ(snapshot.GetResourceCount(), 0);
  // A task already in progress cannot be cancelled, so the blockers must be released by hand.
  EXPECT_FALSE(threads->CancelTask(&blockers[0]));  // running tasks are not taken back

  // Each blocker is released and waited for before the vector that owns them goes away.
  for (Blocker& b : blockers) {
    b.release = true;
    threads->WaitForTask(&b);
  }
}

// The manager's scheduled count must return to its starting value whether a load finished or was
// cancelled by Reset. WaitForScheduledSnapshots gives up after a bounded wait and then returns
// false.
TEST_F(SnapshotFixture, TheSceneManagerCountsLoadsUntilTheyFinishOrAreCancelled) {
  write("models/a.model", "a");
  write("a.vres", snapshotBytes({"models/a.model"}));
  VisSceneManager_cl* manager = Vision::GetSceneManager();
  const int before = manager->GetScheduledSnapshotCount();
  VResourceSnapshot first(1), second(1);
  for (VResourceSnapshot* s : {&first, &second}) {
    ASSERT_TRUE(read(*s, "a.vres"));
    s->SetState(VResourceSnapshot::STATE_STREAM);
    ASSERT_TRUE(manager->ScheduleSnapshot(s));
  }
  second.Reset();  // cancelled, whether it had started or not
  ASSERT_TRUE(manager->WaitForScheduledSnapshots(5.0));
  EXPECT_EQ(manager->GetScheduledSnapshotCount(), before);
  EXPECT_TRUE(first.IsComplete());
}

}  // namespace
