#include "presentation/AnimationSetPlayer.h"

#include "host/Game.h"
#include "presentation/AnimationComponents.h"
#include "presentation/PresentationRandom.h"

#include "Platform/sound/Fmod.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Quill::Farlane {

namespace {
bool silent(const char* path) { return !path || !*path || std::strcmp(path, " ") == 0; }
}  // namespace

void playSoundEvent(const char* path) {
  if (silent(path)) return;
  // Plays once; the sound plug-in disposes of it when it ends.
  if (!VFmodManager::GlobalManager().CreateEvent(Game::FMOD_PROJECT_PATH, path, 0))
    hkvLog::Error("Missing FMOD Event: %s", path);
}

namespace {
// The parked players, the engine's stop count when the first of them parked or when a frame last
// looked, and that look: connected before every other callback of the frame signal, and only while
// some player is parked or has frames to make up for. It counts the frames it sees.
struct ParkedPlayers {
  std::vector<AnimationSetPlayer*> players;
  std::uint64_t stops = 0;
  std::uint64_t frames = 0;
  std::size_t catchingUp = 0;
  QuillBase::Callback<void (*)(float)> check{std::numeric_limits<std::int8_t>::max()};
  void disconnectWhenIdle() {
    if (players.empty() && catchingUp == 0) check.disconnectAll();
  }
};
ParkedPlayers& parked() {
  static ParkedPlayers list;
  return list;
}

// The count after that many updates from `from`: each takes one, and one that reaches 0 or below
// starts again at Forever (what playRandom gives an empty set), playing the set's first entry.
struct Count {
  std::int32_t remaining;
  bool restarted;
};
Count countedDown(std::int32_t from, std::uint64_t updates) {
  const std::uint64_t firstRestart = from > 0 ? static_cast<std::uint64_t>(from) : 1;
  if (updates < firstRestart) return {from - static_cast<std::int32_t>(updates), false};
  constexpr auto forever = static_cast<std::uint64_t>(AnimationSetPlayer::Forever);
  return {AnimationSetPlayer::Forever - static_cast<std::int32_t>((updates - firstRestart) % forever), true};
}
}  // namespace

AnimationSetPlayer::AnimationSetPlayer() : mWatch(std::make_shared<Watch>(Watch{this})) {
  mUpdateCallback.bind<&AnimationSetPlayer::update>(this);
}

AnimationSetPlayer::~AnimationSetPlayer() {
  wake();
  dropCount();
  mUpdateCallback.disconnectAll();
  mWatch->player = nullptr;
}

void AnimationSetPlayer::park() {
  if (mParked || !Game::UpdateSceneBeginSignal.park(mUpdateCallback)) return;
  mParked = true;
  ParkedPlayers& list = parked();
  if (list.players.empty()) {
    if (!list.check.delegate)
      list.check.delegate = decltype(list.check.delegate)([](void*, float dt) { checkStops(dt); }, nullptr);
    list.stops = Vision::Animation.GetStopCount();
    list.check.connect(Game::UpdateSceneBeginSignal);
  }
  list.players.push_back(this);
}

void AnimationSetPlayer::wake() {
  if (!mParked) return;
  mParked = false;
  // Not parked any more if the frame signal went first.
  if (mUpdateCallback.isParked()) Game::UpdateSceneBeginSignal.resume(mUpdateCallback);
  ParkedPlayers& list = parked();
  std::erase(list.players, this);
  // Its next update makes up for the frames missed; the check counts on until then.
  if (mCounting) ++list.catchingUp;
  list.disconnectWhenIdle();
}

bool AnimationSetPlayer::onlyCountsDown() const {
  // With no named entry playRandom plays nothing, and a target without animation has nothing to stop.
  return mFilled == 0 && standing() == Standing::NoneAnimated && silent(mCurrentSound) &&
         silent(mSet.mSoundEvents[0]);
}

void AnimationSetPlayer::catchUp() {
  if (mParked) wake();
  // Called in a frame the check counted: the frames before it since the park were missed.
  const std::uint64_t counted = parked().frames - mCountedFrom;
  const Count count = countedDown(mRemaining, counted > 0 ? counted - 1 : 0);
  mRemaining = count.remaining;
  if (count.restarted) mCurrentSound = mSet.mSoundEvents[0];
  dropCount();
}

void AnimationSetPlayer::dropCount() {
  if (!mCounting) return;
  mCounting = false;
  ParkedPlayers& list = parked();
  if (!mParked) --list.catchingUp;
  list.disconnectWhenIdle();
}

// Between frames a player parked counting down has missed every frame since it parked.
std::int32_t AnimationSetPlayer::remainingRepetitions() const {
  return mCounting ? countedDown(mRemaining, parked().frames - mCountedFrom).remaining : mRemaining;
}

const char* AnimationSetPlayer::currentSoundEvent() const {
  return mCounting && countedDown(mRemaining, parked().frames - mCountedFrom).restarted ? mSet.mSoundEvents[0]
                                                                                         : mCurrentSound;
}

void AnimationSetPlayer::checkStops(float) {
  ParkedPlayers& list = parked();
  ++list.frames;
  const std::uint64_t stops = Vision::Animation.GetStopCount();
  if (stops == list.stops) return;
  list.stops = stops;
  // Those that parked since the stop know of it already.
  const std::vector<AnimationSetPlayer*> players = list.players;
  for (AnimationSetPlayer* player : players)
    if (player->mStandingStops != stops) player->wake();
}

void AnimationSetPlayer::addTarget(AnimationManagementComponent* component) {
  if (!component) return;
  if (std::find(mTargets.begin(), mTargets.end(), component) == mTargets.end()) mTargets.push_back(component);
  component->watch(*this);
  mStanding = Standing::Unknown;
  wake();
}

void AnimationSetPlayer::removeTarget(AnimationManagementComponent* component) {
  mTargets.erase(std::remove(mTargets.begin(), mTargets.end(), component), mTargets.end());
  mStanding = Standing::Unknown;
  wake();
}

void AnimationSetPlayer::play(const FarlaneBase::AnimationSet& set) {
  mStanding = Standing::Unknown;
  wake();
  dropCount();
  mSet = set;
  mFilled = 0;
  while (mFilled < FarlaneBase::AnimationSet::MaxEntries && mSet.mEntries[mFilled].name &&
         *mSet.mEntries[mFilled].name)
    ++mFilled;
  if (mSet.hasStartAnimation()) {
    playEntry(mSet.mStart.name, mSet.mStart.soundEvent);
    mRemaining = mSet.mStart.repetitions;
  } else {
    playRandom();
  }
  if (!mUpdateCallback.isLinked(Game::UpdateSceneBeginSignal)) mUpdateCallback.connect(Game::UpdateSceneBeginSignal);
}

void AnimationSetPlayer::stop() {
  mStanding = Standing::Unknown;
  // The count stops where it stands.
  const std::int32_t remaining = remainingRepetitions();
  mCurrentSound = currentSoundEvent();
  mRemaining = remaining;
  wake();
  dropCount();
  for (AnimationManagementComponent* target : mTargets) target->stopAnimation();
  Game::UpdateSceneBeginSignal.disconnect(mUpdateCallback);
}

void AnimationSetPlayer::update(float /*dt*/) {
  if (mCounting) catchUp();
  // Most frames nothing of the targets changed: every one still plays (nothing to do), or none
  // has an animation (a repetition ends every frame). Only the counts are read then.
  const Standing known = standing();
  if (known != Standing::Unknown ? known == Standing::AllPlaying : walkTargets()) {
    if (standing() == Standing::AllPlaying) park();
    return;
  }
  // Counted down to 0 or below: a set written with 0 repetitions must not stay on one entry.
  if (--mRemaining <= 0) {
    playRandom();
    mStanding = Standing::Unknown;
  } else {
    playSoundEvent(mCurrentSound);
  }
  if (standing() == Standing::AllPlaying) {
    park();
  } else if (onlyCountsDown()) {
    park();
    if (!mParked) return;
    mCounting = true;
    mCountedFrom = parked().frames;
  }
}

bool AnimationSetPlayer::walkTargets() {
  // The target with the longest sequence sets the pace; the others loop until it ends.
  float longest = -1.0f;
  bool stillPlaying = false;
  std::size_t animated = 0;
  for (AnimationManagementComponent* target : mTargets) {
    VisSkeletalAnimControl_cl* control = target->currentControl();
    const float length = control ? control->GetSequenceLength() : 0.0f;
    if (length > longest) {
      longest = length;
      stillPlaying = control && !control->IsFinished();
    }
    if (control && control->IsFinished()) control->Play();
    if (control) ++animated;
  }
  // Every control of a target plays now. Playing marks no change.
  mStanding = animated == 0                ? Standing::NoneAnimated
              : animated == mTargets.size() ? Standing::AllPlaying
                                            : Standing::Unknown;
  mStandingStops = Vision::Animation.GetStopCount();
  mStandingChanges = mChanges;
  return stillPlaying;
}

void AnimationSetPlayer::playRandom() {
  if (mFilled < 2) {
    playEntry(mSet.mEntries[0].name, mSet.mSoundEvents[0]);
    mRemaining = Forever;
    return;
  }
  int index = mSet.pick(static_cast<float>(gPresentationRandom.nextFloat()));
  // No entry with a weight: the first one rather than nothing.
  if (index < 0 || index >= mFilled) index = 0;
  playEntry(mSet.mEntries[index].name, mSet.mSoundEvents[index]);
  mRemaining = mSet.mEntries[index].repetitions;
}

void AnimationSetPlayer::playEntry(const char* name, const char* sound) {
  for (AnimationManagementComponent* target : mTargets) target->playAnimation(name);
  playSoundEvent(sound);
  mCurrentSound = sound;
}

}  // namespace Quill::Farlane
