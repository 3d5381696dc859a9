#pragma once
// Engine callbacks: a handler registers on a VCallback; triggering hands every handler a data
// object that names the callback, so one handler can serve several callbacks.

#include <cstdint>
#include <vector>

class VCallback;

class IVisCallbackDataObject_cl {
public:
  explicit IVisCallbackDataObject_cl(VCallback* sender) : m_pSender(sender) {}
  virtual ~IVisCallbackDataObject_cl() = default;
  VCallback* m_pSender;
};

class IVisCallbackHandler_cl {
public:
  virtual ~IVisCallbackHandler_cl() = default;
  virtual void OnHandleCallback(IVisCallbackDataObject_cl* data) = 0;
  // Lower keys are called first; equal keys in order of registration.
  virtual int64_t GetCallbackSortingKey(VCallback* callback) { return 0; }
};

class VCallback {
public:
  VCallback() = default;
  VCallback(const VCallback&) = delete;
  VCallback& operator=(const VCallback&) = delete;

  void RegisterCallback(IVisCallbackHandler_cl* handler);
  void DeregisterCallback(IVisCallbackHandler_cl* handler);
  // Handlers may register and deregister (themselves or others) while this runs: a handler
  // deregistered before its turn is not called, one registered now waits for the next trigger.
  void TriggerCallbacks(IVisCallbackDataObject_cl* data = nullptr);

  int GetCallbackCount() const;
  bool IsRegistered(const IVisCallbackHandler_cl* handler) const;

private:
  struct Entry {
    IVisCallbackHandler_cl* handler;
    int64_t key;
  };
  std::vector<Entry> mHandlers;
  int mTriggerDepth = 0;
  bool mNeedsCompaction = false;
};

// The engine-wide callbacks the game listens to.
struct VisCallbackManager_cl {
  VCallback OnAfterSceneLoaded;
  VCallback OnAfterSceneUnloaded;
  VCallback OnVideoChanged;
  VCallback OnUpdateSceneBegin;
  VCallback OnUpdateSceneFinished;
  VCallback OnVideoInitialized;
  // Once per render pass of a frame, with a VisRenderHookDataObject_cl naming the pass.
  VCallback OnRenderHook;
  // The device dropped its shader programs (handlers clear the programs of the passes they keep)
  // and has them back (handlers copy them in again from the passes' shader resources).
  VCallback OnInvalidateShaders;
  VCallback OnRebuildShaders;
};
