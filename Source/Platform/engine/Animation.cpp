#include "Platform/engine/Animation.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/Models.h"
#include "Platform/engine/SceneObjects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace Vision {
VisAnimationManager_cl Animation;
}

// ---- sequences ----

VisAnimSequence_cl* VisAnimSequenceSetCollection_cl::GetSequence(const char* name, VisModelAnimType_e type) const {
  if (!name) return nullptr;
  for (const auto& s : mSequences)
    if (s->GetType() == type && std::strcmp(s->GetName(), name) == 0) return s.get();
  return nullptr;
}

VisAnimSequence_cl* VisAnimSequenceSetCollection_cl::AddSequence(const char* name, float length,
                                                                 VisModelAnimType_e type) {
  if (!name || !*name) return nullptr;
  length = std::max(length, 0.0f);
  for (auto& s : mSequences)
    if (s->GetType() == type && std::strcmp(s->GetName(), name) == 0) {
      *s = VisAnimSequence_cl(name, length, type);
      return s.get();
    }
  mSequences.push_back(std::make_unique<VisAnimSequence_cl>(name, length, type));
  return mSequences.back().get();
}

// ---- events ----

void VisAnimEventListener_cl::AddEventListener(VisTypedEngineObject_cl* object) {
  if (object && std::find(mListeners.begin(), mListeners.end(), object) == mListeners.end())
    mListeners.push_back(object);
}

void VisAnimEventListener_cl::RemoveEventListener(VisTypedEngineObject_cl* object) {
  mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), object), mListeners.end());
}

namespace {
// A few items copied on the stack, more on the heap: the frame's many short lists allocate nothing.
template <class T, std::size_t Inline> class StandingCopy {
public:
  explicit StandingCopy(const std::vector<T>& source) : mSize(source.size()) {
    if (mSize > Inline) mHeap.assign(source.begin(), source.end());
    else std::copy(source.begin(), source.end(), mInline);
  }
  const T* begin() const { return mSize > Inline ? mHeap.data() : mInline; }
  const T* end() const { return begin() + mSize; }

private:
  std::size_t mSize;
  T mInline[Inline];
  std::vector<T> mHeap;
};
}  // namespace

void VisAnimEventListener_cl::Send(int eventId, void* control) const {
  // A message function may change the listener list (a component stopping its animation).
  const StandingCopy<VisTypedEngineObject_cl*, 8> listeners(mListeners);
  for (VisTypedEngineObject_cl* object : listeners)
    for (int i = 0; i < object->GetComponentCount(); ++i)
      object->GetComponent(i)->MessageFunction(VIS_MSG_EVENT, reinterpret_cast<void*>(static_cast<intptr_t>(eventId)),
                                               control);
}

// ---- controls ----

// Where each live control stands in the animation system's list, and beside the list whether it
// may be playing: a control leaving finds its slot at once, and a frame passes over the finished
// controls of every figure without touching them.
namespace {
std::unordered_map<const VisSkeletalAnimControl_cl*, std::size_t> gSlots;
std::vector<char> gPlaying;
int gUpdating = 0;       // an update is walking the list: leaving controls only empty their slot
std::size_t gEmpty = 0;  // slots emptied during the update

void compactControls(std::vector<VisSkeletalAnimControl_cl*>& controls) {
  if (gEmpty == 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (VisSkeletalAnimControl_cl* c = controls[i]) {
      gSlots[c] = kept;
      gPlaying[kept] = gPlaying[i];
      controls[kept++] = c;
    }
  controls.resize(kept);
  gPlaying.resize(kept);
  gEmpty = 0;
}
}  // namespace

VisSkeletalAnimControl_cl::VisSkeletalAnimControl_cl(std::string skeleton, VisAnimSequence_cl* sequence, float speed)
    : mSkeleton(std::move(skeleton)), mSequence(sequence), mSpeed(speed) {
  auto& controls = Vision::Animation.mControls;
  gSlots[this] = controls.size();
  controls.push_back(this);
  gPlaying.push_back(0);
}

VisSkeletalAnimControl_cl::~VisSkeletalAnimControl_cl() {
  auto& controls = Vision::Animation.mControls;
  const auto slot = gSlots.find(this);
  controls[slot->second] = nullptr;
  gPlaying[slot->second] = 0;
  gSlots.erase(slot);
  ++gEmpty;
  // Outside an update the list holds live controls only (its length is the live count).
  if (gUpdating == 0) compactControls(controls);
}

VisSkeletalAnimControl_cl* VisSkeletalAnimControl_cl::Create(const char* skeleton, VisAnimSequence_cl* sequence,
                                                             int /*flags*/, float speed, bool /*keepFinished*/) {
  if (!sequence) {
    hkvLog::Error("VisSkeletalAnimControl_cl::Create: no sequence");
    return nullptr;
  }
  return new VisSkeletalAnimControl_cl(skeleton ? skeleton : "", sequence, speed);
}

void VisSkeletalAnimControl_cl::Play() {
  if (mFinished) mPosition = 0.0f;
  mFinished = false;
  ++mPlayCount;
  gPlaying[gSlots.find(this)->second] = 1;
}

void VisSkeletalAnimControl_cl::SetCurrentSequencePosition(float seconds) {
  mPosition = std::clamp(seconds, 0.0f, mSequence->GetLength());
}

void VisSkeletalAnimControl_cl::Advance(float dt) {
  if (mFinished) return;
  const float from = mPosition;
  mPosition += dt * mSpeed;
  const auto passed = [&](const VisAnimSequence_cl::Event& e) { return e.time >= from && e.time < mPosition; };
  if (std::any_of(mSequence->GetEvents().begin(), mSequence->GetEvents().end(), passed)) {
    // Listeners may change what they listen to: the events are walked as they stood.
    VSmartPtr<VisSkeletalAnimControl_cl> self(this);
    const StandingCopy<VisAnimSequence_cl::Event, 8> events(mSequence->GetEvents());
    for (const VisAnimSequence_cl::Event& e : events)
      if (passed(e)) mListener.Send(e.id, this);
  }
  if (mPosition < mSequence->GetLength()) return;
  mPosition = mSequence->GetLength();
  mFinished = true;
  // Keeps the control alive while its listeners react (they may release it).
  VSmartPtr<VisSkeletalAnimControl_cl> self(this);
  mListener.Send(EVENT_ANIM_SEQUENCE_FINISHED, this);
}

// ---- configurations ----

VisAnimConfig_cl* VisAnimConfig_cl::CreateSkeletalConfig(const char* modelFile,
                                                         VisAnimFinalSkeletalResult_cl** result) {
  if (!modelFile || !*modelFile) {
    hkvLog::Error("VisAnimConfig_cl::CreateSkeletalConfig: no model");
    if (result) *result = nullptr;
    return nullptr;
  }
  auto* config = new VisAnimConfig_cl(modelFile);
  config->mResult = VSmartPtr<VisAnimFinalSkeletalResult_cl>(new VisAnimFinalSkeletalResult_cl());
  if (result) *result = config->mResult.get();
  return config;
}

// ---- the animation system ----

VisAnimSequenceSetCollection_cl* VisAnimationManager_cl::GetSequenceCollection(const char* modelFile) {
  if (!modelFile || !*modelFile) return nullptr;
  auto& slot = mCollections[modelFile];
  if (!slot) {
    slot = std::make_unique<VisAnimSequenceSetCollection_cl>();
    if (VDynamicMesh* mesh = VisModelManager_cl::GlobalManager().FindModel(modelFile)) {
      for (int i = 0; i < mesh->GetSequenceCount(); ++i) {
        const VDynamicMesh::SequenceDesc& d = mesh->GetSequence(i);
        VisAnimSequence_cl* sequence = slot->AddSequence(d.name.c_str(), d.length);
        for (const auto& e : d.events) sequence->AddEvent(e.first, GetEventId(e.second.c_str()));
      }
    }
  }
  return slot.get();
}

int VisAnimationManager_cl::GetEventId(const char* name) {
  if (!name || !*name) return 0;
  for (size_t i = 0; i < mEventNames.size(); ++i)
    if (mEventNames[i] == name) return static_cast<int>(i) + 1;
  mEventNames.emplace_back(name);
  return static_cast<int>(mEventNames.size());
}

const char* VisAnimationManager_cl::GetEventName(int id) const {
  return id >= 1 && id <= static_cast<int>(mEventNames.size()) ? mEventNames[static_cast<size_t>(id) - 1].c_str()
                                                                  : nullptr;
}

void VisAnimationManager_cl::Update(float dt) {
  // Event handlers may create controls (they start next frame) or free any control (its slot
  // empties): the walk covers the controls live at its start, by index.
  const std::size_t count = mControls.size();
  ++gUpdating;
  for (std::size_t i = 0; i < count; ++i) {
    // Most controls stand finished: skip to the next one that may be playing (flags are 0 or 1).
    const void* next = std::memchr(gPlaying.data() + i, 1, count - i);
    if (!next) break;
    i = static_cast<std::size_t>(static_cast<const char*>(next) - gPlaying.data());
    if (!mControls[i]) continue;
    mControls[i]->Advance(dt);
    // Finished (or stopped from outside): passed over until played again.
    if (mControls[i] && mControls[i]->IsFinished()) gPlaying[i] = 0;
  }
  if (--gUpdating == 0) compactControls(mControls);
}

void VisAnimationManager_cl::Reset() {
  for (auto& entry : mCollections) mRetired.push_back(std::move(entry.second));
  mCollections.clear();
  if (mControls.empty()) mRetired.clear();
}
