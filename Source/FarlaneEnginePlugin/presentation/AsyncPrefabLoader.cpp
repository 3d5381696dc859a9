#include "presentation/AsyncPrefabLoader.h"

#include "host/SceneTree.h"

#include <cstring>

namespace Quill::Farlane {

bool AsyncPrefabLoader::snapshotFileName(const char* path, char (&out)[PathCapacity]) {
  out[0] = '\0';
  size_t length = path ? std::strlen(path) : 0;
  if (length < 8 || length >= PathCapacity) return false;
  // The extension "vprefab" gives way to "vres".
  std::memcpy(out, path, length - 7);
  std::memcpy(out + length - 7, "vres", 5);
  return true;
}

int AsyncPrefabLoader::requestPrefab(const char* path, const hkvVec3& position, const hkvVec3& orientation,
                                     PrefabReady::Function function, void* context, int userValue) {
  char snapshotName[PathCapacity];
  // A path that does not fit the slot's buffer is refused rather than cut to another file's name.
  if (!snapshotFileName(path, snapshotName)) return -1;
  if (!Vision::File.Exists(path) || !Vision::File.Exists(snapshotName)) return -1;

  int firstFree = -1;
  for (int i = 0; i < SlotCount; ++i) {
    Slot& slot = mSlots[static_cast<size_t>(i)];
    if (slot.state == 0) {
      if (firstFree < 0) firstFree = i;
      continue;
    }
    if (std::strcmp(slot.path, path) != 0) continue;
    for (Request& request : slot.requests) {
      if (request.inUse) continue;
      request = Request{position, orientation, PrefabReady(function, context), userValue, mUpdateCount, 1};
      return i;
    }
  }
  if (firstFree < 0) return -1;

  Slot& slot = mSlots[static_cast<size_t>(firstFree)];
  startLoading(firstFree, path, snapshotName);
  slot.requests[0] = Request{position, orientation, PrefabReady(function, context), userValue, mUpdateCount, 1};
  mLoading = 1;
  return firstFree;
}

void AsyncPrefabLoader::startLoading(int slotIndex, const char* path, const char* snapshotName) {
  Slot& slot = mSlots[static_cast<size_t>(slotIndex)];
  std::strcpy(slot.path, path);  // length checked by the caller
  slot.state = 1;
  // A snapshot that cannot be read stays empty and so counts as complete at the next update.
  if (IVFileInStream* in = Vision::File.Open(snapshotName)) {
    slot.snapshot.LoadFromBinaryFile(in, false);
    in->Close();
  }
  slot.snapshot.SetState(VResourceSnapshot::STATE_STREAM);
  Vision::GetSceneManager()->ScheduleSnapshot(&slot.snapshot);
}

void AsyncPrefabLoader::cancelRequests(void* context) {
  for (Slot& slot : mSlots) {
    if (slot.state == 0) continue;
    bool waiting = false;
    for (Request& request : slot.requests) {
      if (request.inUse && request.callback.context == context) request = Request{};
      waiting = waiting || request.inUse;
    }
    if (!waiting) {
      // Nobody wants this prefab any more: stop its load instead of finishing it for nothing.
      slot.snapshot.Reset();
      slot.path[0] = '\0';
      slot.state = 0;
    }
  }
}

void AsyncPrefabLoader::serve(Slot& slot, Request& request) {
  // Taken out first: the callback may request again (even this prefab), or withdraw requests.
  Request taken = request;
  request = Request{};
  char path[PathCapacity];
  std::memcpy(path, slot.path, sizeof path);

  VisObject3D_cl* object = nullptr;
  VPrefab* prefab = path[0] ? VPrefabManager::GlobalManager().LoadPrefab(path) : nullptr;
  if (prefab && (prefab->GetResourceFlags() & VRESOURCEFLAG_ISMISSING) == 0) {
    VPrefabInstanceInfo info;
    info.m_bOutputInstances = true;
    info.m_bOutputChildren = true;
    info.m_vInstancePos = taken.position;
    info.m_vInstanceEuler = taken.orientation;
    info.m_InstanceScaling = hkvMat3::Identity();
    if (prefab->Instantiate(info) && !info.m_Instances.empty()) {
      object = info.m_Instances.front();
      setVisibleBitmaskRecursive(object, VisibleBitmask);
    }
  }
  taken.callback(object, path, taken.userValue);
}

void AsyncPrefabLoader::update() {
  ++mUpdateCount;
  // Only a request starts a load and sets mLoading, and an update that leaves a slot loading or
  // waiting sets it again: without it every slot is free, and most frames need not look.
  if (mLoading == 0) return;
  mLoading = 0;
  for (Slot& slot : mSlots) {
    if (slot.state != 1) continue;
    if (slot.snapshot.GetLoadedResourceCount() != slot.snapshot.GetResourceCount()) {
      mLoading = 1;
      continue;
    }
    for (Request& request : slot.requests) {
      if (request.inUse && request.requestedAt < mUpdateCount) serve(slot, request);
    }
    // A callback may have withdrawn everything and freed the slot already.
    if (slot.state != 1) continue;
    bool waiting = false;
    for (const Request& request : slot.requests) waiting = waiting || request.inUse;
    if (waiting) {
      // Joined from a callback during this update: served by the next one.
      mLoading = 1;
      continue;
    }
    slot.snapshot.Reset();
    slot.path[0] = '\0';
    slot.state = 0;
  }
}

}  // namespace Quill::Farlane
