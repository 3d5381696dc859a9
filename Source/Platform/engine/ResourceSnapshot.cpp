/*
 * Reads a snapshot's list of data-file names, then loads each file by reading it whole, either at
 * once on the calling thread or in a worker task that the scene manager schedules. The scene
 * manager's in-flight count rises when a task is scheduled. It falls when the task finishes or is
 * cancelled before it runs, and WaitForScheduledSnapshots polls that count. Reset raises the
 * cancel flag so that a running loadAll stops at its next file, then empties the list and the
 * counters.
 */
#include "Platform/engine/ResourceSnapshot.h"

#include <chrono>
#include <thread>

#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"

#include <cstdint>
#include <cstring>

namespace {

// Assembles the bytes least significant first, so bytes 01 00 00 00 give 1 on any host; a short
// read returns false and leaves value unchanged.
bool readU32(IVFileInStream* stream, uint32_t& value) {
  unsigned char b[4];
  if (stream->Read(b, 4) != 4) return false;
  value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

// No data-file name comes near this; a larger length means a damaged file.
constexpr uint32_t kMaxNameLength = 4096;

}  // namespace

bool VResourceSnapshot::LoadFromBinaryFile(IVFileInStream* stream, bool loadNow) {
  // Emptying first means any failure below leaves an empty list, and a background load of the
  // previous list is stopped before the list is replaced.
  Reset();
  if (!stream) return false;
  char magic[4];
  uint32_t version = 0, count = 0;
  bool ok = stream->Read(magic, 4) == 4 && std::memcmp(magic, "VRES", 4) == 0 && readU32(stream, version) &&
            version == 1 && readU32(stream, count);
  std::vector<std::string> names;
  for (uint32_t i = 0; ok && i < count; ++i) {
    uint32_t length = 0;
    // A zero length, or one above kMaxNameLength, ends the parse before a string of that size is
    // allocated.
    ok = readU32(stream, length) && length > 0 && length <= kMaxNameLength;
    if (!ok) break;
    std::string name(length, '\0');
    ok = stream->Read(name.data(), length) == length;
    if (ok) names.push_back(std::move(name));
  }
  if (!ok) {
    hkvLog::Error("Resource snapshot %s is damaged", stream->GetFileName());
    return false;
  }
  mResources = std::move(names);
  if (loadNow) {
    mSearchPaths = Vision::File.GetSearchPaths();
    loadAll();
  }
  return true;
}

void VResourceSnapshot::LoadTask::Run(VManagedThread*) {
  mOwner->loadAll();
  Vision::GetSceneManager()->mInFlight.fetch_sub(1, std::memory_order_acq_rel);
}

void VResourceSnapshot::loadAll() {
  VisFile_cl files;
  for (const std::string& path : mSearchPaths) files.AddSearchPath(path.c_str());
  std::vector<char> buffer;
  for (const std::string& name : mResources) {
    // Checked before each file, so a cancel takes effect once the current file is done.
    if (mCancel.load(std::memory_order_acquire)) return;
    IVFileInStream* in = files.Open(name.c_str());
    if (in) {
      // Reading the whole file is the load: it brings the data off the disk before it is needed.
      buffer.resize(in->GetSize());
      // An empty file skips the read; a short read counts the file as missing, and it still counts
      // as loaded below.
      size_t got = buffer.empty() ? 0 : in->Read(buffer.data(), buffer.size());
      in->Close();
      if (got != buffer.size()) mMissing.fetch_add(1, std::memory_order_release);
    } else {
      mMissing.fetch_add(1, std::memory_order_release);
    }
    mLoaded.fetch_add(1, std::memory_order_release);
  }
}

void VResourceSnapshot::Reset() {
  mCancel.store(true, std::memory_order_release);
  // A load not started yet is dropped; a running one stops at its next file, so this never waits
  // behind other tasks queued for the workers.
  if (Vision::GetThreadManager()->CancelTask(&mTask))
    Vision::GetSceneManager()->mInFlight.fetch_sub(1, std::memory_order_acq_rel);
  else
    Vision::GetThreadManager()->WaitForTask(&mTask);
  // Lowered only after the task was cancelled or waited for, so a running load never sees the flag
  // drop.
  mCancel.store(false, std::memory_order_release);
  mResources.clear();
  mSearchPaths.clear();
  mLoaded.store(0, std::memory_order_release);
  mMissing.store(0, std::memory_order_release);
  mState = STATE_IDLE;
}

bool VisSceneManager_cl::ScheduleSnapshot(VResourceSnapshot* snapshot) {
  if (!snapshot || snapshot->mState != VResourceSnapshot::STATE_STREAM) return false;
  VThreadedTaskState task = snapshot->mTask.GetState();
  // A task still queued or running would otherwise be scheduled a second time.
  if (task == TASKSTATE_PENDING || task == TASKSTATE_INPROGRESS) return false;
  snapshot->mSearchPaths = Vision::File.GetSearchPaths();
  snapshot->mLoaded.store(0, std::memory_order_release);
  snapshot->mMissing.store(0, std::memory_order_release);
  snapshot->mState = VResourceSnapshot::STATE_LOADING;
  // Counted before the task is queued, so the decrement in LoadTask::Run can never come before
  // this increment.
  mInFlight.fetch_add(1, std::memory_order_acq_rel);
  Vision::GetThreadManager()->ScheduleTask(&snapshot->mTask, 0);
  return true;
}

bool VisSceneManager_cl::WaitForScheduledSnapshots(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Polls every 100 microseconds; with zero seconds it returns true only when nothing is in
  // flight.
  while (mInFlight.load(std::memory_order_acquire) > 0) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

VisSceneManager_cl* Vision::GetSceneManager() {
  static VisSceneManager_cl manager;
  return &manager;
}
