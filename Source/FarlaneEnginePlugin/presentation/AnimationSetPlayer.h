#pragma once
// Plays one animation set on several entities together (a body and its attached parts): the start
// animation first, then weighted random entries, each repeated, with their sound events.

#include "framework/Signal.h"
#include "simulation/crew/AnimationSet.h"

#include "Platform/engine/Animation.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quill::Farlane {

class AnimationManagementComponent;

// Plays the sound event of that path once; nothing for null, "" or " ". A missing event is logged.
void playSoundEvent(const char* path);

// Aligned so that what a frame reads of it lies in one cache line (see its first members).
class alignas(64) AnimationSetPlayer {
public:
  // Repetitions of a set's only entry: it plays until another set comes.
  static constexpr std::int32_t Forever = 999;

  AnimationSetPlayer();
  // The targets are not touched.
  ~AnimationSetPlayer();
  AnimationSetPlayer(const AnimationSetPlayer&) = delete;
  AnimationSetPlayer& operator=(const AnimationSetPlayer&) = delete;

  void addTarget(AnimationManagementComponent* component);
  // The component is no longer played; it keeps its current animation.
  void removeTarget(AnimationManagementComponent* component);
  // Replaces whatever was playing.
  void play(const FarlaneBase::AnimationSet& set);
  void stop();
  // Per frame while playing.
  void update(float dt);

  bool isActive() const { return mUpdateCallback.connectionCount() != 0; }
  // The count and the sound as they stand between frames.
  std::int32_t remainingRepetitions() const;
  const char* currentSoundEvent() const;
  std::int32_t filledEntries() const { return mFilled; }
  const std::vector<AnimationManagementComponent*>& targets() const { return mTargets; }

  // How the targets stand as far as the player knows without looking at them: every one plays,
  // none has an animation, or Unknown (its next update looks). Known from its last update while
  // no control was stopped from outside and no target marked a change since.
  enum class Standing : std::uint8_t { Unknown, AllPlaying, NoneAnimated };
  Standing standing() const {
    return mStandingChanges == mChanges && mStandingStops == Vision::Animation.GetStopCount() ? mStanding
                                                                                           : Standing::Unknown;
  }
  void noteTargetChange() {
    ++mChanges;
    wake();
  }
  // While every target plays and the player knows it, its update has nothing to do: it leaves the
  // frame signal until a target tells of a change, the set or the targets change, or (seen at the
  // start of the next frame) a control was stopped from outside. So does a player of an empty set
  // whose targets show nothing, with no sound: its update only counts the repetitions down, which
  // it makes up for from the frames counted while it was away.
  bool isParked() const { return mParked; }

  // What a target keeps of a player that watches it: the player clears it when it goes, so a
  // target that outlives the player tells nobody.
  struct Watch {
    AnimationSetPlayer* player;
  };
  const std::shared_ptr<Watch>& watch() const { return mWatch; }

private:
  // True while the target with the longest sequence plays; replays the others that ended.
  bool walkTargets();
  void playRandom();
  void playEntry(const char* name, const char* sound);
  void park();
  void wake();
  // Nothing but the count changes in an update: an empty set, targets without animation, no sound.
  bool onlyCountsDown() const;
  // The count after the frames missed since it parked counting down.
  void catchUp();
  // Forgets the frames missed (the count starts afresh or no longer runs).
  void dropCount();
  // The first callback of every frame while players are parked: wakes those a stop may concern.
  static void checkStops(float dt);

  // What a frame reads, in the cache line of the callback's function and context, which the
  // signal has just read to call it: how the targets stood and since when, the count of the
  // entry's repetitions and its sound.
  Standing mStanding = Standing::Unknown;
  std::int32_t mRemaining = 0;
  std::uint64_t mStandingStops = 0;
  std::uint64_t mStandingChanges = 0;
  // Raised by the targets (AnimationManagementComponent::watch) while this player lives.
  std::uint64_t mChanges = 0;
  const char* mCurrentSound = nullptr;
  // Listed among the parked players (whose stop check must not outlive them).
  bool mParked = false;
  // Parked counting down, or woken and not yet caught up (from the frame count mCountedFrom).
  bool mCounting = false;
  QuillBase::Callback<void (*)(float)> mUpdateCallback{0};
  std::shared_ptr<Watch> mWatch;
  std::uint64_t mCountedFrom = 0;
  FarlaneBase::AnimationSet mSet;
  std::int32_t mFilled = 0;
  std::vector<AnimationManagementComponent*> mTargets;
};

}  // namespace Quill::Farlane
