/*
 * Keeps a character's needs as owned Need objects in definition order, plus a second array of the
 * same pointers sorted by value, highest first. Each tick, update adds the base rates, scaled by
 * the current activity's factor, and the listed need effects. The effect list only points into
 * activities, so setCurrentActivity adds and removes an activity's effects as it becomes current,
 * and the environment's removal signal clears current and target before an activity goes. The
 * choosers walk the sorted order and score candidate activities by utility, with path lengths
 * cached per starting cell. save and load carry the needs, the approach and the served need as a
 * slot index.
 */
#include "simulation/crew/NeedSystem.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/Character.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/MovementHelper.h"
#include "simulation/crew/Need.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/ShipTaskRegistry.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdlib>

namespace Quill::FarlaneBase {

using Quill::QuillBase::BTStatus;

namespace {

// The first of the activity's own effects on the need, per game day; 0 without one.
float effectOn(const CharacterActivity& activity, std::uint32_t needId) {
  for (const NeedEffect& effect : activity.mNeedEffects)
    if (effect.mNeedId == needId) return effect.ratePerDay();
  return 0.0f;
}

// The first of the definition's pairs for the need, or null.
const NeedEffectPair* pairFor(const ActivityDefinition& definition, std::uint32_t needId) {
  for (const NeedEffectPair& pair : definition.mNeedEffects)
    if (pair.needId != NoId && static_cast<std::uint32_t>(pair.needId) == needId) return &pair;
  return nullptr;
}

// An activity qualifies when it is free and has an end, or when the character is already doing it,
// so its own taken activity is not refused.
bool freeOrCurrent(const CharacterActivity& activity, const CharacterActivity* current) {
  return (activity.mAvailable && !activity.mOpenEnded) || &activity == current;
}

}  // namespace

// The removal callback is bound here but only connected once an environment is set; reset leaves
// the system with no needs, environment or activity until setup.
NeedSystem::NeedSystem(Character* character) : mCharacter(character) {
  mActivityRemovedCallback.bind<&NeedSystem::onActivityRemoved>(this);
  // A fixed seed until setup reseeds from its own argument.
  mRandom.seed(42);
  reset();
}

NeedSystem::~NeedSystem() {
  // Disconnecting first keeps a removal signal from reaching a system being destroyed; the listed
  // effects are only pointed to and are not deleted here.
  mActivityRemovedCallback.disconnectAll();
  if (mTargetActivity) mTargetActivity->removeParticipant(this);
  mActiveEffects.clear();
  deleteNeeds();
}

// Both arrays hold the same Need objects, so each is deleted once through mNeeds while its sorted
// entry is nulled; the served need points into them too and is cleared.
void NeedSystem::deleteNeeds() {
  for (int i = 0; i < MaxNeeds; ++i) {
    Need* need = mNeeds[i];
    mNeeds[i] = nullptr;
    mSorted[i] = nullptr;
    delete need;
  }
  mServedNeed = nullptr;
}

void NeedSystem::setup(std::uint32_t seed, const TaskOwnerContext& context, const NeedEntry* entries, int entryCount,
                       const std::vector<ActivityDefinition>& definitions) {
  mRandom.seed(seed);
  mContext = context;
  // Needs receive the context with this system set in it.
  mContext.mNeedSystem = this;
  // Needs from an earlier setup are deleted first, so setup may run again on the same system.
  deleteNeeds();
  mDefinedNeedCount = 0;
  // With ten entries whose fourth has NoId, three needs are made; more than MaxNeeds entries are
  // never read. mActiveNeedCount is left as it was.
  const int count = std::min(entryCount, MaxNeeds);
  while (mDefinedNeedCount < count && entries[mDefinedNeedCount].mDefinition.mNeedId != NoId) ++mDefinedNeedCount;
  for (int i = 0; i < mDefinedNeedCount; ++i) {
    const NeedEntry& entry = entries[i];
    // An entry with its own factory builds its Need through it; otherwise Need::Create does.
    Need* need = entry.mDefinition.mFactory.empty() ? Need::Create(entry, mContext)
                                                    : entry.mDefinition.mFactory(entry, mContext);
    mNeeds[i] = need;
    mSorted[i] = need;
  }
  mPersonalActivities = definitions;
}

void NeedSystem::reset() {
  mApproachState = ActivityState::Walking;
  mActiveNeedCount = 0;
  mDefinedNeedCount = 0;
  mServedNeed = nullptr;
  setEnvironment(nullptr);
  setCurrentActivity(nullptr);
  // setEnvironment above already cleared any target when there was an environment, setting the
  // state to Nothing; Walking stays only when there was neither an environment nor a target.
  if (mTargetActivity) {
    mTargetActivity->removeParticipant(this);
    mApproachState = ActivityState::Nothing;
  }
  mTargetActivity = nullptr;
  mTargetChanged = mServedNeedCritical = mThirdFlag = false;
  mPersonalActivities.clear();
  // Needs go before the effect list and path cache are cleared; both counts are already zero.
  deleteNeeds();
  mActiveEffects.clear();
  mPathCache.clear();
}

void NeedSystem::setEnvironment(TaskEnvironment* environment) {
  // Passing the same environment does nothing, so the current activity and target survive.
  if (environment == mEnvironment) return;
  // A new environment drops the served need, the current and target activities and the approach,
  // all found in the old one; the removal callback moves to the new environment's signal.
  mActivityRemovedCallback.disconnectAll();
  mEnvironment = environment;
  mServedNeed = nullptr;
  setCurrentActivity(nullptr);
  if (mTargetActivity) mTargetActivity->removeParticipant(this);
  mTargetActivity = nullptr;
  mApproachState = ActivityState::Nothing;
  if (environment) mActivityRemovedCallback.connect(environment->mRemovalSignal);
}

void NeedSystem::update(float dt) {
  // Only the first min(active, defined) slots move; needs past the owner's active count keep their
  // values.
  const int active = std::min(mActiveNeedCount, mDefinedNeedCount);
  for (int i = 0; i < active; ++i)
    if (mNeeds[i]) mNeeds[i]->mPreviousValue = mNeeds[i]->mValue;
  for (const ActiveEffect& entry : mActiveEffects) {
    // An effect for a slot beyond the active count stays listed but does nothing until the count
    // is raised.
    if (entry.mNeedIndex >= active) continue;
    Need* need = mNeeds[entry.mNeedIndex];
    if (need) need->mValue += dt * entry.mEffect->ratePerDay() * need->mRateMultiplier;
  }
  const float a = mCurrentActivity ? mCurrentActivity->activityFactor() : 1.0f;
  for (int i = 0; i < active; ++i) {
    Need* need = mNeeds[i];
    if (!need) continue;
    const NeedDefinition& definition = need->mDefinition;
    // With activity factor 2, weighting 0.5, multiplier 1, rate 0.3 and dt 0.1: (1 × 0.5 + 1) × 1
    // × 0.1 × 0.3 = 0.045. With no current activity the factor is 1 and the need moves at its
    // plain rate.
    need->mValue += ((a - 1.0f) * definition.mActivityWeighting + 1.0f) * need->mRateMultiplier * dt * definition.mRate;
    // The clamp applies to the whole tick's sum, after effects and base rate are both added.
    need->mValue = std::clamp(need->mValue, 0.0f, 1.0f);
    need->updateLevel();
  }
  sortNeeds();
  // mServedNeedCritical latches: set once the served need reaches its critical threshold, cleared
  // only when it falls to 0, so values in between keep the last state.
  if (mServedNeed) {
    if (mServedNeed->mValue >= mServedNeed->mCriticalThreshold) mServedNeedCritical = true;
    else if (mServedNeed->mValue <= 0.0f) mServedNeedCritical = false;
  }
}

// Whether the sorted order stands whole: no empty entry, no value above the one before. Given a
// place, the same pass notes there the first need in the order with a level (the count if none).
inline bool NeedSystem::orderStands(int* pressing) const {
  const int count = mDefinedNeedCount;
  // No needs, or an empty first entry, count as not standing, which makes the caller sort.
  if (count <= 0 || !mSorted[0]) return false;
  // pressing starts at 0 if the top need has a level, else at count, and drops to the first later
  // need with one; levels None, None, Small over three needs give 2.
  if (pressing) *pressing = mSorted[0]->level() != NeedState::NoNeed ? 0 : count;
  float last = mSorted[0]->mValue;
  for (int i = 1; i < count; ++i) {
    const Need* need = mSorted[i];
    if (!need || last < need->mValue) return false;
    last = need->mValue;
    if (pressing && *pressing == count && need->level() != NeedState::NoNeed) *pressing = i;
  }
  return true;
}

void NeedSystem::sortNeeds() {
  // Insertion sort, highest first; equal values keep their order and empty entries go last.
  // Mostly the order stands from the last tick, so the entry before is kept at hand and an
  // entry already in place costs one comparison. An order that stands whole, with no empty entry,
  // is seen in one pass over the values first.
  if (orderStands(nullptr)) return;
  const Need* previous = mDefinedNeedCount > 0 ? mSorted[0] : nullptr;
  float previousValue = previous ? previous->mValue : 0.0f;
  // Values [0.2, 0.5, 0.4]: at i = 1, 0.5 moves to the front giving [0.5, 0.2, 0.4]; at i = 2, 0.4
  // passes 0.2 but not 0.5, giving [0.5, 0.4, 0.2].
  for (int i = 1; i < mDefinedNeedCount; ++i) {
    Need* need = mSorted[i];
    // An entry stays put when it is empty or the entry before is not lower; an empty entry before
    // a need lets the need move up past it.
    if (!need || (previous && !(previousValue < need->mValue))) {
      previous = need;
      if (need) previousValue = need->mValue;
      continue;
    }
    int j = i;
    // Empty entries and lower values shift one place on, so the need lands after the last entry at
    // least as high; equal values never pass each other.
    while (j > 0 && need && (!mSorted[j - 1] || mSorted[j - 1]->mValue < need->mValue)) {
      mSorted[j] = mSorted[j - 1];
      --j;
    }
    mSorted[j] = need;
    // Place i now holds whatever was shifted into it, or the need itself if it did not move, and
    // that is the entry before i + 1.
    previous = mSorted[i];
    previousValue = previous ? previous->mValue : 0.0f;
  }
}

Need* NeedSystem::findNeed(std::uint32_t needId) const {
  // Only the defined slots are searched, and the first need with the id is returned.
  for (int i = 0; i < mDefinedNeedCount; ++i)
    if (mNeeds[i] && mNeeds[i]->needId() == needId) return mNeeds[i];
  return nullptr;
}

std::int32_t NeedSystem::needIndex(const Need* need) const {
  if (!need) return -1;
  // All MaxNeeds slots are searched, giving the slot in definition order; -1 for null or a need
  // not held.
  for (int i = 0; i < MaxNeeds; ++i)
    if (mNeeds[i] == need) return i;
  return -1;
}

void NeedSystem::addCrewMemberNeedEffect(NeedEffect* effect) {
  if (!effect) return;
  std::int32_t index = -1;
  // The slot is found once and stored, so update reaches the need directly; an effect for a need
  // the character lacks is dropped, not kept for later.
  for (int i = 0; i < mDefinedNeedCount && index < 0; ++i)
    if (mNeeds[i] && mNeeds[i]->needId() == effect->mNeedId) index = i;
  if (index < 0) return;  // not important for this character
  // Adding an effect already listed does nothing, so each pointer appears at most once.
  for (const ActiveEffect& entry : mActiveEffects)
    if (entry.mEffect == effect) return;
  mActiveEffects.push_back({effect, index});
}

void NeedSystem::removeCrewMemberNeedEffect(NeedEffect* effect) {
  auto it = std::find_if(mActiveEffects.begin(), mActiveEffects.end(),
                         [effect](const ActiveEffect& entry) { return entry.mEffect == effect; });
  // An effect not listed is ignored; since add keeps each pointer once, erasing the first match
  // removes it entirely.
  if (it != mActiveEffects.end()) mActiveEffects.erase(it);
}

void NeedSystem::callDeathDelegate() {
  if (!mDeathDelegate.empty()) mDeathDelegate();
}

void NeedSystem::reportNeedLevel(std::uint32_t needId, NeedState::Enum level) {
  Player* player = mContext.mPlayer;
  // Without a player in the context nothing is emitted.
  if (!player) return;
  std::int32_t slot = -1;
  if (mCharacter && mCharacter->isCrewMember()) {
    const auto* member = static_cast<const PlayerCrewMember*>(static_cast<const CrewMember*>(mCharacter));
    // The slot is the first of the player's crew slots holding this character; it stays -1 when
    // none does.
    for (std::int32_t s = 0; s < Player::CrewSlotCount && slot < 0; ++s)
      if (player->getCrewMember(s) == member) slot = s;
  }
  player->mCrewNeedLevelSignal.emit(slot, needId, static_cast<std::uint32_t>(level));
}

void NeedSystem::setTargetActivity(CharacterActivity* activity) {
  // A new target drops this system from the old target's participants and resets the approach;
  // mTargetChanged stays set for the caller to clear.
  if (activity != mTargetActivity) {
    mTargetChanged = true;
    if (mTargetActivity) mTargetActivity->removeParticipant(this);
    mApproachState = ActivityState::Nothing;
  }
  // The current activity is dropped unless it is the new target, so targeting what the character
  // already does keeps its effects.
  if (activity != mCurrentActivity) setCurrentActivity(nullptr);
  mTargetActivity = activity;
}

void NeedSystem::setCurrentActivity(CharacterActivity* activity) {
  // The old activity's effects go before the new one's are added, so setting the same activity
  // again re-adds its effects and runs the recovery shortening below again.
  if (mCurrentActivity)
    for (NeedEffect& effect : mCurrentActivity->mNeedEffects) removeCrewMemberNeedEffect(&effect);
  CrewMember* crewMember =
      mCharacter && mCharacter->isCrewMember() ? static_cast<CrewMember*>(mCharacter) : nullptr;
  if (activity) {
    for (NeedEffect& effect : activity->mNeedEffects) addCrewMemberNeedEffect(&effect);
    if (crewMember) {
      const bool sick = crewMember->getCrewState() == CrewState::Sick;
      // Healing activities shorten a sick crew member's recovery on entry, first aid by 2 and
      // medic by 4; Hospital shortens it by 4 whatever the crew state.
      switch (activity->mActivityId) {
        case TempActivities::GetHealing_FirstAid:
          if (sick) crewMember->shortenRecovery(2.0f);
          break;
        case TempActivities::GetHealing_Medic:
          if (sick) crewMember->shortenRecovery(4.0f);
          break;
        case TempActivities::Hospital:
          crewMember->shortenRecovery(4.0f);
          break;
        default:
          break;
      }
    }
  }
  const bool changed = activity != mCurrentActivity;
  mCurrentActivity = activity;
  // The signal fires only on a real change, for crew members, and only when the context has a
  // character.
  if (changed && crewMember && mContext.mCharacter) ActivityChangedSignal.emit(crewMember);
}

void NeedSystem::startTargetActivity() {
  // Only the leader of the target, waiting at it, starts it; otherwise nothing changes.
  if (mTargetActivity && mApproachState == ActivityState::Waiting && mTargetActivity->leader() == this) {
    setCurrentActivity(mTargetActivity);
    mApproachState = ActivityState::Doing;
  }
}

void NeedSystem::onActivityRemoved(CharacterActivity* activity) {
  // The effects point into the activity, so they leave with it.
  if (activity == mCurrentActivity) setCurrentActivity(nullptr);
  if (activity == mTargetActivity) {
    // The target is dropped without setTargetActivity, so mTargetChanged is not set.
    activity->removeParticipant(this);
    mTargetActivity = nullptr;
    mApproachState = ActivityState::Nothing;
  }
}

bool NeedSystem::characterCell(std::int32_t cell[2]) const {
  const MovementHelper* walker = mCharacter ? mCharacter->walker() : nullptr;
  if (!walker || walker->mPath.mNodes.empty()) return false;
  const auto& nodes = walker->mPath.mNodes;
  // mCurrentNode is clamped to the last node, so a walker past its path's end reports the end
  // cell.
  const PathNode& node = nodes[std::min<std::size_t>(walker->mPath.mCurrentNode, nodes.size() - 1)];
  cell[0] = node.mColumn;
  cell[1] = node.mRow;
  return true;
}

bool NeedSystem::refusedByRoom(const CharacterActivity& activity) const {
  const Room* room = activity.mOwnerContext.mRoom;
  if (!room || !mCharacter) return false;
  // Crew check the room's crew-closed flag and everyone else the passenger one; an activity with
  // no room is never refused.
  const std::int32_t closing = mCharacter->isCrewMember() ? Room::ClosedToCrew : Room::ClosedToPassengers;
  return (room->mOptionFlags & closing) != 0;
}

CharacterActivity* NeedSystem::updateBestActivity(std::uint32_t needId) {
  if (!mEnvironment) return nullptr;
  // Starting at -FLT_MAX lets the first candidate's utility win.
  float best = -FLT_MAX;
  CharacterActivity* result = nullptr;
  for (const ActivityDefinition& definition : mPersonalActivities) {
    const NeedEffectPair* pair = pairFor(definition, needId);
    // Only definitions whose pair lowers the need are looked at, then only instances that are not
    // closed, are free or current, and whose own effect lowers the need.
    if (!pair || !(pair->rate < 0.0f)) continue;
    for (CharacterActivity* activity : mEnvironment->getActivities(definition.mId)) {
      if (!activity || refusedByRoom(*activity)) continue;
      if (!freeOrCurrent(*activity, mCurrentActivity)) continue;
      if (!(effectOn(*activity, needId) < 0.0f)) continue;
      // The best so far is passed in so the walk is measured only for a candidate that might beat
      // it; a tie is broken by one random bit.
      const float u = getActivityUtility(activity, needId, best);
      if (u > best) {
        best = u;
        result = activity;
      } else if (u == best && (mRandom.nextUInt() & 1u)) {
        result = activity;
      }
    }
  }
  return result;
}

float NeedSystem::getActivityUtility(const CharacterActivity* activity, std::uint32_t needId, float bestSoFar) {
  if (!activity) return 0.0f;
  const float e = effectOn(*activity, needId);
  const Need* need = findNeed(needId);
  const float r = need ? need->mDefinition.mRate : 0.0f;
  const std::int32_t index = activity->getParticipantIndex(this);
  const auto q = static_cast<float>(index >= 0 ? index : static_cast<std::int32_t>(activity->participants().size()));
  // The queue place is the participant index, or the participant count for an outsider; any wait
  // costs 0.08 plus 0.05 per place ahead.
  const float queue = (q > 0.0f ? -0.08f : 0.0f) - 0.05f * q;
  const float dirt = -0.01f * activity->mDirtRate;
  const float wear = -0.01f * activity->mWearRate;
  // Rate 0.2, effect -0.5, two ahead, dirt rate 1, wear 0: 1 + 0.07 - 0.18 - 0.01 = 0.88; ten
  // cells away it scores 0.88 - 0.005 = 0.875.
  const float base = 1.0f + 0.1f * (r - e) + queue + dirt + wear;
  float u = 0.0f;
  std::int32_t from[2];
  if (characterCell(from)) {
    const std::int32_t to[2] = {static_cast<std::int32_t>(activity->mGridPosition[0]),
                                static_cast<std::int32_t>(activity->mGridPosition[1])};
    const std::int32_t d = std::abs(to[0] - from[0]) + std::abs(to[1] - from[1]);
    u = base - 0.0005f * static_cast<float>(d);
    // The cheap grid estimate screens first; only a candidate whose estimate beats the best pays
    // for the path length, which then replaces the estimate.
    if (u > bestSoFar) u = base - 0.0005f * static_cast<float>(getPathLength(from, to));
  } else {
    // Without a cell a small fixed amount stands in for the distance, the same for every
    // candidate.
    u = base - 0.000125f;
  }
  // The bonus lets the current or target activity beat a rival up to 0.0004 better, less than one
  // cell of distance.
  if (activity == mCurrentActivity || activity == mTargetActivity) u += 0.0004f;
  return u;
}

std::int32_t NeedSystem::getPathLength(const std::int32_t from[2], const std::int32_t to[2]) {
  // The cache holds lengths from one starting cell only; a query from another start clears it, so
  // a character that moved starts afresh.
  if (!mPathCache.empty() && (mPathCache.front().mFrom[0] != from[0] || mPathCache.front().mFrom[1] != from[1]))
    mPathCache.clear();
  for (const PathLength& entry : mPathCache)
    if (entry.mTo[0] == to[0] && entry.mTo[1] == to[1]) return entry.mLength;
  // Without a ship the straight grid distance stands in for the walk.
  const std::int32_t length = mContext.mShip
                                  ? mContext.mShip->interior().getPathLength(from[0], from[1], to[0], to[1])
                                  : std::abs(to[0] - from[0]) + std::abs(to[1] - from[1]);
  mPathCache.push_back({{from[0], from[1]}, {to[0], to[1]}, length});
  return length;
}

bool NeedSystem::findNeedAndActivity(Need*& need, CharacterActivity*& activity, bool allNeeds) {
  for (int i = 0; i < mDefinedNeedCount; ++i) {
    Need* candidate = mSorted[i];
    if (!candidate) continue;
    // Needs go highest first; without allNeeds, only those at or above their critical threshold
    // count.
    if (!allNeeds && candidate->mValue < candidate->mCriticalThreshold) continue;
    CharacterActivity* best = updateBestActivity(candidate->needId());
    if (!best) continue;
    const float e = effectOn(*best, candidate->needId());
    // Value 0.4, duration 3, rate -0.5: 0.4 + 3 × -0.5 / 3 = -0.1 is below zero, so the next need
    // is tried. On false the outputs are untouched.
    if (candidate->mValue + best->mDuration * e / 3.0f >= 0.0f) {
      need = candidate;
      activity = best;
      return true;
    }
  }
  return false;
}

BTStatus::Enum NeedSystem::findCurrentNeedAndActivityForSpaceStation() {
  // The order nearly always stands from the needs' update; the pass that sees so also finds the
  // first need worth serving, so the choice need not walk the needs without a level again.
  int first = 0;
  if (!orderStands(&first)) {
    sortNeeds();
    // orderStands may have written a place before failing, so first goes back to 0 after the sort.
    first = 0;
  }
  if (mEnvironment) {
    // On the stack: the choice runs on every docked tick, and the candidates are bounded.
    std::array<CharacterActivity*, MaxStationCandidates> candidates;
    const int count = mDefinedNeedCount;
    for (int i = first; i < count; ++i) {
      Need* need = mSorted[i];
      if (!need || need->level() == NeedState::NoNeed) continue;
      // Only the activities with an effect on the need: a station has a hundred places and more.
      std::size_t found = 0;
      for (const TaskEnvironment::NeedServer& server : mEnvironment->activitiesAffecting(need->needId())) {
        // Later servers beyond MaxStationCandidates are not considered.
        if (found >= MaxStationCandidates) break;
        CharacterActivity* activity = server.activity;
        // Only activities that lower the need and have no leader are taken.
        if (activity->mNeedEffects[server.effect].ratePerDay() < 0.0f && !activity->leader())
          candidates[found++] = activity;
      }
      if (found == 0) continue;
      // The first need in order with any candidate wins, so lower needs are served only when
      // higher ones find nothing.
      CharacterActivity* chosen = candidates[mRandom.nextUInt() % found];
      setTargetActivity(chosen);
      // Target and current are set together, so the activity starts at once with no approach.
      setCurrentActivity(chosen);
      mServedNeed = need;
      break;
    }
  }
  // Success rests only on having a current activity, so a busy character succeeds even when no
  // need found a candidate.
  return mCurrentActivity ? BTStatus::Success : BTStatus::Failure;
}

BTStatus::Enum NeedSystem::chooseServedNeed() {
  sortNeeds();
  // A served need that has fallen to 0 is dropped before the search.
  if (mServedNeed && mServedNeed->mValue <= 0.0f) mServedNeed = nullptr;
  if (mEnvironment) {
    for (int i = 0; i < MaxNeeds; ++i) {
      Need* need = mSorted[i];
      // Needs are tried highest first, and only those above 0.3.
      if (!need || !(need->mValue > 0.3f)) continue;
      for (const ActivityDefinition& definition : mPersonalActivities) {
        const NeedEffectPair* pair = pairFor(definition, need->needId());
        if (!pair || !(pair->rate < 0.0f)) continue;
        for (CharacterActivity* activity : mEnvironment->getActivities(definition.mId)) {
          if (!activity || refusedByRoom(*activity)) continue;
          const bool qualifies = (activity->mAvailable && !activity->mOpenEnded) ||
                                 (activity == mCurrentActivity && effectOn(*activity, need->needId()) < 0.0f);
          // The first need with any usable activity becomes the served need; which activity is not
          // chosen here.
          if (qualifies) {
            mServedNeed = need;
            return BTStatus::Success;
          }
        }
      }
    }
  }
  // Failure clears the served need, even one kept above.
  mServedNeed = nullptr;
  return BTStatus::Failure;
}

CharacterActivity* NeedSystem::findFreeSeat() const {
  if (!mEnvironment) return nullptr;
  // The first sitting activity in the environment's order that is open and free or current; no
  // randomness or distance.
  for (CharacterActivity* activity : mEnvironment->getActivities(SittingActivity))
    if (activity && !refusedByRoom(*activity) && freeOrCurrent(*activity, mCurrentActivity)) return activity;
  return nullptr;
}

bool NeedSystem::increaseNeed(std::uint32_t needId, float amount) {
  Need* need = findNeed(needId);
  if (!need) return false;
  need->mPreviousValue = need->mValue;
  // Amount may be negative; 0.9 + 0.3 gives 1. The level is not updated here.
  need->mValue = std::clamp(need->mValue + amount, 0.0f, 1.0f);
  return true;
}

void NeedSystem::resetNeeds() {
  for (Need* need : mNeeds)
    if (need) need->mValue = need->mPreviousValue = 0.0f;
}

void NeedSystem::setCriticalThresholds(float value) {
  // One value for all needs, until restoreCriticalThresholds copies each need's own back from its
  // definition.
  for (Need* need : mNeeds)
    if (need) need->mCriticalThreshold = value;
}

void NeedSystem::restoreCriticalThresholds() {
  for (Need* need : mNeeds)
    if (need) need->mCriticalThreshold = need->mDefinition.mCriticalThreshold;
}

void NeedSystem::save(OrvantaPB::NeedSystem& message) const {
  message.clear_needs();
  for (const Need* need : mNeeds)
    if (need) need->save(*message.add_needs());
  message.set_activity_state(mApproachState);
  const std::int32_t served = needIndex(mServedNeed);
  // The served need goes as its slot index, since load builds new Need objects.
  message.set_urgent_need_index(served >= 0 ? static_cast<std::uint32_t>(served) : NoNeedIndex);
  message.set_target_changed(mTargetChanged);
  message.set_urgent_need_satisfied(mServedNeedCritical);
  message.set_activity_flag(mThirdFlag);
}

void NeedSystem::load(const OrvantaPB::NeedSystem& message, std::uint32_t saveVersion,
                      const ActivityCatalogue& catalogue) {
  // Old saves numbered the needs with one more kind at 7.
  std::vector<OrvantaPB::Need> records;
  for (const OrvantaPB::Need& record : message.needs()) {
    // In an old save the NeedForHygiene record is dropped and higher ids move down by one.
    if (saveVersion <= OldNeedIdsVersion && record.need_id() >= TempNeeds::NeedForHygiene) {
      if (record.need_id() == TempNeeds::NeedForHygiene) continue;
      OrvantaPB::Need renumbered = record;
      renumbered.set_need_id(record.need_id() - 1);
      records.push_back(renumbered);
    } else {
      records.push_back(record);
    }
    // At most MaxNeeds records are kept.
    if (records.size() == static_cast<std::size_t>(MaxNeeds)) break;
  }
  const int count = static_cast<int>(records.size());
  mServedNeed = nullptr;
  for (int i = 0; i < MaxNeeds; ++i) {
    if (i == MaxNeeds - 1 && count == MaxNeeds - 1) break;  // a save of eight needs keeps the ninth
    Need* old = mNeeds[i];
    mNeeds[i] = nullptr;
    delete old;
    if (i < count) mNeeds[i] = Need::Load(catalogue, records[static_cast<std::size_t>(i)], mContext);
  }
  // The record decides how many needs the character has now.
  mDefinedNeedCount = 0;
  while (mDefinedNeedCount < MaxNeeds && mNeeds[mDefinedNeedCount]) ++mDefinedNeedCount;
  // The sorted array starts as the slot order and is then sorted by value.
  for (int i = 0; i < MaxNeeds; ++i) mSorted[i] = mNeeds[i];
  sortNeeds();
  // A state out of range falls back to Nothing.
  mApproachState = message.activity_state() <= ActivityState::Doing
                       ? static_cast<ActivityState::Enum>(message.activity_state())
                       : ActivityState::Nothing;
  // A loaded wait tells the owner, as setApproachState would.
  if (mApproachState == ActivityState::Waiting) mWaitingDelegate();
  const std::uint32_t served = message.urgent_need_index();
  // The index is read against the new slots; NoNeedIndex, any index past MaxNeeds, or an empty
  // slot gives no served need.
  mServedNeed = served < static_cast<std::uint32_t>(MaxNeeds) ? mNeeds[served] : nullptr;
  mTargetChanged = message.target_changed();
  mServedNeedCritical = message.urgent_need_satisfied();
  mThirdFlag = message.activity_flag();
}

}  // namespace Quill::FarlaneBase
