#pragma once
// Prefab instances without stalling the frame: a request loads the prefab's resource snapshot in
// the background, and a later update instantiates the prefab and hands the object over.

#include "framework/Signal.h"

#include "Platform/engine/ResourceSnapshot.h"
#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>

namespace Quill::Farlane {

class AsyncPrefabLoader {
public:
  static constexpr int SlotCount = 80;
  static constexpr int RequestsPerSlot = 8;
  static constexpr int PathCapacity = 128;
  static constexpr unsigned int VisibleBitmask = 0xFFE88FFFu;

  // (new object or null, prefab path, user value); the object is the root of the new instance.
  using PrefabReady = QuillBase::Delegate<void (*)(VisObject3D_cl*, const char*, int)>;

  struct Request {
    hkvVec3 position;
    hkvVec3 orientation;
    PrefabReady callback;
    int userValue = 0;
    // The update count when the request came in: it is served by a later update only.
    std::uint32_t requestedAt = 0;
    std::uint8_t inUse = 0;
  };

  struct Slot {
    char path[PathCapacity] = {};
    VResourceSnapshot snapshot{1};
    std::int32_t state = 0;  // 0 free, 1 loading
    std::array<Request, RequestsPerSlot> requests;
  };

  AsyncPrefabLoader() = default;
  // Waiting requests are dropped without a call.
  ~AsyncPrefabLoader() = default;
  AsyncPrefabLoader(const AsyncPrefabLoader&) = delete;
  AsyncPrefabLoader& operator=(const AsyncPrefabLoader&) = delete;

  // The slot index that will serve the request, or -1 when it is refused (the callback is then
  // never called). The callback runs from a later update, exactly once.
  int requestPrefab(const char* path, const hkvVec3& position, const hkvVec3& orientation,
                    PrefabReady::Function function, void* context, int userValue);
  // A requester that goes away before its prefab arrives withdraws its waiting requests here;
  // they are dropped without a call.
  void cancelRequests(void* context);
  void update();

  // "dir/x.vprefab" -> "dir/x.vres"; empty (false) for a path of fewer than 8 characters.
  static bool snapshotFileName(const char* path, char (&out)[PathCapacity]);

  const Slot& slot(int index) const { return mSlots[static_cast<size_t>(index)]; }

  std::uint8_t mLoading = 0;

private:
  void startLoading(int slotIndex, const char* path, const char* snapshotName);
  void serve(Slot& slot, Request& request);

  std::array<Slot, SlotCount> mSlots;
  std::uint32_t mUpdateCount = 0;
};

}  // namespace Quill::Farlane
