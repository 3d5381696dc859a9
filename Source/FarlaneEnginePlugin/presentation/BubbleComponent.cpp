#include "presentation/BubbleComponent.h"

#include "presentation/PresentationRandom.h"
#include "presentation/SceneSpace.h"
#include "presentation/ShipFigureHost.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/PresentedCharacter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Quill::Farlane {

namespace {

struct Cell {
  int row;
  int column;
};

// clang-format off
// Atlas cells of the need kinds 0-9 (by need id), then rise a level, sick, on strike.
const Cell kNeedCells[10] = {
  {2, 4},  // NeedForHealth
  {2, 5},  // NeedForFood
  {2, 6},  // NeedForSleep
  {3, 2},  // NeedForToilet
  {3, 0},  // NeedForSocialInteraction
  {3, 3},  // NeedForFitness
  {2, 7},  // NeedForEntertainment
  {0, 0},  // NeedForHygiene
  {3, 1},  // NeedForSitting (never drawn)
  {0, 0},  // NeedForTreatment
};
const Cell kRiseLevelCell{3, 4};
const Cell kSickCell{2, 0};
const Cell kStrikeCell{1, 1};
// clang-format on

constexpr int NeedSlots = 9;
constexpr unsigned int TransparencyFlags = 0x185;

// The bubbles that wait out a pause, and their pauses side by side, counted down by one callback
// at the head of their frame signal (one signal at a time: a game's; other bubbles count for
// themselves). A bubble whose pause would end gets its own callback back before its place in the
// frame comes and counts that frame itself: what it draws, it draws at its own place.
struct WaitingBubbles {
  BubbleComponent::TickSignal* signal = nullptr;
  std::vector<BubbleComponent*> bubbles;
  std::vector<float> pauses;
  // The scene's removals when they were last looked at: a bubble whose quad went does nothing.
  unsigned long removals = 0;
  QuillBase::Callback<void (*)(float)> count{std::numeric_limits<std::int8_t>::max()};
};
WaitingBubbles& waitingBubbles() {
  static WaitingBubbles waiting;
  return waiting;
}

}  // namespace

BubbleComponent::BubbleComponent() {
  mBuffer = new VisMeshBuffer_cl(6, MB_PRIMTYPE_TRILIST, 0, 2, 0, false);
  mBuffer->SetBaseTexture(AtlasTexture);
  mBuffer->GetDefaultRenderState().transparency = 2;
  mBuffer->GetDefaultRenderState().flags = TransparencyFlags;
  VisMeshBufferObject_cl* quad = VisMeshBufferObject_cl::Create(mBuffer.get());
  quad->AddRef();
  quad->SetUseEulerAngles(true);
  quad->SetVisibleBitmask(0);
  mQuad.Set(quad);
  setIcon(0, 0);
  for (int k = 0; k < KindCount; ++k) mWeights.setWeight(k, 0.0f);
  mWeights.setWeight(MoodKind, MoodWeight);
  mWeights.setWeight(NoIconKind, NoIconWeight);
  mTickCallback.bind<&BubbleComponent::update>(this);
}

BubbleComponent::~BubbleComponent() {
  if (waitsOutPause()) stopWaiting();
  mTickCallback.disconnectAll();
  if (VisMeshBufferObject_cl* q = quad()) {
    q->RemoveAllMeshBuffers();
    q->Release();
  }
}

VisMeshBufferObject_cl* BubbleComponent::quad() const {
  return mQuad.Get();
}

void BubbleComponent::SetOwner(VisTypedEngineObject_cl* owner) {
  IVObjectComponent::SetOwner(owner);
  mOwnerEntity = owner && owner->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(owner)
                                                                                : nullptr;
}

bool BubbleComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return true;
  error = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
  return false;
}

float BubbleComponent::nextPause() { return 10.0f + 20.0f * gPresentationRandom.nextFloat(); }

void BubbleComponent::init(TickSignal& tick, ShipFigureHost* ship, float height) {
  if (waitsOutPause()) stopWaiting();
  mTick = &tick;
  mTickCallback.connect(tick);
  mShip = ship;
  mHeight = height;
  mPauseLeft = nextPause();
  attachToShipModel(ship ? ship->shipModelObject() : nullptr);
}

void BubbleComponent::attachToShipModel(VisObject3D_cl* model) {
  VisMeshBufferObject_cl* q = quad();
  if (!q) return;
  if (model) {
    q->AttachToParent(model);
  } else {
    q->DetachFromParent();
  }
  q->SetLocalOrientation(hkvVec3(180.0f, 0.0f, 0.0f));
}

void BubbleComponent::initForCrewMember(TickSignal& tick, FarlaneBase::PresentedCrewMember* crewMember,
                                        ShipFigureHost* ship) {
  mCrewMember = crewMember;
  mPassenger = nullptr;
  init(tick, ship, CrewHeight);
}

void BubbleComponent::initForPassenger(TickSignal& tick, FarlaneBase::PresentedCharacter* passenger,
                                       ShipFigureHost* ship) {
  mPassenger = passenger;
  mCrewMember = nullptr;
  init(tick, ship, PassengerHeight);
}

void BubbleComponent::setIcon(int row, int column) {
  VisMBSimpleVertex_t* v = mBuffer->LockVertices();
  if (!v) return;
  const float uL = column / 8.0f, uR = (column + 1) / 8.0f;
  const float vT = row / 8.0f, vB = (row + 1) / 8.0f;
  const float h = HalfSize;
  const VisMBSimpleVertex_t corners[6] = {
      {{-h, 0, h}, 0xFFFFFFFFu, {uL, vT}}, {{-h, 0, -h}, 0xFFFFFFFFu, {uL, vB}}, {{h, 0, -h}, 0xFFFFFFFFu, {uR, vB}},
      {{-h, 0, h}, 0xFFFFFFFFu, {uL, vT}}, {{h, 0, -h}, 0xFFFFFFFFu, {uR, vB}},  {{h, 0, h}, 0xFFFFFFFFu, {uR, vT}},
  };
  std::copy(std::begin(corners), std::end(corners), v);
  mBuffer->UnLockVertices();
}

float BubbleComponent::needWeight(float value) { return std::clamp((value - 0.5f) * 2.0f, 0.0f, 1.0f); }

int BubbleComponent::moodColumn(float mood) { return static_cast<int>(std::floor(needWeight(mood) * 6.0f + 0.5f)); }

int BubbleComponent::chooseIcon() {
  FarlaneBase::PresentedCharacter* character =
      mCrewMember ? static_cast<FarlaneBase::PresentedCharacter*>(mCrewMember) : mPassenger;
  if (FarlaneBase::NeedSystem* needs = character ? character->presentedNeeds() : nullptr) {
    for (int i = 0; i < std::min(NeedSlots, FarlaneBase::NeedSystem::MaxNeeds); ++i) {
      const FarlaneBase::Need* need = needs->need(i);
      if (!need) continue;
      const std::int32_t kind = need->mDefinition.mNeedId;
      if (kind < 0 || kind >= MoodKind) continue;
      mWeights.setWeight(kind, kind == SittingKind ? 0.0f : needWeight(need->mValue));
    }
  }
  if (mCrewMember) {
    const std::uint32_t state = mCrewMember->presentedCrewState();
    mWeights.setWeight(RiseLevelKind, mCrewMember->presentedCanRiseLevel() ? StateWeight : 0.0f);
    mWeights.setWeight(SickKind, state == FarlaneBase::CrewState::Sick ? StateWeight : 0.0f);
    mWeights.setWeight(StrikeKind, state == FarlaneBase::CrewState::OnStrike ? StateWeight : 0.0f);
  } else {
    mWeights.setWeight(RiseLevelKind, 0.0f);
    mWeights.setWeight(SickKind, 0.0f);
  }
  const int kind = mWeights.pick(gPresentationRandom.nextFloat());
  if (kind == MoodKind) {
    setIcon(0, moodColumn(character ? character->presentedMood() : 0.0f));
  } else if (kind == RiseLevelKind) {
    setIcon(kRiseLevelCell.row, kRiseLevelCell.column);
  } else if (kind == SickKind) {
    setIcon(kSickCell.row, kSickCell.column);
  } else if (kind == StrikeKind) {
    setIcon(kStrikeCell.row, kStrikeCell.column);
  } else if (kind >= 0 && kind < MoodKind) {
    setIcon(kNeedCells[kind].row, kNeedCells[kind].column);
  }
  return kind;
}

void BubbleComponent::update(float dt) {
  VisMeshBufferObject_cl* q = quad();
  if (!q) return;
  if (mShowLeft > 0.0f) {
    if (mOwnerEntity && mOwnerEntity->GetVisibleBitmask() != 0) {
      q->SetVisibleBitmask(mOwnerEntity->GetVisibleBitmask());
      if (VisObject3D_cl* model = mShip ? mShip->shipModelObject() : nullptr) {
        q->SetLocalPosition(worldToLocal(mOwnerEntity->GetPosition(), *model));
        q->IncPosition(hkvVec3(0.0f, 0.0f, mHeight));
      }
    } else {
      q->SetVisibleBitmask(0);
    }
    mShowLeft -= dt;
    if (mShowLeft < 0.0f) {
      q->SetVisibleBitmask(0);
      mPauseLeft = nextPause();
      waitOutPause();
    }
    return;
  }
  mPauseLeft -= dt;
  if (mPauseLeft < 0.0f) {
    mShowLeft = ShowTime;
    if (chooseIcon() == NoIconKind) {
      mShowLeft = 0.0f;
      mPauseLeft = nextPause();
    }
  }
  if (mShowLeft <= 0.0f) waitOutPause();
}

float BubbleComponent::pauseLeft() const {
  return waitsOutPause() ? waitingBubbles().pauses[mWaitSlot] : mPauseLeft;
}

void BubbleComponent::waitOutPause() {
  WaitingBubbles& waiting = waitingBubbles();
  // Bubbles whose signal went before them (their game ended) wait for nothing: a new signal may
  // even have taken its address.
  if (!waiting.bubbles.empty() && waiting.count.connectionCount() == 0) {
    for (BubbleComponent* stale : waiting.bubbles) {
      stale->mPauseLeft = waiting.pauses[stale->mWaitSlot];
      stale->mWaitSlot = NotWaiting;
    }
    waiting.bubbles.clear();
    waiting.pauses.clear();
  }
  if (waitsOutPause() || !mTick || (!waiting.bubbles.empty() && waiting.signal != mTick)) return;
  if (!mTick->park(mTickCallback)) return;
  if (waiting.bubbles.empty()) {
    waiting.signal = mTick;
    waiting.removals = VSceneChanges::Removals();
    if (!waiting.count.delegate)
      waiting.count.delegate = decltype(waiting.count.delegate)([](void*, float dt) { countPauses(dt); }, nullptr);
    // At the head of the signal: in this frame it is behind the running emission already.
    waiting.count.connect(*mTick);
  }
  mWaitSlot = waiting.bubbles.size();
  waiting.bubbles.push_back(this);
  waiting.pauses.push_back(mPauseLeft);
}

void BubbleComponent::stopWaiting() {
  WaitingBubbles& waiting = waitingBubbles();
  const std::size_t slot = mWaitSlot;
  mPauseLeft = waiting.pauses[slot];
  waiting.bubbles[slot] = waiting.bubbles.back();
  waiting.pauses[slot] = waiting.pauses.back();
  waiting.bubbles[slot]->mWaitSlot = slot;
  waiting.bubbles.pop_back();
  waiting.pauses.pop_back();
  mWaitSlot = NotWaiting;
  // Not parked any more if the signal went first.
  if (mTickCallback.isParked()) waiting.signal->resume(mTickCallback);
  if (waiting.bubbles.empty()) waiting.count.disconnectAll();
}

void BubbleComponent::countPauses(float dt) {
  WaitingBubbles& waiting = waitingBubbles();
  // After a deletion in the scene each bubble looks at its quad again, in its own update.
  const bool removed = VSceneChanges::Removals() != waiting.removals;
  waiting.removals = VSceneChanges::Removals();
  for (std::size_t i = 0; i < waiting.bubbles.size();) {
    // The same subtraction as the bubble's own; the one that ends a pause is left to the bubble.
    const float next = waiting.pauses[i] - dt;
    if (removed || next < 0.0f) {
      waiting.bubbles[i]->stopWaiting();  // the last one takes slot i
      continue;
    }
    waiting.pauses[i] = next;
    ++i;
  }
}

}  // namespace Quill::Farlane
