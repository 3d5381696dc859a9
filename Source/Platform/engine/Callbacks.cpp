/*
 * Handlers are kept sorted by the key each one reports when it registers, and a trigger walks them
 * by index. Registering or deregistering during a trigger is deferred by appending or nulling the
 * entry. One compaction settles all of it when the outermost trigger returns.
 */
#include "Platform/engine/Callbacks.h"

#include <algorithm>

void VCallback::RegisterCallback(IVisCallbackHandler_cl* handler) {
  if (!handler || IsRegistered(handler)) return;
  Entry entry{handler, handler->GetCallbackSortingKey(this)};
  // upper_bound places the new entry after every entry with an equal key, which keeps registration
  // order among equals: keys 0,5,5 plus a new 5 give 0,5,5,5.
  auto pos = std::upper_bound(mHandlers.begin(), mHandlers.end(), entry.key,
                              [](int64_t key, const Entry& e) { return key < e.key; });
  if (mTriggerDepth > 0) {
    // Inserting would shift the running loop's index; append it behind, sorted after the trigger.
    mHandlers.push_back(entry);
    // The outermost trigger then drops nulled entries and stable_sorts the rest, so the appended
    // entry moves to its key's place and still follows older entries with the same key.
    mNeedsCompaction = true;
    return;
  }
  mHandlers.insert(pos, entry);
}

void VCallback::DeregisterCallback(IVisCallbackHandler_cl* handler) {
  for (Entry& e : mHandlers) {
    if (e.handler != handler) continue;
    if (mTriggerDepth > 0) {
      e.handler = nullptr;  // keep indices stable for the running trigger
      mNeedsCompaction = true;
    } else {
      // Outside a trigger the entry is erased at once; find_if locates the same first match again.
      mHandlers.erase(std::find_if(mHandlers.begin(), mHandlers.end(),
                                   [handler](const Entry& x) { return x.handler == handler; }));
    }
    return;
  }
}

void VCallback::TriggerCallbacks(IVisCallbackDataObject_cl* data) {
  IVisCallbackDataObject_cl fallback(this);
  if (!data) data = &fallback;
  ++mTriggerDepth;
  const size_t count = mHandlers.size();  // handlers registered during the trigger wait
  for (size_t i = 0; i < count && i < mHandlers.size(); ++i) {
    if (IVisCallbackHandler_cl* h = mHandlers[i].handler) h->OnHandleCallback(data);
  }
  // Nested triggers share the depth counter, so compaction waits until the outermost loop has
  // finished and no running loop sees indices shift.
  if (--mTriggerDepth == 0 && mNeedsCompaction) {
    mNeedsCompaction = false;
    mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(),
                                   [](const Entry& e) { return e.handler == nullptr; }),
                    mHandlers.end());
    std::stable_sort(mHandlers.begin(), mHandlers.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
  }
}

int VCallback::GetCallbackCount() const {
  return static_cast<int>(std::count_if(mHandlers.begin(), mHandlers.end(),
                                        [](const Entry& e) { return e.handler != nullptr; }));
}

bool VCallback::IsRegistered(const IVisCallbackHandler_cl* handler) const {
  return std::any_of(mHandlers.begin(), mHandlers.end(),
                     [handler](const Entry& e) { return e.handler == handler; });
}
