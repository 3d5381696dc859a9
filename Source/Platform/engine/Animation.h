#pragma once
// Skeletal animation, headless: the named sequences a model brings, skeletal configurations on
// entities, animation controls that play a sequence once and then report finished, and the
// end-of-sequence event sent to listening objects. Nothing is posed; controls keep their position
// in time, advanced by the frame, so callers can be checked.

#include "Platform/engine/RefCounter.h"
#include "Platform/engine/SmartPtr.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VisBaseEntity_cl;
class VisTypedEngineObject_cl;

// Sequence types of a model's collection.
enum VisModelAnimType_e { VIS_MODELANIM_SKELETAL = 1, VIS_MODELANIM_VERTEX = 2 };

// Message an object's components receive for an animation event; the first parameter is the event
// id, the second the control that raised it.
constexpr int VIS_MSG_EVENT = 0x10;
// Event id sent when a control reaches the end of its sequence.
constexpr int EVENT_ANIM_SEQUENCE_FINISHED = -1;

class VisAnimSequence_cl {
public:
  VisAnimSequence_cl(std::string name, float length, VisModelAnimType_e type)
      : mName(std::move(name)), mLength(length), mType(type) {}
  const char* GetName() const { return mName.c_str(); }
  // Seconds.
  float GetLength() const { return mLength; }
  VisModelAnimType_e GetType() const { return mType; }

  // Named events of the sequence (ids from VisAnimationManager_cl::GetEventId): a playing control
  // sends each to its listeners when its position passes the event's time.
  struct Event {
    float time;
    int id;
  };
  void AddEvent(float time, int id);
  const std::vector<Event>& GetEvents() const { return mEvents; }

private:
  friend class VisAnimSequenceSetCollection_cl;
  friend class VisSkeletalAnimControl_cl;
  friend class VisAnimationManager_cl;
  std::string mName;
  float mLength;
  VisModelAnimType_e mType;
  std::vector<Event> mEvents;
  int mControls = 0;  // live controls playing it: they keep its length and events at hand
};

// The sequences of one model, by name.
class VisAnimSequenceSetCollection_cl {
public:
  // Null when the model has no sequence of that name and type (names compare exactly).
  VisAnimSequence_cl* GetSequence(const char* name, VisModelAnimType_e type) const;
  // What the model's animation data brings; a second sequence of the same name and type replaces
  // the first's length. A length below 0 is taken as 0.
  VisAnimSequence_cl* AddSequence(const char* name, float length, VisModelAnimType_e type = VIS_MODELANIM_SKELETAL);
  int GetSequenceCount() const { return static_cast<int>(mSequences.size()); }

private:
  std::vector<std::unique_ptr<VisAnimSequence_cl>> mSequences;
};

class VisAnimEventListener_cl {
public:
  // Each object once; it gets VIS_MSG_EVENT through its components' message functions.
  void AddEventListener(VisTypedEngineObject_cl* object);
  void RemoveEventListener(VisTypedEngineObject_cl* object);
  int GetListenerCount() const { return static_cast<int>(mListeners.size()); }
  void Send(int eventId, void* control) const;

private:
  std::vector<VisTypedEngineObject_cl*> mListeners;
};

// Plays one sequence. Play starts it from wherever its position stands; at the end of the
// sequence it stays finished (and sends the finished event once) until played again.
class VisSkeletalAnimControl_cl : public VRefCounter {
public:
  // Null without a sequence. The skeleton is the model file the control animates.
  static VisSkeletalAnimControl_cl* Create(const char* skeleton, VisAnimSequence_cl* sequence, int flags,
                                           float speed, bool keepFinished);
  ~VisSkeletalAnimControl_cl() override;

  void Play();
  // Back to the start after the end: a finished control plays again from 0.
  bool IsFinished() const { return mFinished; }
  void SetFinished(bool finished);
  bool IsPlaying() const { return !mFinished; }
  void SetCurrentSequencePosition(float seconds);
  float GetCurrentSequencePosition() const;
  VisAnimSequence_cl* GetAnimSequence() const { return mSequence; }
  // Its sequence's length, read from the control rather than from the sequence.
  float GetSequenceLength() const;
  const char* GetSkeleton() const { return mSkeleton.c_str(); }
  float GetSpeed() const { return mSpeed; }
  int GetPlayCount() const { return mPlayCount; }
  VisAnimEventListener_cl* GetEventListener() { return &mListener; }

  // Engine frame: advances a playing control by dt x speed.
  void Advance(float dt);

private:
  friend class VisAnimationManager_cl;
  VisSkeletalAnimControl_cl(std::string skeleton, VisAnimSequence_cl* sequence, float speed);
  // The step that passes an event or the end: the listeners hear of it.
  void AdvanceAndSend(float dt);
  std::string mSkeleton;
  VisAnimSequence_cl* mSequence;
  float mSpeed;
  std::size_t mSlot;  // in the animation system's lists
  bool mFinished = true;
  // Its sequence's length, beside the flag a player reads with it (the frame's steps need neither).
  float mLength;
  // Where its quiet stretch was found: a position set back before it needs the stretch found again.
  float mQuietFrom;
  int mPlayCount = 0;
  VisAnimEventListener_cl mListener;
};

class VisAnimFinalSkeletalResult_cl : public VRefCounter {
public:
  void SetSkeletalAnimInput(VisSkeletalAnimControl_cl* control) { mInput = control; }
  VisSkeletalAnimControl_cl* GetSkeletalAnimInput() const { return mInput.get(); }

private:
  VSmartPtr<VisSkeletalAnimControl_cl> mInput;
};

class VisAnimConfig_cl : public VRefCounter {
public:
  // A configuration for the model's skeleton with its final result (out). Null (and an error) for
  // an empty model name.
  static VisAnimConfig_cl* CreateSkeletalConfig(const char* modelFile, VisAnimFinalSkeletalResult_cl** result);
  VisAnimFinalSkeletalResult_cl* GetFinalResult() const { return mResult.get(); }
  const char* GetModelFile() const { return mModel.c_str(); }

private:
  explicit VisAnimConfig_cl(std::string model) : mModel(std::move(model)) {}
  std::string mModel;
  VSmartPtr<VisAnimFinalSkeletalResult_cl> mResult;
};

// The engine's animation system: sequence collections per model and the live controls.
class VisAnimationManager_cl {
public:
  // The model's collection, made on first use with the sequences of the model file when it is a
  // readable model (Models.h), else empty; null for an empty name.
  VisAnimSequenceSetCollection_cl* GetSequenceCollection(const char* modelFile);
  // The id of an animation event name, registered on first use (ids count from 1); 0 for none.
  int GetEventId(const char* name);
  // The name of a registered id, null for any other.
  const char* GetEventName(int id) const;
  // Advances every live control (the engine calls it once a frame with the game timer's step).
  void Update(float dt);
  int GetLiveControlCount() const { return static_cast<int>(mControls.size()); }
  // Forgets every collection (scene unload, tests). Live controls keep their sequences alive.
  void Reset();
  // Counts the controls stopped from outside (marked finished; a control that reaches its end
  // tells its listeners instead): while it and those messages stand still, what played plays.
  std::uint64_t GetStopCount() const { return mStops; }

private:
  friend class VisSkeletalAnimControl_cl;
  friend class VisAnimSequence_cl;
  friend class VisAnimSequenceSetCollection_cl;

  // What a frame reads of each live control, in the order of the list: a playing control moves
  // here, without its own object, its sequence or its events being touched, until an event or
  // its end is due. A step forward from the control's position that lands at quietTo or short of
  // it passes no event and stays short of the end; NaN when no step may be taken here.
  struct Stride {
    float position;
    float speed;
    float quietTo;
  };
  // The step of a control that passes no event and stays short of its end, taken here; false,
  // with nothing changed, for any other.
  bool StepQuietly(std::size_t slot, float dt) {
    Stride& s = mStrides[slot];
    const float from = s.position;
    const float to = from + dt * s.speed;
    // A step back leaves the stretch (it was found from a position at or before this one).
    if (!(to <= s.quietTo && to >= from)) return false;
    s.position = to;
    return true;
  }
  void FindQuietStretch(VisSkeletalAnimControl_cl& control);
  // Its length or events changed: the controls that play it see it afresh.
  void SequenceChanged(const VisAnimSequence_cl* sequence);
  void CompactControls();

  std::map<std::string, std::unique_ptr<VisAnimSequenceSetCollection_cl>> mCollections;
  std::vector<std::unique_ptr<VisAnimSequenceSetCollection_cl>> mRetired;
  std::vector<VisSkeletalAnimControl_cl*> mControls;
  std::vector<Stride> mStrides;
  // Beside the list, one bit a control, set while it plays: a frame finds the next playing one a
  // word at a time and passes over the finished ones without touching them.
  std::vector<std::uint64_t> mPlaying;
  void SetPlaying(std::size_t slot, bool playing) {
    const std::uint64_t bit = std::uint64_t{1} << (slot & 63);
    std::uint64_t& word = mPlaying[slot >> 6];
    word = playing ? word | bit : word & ~bit;
  }
  bool IsPlayingSlot(std::size_t slot) const { return (mPlaying[slot >> 6] >> (slot & 63)) & 1; }
  int mUpdating = 0;       // an update is walking the list: leaving controls only empty their slot
  std::size_t mEmpty = 0;  // slots emptied during the update
  std::uint64_t mStops = 0;
  std::vector<std::string> mEventNames;
};

namespace Vision {
extern VisAnimationManager_cl Animation;
}

inline float VisSkeletalAnimControl_cl::GetSequenceLength() const { return mLength; }
