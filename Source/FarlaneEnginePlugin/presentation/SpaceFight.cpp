/*
 * Presents a space fight in the engine, driven by the arena's signals. The fight-started signal
 * connects the per-step update. startFight hooks the player's and enemy's hit, blast, expiry and
 * ram signals, the enemy ship visual and both engine trails, and endFight unhooks them. Each step
 * centres a camera anchor between the ships and draws the aim rings and wedge for the weapon room
 * that the selected crew member works. It also keeps one pooled entity and travel sound per live
 * projectile, keyed by kind and serial, turns and animates the player's weapon models, and runs
 * queued hit effects. mTrailsShown, set to 1 by startFight and 0 by endFight, also gates the aim
 * display.
 */
#include "presentation/SpaceFight.h"

#include "host/Game.h"
#include "host/SceneTree.h"
#include "presentation/AnimationComponents.h"

#include "Platform/engine/Particles.h"
#include "Platform/engine/SceneObjects.h"
#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Task.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/Projectile.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace Quill::Farlane {

using FarlaneBase::Projectile;
using QuillBase::GameState;
using QuillBase::GameStateBits;

namespace {

constexpr float DegreesPerRadian = 57.2958f;
constexpr float RadiansPerDegree = 0.0174533f;

// The weapon's model records that carry a prefab, in table order: the slot's model i plays the
// i-th of them (the first when there are fewer).
const FarlaneBase::WeaponModel* modelRecord(const FarlaneBase::WeaponDefinition& weapon, int index) {
  // At most the first two records that have a prefab are kept. For example, records A (no prefab),
  // B and C give B for index 0 and C for index 1. With only B, both indexes give B; with none, the
  // result is null.
  const FarlaneBase::WeaponModel* found[2] = {nullptr, nullptr};
  int count = 0;
  for (const FarlaneBase::WeaponModel& model : weapon.mModels)
    if (model.mPrefab && count < 2) found[count++] = &model;
  return found[index] ? found[index] : found[0];
}

// Broadside weapons hang one model on each side; the others turn one model toward their aim.
bool oneModelPerSide(const FarlaneBase::WeaponDefinition& weapon) {
  return weapon.mAimingMode == FarlaneBase::AimingMode::Broadside;
}

VFmodEvent* playSound(const char* name, int flags = 0) {
  // A null or empty name returns null without asking FMOD.
  if (!name || !*name) return nullptr;
  return VFmodManager::GlobalManager().CreateEvent(Game::FMOD_PROJECT_PATH, name, flags);
}

hkvVec2 positionOf(const Projectile& projectile) {
  // A projectile without a body reads as (0, 0) in arena coordinates; callers add origin() to
  // place it in the world.
  const b2Vec2 p = projectile.mBody ? projectile.mBody->GetPosition() : b2Vec2(0.0f, 0.0f);
  return {p.x, p.y};
}

}  // namespace

const char* HitEffectKind::file(std::int32_t kind) {
  // clang-format off
  // kind, effect file
  static constexpr const char* Files[] = {
      "particles/cannon_base.xml",   // CannonBase
      "particles/cannon_B.xml",      // CannonB
      "particles/cannon_A.xml",      // CannonA
      "particles/cannon_final.xml",  // CannonFinal
      "particles/ship_explode.xml",  // ShipExplode
      "particles/emp_ship.xml",      // Emp
  };
  // clang-format on
  return kind >= 0 && kind <= Emp ? Files[kind] : nullptr;
}

SpaceFight::SpaceFight(QuillBase::GameStateMachine* states, FarlaneBase::GameWorld& world, AsyncPrefabLoader& loader,
                       FightPlayerShipView* playerShip)
    : QuillBase::GameStateHolder(states), mShipVisual(loader), mWorld(world), mPlayerShip(playerShip) {
  // Registers value 1 for the fight state alone and 0 for the fight combined with ship, hero or
  // solar view; onStateChanged switches the trails by that value.
  addRule(GameStateBits::Of({GameState::SpaceFight}), 1, false);
  addRule(GameStateBits::Of({GameState::SpaceFight, GameState::ShipView}), 0, false);
  addRule(GameStateBits::Of({GameState::SpaceFight, GameState::HeroView}), 0, false);
  addRule(GameStateBits::Of({GameState::SpaceFight, GameState::SolarView}), 0, false);
  mCameraAnchor = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0.0f, 0.0f, 0.0f));
  mFightStartedCallback.bind<&SpaceFight::onFightStarted>(this);
  // Only fight-started and enemy-model-ready are connected for the object's lifetime; the other
  // callbacks are bound here and connected by startFight.
  mFightStartedCallback.connect(mWorld.mSpacefightArena.mSpaceFightStartedSignal);
  mUpdateCallback.bind<&SpaceFight::update>(this);
  mEnemyModelReadyCallback.bind<&SpaceFight::onEnemyModelReady>(this);
  mEnemyModelReadyCallback.connect(mShipVisual.mModelReadySignal);
  mProjectileFiredCallback.bind<&SpaceFight::onProjectileFired>(this);
  mProjectileExpiredCallback.bind<&SpaceFight::onProjectileExpired>(this);
  mPlayerShipHitCallback.bind<&SpaceFight::onPlayerShipHit>(this);
  mEnemyShipHitCallback.bind<&SpaceFight::onEnemyShipHit>(this);
  mPlayerBlastCallback.bind<&SpaceFight::onPlayerShipBlastHit>(this);
  mEnemyBlastCallback.bind<&SpaceFight::onEnemyShipBlastHit>(this);
  mPlayerRammedCallback.bind<&SpaceFight::onPlayerShipRammed>(this);
}

SpaceFight::~SpaceFight() {
  // The effects belong to the scene, which disposes of them.
  mPlayerShipEffects.clear();
  mEnemyShipEffects.clear();
  // The anchor is removed only if the scene still contains it.
  if (mCameraAnchor && Vision::Game.Contains(mCameraAnchor)) mCameraAnchor->Remove();
}

hkvVec2 SpaceFight::origin() const {
  // The arena's offset is added to physics positions to place trails, projectiles and effects in
  // the world.
  const b2Vec2 o = mWorld.mSpacefightArena.mOrigin;
  return {o.x, o.y};
}

int SpaceFight::onStateChanged(int value) {
  // An unchanged value returns at once. Values other than 0 and 1 are stored without touching the
  // trails, and aimedRoom still counts any nonzero value as an active fight.
  if (value == mTrailsShown) return value;
  if (value == 0 || value == 1) {
    mEnemyTrail.setEnabled(value == 1);
    mPlayerTrail.setEnabled(value == 1);
  }
  mTrailsShown = value;
  return value;
}

void SpaceFight::onFightStarted(QuillBase::Signal<void (*)(float)>* stepSignal) {
  mStepSignal = stepSignal;
  // A null step signal leaves update unconnected, so nothing moves until a signal arrives. The
  // anchor starts with the player's fight model orientation.
  if (stepSignal) mUpdateCallback.connect(*stepSignal);
  VisObject3D_cl* model = mPlayerShip ? mPlayerShip->fightModel() : nullptr;
  if (model && mCameraAnchor) mCameraAnchor->SetOrientation(model->GetOrientation());
}

void SpaceFight::onEnemyModelReady(VisObject3D_cl* entity) {
  mEnemyModel = entity;
  if (entity) mEnemyTrail.attach(entity, mWorld.mClock.mLateRealTimeSignal);
}

void SpaceFight::startFight(FarlaneBase::SpaceShip* enemyShip) {
  mShipVisual.setArenaShip(enemyShip);
  mShipVisual.mUpdatePositionCallback.connect(mWorld.mClock.mLateRealTimeSignal);
  mPlayerModel = mPlayerShip ? mPlayerShip->fightModel() : nullptr;
  if (mPlayerModel) mPlayerTrail.attach(mPlayerModel, mWorld.mClock.mLateRealTimeSignal);
  onStateChanged(1);
  mProjectileFiredCallback.connect(mWorld.mSpacefightArena.mProjectileFiredSignal);
  FarlaneBase::SpaceShip& player = mWorld.mPlayerShip;
  mPlayerShipHitCallback.connect(player.mProjectileHitSignal);
  mPlayerBlastCallback.connect(player.mBlastHitSignal);
  // The one expiry callback listens to both ships; the category argument tells onProjectileExpired
  // which side the shot belongs to.
  mProjectileExpiredCallback.connect(player.mProjectileExpiredSignal);
  mPlayerRammedCallback.connect(player.mRammedSignal);
  if (enemyShip) {
    mEnemyShipHitCallback.connect(enemyShip->mProjectileHitSignal);
    mEnemyBlastCallback.connect(enemyShip->mBlastHitSignal);
    mProjectileExpiredCallback.connect(enemyShip->mProjectileExpiredSignal);
  }
}

void SpaceFight::endFight() {
  // The effects go before the enemy's model, which takes what is attached to it along.
  clearDelayedEffects();
  for (int kind = 0; kind < WeaponKinds; ++kind) {
    for (auto& [serial, visual] : mProjectileVisuals[kind]) {
      if (visual.entity) setVisibleBitmaskRecursive(visual.entity, 0);
      if (visual.sound && visual.sound->IsPlaying()) visual.sound->SetPaused(true);
      mVisualPools[kind].push_back(visual);
    }
    mProjectileVisuals[kind].clear();
  }
  mShipVisual.setArenaShip(nullptr);
  mShipVisual.mUpdatePositionCallback.disconnectAll();
  mEnemyModel = nullptr;
  mUpdateCallback.disconnectAll();
  onStateChanged(0);
  mEnemyTrail.detach();
  mPlayerTrail.detach();
  for (LineStripMesh& ring : mAimRings) {
    ring.clear();
    ring.rebuild();
  }
  mAimWedge.clear();
  mAimWedge.rebuild();
  // Forgets the last fight's aim shape, so the next fight's first updateAimDisplay compares
  // against the marker rather than a stale arc and range.
  mLastAimArc = mLastAimRange = NoAimAfterFight;
  mProjectileFiredCallback.disconnectAll();
  // The enemy's ship goes after the fight: nothing may stay connected to it.
  mEnemyShipHitCallback.disconnectAll();
  mEnemyBlastCallback.disconnectAll();
  mProjectileExpiredCallback.disconnectAll();
  resetWeaponModels();
}

VisObject3D_cl* SpaceFight::cameraAnchor(int presetId) {
  // Presets other than the fight view are passed down the chain of anchor sources; the end of the
  // chain gives null.
  if (presetId == GameStateCamera::FightViewId) return mCameraAnchor;
  return mNextAnchorSource ? mNextAnchorSource->cameraAnchor(presetId) : nullptr;
}

// ---- the aim display ----

SpaceFight::AimShape SpaceFight::aimShapeOf(const FarlaneBase::Room& room) {
  const FarlaneBase::ProjectileDefinition& shot = room.mWeapon.mProjectile;
  AimShape shape;
  // As far as a shot flies in its lifetime; as wide as it scatters at the crew's present aim,
  // from the widest scatter at no aim to the narrowest at full aim.
  shape.range = shot.mLaunchSpeed * shot.mLifetime;
  const float progress = std::clamp(room.mAimValue, 0.0f, 1.0f);
  // Linear between the two spreads. With worst 0.4, best 0.1 and aim 0.25: 0.75 × 0.3 + 0.1 =
  // 0.325. Aim values outside 0..1 are clamped first.
  shape.arc = (1.0f - progress) * (shot.mSpreadWorstAim - shot.mSpreadBestAim) + shot.mSpreadBestAim;
  return shape;
}

FarlaneBase::Room* SpaceFight::workedWeaponRoom(std::int32_t crewSlot) const {
  // Null on a negative slot, a non-crew entry, an unemployed or dead member, no task, a task
  // without id, a task that is not working, or a room without a weapon.
  if (crewSlot < 0) return nullptr;
  auto* member = dynamic_cast<FarlaneBase::CrewMember*>(mWorld.mPlayer.getCrewMember(crewSlot));
  if (!member || !member->isEmployed() || member->crewState() == FarlaneBase::CrewState::Dead) return nullptr;
  const FarlaneBase::Task* task = member->currentTask();
  if (!task || task->mTaskType == FarlaneBase::NoId || task->state() != FarlaneBase::TaskState::Working) return nullptr;
  FarlaneBase::Room* room = task->mOwnerContext.mRoom;
  return room && room->mWeapon.present() ? room : nullptr;
}

FarlaneBase::Room* SpaceFight::aimedRoom() const {
  // Only during a fight and only for the crew slot the player has selected.
  if (!mTrailsShown || !mPlayerShip) return nullptr;
  return workedWeaponRoom(mPlayerShip->selectedCrewSlot());
}

void SpaceFight::updateAimDisplay() {
  if (!mPlayerModel) return;
  const FarlaneBase::Room* room = aimedRoom();
  if (!room) {
    hideAimDisplay();
    return;
  }
  // The centre is the ship's position plus the room's column offset, rotated with the ship. The
  // heading is the room's aim point rotated the same way, turned into degrees.
  const hkvMat3 rotation = mPlayerModel->GetRotationMatrix();
  const float column = mWorld.mPlayerShip.interior().getColumnX(room->mColumn);
  const hkvVec3 offset = rotation * hkvVec3(column, 0.0f, 0.0f);
  const hkvVec3 ship = mPlayerModel->GetPosition();
  const hkvVec3 centre(ship.x + offset.x, ship.y + offset.y, ship.z + offset.z);
  const hkvVec3 heading = rotation * hkvVec3(room->mAimPoint.x, room->mAimPoint.y, 0.0f);
  const float angle = std::atan2(heading.y, heading.x) * DegreesPerRadian;
  const AimShape shape = aimShapeOf(*room);
  // Meshes are rebuilt only when the arc moves by more than 0.01 or the range changes at all. For
  // example, an arc going from 0.325 to 0.33 only moves the existing meshes.
  if (std::fabs(mLastAimArc - shape.arc) > 0.01f || mLastAimRange != shape.range) {
    rebuildAimMeshes(shape.arc, shape.range);
    mLastAimArc = shape.arc;
    mLastAimRange = shape.range;
  }
  const auto place = [&](LineStripMesh& mesh) {
    mesh.setPosition(centre.x, centre.y);
    mesh.setOrientation(angle);
    mesh.setAlpha(1.0f);
    if (VisMeshBufferObject_cl* object = mesh.meshObject()) object->SetVisibleBitmask(LineStripMesh::VisibleBitmask);
  };
  for (LineStripMesh& ring : mAimRings) place(ring);
  place(mAimWedge);
}

void SpaceFight::hideAimDisplay() {
  const auto hide = [](LineStripMesh& mesh) {
    // Meshes already at alpha 0 are skipped, so hiding on every step does not touch the bitmask
    // again.
    if (mesh.alpha() == 0.0f) return;
    mesh.setAlpha(0.0f);
    if (VisMeshBufferObject_cl* object = mesh.meshObject()) object->SetVisibleBitmask(0);
  };
  for (LineStripMesh& ring : mAimRings) hide(ring);
  hide(mAimWedge);
}

void SpaceFight::rebuildAimMeshes(float arc, float range) {
  for (int i = 0; i < AimRingCount; ++i) {
    LineStripMesh& ring = mAimRings[static_cast<std::size_t>(i)];
    ring.mClosed = 1;
    ring.clear();
    ring.rebuild();
    // Each ring takes 40 less from the top byte of AimColour. For example, a top byte of 200 gives
    // 200, 160 and 120 for rings 0, 1 and 2.
    const std::uint32_t alpha = (AimColour >> 24) - 40u * static_cast<std::uint32_t>(i);
    const std::uint32_t colour = (AimColour & 0x00FFFFFFu) | (alpha << 24);
    // Ring i has radius range / 3 × (i + 1); a range of 900 gives 300 for the first ring and 600
    // for the second.
    ring.addCircle(range / 3.0f * static_cast<float>(i + 1), colour, colour, 2.0f, 2.0f, 64, QuillBase::None, 0.0f,
                   0.0f);
    ring.rebuild();
  }
  mAimWedge.clear();
  mAimWedge.rebuild();
  // The wedge grows with the arc: an arc of 0 gives 5° and an arc of 1 gives 180°.
  const float sweep = arc * 175.0f * RadiansPerDegree + 5.0f * RadiansPerDegree;
  // One segment per 9° with at least 2: 180° gives 20 segments, 5° gives 2.
  const int segments = std::max(2, static_cast<int>(sweep / (9.0f * RadiansPerDegree)));
  mAimWedge.addArc(sweep, 0.525f * range, AimColour, 0.95f * range, segments, sweep * 0.5f, 0.0f, 0.0f);
  mAimWedge.rebuild();
}

// ---- the player's weapon models ----

void SpaceFight::updateWeaponModels() {
  if (!mPlayerShip || !mPlayerModel) return;
  const hkvMat3 rotation = mPlayerModel->GetRotationMatrix();
  const std::int32_t employed = mWorld.mPlayer.getNumberOfCrewMembers();
  // Every employed crew slot is checked, so each worked weapon room turns and animates, not just
  // the selected one.
  for (std::int32_t slot = 0; slot < employed; ++slot) {
    FarlaneBase::Room* room = workedWeaponRoom(slot);
    VisBaseEntity_cl* models[2] = {nullptr, nullptr};
    if (!room || !mPlayerShip->weaponModels(room, models)) continue;
    // Only non-broadside weapons turn; their first model's yaw is set to the rotated aim direction
    // in degrees.
    if (!oneModelPerSide(room->mWeapon) && models[0]) {
      const hkvVec3 aim = rotation * hkvVec3(room->mAimPoint.x, room->mAimPoint.y, 0.0f);
      hkvVec3 orientation = models[0]->GetOrientation();
      orientation.x = std::atan2(aim.y, aim.x) * DegreesPerRadian;
      models[0]->SetOrientation(orientation);
    }
    auto* member = dynamic_cast<FarlaneBase::CrewMember*>(mWorld.mPlayer.getCrewMember(slot));
    const auto* station = member ? dynamic_cast<const FarlaneBase::ManTurretTask*>(member->currentTask()) : nullptr;
    // A crew member counts as firing only while the current task is a turret task in the Firing
    // state.
    updateWeaponAnimations(*room, station && station->turretState() == FarlaneBase::TurretState::Firing, models);
  }
}

void SpaceFight::update(float dt) {
  mEnemyTrail.mOffset = origin();
  mPlayerTrail.mOffset = origin();
  if (mShipVisual.mShip && mCameraAnchor) {
    const hkvVec2 enemy = mShipVisual.mShip->getPosition(0.0f);
    const hkvVec2 player = mWorld.mPlayerShip.getPosition(0.0f);
    // Keeps the camera anchor midway between the enemy and the player.
    mCameraAnchor->SetPosition(hkvVec3((enemy.x + player.x) * 0.5f, (enemy.y + player.y) * 0.5f, 0.0f));
  }
  updateAimDisplay();
  updateProjectileVisuals();
  updateWeaponModels();
  updateDelayedEffects(mPlayerShipEffects, mPlayerModel, dt);
  updateDelayedEffects(mEnemyShipEffects, mEnemyModel, dt);
}

// ---- projectiles ----

void SpaceFight::updateProjectileVisuals() {
  // Two passes. The first gives every active projectile a visual and records its serial. The
  // second returns each visual whose serial was not seen to its pool, hidden with its sound
  // paused. For example, serial 7 drawn last step but inactive now is pooled.
  std::array<std::set<std::int32_t>, WeaponKinds> alive;
  for (const auto& group : mWorld.mSpacefightArena.mProjectileGroups) {
    const std::int32_t kind = group->mDefinition.mKind;
    if (kind < 0 || kind >= WeaponKinds) continue;
    for (const Projectile& projectile : group->mProjectiles) {
      if (!projectile.mActive) continue;
      auto it = mProjectileVisuals[kind].find(projectile.mSerial);
      if (it == mProjectileVisuals[kind].end()) {
        if (!acquireProjectileVisual(projectile)) continue;  // tried again next step
        it = mProjectileVisuals[kind].find(projectile.mSerial);
      }
      placeProjectileVisual(it->second, projectile);
      alive[kind].insert(projectile.mSerial);
    }
  }
  for (int kind = 0; kind < WeaponKinds; ++kind)
    for (auto it = mProjectileVisuals[kind].begin(); it != mProjectileVisuals[kind].end();) {
      if (alive[kind].count(it->first)) {
        ++it;
        continue;
      }
      if (it->second.entity) setVisibleBitmaskRecursive(it->second.entity, 0);
      if (it->second.sound && it->second.sound->IsPlaying()) it->second.sound->SetPaused(true);
      mVisualPools[kind].push_back(it->second);
      it = mProjectileVisuals[kind].erase(it);
    }
}

bool SpaceFight::acquireProjectileVisual(const Projectile& projectile) {
  const FarlaneBase::ProjectileDefinition* definition = projectile.mDefinition;
  if (!definition) return false;
  const std::int32_t kind = definition->mKind;
  ProjectileVisual visual;
  // A pooled visual keeps its entity and sound; only a new one spawns the prefab and creates its
  // travel sound with NODISPOSE, so the sound outlives pooling.
  if (!mVisualPools[kind].empty()) {
    visual = mVisualPools[kind].front();
    mVisualPools[kind].erase(mVisualPools[kind].begin());
  } else {
    visual.entity = Game::spawnPrefab(definition->mPrefab.c_str(), hkvVec3(0.0f, 0.0f, 0.0f),
                                      hkvVec3(0.0f, 0.0f, 0.0f), nullptr);
    // Without a model there is nothing to carry the travel sound either.
    if (!visual.entity) return false;
    visual.sound = playSound(definition->mTravelSound.c_str(), VFMOD_FLAG_NODISPOSE);
  }
  visual.definition = definition;
  mProjectileVisuals[kind][projectile.mSerial] = visual;
  return true;
}

void SpaceFight::placeProjectileVisual(ProjectileVisual& visual, const Projectile& projectile) {
  // Resumes a sound that endFight or the pool paused.
  if (visual.sound && !visual.sound->IsPlaying()) visual.sound->SetPaused(false);
  const hkvVec2 position = positionOf(projectile) + origin();
  float z = 0.0f;
  VisBaseEntity_cl* models[2] = {nullptr, nullptr};
  // The shot flies at the height of the firing room's first weapon model; otherwise at z = 0.
  if (projectile.mFiringRoom && mPlayerShip && mPlayerShip->weaponModels(projectile.mFiringRoom, models) && models[0])
    z = models[0]->GetPosition().z;
  if (!visual.entity) return;
  visual.entity->SetPosition(hkvVec3(position.x, position.y, z));
  // A bodiless projectile faces +x.
  const b2Vec2 velocity = projectile.mBody ? projectile.mBody->GetLinearVelocity() : b2Vec2(1.0f, 0.0f);
  visual.entity->SetOrientation(hkvVec3(std::atan2(velocity.y, velocity.x) * DegreesPerRadian, 0.0f, 0.0f));
  visual.entity->SetVisibleBitmask(ProjectileMask);
}

void SpaceFight::onProjectileFired(const FarlaneBase::ProjectileDefinition* definition, std::int32_t) {
  if (definition) playSound(definition->mShotSound.c_str());
}

// ---- effects ----

const char* SpaceFight::projectileEffect(const Projectile& projectile) {
  const bool fullBlast = projectile.mBlastRadius == FullBlastRadius;
  // Shield-disrupting shots use CannonFinal at the full blast radius and CannonB otherwise; other
  // shots use CannonA or CannonBase.
  if (projectile.mShieldDisruption > 0.0f)
    return HitEffectKind::file(fullBlast ? HitEffectKind::CannonFinal : HitEffectKind::CannonB);
  return HitEffectKind::file(fullBlast ? HitEffectKind::CannonA : HitEffectKind::CannonBase);
}

VisParticleEffect_cl* SpaceFight::createEffect(const char* file, hkvVec2 arenaPosition) {
  const hkvVec2 position = arenaPosition + origin();
  VisParticleEffect_cl* effect = file ? Game::createParticleEffect(file, hkvVec3(position.x, position.y, 0.0f)) : nullptr;
  // The impact sound plays even when there is no file or the effect fails to spawn.
  playSound(ImpactSound);
  return effect;
}

void SpaceFight::onProjectileExpired(const Projectile* projectile, std::int32_t category) {
  if (!projectile) return;
  VisParticleEffect_cl* effect = createEffect(projectileEffect(*projectile), positionOf(*projectile));
  // Category 1 means the player's ship. The definition's impact sound plays only if an effect was
  // made and that ship has a model.
  VisObject3D_cl* model = category == 1 ? mPlayerModel : mEnemyModel;
  if (effect && model && projectile->mDefinition) playSound(projectile->mDefinition->mImpactSound.c_str());
}

void SpaceFight::projectileEnded(const Projectile& projectile, hkvVec2 position, bool onPlayer) {
  VisParticleEffect_cl* effect = createEffect(projectileEffect(projectile), positionOf(projectile));
  // Shield-disrupting shots also queue a delayed effect on the ship that was hit.
  if (projectile.mShieldDisruption > 0.0f) {
    DelayedShipEffect delayed;
    delayed.position = onPlayer ? positionOf(projectile) : position;
    (onPlayer ? mPlayerShipEffects : mEnemyShipEffects).push_back(delayed);
  }
  VisObject3D_cl* model = onPlayer ? mPlayerModel : mEnemyModel;
  if (effect && model) {
    // Attached to the ship model so the hit effect moves with the ship.
    effect->AttachToParent(model);
    if (projectile.mDefinition) playSound(projectile.mDefinition->mImpactSound.c_str());
  }
}

void SpaceFight::onPlayerShipHit(const Projectile* projectile, hkvVec2 position) {
  if (projectile) projectileEnded(*projectile, position, true);
}

void SpaceFight::onEnemyShipHit(const Projectile* projectile, hkvVec2 position) {
  if (projectile) projectileEnded(*projectile, position, false);
}

void SpaceFight::onPlayerShipBlastHit(const Projectile* projectile, hkvVec2 centre, hkvVec2, float) {
  // Only shield-disrupting blasts queue a delayed effect, at the blast centre.
  if (projectile && projectile->mShieldDisruption > 0.0f) mPlayerShipEffects.push_back({centre});
}

void SpaceFight::onEnemyShipBlastHit(const Projectile* projectile, hkvVec2 centre, hkvVec2, float) {
  if (projectile && projectile->mShieldDisruption > 0.0f) mEnemyShipEffects.push_back({centre});
}

void SpaceFight::onPlayerShipRammed(hkvVec2) { playSound(RamSound); }

void SpaceFight::updateDelayedEffects(std::vector<DelayedShipEffect>& effects, VisObject3D_cl* model, float dt) {
  // Each record waits out its delay, then creates its effect once and keeps it attached for the
  // duration, then is removed and erased. For example, with a delay of 0.5 and dt of 0.25, two
  // steps count down and the third creates the effect. A record whose duration is already 0 is
  // erased without an effect.
  for (auto it = effects.begin(); it != effects.end();) {
    DelayedShipEffect& record = *it;
    if (record.delay > 0.0f) {
      record.delay -= dt;
    } else if (record.duration > 0.0f) {
      if (!record.started) {
        record.started = true;
        record.effect = createEffect(HitEffectKind::file(record.kind), record.position);
      }
      if (record.effect && model) record.effect->AttachToParent(model);
      record.duration -= dt;
    } else {
      if (record.effect) record.effect->Remove();
      it = effects.erase(it);
      continue;
    }
    ++it;
  }
}

void SpaceFight::clearDelayedEffects() {
  for (auto* effects : {&mPlayerShipEffects, &mEnemyShipEffects}) {
    for (DelayedShipEffect& record : *effects)
      if (record.effect) record.effect->Remove();
    effects->clear();
  }
}

}  // namespace Quill::Farlane

namespace Quill::Farlane {

// On firing, model i gets the shoot animation only on its matching side. For example, with aim y =
// 1 on a broadside, model 0 shoots and model 1 gets nothing new that step. Without firing, the
// idle animation is used.
void SpaceFight::updateWeaponAnimations(const FarlaneBase::Room& room, bool firing, VisBaseEntity_cl* (&models)[2]) {
  for (int i = 0; i < 2; ++i) {
    VisBaseEntity_cl* model = models[i];
    const FarlaneBase::WeaponModel* record = modelRecord(room.mWeapon, i);
    if (!model || !record) continue;
    // Side models fire only on the side the broadside points to.
    bool matches = true;
    if (oneModelPerSide(room.mWeapon)) matches = i == 0 ? room.mAimPoint.y == 1.0f : room.mAimPoint.y == -1.0f;
    const char* name = firing ? (matches ? record->mShootAnimation : nullptr) : record->mIdleAnimation;
    WeaponAnimation& playing = mWeaponAnimations[model];
    // The first animation on a model without a control is replaced by the ready animation; once a
    // control exists the ready animation is not played again until resetWeaponModels.
    if (name && *name && !playing.control && record->mReadyAnimation) name = record->mReadyAnimation;
    if (!name || !*name) continue;
    const bool other = !playing.name || std::strcmp(playing.name, name) != 0;
    // The same name still running is left alone; a finished one, or a different name, restarts.
    if (playing.control && !playing.control->IsFinished() && !other) continue;
    VisAnimSequence_cl* sequence = findSequence(model->GetModelFile(), name);
    if (!sequence) continue;
    // The skeletal config is created on the first animation a model plays.
    if (!model->GetAnimConfig()) {
      VisAnimFinalSkeletalResult_cl* result = nullptr;
      model->SetAnimConfig(VisAnimConfig_cl::CreateSkeletalConfig(model->GetModelFile(), &result));
    }
    playing.control = VisSkeletalAnimControl_cl::Create(model->GetModelFile(), sequence, 0, 1.0f, false);
    playing.name = name;
    if (!playing.control) continue;
    playing.control->Play();
    if (VisAnimConfig_cl* config = model->GetAnimConfig())
      if (VisAnimFinalSkeletalResult_cl* result = config->GetFinalResult()) result->SetSkeletalAnimInput(playing.control.get());
  }
}

void SpaceFight::resetWeaponModels() {
  // Clearing the map drops every control. Each model's yaw is zeroed and its animation config
  // dropped, so the next fight starts from the ready animation again.
  mWeaponAnimations.clear();
  if (!mPlayerShip) return;
  std::vector<VisBaseEntity_cl*> models;
  mPlayerShip->collectWeaponModels(models);
  for (VisBaseEntity_cl* model : models) {
    if (!model) continue;
    hkvVec3 orientation = model->GetLocalOrientation();
    orientation.x = 0.0f;
    model->SetLocalOrientation(orientation);
    model->SetAnimConfig(nullptr);
  }
}

}  // namespace Quill::Farlane
