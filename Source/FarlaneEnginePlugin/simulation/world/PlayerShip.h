#pragma once
// What the player's state needs of the ship it commands and of the quests it holds. The ship and
// quest classes implement these; the player reaches nothing else of them.

#include "framework/LoadResult.h"
#include "framework/Signal.h"

#include <cstdint>

namespace OrvantaPB {
class SpaceShip;
}

namespace Quill::FarlaneBase {

class MovingSolarObject;
class PlanetaryObject;
class PlayerCrewMember;
class TaskEnvironment;
class Trajectory;
struct ShipModel;
struct TaskOwnerContext;

class PlayerShip {
public:
  // Relayed from every room's destroyed signal (a room whose damage reached 1.0).
  using RoomDestroyedSignal = QuillBase::Signal<void (*)(std::int32_t)>;

  static constexpr std::int32_t AmmunitionTypeCount = 3;

  virtual ~PlayerShip() = default;

  virtual float getCargoCapacity() const = 0;
  virtual std::int32_t getPassengerSeats() const = 0;
  virtual std::int32_t getAmmunitionCapacity() const = 0;
  virtual std::int32_t getAmmunition(std::int32_t type) const = 0;
  // Sets one counter without touching the storage rooms or raising the ammunition signal.
  virtual void setAmmunition(std::int32_t type, std::int32_t amount) = 0;
  virtual void emitAmmunitionChanged() = 0;
  // Storage rooms of the type first, the rest into the counter, clamped to the capacity.
  virtual void addAmmunition(std::int32_t type, std::int32_t amount) = 0;
  virtual void clearAmmunition() = 0;
  virtual float getShipValue() const = 0;
  virtual void initFromShipModel(const ShipModel& model, const TaskOwnerContext& owner) = 0;
  // Every room, then the interior's owned objects.
  virtual void removeAllRooms() = 0;
  virtual RoomDestroyedSignal& roomDestroyedRelay() = 0;

  virtual TaskEnvironment* flightEnvironment() = 0;
  virtual TaskEnvironment* fightEnvironment() = 0;
  // What the orbited planet offers while docked; null in flight or at a planet without one.
  virtual TaskEnvironment* stationEnvironment() = 0;
  // Into the interior's flight and fight task registries.
  virtual void attachToTaskRegistries(PlayerCrewMember& crewMember) = 0;
  virtual void setInteriorSpeedFactor(float factor) = 0;
  // Rooms of one TempRooms kind in the interior (customs counts the hacking rooms).
  virtual std::int32_t countRoomsOfKind(std::int32_t kind) const = 0;

  // A room of that placement class whose damage is below 1.0.
  virtual bool hasIntactRoomOfType(std::int32_t placementClass) const = 0;

  // Flight. A flagged trajectory is one the ship flies without re-planning; a saved drift is one
  // restored from a save.
  struct MovementState {
    enum Enum : std::int32_t { Orbit = 0, OnTrajectory = 1, Drift = 2, SavedDrift = 3, FlaggedTrajectory = 4,
                               HyperTube = 5 };
  };
  using OrbitEnteredSignal = QuillBase::Signal<void (*)(PlanetaryObject*)>;
  using OrbitLeftSignal = QuillBase::Signal<void (*)(PlanetaryObject*, PlanetaryObject*)>;  // left, destination
  using TrajectorySignal = QuillBase::Signal<void (*)(Trajectory*)>;

  virtual std::int32_t getMovementState() const = 0;
  virtual double getShipTime() const = 0;
  virtual Trajectory& getTrajectory() = 0;
  virtual void startTrajectory(const Trajectory& trajectory, bool flag) = 0;
  virtual Trajectory calculateTrajectoryToPlanet(MovingSolarObject* target, float factor, float timeOffset) = 0;
  // A flight taken up again after a fight: the shorter of keeping the ship's present motion and
  // setting out afresh from its position.
  virtual Trajectory calculateTrajectoryFromHere(MovingSolarObject* target, float factor) = 0;
  // Re-plans to the same target from now on; no state change and no signal.
  virtual Trajectory& recalculateTrajectory(float factor) = 0;
  virtual float getPilotingWork() const = 0;
  virtual void setPilotingWork(float work) = 0;
  virtual OrbitEnteredSignal& orbitEnteredSignal() = 0;
  virtual OrbitLeftSignal& orbitLeftSignal() = 0;
  virtual TrajectorySignal& trajectoryEndSignal() = 0;

  virtual void save(OrvantaPB::SpaceShip& message) const = 0;
  // Whether load would accept the record; nothing changes.
  virtual QuillBase::LoadResult checkSave(const OrvantaPB::SpaceShip& message) const = 0;
  virtual QuillBase::LoadResult load(const OrvantaPB::SpaceShip& message, bool roomFlag, bool reinitialise) = 0;
};

class PlayerQuest {
public:
  // The campaign quest never fails through the ship's shrinking capacity.
  static constexpr std::uint32_t CampaignQuestId = 77777;

  virtual ~PlayerQuest() = default;

  virtual std::uint32_t getQuestId() const = 0;
  virtual void setQuestState(std::int32_t state) = 0;
  virtual std::int32_t getBlockedCargo() const = 0;
  virtual std::int32_t getPassengerCount() const = 0;
  virtual void questFailed() = 0;
};

}  // namespace Quill::FarlaneBase
