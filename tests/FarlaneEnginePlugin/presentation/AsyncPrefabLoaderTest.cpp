// Prefab requests: served by a later update, in order, one instance each; refusals, withdrawals
// and prefabs that cannot be made.
#include "presentation/AsyncPrefabLoader.h"

#include "support/ResourceSnapshotFile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <string>
#include <vector>

using Quill::Farlane::AsyncPrefabLoader;
using OrvantaTest::TestHome;
using OrvantaTest::snapshotBytes;

namespace {

// One recorded callback; the path is copied into a std::string so the record does not depend on
// the loader's buffer.
struct Call {
  VisObject3D_cl* object;
  std::string path;
  int userValue;
};

struct Requester {
  std::vector<Call> calls;
  void onReady(VisObject3D_cl* object, const char* path, int userValue) { calls.push_back({object, path, userValue}); }
  int request(AsyncPrefabLoader& loader, const char* path, int userValue, hkvVec3 position = {},
              hkvVec3 orientation = {}) {
    // The bound pair's context is this Requester, which is what cancelRequests is given to
    // withdraw its requests.
    auto d = AsyncPrefabLoader::PrefabReady::bind<&Requester::onReady>(this);
    return loader.requestPrefab(path, position, orientation, d.function, d.context, userValue);
  }
};

// Occupies every worker so that snapshots stay unloaded until released.
struct BlockWorkers {
  // Spins on a worker until released, so that worker cannot load snapshots.
  struct Blocker : VThreadedTask {
    std::atomic<bool>* release;
    void Run(VManagedThread*) override {
      while (!release->load()) std::this_thread::yield();
    }
  };
  std::atomic<bool> release{false};
  std::vector<Blocker> blockers;
  // blockers is sized once and never resized, because the thread manager holds the addresses of
  // its elements; the constructor waits until each task runs, so no worker is left free.
  BlockWorkers() : blockers(size_t(Vision::GetThreadManager()->GetWorkerCount())) {
    for (Blocker& b : blockers) {
      b.release = &release;
      Vision::GetThreadManager()->ScheduleTask(&b, 1000);
    }
    for (Blocker& b : blockers)
      while (b.GetState() != TASKSTATE_INPROGRESS) std::this_thread::yield();
  }
  void free() {
    release = true;
    // Waits for each task so none is still running when the vector is destroyed.
    for (Blocker& b : blockers) Vision::GetThreadManager()->WaitForTask(&b);
  }
  ~BlockWorkers() { free(); }
};

const char* const kShip = "prefabs/ship.vprefab";

struct LoaderFixture : ::testing::Test {
  TestHome home;
  void SetUp() override {
    // Purging drops prefabs cached by earlier tests, so each test loads its own files.
    VPrefabManager::GlobalManager().PurgeAll();
    Vision::File.AddSearchPath((home.path() + "data").c_str());
    write("models/hull.model", "hull");
    addPrefab(kShip, "vprefab 1\nentity key=hull\n  entity key=light\n", {"models/hull.model"});
  }
  void TearDown() override {
    Vision::Game.RemoveAllObjects();
    VPrefabManager::GlobalManager().PurgeAll();
    Vision::File.RemoveAllSearchPaths();
  }
  void write(const std::string& path, const std::string& bytes) {
    OrvantaTest::writeFile(home.path() + "data/" + path, bytes);
  }
  void addPrefab(const std::string& path, const std::string& text, const std::vector<std::string>& resources = {}) {
    write(path, text);
    // Drops the 7 characters "vprefab" and appends "vres": "prefabs/ship.vprefab" gets the
    // snapshot "prefabs/ship.vres".
    write(path.substr(0, path.size() - 7) + "vres", snapshotBytes(resources));
  }
  // Updates until no slot is loading (the snapshots load on workers; a busy machine may take seconds).
  void settle(AsyncPrefabLoader& loader) {
    // At most 15000 updates 2 ms apart, about 30 seconds, before the test fails.
    for (int i = 0; i < 15000; ++i) {
      loader.update();
      if (!loader.mLoading) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "still loading";
  }
};

TEST(AsyncPrefabSnapshotName, ReplacesTheExtension) {
  char out[AsyncPrefabLoader::PathCapacity];
  EXPECT_TRUE(AsyncPrefabLoader::snapshotFileName("ships/hull.vprefab", out));
  EXPECT_STREQ(out, "ships/hull.vres");
  EXPECT_TRUE(AsyncPrefabLoader::snapshotFileName("a.vprefab", out));
  EXPECT_STREQ(out, "a.vres");
  // A name that is only the extension has no stem: the call fails and leaves an empty string.
  EXPECT_FALSE(AsyncPrefabLoader::snapshotFileName("vprefab", out));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(AsyncPrefabLoader::snapshotFileName(nullptr, out));
}

TEST_F(LoaderFixture, ServesEachRequestItsOwnInstanceInALaterUpdateInOrder) {
  AsyncPrefabLoader loader;
  Requester a;
  int slot = a.request(loader, kShip, 7, {1, 2, 3}, {90, 0, 0});
  EXPECT_EQ(slot, 0);
  // The second request for the same prefab joins slot 0, so only one slot is loading and no
  // callback runs inside requestPrefab.
  EXPECT_EQ(a.request(loader, kShip, 8, {-5, 0, 0}), 0);
  EXPECT_EQ(loader.mLoading, 1);
  EXPECT_TRUE(a.calls.empty());

  settle(loader);
  ASSERT_EQ(a.calls.size(), 2u);
  EXPECT_EQ(a.calls[0].userValue, 7);
  EXPECT_EQ(a.calls[1].userValue, 8);
  EXPECT_EQ(a.calls[0].path, kShip);
  ASSERT_NE(a.calls[0].object, nullptr);
  ASSERT_NE(a.calls[1].object, nullptr);
  EXPECT_NE(a.calls[0].object, a.calls[1].object);
  EXPECT_STREQ(a.calls[0].object->GetObjectKey(), "hull");
  hkvVec3 p = a.calls[0].object->GetPosition();
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
  EXPECT_NEAR(a.calls[0].object->GetOrientation().x, 90.0f, 1e-3);
  EXPECT_FLOAT_EQ(a.calls[1].object->GetPosition().x, -5.0f);
  // The whole tree is shown in every ordinary view.
  auto* light = static_cast<VisBaseEntity_cl*>(a.calls[0].object->GetChild(0));
  // The light child gets the same visibility mask as the root.
  EXPECT_EQ(light->GetVisibleBitmask(), AsyncPrefabLoader::VisibleBitmask);
  // State 0 is a free slot, as the idle test below shows.
  EXPECT_EQ(loader.slot(0).state, 0);
  EXPECT_EQ(loader.mLoading, 0);
  // Nothing further arrives.
  loader.update();
  EXPECT_EQ(a.calls.size(), 2u);
}

TEST_F(LoaderFixture, WaitsWhileTheSnapshotLoads) {
  AsyncPrefabLoader loader;
  Requester a;
  {
    // While every worker is blocked the snapshot cannot load, so three updates leave the slot
    // loading.
    BlockWorkers busy;
    ASSERT_EQ(a.request(loader, kShip, 1), 0);
    for (int frame = 0; frame < 3; ++frame) {
      loader.update();
      EXPECT_EQ(loader.mLoading, 1);
    }
    EXPECT_TRUE(a.calls.empty());
  }
  settle(loader);
  EXPECT_EQ(a.calls.size(), 1u);
}

TEST_F(LoaderFixture, NinthRequestTakesASecondSlotAndAllAreServed) {
  AsyncPrefabLoader loader;
  Requester a;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.request(loader, kShip, i), 0);
  // The ninth request for the same prefab goes to a second slot.
  EXPECT_EQ(a.request(loader, kShip, 8), 1);
  EXPECT_STREQ(loader.slot(1).path, kShip);
  settle(loader);
  // Each slot serves its requests in order; which slot finishes first is the machine's business.
  ASSERT_EQ(a.calls.size(), 9u);
  std::vector<int> firstSlot;
  for (const Call& call : a.calls)
    if (call.userValue != 8) firstSlot.push_back(call.userValue);
  EXPECT_EQ(firstSlot, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(LoaderFixture, RefusesWhatCannotBeLoadedWithoutCallingBack) {
  write("prefabs/novres.vprefab", "vprefab 1\nentity\n");
  write("prefabs/onlyvres.vres", snapshotBytes({}));
  std::string longPath = "prefabs/" + std::string(120, 'x') + ".vprefab";
  addPrefab(longPath, "vprefab 1\nentity\n");
  AsyncPrefabLoader loader;
  Requester a;
  // Refused: null, empty, a name with no stem, a missing file, a prefab without snapshot, a
  // snapshot without prefab, and an overlong path; none takes a slot.
  for (const char* path : {(const char*)nullptr, "", "vprefab", "prefabs/missing.vprefab", "prefabs/novres.vprefab",
                           "prefabs/onlyvres.vprefab", longPath.c_str()})
    EXPECT_EQ(a.request(loader, path, 1), -1) << (path ? path : "null");
  EXPECT_EQ(loader.mLoading, 0);
  settle(loader);
  EXPECT_TRUE(a.calls.empty());
}

TEST_F(LoaderFixture, PrefabsThatCannotBeMadeAnswerNull) {
  addPrefab("prefabs/broken.vprefab", "vprefab 1\nlight\n");
  addPrefab("prefabs/nomodel.vprefab", "vprefab 1\nentity model=models/gone.model\n");
  addPrefab("prefabs/empty.vprefab", "vprefab 1\n");
  write("prefabs/damaged.vprefab", "vprefab 1\nentity key=d\n");
  write("prefabs/damaged.vres", "junk");
  AsyncPrefabLoader loader;
  Requester a;
  // All four are accepted at request time; failure shows only when the prefab is made.
  for (const char* path : {"prefabs/broken.vprefab", "prefabs/nomodel.vprefab", "prefabs/empty.vprefab",
                           "prefabs/damaged.vprefab"})
    EXPECT_GE(a.request(loader, path, 0), 0) << path;
  int before = Vision::Game.GetObjectCount();
  settle(loader);
  ASSERT_EQ(a.calls.size(), 4u);
  EXPECT_EQ(a.calls[0].object, nullptr);
  EXPECT_EQ(a.calls[1].object, nullptr);
  EXPECT_EQ(a.calls[2].object, nullptr);
  // Only the damaged-snapshot prefab adds an object.
  EXPECT_EQ(Vision::Game.GetObjectCount(), before + 1);
  // An unreadable snapshot is simply empty: the prefab is still made.
  ASSERT_NE(a.calls[3].object, nullptr);
  EXPECT_STREQ(a.calls[3].object->GetObjectKey(), "d");
}

TEST_F(LoaderFixture, AllSlotsBusyRefusesNewPrefabsButJoinsLoadingOnes) {
  AsyncPrefabLoader loader;
  Requester a;
  std::vector<std::string> paths;
  for (int i = 0; i <= AsyncPrefabLoader::SlotCount; ++i) {
    paths.push_back("prefabs/p" + std::to_string(i) + ".vprefab");
    addPrefab(paths.back(), "vprefab 1\nentity\n");
  }
  // Each new prefab takes the next free slot, i for request i.
  for (int i = 0; i < AsyncPrefabLoader::SlotCount; ++i) ASSERT_EQ(a.request(loader, paths[size_t(i)].c_str(), i), i);
  EXPECT_EQ(a.request(loader, paths.back().c_str(), 80), -1);
  // A prefab already loading is joined even when no slot is free. 81 calls mean SlotCount served
  // requests plus this join, so SlotCount is 80.
  EXPECT_EQ(a.request(loader, paths[5].c_str(), 81), 5);
  settle(loader);
  EXPECT_EQ(a.calls.size(), 81u);
  // Slots are free again for the refused prefab.
  EXPECT_EQ(a.request(loader, paths.back().c_str(), 82), 0);
}

TEST_F(LoaderFixture, WithdrawnRequestsAreNeverCalled) {
  AsyncPrefabLoader loader;
  Requester gone, stays;
  {
    BlockWorkers busy;
    ASSERT_EQ(gone.request(loader, kShip, 1), 0);
    ASSERT_EQ(stays.request(loader, kShip, 2), 0);
    addPrefab("prefabs/other.vprefab", "vprefab 1\nentity\n");
    ASSERT_EQ(gone.request(loader, "prefabs/other.vprefab", 3), 1);
    // Slot 1 held only gone's request and is freed at once; slot 0 still serves stays, so it keeps
    // loading (state 1).
    loader.cancelRequests(&gone);
    // Nobody waits for the other prefab any more: its slot is free at once.
    EXPECT_EQ(loader.slot(1).state, 0);
    EXPECT_EQ(loader.slot(0).state, 1);
  }
  settle(loader);
  EXPECT_TRUE(gone.calls.empty());
  ASSERT_EQ(stays.calls.size(), 1u);
  EXPECT_EQ(stays.calls[0].userValue, 2);
}

TEST_F(LoaderFixture, DestroyingTheLoaderDropsWaitingRequests) {
  Requester a;
  int objects = Vision::Game.GetObjectCount();
  {
    BlockWorkers busy;
    // The loader is declared after the blockers, so it is destroyed first while the snapshot is
    // still unloaded.
    AsyncPrefabLoader loader;
    ASSERT_EQ(a.request(loader, kShip, 1), 0);
    loader.update();
  }
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(Vision::Game.GetObjectCount(), objects);
}

namespace {
// Asks again for the same prefab from inside its callback, as a kit building a body part by part.
struct Chain {
  AsyncPrefabLoader* loader;
  int served = 0;
  void onReady(VisObject3D_cl*, const char* path, int userValue) {
    ++served;
    if (userValue > 0) {
      auto d = AsyncPrefabLoader::PrefabReady::bind<&Chain::onReady>(this);
      // Starting from value 2 the chain asks for values 1 and 0, so three callbacks are expected.
      EXPECT_GE(loader->requestPrefab(path, {}, {}, d.function, d.context, userValue - 1), 0);
    }
  }
};
}  // namespace

TEST_F(LoaderFixture, RequestsMadeFromACallbackWaitForTheNextUpdate) {
  AsyncPrefabLoader loader;
  Chain chain{&loader};
  auto d = AsyncPrefabLoader::PrefabReady::bind<&Chain::onReady>(&chain);
  ASSERT_EQ(loader.requestPrefab(kShip, {}, {}, d.function, d.context, 2), 0);
  settle(loader);
  // Each link arrived in its own update and none was lost.
  EXPECT_EQ(chain.served, 3);
  EXPECT_EQ(loader.slot(0).state, 0);
}

TEST_F(LoaderFixture, IdleLoaderReportsNotLoading) {
  AsyncPrefabLoader loader;
  loader.update();
  EXPECT_EQ(loader.mLoading, 0);
  // Every slot is free when nothing was requested.
  for (int i = 0; i < AsyncPrefabLoader::SlotCount; ++i) EXPECT_EQ(loader.slot(i).state, 0);
}

}  // namespace
