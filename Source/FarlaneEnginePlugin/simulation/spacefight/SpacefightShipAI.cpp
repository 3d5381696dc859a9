/*
 * Plays the enemy ship's crew and temper during a fight. The constructor fixes the temperament row
 * and the offer base, and collectTasks fills fixed task arrays from the own ship's fight stations.
 * Each frame, update moves the mood toward its target, derives diplomacy offers, fires weapons,
 * steers hacking, raises shields or dashes, hails and may turn to flight. Each ten-minute tick
 * works the tasks and samples both ships' hull and weakest system, whose trends set the target
 * mood. stop and the destructor both disconnect the callbacks, but only stop also disconnects the
 * tasks.
 */
#include "simulation/spacefight/SpacefightShipAI.h"

#include "framework/MathHelpers.h"
#include "simulation/ships/Room.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ContactInfo.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

using Quill::QuillBase::linearStep;

namespace {
// Columns: sampleWindow (s), offset, systemWeight, referencetime (s), moodRate (1/s), moodOffset,
// offerBase factor, offerRatio, tributeFactor, fleeThreshold.
// clang-format off
constexpr AITemperament Temperaments[] = {
  {40.0f, -0.25f, 0.1f,  50.0f, 0.5f,  0.2f,  1.4f, 0.75f, 0.5f,  -0.75f},  // ConservativeChicken
  {20.0f, -0.15f, 0.2f,  50.0f, 0.75f, -0.1f, 1.8f, 0.9f,  0.4f,  -0.6f},   // NervousRichMan
  {20.0f,  0.0f,  0.05f, 30.0f, 0.2f,  0.3f,  0.9f, 0.5f,  1.25f, -0.8f},   // OldWarDog
  {15.0f,  0.25f, 0.01f, 20.0f, 0.6f,  0.2f,  1.8f, 1.0f,  1.5f,  -1.5f},   // SuicidalDareDevil
  {40.0f, -0.25f, 0.1f,  50.0f, 0.6f,  0.0f,  1.4f, 0.75f, 0.5f,  -0.5f},   // any other value
};
// clang-format on

constexpr float SystemThreshold = 0.75f;
// A lower system takes over the defence only when it sits more than this below the one being
// defended.
constexpr float SystemGap = 0.25f;
// All three own systems must exceed this before hacking turns back to attack.
constexpr float SystemRecovered = 0.95f;

// valid needs two samples at distinct times; rate is per second; timeToZero stays Never unless the
// value falls.
struct Trend {
  bool valid = false;
  float rate = 0.0f;
  float timeToZero = SpacefightShipAI::Never;
  float newest = 0.0f;
};

// Samples of one instant say nothing about a rate: they count as too few.
Trend trendOf(const std::deque<FightSample>& samples) {
  // Only the first and last samples count: (10 s, 100) and (30 s, 60) give rate −2 and timeToZero
  // 30.
  Trend trend;
  if (samples.size() < 2) return trend;
  const FightSample& first = samples.front();
  const FightSample& last = samples.back();
  if (last.mTime == first.mTime) return trend;
  trend.valid = true;
  trend.newest = last.mValue;
  trend.rate = (last.mValue - first.mValue) / (last.mTime - first.mTime);
  if (trend.rate < 0.0f) trend.timeToZero = last.mValue / -trend.rate;
  return trend;
}

// Samples are pushed in time order, so popping from the front while older than oldest leaves just
// the window.
void trim(std::deque<FightSample>& samples, float oldest) {
  while (!samples.empty() && samples.front().mTime < oldest) samples.pop_front();
}

// The weakest of the three systems stands for the whole ship.
float lowestSystem(const FightShip& ship) {
  return std::min({ship.systemValue(0), ship.systemValue(2), ship.systemValue(1)});
}
}  // namespace

const AITemperament& AITemperament::of(std::int32_t type) {
  // Rows 0 to 3 are indexed by EnemyAIType values up to SuicidalDareDevil, so the row order must
  // follow those values; negatives and larger values get the fifth row.
  if (type < 0 || type > EnemyAIType::SuicidalDareDevil) return Temperaments[4];
  return Temperaments[type];
}

SpacefightShipAI::SpacefightShipAI(ArenaShip& own, ArenaShip& target, SpacefightArena& arena,
                                   FightDiplomacy* diplomacy, FightShip& playerShip, std::int32_t temperament)
    : mOwnShip(own),
      mTargetShip(target),
      mArena(arena),
      mDiplomacy(diplomacy),
      mPlayerShip(playerShip),
      mTemperament(AITemperament::of(temperament)) {
  mUpdateCallback.bind<&SpacefightShipAI::update>(this);
  mTickCallback.bind<&SpacefightShipAI::onTenMinutes>(this);
  mOwnShip.mTarget = &mTargetShip;
  mOwnShip.switchManouver(ManouverType::CircleManouver);
  // With no diplomacy and factor 1.4 the base is (0 + 1000) × 1.4 = 1400, which is also the first
  // offer cap.
  mOfferBase = ((mDiplomacy ? mDiplomacy->lootValue() : 0.0f) + 1000.0f) * mTemperament.mOfferBase;
  if (mDiplomacy) mDiplomacy->setOfferCap(mOfferBase);
  mThreats.reserve(64);
}

// The tasks may have gone before the AI (with the ship they belong to): they are forgotten, not
// called. A fight's end released them already.
SpacefightShipAI::~SpacefightShipAI() {
  mUpdateCallback.disconnectAll();
  mTickCallback.disconnectAll();
  forgetTasks();
}

// Unlike the destructor, stop disconnects each task's signals before forgetting it.
void SpacefightShipAI::stop() {
  mUpdateCallback.disconnectAll();
  mTickCallback.disconnectAll();
  releaseTasks();
}

void SpacefightShipAI::collectTasks() {
  forgetTasks();
  // all counts every kept task against AllCapacity; each of the three lists has its own
  // ListCapacity counter.
  std::size_t weapons = 0, hacking = 0, shields = 0, all = 0;
  std::vector<FightTask*> tasks;
  for (std::int32_t kind : {FightTask::Kind::Pilot, FightTask::Kind::Cannon, FightTask::Kind::GunTurret,
                            FightTask::Kind::TorpedoTurret, FightTask::Kind::Hacking, FightTask::Kind::Shield}) {
    tasks.clear();
    mOwnShip.mShip.collectFightTasks(kind, tasks);
    for (FightTask* task : tasks) {
      // Beyond the fixed lists a ship's extra stations stay unmanned.
      if (all == AllCapacity) break;
      switch (kind) {
      // Only the last pilot found is kept; pilots count only toward AllCapacity.
      case FightTask::Kind::Pilot: mPilotTask = task; break;
      case FightTask::Kind::Hacking:
        // A task whose list is full is skipped entirely and never enters mAllTasks.
        if (hacking == ListCapacity) continue;
        mHackingTasks[hacking++] = task;
        break;
      case FightTask::Kind::Shield:
        if (shields == ListCapacity) continue;
        mShieldTasks[shields++] = task;
        break;
      default:
        if (weapons == ListCapacity) continue;
        mWeaponTasks[weapons++] = task;
        break;
      }
      mAllTasks[all++] = task;
    }
  }
  for (FightTask* task : mAllTasks)
    if (task) task->connectSignals();
}

void SpacefightShipAI::releaseTasks() {
  for (FightTask* task : mAllTasks)
    if (task) task->disconnectSignals();
  forgetTasks();
}

void SpacefightShipAI::forgetTasks() {
  mAllTasks.fill(nullptr);
  mWeaponTasks.fill(nullptr);
  mHackingTasks.fill(nullptr);
  mShieldTasks.fill(nullptr);
  mPilotTask = nullptr;
}

void SpacefightShipAI::dropTasksOf(const Room* room) {
  // The interior has already disconnected the room's tasks. The lists that are read up to their
  // first empty slot close up behind a dropped task.
  const auto drop = [room](auto& tasks) {
    auto kept =
        std::remove_if(tasks.begin(), tasks.end(), [room](FightTask* task) { return task && task->taskRoom() == room; });
    // remove_if leaves the tail unspecified, so it is cleared to null and each list stays readable
    // up to its first gap.
    std::fill(kept, tasks.end(), nullptr);
  };
  drop(mWeaponTasks);
  drop(mHackingTasks);
  drop(mShieldTasks);
  if (mPilotTask && mPilotTask->taskRoom() == room) mPilotTask = nullptr;
  // The shift numbers follow the slots here: a dropped task leaves its slot empty.
  for (FightTask*& task : mAllTasks)
    if (task && task->taskRoom() == room) task = nullptr;
}

void SpacefightShipAI::update(float dt) {
  if (mPaused) return;
  mFightTime += dt;
  updateDiplomacy(dt);
  fireWeapons();
  updateHacking(dt);
  defend(dt);
  hail();
  // Flight is checked only in Normal mode, so the switch to FleeManouver happens once.
  if (mMode == Mode::Normal) flee();
}

void SpacefightShipAI::onTenMinutes(double) {
  // The double argument is ignored: tasks work the fixed TenMinutes span before the sample is
  // taken.
  workTasks(TenMinutes);
  sampleFightState();
}

void SpacefightShipAI::updateDiplomacy(float dt) {
  // The mood closes a fraction moodRate × dt of its gap each frame: from 0 toward −1 at rate 0.5
  // and dt 0.1 it reaches −0.05.
  mCurrentMood += (mTargetMood - mCurrentMood) * mTemperament.mMoodRate * dt;
  const float n = linearStep(std::fabs(mCurrentMood), 0.2f, 0.1f);
  const float v = std::clamp(n * mTemperament.mMoodOffset + mCurrentMood + 0.05f, -1.0f, 1.0f);
  const float balance = -v;
  // A positive balance gives a positive minimum offer that also caps diplomacy's offers: 0.5 ×
  // 1400 = 700, shown as 0.75 × 700 = 525. Zero or below gives a non-positive tribute: 0.5 × 1400
  // × −0.5 = −350, shown as −350 / 0.75 ≈ −467.
  if (balance > 0.0f) {
    mMinOffer = balance * mOfferBase;
    mDisplayOffer = mTemperament.mOfferRatio * mMinOffer;
    if (mDiplomacy) mDiplomacy->setOfferCap(mMinOffer);
  } else {
    mMinOffer = mTemperament.mTributeFactor * mOfferBase * balance;
    mDisplayOffer = mMinOffer / mTemperament.mOfferRatio;
  }
  if (mDiplomacy) {
    mDiplomacy->setBalance(balance);
    mDiplomacy->setOffers(mMinOffer, mDisplayOffer);
  }
}

void SpacefightShipAI::fireWeapons() {
  const b2Body* own = mOwnShip.mBody;
  const b2Body* target = mTargetShip.mBody;
  // The list is read up to its first empty slot; tasks whose firing state is not 0 are passed
  // over.
  for (FightTask* task : mWeaponTasks) {
    if (!task) break;
    if (task->firingState() != 0) continue;
    bool fire = false;
    if (task->taskType() == FightTask::Kind::TorpedoTurret) {
      b2Vec2 dir = target->GetPosition() - own->GetPosition();
      const float dist = dir.Length();
      dir.Normalize();
      b2Vec2 heading = own->GetLinearVelocity();
      heading.Normalize();
      const float c = b2Dot(dir, heading);
      // Torpedoes go when the target lies within 60° of the direction of flight, nearer than 200
      // and more than 80 ahead along it. At 150 and c = 0.8 the product is 120 and it fires; at 90
      // it is 72 and it holds. A ship at rest keeps a zero heading after Normalize, so c is 0 and
      // it holds.
      fire = c > 0.5f && dist < 200.0f && c * dist > 80.0f;
    } else if (const Room* room = task->taskRoom()) {
      // Other weapons fire when their room's aim value exceeds 0.7; a task without a room never
      // fires.
      fire = room->mAimValue > 0.7f;
    }
    if (fire) task->executeCommand(0);
  }
}

std::int32_t SpacefightShipAI::workingTargetOnPlayer() const {
  // The first of the player's systems 0 and 1 in state 1, otherwise system 2.
  if (mPlayerShip.systemState(0) == 1) return 0;
  if (mPlayerShip.systemState(1) == 1) return 1;
  return 2;
}

void SpacefightShipAI::updateHacking(float dt) {
  mHackingTimer -= dt;
  if (!(mHackingTimer < 0.0f)) return;
  // Hacking decisions run once per second of frame time.
  mHackingTimer = 1.0f;
  const FightShip& ship = mOwnShip.mShip;
  const std::array<float, 3> values{ship.systemValue(0), ship.systemValue(1), ship.systemValue(2)};
  if (mHackingMode == HackingMode::Attack) {
    bool switched = false;
    for (std::int32_t system = 0; system < 3 && !switched; ++system) {
      // An own system below 0.75 that fell since the last check turns hacking to defend it, and
      // the defend block below runs in the same call.
      if (values[system] < SystemThreshold && values[system] < mLastSystemValues[system]) {
        mHackingMode = HackingMode::Defend;
        mHackingTarget = system;
        switched = true;
      }
    }
    if (!switched) {
      const std::int32_t state = mPlayerShip.systemState(mHackingTarget);
      // A target whose player system state is 0 or 2 is given up in favour of
      // workingTargetOnPlayer.
      if (state == 0 || state == 2) mHackingTarget = workingTargetOnPlayer();
    }
  }
  if (mHackingMode == HackingMode::Defend) {
    const float defended = values[mHackingTarget];
    for (std::int32_t system = 0; system < 3; ++system) {
      // Example: defending 0.7 while another system sits at 0.4, the gap of 0.3 exceeds 0.25 and
      // the defence moves there.
      if (values[system] < SystemThreshold && defended - values[system] > SystemGap) {
        mHackingTarget = system;
        break;
      }
    }
    if (values[0] > SystemRecovered && values[1] > SystemRecovered && values[2] > SystemRecovered) {
      mHackingMode = HackingMode::Attack;
      mHackingTarget = workingTargetOnPlayer();
    }
  }
  // Only tasks whose target or mode differ are told again.
  for (FightTask* task : mHackingTasks)
    if (task && (task->hackTarget() != mHackingTarget || task->hackMode() != mHackingMode))
      task->setHacking(mHackingTarget, mHackingMode);
  // Kept for the next check's test of whether a system is falling.
  mLastSystemValues = values;
}

void SpacefightShipAI::defend(float dt) {
  mDashCooldown -= dt;
  // A dash needs a pilot whose state is not 2 and an elapsed 3 s cooldown.
  const bool dashPossible = mPilotTask && mPilotTask->taskState() != 2 && mDashCooldown <= 0.0f;
  FightTask* candidate = nullptr;
  for (FightTask* task : mShieldTasks) {
    if (!task) break;
    // A shield already in state 1 ends the defence for this frame, dash included; otherwise the
    // last shield in state 0 is the candidate.
    if (task->shieldState() == 1) return;
    if (task->shieldState() == 0) candidate = task;
  }
  // Hit prediction runs only when a shield or a dash could answer it.
  if (!candidate && !dashPossible) return;
  mOwnShip.predictHits(nullptr, mArena.mProjectileGroups, mThreats);
  float soonest = Never;
  for (const FightThreat& threat : mThreats) soonest = std::min(soonest, threat.mTime);
  // A shield answers a hit due within 0.8 s, and a dash one within 2 s: a hit in 1.2 s dashes even
  // with a shield ready.
  if (candidate && soonest < 0.8f) {
    candidate->executeCommand(0);
  } else if (dashPossible && soonest < 2.0f) {
    mOwnShip.dash(mArena.mProjectileGroups);
    mDashCooldown = 3.0f;
  }
}

void SpacefightShipAI::hail() {
  if (!mDiplomacy) return;
  const float balance = mDiplomacy->balance();
  // The balance is announced only after it drifts more than 0.4 from the last announced one.
  if (std::fabs(mDiplomacy->announcedBalance() - balance) > 0.4f && mDiplomacy->contact().isDiplomacyPossible())
    mDiplomacy->announceBalance(balance);
}

void SpacefightShipAI::flee() {
  const bool blocked = mDiplomacy && mDiplomacy->contact().isFleeBlocked();
  // A mood below the flee threshold, or no ammunition at the last sample, sends the ship off
  // unless the contact blocks flight.
  if ((mCurrentMood < mTemperament.mFleeThreshold || !mCanFight) && !blocked) {
    mOwnShip.mTarget = &mTargetShip;
    mOwnShip.switchManouver(ManouverType::FleeManouver);
    mMode = Mode::Fleeing;
  }
}

void SpacefightShipAI::workTasks(float days) {
  std::int32_t shift = 0;
  for (FightTask* task : mAllTasks) {
    // shift is the 1-based slot number, so each slot keeps its shift after dropTasksOf empties
    // another.
    ++shift;
    if (!task) continue;
    if (task->taskState() == 0) task->crewMemberStartedWork(WorkEfficiency, shift);
    // Not an else: a task that starts work and reaches state 1 is worked in the same call.
    if (task->taskState() == 1) task->doWork(WorkEfficiency, days);
  }
}

void SpacefightShipAI::sampleFightState() {
  mOwnHullSamples.push_back({mFightTime, mOwnShip.mShip.hull()});
  mTargetHullSamples.push_back({mFightTime, mPlayerShip.hull()});
  mOwnSystemSamples.push_back({mFightTime, lowestSystem(mOwnShip.mShip)});
  mTargetSystemSamples.push_back({mFightTime, lowestSystem(mPlayerShip)});
  // Trimming starts once fight time exceeds the window, so only the last sampleWindow seconds
  // remain.
  if (mFightTime > mTemperament.mSampleWindow) {
    const float oldest = mFightTime - mTemperament.mSampleWindow;
    trim(mOwnHullSamples, oldest);
    trim(mTargetHullSamples, oldest);
    trim(mOwnSystemSamples, oldest);
    trim(mTargetSystemSamples, oldest);
  }
  mTargetMood = calculateCurrentFightState();
}

float SpacefightShipAI::calculateCurrentFightState() {
  float hullState = 0.0f, hullTime = Never;
  const Trend own = trendOf(mOwnHullSamples);
  const Trend enemy = trendOf(mTargetHullSamples);
  if (own.valid && enemy.valid) {
    // With own 20 s and enemy 40 s to zero, hullState is 1 − 40/20 = −1 over 20 s; with own 30 and
    // enemy 10 it is 30/10 − 1 = 2 over 10 s. Equal times leave 0 and Never.
    if (enemy.timeToZero > own.timeToZero) {
      hullState = 1.0f - enemy.timeToZero / own.timeToZero;
      hullTime = own.timeToZero;
    } else if (enemy.timeToZero < own.timeToZero) {
      hullState = own.timeToZero / enemy.timeToZero - 1.0f;
      hullTime = enemy.timeToZero;
    }
  }
  float systemState = 0.0f, systemTime = Never;
  const Trend ownSystems = trendOf(mOwnSystemSamples);
  const Trend enemySystems = trendOf(mTargetSystemSamples);
  if (ownSystems.valid && enemySystems.valid) {
    // The system state is negative when the own systems fail first and positive when the enemy's
    // do.
    if (enemySystems.timeToZero > ownSystems.timeToZero) {
      systemState = -(enemySystems.newest - enemySystems.rate * ownSystems.timeToZero);
      systemTime = ownSystems.timeToZero;
    } else if (enemySystems.timeToZero < ownSystems.timeToZero) {
      systemState = ownSystems.newest - ownSystems.rate * enemySystems.timeToZero;
      systemTime = enemySystems.timeToZero;
    }
  }
  const float reference = mTemperament.mReferenceTime;
  const float s1 = linearStep(systemTime, 0.25f * reference, 0.0f);
  const float systemTerm = (1.0f - s1) * systemState * mTemperament.mSystemWeight;
  const float s2 = linearStep(hullTime, reference, 0.25f * reference);
  // The temperament offset comes off the hull state before weighting, and the sum is clamped to
  // −1..1.
  const float result = std::clamp((1.0f - s2) * (hullState - mTemperament.mOffset) + systemTerm, -1.0f, 1.0f);
  // mCanFight is refreshed only here, once per sample, and flee reads it.
  mCanFight = mOwnShip.mShip.ammunitionLeft() > 0;
  return result;
}

}  // namespace Quill::FarlaneBase
