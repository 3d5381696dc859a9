/*
 * Presents one figure: it plays body animations on the ship figure and mood animations on its
 * portrait, and it turns and places the body from the walker's movement signals. It also enters
 * and leaves the activity the need system heads for, tints cloned character shader passes for the
 * highlight, and starts sounds on animation events. Set-up runs attachToCrewMember, which ends in
 * attachToCharacter and connects the callbacks; detach and the destructor disconnect them. update
 * runs from the tick signal and parks its callback when idle; wakeTick follows every change that
 * gives it work again.
 */
#include "presentation/CharacterComponent.h"

#include "host/Game.h"
#include "presentation/AnimationComponents.h"
#include "presentation/AppearanceCatalogue.h"
#include "presentation/CharacterEntityConstructionKit.h"
#include "host/SceneTree.h"
#include "presentation/ShipFigureHost.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/MovementHelper.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/ships/ShipInterior.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace Quill::Farlane {

namespace {

using FarlaneBase::AnimationSet;
using FarlaneBase::CharacterActivity;

constexpr float RadToDeg = 57.29578f;
// Sound event paths are cut to 63 characters, leaving room for the terminator.
constexpr std::size_t SoundPathCapacity = 64;

// The result is in [-180, 180]. From 350 to 10: fmod(-340) = -340, plus 360 gives +20. From 10 to
// 350: 340 becomes -20.
float shortestTurn(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

// Each child keyed "prop..." below the object, at any depth.
template <class F> void forEachProp(VisObject3D_cl* object, F&& f) {
  // The search recurses into every child, so props nested below other objects (props included) are
  // found too.
  for (int i = 0; i < object->GetNumChildren(); ++i) {
    VisObject3D_cl* child = object->GetChild(i);
    if (std::strncmp(child->GetObjectKey(), "prop", 4) == 0) f(child);
    forEachProp(child, f);
  }
}

// Null and duplicates are skipped, so leaveActivity removes each target from the body player once.
void addOnce(std::vector<AnimationManagementComponent*>& list, AnimationManagementComponent* c) {
  if (c && std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}

// A set with one animation of weight 1.
AnimationSet single(const char* name) {
  AnimationSet set;
  set.addAnimation(name, 1.0f, 1);
  set.mEntryCount = 1;
  return set;
}

}  // namespace

CharacterComponent::CharacterComponent() {
  mHighlight.setDuration(HighlightDuration);
  mSounds.reserve(16);
  buildSets();
  mTickCallback.bind<&CharacterComponent::update>(this);
  mStepCallback.bind<&CharacterComponent::onMovementStep>(this);
  mFinishedCallback.bind<&CharacterComponent::onMovementFinished>(this);
  mEnvironmentCallback.bind<&CharacterComponent::onTaskEnvironmentChanged>(this);
  mNeedLevelCallback.bind<&CharacterComponent::onNeedLevel>(this);
  mCrewStateCallback.bind<&CharacterComponent::onCrewState>(this);
  mActivityCallback.bind<&CharacterComponent::onActivityChanged>(this);
}

CharacterComponent::~CharacterComponent() {
  // Emitted first, while every member is still intact, so listeners can drop their pointers.
  mDestroyedSignal.emit(this);
  // Only sounds the game still contains are removed; the scene may already have removed them along
  // with the body.
  for (SoundEntry& s : mSounds)
    if (Vision::Game.Contains(s.sound)) s.sound->Remove();
  mSounds.clear();
  registerShaderCallbacks(false);
  mTickCallback.disconnectAll();
  mStepCallback.disconnectAll();
  mFinishedCallback.disconnectAll();
  mEnvironmentCallback.disconnectAll();
  mNeedLevelCallback.disconnectAll();
  mCrewStateCallback.disconnectAll();
  mActivityCallback.disconnectAll();
}

void CharacterComponent::buildSets() {
  // The index is the walk style, clamped to 0..3 in setMovementState; styles 0 and 1 both walk.
  mWalkSets[0] = single("walk");
  mWalkSets[1] = single("walk");
  mWalkSets[2] = single("run");
  mWalkSets[3] = single("carry_ammo");
  mLiftSet = single("lift");
  mLiftSet.mStart.name = "lift_start";
  mQueueSet = single("queueing_idle");

  struct MoodEntry {
    const char* name;
    float weight;
  };
  // clang-format off
  // mood set: its entries (name, weight)
  const std::vector<MoodEntry> moods[7] = {
    /* 0 neutral */ {{"neutral_blink", 1}, {"neutral_lookAroundA", 1}, {"neutral_lookAroundB", 1}, {"neutral_happyB", 1},
                     {"neutral_upset", 1}, {"neutral_idle1", 2}, {"neutral_idle2", 2}, {"neutral_idle3", 2}},
    /* 1 tired */   {{"tired_base", 1}, {"tired_blink", 1}, {"tired_fallasleep", 1}, {"tired_jawning", 1}, {"tired_fallOver", 0.1f}},
    /* 2 sleep */   {{"sleep_deepsleep", 1}},
    /* 3 upset */   {{"upset_blink", 1}, {"upset_lookaround", 1}, {"upset_hitCam", 0.25f}, {"upset_rollEys", 1},
                     {"upset_Idle1", 1}, {"upset_Idle2", 1}, {"upset_Idle3", 1}},
    /* 4 happy */   {{"neutral_blink", 1}, {"neutral_happyB", 1}},
    /* 5 sick */    {{"sick_base", 1}, {"sick_blink", 1}, {"sick_actionB", 1}},
    /* 6 dead */    {{"sick_base", 1}},
  };
  // clang-format on
  for (int m = 0; m < 7; ++m) {
    // The array index is the mood passed to playMood (Mood::Sleep picks entry 2).
    AnimationSet& set = mMoodSets[m];
    for (const MoodEntry& e : moods[m]) set.addAnimation(e.name, e.weight, 1);
    set.mEntryCount = static_cast<std::int32_t>(moods[m].size());
  }
  mMoodSets[Mood::Sleep].mStart.name = "sleep_toDeepsleep";
}

bool CharacterComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return true;
  error = "Component can only be added to instances of VisBaseEntity_cl or derived classes.";
  return false;
}

// ---- set-up ----

void CharacterComponent::attachToCrewMember(std::int32_t crewSlot, FarlaneBase::PresentedCrewMember* crewMember,
                                            VisBaseEntity_cl* shipBody, VisBaseEntity_cl* shipHead,
                                            VisBaseEntity_cl* portraitBody, VisBaseEntity_cl* portraitHead,
                                            std::int32_t category, const FigureSignals& signals) {
  mCrewSlot = crewSlot;
  mCrewMember = crewMember;
  mShipBody = shipBody;
  mShipHead = shipHead;
  mPortraitBody = portraitBody;
  mPortraitHead = portraitHead;
  mCategory = category;
  // The isLinked checks keep a repeated attachment from connecting a callback twice. The activity
  // and crew-state signals are shared by all crew, so their handlers filter by member.
  if (signals.needLevel && !mNeedLevelCallback.isLinked(*signals.needLevel)) mNeedLevelCallback.connect(*signals.needLevel);
  if (!mActivityCallback.isLinked(FarlaneBase::NeedSystem::ActivityChangedSignal))
    mActivityCallback.connect(FarlaneBase::NeedSystem::ActivityChangedSignal);
  if (!mCrewStateCallback.isLinked(FarlaneBase::CrewMember::CrewStateChangedSignal))
    mCrewStateCallback.connect(FarlaneBase::CrewMember::CrewStateChangedSignal);
  // The body player drives the ship body and head together, and the portrait player drives both
  // portrait parts.
  mBodyPlayer.addTarget(AnimationManagementComponent::GetOrCreate(shipBody));
  mBodyPlayer.addTarget(AnimationManagementComponent::GetOrCreate(shipHead));
  mPortraitPlayer.addTarget(AnimationManagementComponent::GetOrCreate(portraitBody));
  mPortraitPlayer.addTarget(AnimationManagementComponent::GetOrCreate(portraitHead));
  // Props stay hidden until an activity shows them through mShownProps.
  if (shipBody) forEachProp(shipBody, [](VisObject3D_cl* p) { setVisibleBitmaskRecursive(p, 0); });
  // This runs before attachToCharacter sets mNeeds, so on a first attach it sees only the crew
  // state; enterActivity calls it again.
  updateMoodAnimation();
  attachToCharacter(crewMember ? crewMember->presentedNeeds() : nullptr,
                    crewMember ? crewMember->presentedWalker() : nullptr, signals);
}

void CharacterComponent::attachToCharacter(FarlaneBase::NeedSystem* needs, FarlaneBase::MovementHelper* walker,
                                           const FigureSignals& signals) {
  replaceCharacterShaders(mShipBody);
  mNeeds = needs;
  mWalker = walker;
  mShip = signals.ship;
  wakeTick();
  mTick = signals.tick;
  if (signals.tick) mTickCallback.connect(*signals.tick);
  if (walker) {
    mStepCallback.connect(walker->mMovedSignal);
    mFinishedCallback.connect(walker->mArrivedSignal);
  }
  if (mShip) mShip->registerCharacter(this);
  if (signals.taskEnvironment) mEnvironmentCallback.connect(*signals.taskEnvironment);
  // A figure whose needs already head for an activity starts inside it. Otherwise it takes the
  // walker's current position and idles in the queue pose.
  if (CharacterActivity* target = headingFor()) {
    enterActivity(target);
  } else {
    if (walker) onMovementStep(walker->mPath);
    mBodyPlayer.play(mQueueSet);
    mMovementState = MovementState::Standing;
  }
  // registerShaderCallbacks ignores a repeated on, so the engine holds this component once.
  registerShaderCallbacks(true);
}

void CharacterComponent::detach() {
  mTickCallback.disconnectAll();
  mTick = nullptr;
  mStepCallback.disconnectAll();
  mFinishedCallback.disconnectAll();
  mNeedLevelCallback.disconnectAll();
  mCrewStateCallback.disconnectAll();
  mActivityCallback.disconnectAll();
  mFollowObject.Set(nullptr);
  mShownProps.clear();
  mActivityProps.clear();
  // The body is kept in a local before the members are cleared, because removing it destroys this
  // component.
  VisBaseEntity_cl* body = mShipBody;
  mShipBody = nullptr;
  mShipHead = nullptr;
  // Last: the component sits on the body and goes with it.
  if (body && Vision::Game.Contains(body)) body->Remove();
}

void CharacterComponent::registerShaderCallbacks(bool on) {
  if (on == mShaderCallbacks) return;
  mShaderCallbacks = on;
  if (on) {
    Vision::Callbacks.OnInvalidateShaders.RegisterCallback(this);
    Vision::Callbacks.OnRebuildShaders.RegisterCallback(this);
  } else {
    Vision::Callbacks.OnInvalidateShaders.DeregisterCallback(this);
    Vision::Callbacks.OnRebuildShaders.DeregisterCallback(this);
  }
}

// ---- shown ----

void CharacterComponent::setVisibleMask(unsigned int mask) {
  // The recursive set also shows the props, so they are hidden again; the current activity's props
  // get the mask through mShownProps.
  if (mShipBody) {
    setVisibleBitmaskRecursive(mShipBody, mask);
    if (mask != 0) forEachProp(mShipBody, [](VisObject3D_cl* p) { setVisibleBitmaskRecursive(p, 0); });
  }
  for (VisBaseEntity_cl* prop : mShownProps) prop->SetVisibleBitmask(mask);
  mVisibleMask = mask;
}

void CharacterComponent::applyUniformColour(int index, const AppearanceCatalogue& catalogue) {
  // A category of -1 has no uniform texture to apply.
  if (mCategory == -1) return;
  const char* path = catalogue.getUniformTexture(mCategory, index);
  if (!path || !*path) return;
  CharacterEntityConstructionKit::applyTexture(mShipBody, path);
  CharacterEntityConstructionKit::applyTexture(mPortraitBody, path);
}

void CharacterComponent::highlight() {
  // The highlight runs from 1 down to 0 over HighlightDuration, which the constructor sets.
  mHighlight.mValue = 1.0f;
  mHighlight.mEndValue = 0.0f;
  mHighlight.mDirection = -1.0f;
  wakeTick();
}

// Each byte is lerped and truncated. For example, a low byte of 0xFF blended toward 0x00 at v =
// 0.25 gives 255 x 0.75 = 191.25, which becomes 191.
std::uint32_t CharacterComponent::blendColour(std::uint32_t base, std::uint32_t highlight, float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float b = static_cast<float>((base >> shift) & 0xFFu);
    const float h = static_cast<float>((highlight >> shift) & 0xFFu);
    out |= static_cast<std::uint32_t>(b * (1.0f - v) + h * v) << shift;
  }
  return out;
}

CharacterComponent::CopiedPass& CharacterComponent::copyOf(VCompiledShaderPass* source) {
  // Each source pass is cloned only once, and the clone is reused by every draw call that uses the
  // same source.
  for (CopiedPass& c : mCopiedPasses)
    if (c.source == source) return c;
  CopiedPass copy;
  copy.pass = source->Clone();
  copy.source = source;
  const VShaderConstantTable& table = copy.pass->GetPixelConstantTable();
  // A constant that the table lacks leaves its index as initialised; writeShaderConstants skips
  // negative indices.
  if (const auto* e = table.FindByName("diffMultiply")) copy.diffIndex = e->m_iRegisterIndex;
  if (const auto* e = table.FindByName("lightmapMultiply")) copy.lightmapIndex = e->m_iRegisterIndex;
  mCopiedPasses.push_back(copy);
  wakeTick();
  return mCopiedPasses.back();
}

// "Shaders/characters_ship.ShaderLib" gives the file "characters_ship.ShaderLib" and the stem
// "characters_ship", which is compared with CharacterShaderLibrary. A backslash also counts as a
// separator, and a name without a dot is compared whole.
bool CharacterComponent::isCharacterLibrary(const std::string& library) {
  // "Shaders/characters_ship.ShaderLib" and the like: the file's stem names the library.
  const std::size_t slash = library.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? library : library.substr(slash + 1);
  return file.substr(0, file.find('.')) == CharacterShaderLibrary;
}

// Each entity in the tree gets a new shader set. Only draw calls whose surface uses the character
// library get the cloned pass; the others keep their original pass.
void CharacterComponent::replaceCharacterShaders(VisObject3D_cl* object) {
  if (!object) return;
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    auto* entity = static_cast<VisBaseEntity_cl*>(object);
    const VDynamicMesh* mesh = entity->GetMesh();
    if (VisShaderSet_cl* old = mesh ? entity->GetActiveShaderSet() : nullptr) {
      // This holds a reference to the old set, so it survives SetShaderSet, which replaces it
      // after the loop has finished reading it.
      VSmartPtr<VisShaderSet_cl> keep(old);
      VSmartPtr<VisShaderSet_cl> fresh(new VisShaderSet_cl);
      for (int i = 0; i < old->GetDrawCallCount(); ++i) {
        const VisShaderSet_cl::DrawCall& call = old->GetDrawCall(i);
        VCompiledShaderPass* pass = call.pass.get();
        // A surface index outside the mesh counts as not a character surface.
        const bool character = call.surfaceIndex >= 0 && call.surfaceIndex < mesh->GetSurfaceCount() &&
                               isCharacterLibrary(mesh->GetSurface(call.surfaceIndex).shaderLibrary);
        if (pass && character) pass = copyOf(pass).pass.get();
        fresh->AddDrawCall(call.surfaceIndex, call.surfaceName, pass);
      }
      entity->SetShaderSet(fresh.get());
    }
  }
  for (int i = 0; i < object->GetNumChildren(); ++i) replaceCharacterShaders(object->GetChild(i));
}

void CharacterComponent::writeShaderConstants(const ConstantsInputs& inputs) {
  const float v = inputs.highlight;
  mConstantsWritten = inputs;
  const std::uint32_t colours[2] = {blendColour(mBaseColour1, HighlightDiff, v),
                                    blendColour(mBaseColour2, HighlightLightmap, v)};
  // Scale is 1/255. A colour 0xFF808080 is written as red, green and blue of about 0.502 each and
  // alpha 1.0, in that order.
  constexpr float Scale = 0.003921569f;
  for (CopiedPass& c : mCopiedPasses) {
    const int indices[2] = {c.diffIndex, c.lightmapIndex};
    for (int k = 0; k < 2; ++k) {
      if (indices[k] < 0) continue;
      const std::uint32_t colour = colours[k];
      c.pass->SetPixelConstant(indices[k], ((colour >> 16) & 0xFFu) * Scale, ((colour >> 8) & 0xFFu) * Scale,
                               (colour & 0xFFu) * Scale, ((colour >> 24) & 0xFFu) * Scale);
    }
  }
}

// The cloned passes belong to this component, so they are cleared and rebuilt here on the engine's
// shader events.
void CharacterComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data) return;
  if (data->m_pSender == &Vision::Callbacks.OnInvalidateShaders) {
    hkvLog::Info("Invalidating character shaders!");
    for (CopiedPass& c : mCopiedPasses) c.pass->ClearShaderPrograms();
  } else if (data->m_pSender == &Vision::Callbacks.OnRebuildShaders) {
    hkvLog::Info("Reconstructing character shaders!");
    for (CopiedPass& c : mCopiedPasses) c.pass->CopyShadersFromResource();
  }
}

// ---- driven ----

FarlaneBase::CharacterActivity* CharacterComponent::headingFor() const {
  return mNeeds ? mNeeds->targetActivity() : nullptr;
}

void CharacterComponent::update(float dt) {
  mHighlight.update(dt);
  refreshShaderConstants();
  if (mCurrentYaw != mTargetYaw) {
    const float d = shortestTurn(mCurrentYaw, mTargetYaw);
    const float step = TurnSpeed * dt;
    // The body turns by TurnSpeed x dt along the shortest way and snaps to the target once the
    // remaining turn is under one step.
    if (std::fabs(d) < step)
      mCurrentYaw = mTargetYaw;
    else
      mCurrentYaw += d > 0.0f ? step : -step;
    if (mShipBody) mShipBody->SetLocalOrientation(hkvVec3(mCurrentYaw, 0.0f, 0.0f));
  }
  if (mMovementState == MovementState::Queueing) updateQueuePosition();
  if (mFollowObject.Peek() && mShipBody) {
    // When the anchor object is gone, Get yields null and the anchor is dropped.
    if (VisObject3D_cl* anchor = mFollowObject.Get()) {
      placeBody(anchor->GetPosition(), true);
      mShipBody->SetOrientation(anchor->GetOrientation());
    } else {
      mFollowObject.Set(nullptr);
    }
  }
  // An idle figure parks its tick callback; wakeTick brings it back.
  if (idle() && mTick) mTick->park(mTickCallback);
}

void CharacterComponent::bodyPlaced() {
  if (mShip) mShip->characterPlaced(this);
}

void CharacterComponent::placeBody(const hkvVec3& position, bool inWorld) {
  if (inWorld) mShipBody->SetPosition(position);
  else mShipBody->SetLocalPosition(position);
  // Every placement is reported to the ship.
  bodyPlaced();
}

void CharacterComponent::onMovementStep(FarlaneBase::MovementPath& movement) {
  // An empty path is ignored. The node index is clamped to the last node, so a node index past the
  // end still reads the last node.
  if (!mShipBody || movement.mNodes.empty()) return;
  const std::size_t node = std::min<std::size_t>(movement.mCurrentNode, movement.mNodes.size() - 1);
  const bool lift = movement.mNodes[node].mMode == 1;
  // A lift node faces 180. Otherwise the yaw is atan2(y, x) in degrees plus 90: direction (1, 0)
  // gives 90 and (0, 1) gives 180.
  mTargetYaw = lift ? 180.0f : std::atan2(movement.mDirection[1], movement.mDirection[0]) * RadToDeg + 90.0f;
  wakeTick();
  placeBody(hkvVec3(movement.mPosition[0], movement.mPosition[1], movement.mPosition[2]));
  setMovementState(lift ? MovementState::Lift : MovementState::Walking);
}

void CharacterComponent::onMovementFinished(FarlaneBase::MovementPath& /*movement*/) {
  CharacterActivity* activity = headingFor();
  if (!activity) return;
  // Any participant index other than 0, including one that is not found, queues; the first
  // participant, or an activity without participants, is entered.
  if (!activity->participants().empty() && activity->getParticipantIndex(mNeeds) != 0)
    setMovementState(MovementState::Queueing);
  else
    enterActivity(activity);
}

void CharacterComponent::setMovementState(std::int32_t state) {
  if (state == mMovementState) return;
  // A fight or a station leaves the figure standing in the activity it was doing; whatever moves it
  // next leaves that activity too, or its props would play the walk.
  if (mMovementState == MovementState::InActivity || holdsActivity()) leaveActivity();
  switch (state) {
    case MovementState::Walking: {
      // The style is clamped to 0..3 so that it always indexes mWalkSets.
      const int style = mCrewMember ? std::clamp(mCrewMember->presentedWalkStyle(), 0, 3) : 0;
      mBodyPlayer.play(mWalkSets[style]);
      updateMoodAnimation();
      break;
    }
    case MovementState::Lift:
      mBodyPlayer.play(mLiftSet);
      updateMoodAnimation();
      break;
    case MovementState::Queueing:
      mBodyPlayer.play(mQueueSet);
      break;
    default:
      break;
  }
  // Only InActivity keeps the follow anchor; enterActivity sets that state itself, without this
  // method.
  if (state != MovementState::InActivity) mFollowObject.Set(nullptr);
  mMovementState = state;
  wakeTick();
}

void CharacterComponent::enterActivity(CharacterActivity* activity) {
  if (!activity) return;
  // The props and room parts of the one before (kept by a fight or a station) go first.
  leaveActivity();
  mTargetYaw = activity->mFacing;
  // The small offset makes the yaws differ, so the next update writes the facing once and then
  // snaps.
  mCurrentYaw = mTargetYaw + 0.001f;
  VisObject3D_cl* room = mShip ? mShip->roomObjectOf(activity->mOwnerContext.mRoom) : nullptr;
  if (room) {
    for (const char* name : activity->mRoomPartNames) {
      if (!name || !*name) continue;
      if (VisBaseEntity_cl* part = findChildByKey<VisBaseEntity_cl>(room, name)) {
        AnimationManagementComponent* c = AnimationManagementComponent::GetOrCreate(part);
        mBodyPlayer.addTarget(c);
        addOnce(mActivityProps, c);
        // The room is recorded only when at least one of its parts is found.
        mActivityRoom = activity->mOwnerContext.mRoom;
      }
    }
  }
  if (mShipBody) {
    for (const char* name : activity->mPropPartNames) {
      if (!name || !*name) continue;
      VisBaseEntity_cl* prop = findChildByKey<VisBaseEntity_cl>(mShipBody, name);
      if (!prop) continue;
      AnimationManagementComponent* c = AnimationManagementComponent::GetOrCreate(prop);
      mBodyPlayer.addTarget(c);
      addOnce(mActivityProps, c);
      // A new prop takes the current mask, so the props of a hidden figure stay hidden.
      prop->SetVisibleBitmask(mVisibleMask);
      if (std::find(mShownProps.begin(), mShownProps.end(), prop) == mShownProps.end()) mShownProps.push_back(prop);
    }
    const FarlaneBase::ShipInterior* interior = mWalker ? mWalker->mSurroundings.mInterior : nullptr;
    if (interior) {
      // The grid position is floored to a cell. The body goes to the column's x plus the x offset,
      // with the row's y added to the third offset.
      const float column = std::floor(activity->mGridPosition[0]);
      const float row = std::floor(activity->mGridPosition[1]);
      placeBody(hkvVec3(interior->getColumnX(static_cast<std::int32_t>(column)) + activity->mLocalOffset[0],
                        activity->mLocalOffset[1],
                        activity->mLocalOffset[2] + interior->getRowY(static_cast<std::int32_t>(row))));
    }
  }
  mFollowObject.Set(room && activity->mAnchorPartName && *activity->mAnchorPartName
                        ? findChildByKey<VisObject3D_cl>(room, activity->mAnchorPartName)
                        : nullptr);
  mBodyPlayer.play(activity->mAnimationSet);
  // The state is set directly instead of through setMovementState, so leaveActivity does not run
  // again.
  mMovementState = MovementState::InActivity;
  // Turned, anchored and placed anew.
  wakeTick();
  updateMoodAnimation();
}

void CharacterComponent::leaveActivity() {
  for (AnimationManagementComponent* c : mActivityProps) mBodyPlayer.removeTarget(c);
  mActivityProps.clear();
  mActivityRoom = nullptr;
  for (VisBaseEntity_cl* prop : mShownProps) prop->SetVisibleBitmask(0);
  mShownProps.clear();
}

void CharacterComponent::updateQueuePosition() {
  CharacterActivity* activity = headingFor();
  const FarlaneBase::ShipInterior* interior = mWalker ? mWalker->mSurroundings.mInterior : nullptr;
  if (!activity || !mShipBody || !interior) return;
  // The queue is measured from the activity's cell. Example: cx = 5 with cells 5, 4 and 3 free and
  // 2 blocked gives left = 3. If cells 5 to 7 are free, right = 3 and the second branch is taken.
  // If cell 6 is blocked, right = 1, left > right, and the first branch is taken.
  const std::int32_t cx = static_cast<std::int32_t>(std::floor(activity->mGridPosition[0]));
  const std::int32_t cy = static_cast<std::int32_t>(std::floor(activity->mGridPosition[1]));
  const std::int32_t n = activity->getParticipantIndex(mNeeds);
  const auto isFree = [&](std::int32_t column) {
    return column >= 0 && column < interior->columns() && cy >= 0 && cy < interior->rows() &&
           (interior->cell(column, cy).mFlags & 1u) == 0;
  };
  std::int32_t column = cx;
  float xOffset = 0.0f;
  float depth = 0.0f;
  // The first participant (n = 0) stands in the activity's own cell with no offset and no turn.
  if (n > 0) {
    int left = 0;
    for (std::int32_t c = cx; c >= 1 && isFree(c); --c) ++left;
    int right = 0;
    for (std::int32_t c = cx; right < left && isFree(c); ++c) ++right;
    const float offset = QueueSpacing * static_cast<float>(n);
    if (left > right) {
      mShipBody->SetLocalOrientation(hkvVec3(-90.0f, 0.0f, 0.0f));
      xOffset = offset;
      depth = 1.0f;
    } else {
      mShipBody->SetLocalOrientation(hkvVec3(90.0f, 0.0f, 0.0f));
      column = cx + 1;
      xOffset = -offset;
    }
  }
  placeBody(hkvVec3(interior->getColumnX(column) + xOffset, depth, interior->getRowY(cy)));
}

void CharacterComponent::onTaskEnvironmentChanged(std::int32_t environment) {
  // Only environments 1 and 2 stop the walk.
  if (environment != 1 && environment != 2) return;
  // A fight or a station stops the walk where it is; an activity the figure is in stays shown.
  if (mMovementState == MovementState::Walking || mMovementState == MovementState::Lift) mBodyPlayer.stop();
  // Even an activity becomes Standing here; its props and room parts stay registered until
  // leaveActivity.
  mMovementState = MovementState::Standing;
}

void CharacterComponent::playMood(int index) {
  // A repeated mood does not restart its animation.
  if (index == mMoodIndex) return;
  mPortraitPlayer.play(mMoodSets[index]);
  mMoodIndex = index;
}

void CharacterComponent::updateMoodAnimation() {
  // Passengers never get mood animations.
  if (!mCrewMember) return;
  const CharacterActivity* current = mNeeds ? mNeeds->currentActivity() : nullptr;
  int mood = Mood::Neutral;
  // A sleep activity outranks any crew state.
  if (current && (current->mActivityId == SleepActivityA || current->mActivityId == SleepActivityB)) {
    mood = Mood::Sleep;
  } else {
    switch (mCrewMember->presentedCrewState()) {
      case FarlaneBase::CrewState::Sick: mood = Mood::Sick; break;
      case FarlaneBase::CrewState::OnStrike: mood = Mood::Upset; break;
      case FarlaneBase::CrewState::OnFire: mood = Mood::Happy; break;
      case FarlaneBase::CrewState::Dead: mood = Mood::Dead; break;
      default: {
        const FarlaneBase::Need* sleep = mNeeds ? mNeeds->findNeed(SleepNeed) : nullptr;
        // Tired applies only when the sleep need is exactly at TiredLevel.
        mood = sleep && static_cast<std::uint32_t>(sleep->level()) == TiredLevel ? Mood::Tired : Mood::Neutral;
      }
    }
  }
  playMood(mood);
}

void CharacterComponent::onNeedLevel(std::int32_t slot, std::uint32_t needId, std::uint32_t /*level*/) {
  // Only this figure's slot and the sleep need can change its mood.
  if (slot == mCrewSlot && needId == SleepNeed) updateMoodAnimation();
}

void CharacterComponent::onCrewState(FarlaneBase::CrewMember* member, std::uint32_t, std::uint32_t) {
  if (member && static_cast<FarlaneBase::PresentedCrewMember*>(member) == mCrewMember) updateMoodAnimation();
}

void CharacterComponent::onActivityChanged(FarlaneBase::CrewMember* member) {
  if (!member || static_cast<FarlaneBase::PresentedCrewMember*>(member) != mCrewMember) return;
  CharacterActivity* current = mNeeds ? mNeeds->currentActivity() : nullptr;
  // A new current activity is entered only when the figure is not already in one; when there is no
  // current activity, the props are dropped.
  if (current && mMovementState != MovementState::InActivity)
    enterActivity(current);
  else if (!current)
    leaveActivity();
  updateMoodAnimation();
}

void CharacterComponent::MessageFunction(int id, void* paramA, void* /*paramB*/) {
  // Events are handled only for a visible figure that has a body.
  if (id != VIS_MSG_EVENT || mVisibleMask == 0 || !mShipBody) return;
  // paramA carries the event id as a pointer-sized integer.
  const int eventId = static_cast<int>(reinterpret_cast<std::intptr_t>(paramA));
  VFmodEventObject* sound = nullptr;
  // The last live entry for the id wins. An entry whose sound the game no longer contains is
  // skipped, and a new sound is made.
  for (const SoundEntry& s : mSounds)
    if (s.eventId == eventId && Vision::Game.Contains(s.sound)) sound = s.sound;
  if (!sound) {
    const char* name = Vision::Animation.GetEventName(eventId);
    if (!name) return;
    std::string path = std::string(SoundFolder) + name;
    if (path.size() >= SoundPathCapacity) path.resize(SoundPathCapacity - 1);
    VFmodEvent* event = VFmodManager::GlobalManager().CreateEvent(Game::FMOD_PROJECT_PATH, path.c_str(), SoundFlags);
    if (!event) return;
    sound = new VFmodEventObject(event);
    Vision::Game.AddObject(sound);
    // The sound hangs on the body with no local offset, and its position is set again on every
    // start.
    sound->AttachToParent(mShipBody);
    sound->ResetLocalTransformation();
    mSounds.push_back({sound, eventId});
  }
  sound->SetPosition(mShipBody->GetPosition());
  sound->Start();
}

}  // namespace Quill::Farlane
