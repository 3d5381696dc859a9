#pragma once
// What the fight arena needs of a ship's combat side: its position outside the arena, hull,
// shield, combat systems, weapon rooms and interior grid, and the ship signals the arena raises
// for the scene. The simulated ship implements it; the arena never reaches further into it.

#include "Platform/engine/Math.h"
#include "framework/Signal.h"

#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {

class Room;
class Projectile;
class SpaceShipPositionOverrider;
class FightTask;

// The model's fight values with the ship's research factors applied.
struct ShipFightValues {
  float mForce = 0.0f;   // first manoeuvre value
  float mTorque = 0.0f;  // second manoeuvre value
  float mDodge = 0.0f;
  float mSpeed = 10.0f;
  float mTurn = 2.0f;
  float mShieldRadius = 0.0f;
  hkvVec2 mShieldCentre;
};

struct ShieldStatus {
  enum Enum : std::int32_t { Raised = 1, Down = 3 };
};

class FightShip {
public:
  using IntSignal = Quill::QuillBase::Signal<void (*)(std::int32_t)>;

  // The present solar-system position: the overrider's while one is set.
  virtual hkvVec2 fightPosition() = 0;
  // The stored solar-system position, whatever the overrider says.
  virtual hkvVec2 storedPosition() const = 0;
  virtual float fightRotation() = 0;
  virtual void setPositionOverrider(SpaceShipPositionOverrider* overrider) = 0;
  // The planet the ship is bound for or orbits; false when none.
  virtual bool targetPlanetPosition(hkvVec2& position) = 0;

  virtual float hull() const = 0;
  // Clamped to 0..maximum; ignored while invincible.
  virtual void changeHull(float delta) = 0;
  virtual std::int32_t shieldStatus() const = 0;
  virtual void disruptShield(float seconds) = 0;
  virtual void updateSystems(float seconds) = 0;
  virtual void resetSystems() = 0;
  // 0 navigation, 1 weapons, 2 shields: value 0..1 and state (0 disrupted, 1 working, 2 recovering).
  virtual float systemValue(std::int32_t system) const = 0;
  virtual std::int32_t systemState(std::int32_t system) const = 0;
  // The three counters plus the magazines of the rooms still installed.
  virtual std::int32_t ammunitionLeft() const = 0;
  virtual ShipFightValues fightValues() const = 0;
  // The accuracy factor (0..1) the room's weapon crew keeps.
  virtual float weaponAccuracy(const Room& room) const = 0;

  // Interior grid as the hit code sees it.
  virtual float interiorWidth() const = 0;
  virtual std::int32_t interiorRows() const = 0;
  // The column under x in ship coordinates, clamped to the grid.
  virtual std::int32_t columnAt(float x) const = 0;
  virtual float columnX(std::int32_t column) const = 0;
  virtual Room* roomAt(std::int32_t column, std::int32_t row) const = 0;
  // Rooms in list order.
  virtual void collectRooms(std::vector<Room*>& rooms) const = 0;
  // The ship's fight tasks of one kind in registry order.
  virtual void collectFightTasks(std::int32_t kind, std::vector<FightTask*>& tasks) const = 0;

  virtual IntSignal& manouverRequestSignal() = 0;
  virtual IntSignal& shieldStatusSignal() = 0;
  // Connects this ship's hack-receiving side to the attacker's hack signal; no duplicates.
  virtual void receiveHacksFrom(FightShip& attacker) = 0;

  // The ship's signals for the scene; positions in arena coordinates.
  virtual void raiseProjectileHit(const Projectile& projectile, hkvVec2 position) = 0;
  virtual void raiseBlastHit(const Projectile& projectile, hkvVec2 shipCentre, hkvVec2 projectilePosition,
                             float damage) = 0;
  virtual void raiseRammed(hkvVec2 centre) = 0;
  virtual void raiseProjectileExpired(const Projectile& projectile, std::int32_t category) = 0;

protected:
  ~FightShip() = default;
};

// A fight task as the enemy's AI drives it in place of a crew.
class FightTask {
public:
  struct Kind {
    enum Enum : std::int32_t { Pilot = 3, GunTurret = 6, TorpedoTurret = 7, Cannon = 8, Hacking = 9, Shield = 11 };
  };
  virtual std::int32_t taskType() const = 0;
  virtual std::int32_t taskState() const = 0;  // 0 idle, 1 worked, 2 disabled
  virtual Room* taskRoom() const = 0;
  // Weapon tasks: 0 when idle.
  virtual std::int32_t firingState() const = 0;
  // Shield tasks: the station's state (0 ready, 1 raised, others neither).
  virtual std::int32_t shieldState() const = 0;
  // Hacking tasks.
  virtual std::int32_t hackTarget() const = 0;
  virtual std::int32_t hackMode() const = 0;
  virtual void setHacking(std::int32_t target, std::int32_t mode) = 0;

  virtual void connectSignals() = 0;
  virtual void disconnectSignals() = 0;
  virtual void crewMemberStartedWork(float efficiency, std::int32_t shift) = 0;
  virtual void doWork(float efficiency, float days) = 0;
  virtual void executeCommand(std::int32_t command) = 0;

protected:
  ~FightTask() = default;
};

}  // namespace Quill::FarlaneBase
