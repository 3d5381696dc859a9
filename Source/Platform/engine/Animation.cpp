#include "Platform/engine/Animation.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/Models.h"
#include "Platform/engine/SceneObjects.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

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
      s->mLength = length;
      s->mEvents.clear();
      Vision::Animation.SequenceChanged(s.get());
      return s.get();
    }
  mSequences.push_back(std::make_unique<VisAnimSequence_cl>(name, length, type));
  return mSequences.back().get();
}

void VisAnimSequence_cl::AddEvent(float time, int id) {
  mEvents.push_back({time, id});
  Vision::Animation.SequenceChanged(this);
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

namespace {
void deliver(VisTypedEngineObject_cl* object, int eventId, void* control) {
  for (int i = 0; i < object->GetComponentCount(); ++i)
    object->GetComponent(i)->MessageFunction(VIS_MSG_EVENT, reinterpret_cast<void*>(static_cast<intptr_t>(eventId)),
                                             control);
}
}  // namespace

void VisAnimEventListener_cl::Send(int eventId, void* control) const {
  // A message function may change the listener list (a component stopping its animation): the
  // listeners are walked as they stood. Most controls have one, held here without a copy.
  if (mListeners.size() == 1) {
    deliver(mListeners.front(), eventId, control);
    return;
  }
  const StandingCopy<VisTypedEngineObject_cl*, 8> listeners(mListeners);
  for (VisTypedEngineObject_cl* object : listeners) deliver(object, eventId, control);
}

// ---- controls ----

namespace {
// The end of a stretch no step fits in (no comparison with it holds): the control's next step
// looks for its quiet stretch afresh.
constexpr float kNoQuietStretch = std::numeric_limits<float>::quiet_NaN();

// The float just below x, as std::nextafter(x, -infinity) gives it, without a call into the
// maths library on every play.
float floatBelow(float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  if (x > 0.0f) return std::bit_cast<float>(bits - 1);  // every length but 0
  if (x == 0.0f) return -std::numeric_limits<float>::denorm_min();
  if (x != x || x == -std::numeric_limits<float>::infinity()) return x;
  return std::bit_cast<float>(bits + 1);
}
}  // namespace

VisSkeletalAnimControl_cl::VisSkeletalAnimControl_cl(std::string skeleton, VisAnimSequence_cl* sequence, float speed)
    : mSkeleton(std::move(skeleton)), mSequence(sequence), mSpeed(speed), mLength(sequence->GetLength()),
      mQuietFrom(std::numeric_limits<float>::infinity()) {
  VisAnimationManager_cl& system = Vision::Animation;
  mSlot = system.mControls.size();
  system.mControls.push_back(this);
  system.mStrides.push_back({0.0f, speed, kNoQuietStretch});
  if ((mSlot & 63) == 0) system.mPlaying.push_back(0);
  ++sequence->mControls;
}

VisSkeletalAnimControl_cl::~VisSkeletalAnimControl_cl() {
  VisAnimationManager_cl& system = Vision::Animation;
  --mSequence->mControls;
  system.mControls[mSlot] = nullptr;
  system.SetPlaying(mSlot, false);
  ++system.mEmpty;
  // Outside an update the list holds live controls only (its length is the live count).
  if (system.mUpdating == 0) system.CompactControls();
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
  VisAnimationManager_cl& system = Vision::Animation;
  if (mFinished) system.mStrides[mSlot].position = 0.0f;
  mFinished = false;
  ++mPlayCount;
  system.SetPlaying(mSlot, true);
  // Found here, the first step need not take the long way to learn it.
  system.FindQuietStretch(*this);
}

void VisSkeletalAnimControl_cl::SetFinished(bool finished) {
  VisAnimationManager_cl& system = Vision::Animation;
  mFinished = finished;
  system.SetPlaying(mSlot, !finished);
  if (finished) ++system.mStops;
}

float VisSkeletalAnimControl_cl::GetCurrentSequencePosition() const {
  return Vision::Animation.mStrides[mSlot].position;
}

void VisSkeletalAnimControl_cl::SetCurrentSequencePosition(float seconds) {
  VisAnimationManager_cl::Stride& s = Vision::Animation.mStrides[mSlot];
  s.position = std::clamp(seconds, 0.0f, mSequence->GetLength());
  // Set back before its quiet stretch, it may pass events the stretch was found beyond.
  if (!(s.position >= mQuietFrom)) s.quietTo = kNoQuietStretch;
}

void VisSkeletalAnimControl_cl::Advance(float dt) {
  if (mFinished || Vision::Animation.StepQuietly(mSlot, dt)) return;
  AdvanceAndSend(dt);
}

void VisSkeletalAnimControl_cl::AdvanceAndSend(float dt) {
  // Listeners may make controls (the strides move) or free some (the slots move outside an
  // update): the position is read through the slot each time.
  const auto position = [this]() -> float& { return Vision::Animation.mStrides[mSlot].position; };
  const float from = position();
  position() += dt * mSpeed;
  const auto passed = [&](const VisAnimSequence_cl::Event& e) { return e.time >= from && e.time < position(); };
  if (std::any_of(mSequence->GetEvents().begin(), mSequence->GetEvents().end(), passed)) {
    // Listeners may change what they listen to: the events are walked as they stood.
    VSmartPtr<VisSkeletalAnimControl_cl> self(this);
    const StandingCopy<VisAnimSequence_cl::Event, 8> events(mSequence->GetEvents());
    for (const VisAnimSequence_cl::Event& e : events)
      if (passed(e)) mListener.Send(e.id, this);
  }
  if (position() < mSequence->GetLength()) {
    Vision::Animation.FindQuietStretch(*this);
    return;
  }
  position() = mSequence->GetLength();
  // Keeps the control alive while its listeners react (they may release it).
  VSmartPtr<VisSkeletalAnimControl_cl> self(this);
  mFinished = true;
  Vision::Animation.SetPlaying(mSlot, false);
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
  ++mUpdating;
  // Most controls stand finished: the walk goes from one playing control to the next a word of
  // flags at a time. A quiet step changes no flag; after the handlers of an event or an end, the
  // rest of the word is read again as they left it.
  for (std::size_t word = 0; word * 64 < count; ++word) {
    std::uint64_t bits = mPlaying[word];
    while (bits != 0) {
      const std::size_t bit = static_cast<std::size_t>(std::countr_zero(bits));
      const std::size_t i = word * 64 + bit;
      if (i >= count) break;
      if (StepQuietly(i, dt)) {
        bits &= bits - 1;
        continue;
      }
      mControls[i]->AdvanceAndSend(dt);
      bits = bit == 63 ? 0 : mPlaying[word] & (~std::uint64_t{0} << (bit + 1));
    }
  }
  if (--mUpdating == 0) CompactControls();
}

void VisAnimationManager_cl::FindQuietStretch(VisSkeletalAnimControl_cl& control) {
  Stride& s = mStrides[control.mSlot];
  const float from = s.position;
  // A step passes the events in [from, to) and ends the sequence when to reaches its length: it
  // may land on the first event at or after from, and at most the float below the length.
  float to = floatBelow(control.mSequence->GetLength());
  for (const VisAnimSequence_cl::Event& e : control.mSequence->GetEvents())
    if (e.time >= from && e.time < to) to = e.time;
  control.mQuietFrom = from;
  s.quietTo = to;
}

void VisAnimationManager_cl::SequenceChanged(const VisAnimSequence_cl* sequence) {
  if (sequence->mControls == 0) return;
  for (std::size_t i = 0; i < mControls.size(); ++i)
    if (mControls[i] && mControls[i]->mSequence == sequence) {
      mControls[i]->mLength = sequence->GetLength();
      mStrides[i].quietTo = kNoQuietStretch;
    }
}

void VisAnimationManager_cl::CompactControls() {
  if (mEmpty == 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < mControls.size(); ++i)
    if (VisSkeletalAnimControl_cl* c = mControls[i]) {
      c->mSlot = kept;
      mStrides[kept] = mStrides[i];
      SetPlaying(kept, IsPlayingSlot(i));
      mControls[kept++] = c;
    }
  mControls.resize(kept);
  mStrides.resize(kept);
  mPlaying.resize((kept + 63) / 64);
  // Bits past the last control stay clear: a control made there starts finished.
  if (kept % 64 != 0) mPlaying.back() &= (std::uint64_t{1} << (kept % 64)) - 1;
  mEmpty = 0;
}

void VisAnimationManager_cl::Reset() {
  for (auto& entry : mCollections) mRetired.push_back(std::move(entry.second));
  mCollections.clear();
  if (mControls.empty()) mRetired.clear();
}
