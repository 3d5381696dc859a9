#include "presentation/SpaceFight.h"

#include "host/Game.h"
#include "presentation/SceneTree.h"

#include "Platform/engine/Particles.h"
#include "Platform/engine/SceneObjects.h"
#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"
#include "simulation/spacefight/Projectile.h"
#include "simulation/world/GameWorld.h"

#include <cmath>
#include <set>

namespace Quill::Farlane {

using FarlaneBase::Projectile;
using QuillBase::GameState;
using QuillBase::GameStateBits;

namespace {

constexpr float DegreesPerRadian = 57.2958f;

VFmodEvent* playSound(const char* name, int flags = 0) {
  if (!name || !*name) return nullptr;
  return VFmodManager::GlobalManager().CreateEvent(Game::FMOD_PROJECT_PATH, name, flags);
}

hkvVec2 positionOf(const Projectile& projectile) {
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
  addRule(GameStateBits::Of({GameState::SpaceFight}), 1, false);
  addRule(GameStateBits::Of({GameState::SpaceFight, GameState::ShipView}), 0, false);
  addRule(GameStateBits::Of({GameState::SpaceFight, GameState::HeroView}), 0, false);
  addRule(GameStateBits::Of({GameState::SpaceFight, GameState::SolarView}), 0, false);
  mCameraAnchor = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0.0f, 0.0f, 0.0f));
  mFightStartedCallback.bind<&SpaceFight::onFightStarted>(this);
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
  if (mCameraAnchor && Vision::Game.Contains(mCameraAnchor)) mCameraAnchor->Remove();
}

hkvVec2 SpaceFight::origin() const {
  const b2Vec2 o = mWorld.mSpacefightArena.mOrigin;
  return {o.x, o.y};
}

int SpaceFight::onStateChanged(int value) {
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
  mProjectileFiredCallback.disconnectAll();
  // The enemy's ship goes after the fight: nothing may stay connected to it.
  mEnemyShipHitCallback.disconnectAll();
  mEnemyBlastCallback.disconnectAll();
  mProjectileExpiredCallback.disconnectAll();
}

void SpaceFight::update(float dt) {
  mEnemyTrail.mOffset = origin();
  mPlayerTrail.mOffset = origin();
  if (mShipVisual.mShip && mCameraAnchor) {
    const hkvVec2 enemy = mShipVisual.mShip->getPosition(0.0f);
    const hkvVec2 player = mWorld.mPlayerShip.getPosition(0.0f);
    mCameraAnchor->SetPosition(hkvVec3((enemy.x + player.x) * 0.5f, (enemy.y + player.y) * 0.5f, 0.0f));
  }
  updateProjectileVisuals();
  updateDelayedEffects(mPlayerShipEffects, mPlayerModel, dt);
  updateDelayedEffects(mEnemyShipEffects, mEnemyModel, dt);
}

// ---- projectiles ----

void SpaceFight::updateProjectileVisuals() {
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
  if (visual.sound && !visual.sound->IsPlaying()) visual.sound->SetPaused(false);
  const hkvVec2 position = positionOf(projectile) + origin();
  float z = 0.0f;
  if (projectile.mFiringRoom && mPlayerShip)
    if (VisObject3D_cl* weapon = mPlayerShip->weaponModel(projectile.mFiringRoom)) z = weapon->GetPosition().z;
  if (!visual.entity) return;
  visual.entity->SetPosition(hkvVec3(position.x, position.y, z));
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
  if (projectile.mShieldDisruption > 0.0f)
    return HitEffectKind::file(fullBlast ? HitEffectKind::CannonFinal : HitEffectKind::CannonB);
  return HitEffectKind::file(fullBlast ? HitEffectKind::CannonA : HitEffectKind::CannonBase);
}

VisParticleEffect_cl* SpaceFight::createEffect(const char* file, hkvVec2 arenaPosition) {
  const hkvVec2 position = arenaPosition + origin();
  VisParticleEffect_cl* effect = file ? Game::createParticleEffect(file, hkvVec3(position.x, position.y, 0.0f)) : nullptr;
  playSound(ImpactSound);
  return effect;
}

void SpaceFight::onProjectileExpired(const Projectile* projectile, std::int32_t category) {
  if (!projectile) return;
  VisParticleEffect_cl* effect = createEffect(projectileEffect(*projectile), positionOf(*projectile));
  VisObject3D_cl* model = category == 1 ? mPlayerModel : mEnemyModel;
  if (effect && model && projectile->mDefinition) playSound(projectile->mDefinition->mImpactSound.c_str());
}

void SpaceFight::projectileEnded(const Projectile& projectile, hkvVec2 position, bool onPlayer) {
  VisParticleEffect_cl* effect = createEffect(projectileEffect(projectile), positionOf(projectile));
  if (projectile.mShieldDisruption > 0.0f) {
    DelayedShipEffect delayed;
    delayed.position = onPlayer ? positionOf(projectile) : position;
    (onPlayer ? mPlayerShipEffects : mEnemyShipEffects).push_back(delayed);
  }
  VisObject3D_cl* model = onPlayer ? mPlayerModel : mEnemyModel;
  if (effect && model) {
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
  if (projectile && projectile->mShieldDisruption > 0.0f) mPlayerShipEffects.push_back({centre});
}

void SpaceFight::onEnemyShipBlastHit(const Projectile* projectile, hkvVec2 centre, hkvVec2, float) {
  if (projectile && projectile->mShieldDisruption > 0.0f) mEnemyShipEffects.push_back({centre});
}

void SpaceFight::onPlayerShipRammed(hkvVec2) { playSound(RamSound); }

void SpaceFight::updateDelayedEffects(std::vector<DelayedShipEffect>& effects, VisObject3D_cl* model, float dt) {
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
