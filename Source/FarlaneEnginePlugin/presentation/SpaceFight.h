#pragma once
// The 3D side of a space fight: the enemy's model, a trail behind each ship, a model and travel
// sound for every live projectile (recycled per weapon kind), effects and sounds for shots, hits,
// expiring projectiles and ramming, delayed disruption effects on shield-disrupted ships, and a
// bare entity between the two ships that the fight view's camera looks at. It reads the arena and
// changes nothing in the simulation.

#include "presentation/GameStateCamera.h"
#include "presentation/LineStripMesh.h"
#include "presentation/ShipTrail.h"
#include "presentation/SpaceFightShipVisual.h"

#include "Platform/engine/Animation.h"
#include "Platform/engine/SmartPtr.h"

#include "Platform/engine/Math.h"
#include "framework/GameState.h"
#include "framework/Signal.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class VFmodEvent;
class VisBaseEntity_cl;
class VisObject3D_cl;
class VisParticleEffect_cl;

namespace Quill::FarlaneBase {
class GameWorld;
class Projectile;
class Room;
class SpaceShip;
struct ProjectileDefinition;
struct WeaponModel;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class AsyncPrefabLoader;

// What the fight scene reads of the player ship's presentation; the player ship's scene object
// implements it.
class FightPlayerShipView {
public:
  virtual VisObject3D_cl* fightModel() = 0;
  // The crew slot selected in the crew bar, -1 for none.
  virtual std::int32_t selectedCrewSlot() const = 0;
  // The two weapon models of the room's slot (null where it has none); false when the room has
  // no slot.
  virtual bool weaponModels(const FarlaneBase::Room* room, VisBaseEntity_cl* (&models)[2]) = 0;
  // The weapon models of every room slot.
  virtual void collectWeaponModels(std::vector<VisBaseEntity_cl*>& models) = 0;

protected:
  ~FightPlayerShipView() = default;
};

struct HitEffectKind {
  enum Enum : std::int32_t { CannonBase = 0, CannonB = 1, CannonA = 2, CannonFinal = 3, ShipExplode = 4, Emp = 5 };
  static const char* file(std::int32_t kind);
};

class SpaceFight : public QuillBase::GameStateHolder, public CameraAnchorSource {
public:
  static constexpr float EmpDelay = 0.5f;
  static constexpr int AimRingCount = 3;
  // 0xAARRGGBB: red 87, green 58, blue 17 at half alpha.
  static constexpr std::uint32_t AimColour = 0x80573A11u;
  static constexpr float NoAimBuilt = -9999.0f;
  static constexpr float NoAimAfterFight = -99999.0f;
  static constexpr float EmpDuration = 5.0f;
  static constexpr float FullBlastRadius = 33.34f;
  static constexpr unsigned int ProjectileMask = 0xFFE88FFFu;
  static constexpr int WeaponKinds = 3;
  static constexpr const char* ImpactSound = "fight/impact";
  static constexpr const char* RamSound = "ship/fight/ram";

  struct ProjectileVisual {
    VFmodEvent* sound = nullptr;
    VisBaseEntity_cl* entity = nullptr;
    const FarlaneBase::ProjectileDefinition* definition = nullptr;
  };
  struct DelayedShipEffect {
    hkvVec2 position;
    std::int32_t kind = HitEffectKind::Emp;
    float delay = EmpDelay;
    float duration = EmpDuration;
    bool started = false;
    VisParticleEffect_cl* effect = nullptr;
  };

  SpaceFight(QuillBase::GameStateMachine* states, FarlaneBase::GameWorld& world, AsyncPrefabLoader& loader,
             FightPlayerShipView* playerShip);
  ~SpaceFight() override;

  int onStateChanged(int value) override;
  void startFight(FarlaneBase::SpaceShip* enemyShip);
  void endFight();
  void onFightStarted(QuillBase::Signal<void (*)(float)>* stepSignal);
  void update(float dt);
  void onEnemyModelReady(VisObject3D_cl* entity);
  void onProjectileFired(const FarlaneBase::ProjectileDefinition* definition, std::int32_t side);
  void onProjectileExpired(const FarlaneBase::Projectile* projectile, std::int32_t category);
  void onPlayerShipHit(const FarlaneBase::Projectile* projectile, hkvVec2 position);
  void onEnemyShipHit(const FarlaneBase::Projectile* projectile, hkvVec2 position);
  void onPlayerShipBlastHit(const FarlaneBase::Projectile* projectile, hkvVec2 centre, hkvVec2 point, float damage);
  void onEnemyShipBlastHit(const FarlaneBase::Projectile* projectile, hkvVec2 centre, hkvVec2 point, float damage);
  void onPlayerShipRammed(hkvVec2 point);

  // The effect for a projectile's end: disruption and a full blast pick one of four.
  static const char* projectileEffect(const FarlaneBase::Projectile& projectile);

  // The aim display of a weapon room: how far its shots reach and how wide they scatter at the
  // crew's present aim.
  struct AimShape {
    float range = 0.0f;
    float arc = 0.0f;
  };
  static AimShape aimShapeOf(const FarlaneBase::Room& room);
  // The room whose aim the display shows: the weapon the selected crew member works; null for none.
  FarlaneBase::Room* aimedRoom() const;
  void rebuildAimMeshes(float arc, float range);

  // CameraAnchorSource: the fight view follows the anchor between the ships; every other view asks
  // the source the camera had before (the stations).
  VisObject3D_cl* cameraAnchor(int presetId) override;
  void chainAnchorSource(CameraAnchorSource* previous) { mNextAnchorSource = previous; }
  CameraAnchorSource* nextAnchorSource() const { return mNextAnchorSource; }

  std::int32_t mTrailsShown = 0;
  SpaceFightShipVisual mShipVisual;
  ShipTrail mEnemyTrail;
  ShipTrail mPlayerTrail;
  VisObject3D_cl* mEnemyModel = nullptr;
  VisObject3D_cl* mPlayerModel = nullptr;
  std::array<std::map<std::int32_t, ProjectileVisual>, WeaponKinds> mProjectileVisuals;
  std::array<std::vector<ProjectileVisual>, WeaponKinds> mVisualPools;
  VisBaseEntity_cl* mCameraAnchor = nullptr;
  std::vector<DelayedShipEffect> mPlayerShipEffects;
  std::vector<DelayedShipEffect> mEnemyShipEffects;
  std::array<LineStripMesh, AimRingCount> mAimRings;
  LineStripMesh mAimWedge;
  float mLastAimArc = NoAimBuilt;
  float mLastAimRange = NoAimBuilt;
  // The animation each weapon model plays, with the name it was started with.
  struct WeaponAnimation {
    VSmartPtr<VisSkeletalAnimControl_cl> control;
    const char* name = nullptr;
  };
  std::map<VisBaseEntity_cl*, WeaponAnimation> mWeaponAnimations;

private:
  VisParticleEffect_cl* createEffect(const char* file, hkvVec2 arenaPosition);
  void projectileEnded(const FarlaneBase::Projectile& projectile, hkvVec2 position, bool onPlayer);
  void updateProjectileVisuals();
  bool acquireProjectileVisual(const FarlaneBase::Projectile& projectile);
  void placeProjectileVisual(ProjectileVisual& visual, const FarlaneBase::Projectile& projectile);
  void updateDelayedEffects(std::vector<DelayedShipEffect>& effects, VisObject3D_cl* model, float dt);
  void clearDelayedEffects();
  hkvVec2 origin() const;
  void updateAimDisplay();
  void hideAimDisplay();
  void updateWeaponModels();
  void updateWeaponAnimations(const FarlaneBase::Room& room, bool firing, VisBaseEntity_cl* (&models)[2]);
  void resetWeaponModels();
  FarlaneBase::Room* workedWeaponRoom(std::int32_t crewSlot) const;

  FarlaneBase::GameWorld& mWorld;
  FightPlayerShipView* mPlayerShip;
  CameraAnchorSource* mNextAnchorSource = nullptr;
  QuillBase::Signal<void (*)(float)>* mStepSignal = nullptr;
  QuillBase::Callback<void (*)(QuillBase::Signal<void (*)(float)>*)> mFightStartedCallback{0};
  QuillBase::Callback<void (*)(float)> mUpdateCallback{0};
  QuillBase::Callback<void (*)(VisObject3D_cl*)> mEnemyModelReadyCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::ProjectileDefinition*, std::int32_t)> mProjectileFiredCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Projectile*, std::int32_t)> mProjectileExpiredCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Projectile*, hkvVec2)> mPlayerShipHitCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Projectile*, hkvVec2)> mEnemyShipHitCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Projectile*, hkvVec2, hkvVec2, float)> mPlayerBlastCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Projectile*, hkvVec2, hkvVec2, float)> mEnemyBlastCallback{0};
  QuillBase::Callback<void (*)(hkvVec2)> mPlayerRammedCallback{0};
};

}  // namespace Quill::Farlane
