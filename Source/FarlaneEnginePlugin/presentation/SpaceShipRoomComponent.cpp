/*
 * A component on a ship room's entity that makes the room's scene follow its simulation room.
 * setRoom binds it. It walks the entity tree by object key to find dirt, damage, supply, kitchen,
 * robot and activity parts, clones the room's shader passes so colours can be written for this
 * room alone, and connects to room, supply, clock, player, camera and activity signals. Damage and
 * dirt levels decide which parts show and which light mode runs. onUpdate, driven by the clock,
 * animates flicker, burning, alarm and highlight colours through noise and a ping-pong pulse, and
 * fades sounds with camera distance. mShown gates every part mask, so a room hidden by the camera
 * stays hidden.
 */
#include "presentation/SpaceShipRoomComponent.h"

#include "presentation/LightGrid.h"
#include "presentation/PresentationRandom.h"
#include "presentation/RobotAnimationComponent.h"
#include "host/SceneTree.h"

#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/RoomRobot.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>
#include <cstring>

namespace Quill::Farlane {

using FarlaneBase::ActivityDefinition;
using FarlaneBase::Room;
using FarlaneBase::TempRooms;

namespace {

bool startsWith(const char* text, const char* prefix) {
  // An empty or null prefix never matches, so an empty extra-part name does not claim every key;
  // prefix "j" matches "jar".
  return text && prefix && *prefix && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool keyIs(const VisObject3D_cl* object, const char* key) { return std::strcmp(object->GetObjectKey(), key) == 0; }

void setEntityMask(VisObject3D_cl* object, unsigned int mask) {
  if (object) setVisibleBitmaskRecursive(object, mask);
}

// A supply prop: an entity shows through its own mask, an effect runs, a group shows; all children follow.
void showProp(VisObject3D_cl* prop, unsigned int mask) {
  // An entity takes the mask on itself, and its children take it recursively. A non-entity gets
  // the recursive call on itself, which also reaches its children again.
  if (prop->IsOfType(VisBaseEntity_cl::GetClassTypeId())) static_cast<VisBaseEntity_cl*>(prop)->SetVisibleBitmask(mask);
  for (int i = 0; i < prop->GetNumChildren(); ++i) setVisibleBitmaskRecursive(prop->GetChild(i), mask);
  if (!prop->IsOfType(VisBaseEntity_cl::GetClassTypeId())) setVisibleBitmaskRecursive(prop, mask);
}

void writeColour(VCompiledShaderPass* pass, std::int32_t reg, std::uint32_t colour) {
  // A register of -1 means the pass has no such constant, so the write is skipped.
  if (!pass || reg < 0) return;
  // Colour is 0xAARRGGBB, written to the constant as red, green, blue, alpha in 0..1; for example,
  // 0x80FF0000 gives (1, 0, 0, 0.502).
  auto byte = [&](int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; };
  pass->SetPixelConstant(reg, byte(16), byte(8), byte(0), byte(24));
}

std::int32_t registerOf(const VCompiledShaderPass* pass, const char* name) {
  const VShaderConstantTable::Entry* entry = pass ? pass->GetPixelConstantTable().FindByName(name) : nullptr;
  // -1 when there is no pass or no constant of that name.
  return entry ? entry->m_iRegisterIndex : -1;
}

}  // namespace

SpaceShipRoomComponent::SpaceShipRoomComponent() {
  mNoise.mBaseFrequency = 0.5f;
  mClockCallback.bind<&SpaceShipRoomComponent::onUpdate>(this);
  mEnvironmentCallback.bind<&SpaceShipRoomComponent::onTaskEnvironmentChanged>(this);
  // When a fight ends, the alarm is cleared and the light mode is recomputed, so the room returns
  // to its damage-driven mode.
  mFightEndedCallback.delegate.function = [](void* self) {
    auto* c = static_cast<SpaceShipRoomComponent*>(self);
    c->mAlarm = 0;
    c->refreshLightMode();
  };
  mFightEndedCallback.delegate.context = this;
  mActivityStartedCallback.bind<&SpaceShipRoomComponent::onActivityStarted>(this);
  mActivityEndedCallback.bind<&SpaceShipRoomComponent::onActivityEnded>(this);
  mCameraCallback.bind<&SpaceShipRoomComponent::onCameraPresetChanged>(this);
  mRoomChangedCallback.bind<&SpaceShipRoomComponent::onRoomChanged>(this);
  mSuppliesCallback.bind<&SpaceShipRoomComponent::onSuppliesChanged>(this);
  mRobotStateCallback.delegate.function = [](void* self, std::uint32_t state) {
    auto* c = static_cast<SpaceShipRoomComponent*>(self);
    // The robot's state reaches the animation component first, then the load object's visibility.
    if (c->mRobotAnimation) c->mRobotAnimation->onRobotStateChanged(static_cast<std::int32_t>(state));
    c->onRobotStateChanged(static_cast<std::int32_t>(state));
  };
  mRobotStateCallback.delegate.context = this;
  mRobotMotionCallback.delegate.function = [](void* self, std::int32_t direction, float progress) {
    auto* c = static_cast<SpaceShipRoomComponent*>(self);
    if (c->mRobotAnimation) c->mRobotAnimation->onBayMotion(direction, progress);
  };
  mRobotMotionCallback.delegate.context = this;
  mRobotStepCallback.delegate.function = [](void* self, FarlaneBase::MovementPath& path) {
    auto* c = static_cast<SpaceShipRoomComponent*>(self);
    if (c->mRobotAnimation) c->mRobotAnimation->onMovementStep(RobotMovementStep::of(path));
  };
  mRobotStepCallback.delegate.context = this;
}

SpaceShipRoomComponent::~SpaceShipRoomComponent() {
  // Stops every activity sound still held. Shader callbacks are deregistered only if setRoom
  // registered them.
  for (ActivitySound& s : mActivitySounds)
    if (s.sound && s.sound->mEvent) s.sound->mEvent->Stop();
  mActivitySounds.clear();
  if (mRegistered) {
    Vision::Callbacks.OnInvalidateShaders.DeregisterCallback(this);
    Vision::Callbacks.OnRebuildShaders.DeregisterCallback(this);
  }
}

bool SpaceShipRoomComponent::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return true;
  error = "SpaceShipRoomComponent: the owner must be an entity";
  return false;
}

void SpaceShipRoomComponent::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // The passes are this component's own clones, so they are cleared and rebuilt here alongside the
  // engine's.
  if (data->m_pSender == &Vision::Callbacks.OnInvalidateShaders) {
    hkvLog::Info("Invalidating room shaders!");
    if (mRoomPass) mRoomPass->ClearShaderPrograms();
    if (mJunkPass) mJunkPass->ClearShaderPrograms();
  } else if (data->m_pSender == &Vision::Callbacks.OnRebuildShaders) {
    hkvLog::Info("Reconstructing room shaders!");
    if (mRoomPass) mRoomPass->CopyShadersFromResource();
    if (mJunkPass) mJunkPass->CopyShadersFromResource();
  }
}

// ---- binding ----

const ActivityDefinition* SpaceShipRoomComponent::definitionOf(int slot) const {
  // Null when there is no room or the slot has no activity.
  const FarlaneBase::CharacterActivity* activity = mRoom ? mRoom->activity(slot) : nullptr;
  return activity ? activity->mDefinition : nullptr;
}

void SpaceShipRoomComponent::setRoom(Room* room) {
  // Registers once, however many times setRoom is called; mRegistered tells the destructor to
  // deregister.
  if (!mRegistered) {
    Vision::Callbacks.OnInvalidateShaders.RegisterCallback(this);
    Vision::Callbacks.OnRebuildShaders.RegisterCallback(this);
    mRegistered = true;
  }
  FarlaneBase::SpaceShip* ship = mScene ? mScene->ship : nullptr;
  if (room) {
    if (mScene && mScene->camera) mCameraCallback.connect(mScene->camera->presetTransitionSignal());
    mRoomChangedCallback.connect(room->mChangedSignal);
    // Only Medic and Kitchen rooms follow a supply signal, and each follows the one matching its
    // kind.
    if (ship && room->mKind == TempRooms::Medic) mSuppliesCallback.connect(ship->mMedicalSuppliesSignal);
    if (ship && room->mKind == TempRooms::Kitchen) mSuppliesCallback.connect(ship->mFoodSuppliesSignal);
  }
  // mRoom is set before the scan because definitionOf reads it to find activity part names.
  mRoom = room;
  VisTypedEngineObject_cl* owner = GetOwner();
  mRoomObject =
      owner && owner->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(owner) : nullptr;
  if (mRoomObject) {
    if (room) scanParts(mRoomObject);
    // Sockets take the configurator's highlight colours through the same passes.
    copyRoomShaderPasses(mRoomObject);
    // Registers are looked up by name in the cloned passes; a missing one stays -1 and writeColour
    // skips it.
    if (mRoomPass) {
      mRoomDiffuseRegister = registerOf(mRoomPass.get(), "diffMultiply");
      mRoomLightmapRegister = registerOf(mRoomPass.get(), "lightmapMultiply");
      mJunkDiffuseRegister = registerOf(mJunkPass.get(), "diffMultiply");
      mJunkLightmapRegister = registerOf(mJunkPass.get(), "lightmapMultiply");
      applyColours(mBaseDiffuse, mBaseLightmap);
    }
    // Dirt parts start hidden; damage and supply parts take their masks from the current classes
    // and counts.
    setEntityMask(mDirtParts[1], 0);
    setEntityMask(mDirtParts[0], 0);
    applyDamageParts();
    applySupplyProps();
    // Activity props stand ready hidden until their activity starts.
    for (VisObject3D_cl* prop : mShownCandidates) setVisibleBitmaskRecursive(prop, 0);
    if (room) onRoomChanged(room);
    if (room && room->mKind == TempRooms::Kitchen) showKitchenIdle();
  }
  if (mScene && mScene->clock) mClockCallback.connect(mScene->clock->mLateRealTimeSignal);
  if (mScene && mScene->player) {
    mEnvironmentCallback.connect(mScene->player->mTaskEnvironmentChangedSignal);
    mFightEndedCallback.connect(mScene->player->mSpaceFightEndedSignal);
  }
  // Connects start and finish for each activity slot that holds an activity.
  for (int i = 0; room && i < Room::ActivitySlots; ++i)
    if (FarlaneBase::CharacterActivity* activity = room->activity(i)) {
      mActivityStartedCallback.connect(activity->mStartedSignal);
      mActivityEndedCallback.connect(activity->mFinishedSignal);
    }
  if (ship && room && room->mKind == TempRooms::Medic) ship->changeMedicalSupplies(0.0f);
  if (ship && room && room->mKind == TempRooms::Kitchen) ship->changeFoodSupplies(0.0f);
}

void SpaceShipRoomComponent::scanParts(VisObject3D_cl* object) {
  const char* key = object->GetObjectKey();
  const bool entity = object->IsOfType(VisBaseEntity_cl::GetClassTypeId());
  auto* asEntity = entity ? static_cast<VisBaseEntity_cl*>(object) : nullptr;
  // Two-letter keys name fixed parts. Dirt, damage and destroyed parts must be entities, while
  // supply and kitchen parts may be any object. Any two-letter key starting with 'j' that matched
  // nothing earlier becomes a supply prop.
  if (std::strlen(key) == 2) {
    if (keyIs(object, "l1") && entity)
      mDirtParts[0] = asEntity;
    else if (keyIs(object, "l2") && entity)
      mDirtParts[1] = asEntity;
    else if (keyIs(object, "d1") && entity)
      mDamageParts[0] = asEntity;
    else if (keyIs(object, "d2") && entity)
      mDamageParts[1] = asEntity;
    else if (keyIs(object, "ba") && entity)
      mDestroyedPart = asEntity;
    else if (key[0] == 'j')
      mSupplyProps.push_back(object);
    else if (keyIs(object, "m1"))
      mKitchenParts[0] = object;
    else if (keyIs(object, "m2"))
      mKitchenParts[1] = object;
    else if (keyIs(object, "sm"))
      mKitchenParts[2] = object;
    else if (keyIs(object, "kl"))
      mKitchenParts[3] = object;
    else if (keyIs(object, "kk"))
      mKitchenParts[4] = object;
  } else if (startsWith(key, "j")) {
    mSupplyProps.push_back(object);
  } else if (startsWith(key, "bot") && entity) {
    // The return skips the figure's children as well as the sound and activity checks below.
    takeRobotFigure(asEntity);
    return;  // it left the room's tree
  } else if (keyIs(object, "load")) {
    mLoadObject = object;
  }
  if (object->IsOfType(VFmodEventObject::GetClassTypeId()) && keyIs(object, "ambient"))
    mAmbientSounds.push_back(static_cast<VFmodEventObject*>(object));
  if (object->IsOfType(VisParticleEffect_cl::GetClassTypeId())) {
    if (keyIs(object, "p1")) mKitchenEffects[0] = static_cast<VisParticleEffect_cl*>(object);
    if (keyIs(object, "p2")) mKitchenEffects[1] = static_cast<VisParticleEffect_cl*>(object);
  }
  // The room object itself and unnamed objects are skipped. Across slots and extra-part indices,
  // the first matching prefix wins; at each index, an A name is tested before a B name.
  if (object != mRoomObject && *key) {
    bool matched = false;
    for (int slot = 0; slot < Room::ActivitySlots && !matched; ++slot) {
      const ActivityDefinition* d = definitionOf(slot);
      for (int i = 0; d && i < ActivityDefinition::ExtraPartCount && !matched; ++i) {
        if (startsWith(key, d->mExtraPartNamesA[i])) {
          mShownCandidates.push_back(object);
          matched = true;
        } else if (startsWith(key, d->mExtraPartNamesB[i])) {
          mHiddenCandidates.push_back(object);
          matched = true;
        }
      }
    }
  }
  // Children may be removed from the tree while it is walked (a robot figure leaves it).
  std::vector<VisObject3D_cl*> children;
  // Children are copied out first because takeRobotFigure reparents an object during the walk.
  for (int i = 0; i < object->GetNumChildren(); ++i) children.push_back(object->GetChild(i));
  for (VisObject3D_cl* child : children) scanParts(child);
}

void SpaceShipRoomComponent::takeRobotFigure(VisBaseEntity_cl* figure) {
  // The figure stays in the scene when the room object goes; the room slot removes it itself.
  VisObject3D_cl* parent = figure->GetParent();
  // The figure moves up one level, out from under its parent; if that parent has no parent, the
  // figure stays where it is.
  if (parent && parent->GetParent()) figure->AttachToParent(parent->GetParent());
  mRobotObject = figure;
  auto* robot = dynamic_cast<FarlaneBase::RoomRobot*>(mRoom ? mRoom->robot() : nullptr);
  if (!robot) return;
  // Animation is set up only for a RoomRobot. If AddComponent fails, the component is deleted and
  // the callbacks still connect; their lambdas check for null.
  mRobotAnimation = new RobotAnimationComponent(mScene ? mScene->clock : nullptr);
  if (!figure->AddComponent(mRobotAnimation)) {
    delete mRobotAnimation;
    mRobotAnimation = nullptr;
  }
  mRobotStateCallback.connect(robot->mStateSignal);
  mRobotMotionCallback.connect(robot->mProgressSignal);
  mRobotStepCallback.connect(robot->walker().mMovedSignal);
  // Asked only after connecting, so any state it emits reaches the callbacks just connected.
  robot->retriggerState();
}

void SpaceShipRoomComponent::forgetRobotFigure() {
  mRobotStateCallback.disconnectAll();
  mRobotMotionCallback.disconnectAll();
  mRobotStepCallback.disconnectAll();
  mRobotAnimation = nullptr;
  mRobotObject = nullptr;
}

void SpaceShipRoomComponent::copyRoomShaderPasses(VisBaseEntity_cl* entity) {
  VisShaderSet_cl* active = entity->GetActiveShaderSet();
  if (!active) return;
  // The shader set is cloned so that other entities using the original keep their own passes.
  VSmartPtr<VisShaderSet_cl> set(active->Clone());
  for (int i = 0; i < set->GetDrawCallCount(); ++i) {
    VCompiledShaderPass* pass = set->GetDrawCall(i).pass.get();
    if (!pass) continue;
    VCompiledShaderPassPtr* own = pass->GetEffectName() == "room"        ? &mRoomPass
                                  : pass->GetEffectName() == "room_junk" ? &mJunkPass
                                                                         : nullptr;
    if (!own) continue;
    // One clone per effect name, shared by every draw call of that effect; a later setRoom reuses
    // the existing clone.
    if (!*own) *own = VCompiledShaderPassPtr(pass->Clone());
    set->SetPass(i, own->get());
  }
  entity->SetShaderSet(set.get());
}

// ---- colours and modes ----

void SpaceShipRoomComponent::applyColours(std::uint32_t diffuse, std::uint32_t lightmap) {
  writeColour(mRoomPass.get(), mRoomLightmapRegister, lightmap);
  writeColour(mRoomPass.get(), mRoomDiffuseRegister, diffuse);
  writeColour(mJunkPass.get(), mJunkLightmapRegister, lightmap);
  writeColour(mJunkPass.get(), mJunkDiffuseRegister, diffuse);
  // Keeps the colours last written, whatever mode wrote them.
  mAppliedDiffuse = diffuse;
  mAppliedLightmap = lightmap;
}

void SpaceShipRoomComponent::onRoomChanged(Room* room) {
  if (!room) return;
  const float d = room->damage();
  // For example, damage 0.6 gives class 2: damage part 0 shows and the light strongly flickers.
  // Damage 1.0 or more gives class 4: the destroyed part shows and the room goes dark.
  const std::int32_t damageClass = d < 0.3f ? 0 : d < 0.5f ? 1 : d < 0.75f ? 2 : d < 1.0f ? 3 : 4;
  if (damageClass != mDamageClass) {
    mDamageClass = damageClass;
    applyDamageParts();
  }
  refreshLightMode();
  const float dirt = room->dirt();
  // For example, dirt 0.45 gives class 1: dirt part 0 shows and the base colours move half way to
  // dirty.
  const std::int32_t dirtClass = dirt < 0.3f ? 0 : dirt < 0.6f ? 1 : 2;
  if (dirtClass != mDirtClass) {
    mDirtClass = dirtClass;
    applyDirtParts();
    // Recomputed again because the light mode computed above used the old dirt class for the base
    // colours.
    refreshLightMode();
  }
}

// A part's mask is its own, not its room's: while the room is out of sight (another view than the
// ship's) a class that changes must not put its parts on show; showRoom applies them on return.
unsigned int SpaceShipRoomComponent::partMask(bool on) const { return on && mShown ? ShownMask : 0u; }

void SpaceShipRoomComponent::applyDamageParts() {
  // Class 2 shows damage part 0, class 3 shows both damage parts, and class 4 shows part 0 and the
  // destroyed part.
  if (mDestroyedPart) mDestroyedPart->SetVisibleBitmask(partMask(mDamageClass == 4));
  setEntityMask(mDamageParts[0], partMask(mDamageClass >= 2));
  setEntityMask(mDamageParts[1], partMask(mDamageClass == 3));
}

void SpaceShipRoomComponent::applyDirtParts() {
  // Class 1 shows dirt part 0; class 2 shows both dirt parts.
  setEntityMask(mDirtParts[0], partMask(mDirtClass >= 1));
  setEntityMask(mDirtParts[1], partMask(mDirtClass == 2));
}

void SpaceShipRoomComponent::refreshLightMode() {
  std::int32_t mode;
  // A highlight overrides alarm and damage and uses the normal colours as its base.
  if (mHighlight != Highlight::None) {
    mode = mHighlight == Highlight::Selected       ? LightMode::Selected
           : mHighlight == Highlight::NotPlaceable ? LightMode::NotPlaceable
                                                   : LightMode::Placeable;
    mBaseDiffuse = NormalColours.diffuse;
    mBaseLightmap = NormalColours.lightmap;
  } else {
    static constexpr std::int32_t ByDamage[5] = {LightMode::Normal, LightMode::Flicker, LightMode::StrongFlicker,
                                                 LightMode::Burning, LightMode::Dark};
    // An alarm overrides the damage mode.
    mode = mAlarm ? LightMode::Alarm : ByDamage[mDamageClass];
    const float dirty = mDirtClass == 1 ? 0.5f : mDirtClass == 2 ? 1.0f : 0.0f;
    mBaseDiffuse = lerpColour(NormalColours.diffuse, DirtyColours.diffuse, dirty);
    mBaseLightmap = lerpColour(NormalColours.lightmap, DirtyColours.lightmap, dirty);
  }
  // Restarting only on a change keeps the noise and pulse in phase. In Normal mode, the colours
  // are rewritten because dirt may have changed the base; animated modes pick up the base in
  // onUpdate.
  if (mode != mLightMode) {
    startMode(mode);
    mLightMode = mode;
  } else if (mode == LightMode::Normal) {
    applyColours(mBaseDiffuse, mBaseLightmap);
  }
}

void SpaceShipRoomComponent::startMode(std::int32_t mode) {
  switch (mode) {
    case LightMode::Normal: applyColours(mBaseDiffuse, mBaseLightmap); break;
    case LightMode::Flicker:
    case LightMode::StrongFlicker:
    case LightMode::Burning:
      // Flicker uses a base frequency of 1.0, while StrongFlicker and Burning use 2.5; only
      // Burning uses three octaves.
      mNoise.mBaseFrequency = mode == LightMode::Flicker ? 1.0f : 2.5f;
      mNoise.mOctaveCount = mode == LightMode::Burning ? 3 : 1;
      mNoise.mPersistence = 0.5f;
      mNoise.mLacunarity = 2.0f;
      // Rooms flicker out of step.
      mNoise.update(gPresentationRandom.nextFloat() * 300.0f);
      break;
    case LightMode::Dark: applyColours(DarkColours.diffuse, DarkColours.lightmap); break;
    case LightMode::Alarm:
    case LightMode::Selected:
      // Alarm writes no colour here; the next onUpdate does.
      if (mode == LightMode::Selected) applyColours(SelectedColours.diffuse, SelectedColours.lightmap);
      mPulse.mMode = AnimatedValue::Mode::PingPong;
      mPulse.setDuration(mode == LightMode::Alarm ? 1.25f : 1.0f);
      mPulse.reset();
      mPulse.playForward();
      break;
    case LightMode::NotPlaceable: applyColours(NotPlaceableColours.diffuse, NotPlaceableColours.lightmap); break;
    case LightMode::Placeable: applyColours(PlaceableColours.diffuse, PlaceableColours.lightmap); break;
    default: break;
  }
}

void SpaceShipRoomComponent::onUpdate(float dt) {
  mPulse.update(dt);
  switch (mLightMode) {
    case LightMode::Flicker:
      mNoise.update(dt);
      // Noise below -0.5 dims the base colours 35% of the way towards dark.
      if (mNoise.mValue < -0.5f)
        applyColours(lerpColour(mBaseDiffuse, DarkColours.diffuse, 0.35f),
                     lerpColour(mBaseLightmap, DarkColours.lightmap, 0.35f));
      else
        applyColours(mBaseDiffuse, mBaseLightmap);
      break;
    case LightMode::StrongFlicker:
      mNoise.update(dt);
      // Noise below 0.25 turns the room fully dark.
      if (mNoise.mValue < 0.25f)
        applyColours(DarkColours.diffuse, DarkColours.lightmap);
      else
        applyColours(mBaseDiffuse, mBaseLightmap);
      break;
    case LightMode::Burning: {
      mNoise.update(dt);
      // For example, noise 0 gives t 0.7, which is 70% of the way from dark to burning.
      const float t = mNoise.mValue * 0.3f + 0.7f;
      applyColours(lerpColour(DarkColours.diffuse, BurningColours.diffuse, t),
                   lerpColour(DarkColours.lightmap, BurningColours.lightmap, t));
      break;
    }
    case LightMode::Alarm: {
      // An eased value of 0 gives t 0.2, and 1 gives 1.0, so the alarm never goes fully dark.
      const float t = mPulse.getEasedValue(1.0f) * 0.8f + 0.2f;
      applyColours(lerpColour(DarkColours.diffuse, AlarmColours.diffuse, t),
                   lerpColour(DarkColours.lightmap, AlarmColours.lightmap, t));
      break;
    }
    case LightMode::NotPlaceable:
    case LightMode::Placeable:
    case LightMode::Selected: {
      const ColourPair& target = mLightMode == LightMode::NotPlaceable ? NotPlaceableColours
                                 : mLightMode == LightMode::Placeable  ? PlaceableColours
                                                                       : SelectedColours;
      // t runs from 0.75 to 1.0 towards the highlight diffuse colour; the lightmap is set straight
      // to the target.
      const float t = mPulse.getEasedValue(1.0f) * 0.25f + 0.75f;
      applyColours(lerpColour(mBaseDiffuse, target.diffuse, t), target.lightmap);
      break;
    }
    default: break;
  }
  // Most of the ship's rooms make no sound: no call for them.
  if (!mAmbientSounds.empty() || !mActivitySounds.empty()) updateAmbientVolume();
}

void SpaceShipRoomComponent::updateAmbientVolume() {
  if (mAmbientSounds.empty() && mActivitySounds.empty()) return;
  if (!mRoomObject || !mScene || !mScene->camera) return;
  const hkvVec3 a = mRoomObject->GetPosition();
  const hkvVec3 b = mScene->camera->cameraObjectPosition();
  // Squared distance, so no square root is needed.
  const float d2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
  // Full volume up to 15 units, silent from 35 on.
  const float v = std::clamp(1.0f - (d2 - 225.0f) * 0.001f, 0.0f, 1.0f);
  for (VFmodEventObject* sound : mAmbientSounds) sound->SetVolume(v);
  for (ActivitySound& s : mActivitySounds)
    if (s.sound && s.sound->mEvent && s.sound->mEvent->IsPlaying()) {
      s.sound->mEvent->SetVolume(v);
      // fullVolume keeps the distance volume for the fading sound.
      s.sound->fullVolume = v;
    }
}

// ---- what the room shows ----

void SpaceShipRoomComponent::onCameraPresetChanged(std::int32_t, std::int32_t current, float) {
  // Only presets 0 and 6 show the room.
  const bool shipView = current == 0 || current == 6;
  if (shipView && !mShown)
    showRoom();
  else if (!shipView && mShown) {
    if (mRoomObject) setVisibleBitmaskRecursive(mRoomObject, 0);
    mShown = 0;
  }
}

void SpaceShipRoomComponent::showRoom() {
  mShown = 1;
  // The whole tree is shown first, then damage, dirt, supply and activity parts are put back to
  // their own masks.
  if (mRoomObject) setVisibleBitmaskRecursive(mRoomObject, ShownMask);
  applyDamageParts();
  applyDirtParts();
  applySupplyProps();
  // Props not in use stay put away; objects an activity moved aside stay hidden.
  for (VisObject3D_cl* o : mShownCandidates)
    if (std::find(mShownProps.begin(), mShownProps.end(), o) == mShownProps.end()) setVisibleBitmaskRecursive(o, 0);
  for (VisObject3D_cl* o : mShownProps) setVisibleBitmaskRecursive(o, ShownMask);
  for (VisObject3D_cl* o : mHiddenObjects) setVisibleBitmaskRecursive(o, 0);
}

void SpaceShipRoomComponent::onTaskEnvironmentChanged(std::int32_t environment) {
  // The alarm starts only when the game is in the SpaceFight state as well.
  if (environment == FarlaneBase::TaskEnvironments::SpaceFight && mScene &&
      mScene->hasState(QuillBase::GameState::SpaceFight)) {
    mAlarm = 1;
    refreshLightMode();
  } else if (environment == FarlaneBase::TaskEnvironments::SpaceStation && mRoom &&
             mRoom->mKind == TempRooms::Kitchen) {
    showKitchenIdle();
  }
}

void SpaceShipRoomComponent::showKitchenIdle() {
  // Kitchen parts 4, 0, 1 and 2 and both effects are hidden, and part 3 is shown.
  for (int i : {4, 0, 1, 2}) setEntityMask(mKitchenParts[i], 0);
  for (VisParticleEffect_cl* effect : mKitchenEffects) setEntityMask(effect, 0);
  setEntityMask(mKitchenParts[3], ShownMask);
}

void SpaceShipRoomComponent::onSuppliesChanged(float value, float maximum) {
  if (mSupplyProps.empty()) return;
  // A store that holds nothing shows nothing.
  const float share = maximum > 0.0f ? value / maximum : 0.0f;
  mSupplyCount = static_cast<std::int32_t>(share * static_cast<float>(mSupplyProps.size()));
  applySupplyProps();
}

void SpaceShipRoomComponent::applySupplyProps() {
  for (std::size_t i = 0; i < mSupplyProps.size(); ++i)
    showProp(mSupplyProps[i], partMask(static_cast<std::int32_t>(i) < mSupplyCount));
}

void SpaceShipRoomComponent::onRobotStateChanged(std::int32_t state) {
  // State 4 leaves the load object as it is; states 0 and 1 show it, and the others hide it.
  if (!mLoadObject || state == 4) return;
  setVisibleBitmaskRecursive(mLoadObject, state == 0 || state == 1 ? ShownMask : 0u);
}

// ---- activities ----

void SpaceShipRoomComponent::onActivityStarted(const ActivityDefinition* activity) {
  if (!activity) return;
  if (activity->mSoundEvent && *activity->mSoundEvent) {
    // Activities with the same sound event share one entry; the first start creates it.
    auto it = std::find_if(mActivitySounds.begin(), mActivitySounds.end(),
                           [&](const ActivitySound& s) { return s.path == activity->mSoundEvent; });
    if (it == mActivitySounds.end()) {
      ActivitySound s;
      s.sound = std::make_unique<FadingSoundEvent>(activity->mSoundEvent, ActivitySoundFlags);
      s.path = activity->mSoundEvent;
      if (s.sound->mEvent) s.sound->mEvent->Start();
      mActivitySounds.push_back(std::move(s));
      it = mActivitySounds.end() - 1;
    }
    // Each start, including the first, restarts the event from the beginning.
    if (it->count >= 0) {
      it->count += 1;
      if (it->sound->mEvent) {
        it->sound->mEvent->Stop();
        it->sound->mEvent->Start();
      }
    }
  }
  for (const char* prefix : activity->mExtraPartNamesA) {
    // The first shown candidate matching each prefix is put in use. It shows now only if the room
    // is visible; otherwise showRoom shows it later.
    auto it = std::find_if(mShownCandidates.begin(), mShownCandidates.end(),
                           [&](VisObject3D_cl* o) { return startsWith(o->GetObjectKey(), prefix); });
    if (it == mShownCandidates.end()) continue;
    mShownProps.push_back(*it);
    if (mShown) setVisibleBitmaskRecursive(*it, ShownMask);
  }
  for (const char* prefix : activity->mExtraPartNamesB) {
    auto it = std::find_if(mHiddenCandidates.begin(), mHiddenCandidates.end(),
                           [&](VisObject3D_cl* o) { return startsWith(o->GetObjectKey(), prefix); });
    if (it == mHiddenCandidates.end()) continue;
    mHiddenObjects.push_back(*it);
    // Hidden at once, whether or not the room is visible.
    setVisibleBitmaskRecursive(*it, 0);
  }
}

void SpaceShipRoomComponent::onActivityEnded(const ActivityDefinition* activity) {
  if (!activity) return;
  if (activity->mSoundEvent) {
    for (ActivitySound& s : mActivitySounds) {
      if (s.path != activity->mSoundEvent) continue;
      // The sound is shared: the first end stops it even while another activity still runs.
      if (s.sound->mEvent) s.sound->mEvent->Stop();
      // The count never drops below 0.
      s.count = s.count < 2 ? 0 : s.count - 1;
      break;
    }
  }
  for (const char* prefix : activity->mExtraPartNamesA) {
    auto it = std::find_if(mShownProps.begin(), mShownProps.end(),
                           [&](VisObject3D_cl* o) { return startsWith(o->GetObjectKey(), prefix); });
    if (it == mShownProps.end()) continue;
    setVisibleBitmaskRecursive(*it, 0);
    // Only the first matching prop is released per prefix.
    mShownProps.erase(it);
  }
  for (const char* prefix : activity->mExtraPartNamesB) {
    auto it = std::find_if(mHiddenObjects.begin(), mHiddenObjects.end(),
                           [&](VisObject3D_cl* o) { return startsWith(o->GetObjectKey(), prefix); });
    if (it == mHiddenObjects.end()) continue;
    // Shown again only while the room is visible; otherwise showRoom, which no longer lists it
    // among the hidden objects, leaves it to the tree mask.
    if (mShown) setVisibleBitmaskRecursive(*it, ShownMask);
    mHiddenObjects.erase(it);
  }
}

}  // namespace Quill::Farlane
