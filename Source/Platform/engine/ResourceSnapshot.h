#pragma once
// Resource snapshots: the list of files a prefab needs, stored beside it, loaded in the background
// so that instantiating the prefab later finds everything at hand.
//
// Snapshot file (binary, little-endian):
//   "VRES"  uint32 version (1)  uint32 count  then count times: uint32 length, that many bytes of
//   a data-file name (no terminator).

#include "Platform/engine/FileSystem.h"
#include "Platform/engine/Threads.h"

#include <atomic>
#include <string>
#include <vector>

class VResourceSnapshot {
public:
  // What the scene manager does with a handed-over snapshot.
  enum State { STATE_IDLE = 0, STATE_LOADING = 1, STATE_STREAM = 2 };

  explicit VResourceSnapshot(int usageType = 0) : mUsageType(usageType), mTask(this) {}
  // Stops a load still running and waits for its worker.
  ~VResourceSnapshot() { Reset(); }
  VResourceSnapshot(const VResourceSnapshot&) = delete;
  VResourceSnapshot& operator=(const VResourceSnapshot&) = delete;

  // Replaces the list with the stream's (the stream stays open). False, and an empty list, for a
  // null stream or a malformed file. loadNow loads every resource right away on this thread.
  bool LoadFromBinaryFile(IVFileInStream* stream, bool loadNow);

  void SetState(int state) { mState = state; }
  int GetState() const { return mState; }
  int GetUsageType() const { return mUsageType; }

  int GetResourceCount() const { return static_cast<int>(mResources.size()); }
  const std::string& GetResourceName(int index) const { return mResources[static_cast<size_t>(index)]; }
  // Resources dealt with so far, found or not: the snapshot is complete when this equals the count,
  // so a missing file never keeps it loading for ever.
  int GetLoadedResourceCount() const { return mLoaded.load(std::memory_order_acquire); }
  // Of those, the ones whose file was not among the data files.
  int GetMissingResourceCount() const { return mMissing.load(std::memory_order_acquire); }
  bool IsComplete() const { return GetLoadedResourceCount() == GetResourceCount(); }

  // Abandons a running load (waiting for its worker to let go) and empties the snapshot.
  void Reset();

private:
  friend class VisSceneManager_cl;
  class LoadTask : public VThreadedTask {
  public:
    explicit LoadTask(VResourceSnapshot* owner) : mOwner(owner) {}
    void Run(VManagedThread*) override;

  private:
    VResourceSnapshot* mOwner;
  };

  void loadAll();

  int mUsageType;
  int mState = STATE_IDLE;
  std::vector<std::string> mResources;
  // Taken on the main thread when the load starts, so the worker never reads the engine's list.
  std::vector<std::string> mSearchPaths;
  std::atomic<int> mLoaded{0};
  std::atomic<int> mMissing{0};
  std::atomic<bool> mCancel{false};
  LoadTask mTask;
};

class VisSceneManager_cl {
public:
  // Starts loading the snapshot's resources on a worker thread; only a snapshot in state
  // STATE_STREAM is taken (false otherwise, or while it is loading already). The snapshot must
  // outlive the load or be Reset.
  bool ScheduleSnapshot(VResourceSnapshot* snapshot);
  // Waits (up to the seconds given) until every load scheduled so far has finished or was
  // cancelled; false when time ran out. Runs with a fixed frame step call it before each frame, so
  // a load takes the same number of frames in every run.
  bool WaitForScheduledSnapshots(double seconds);
  int GetScheduledSnapshotCount() const { return mInFlight.load(std::memory_order_acquire); }

private:
  friend class VResourceSnapshot;
  std::atomic<int> mInFlight{0};
};

namespace Vision {
VisSceneManager_cl* GetSceneManager();
}
